/*
 * Covers what UiManager does without its state machine running: the splash texts for firmware
 * updates, the application's font and style, and titles for labels. The splash test calls the
 * slots directly and compares both the stored message and the signal's argument. A recording
 * screen is attached to show that none of these texts goes to the prompt.
 */
#include "UiManager.h"
#include "WidgetStyle.h"
#include "support/RecordingScreen.h"

#include <QApplication>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace Kestrune;

TEST(UiManagerSplash, FirmwareMessagesOnlyWriteTheSplash)
{
    Testing::RecordingScreen screen;
    PromptEvent::attach(&screen);
    UiManager manager;
    // The slots have different signatures, so each is wrapped in a call that takes just the
    // manager. The name goes into the trace of a failing row.
    const struct
    {
        char const* name;
        std::function<void(UiManager&)> invoke;
        QString text;
    } cases[] = {
        {"updating", [](UiManager& m) { m.onUpdateFirmware(); }, QStringLiteral("Updating firmware…")},
        // Progress is shown as given, neither clamped nor rounded.
        {"progress 0", [](UiManager& m) { m.onShowFirmwareUpdatingProgress(0); },
         QStringLiteral("Updating firmware… 0%")},
        {"progress 42", [](UiManager& m) { m.onShowFirmwareUpdatingProgress(42); },
         QStringLiteral("Updating firmware… 42%")},
        {"progress 100", [](UiManager& m) { m.onShowFirmwareUpdatingProgress(100); },
         QStringLiteral("Updating firmware… 100%")},
        {"finished", [](UiManager& m) { m.onFinishedUpdatingFirmware(); }, QStringLiteral("Resuming startup…")},
        {"error", [](UiManager& m) { m.onErrorUpdatingFirmware(); }, QStringLiteral("Error updating firmware")},
    };
    QSignalSpy changed(&manager, &UiManager::splashMessageChanged);
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        row.invoke(manager);
        EXPECT_EQ(manager.splashMessage(), row.text);
        // Must be an ASSERT, because takeLast on an empty list is not allowed.
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_EQ(changed.takeLast().at(0).toString(), row.text);
    }
    // No state changed: the machine was never started.
    EXPECT_FALSE(manager.isRunning());
    EXPECT_TRUE(screen.prompts.isEmpty());
    // Detached while the screen still exists, since it is a local of this test.
    PromptEvent::detach();
}

TEST(UiManagerStyle, InstallsTheApplicationFontAndStyle)
{
    UiManager manager;
    // No initialize() here: constructing the manager has to be enough to set the font and style.
    const QFont font = QApplication::font();
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.pixelSize(), 12);
    // 50 is the normal weight on the 0 to 99 scale of Qt 5; Qt 6 counts it as 400.
    EXPECT_EQ(font.weight(), 50);
    EXPECT_NE(qobject_cast<WidgetStyle*>(QApplication::style()), nullptr);
}

TEST(UiManagerLabelTitle, AppendsTheTerminatorToNonEmptyTexts)
{
    EXPECT_EQ(UiManager::labelTitle(STR_DCV), QStringLiteral("DCV:"));
    // An empty text stays empty and does not become a lone colon.
    EXPECT_EQ(UiManager::labelTitle(STR_NULL), QString());
}
