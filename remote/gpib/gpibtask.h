// The GPIB port: the instrument as a talker/listener device on the board.
// GPIB is a thin wrapper over the board calls, one mutex around each of its
// operations; the task ("GPIB") polls the board's status word every 1 ms
// while GPIB is the active port, moves listener data into the input ring,
// answers talk requests from the output ring, re-arms the status byte after
// serial polls, turns device triggers and clears into the message exchange's
// trigger marker and device clear, and reports remote and lockout.
#pragma once

#include "GpibBoard.h"
#include "PortDriver.h"

#include <atomic>
#include <mutex>
#include <string>

namespace gpib {

class GPIB
{
public:
    GPIB();

    // Opens and configures the board; whether every call succeeded.
    bool init();
    bool isInitialized() const { return m_initialized; }
    // Applies address to the board; true, and the address kept, only when
    // the board took it and it is not 0.
    bool setPad(unsigned char address);
    unsigned short address() const;
    // Reads up to 1020 bytes with timeout into buffer; the last read's status
    // word goes to *status. The byte count, or -1 for a failed read.
    int readData(char* buffer, int* status, gpibio::gpib_timeout timeout);
    // Sends bytes; whether all went out (failures are reported).
    bool sendData(const char* bytes, unsigned int n);
    // The output ring's block, the last byte with EOI when end; the internal
    // code of a failure for the output side to report, 0 when none.
    short sendBlock(const void* bytes, unsigned int n, bool end);
    // The fast reading path beside the output ring; not reported.
    bool directSend(const void* bytes, unsigned int n);
    bool directSendAscii(const std::string& text);
    bool directSendPacked(const void* bytes, unsigned int n);
    bool enableEoi();
    bool disableEoi();
    int getIbsta() const;
    short getEventQueue() const;
    short getIblines() const;
    // Hand the status byte to the board. Both run under the remote status's
    // mutex: they return the internal code of a failure (0 when none) for
    // the caller to report once that mutex is free.
    short setStatusByte(unsigned short status);
    short respondToServiceRequest(unsigned short status);
    // Reports the board's error when status has ERR; whether it did.
    bool testGpibError(int status) const;
    // The internal code of a board error number; 0 reports nothing.
    static short translateError(int error);

    const PortDriver& driver() const { return m_driver; }

private:
    // ibwrt with EOI as given; the board's error code, 0 when none.
    short write(const void* bytes, unsigned int n, bool* complete);
    short checkedCode(int status) const;
    bool setEoi(bool on);

    unsigned short m_address = 0;
    int m_descriptor = -1;
    std::atomic<bool> m_initialized{false};
    mutable std::mutex m_mutex;
    PortDriver m_driver;
};

extern GPIB GPIBportRem;

// Starts the task unless one serves the port already.
void GPIBinitTask();
// Ends the task whatever the active port and waits for it (tests, shutdown).
void GPIBstopTask();
// Lets the hub start the task when GPIB becomes the active port.
void GPIBregisterWithHub();
// Switches the GPIB interface hardware on or off through "/dev/fgpio13".
void EnableGpibHw(bool on);
// A return to local asked by the instrument: remote shows off until the
// controller addresses the instrument to listen again.
void goToLocal();
void doDCAS();
void doDTAS();

// 3458A output without a query when the instrument is addressed to talk
// (the emulation fills it in): send false only prepares a reading; 0 when
// a reading was produced.
using UnqueriedResponse = int (*)(bool send);
void GPIBsetUnqueriedResponse(UnqueriedResponse response);

// Waits of the task: between board opening attempts (1 s), before the port
// goes live (200 ms) and after a device clear (100 ms); tests shorten them.
extern std::atomic<unsigned int> GPIB_init_retry_ms;
extern std::atomic<unsigned int> GPIB_settle_ms;
extern std::atomic<unsigned int> GPIB_clear_rest_ms;

} // namespace gpib
