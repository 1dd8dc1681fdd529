#include "enettask.h"

#include "BlockTracker.h"
#include "PortDriver.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "remmain.h"
#include "rings.h"
#include "umsgx.h"
#include "event.h"
#include "utilities.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

std::atomic<unsigned int> ENET_accept_wait_ms{1000};
std::atomic<unsigned int> ENET_read_wait_ms{2000};
std::atomic<unsigned int> ENET_input_room_ms{5000};
// How long the bytes of a new line, or a new client, wait for the hub to carry
// out a device clear (it settles 100 ms) before this task carries it out.
std::atomic<unsigned int> ENET_clear_wait_ms{1000};

namespace {

constexpr int CLOSED = -19;
constexpr unsigned char CR = 13, LF = 10, ETX = 3, DC4 = 20;
// Waits on the engine's wake-ups are cut into slices so that a port change
// or a stop is seen while waiting.
constexpr unsigned int WAIT_SLICE_MS = 50;

std::atomic<int> s_host{CLOSED};
std::atomic<int> s_client{CLOSED};
std::atomic<unsigned short> s_control{0};
std::atomic<bool> s_clear{false};
std::atomic<bool> s_stop{false};
std::atomic<bool> s_serving{false};
std::mutex s_sendMutex;
std::mutex s_addressMutex;
std::string s_listenAddress = "0.0.0.0";
std::mutex s_threadMutex;
std::thread s_thread;

bool taskGoesOn()
{
    return !s_stop && RemoteStatus::instance().remotePort() == REMPORT_ETHERNET;
}

// Waits until done() holds, at most ms; false also when the task must end.
bool waitFor(const std::function<bool()>& done, unsigned int ms)
{
    unsigned int waited = 0;
    while (!done()) {
        if (!taskGoesOn() || waited >= ms)
            return false;
        const unsigned int slice = std::min(WAIT_SLICE_MS, ms - waited);
        Uwait_until_for(done, slice);
        waited += slice;
    }
    return true;
}

constexpr unsigned int FOREVER = ~0u;
// How long a newcomer's connect may have overtaken the served client's close.
constexpr int CLOSE_OVERTAKEN_MS = 20;

void closeSocket(std::atomic<int>& socket)
{
    const int fd = socket.exchange(CLOSED);
    if (fd >= 0)
        ::close(fd);
}

void setCork(int fd, int on)
{
    setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
}

int sendAll(void*, const unsigned char* bytes, unsigned int n, bool, unsigned int* accepted)
{
    *accepted = n;
    if (Udcas_pending)
        return 0;
    std::lock_guard<std::mutex> lock(s_sendMutex);
    const int fd = s_client;
    unsigned int sent = 0;
    while (fd >= 0 && sent < n) {
        const ssize_t result = ::send(fd, bytes + sent, n - sent, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            // The reader sees the broken link and clears; the response goes on.
            std::perror("ENET sendv error");
            break;
        }
        sent += static_cast<unsigned int>(result);
    }
    return 0;
}

void flushClient(void*)
{
    std::lock_guard<std::mutex> lock(s_sendMutex);
    const int fd = s_client;
    if (fd < 0)
        return;
    setCork(fd, 0);
    setCork(fd, 1);
}

void clearInput(void*)
{
    s_clear = true;
}

const PortDriver s_driver = [] {
    PortDriver driver{};
    driver.send = sendAll;
    driver.flush = flushClient;
    driver.clearInput = clearInput;
    return driver;
}();

unsigned short configuredPort()
{
    return static_cast<unsigned short>(RemoteSettings::active().value(nv::REM_ENET_PORT) & 0xFFFF);
}

std::string listenAddress()
{
    std::lock_guard<std::mutex> lock(s_addressMutex);
    return s_listenAddress;
}

// A device clear requested here (a client that left, ETX) is the hub's to
// carry out; what comes next waits for it, within a limit: a clear the hub
// has not carried out by then is carried out here.
void finishDeviceClear()
{
    if (!Udcas_pending)
        return;
    waitFor([] { return !Udcas_pending; }, ENET_clear_wait_ms);
    if (Udcas_pending)
        Umsgx_task();
}

// The listening socket and where it is bound.
struct Listener
{
    unsigned short port = 0;
    std::string address;
    bool failed = false;

