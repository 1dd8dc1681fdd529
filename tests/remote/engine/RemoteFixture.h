// A fresh remote engine per test: settings in memory, cleared status and
// rings, the stub language, and a fake port as the controller.
#pragma once

#include "FakePort.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "StubLanguage.h"
#include "rings.h"
#include "umsgx.h"

#include <gtest/gtest.h>

#include <memory>

class RemoteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RemoteSettings::install(&m_settings);
        Udcas_settle_ms = 0;
        for (ENUM_REMLANG language : {REMLANG_NATIVE, REMLANG_4470, REMLANG_3458})
            Uregister_language(language, &stub::language());
        stub::clearCommandLog();
        startPort(REMPORT_GPIB);
    }

    void TearDown() override
    {
        ASSERT_TRUE(m_port->waitQuiet());
        m_port.reset();
        RemoteSettings::install(nullptr);
    }

    void startPort(ENUM_REMPORT port)
    {
        m_port.reset();
        m_port = std::make_unique<FakePort>(port);
        resetEngineForTest();
    }

    void setLanguage(ENUM_REMLANG language)
    {
        m_settings.setValue(nv::REM_LANG, language, false);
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

    MemoryRemoteSettings m_settings;
    std::unique_ptr<FakePort> m_port;
};
