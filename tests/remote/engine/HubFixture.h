// The remote hub running in the test process with the stub language, its
// settings in memory (Ethernet on a free loopback port unless a test says
// otherwise) and a recording listener; TcpClient plays the controller over
// real TCP.
#pragma once

#include "FakePort.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "StubLanguage.h"
#include "enettask.h"
#include "rings.h"
#include "remmain.h"
#include "umsgx.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// Polls cond until it holds or the deadline passes.
inline bool eventually(const std::function<bool()>& cond, std::chrono::milliseconds limit = 5000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        ::poll(nullptr, 0, 2);
    }
    return true;
}

inline sockaddr_in loopback(unsigned short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port nobody listens on right now.
inline unsigned short freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

class TcpClient
{
public:
    ~TcpClient() { close(); }

    // One attempt; false when refused.
    bool connect(unsigned short port)
    {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(port);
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
    std::string readUntil(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds limit = 5000ms)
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

private:
    int m_fd = -1;
    bool m_closed = false;
    std::string m_received;
};

class RecordingHubListener : public HubListener
{
public:
    void changeGpibAddress(int address) override { record("gpib-address", address); }
    void changePortType(int portCode) override { record("port-type", portCode); }
    void changeEthernetEol(int eolCode) override { record("enet-eol", eolCode); }
    void changeGpibEol(int eolCode) override { record("gpib-eol", eolCode); }
    void remoteChange(bool remote, bool lockout) override { record("remote", remote * 2 + lockout); }
    bool measurementAborted() override
    {
        record("aborted", 0);
        return false;
    }
    void setRemoteEmulation(ENUM_REMLANG language) override { record("language", language); }
    void applyGpibAddress(int address) override { record("apply-address", address); }

    std::vector<std::pair<std::string, int>> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    int count(const std::string& name) const
    {
        int n = 0;
        for (const auto& call : calls())
            n += call.first == name;
        return n;
    }

private:
    void record(const char* name, int value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.emplace_back(name, value);
    }
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, int>> m_calls;
};

class HubFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RemoteSettings::install(&m_settings);
        Udcas_settle_ms = 0;
        ENET_accept_wait_ms = 20;
        ENET_read_wait_ms = 20;
        REM_gpib_retry_ms = 10;
        ENETset_listen_address("127.0.0.1");
        for (ENUM_REMLANG language : {REMLANG_NATIVE, REMLANG_4470, REMLANG_3458})
            Uregister_language(language, &stub::language());
        stub::clearCommandLog();
        m_port = freePort();
        m_settings.setValue(nv::REM_PORT, REMPORT_ETHERNET, true);
        m_settings.setValue(nv::REM_ENET_PORT, m_port, true);
        resetEngineForTest();
    }

    void TearDown() override
    {
        m_client.close();
        REMstopTask();
        // A handler still writing must finish before the process ends.
        EXPECT_TRUE(eventually([] { return !Uparse_running && Iinput.empty(); }));
        ENET_accept_wait_ms = 1000;
        ENET_read_wait_ms = 2000;
        ENET_input_room_ms = 5000;
        REM_gpib_retry_ms = 1000;
        RemoteSettings::install(nullptr);
    }

    void startHub()
    {
        REMinitTask(&m_listener);
        ASSERT_TRUE(eventually([] { return REMready(); }));
    }

    // Starts the hub and connects the client.
    void startAndConnect()
    {
        startHub();
        ASSERT_TRUE(connectClient(m_client));
    }

    bool connectClient(TcpClient& client)
    {
        return eventually([&] { return client.connect(m_port); });
    }

    std::string query(const std::string& message)
    {
        m_client.send(message);
        return m_client.readThrough();
    }

    MemoryRemoteSettings m_settings;
    RecordingHubListener m_listener;
    TcpClient m_client;
    unsigned short m_port = 0;
};
