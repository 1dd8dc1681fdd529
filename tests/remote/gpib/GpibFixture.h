// The GPIB port end to end: the engine with the stub language, the GPIB
// task on the fake board, and the board's controller side played by the
// test. With the hub running (startHub) the task starts the way the program
// starts it; startTaskAlone runs the task with nobody to start the parser,
// so a test can look at the input ring.
#pragma once

#include "../engine/HubFixture.h"

#include "FakeGpibBoard.h"
#include "FakePort.h"
#include "gpibtask.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

class GpibFixture : public ::testing::Test
{
protected:
    static constexpr unsigned int READ_WAIT_MS = Testing::deadline(std::chrono::milliseconds(5000)).count();

    void SetUp() override
    {
        char root[] = "/tmp/kestrune-gpibXXXXXX";
        ASSERT_NE(mkdtemp(root), nullptr);
        m_root = root;
        setenv("KESTRUNE_ROOT", root, 1);
        ASSERT_EQ(std::system(("mkdir -p " + m_root + "/dev").c_str()), 0);
        std::ofstream(hardwareSwitch()) << "x";
        RemoteSettings::install(&m_settings);
        m_settings.setValue(nv::REM_PORT, REMPORT_GPIB, false);
        m_settings.setValue(nv::REM_ADDR, 22, false);
        m_settings.setValue(nv::REM_PSC, 1, false);
        gpibio::installBoard(&m_board);
        Udcas_settle_ms = 0;
        gpib::GPIB_init_retry_ms = 10;
        gpib::GPIB_settle_ms = 0;
        gpib::GPIB_clear_rest_ms = 0;
        REM_gpib_retry_ms = 10;
        for (ENUM_REMLANG language : {REMLANG_NATIVE, REMLANG_4470, REMLANG_3458})
            Uregister_language(language, &stub::language());
        stub::clearCommandLog();
        resetEngineForTest();
    }

    void TearDown() override
    {
        gpib::GPIBstopTask();
        REMstopTask();
        REMsetPortTaskStarter(REMPORT_GPIB, nullptr);
        REMsetGpibAddressSetter(nullptr);
        gpib::GPIBsetUnqueriedResponse(nullptr);
        EXPECT_TRUE(eventually([] { return !Uparse_running; }));
        Iset_port_driver(REMPORT_GPIB, nullptr);
        resetEngineForTest();
        gpibio::installBoard(nullptr);
        RemoteSettings::install(nullptr);
        unsetenv("KESTRUNE_ROOT");
        std::system(("rm -rf " + m_root).c_str());
    }

    // The hub starts the GPIB task from the stored port, as at power-on.
    void startHub()
    {
        gpib::GPIBregisterWithHub();
        REMinitTask(&m_listener);
        ASSERT_TRUE(eventually([] { return REMready(); }));
        waitLive();
    }

    void startTaskAlone()
    {
        gpib::GPIBinitTask();
        waitLive();
    }

    // The task has configured the board, switched the hardware on and
    // answers (what the bus holds when it starts is dropped).
    void waitLive()
    {
        ASSERT_TRUE(eventually([this] { return m_board.primaryAddress() == 22 && hardwareSwitchByte() == 0; }));
        if (!REMready()) {
            // Without the hub nothing is parsed: a byte reaching the ring shows it.
            ASSERT_TRUE(eventually([this] {
                if (Iinput.empty())
                    m_board.write("x", false, READ_WAIT_MS);
                return !Iinput.empty();
            }));
            Iclear_ibuf();
            return;
        }
        // A query sent again while the answer is still on its way would
        // interrupt it and leave an error queued: each try waits long enough.
        ASSERT_TRUE(eventually([this] {
            m_board.write("*IDN?\n", true, READ_WAIT_MS);
            return gpibio::readToEnd(m_board, Testing::deadline(std::chrono::milliseconds(500)).count()).end;
        }));
        // The answer's message-available bit has gone to the board again.
        ASSERT_TRUE(eventually([] { return RemoteStatus::instance().stb() == 0 && !Uparse_running; }));
        stub::clearCommandLog();
    }

    std::string hardwareSwitch() const { return m_root + "/dev/fgpio13"; }

    int hardwareSwitchByte() const
    {
        std::ifstream file(hardwareSwitch(), std::ios::binary);
        const int byte = file.get();
        return byte == std::char_traits<char>::eof() ? -1 : byte;
    }

    void write(const std::string& bytes, bool eoi = true)
    {
        ASSERT_EQ(m_board.write(bytes, eoi, READ_WAIT_MS), static_cast<long>(bytes.size()));
    }

    gpibio::BusRead read(unsigned int waitMs = READ_WAIT_MS)
    {
        return gpibio::readToEnd(m_board, waitMs);
    }

    std::string query(const std::string& message)
    {
        write(message);
        return read().bytes;
    }

    // The next entry of the error queue, as SYST:ERR? answers it.
    std::string nextError() { return query("SYST:ERR?\n"); }

    bool logged(const std::string& command) const
    {
        const auto log = stub::commandLog();
        return std::find(log.begin(), log.end(), command) != log.end();
    }

    std::string m_root;
    MemoryRemoteSettings m_settings;
    gpibio::FakeGpibBoard m_board;
    RecordingHubListener m_listener;
};
