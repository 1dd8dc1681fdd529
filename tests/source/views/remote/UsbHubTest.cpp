#include "FakeFunctionFs.h"
#include "GadgetControl.h"
#include "Paths.h"
#include "RemoteManager.h"
#include "RemoteMeasurement.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "StubLanguage.h"
#include "UsbHostSimulator.h"
#include "UsbPortSetup.h"
#include "UsbTmc.h"
#include "rings.h"
#include "setup/SettingsFile.h"
#include "support/Deadline.h"
#include "umsgx.h"

#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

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

    // Starts the manager as the program does and lets the host enable the
    // function.
    void startManagerAndHost()
    {
        RemoteManager::m_pInstance = new RemoteManager;
        RemoteManager::m_pInstance->startThread();
        // Its thread may be done before a wait for its signal begins: the
        // state it leaves is what is waited for.
        ASSERT_TRUE(QTest::qWaitFor([] { return RemoteManager::m_pInstance->isInitialized(); }, 10000));
        ASSERT_TRUE(m_functionFs.waitInitWrites(2, std::chrono::seconds(10)));
        ASSERT_TRUE(m_host.enable());
    }

    std::string answer(const std::string& message, std::uint8_t tag)
    {
        EXPECT_TRUE(m_host.sendOut(message, tag));
        std::string text;
        for (const auto& transfer : m_host.readMessage(static_cast<std::uint8_t>(tag + 1), 16384))
            text += transfer.payload;
        return text;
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

// A device clear from the host ends a READ? in flight as on the other ports:
// the READ? waiting for its trigger (no model here takes the action) ends at
// once, the host's next query is answered, and the abort is the one error.
// The host's read request for the READ? ends with the clear, whether the
// port was already waiting to answer it or the host makes it after the clear
// (before its next message): it is no read of nothing (-420).
class UsbClearOfARead : public UsbHubTest, public testing::WithParamInterface<bool>
{
};

TEST_P(UsbClearOfARead, EndsTheReadAndItsRequest)
{
    const bool readBeforeTheClear = GetParam();
    startManagerAndHost();
    ASSERT_FALSE(HasFailure());
    auto asked = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(
        RemoteManager::m_pInstance, &RemoteManager::remoteAction, RemoteManager::m_pInstance,
        [asked](CMD_ACTION_PTR pAction) {
            *asked = true;
            delete pAction;
        },
        Qt::DirectConnection);
    stub::setExtraCommand("READ?", [](const std::string&) -> short {
        RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
        if (!pMeasurement->initiateRead())
            return RemoteMeasurement::MR_TRIGGER_DEADLOCK;
        return pMeasurement->fetchMeasurementsAsynchronously(1);
    });
    const auto removed = qScopeGuard([] { stub::setExtraCommand("READ?", nullptr); });

    ASSERT_TRUE(m_host.sendOut("READ?\n", 1));
    ASSERT_TRUE(QTest::qWaitFor([asked] { return asked->load(); }, Testing::EVENT_DEADLINE_MS));
    if (readBeforeTheClear) {
        ASSERT_TRUE(m_host.requestIn(2, 16384));
        // The request stands: the exchange waits to answer it.
        ASSERT_TRUE(QTest::qWaitFor([] { return (Umx_flags & UMX_READ_REQUEST) != 0; }, Testing::EVENT_DEADLINE_MS));
    }
    EXPECT_EQ(m_host.classRequest(5, 0, 1).data, (std::vector<std::uint8_t>{0x01}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_host.classRequest(6, 0, 2).data.at(0) == 0x01; },
                                Testing::EVENT_DEADLINE_MS));
    if (!readBeforeTheClear) {
        ASSERT_TRUE(m_host.requestIn(2, 16384));
    }
    EXPECT_EQ(answer("*IDN?\n", 3), "QUARL,STUB,0,0\n");
    EXPECT_EQ(answer("SYST:ERR?\n", 5), "-200,\"Execution error;Operation aborted\"\n");
    EXPECT_EQ(answer("SYST:ERR?\n", 7), "0,\"No error\"\n");
}

INSTANTIATE_TEST_SUITE_P(Requests, UsbClearOfARead, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ReadBeforeTheClear" : "ReadAfterTheClear");
                         });

} // namespace