    bool stale() const { return s_host >= 0 && (port != configuredPort() || address != listenAddress()); }

    // A port in use is an error: no other port is taken in its place.
    bool open()
    {
        port = configuredPort();
        address = listenAddress();
        const int fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (fd < 0) {
            std::perror("ENET openHostPort socket error");
            return false;
        }
        const int on = 1;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0) {
            std::perror("ENET openHostPort setsockopt error");
        } else if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
            std::fprintf(stderr, "ENET openHostPort address not valid: %s\n", address.c_str());
        } else if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
            std::perror("ENET openHostPort bind error");
        } else if (::listen(fd, 1) < 0) {
            std::perror("ENET openHostPort listen error");
        } else {
            s_host = fd;
            return true;
        }
        ::close(fd);
        return false;
    }

    // 1 when a client was accepted, 0 when none came, -1 on failure.
    int accept()
    {
        pollfd waiting{s_host, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(ENET_accept_wait_ms.load()));
        if (ready < 0) {
            if (errno == EINTR)
                return 0;
            std::perror("acceptClient select error");
            return -1;
        }
        if (ready == 0)
            return 0;
        const int fd = ::accept(s_host, nullptr, nullptr);
        if (fd < 0) {
            std::perror("acceptClient accept error");
            return -1;
        }
        setCork(fd, 1);
        s_client = fd;
        return 1;
    }

    // One pass while no client is connected; true when one was accepted.
    bool serve()
    {
        finishDeviceClear();
        if (stale())
            closeSocket(s_host);
        if (s_host < 0 && !open()) {
            if (!failed)
                RemoteStatus::instance().pushError(ENET_ERR_OPEN);
            failed = true;
            waitFor([] { return false; }, ENET_accept_wait_ms);
            return false;
        }
        failed = false;
        const int result = accept();
        if (result < 0)
            RemoteStatus::instance().pushError(ENET_ERR_OPEN);
        return result > 0;
    }
};

// Turns the client's bytes into lines for the input ring.
class LineAssembler
{
public:
    void reset()
    {
        m_index = 0;
        m_dropping = false;
        m_scan.reset();
    }

    void take(unsigned char c)
    {
        if (s_clear.load(std::memory_order_relaxed) && s_clear.exchange(false))
            reset();
        if (m_swallow) {
            m_swallow = false;
            if (c == CR || c == LF)
                return;
        }
        // The rest of a line too long for the buffer is data, never a
        // command: it is dropped through the line's end.
        if (m_dropping) {
            if (c != CR && c != LF && c != ETX && c != DC4)
                return;
            m_dropping = false;
            if (c == CR || c == LF) {
                m_swallow = true;
                return;
            }
        }
        if (m_scan.inData()) {
            if (append(c))
                m_scan.take(c);
            return;
        }
        switch (c) {
        case CR:
        case LF:
            m_swallow = true;
            // A line end past the limit ends the over-long line itself: the
            // line after it is parsed.
            if (m_index >= ENET_LINE_SIZE)
                dropLineTooLong();
            else if (append(LF))
                transfer(false);
            break;
        case ETX:
            reset();
            requestDeviceClear();
            break;
        case DC4:
            transfer(true);
            break;
        default:
            if (append(c))
                m_scan.take(c);
            break;
        }
    }

    static void requestDeviceClear()
    {
        Udcas_pending = true;
        Uwake();
        EVTnotifier.notify(REM_EVENT_WORD, REM_EVENT_DEVICE_CLEAR).signal();
    }

private:
    void dropLineTooLong()
    {
        RemoteStatus::instance().pushError(ENET_ERR_LINE_TOO_LONG);
        reset();
    }

