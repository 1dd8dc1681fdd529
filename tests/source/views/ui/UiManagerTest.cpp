#include "UiManager.h"
#include "support/RecordingScreen.h"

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

} // namespace
