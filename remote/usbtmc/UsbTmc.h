// The instrument's side of the USBTMC/USB488 port: the port object handed to
// the engine, the driver's event handler, the USB488 remote/local machine
// (LOCS, REMS, RWLS, LWLS) and the task that polls the cable.
#pragma once

#include "PortDriver.h"
#include "usbtmc488.h"

#include <atomic>
#include <string>

namespace usb {

// The USB identity; vendor and product ids come from the instrument's
// settings, and a zero id keeps the port off.
struct Identity
{
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string product;
    std::string serialNumber;
};

enum RemoteLocalState : unsigned char { LOCS, REMS, RWLS, LWLS };

class TMC
{
public:
    TMC();

    int init(USBTMC488_EVENT_HANDLER handler);
    void closeUsb();
    int sendData(char* buffer, unsigned int& length, bool end);
    bool setStatusByte(unsigned short status);
    bool sendServiceRequest(unsigned short status);
    void doDeviceClearDone();
    void setDriverBufferSize(unsigned int size) { m_bufferSize = size; }
    unsigned int driverBufferSize() const { return m_bufferSize; }
    void setRemote(bool on);
    void setLockout(bool on);
    void setPreviousRemoteState(bool on) { m_previousRemote = on; }
    bool getPreviousRemoteState() const { return m_previousRemote; }
    void goToLocal();
    bool getUsbState() const { return m_usbState; }

    void setIdentity(const Identity& identity) { m_identity = identity; }
    const PortDriver& driver() const { return m_driver; }

private:
    std::atomic<unsigned int> m_bufferSize{0};
    std::atomic<bool> m_usbState{false};
    std::atomic<bool> m_remote{false};
    std::atomic<bool> m_lockout{false};
    std::atomic<bool> m_previousRemote{false};
    Identity m_identity;
    PortDriver m_driver;
};

extern TMC USBportRem;

// Starts the USB task (detached, "USBTMCentry"); it runs while USB is the
// active remote port.
void USBTMCinitTask();
// The task body, for callers that run it on a thread of their own.
void USBTMCentry();
bool isUSBCableConnected();
bool usbCableDisconnect();
void returnToLocal();
void forceTMCToLocalState();
void gadget_callback(const USBTMC488_MESSAGE* message);
RemoteLocalState usbtmcRemoteLocalState();
// How often the task polls the cable (100 ms) and how long it lets the port
// settle at start (250 ms); settable for tests.
extern std::atomic<unsigned int> usbCablePollMs;
extern std::atomic<unsigned int> usbStartSettleMs;

} // namespace usb
