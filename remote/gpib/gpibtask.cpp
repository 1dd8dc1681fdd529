#include "gpibtask.h"

#include "Paths.h"
#include "RemoteStatus.h"
#include "event.h"
#include "remmain.h"
#include "rings.h"
#include "umsgx.h"
#include "utilities.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <thread>
#include <utility>

namespace gpib {

GPIB GPIBportRem;
std::atomic<unsigned int> GPIB_init_retry_ms{1000};
std::atomic<unsigned int> GPIB_settle_ms{200};
std::atomic<unsigned int> GPIB_clear_rest_ms{100};

namespace {

using namespace gpibio;

constexpr int READ_SIZE = 1020;
constexpr unsigned char RQS = 0x40;
// A device clear that the exchange has not finished after this long also
// wakes an exchange waiting for input, every CLEAR_CHECK_MS.
constexpr unsigned int CLEAR_PATIENCE_MS = 5000;
constexpr unsigned int CLEAR_CHECK_MS = 10;
// How often a wait for the exchange looks at the board again.
constexpr unsigned int WAIT_SLICE_MS = 10;

std::atomic<bool> wasRemoteEnabled{false};
std::atomic<bool> wasLockedOut{false};
std::atomic<bool> isReturnToLocalActive{false};
std::atomic<bool> isUnqueriedAllowed{false};
std::atomic<UnqueriedResponse> s_unqueried{nullptr};

std::atomic<bool> s_stop{false};
std::atomic<bool> s_serving{false};

// The board's events the task has taken off the board and not yet served,
// oldest first (the task thread's own).
std::deque<short> s_events;
std::mutex s_threadMutex;
std::thread s_thread;

struct ErrorCode
{
    int error;
    short code;
};
const ErrorCode ERROR_CODES[] = {
    {EDVR, -32608}, {ECIC, -32607}, {EADR, -32606}, {EARG, -32605}, {ESAC, -32604},
    {EABO, -32603}, {ENEB, -32602}, {EOIP, -32601}, {ECAP, -32600}, {EFSO, -32599},
    {EBUS, -32598}, {ESTB, -32597}, {ESRQ, -32596}, {ETAB, -32595},
};
constexpr short ERR_READ = -32616;

bool taskGoesOn()
{
    return !s_stop && RemoteStatus::instance().remotePort() == REMPORT_GPIB;
}

void sleepMs(unsigned int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void post(unsigned int bits)
{
    EVTnotifier.notify(REM_EVENT_WORD, bits).signal();
}

bool readOrQueryState()
{
    const unsigned char state = Umx_state;
    return state == UMX_READ || state == UMX_QUERY;
}

// Runs the exchange until done() holds, looking at the board between waits:
// the events the controller sends meanwhile wait their turn, but a device
// clear among them ends a wait for room in a full input ring (it ends what
// waits). False when the wait ended without done().
bool waitForExchange(const std::function<bool()>& done);

// ---- listener ------------------------------------------------------------

// Data is waiting when the line buffer holds it; the exchange may take it
// itself (deadlock state) or drop it (device clear).
bool lineBufferTaken()
{
    return !(Umx_flags & UMX_INPUT_PENDING) || IlineBufferCount() == 0;
}

// Moves the line buffer into the input ring when it fits and the exchange
// reads; END without a final LF adds one, flagged data and END. When only
// part fits, that part goes in and the rest waits: a ring left with room
// to spare would hide a controller that sends without reading (the
// exchange's deadlock needs the ring full).
bool moveLineBufferLocked()
{
    if (lineBufferTaken()) {
        // Taken by the exchange, or dropped by a device clear.
        IsetLineBufferCount(0);
        return true;
    }
    if (!readOrQueryState())
        return false;
    const unsigned int count = IlineBufferCount();
    unsigned char* bytes = pointerToLineBuffer();
    const bool end = Umx_flags & UMX_END_PENDING;
    const bool lastIsNewline = bytes[count - 1] == '\n';
    const bool addNewline = end && !lastIsNewline;
    const unsigned int room = Iiqspace();
    if (room < count + (addNewline ? 1 : 0)) {
        // The last byte stays behind to carry END.
        const unsigned int part = std::min(room, count - 1);
        if (part == 0)
            return false;
        const bool lineEnds = std::memchr(bytes, '\n', part) != nullptr;
        Iput_input(bytes, part, false);
        std::memmove(bytes, bytes + part, count - part);
        IsetLineBufferCount(count - part);
        if (lineEnds)
            post(REM_EVENT_MSGX);
        return false;
    }
    Iput_input(bytes, count, end && !addNewline);
    if (addNewline)
        Iput_input(reinterpret_cast<const unsigned char*>("\n"), 1, true);
    IsetLineBufferCount(0);
    Uunset_bits_in_Umx_flags(UMX_INPUT_PENDING | UMX_END_PENDING);
    if (lastIsNewline || end) {
        Uset_bits_in_Umx_flags(UMX_PARSER_WANTED);
        post(REM_EVENT_MSGX);
    }
    return true;
}

bool moveLineBuffer()
{
    bool moved = false;
    Urun_locked([&moved] { moved = moveLineBufferLocked(); });
    return moved;
}

void reportRemoteAndLockoutState(bool remote, bool lockout);
void reportRemoteAndLockout(int status);

void listenerStep()
{
    if (lineBufferTaken()) {
        int readStatus = 0;
        const int n = GPIBportRem.readData(reinterpret_cast<char*>(pointerToLineBuffer()), &readStatus, T10ms);
        if (n < 0) {
            RemoteStatus::instance().pushError(ERR_READ);
            return;
        }
        if (n == 0)
            return;
        IsetLineBufferCount(static_cast<unsigned int>(n));
        Uset_bits_in_Umx_flags(UMX_INPUT_PENDING | ((readStatus & END) ? UMX_END_PENDING : 0));
    }
    isReturnToLocalActive = false;
    // The bus state goes to the hub before the message reaches the parser:
    // the message's commands come after the entry into remote control.
    reportRemoteAndLockout(GPIBportRem.getIbsta());
    for (;;) {
        if (moveLineBuffer())
            return;
        Umsgx_task();
        if (!waitForExchange([] { return lineBufferTaken() || (Iiqspace() > 0 && readOrQueryState()); }))
            return;
    }
}

// ---- talker --------------------------------------------------------------

void requestRead()
{
    Uset_bits_in_Umx_flags(UMX_READ_REQUEST);
    Umsgx_task();
}

// Sends the next block of the output ring; true when the ring is empty
// afterwards and the next pass should come at once.
bool sendOutput()
{
    if (Ioutput.empty()) {
        requestRead();
        return false;
    }
    const int result = Isend();
    if (result < 0)
        RemoteStatus::instance().pushError(static_cast<short>(result));
    if (!Ioutput.empty())
        return false;
    requestRead();
    return true;
}

int unqueriedResponse(bool send)
{
    const UnqueriedResponse response = s_unqueried;
    return response ? response(send) : -1;
}

bool talkerStep()
{
    const bool producedForThisAddressing = isUnqueriedAllowed.exchange(false);
    const unsigned char state = Umx_state;
    if (state == UMX_QUERY) {
        requestRead();
        return false;
    }
    if (RemoteStatus::instance().emulationLanguage() != REMLANG_3458 || !Ioutput.empty())
        return sendOutput();
    if (producedForThisAddressing || (state != UMX_IDLE && state != UMX_DONE)) {
        requestRead();
        return false;
    }
    const short lines = GPIBportRem.getIblines();
    const short valid = VALID_NRFD | VALID_ATN | VALID_REN;
    if ((lines & valid) == valid && ((lines & (BUS_ATN | BUS_NRFD)) || !(lines & BUS_REN))) {
        // The controller is not taking data: a reading is only prepared.
        unqueriedResponse(false);
        isUnqueriedAllowed = true;
        requestRead();
        return false;
    }
    if (unqueriedResponse(true) == 0)
        isUnqueriedAllowed = true;
    return sendOutput();
}

// ---- events ----------------------------------------------------------------

bool isClear(short event)
{
    return event == BOARD_EVENT_CLEAR || event == BOARD_EVENT_IFC;
}

// Queues the board's events behind those not yet served; whether a clear
// waits among them.
bool takeEvents()
{
    for (short event = GPIBportRem.getEventQueue(); event != BOARD_EVENT_NONE; event = GPIBportRem.getEventQueue())
        s_events.push_back(event);
    return std::any_of(s_events.begin(), s_events.end(), isClear);
}

// Whether a byte of the input ring matches.
bool ringHolds(const std::function<bool(unsigned char byte, unsigned char flags)>& matches)
{
    const unsigned int count = Iinput_count();
    for (unsigned int i = 0; i < count; ++i)
        if (matches(Iinput_byte(i), Iinput_flags(i)))
            return true;
    return false;
}

// A trigger handed to the exchange still waits in the input ring.
bool triggerInRing()
{
    return ringHolds([](unsigned char, unsigned char flags) { return (flags & IFLAG_TRIGGER) != 0; });
}

// The parser has lines to carry out: one it runs, or one whose end waits.
bool linesToCarryOut()
{
    return Uparser_in_command() || ringHolds([](unsigned char byte, unsigned char flags) {
               return byte == '\n' || (flags & (IFLAG_END | IFLAG_TRIGGER)) != 0;
           });
}

void serveEvent(short event)
{
    if (event == BOARD_EVENT_TRIGGER) {
        doDTAS();
    } else if (isClear(event)) {
        // A trigger sent before the clear acts before it: the clear waits
        // until the parser has begun the trigger's command, or runs a
        // command taken before it, which may wait for the clear.
        waitForExchange([] {
            return Uparser_in_command() || (!triggerInRing() && !Uparser_line_awaiting_run());
        });
        doDCAS();
    } else if (event == BOARD_EVENT_LOCAL) {
        // The lines sent before the go-to-local act in remote: the local
        // waits until the parser has carried them out. It does not wait
        // while a response is due (the controller reads it first) or a
        // reading is awaited (the local ends that wait), nor for a line
        // without its end.
        waitForExchange([] {
            const unsigned char state = Umx_state;
            const bool isResponseDue = state == UMX_QUERY || state == UMX_SEND || state == UMX_RESPONSE
                                       || state == UMX_DEADLOCK;
            return !linesToCarryOut() || isResponseDue || REMmeasurementPending();
        });
        // The controller may have made the instrument remote again since:
        // the local is reported, so that both changes are seen.
        reportRemoteAndLockoutState(false, (GPIBportRem.getIbsta() & LOK) != 0);
    }
}

// Serves the controller's triggers, clears and go-to-locals one by one in
// the order they came: two triggers are two, and a trigger after a clear is
// not emptied by it. Events that come while one is served join the queue.
void serveEvents()
{
    takeEvents();
    while (!s_events.empty() && taskGoesOn()) {
        const short event = s_events.front();
        s_events.pop_front();
        serveEvent(event);
    }
}

bool waitForExchange(const std::function<bool()>& done)
{
    for (;;) {
        if (done())
            return true;
        if (!taskGoesOn() || Udcas_pending)
            return false;
        if (Uwait_until_for(done, WAIT_SLICE_MS))
            return true;
        // Only a full input ring holds the wait for good: its parser may
        // wait for the clear.
        if ((GPIBportRem.getIbsta() & EVENT) && takeEvents() && Iiqspace() == 0)
            return done();
        Umsgx_task();
    }
}

void reportRemoteAndLockoutState(bool remote, bool lockout)
{
    // A return to local given meanwhile changed the status without us: the
    // bus state is reported again when it differs from what the status shows.
    const bool shown = RemoteStatus::instance().remoteAndLockoutState() == std::make_pair(remote, lockout);
    if (remote == wasRemoteEnabled && lockout == wasLockedOut && shown)
        return;
    wasRemoteEnabled = remote;
    wasLockedOut = lockout;
    RemoteStatus::instance().reportRemoteAndLockoutState(remote, lockout);
}

void reportRemoteAndLockout(int status)
{
    reportRemoteAndLockoutState((status & REM) && !isReturnToLocalActive, (status & LOK) != 0);
}

// Drops whatever the bus still holds for the instrument.
void flushLineBuffer()
{
    char bytes[READ_SIZE];
    int status = 0;
    while ((GPIBportRem.getIbsta() & LACS) && GPIBportRem.readData(bytes, &status, T10ms) > 0) {
    }
    IsetLineBufferCount(0);
    Uunset_bits_in_Umx_flags(UMX_INPUT_PENDING | UMX_END_PENDING);
}

void gpibEntry()
{
    SetThreadName("GPIB");
    Iset_port_driver(REMPORT_GPIB, &GPIBportRem.driver());
    wasRemoteEnabled = false;
    wasLockedOut = false;
    isReturnToLocalActive = false;
    EnableGpibHw(true);
    while (!s_stop && !GPIBportRem.init()) {
        Uwait_until_for([] { return s_stop.load(); }, GPIB_init_retry_ms);
    }
    RemoteStatus& remoteStatus = RemoteStatus::instance();
    if (!s_stop) {
        remoteStatus.setRemotePort(REMPORT_GPIB);
        sleepMs(GPIB_settle_ms);
        remoteStatus.setRemote(false);
        REMisRLCSignalNeeded();
        flushLineBuffer();
        if (GPIBportRem.getIbsta() & EVENT) {
            while (GPIBportRem.getEventQueue() != BOARD_EVENT_NONE) {
            }
        }
        s_events.clear();
    }
    while (taskGoesOn()) {
        int status = GPIBportRem.getIbsta();
        bool again = false;
        if (status & SPOLL) {
            status &= ~SPOLL;
            remoteStatus.respondToServiceRequest();
        } else if ((status & EVENT) || !s_events.empty()) {
            serveEvents();
        } else if (status & LACS) {
            listenerStep();
        } else if ((status & TACS) && !(status & ATN)) {
            again = talkerStep();
        }
        if (again)
            continue;
        // Looked at again: a step can take long, and the events it served
        // may have reported changes the pass's status predates.
        reportRemoteAndLockout(GPIBportRem.getIbsta());
        sleepMs(1);
    }
    Uwait_until([] { return !Uparse_running || s_stop; });
    EnableGpibHw(false);
    s_serving = false;
}

void joinTask()
{
    if (s_thread.joinable())
        s_thread.join();
}

// ---- the port driver -------------------------------------------------------

// Without an open board (the port not yet started, or no board) the status
// byte and output have nowhere to go: nothing is tried, nothing reported.
GPIB* openPort(void* context)
{
    GPIB* port = static_cast<GPIB*>(context);
    return port->isInitialized() ? port : nullptr;
}

int portSend(void* context, const unsigned char* bytes, unsigned int n, bool end, unsigned int* accepted)
{
    *accepted = n;
    GPIB* port = openPort(context);
    return port ? port->sendBlock(bytes, n, end) : 0;
}

int portStatusByte(void* context, unsigned char status)
{
    GPIB* port = openPort(context);
    return port ? port->setStatusByte(status) : 0;
}

int portRespond(void* context, unsigned char status)
{
    GPIB* port = openPort(context);
    return port ? port->respondToServiceRequest(status) : 0;
}

void portInit(void* context)
{
    static_cast<GPIB*>(context)->init();
}

void portClearInput(void*)
{
    IsetLineBufferCount(0);
}

bool portTalkerAddressed(void* context)
{
    GPIB* port = openPort(context);
    return port && (port->getIbsta() & TACS);
}

void portGoToLocal(void*)
{
    goToLocal();
}

void portEnableHardware(void*, bool on)
{
    EnableGpibHw(on);
}

} // namespace

GPIB::GPIB()
{
    m_driver = PortDriver{};
    m_driver.context = this;
    m_driver.send = portSend;
    m_driver.setStatusByte = portStatusByte;
    m_driver.respondToServiceRequest = portRespond;
    m_driver.init = portInit;
    m_driver.clearInput = portClearInput;
    m_driver.talkerAddressed = portTalkerAddressed;
    m_driver.goToLocal = portGoToLocal;
    m_driver.enableHardware = portEnableHardware;
}

bool GPIB::init()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_descriptor = ibfind("violet");
    if (m_descriptor < 0) {
        m_initialized = false;
        return false;
    }
    const int address = REMgetInfo(REM_GS_GPIB_ADDRESS);
    const int d = m_descriptor;
    const std::function<int()> steps[] = {
        [&] { return ibpad(d, address); },
        [&] { return ibsad(d, 0); },
        [&] { return ibtmo(d, TNONE); },
        [&] { return ibconfig(d, IbcTIMING, 3); },
        [&] { return ibeot(d, 0); },
        [&] { return ibconfig(d, IbcEOSrd, 0); },
        [&] { return ibconfig(d, IbcSPollBit, 1); },
        [&] { return ibconfig(d, IbcEventQueue, 1); },
        [&] { return ibrsc(d, 0); },
    };
    bool succeeded = true;
    for (const auto& step : steps) {
        if (step() & ERR) {
            succeeded = false;
            break;
        }
    }
    if (succeeded)
        m_address = static_cast<unsigned short>(address);
    m_initialized = succeeded;
    return succeeded;
}

bool GPIB::setPad(unsigned char address)
{
    short code;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        code = checkedCode(ibpad(m_descriptor, address));
        // Kept under the board's lock: a reader of the address sees the
        // board's change with it.
        if (code >= 0 && address != 0)
            m_address = address;
    }
    if (code < 0) {
        RemoteStatus::instance().pushError(code);
        return false;
    }
    return address != 0;
}

