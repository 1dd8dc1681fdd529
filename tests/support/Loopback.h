// Loopback TCP for the remote tests and benchmarks: a port of their own and a
// client connection to it once the transport listens.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loopback {

inline sockaddr_in address(unsigned short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port held for the one test that asked for it, until the object goes:
// bound (to every address, never listening) with SO_REUSEADDR. A server under
// test binds it the same way and so takes it over; the kernel hands a bound
// port to no socket asking for a free one, so no parallel test is given the
// same number, and a number merely looked up and freed again could be.
class ReservedPort
{
public:
    ReservedPort()
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const int on = 1;
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t size = sizeof bound;
        if (m_fd >= 0 && ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0
            && ::bind(m_fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &size) == 0)
            m_number = ntohs(bound.sin_port);
    }
    ~ReservedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    // 0 when no port could be had.
    unsigned short number() const { return m_number; }

private:
    int m_fd;
    unsigned short m_number = 0;
};

// Tries for about 5 s; -1 when nobody listens.
inline int connectTo(unsigned short port, bool noDelay)
{
    const sockaddr_in peer = address(port);
    for (int attempt = 0; attempt < 5000; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
            const int on = noDelay ? 1 : 0;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return fd;
        }
        ::close(fd);
        ::poll(nullptr, 0, 1);
    }
    return -1;
}

} // namespace loopback
