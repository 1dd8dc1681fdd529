#include "FakeFunctionFs.h"
#include "GadgetControl.h"
#include "Paths.h"
#include "RemoteManager.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "StubLanguage.h"
#include "UsbHostSimulator.h"
#include "UsbPortSetup.h"
#include "UsbTmc.h"
#include "rings.h"
#include "setup/SettingsFile.h"
#include "umsgx.h"

#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

// The remote manager started as in the program with USB as the stored port:
// the hub starts the USB task through the starter the manager registered,
// with the ids of the settings file, and the host simulator talks to it.
class UsbHubTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        functionfs::GadgetControl::install(&m_gadget);
        functionfs::FunctionFsFiles::install(&m_functionFs);
        usbtmc488_set_settle_scale(0);
        usb::usbCablePollMs = 2;
        usb::usbStartSettleMs = 0;
        Udcas_settle_ms = 0;
        RemoteSettings::install(&m_settings);
        m_settings.setValue(nv::REM_PORT, REMPORT_USBTMC, false);
        Uregister_language(REMLANG_NATIVE, &stub::language());
        QSettings ini(Quarl::Paths::resolve(SettingsFile::PATH), QSettings::IniFormat);
        ini.setValue(UsbPortSetup::VENDOR_ID_KEY, QStringLiteral("0x1234"));
        ini.setValue(UsbPortSetup::PRODUCT_ID_KEY, QStringLiteral("0xABCD"));
        ini.sync();
    }

    void TearDown() override
    {
        // Another port ends the USB task, which lets go of its driver.
        RemoteStatus::instance().setRemotePort(REMPORT_GPIB);
        EXPECT_TRUE(QTest::qWaitFor([] { return Iport_driver(REMPORT_USBTMC) == nullptr; }, 10000));
        delete RemoteManager::m_pInstance;
        RemoteManager::m_pInstance = nullptr;
        REMsetPortTaskStarter(REMPORT_USBTMC, nullptr);
        RemoteSettings::install(nullptr);
        functionfs::FunctionFsFiles::install(nullptr);
        functionfs::GadgetControl::install(nullptr);
    }

    MemoryRemoteSettings m_settings;
    functionfs::RecordingGadgetControl m_gadget;
    functionfs::FakeFunctionFs m_functionFs;
    UsbHostSimulator m_host{m_functionFs};
};

TEST_F(UsbHubTest, TheHubStartsTheUsbTaskAndTheHostGetsAnAnswer)
{
    RemoteManager::m_pInstance = new RemoteManager;
    RemoteManager::m_pInstance->startThread();
    // Its thread may be done before a wait for its signal begins: the state
    // it leaves is what is waited for.
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteManager::m_pInstance->isInitialized(); }, 10000));

    ASSERT_TRUE(m_functionFs.waitInitWrites(2, std::chrono::seconds(10)));
    ASSERT_TRUE(m_host.enable());
    ASSERT_TRUE(m_host.sendOut("*IDN?\n", 1));
    std::string answer;
    for (const auto& transfer : m_host.readMessage(2, 16384))
        answer += transfer.payload;
    EXPECT_EQ(answer, "QUARL,STUB,0,0\n");

    // The gadget was loaded with the ids of the settings file.
    const auto commands = m_gadget.commands();
    ASSERT_FALSE(commands.empty());
    ASSERT_GE(commands[0].size(), 4u);
    EXPECT_EQ(commands[0][0], "modprobe");
    EXPECT_EQ(commands[0][2], "idVendor=0x1234");
    EXPECT_EQ(commands[0][3], "idProduct=0xABCD");
}

} // namespace
