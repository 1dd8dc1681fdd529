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
#include "../../support/Deadline.h"
#include "../../support/TcpClient.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// Polls cond until it holds or the deadline passes.
inline bool eventually(const std::function<bool()>& cond, std::chrono::milliseconds limit = std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        ::poll(nullptr, 0, 2);
    }
    return true;
}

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
        return m_measurementPending.exchange(false);
    }
    bool measurementPending() override { return m_measurementPending; }
    // A remote measurement a command started and nobody has fetched yet.
    void setMeasurementPending(bool pending) { m_measurementPending = pending; }
    // A hub held here serves nothing else until released.
    void setRemoteEmulation(ENUM_REMLANG language) override
    {
        record("language", language);
        std::unique_lock<std::mutex> lock(m_holdMutex);
        m_isHubHeld = m_holdsHub;
        m_holdReleased.wait(lock, [this] { return !m_holdsHub; });
        m_isHubHeld = false;
    }
    // The hub stays in its next language change until this is called with
    // false.
    void holdHub(bool hold)
    {
        {
            std::lock_guard<std::mutex> lock(m_holdMutex);
            m_holdsHub = hold;
        }
        m_holdReleased.notify_all();
    }
    bool isHubHeld() const { return m_isHubHeld; }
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
    std::atomic<bool> m_measurementPending{false};
    std::mutex m_holdMutex;
    std::condition_variable m_holdReleased;
    bool m_holdsHub = false;
    std::atomic<bool> m_isHubHeld{false};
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
        m_port = m_reservedPort.number();
        m_settings.setValue(nv::REM_PORT, REMPORT_ETHERNET, true);
        m_settings.setValue(nv::REM_ENET_PORT, m_port, true);
        resetEngineForTest();
    }

    void TearDown() override
    {
        m_client.close();
        m_listener.holdHub(false);
        REMstopTask();
        // A handler still writing must finish before the process ends.
        EXPECT_TRUE(eventually([] { return !Uparse_running && Iinput.empty(); }));
        // The parser thread's last pass of the exchange (a device clear the
        // leaving client asked for) still reads the settings: it ends under
        // the exchange's lock.
        Urun_locked([] {});
        ENET_accept_wait_ms = 1000;
        ENET_read_wait_ms = 2000;
        ENET_input_room_ms = 5000;
        ENET_clear_wait_ms = 1000;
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
    loopback::ReservedPort m_reservedPort;
    unsigned short m_port = 0;
};
