// The native command set on a fresh remote engine: a store over a
// throw-away root, settings in memory, fake services of the remote manager
// and a fake port as the controller.
#pragma once

#include "FakePort.h"
#include "LanguageDispatcher.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "native_language.h"
#include "nv.h"
#include "parser_services.h"
#include "rings.h"
#include "umsgx.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

// What the handlers ask of the remote manager, recorded. serializeOperation
// can be held until the test lets it return.
struct FakeServices {
    std::string identityText = "QUARL,6170A,0,0";
    bool adjustmentAccess = false;
    short triggerResult = 0;
    int resets = 0;
    int triggers = 0;

    std::mutex mutex;
    std::condition_variable changed;
    int serializations = 0;
    bool holdSerialization = false;

    Parser::Services table()
    {
        Parser::Services services{};
        services.context = this;
        services.serializeOperation = [](void* context) -> short {
            auto* self = static_cast<FakeServices*>(context);
            std::unique_lock<std::mutex> lock(self->mutex);
            ++self->serializations;
            self->changed.notify_all();
            self->changed.wait(lock, [self] { return !self->holdSerialization; });
            return 0;
        };
        services.remoteReset = [](void* context) -> short {
            ++static_cast<FakeServices*>(context)->resets;
            return 0;
        };
        services.executeGroupTrigger = [](void* context) -> short {
            auto* self = static_cast<FakeServices*>(context);
            ++self->triggers;
            return self->triggerResult;
        };
        services.isAdjustmentAccessEnabled = [](void* context) {
            return static_cast<FakeServices*>(context)->adjustmentAccess;
        };
        services.identity = [](void* context) { return static_cast<FakeServices*>(context)->identityText; };
        return services;
    }

    // Waits (up to ten seconds) until serializeOperation has been entered count times.
    bool waitForSerializations(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return serializations >= count; });
    }

    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holdSerialization = false;
        changed.notify_all();
    }
};

class NativeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kestrune-native-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/home/Kestrune/nv");
        std::filesystem::create_directories(m_root + "/home/Kestrune/config");
        nv::setRoot(m_root);
        nv::init();
        RemoteSettings::install(&m_settings);
        Udcas_settle_ms = 0;
        Parser::registerNativeLanguage();
        m_table = m_services.table();
        Parser::installServices(&m_table);
        startPort(REMPORT_GPIB);
    }

    void TearDown() override
    {
        m_services.release();
        ASSERT_TRUE(m_port->waitQuiet());
        m_port.reset();
        Parser::installServices(nullptr);
        Uregister_language(REMLANG_NATIVE, nullptr);
        RemoteSettings::install(nullptr);
        nv::setRoot(m_root + "/gone");
        std::filesystem::remove_all(m_root);
    }

    void startPort(ENUM_REMPORT port)
    {
        m_port.reset();
        m_port = std::make_unique<FakePort>(port);
        resetEngineForTest();
        RemoteStatus::instance().refreshRemoteAndLockoutState(false, false);
    }

    // Sends a message and reads its answer.
    std::string query(const std::string& message)
    {
        m_port->write(message);
        return m_port->read();
    }

    // Sends a message and waits until it has been run.
    void command(const std::string& message)
    {
        m_port->write(message);
        ASSERT_TRUE(m_port->waitQuiet());
    }

    // The next entry of the error queue, as SYSTem:ERRor? answers it.
    std::string nextError() { return query("SYST:ERR?\n"); }

    MemoryRemoteSettings m_settings;
    FakeServices m_services;
    Parser::Services m_table{};
    std::unique_ptr<FakePort> m_port;
    std::string m_root;
};
