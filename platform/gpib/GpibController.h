// The controller's end of the bus, as a test or tools/gpib-controller holds
// it: the system controller talking to the one device on the board.
#pragma once

#include <string>

namespace gpibio {

struct BusRead
{
    std::string bytes;
    bool end = false;      // the last byte carried EOI
    bool timedOut = false; // nothing came within the time-out
};

class GpibController
{
public:
    virtual ~GpibController() = default;

    // Addresses the device to listen and sends bytes, the last with EOI when
    // eoi; returns once the device has taken them all, or after timeoutMs
    // (0: no limit). The count the device took. What the device had sent and
    // no read took is dropped.
    virtual long write(const std::string& bytes, bool eoi, unsigned int timeoutMs) = 0;
    // Addresses the device to talk and takes what it has sent, waiting up to
    // timeoutMs for the first byte; at most maxBytes, never past an EOI. The
    // device stays addressed to talk while a read stops short of END (the
    // next read goes on); END or a time-out unaddresses it. Only while a read
    // waits does the controller take data: between reads the handshake holds.
    virtual BusRead read(unsigned int maxBytes, unsigned int timeoutMs) = 0;
    // Serial poll: the device's status byte.
    virtual int serialPoll() = 0;
    virtual void trigger() = 0;        // group execute trigger
    virtual void clear() = 0;          // selected device clear
    virtual void interfaceClear() = 0; // IFC
    virtual void setRen(bool on) = 0;  // remote enable line
    virtual void localLockout() = 0;   // LLO
    virtual void goToLocal() = 0;      // GTL
    virtual int lines() = 0;           // the bus line word the device sees
};

} // namespace gpibio

namespace gpibio {

// Reads until END; stops early when nothing comes for timeoutMs.
inline BusRead readToEnd(GpibController& controller, unsigned int timeoutMs)
{
    BusRead all;
    for (;;) {
        const BusRead part = controller.read(65536, timeoutMs);
        all.bytes += part.bytes;
        all.end = part.end;
        all.timedOut = part.timedOut;
        if (part.end || part.timedOut)
            return all;
    }
}

} // namespace gpibio