unsigned short GPIB::address() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_address;
}

int GPIB::readData(char* buffer, int* status, gpib_timeout timeout)
{
    if (!buffer)
        return -1;
    short code = 0;
    int result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ibtmo(m_descriptor, timeout);
        int last = ibrd(m_descriptor, buffer, READ_SIZE);
        long count = ThreadIbcnt();
        if ((last & ERR) && (last & TIMO) && ThreadIberr() == EABO && count > 0 && count < READ_SIZE) {
            last = ibrd(m_descriptor, buffer + count, READ_SIZE - count);
            count += ThreadIbcnt();
        }
        const int error = ThreadIberr();
        ibtmo(m_descriptor, TNONE);
        *status = last;
        // A read that an event ended still delivered its bytes: they are
        // handed over and the event waits for the next pass.
        if ((last & ERR) && !(last & TIMO) && !(last & EVENT)) {
            code = translateError(error);
            result = -1;
        } else {
            result = static_cast<int>(count);
        }
    }
    RemoteStatus::instance().pushError(code);
    return result;
}

short GPIB::write(const void* bytes, unsigned int n, bool* complete)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int status = ibwrt(m_descriptor, bytes, n);
    *complete = !(status & ERR) && ThreadIbcnt() == static_cast<long>(n);
    return (status & ERR) && !(status & EVENT) ? translateError(ThreadIberr()) : 0;
}

