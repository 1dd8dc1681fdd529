/*
 * Carries controller calls over a Unix stream socket: a client object turns each call into a
 * request frame, and a server thread runs it on the real controller and sends one reply frame
 * back. Both ends share the framing helpers at the top, so a change to the layout or to an
 * operation's number has to reach both programs together. The server handles one client to its end
 * before accepting the next, and a wake pipe ends its waits. The client connects on demand under
 * its mutex and drops the link after a failed exchange, so the next call starts on a clean stream.
 */
#include "GpibBus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace gpibio {

namespace {

// These numbers travel on the wire, counting up from 1 to 12, so a new operation belongs at the
// end; inserting one would renumber those after it for a peer built earlier.
enum Op : unsigned char {
    OP_WRITE = 1, OP_READ, OP_POLL, OP_TRIGGER, OP_CLEAR, OP_IFC, OP_REN, OP_LLO, OP_GTL, OP_LINES, OP_ADDRESS,
    OP_DEVICE_ADDRESS,
};
// Bits of the reply's flags word; a read that sets both sends 3.
enum : int { FLAG_END = 1, FLAG_TIMED_OUT = 2 };
// Requests: op, a, b, payload length; replies: value, flags, payload length.
constexpr std::size_t HEADER = 13;
// 1,048,576 bytes, checked by the receiver before it allocates, in requests and replies alike.
constexpr std::uint32_t PAYLOAD_LIMIT = 1u << 20;

bool sendAll(int fd, const void* data, std::size_t n)
{
    // A stream socket may take only part of the data, so the loop goes on from where the last send
    // stopped; n == 0 succeeds without a system call.
    const char* bytes = static_cast<const char*>(data);
    while (n > 0) {
        // Without MSG_NOSIGNAL a peer that has closed would raise SIGPIPE, which by default ends
        // the process, instead of returning an error.
        const ssize_t sent = ::send(fd, bytes, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveAll(int fd, void* data, std::size_t n)
{
    char* bytes = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t got = ::recv(fd, bytes, n, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed; inside a frame that is as much a failure as an error is.
        if (got <= 0)
            return false;
        bytes += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

void put32(unsigned char* at, std::uint32_t value)
{
    // Least significant byte first whatever the host's own order: 3000 (0x0BB8) goes out as B8 0B
    // 00 00.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t get32(const unsigned char* at)
{
    std::uint32_t value = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one and undoes
    // put32().
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

// One frame: a byte, three 32-bit words and the payload.
bool sendFrame(int fd, unsigned char first, std::uint32_t a, std::uint32_t b, const std::string& payload)
{
    unsigned char header[HEADER];
    header[0] = first;
    put32(header + 1, a);
    put32(header + 5, b);
    put32(header + 9, static_cast<std::uint32_t>(payload.size()));
    return sendAll(fd, header, HEADER) && sendAll(fd, payload.data(), payload.size());
}

bool receiveFrame(int fd, unsigned char* first, std::uint32_t* a, std::uint32_t* b, std::string* payload)
{
    unsigned char header[HEADER];
    if (!receiveAll(fd, header, HEADER))
        return false;
    *first = header[0];
    *a = get32(header + 1);
    *b = get32(header + 5);
    const std::uint32_t size = get32(header + 9);
    // After this refusal the payload is still unread in the stream, so the caller has to close the
    // link rather than read another frame.
    if (size > PAYLOAD_LIMIT)
        return false;
    payload->assign(size, '\0');
    return receiveAll(fd, &(*payload)[0], size);
}

sockaddr_un addressOf(const std::string& path, bool* fits)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    *fits = path.size() < sizeof address.sun_path;
    // The comparison is strict because the terminating NUL needs a byte too. A path that does not
    // fit leaves the address empty, and callers test fits before using it.
    if (*fits)
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

} // namespace

bool waitForInput(int fd, int wakeFd)
{
    for (;;) {
        // Rebuilt on each pass, with a time-out of -1: only input, a hang-up, an error or the wake
        // pipe ends the wait.
        pollfd waiting[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Tested before fd so that a stop wins even when a client keeps sending requests.
        if (waiting[1].revents)
            return false;
        if (waiting[0].revents)
            return true;
    }
}

GpibBusServer::GpibBusServer(GpibController& controller, const std::string& path)
    : m_controller(controller), m_path(path)
{
    bool fits = false;
    const sockaddr_un address = addressOf(path, &fits);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A socket left by an earlier run goes; anything else at the path stays.
    struct stat existing;
    if (::lstat(path.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode))
        ::unlink(path.c_str());
    // The order matters: the tests short-circuit, so bind() sees only a valid descriptor and an
    // address that fits. On failure m_listener stays -1, which listening() reports and the
    // destructor relies on.
    if (!fits || fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0
        || ::listen(fd, 1) < 0 || ::pipe(m_wake) < 0) {
        std::perror("GPIB bus socket");
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // Set before the thread starts, because run() reads it without a lock.
    m_listener = fd;
    m_thread = std::thread([this] { run(); });
}

GpibBusServer::~GpibBusServer()
{
    // No listener means the constructor started no thread, so there is nothing to join or close.
    if (m_listener < 0)
        return;
    // The byte is never read out of the pipe, so the one write ends the wait in serve() and then
    // the one in run().
    const char stop = 1;
    (void)!::write(m_wake[1], &stop, 1);
    // The descriptors may be closed only after the join, since the thread still polls them until
    // then.
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    ::unlink(m_path.c_str());
}

void GpibBusServer::run()
{
    // A second client can queue on the listener meanwhile, but gets no reply until the first has
    // gone.
    while (waitForInput(m_listener, m_wake[0])) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve(client);
        ::close(client);
    }
}

void GpibBusServer::serve(int client)
{
    while (waitForInput(client, m_wake[0])) {
        unsigned char op = 0;
        std::uint32_t a = 0, b = 0;
        std::string payload;
        // A hang-up also wakes the wait and shows up here as a failed receive; run() then closes
        // the client.
        if (!receiveFrame(client, &op, &a, &b, &payload))
            return;
        int value = 0;
        int flags = 0;
        std::string answer;
        // Calls without a result leave value at 0, so their reply still tells the client that they
        // were carried out.
        switch (op) {
        case OP_WRITE: value = static_cast<int>(m_controller.write(payload, a != 0, b)); break;
        case OP_READ: {
            const BusRead got = m_controller.read(a, b);
            answer = got.bytes;
            flags = (got.end ? FLAG_END : 0) | (got.timedOut ? FLAG_TIMED_OUT : 0);
            break;
        }
        case OP_POLL: value = m_controller.serialPoll(); break;
        case OP_TRIGGER: m_controller.trigger(); break;
        case OP_CLEAR: m_controller.clear(); break;
        case OP_IFC: m_controller.interfaceClear(); break;
        case OP_REN: m_controller.setRen(a != 0); break;
        case OP_LLO: m_controller.localLockout(); break;
        case OP_GTL: m_controller.goToLocal(); break;
        case OP_LINES: value = m_controller.lines(); break;
        case OP_ADDRESS: m_controller.setAddress(static_cast<int>(a)); break;
        case OP_DEVICE_ADDRESS: value = m_controller.deviceAddress(); break;
        // An unknown operation ends the connection without a reply.
        default: return;
        }
        // A value of -1 crosses as 0xFFFFFFFF and becomes -1 again in the client's cast.
        if (!sendFrame(client, 0, static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(flags), answer))
            return;
    }
}

GpibBusClient::~GpibBusClient()
{
    disconnect();
}

bool GpibBusClient::connect()
{
    if (m_fd >= 0)
        return true;
    bool fits = false;
    const sockaddr_un address = addressOf(m_path, &fits);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!fits || fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void GpibBusClient::disconnect()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

GpibBusClient::Reply GpibBusClient::call(unsigned char op, int a, int b, const std::string& payload)
{
    // Held for the whole round trip, so requests and replies of different threads cannot mix; a
    // read that waits out its time-out holds up the other calls as well.
    std::lock_guard<std::mutex> lock(m_mutex);
    Reply reply;
    // Has to be noted before connect(), which sets m_fd.
    const bool isNewLink = m_fd < 0;
    if (!connect())
        return reply;
    // A bus that has come up (again) since is told the address chosen.
    if (isNewLink && op != OP_ADDRESS && !exchange(OP_ADDRESS, m_address, 0, std::string(), reply))
        return reply;
    // Overwrites the reply to the address message, so the caller sees only its own.
    exchange(op, a, b, payload, reply);
    return reply;
}

bool GpibBusClient::exchange(unsigned char op, int a, int b, const std::string& payload, Reply& reply)
{
    unsigned char first = 0;
    std::uint32_t value = 0, flags = 0;
    // Clears what an earlier exchange left, so a failed one reports ok false and value -1.
    reply = Reply();
    if (!sendFrame(m_fd, op, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), payload)
        || !receiveFrame(m_fd, &first, &value, &flags, &reply.payload)) {
        // A frame cut short leaves the stream out of step. The request is not repeated, as the
        // server may already have carried it out.
        disconnect();
        return false;
    }
    reply.ok = true;
    reply.value = static_cast<int>(value);
    reply.flags = static_cast<int>(flags);
    return true;
}

void GpibBusClient::setAddress(int address)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored even when the call below fails, so that the next connection can pass it on.
        m_address = address;
    }
    call(OP_ADDRESS, address);
}

int GpibBusClient::deviceAddress()
{
    return call(OP_DEVICE_ADDRESS).value;
}

long GpibBusClient::write(const std::string& bytes, bool eoi, unsigned int timeoutMs)
{
    return call(OP_WRITE, eoi ? 1 : 0, static_cast<int>(timeoutMs), bytes).value;
}

BusRead GpibBusClient::read(unsigned int maxBytes, unsigned int timeoutMs)
{
    const Reply reply = call(OP_READ, static_cast<int>(maxBytes), static_cast<int>(timeoutMs));
    BusRead result;
    result.bytes = reply.payload;
    result.end = reply.flags & FLAG_END;
    // A dead link counts as a time-out, which is what lets readToEnd() stop instead of looping.
    result.timedOut = !reply.ok || (reply.flags & FLAG_TIMED_OUT);
    return result;
}

int GpibBusClient::serialPoll()
{
    return call(OP_POLL).value;
}

void GpibBusClient::trigger()
{
    call(OP_TRIGGER);
}

void GpibBusClient::clear()
{
    call(OP_CLEAR);
}

void GpibBusClient::interfaceClear()
{
    call(OP_IFC);
}

void GpibBusClient::setRen(bool on)
{
    call(OP_REN, on ? 1 : 0);
}

void GpibBusClient::localLockout()
{
    call(OP_LLO);
}

void GpibBusClient::goToLocal()
{
    call(OP_GTL);
}

int GpibBusClient::lines()
{
    return call(OP_LINES).value;
}

} // namespace gpibio