    bool append(unsigned char c)
    {
        if (m_index >= ENET_LINE_SIZE) {
            dropLineTooLong();
            m_dropping = true;
            return false;
        }
        m_line[m_index++] = c;
        return true;
    }

    // Waits for room rather than losing the line: TCP holds the client
    // meanwhile. Only a ring without room for the whole wait drops it.
    void transfer(bool trigger)
    {
        // The port is checked once per line, not per byte (a settings read
        // may take the store's lock): no line enters the ring after a change.
        if (!taskGoesOn()) {
            reset();
            return;
        }
        const unsigned int need = m_index + (trigger ? 1 : 0);
        const bool room = waitFor([need] { return Iiqspace() >= need; }, ENET_input_room_ms);
        if (!room) {
            if (taskGoesOn())
                RemoteStatus::instance().pushError(ENET_ERR_INPUT_FULL);
            reset();
            return;
        }
        if (m_index > 0)
            Iput_input(m_line, m_index, false);
        if (trigger)
            Iput_trigger();
        m_index = 0;
        m_scan.reset();
        // Run here rather than handed to the hub: one thread hop less per line.
        Umsgx_task();
    }

    unsigned char m_line[ENET_LINE_SIZE];
    unsigned int m_index = 0;
    bool m_swallow = false;
    bool m_dropping = false;
    BlockTracker m_scan;
};

// The parser thread may be sending: the shutdown ends a blocked send, and
// the descriptor is released only under the send mutex, so that no send goes
// to a number the system has handed out again.
void closeClient()
{
    const int fd = s_client;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    std::lock_guard<std::mutex> lock(s_sendMutex);
    closeSocket(s_client);
}

bool exchangeIdle()
{
    return Iinput.empty() && !Uparse_running && !Udcas_pending;
}

// The served client is gone (its link broke) or a new client waits.
bool clientGoneOrSuperseded()
{
    pollfd waiting[2] = {{s_client, 0, 0}, {s_host, POLLIN, 0}};
    return ::poll(waiting, 2, 0) > 0;
}