bool GPIB::sendData(const char* bytes, unsigned int n)
{
    if (!bytes || n == 0)
        return false;
    bool complete = false;
    const short code = write(bytes, n, &complete);
    RemoteStatus::instance().pushError(code);
    return code == 0 && complete;
}

short GPIB::sendBlock(const void* bytes, unsigned int n, bool end)
{
    if (!setEoi(end))
        return 0;
    bool complete = false;
    return write(bytes, n, &complete);
}

bool GPIB::directSend(const void* bytes, unsigned int n)
{
    bool complete = false;
    write(bytes, n, &complete);
    return complete;
}

bool GPIB::directSendAscii(const std::string& text)
{
    return directSend(text.data(), static_cast<unsigned int>(text.size()));
}

bool GPIB::directSendPacked(const void* bytes, unsigned int n)
{
    return directSend(bytes, n);
}

bool GPIB::setEoi(bool on)
{
    int status;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        status = ibeot(m_descriptor, on ? 1 : 0);
    }
    return !testGpibError(status);
}

bool GPIB::enableEoi()
{
    return setEoi(true);
}

bool GPIB::disableEoi()
{
    return setEoi(false);
}

int GPIB::getIbsta() const
{
    int status;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        status = ibwait(m_descriptor, 0);
    }
    testGpibError(status);
    return status;
}

