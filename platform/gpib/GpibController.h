// The controller's end of the bus, as a test or tools/gpib-controller holds
// it: the system controller talking to the device at the address it has
// chosen, or to the one device on the board whatever its address.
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
    // The address that reaches the board's device whatever its own.
    static constexpr int BOARD_DEVICE = -1;

    virtual ~GpibController() = default;

    // The primary address (0-30) that writes, reads, serial polls, triggers,
    // clears and go-to-locals are sent to from now on, or BOARD_DEVICE (the
    // start). Where no device has the address they reach no one: a write
    // finds no listener, a read or a poll times out.
    virtual void setAddress(int address) = 0;
    // The primary address of the device on the bus; -1 when there is none.
    virtual int deviceAddress() = 0;
    // Addresses the device to listen and sends bytes, the last with EOI when
    // eoi; returns once the device has taken them all, or after timeoutMs
    // (0: no limit). The count the device took; -1 when no device listens.
    // What the device had sent and no read took is dropped.
    virtual long write(const std::string& bytes, bool eoi, unsigned int timeoutMs) = 0;
    // Addresses the device to talk and takes what it has sent, waiting up to
    // timeoutMs for the first byte; at most maxBytes, never past an EOI. The
    // device stays addressed to talk while a read stops short of END (the
    // next read goes on); END or a time-out unaddresses it. Only while a read
    // waits does the controller take data: between reads the handshake holds.
    virtual BusRead read(unsigned int maxBytes, unsigned int timeoutMs) = 0;
    // Serial poll: the device's status byte; -1 when no device answers.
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
