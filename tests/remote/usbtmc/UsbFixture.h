// The USBTMC port end to end: the engine with the stub language, the USB task
// on a thread of its own, the driver on the fake FunctionFS, and the host
// simulator on the far end. A fake port's thread plays the hub.
#pragma once

#include "FakeFunctionFs.h"
#include "FakePort.h"
#include "GadgetControl.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "StubLanguage.h"
#include "UsbHostSimulator.h"
#include "UsbTmc.h"
#include "rings.h"
#include "umsgx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

// Holds the fakes and the USB task for one test. The task runs on its own thread and uses the
// fakes through installed pointers, so they are installed before it starts and removed only after
// it has been joined.
class UsbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so root has to be a writable array.
        char root[] = "/tmp/kestrune-usbXXXXXX";
        ASSERT_NE(mkdtemp(root), nullptr);
        m_root = root;
        setenv("KESTRUNE_ROOT", root, 1);
        functionfs::GadgetControl::install(&m_gadget);
        functionfs::FunctionFsFiles::install(&m_functionFs);
        // The settle delays are set to zero and the cable poll to 2 ms, so that a test does not
        // wait out real hardware times.
        usbtmc488_set_settle_scale(0);
        usb::usbCablePollMs = 2;
        usb::usbStartSettleMs = 0;
        RemoteSettings::install(&m_settings);
        Udcas_settle_ms = 0;
        for (ENUM_REMLANG language : {REMLANG_NATIVE, REMLANG_4470, REMLANG_3458})
            Uregister_language(language, &stub::language());
        stub::clearCommandLog();
        m_hub = std::make_unique<FakePort>(REMPORT_USBTMC);
        resetEngineForTest();
        // Both ids are set because a port without ids refuses to start.
        usb::Identity identity;
        identity.vendorId = 0x1234;
        identity.productId = 0xABCD;
        identity.product = "K9000";
        identity.serialNumber = "SN 42";
        usb::USBportRem.setIdentity(identity);
    }

    void TearDown() override
    {
        // The task comes first: it still uses the hub, the settings and the fakes that the next
        // lines take away.
        stopTask();
        m_hub.reset();
        RemoteSettings::install(nullptr);
        functionfs::FunctionFsFiles::install(nullptr);
        functionfs::GadgetControl::install(nullptr);
        unsetenv("KESTRUNE_ROOT");
        std::system(("rm -rf " + m_root).c_str());
    }

    // Starts the USB task and lets the host configure the function.
    void startTask(bool enableHost = true)
    {
        m_task = std::thread([] { usb::USBTMCentry(); });
        // The descriptors and the strings are the two writes to wait for; only then is there a
        // function the host can enable.
        ASSERT_TRUE(m_functionFs.waitInitWrites(2, std::chrono::seconds(10)));
        if (enableHost) {
            ASSERT_TRUE(m_host.enable());
        }
    }

    void stopTask()
    {
        // Makes a second call harmless, as when a test has stopped the task itself before
        // TearDown.
        if (!m_task.joinable())
            return;
        // Choosing another port is what makes the task return; without it join() would not end.
        // The setting stays on GPIB, so a test that wants a new session sets it back.
        m_settings.setValue(nv::REM_PORT, REMPORT_GPIB, false);
        m_task.join();
    }

    // Uses two tags, tag for the message and tag + 1 for the read, so callers advance by 2. The
    // payloads of a split answer are joined.
    std::string answer(const std::string& message, std::uint8_t tag = 1,
                       std::uint32_t transferSize = 16384)
    {
        EXPECT_TRUE(m_host.sendOut(message, tag));
        std::string text;
        for (const auto& transfer : m_host.readMessage(static_cast<std::uint8_t>(tag + 1), transferSize))
            text += transfer.payload;
        return text;
    }

    void waitQuiet() { ASSERT_TRUE(m_hub->waitQuiet()); }

    void setCable(bool connected)
    {
        const std::string folder = m_root + "/sys/devices/platform/soc/ffb00000.usb/gadget";
        std::system(("mkdir -p '" + folder + "'").c_str());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the function returns.
        std::ofstream(folder + "/suspended") << (connected ? "0\n" : "1\n");
    }

    std::string m_root;
    MemoryRemoteSettings m_settings;
    functionfs::RecordingGadgetControl m_gadget;
    functionfs::FakeFunctionFs m_functionFs;
    // Refers to m_functionFs and is therefore declared after it.
    UsbHostSimulator m_host{m_functionFs};
    std::unique_ptr<FakePort> m_hub;
    std::thread m_task;
};