short GPIB::getEventQueue() const
{
    short event = BOARD_EVENT_NONE;
    int status;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        status = ibevent(m_descriptor, &event);
    }
    testGpibError(status);
    return (status & ERR) ? short(BOARD_EVENT_NONE) : event;
}

short GPIB::getIblines() const
{
    short lines = 0;
    int status;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        status = iblines(m_descriptor, &lines);
    }
    testGpibError(status);
    return lines;
}

short GPIB::setStatusByte(unsigned short status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int board = ibwait(m_descriptor, 0);
    // A poll is pending: the controller has the request already.
    if ((board & SPOLL) && !(board & ERR))
        status &= static_cast<unsigned short>(~RQS);
    return checkedCode(ibrsv(m_descriptor, status));
}

short GPIB::respondToServiceRequest(unsigned short status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return checkedCode(ibrsv(m_descriptor, status));
}

short GPIB::checkedCode(int status) const
{
    return (status & ERR) ? translateError(ThreadIberr()) : 0;
}

bool GPIB::testGpibError(int status) const
{
    const short code = checkedCode(status);
    if (code >= 0)
        return false;
    RemoteStatus::instance().pushError(code);
    return true;
}

short GPIB::translateError(int error)
{
    for (const ErrorCode& entry : ERROR_CODES)
        if (entry.error == error)
            return entry.code;
    return 0;
}

