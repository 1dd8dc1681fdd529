// A controller on the far end of a TCP link: a plain blocking socket with
// reads that wait for what the test expects, up to a deadline.
#pragma once

#include "Deadline.h"
#include "Loopback.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

class TcpClient
{
public:
    ~TcpClient() { close(); }

    // One attempt; false when refused.
    bool connect(unsigned short port)
    {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback::address(port);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return true;
        close();
        return false;
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_closed = false;
        m_received.clear();
    }

    void send(const std::string& bytes) { ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
    void shutdownWrite() { ::shutdown(m_fd, SHUT_WR); }
    // Closes with a reset instead of an orderly end.
    void reset()
    {
        const linger abort{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        close();
    }

    // Everything received until done() holds for it (or the deadline).
    std::string readUntil(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done(m_received) && !m_closed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd waiting{m_fd, POLLIN, 0};
            if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char bytes[4096];
            const ssize_t n = ::recv(m_fd, bytes, sizeof bytes, 0);
            if (n <= 0)
                m_closed = true;
            else
                m_received.append(bytes, static_cast<std::size_t>(n));
        }
        std::string taken;
        taken.swap(m_received);
        return taken;
    }

    std::string readBytes(std::size_t n)
    {
        return readUntil([n](const std::string& got) { return got.size() >= n; });
    }

    // Up to and including the first occurrence of end.
    std::string readThrough(const std::string& end = "\n")
    {
        std::string got = readUntil([&end](const std::string& text) { return text.find(end) != std::string::npos; });
        const auto at = got.find(end);
        if (at != std::string::npos && at + end.size() < got.size()) {
            m_received = got.substr(at + end.size());
            got.resize(at + end.size());
        }
        return got;
    }

    // Everything until the peer closes.
    std::string readToEnd()
    {
        return readUntil([](const std::string&) { return false; });
    }

    bool closedByPeer() const { return m_closed; }

    // Whether the peer's end has taken every byte sent (they wait in its
    // receive queue, whether it has read them or not).
    bool allSentArrived() const
    {
        int unacknowledged = -1;
        return ::ioctl(m_fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
    }

private:
    int m_fd = -1;
    bool m_closed = false;
    std::string m_received;
};
