// The 4470A command set on the whole instrument: the simulated inguard
// measures, the remote side runs on GPIB in the 4470A language, and the test
// plays the bus controller on the fake board.
#pragma once

#include "FakeGpibBoard.h"
#include "support/StoreFile.h"
#include "GpibBoard.h"
#include "LanguageDispatcher.h"
#include "NativeCommandSet.h"
#include "gpibtask.h"
#include "par_4470_exec.h"
#include "parser_services.h"
#include "remmain.h"
#include "umsgx.h"

#include "FunctionManager.h"
#include "Remote4470FunctionView.h"
#include "RemoteManager.h"
#include "support/ui/InstrumentFixture.h"

#include <string>

namespace Testing {

class Emulation4470OnTheInstrument : public InstrumentFixture
{
protected:
    static constexpr unsigned int READ_WAIT_MS = 10000;
    static constexpr int ADDRESS = 22;

    void SetUp() override
    {
        InstrumentFixture::SetUp();
        root.write(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml"),
                   Testing::storeFile(QStringLiteral("REM_PORT: 0\nREM_LANG: 1\nREM_ADDR: %1\n").arg(ADDRESS).toUtf8()));
        root.write(QStringLiteral("/dev/fgpio13"), "x");
        gpibio::installBoard(&m_board);
        Udcas_settle_ms = 0;
        gpib::GPIB_init_retry_ms = 10;
        gpib::GPIB_settle_ms = 0;
        gpib::GPIB_clear_rest_ms = 0;
        REM_gpib_retry_ms = 10;
        Kestrune::installNativeCommandSet();
        Parser::registerEmulation4470Language();
        gpib::GPIBregisterWithHub();
        powerOn();
        ASSERT_TRUE(waitFor([this] { return m_board.primaryAddress() == ADDRESS; }));
        m_board.setRen(true);
        view = Kestrune::RemoteManager::quarl4470Configuration();
        ASSERT_NE(view, nullptr);
        if (!m_settlesRemoteEntry)
            return;
        // Entering remote control restores the last function: the tests
        // start once it is back.
        ASSERT_EQ(query("*OPC?\n"), "1\n");
        ASSERT_TRUE(waitFor([] {
            Kestrune::FunctionManager* functions = Kestrune::FunctionManager::instance();
            return functions->isInRemote() && functions->activePrimaryFunction() == Kestrune::FunctionManager::FN_DCV
                   && !functions->isFunctionInterfaceLocked();
        }));
    }

    void TearDown() override
    {
        // A test that shortens the action limit may end before it restores it.
        Kestrune::RemoteManager::setActionTimeLimit(Kestrune::RemoteManager::ACTION_TIME_LIMIT_MS);
        gpib::GPIBstopTask();
        InstrumentFixture::TearDown();
        REMsetPortTaskStarter(REMPORT_GPIB, nullptr);
        gpibio::installBoard(nullptr);
        Parser::installServices(nullptr);
        for (ENUM_REMLANG language : {REMLANG_NATIVE, REMLANG_4470})
            Uregister_language(language, nullptr);
    }

    // Sends one program message and waits until its commands have run: the
    // answer of the message after it comes once they have.
    void send(const std::string& message)
    {
        ASSERT_EQ(m_board.write(message, true, READ_WAIT_MS), long(message.size()));
        ASSERT_EQ(query("*OPC?\n"), "1\n") << message;
    }

    // The answer of one message, read while the GUI thread serves the
    // parser's actions.
    std::string query(const std::string& message)
    {
        EXPECT_EQ(m_board.write(message, true, READ_WAIT_MS), long(message.size()));
        return readAnswer();
    }

    // Reads up to END while the GUI thread serves the parser's actions.
    std::string readAnswer()
    {
        gpibio::BusRead answer;
        EXPECT_TRUE(waitFor([&] {
            const gpibio::BusRead part = m_board.read(65536, 1);
            answer.bytes += part.bytes;
            return part.end;
        }));
        return answer.bytes;
    }

    int esr() { return std::stoi(query("*ESR?\n")); }

    gpibio::FakeGpibBoard m_board;
    Kestrune::Remote4470FunctionView* view = nullptr;
    // Off: the first message goes out with the entry into remote control.
    bool m_settlesRemoteEntry = true;
};

} // namespace Testing