void GPIBinitTask()
{
    std::lock_guard<std::mutex> lock(s_threadMutex);
    if (s_serving)
        return;
    joinTask();
    s_stop = false;
    s_serving = true;
    s_thread = std::thread(gpibEntry);
    pthread_setname_np(s_thread.native_handle(), "GPIBentry");
}

void GPIBstopTask()
{
    std::lock_guard<std::mutex> lock(s_threadMutex);
    s_stop = true;
    Uwake();
    joinTask();
}

void GPIBregisterWithHub()
{
    Iset_port_driver(REMPORT_GPIB, &GPIBportRem.driver());
    REMsetPortTaskStarter(REMPORT_GPIB, GPIBinitTask);
    REMsetGpibAddressSetter([](unsigned char address) { return GPIBportRem.setPad(address); });
}

void EnableGpibHw(bool on)
{
    const QByteArray path = Quarl::Paths::resolve(QStringLiteral("/dev/fgpio13")).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const unsigned char value = on ? 0 : 1;
    (void)!::write(fd, &value, 1);
    ::close(fd);
}

void goToLocal()
{
    isReturnToLocalActive = true;
}

void doDTAS()
{
    const auto taken = [] { return !(Umx_flags & UMX_TRIGGER_PENDING); };
    const auto ready = [] { return Iiqspace() > 0 && readOrQueryState(); };
    Uset_bits_in_Umx_flags(UMX_TRIGGER_PENDING);
    Umsgx_task();
    // The exchange itself may move the pending trigger (deadlock state).
    if (!waitForExchange([&] { return taken() || ready(); }) || taken())
        return;
    Uunset_bits_in_Umx_flags(UMX_TRIGGER_PENDING);
    Iput_trigger();
    post(REM_EVENT_MSGX);
}

void doDCAS()
{
    // The input waiting outside the ring goes with the clear.
    IsetLineBufferCount(0);
    if (!Udcas_pending) {
        Udcas_pending = true;
        Uwake();
        post(REM_EVENT_DEVICE_CLEAR);
    }
    if (!Uwait_until_for([] { return !Udcas_pending; }, CLEAR_PATIENCE_MS)) {
        while (!Uwait_until_for([] { return !Udcas_pending || s_stop; }, CLEAR_CHECK_MS))
            post(REM_EVENT_MSGX);
    }
    post(REM_EVENT_REMOTE_CHANGED);
    sleepMs(GPIB_clear_rest_ms);
}

void GPIBsetUnqueriedResponse(UnqueriedResponse response)
{
    s_unqueried = response;
}

} // namespace gpib
