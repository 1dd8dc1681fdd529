#include "RemoteStorage.h"
#include "UiManager.h"
#include "setup/Capabilities.h"
#include "support/RecordingScreen.h"
#include "support/TemporaryRoot.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Kestrune;

namespace {

class UiManagerTest : public testing::Test
{
protected:
    void SetUp() override { PromptEvent::attach(&screen); }
    void TearDown() override { PromptEvent::detach(); }

    Testing::RecordingScreen screen;
    UiManager manager;
};

TEST_F(UiManagerTest, FirmwareLoadMessagesAreHeldSignalledAndShownOnThePromptLine)
{
    const struct
    {
        char const* name;
        std::function<void(UiManager&)> invoke;
        QString text;
    } cases[] = {
        {"updating", [](UiManager& m) { m.onUpdateFirmware(); }, QStringLiteral("Updating firmware…")},
        {"progress", [](UiManager& m) { m.onShowFirmwareUpdatingProgress(42); },
         QStringLiteral("Updating firmware… 42%")},
        {"finished", [](UiManager& m) { m.onFinishedUpdatingFirmware(); }, QStringLiteral("Resuming startup…")},
        {"error", [](UiManager& m) { m.onErrorUpdatingFirmware(); }, QStringLiteral("Error updating firmware")},
    };
    QSignalSpy changed(&manager, &UiManager::splashMessageChanged);
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        row.invoke(manager);
        EXPECT_EQ(manager.splashMessage(), row.text);
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_EQ(changed.takeLast().at(0).toString(), row.text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.prompts.contains(row.text); }, 5000));
    }
}

// The power-on step that finds the hardware pending reads the instrument's
// identity: the stored serial number and the FPGA's build stamp.
TEST_F(UiManagerTest, PowerOnReadsTheCapabilities)
{
    Testing::TemporaryRoot root;
    root.write(Capabilities::FPGA_TIMESTAMP_FILE, "1600000000 stamped\n");
    Capabilities::m_pInstance = new Capabilities;
    RemoteStorage::m_pInstance = new RemoteStorage;
    RemoteStorage::instance()->setSerialNumber(QStringLiteral("4711234"));

    manager.onPowerOnHardwarePending();
    EXPECT_EQ(Capabilities::instance()->serialNumber(), QStringLiteral("4711234"));
    EXPECT_FALSE(Capabilities::instance()->devOrizeFpgaVersion().isEmpty());

    delete RemoteStorage::m_pInstance;
    RemoteStorage::m_pInstance = nullptr;
    delete Capabilities::m_pInstance;
    Capabilities::m_pInstance = nullptr;
}

} // namespace
