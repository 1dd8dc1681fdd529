/*
 * Plays the kernel's FunctionFS in memory, between a driver that opens, reads and writes endpoint
 * files and a test that acts as the host. On ep0, read hands out the events queued by pushEvent,
 * and the driver's reply, ack or stall comes back through nextRecord; writes outside a request are
 * kept as start-up writes. The other endpoints are socket pairs whose far end hostEnd returns. One
 * mutex guards this state, and one condition variable wakes the waiters. Opening ep0 clears the
 * queues, so events must be pushed after it.
 */
#include "FakeFunctionFs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace functionfs {

namespace {

// The endpoint number of a file name ending in "epN", or -1.
int endpointNumber(const std::string& path)
{
    const std::size_t at = path.rfind("ep");
    // Exactly one digit from 0 to 3 must follow the last "ep": "ep2" gives 2, while "ep", "ep4"
    // and "ep12" give -1.
    if (at == std::string::npos || at + 3 != path.size() || path[at + 2] < '0' || path[at + 2] > '3')
        return -1;
    return path[at + 2] - '0';
}

} // namespace

FakeFunctionFs::FakeFunctionFs() = default;

FakeFunctionFs::~FakeFunctionFs()
{
    // Only the host ends are closed here; the device ends belong to the driver, which closes them
    // through close().
    for (int fd : m_hostEnds)
        if (fd >= 0)
            ::close(fd);
}

void FakeFunctionFs::pushEvent(unsigned char type, const std::uint8_t setup[8])
{
    // The setup packet fills bytes 0 to 7 and the type is byte 8; without a setup packet the rest
    // stays zero.
    std::vector<std::uint8_t> event(EVENT_SIZE, 0);
    if (setup)
        std::memcpy(event.data(), setup, 8);
    event[8] = type;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(event);
    m_changed.notify_all();
}

bool FakeFunctionFs::nextRecord(Ep0Record& record, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [this] { return !m_records.empty(); }))
        return false;
    record = m_records.front();
    m_records.pop_front();
    return true;
}

std::vector<std::vector<std::uint8_t>> FakeFunctionFs::initWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initWrites;
}

bool FakeFunctionFs::waitInitWrites(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts writes since ep0 was last opened, and fails while ep0 is closed even if enough were
    // made.
    return m_changed.wait_for(lock, timeout, [&] { return m_ep0 >= 0 && m_initWrites.size() >= count; });
}

int FakeFunctionFs::hostEnd(int endpoint) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The descriptor stays owned by this object and is closed when the endpoint is opened again,
    // so callers must fetch it anew.
    return endpoint >= 1 && endpoint <= 3 ? m_hostEnds[endpoint] : -1;
}

bool FakeFunctionFs::waitEndpoints(bool open, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // All three endpoints must agree: with one open and two closed, neither waiting for open nor
    // for closed succeeds.
    return m_changed.wait_for(lock, timeout, [&] {
        for (int endpoint = 1; endpoint <= 3; ++endpoint)
            if ((m_deviceEnds[endpoint] >= 0) != open)
                return false;
        return true;
    });
}

int FakeFunctionFs::open(const std::string& path, int)
{
    const int endpoint = endpointNumber(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (endpoint == 0) {
        // /dev/null only supplies a real descriptor to close later; reads and writes on it are
        // caught before they reach the system.
        m_ep0 = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        m_ep0Closed = false;
        m_events.clear();
        m_records.clear();
        m_initWrites.clear();
        m_inSetup = false;
        return m_ep0;
    }
    if (endpoint < 0) {
        errno = ENOENT;
        return -1;
    }
    int pair[2];
    // SOCK_SEQPACKET keeps packet boundaries, so separate sends do not run together in one read.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) < 0)
        return -1;
    if (m_hostEnds[endpoint] >= 0)
        ::close(m_hostEnds[endpoint]);
    m_deviceEnds[endpoint] = pair[0];
    m_hostEnds[endpoint] = pair[1];
    m_changed.notify_all();
    return pair[0];
}

// Needs the mutex held by the caller. Any answer ends the current request.
void FakeFunctionFs::addRecord(Ep0Record::Kind kind, const std::uint8_t* bytes, size_t size)
{
    m_records.push_back({kind, std::vector<std::uint8_t>(bytes, bytes + size)});
    m_inSetup = false;
    m_changed.notify_all();
}

ssize_t FakeFunctionFs::read(int fd, void* buffer, size_t size)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (fd != m_ep0 || fd < 0) {
        // A read on a data endpoint may block, and holding the mutex would stop the host side
        // meanwhile.
        lock.unlock();
        return ::read(fd, buffer, size);
    }
    if (size == 0) {
        // Against a data-in stage this is the stall; otherwise the status ack.
        const bool stall = m_inSetup && setupIsIn() && (m_setup[6] | m_setup[7]);
        addRecord(stall ? Ep0Record::STALL : Ep0Record::ACK, nullptr, 0);
        if (stall) {
            errno = EL2HLT;
            return -1;
        }
        return 0;
    }
    // A new read means the driver is done with the previous request.
    m_inSetup = false;
    // Events still queued when ep0 closes are delivered first; only an empty queue gives
    // ESHUTDOWN.
    m_changed.wait(lock, [this] { return m_ep0Closed || !m_events.empty(); });
    if (m_events.empty()) {
        errno = ESHUTDOWN;
        return -1;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    size_t taken = 0;
    // Only whole events are copied, and a setup event ends the batch. With two setup events
    // queued, the second waits for the next read.
    while (!m_events.empty() && taken + EVENT_SIZE <= size && !m_inSetup) {
        // One request at a time: its answer comes before the next event.
        const std::vector<std::uint8_t>& event = m_events.front();
        std::memcpy(out + taken, event.data(), EVENT_SIZE);
        if (event[8] == EVENT_SETUP) {
            std::memcpy(m_setup, event.data(), 8);
            m_inSetup = true;
        }
        taken += EVENT_SIZE;
        m_events.pop_front();
    }
    return static_cast<ssize_t>(taken);
}

ssize_t FakeFunctionFs::write(int fd, const void* buffer, size_t size)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (fd != m_ep0 || fd < 0) {
        lock.unlock();
        return ::write(fd, buffer, size);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (!m_inSetup) {
        m_initWrites.emplace_back(bytes, bytes + size);
        m_changed.notify_all();
        return static_cast<ssize_t>(size);
    }
    // A zero-length write against an OUT request is the stall; for an IN request it is recorded as
    // an empty reply.
    if (size == 0 && !setupIsIn()) {
        addRecord(Ep0Record::STALL, nullptr, 0);
        errno = EL2HLT;
        return -1;
    }
    addRecord(Ep0Record::REPLY, bytes, size);
    return static_cast<ssize_t>(size);
}

int FakeFunctionFs::close(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The slots are cleared before the descriptor is closed, so a number the system hands out
    // again cannot match an old one.
    if (fd == m_ep0) {
        m_ep0 = -1;
        m_ep0Closed = true;
        m_changed.notify_all();
    }
    for (int& end : m_deviceEnds)
        if (end == fd)
            end = -1;
    m_changed.notify_all();
    return ::close(fd);
}

void FakeFunctionFs::wake(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ends a blocked ep0 read without closing the descriptor; the flag stays set until ep0 is
    // opened again.
    if (fd == m_ep0) {
        m_ep0Closed = true;
        m_changed.notify_all();
        return;
    }
    ::shutdown(fd, SHUT_RDWR);
}

} // namespace functionfs
