#include "UsbTmc.h"

#include "GadgetControl.h"
#include "RemoteStatus.h"
#include "StoredFiles.h"
#include "event.h"
#include "remmain.h"
#include "rings.h"
#include "umsgx.h"
#include "utilities.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace usb {

TMC USBportRem;
std::atomic<unsigned int> usbCablePollMs{100};
std::atomic<unsigned int> usbStartSettleMs{250};

namespace {

// Remote/local events.
enum : unsigned short {
    FLAG_REN = 1, FLAG_REN_RELEASED = 2, FLAG_MESSAGE = 4, FLAG_DEVICE_CLEAR = 8, FLAG_GO_TO_LOCAL = 16,
    FLAG_LOCAL_LOCKOUT = 32, FLAG_TRIGGER = 64, FLAG_INSTRUMENT_LOCAL = 128,
    EVENT_BITS = 0xFE,
};
constexpr unsigned int EVENT_INPUT = 0x40000;
const char* const SUSPENDED_PATH = "/sys/devices/platform/soc/ffb00000.usb/gadget/suspended";
// A flag of the kernel's: one digit and a line end.
constexpr std::size_t MAX_STATE_TEXT = 64;

std::atomic<unsigned char> usbtmc_remote_local_state{LOCS};
std::atomic<unsigned short> usbtmc_flags{0};
std::recursive_mutex remLocMutex;
std::atomic<bool> usbCableConnectionStatus{true};
// Set by a device clear, cleared by the host's next message: a read request
// between the two belongs to the exchange the clear ended (the host may have
// made it before the clear, the driver handing it over only now) and is not
// answered, nor is it a read of nothing.
std::atomic<bool> usbDcasAbortSend{false};

// Response bytes taken from the output ring and not yet sent: the host gets
// one transfer per request, as much as its TransferSize allows, ending at
// the message's END when it fits.
std::mutex pendingMutex;
std::string pendingBytes;
bool pendingEnd = false;

bool has(unsigned short flags, unsigned short bits)
{
    return (flags & bits) != 0;
}

void leaveRemote()
{
    USBportRem.setRemote(false);
    USBportRem.setPreviousRemoteState(false);
}

// Each handler returns the next state.
unsigned char handleLocs(unsigned short flags)
{
    if (has(flags, FLAG_REN) && has(flags, FLAG_MESSAGE | FLAG_TRIGGER)) {
        USBportRem.setRemote(true);
        return REMS;
    }
    if (has(flags, FLAG_REN) && has(flags, FLAG_LOCAL_LOCKOUT)) {
        USBportRem.setLockout(true);
        return LWLS;
    }
    return LOCS;
}

unsigned char handleRems(unsigned short flags)
{
    if (has(flags, FLAG_REN_RELEASED | FLAG_GO_TO_LOCAL | FLAG_INSTRUMENT_LOCAL) || usbCableDisconnect()) {
        leaveRemote();
        return LOCS;
    }
    if (has(flags, FLAG_LOCAL_LOCKOUT)) {
        USBportRem.setLockout(true);
        return RWLS;
    }
    return REMS;
}

unsigned char handleRwls(unsigned short flags)
{
    if (has(flags, FLAG_GO_TO_LOCAL) || usbCableDisconnect()) {
        leaveRemote();
        return LWLS;
    }
    if (has(flags, FLAG_REN_RELEASED)) {
        leaveRemote();
        USBportRem.setLockout(false);
        return LOCS;
    }
    return RWLS;
}

unsigned char handleLwls(unsigned short flags)
{
    if (has(flags, FLAG_MESSAGE | FLAG_DEVICE_CLEAR | FLAG_TRIGGER)) {
        USBportRem.setRemote(true);
        return RWLS;
    }
    if (has(flags, FLAG_REN_RELEASED)) {
        USBportRem.setLockout(false);
        return LOCS;
    }
    return LWLS;
}

unsigned char (*const handle_state[])(unsigned short) = {handleLocs, handleRems, handleRwls, handleLwls};

void usbtmc_remote_local_task()
{
    std::lock_guard<std::recursive_mutex> lock(remLocMutex);
    if (usbtmc_remote_local_state > LWLS)
        usbtmc_remote_local_state = LOCS;
    for (;;) {
        const unsigned char state = usbtmc_remote_local_state;
        const unsigned char next = handle_state[state](usbtmc_flags);
        usbtmc_flags.fetch_and(static_cast<unsigned short>(~EVENT_BITS));
        usbtmc_remote_local_state = next;
        if (next == state)
            break;
    }
}

void raise(unsigned short flag)
{
    usbtmc_flags.fetch_or(flag);
    usbtmc_remote_local_task();
}

void sendToDriver(std::uint32_t type, std::uint8_t value = 0)
{
    USBTMC488_MESSAGE message{type, value, nullptr};
    usbtmc488_message(&message);
}

void dropPending()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingBytes.clear();
    pendingEnd = false;
}

