// The native command set on a fresh remote engine: the engine's fixture
// (settings in memory, a fake port as the controller) with the native
// language in place of the stub, a store over a throw-away root and fake
// services of the remote manager.
#pragma once

#include "LanguageDispatcher.h"
#include "RemoteFixture.h"
#include "native_language.h"
#include "nv.h"
#include "parser_services.h"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// What the handlers ask of the remote manager, recorded. serializeOperation
// can be held until the test lets it return.
struct FakeServices {
    std::string identityText = "QUARL,6170A,0,0";
    bool adjustmentAccess = false;
    short triggerResult = 0;
    int resets = 0;
    int triggers = 0;
    std::vector<int> languages; // asked for, in order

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
        services.setEmulationMode = [](void* context, ENUM_REMLANG language) -> short {
            auto* self = static_cast<FakeServices*>(context);
            const bool already = !self->languages.empty() && self->languages.back() == language;
            self->languages.push_back(language);
            return already ? 1 : 0;
        };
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

class NativeFixture : public RemoteFixture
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
        RemoteFixture::SetUp();
        Parser::registerNativeLanguage();
        m_table = m_services.table();
        Parser::installServices(&m_table);
        RemoteStatus::instance().refreshRemoteAndLockoutState(false, false);
    }

    void TearDown() override
    {
        m_services.release();
        RemoteFixture::TearDown();
        Parser::installServices(nullptr);
        nv::setRoot(m_root + "/gone");
        std::filesystem::remove_all(m_root);
    }

    // The next entry of the error queue, as SYSTem:ERRor? answers it.
    std::string nextError() { return query("SYST:ERR?\n"); }

    FakeServices m_services;
    Parser::Services m_table{};
    std::string m_root;
};