// The served client has ended its side, or its link broke, and a new client
// waits: it has gone, and what it sent that is still unread is not run.
bool clientLeftForANewcomer()
{
    pollfd waiting[2] = {{s_client, POLLRDHUP, 0}, {s_host, POLLIN, 0}};
    if (::poll(waiting, 2, 0) <= 0)
        return false;
    return (waiting[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) && (waiting[1].revents & POLLIN);
}

// The listening socket stays open while a client is served, so that a client
// that reconnects at once is never refused; a second client meanwhile is
// closed at once, unanswered. Its connect may have overtaken the close of the
// served client: a client that has sent its end is not in the way.
void refuseNewcomer()
{
    pollfd client{s_client, POLLRDHUP, 0};
    if (::poll(&client, 1, CLOSE_OVERTAKEN_MS) > 0)
        return;
    const int fd = ::accept(s_host, nullptr, nullptr);
    if (fd >= 0)
        ::close(fd);
}

// What the client started and did not see to its end: a line not yet parsed
// or still running, a response not sent in full, a reading still awaited.
// A client that leaves after its answer leaves nothing of the kind.
bool somethingInFlight()
{
    const unsigned char state = Umx_state;
    return !Iinput.empty() || !Ioutput.empty() || (state != UMX_IDLE && state != UMX_DONE)
        || REMmeasurementPending();
}

// Only what is in flight needs a device clear: a clear for nothing would
// keep the next client waiting for its settling and could end that client's
// own first command. What is cleared ends before the next client is served,
// so that none of its output reaches the newcomer.
void closeClientAndClearWhatIsLeft()
{
    const bool inFlight = somethingInFlight();
    closeClient();
    if (!inFlight)
        return;
    if (!Udcas_pending)
        LineAssembler::requestDeviceClear();
    finishDeviceClear();
    waitFor([] { return !Uparse_running; }, ENET_clear_wait_ms);
}

// Serves the connected client until it leaves or the task ends.
void serveClient(LineAssembler& line)
{
    unsigned char bytes[4096];
    while (taskGoesOn()) {
        pollfd waiting[2] = {{s_client, POLLIN, 0}, {s_host, POLLIN, 0}};
        const int ready = ::poll(waiting, 2, static_cast<int>(ENET_read_wait_ms.load()));
        if (ready < 0 && errno != EINTR)
            std::perror("select error");
        if (ready <= 0)
            continue;
        // After a port change the task ends instead: the listening socket
        // goes with it, and the newcomer is refused there.
        if ((waiting[1].revents & POLLIN) && taskGoesOn())
            refuseNewcomer();
        if (!(waiting[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::recv(s_client, bytes, sizeof bytes, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (errno != ECONNRESET)
                RemoteStatus::instance().pushError(ENET_ERR_READ);
            closeClientAndClearWhatIsLeft();
            return;
        }
        if (n == 0) {
            // A half-closed client still gets the answers to what it sent,
            // unless it is gone or a new client asks to be served: then the
            // clear ends what is still running (a reading that never comes).
            waitFor([] { return exchangeIdle() || clientGoneOrSuperseded(); }, FOREVER);
            closeClientAndClearWhatIsLeft();
            return;
        }
        for (ssize_t i = 0; i < n && !s_stop; ++i) {
            // A device clear in progress would wipe the bytes: they wait. A
            // clear asked for meanwhile joins it.
            if (Udcas_pending && bytes[i] != ETX) {
                if (clientLeftForANewcomer())
                    break;
                finishDeviceClear();
            }
            line.take(bytes[i]);
        }
        if (clientLeftForANewcomer()) {
            closeClientAndClearWhatIsLeft();
            return;
        }
    }
}

void enetEntry()
{
    SetThreadName("ENET");
    RemoteStatus& status = RemoteStatus::instance();
    status.setRemotePort(REMPORT_ETHERNET);
    Iset_port_driver(REMPORT_ETHERNET, &s_driver);
    status.setRemote(false);
    REMisRLCSignalNeeded();
    Listener listener;
    LineAssembler line;
    while (taskGoesOn()) {
        if (!listener.serve())
            continue;
        s_clear = false;
        line.reset();
        Uprompt1();
        flushClient(nullptr);
        serveClient(line);
    }
    // No new client once the port has changed; the served one gets what the
    // parser still writes.
    closeSocket(s_host);
    while (Uparse_running && !s_stop)
        Uwait_until_for([] { return !Uparse_running; }, WAIT_SLICE_MS);
    closeClient();
    Iset_port_driver(REMPORT_ETHERNET, nullptr);
    s_serving = false;
}

void joinTask()
{
    if (s_thread.joinable())
        s_thread.join();
}

} // namespace

void ENETinitTask()
{
    std::lock_guard<std::mutex> lock(s_threadMutex);
    if (s_serving && RemoteStatus::instance().remotePort() == REMPORT_ETHERNET)
        return;
    joinTask();
    s_stop = false;
    s_clear = false;
    s_serving = true;
    s_thread = std::thread(enetEntry);
    pthread_setname_np(s_thread.native_handle(), "ENETentry");
}

void ENETstopTask()
{
    std::lock_guard<std::mutex> lock(s_threadMutex);
    s_stop = true;
    Uwake();
    joinTask();
}

void ENETsetControl(unsigned short control)
{
    s_control = control;
}

unsigned short ENETcontrol()
{
    return s_control;
}

void ENETset_listen_address(const char* address)
{
    std::lock_guard<std::mutex> lock(s_addressMutex);
    s_listenAddress = address ? address : "0.0.0.0";
}