// Device clear through the message exchange; returns when it is done. The
// hub is told as by the other ports: it ends what a command in flight waits
// for (a reading, an action), so the clear ends the command.
void doDCAS()
{
    usbDcasAbortSend = true;
    dropPending();
    Udcas_pending = true;
    EVTnotifier.notify(REM_EVENT_WORD, REM_EVENT_DEVICE_CLEAR).signal();
    Urequest_device_clear();
    Uwait_until([] { return !Udcas_pending; });
}

void doDTAS()
{
    if (!Iput_trigger())
        Uset_bits_in_Umx_flags(UMX_TRIGGER_PENDING);
    Umsgx_task();
}

bool hasPending();

// Whether the exchange takes input: a message is being received or parsed,
// or a deadlock's parser drains the ring.
bool takesInput(unsigned char state)
{
    return state == UMX_READ || state == UMX_QUERY || state == UMX_DEADLOCK;
}

// Under the exchange's lock, before input enters the ring: a response waiting
// unread, in whole or down to its last line feed, ends with the new message
// (-410, the output dropped), so no later query is answered with an earlier
// one's bytes. The exchange counts a response that has left the output ring
// as complete (DONE): what the host has not read of it ends here. False while
// the exchange cannot take the input yet.
bool admitInput()
{
    if (takesInput(Umx_state))
        return true;
    Uset_bits_in_Umx_flags(UMX_INPUT_PENDING);
    if (Umx_state == UMX_DONE && (hasPending() || !Ioutput.empty()))
        Uabort(-32647);
    Umsgx_task();
    return takesInput(Umx_state);
}

// Moves a data message into the input ring, in pieces as room appears; while
// there is none the exchange runs and this thread waits for the parser. Each
// piece enters together with the exchange's consent, so the parser cannot end
// a message in between and leave the piece behind a response.
void receiveData(const USBTMC488_MESSAGE* message)
{
    Umsgx_task();
    Uwait_until([] { return !Udcas_pending; });
    usbDcasAbortSend = false;
    const USBTMC488_DATA* data = message->data;
    if (!data || !data->buffer) {
        RemoteStatus::instance().pushError(-32588);
        return;
    }
    const bool eom = message->type == USBTMC488_MSG_DATA_WITH_EOM;
    const unsigned char* bytes = data->buffer;
    const unsigned int length = data->length;
    if (length == 0)
        return;
    const bool addNewline = eom && bytes[length - 1] != '\n';
    // Before the bytes reach the parser: a lone *IDN? must find the port
    // already remote to send it back to local.
    raise(FLAG_MESSAGE);
    unsigned int offset = 0;
    bool newlineDue = addNewline;
    while (offset < length || newlineDue) {
        if (Iiqspace() == 0) {
            // Input waits, but its END travels with its last byte: a pending
            // END would go into the ring on its own, ahead of the bytes. A
            // full ring needs the parser even without a line end in it: it
            // drops a line longer than its limit.
            Uset_bits_in_Umx_flags(UMX_INPUT_PENDING | UMX_PARSER_WANTED);
            Umsgx_task();
            Uwait_until([] { return Iiqspace() > 0; });
            continue;
        }
        unsigned char refusedIn = UMX_STATE_COUNT;
        Urun_locked([&] {
            if (!admitInput()) {
                refusedIn = Umx_state;
                return;
            }
            if (offset == length) {
                Iput_input(reinterpret_cast<const unsigned char*>("\n"), 1, true);
                newlineDue = false;
            } else {
                const unsigned int n = std::min(Iiqspace(), length - offset);
                const bool last = offset + n == length;
                Iput_input(bytes + offset, n, last && eom && !addNewline);
                offset += n;
            }
            Uunset_bits_in_Umx_flags(UMX_INPUT_PENDING);
        });
        // A device clear took the input mark: the next pass sets it again.
        if (refusedIn != UMX_STATE_COUNT)
            Uwait_until([refusedIn] {
                return Umx_state != refusedIn || Udcas_pending || !(Umx_flags & UMX_INPUT_PENDING);
            });
    }
    Uunset_bits_in_Umx_flags(UMX_INPUT_PENDING | UMX_END_PENDING);
    if (eom || bytes[length - 1] == '\n')
        EVTnotifier.notify(0, EVENT_INPUT).signal();
    Umsgx_task();
}

// Sends one transfer of the pending bytes; the rest waits for the next
// request. False when the driver failed.
bool sendPending()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    unsigned int length = static_cast<unsigned int>(pendingBytes.size());
    const int result = USBportRem.sendData(&pendingBytes[0], length, pendingEnd);
    if (result != 0)
        return false;
    pendingBytes.erase(0, length);
    if (pendingBytes.empty())
        pendingEnd = false;
    return true;
}

bool transferReady()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    return !pendingBytes.empty() && (pendingEnd || pendingBytes.size() >= USBportRem.driverBufferSize());
}

bool hasPending()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    return !pendingBytes.empty();
}

// Whether the input ring holds a line the parser will take.
bool inputHasLine()
{
    const unsigned int count = Iinput_count();
    for (unsigned int i = 0; i < count; ++i)
        if (Iinput_byte(i) == '\n' || (Iinput_flags(i) & (IFLAG_END | IFLAG_TRIGGER)))
            return true;
    return false;
}

// Nothing more can reach the output ring for what the host has sent.
bool exchangeSettled()
{
    return !Uparse_running && !(Umx_flags & UMX_PARSER_WANTED) && !inputHasLine();
}

void sendFailed()
{
    RemoteStatus::instance().pushError(-32587);
    doDCAS();
    Umsgx_task();
}

// The host asks for response bytes: they are collected from the output ring
// until the message's END or the host's TransferSize is reached, or nothing
// more can come; nothing at all is -420, unless a device clear since the
// host's last message ended what it asked for.
void answerRequest(const USBTMC488_MESSAGE* message)
{
    USBportRem.setDriverBufferSize(message->data ? message->data->length : 0);
    if (usbDcasAbortSend)
        return;
    for (;;) {
        if (transferReady()) {
            if (!sendPending())
                sendFailed();
            return;
        }
        Uset_bits_in_Umx_flags(UMX_READ_REQUEST);
        Umsgx_task();
        // A handler waiting for room is answered in parts.
        Uwait_until([] {
            return usbDcasAbortSend || !Ioutput.empty() || exchangeSettled();
        });
        if (usbDcasAbortSend)
            return;
        if (!Ioutput.empty()) {
            if (Isend() < 0) {
                sendFailed();
                return;
            }
            continue;
        }
        Umsgx_task();
        if (!Ioutput.empty() || !exchangeSettled())
            continue;
        if (hasPending()) {
            if (!sendPending())
                sendFailed();
            return;
        }
        Uabort(-32638);
        return;
    }
}

int portSend(void*, const unsigned char* bytes, unsigned int n, bool end, unsigned int* accepted)
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingBytes.append(reinterpret_cast<const char*>(bytes), n);
    pendingEnd = pendingEnd || end;
    *accepted = n;
    return 0;
}

// Without an enabled interface (the port starting, ending, or without a
// device controller) no host can read the status byte: that it was not
// handed over is nobody's error.
int portStatusByte(void*, unsigned char status)
{
    return USBportRem.setStatusByte(status) || !usbtmc488_interface_enabled() ? 0 : -32587;
}

int portRespond(void*, unsigned char status)
{
    sendToDriver(USBTMC488_MSG_UPDATE_STATUS_BYTE, status);
    return 0;
}

void portInit(void*)
{
    USBportRem.init(gadget_callback);
}

void portGoToLocal(void*)
{
    USBportRem.goToLocal();
}

void portMessageParsed(void*, bool idnAlone)
{
    if (USBportRem.getPreviousRemoteState())
        return;
    if (idnAlone)
        forceTMCToLocalState();
    else
        USBportRem.setPreviousRemoteState(true);
}

void copyString(char (&target)[USBTMC488_STRING_SIZE], const std::string& text)
{
    std::strncpy(target, text.c_str(), USBTMC488_STRING_SIZE - 1);
    target[USBTMC488_STRING_SIZE - 1] = 0;
}

void sleepMs(unsigned int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

TMC::TMC()
{
    m_driver = PortDriver{};
    m_driver.context = this;
    m_driver.send = portSend;
    m_driver.setStatusByte = portStatusByte;
    m_driver.respondToServiceRequest = portRespond;
    m_driver.init = portInit;
    m_driver.goToLocal = portGoToLocal;
    m_driver.messageParsed = portMessageParsed;
    m_driver.clearOutput = [](void*) { dropPending(); };
}

int TMC::init(USBTMC488_EVENT_HANDLER handler)
{
    if (m_identity.vendorId == 0 || m_identity.productId == 0) {
        m_usbState = false;
        return USBTMC488_INTERFACE_NOT_ENABLED;
    }
    USBTMC488_DEVICE_INFO info{};
    info.vendorId = m_identity.vendorId;
    info.productId = m_identity.productId;
    info.deviceRelease = 0x0100;
    copyString(info.manufacturer, "Quarl");
    copyString(info.product, m_identity.product);
    copyString(info.serialNumber, m_identity.serialNumber);
    copyString(info.configuration, "Standard");
    copyString(info.interface, "USBTMC-USB488");
    const int result = usbtmc488_enable_interface(&info, handler);
    m_usbState = result == USBTMC488_SUCCESS;
    return result;
}

void TMC::closeUsb()
{
    m_usbState = false;
    // The host's session ends as a device clear: what it did not read is
    // not the next session's answer. A request waiting for the exchange
    // ends with it, so the driver can join its thread.
    doDCAS();
    usbtmc488_disable_interface();
}

int TMC::sendData(char* buffer, unsigned int& length, bool end)
{
    if (!buffer)
        return -1;
    std::uint32_t type = end ? USBTMC488_MSG_DATA_WITH_EOM : USBTMC488_MSG_DATA_WITHOUT_EOM;
    if (length > m_bufferSize) {
        length = m_bufferSize;
        type = USBTMC488_MSG_DATA_WITHOUT_EOM;
    }
    USBTMC488_DATA data{length, reinterpret_cast<unsigned char*>(buffer)};
    USBTMC488_MESSAGE message{type, 0, &data};
    return usbtmc488_message(&message) == USBTMC488_SUCCESS ? 0 : -1;
}

bool TMC::setStatusByte(unsigned short status)
{
    if (status & 0x40)
        return sendServiceRequest(status);
    USBTMC488_MESSAGE message{USBTMC488_MSG_UPDATE_STATUS_BYTE, static_cast<std::uint8_t>(status), nullptr};
    return usbtmc488_message(&message) == USBTMC488_SUCCESS;
}

bool TMC::sendServiceRequest(unsigned short status)
{
    USBTMC488_MESSAGE message{USBTMC488_MSG_REQUEST_SERVICE, static_cast<std::uint8_t>(status), nullptr};
    return usbtmc488_message(&message) == USBTMC488_SUCCESS;
}

void TMC::doDeviceClearDone()
{
    sendToDriver(USBTMC488_MSG_DEVICE_CLEAR_DONE);
}

void TMC::setRemote(bool on)
{
    if (m_remote.exchange(on) == on)
        return;
    // LWLS is local with lockout: only the state machine ends a lockout.
    RemoteStatus::instance().reportRemoteAndLockoutState(on, m_lockout);
}

void TMC::setLockout(bool on)
{
    if (m_lockout.exchange(on) == on)
        return;
    RemoteStatus::instance().reportRemoteAndLockoutState(m_remote, on);
}

void TMC::goToLocal()
{
    returnToLocal();
    // The local key cannot leave RWLS: the status follows the port's state.
    RemoteStatus::instance().refreshRemoteAndLockoutState(m_remote, m_lockout);
}

bool isUSBCableConnected()
{
    std::string text;
    if (storedfiles::readWhole(functionfs::rootedPath(SUSPENDED_PATH), MAX_STATE_TEXT, text)
        != storedfiles::ReadResult::READ)
        return true;
    return std::atoi(text.c_str()) == 0;
}

bool usbCableDisconnect()
{
    return !usbCableConnectionStatus;
}

void returnToLocal()
{
    raise(FLAG_INSTRUMENT_LOCAL);
}

void forceTMCToLocalState()
{
    raise(FLAG_GO_TO_LOCAL);
}

RemoteLocalState usbtmcRemoteLocalState()
{
    return static_cast<RemoteLocalState>(usbtmc_remote_local_state.load());
}

void gadget_callback(const USBTMC488_MESSAGE* message)
{
    switch (message->type) {
    case USBTMC488_MSG_DEVICE_CLEAR:
        doDCAS();
        USBportRem.doDeviceClearDone();
        raise(FLAG_DEVICE_CLEAR);
        break;
    case USBTMC488_MSG_DATA_WITHOUT_EOM:
    case USBTMC488_MSG_DATA_WITH_EOM:
        receiveData(message);
        break;
    case USBTMC488_MSG_DATA_REQUESTED:
        answerRequest(message);
        break;
    case USBTMC488_MSG_DEVICE_TRIGGER:
        doDTAS();
        raise(FLAG_TRIGGER);
        break;
    case USBTMC488_MSG_REN_ENABLE:
        raise(FLAG_REN);
        break;
    case USBTMC488_MSG_REN_DISABLE:
        usbtmc_flags.fetch_and(static_cast<unsigned short>(~FLAG_REN));
        raise(FLAG_REN_RELEASED);
        break;
    case USBTMC488_MSG_GOTO_LOCAL:
        raise(FLAG_GO_TO_LOCAL);
        break;
    case USBTMC488_MSG_GOTO_LOCAL_LOCKOUT:
        raise(FLAG_LOCAL_LOCKOUT);
        break;
    case USBTMC488_MSG_UPDATE_LOCAL_STATUS_BYTE:
        RemoteStatus::instance().respondToServiceRequest();
        break;
    default:
        break;
    }
    sendToDriver(USBTMC488_MSG_FREE_REQUEST_MSG);
}

void USBTMCentry()
{
    Iset_port_driver(REMPORT_USBTMC, &USBportRem.driver());
    RemoteStatus::instance().setRemotePort(REMPORT_USBTMC);
    // Local before the host can reach the driver: a REN it sends at once
    // must not be wiped by this start.
    {
        std::lock_guard<std::recursive_mutex> lock(remLocMutex);
        USBportRem.setRemote(false);
        USBportRem.setLockout(false);
        USBportRem.setPreviousRemoteState(false);
        usbtmc_flags = 0;
        usbtmc_remote_local_state = LOCS;
    }
    usbCableConnectionStatus = true;
    // A new session: the last one's clear as it ended holds no read of it.
    usbDcasAbortSend = false;
    if (!USBportRem.getUsbState() && USBportRem.init(gadget_callback) != USBTMC488_SUCCESS) {
        USBportRem.closeUsb();
        Iset_port_driver(REMPORT_USBTMC, nullptr);
        return;
    }
    SetThreadName("USBTMC");
    sleepMs(usbStartSettleMs);
    usbtmc_remote_local_task();
    while (RemoteStatus::instance().remotePort() == REMPORT_USBTMC) {
        sleepMs(usbCablePollMs);
        const bool connected = isUSBCableConnected();
        if (connected != usbCableConnectionStatus.exchange(connected))
            usbtmc_remote_local_task();
    }
    USBportRem.closeUsb();
    Uwait_until([] { return !Uparse_running; });
    Iset_port_driver(REMPORT_USBTMC, nullptr);
}

void USBTMCinitTask()
{
    pthread_attr_t attributes;
    SetPriority(&attributes, 10, "USBTMC");
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, [](void*) -> void* {
            USBTMCentry();
            return nullptr;
        }, nullptr) == 0)
        pthread_setname_np(thread, "USBTMCentry");
    pthread_attr_destroy(&attributes);
}

} // namespace usb
