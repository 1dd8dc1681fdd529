/*
 * Exercises the display test, the keyboard test and the downgrade box of the main screen. The
 * first fixture shows a MainScreen by itself next to a line edit that stands for whichever widget
 * would otherwise get the keys, so text in that edit means a key was let through. The display test
 * is stepped with Right and Left, and single pixels of the grabbed pattern window are compared
 * with the expected colours. The second fixture runs the whole program and checks that panel keys
 * pressed during a test leave the measuring function alone.
 */
#include "MainScreen.h"
#include "ScreenTests.h"

#include "support/ui/GrabHelpers.h"
#include "support/ui/InstrumentFixture.h"
#include "FunctionManager.h"
#include "PromptEvent.h"
#include "primary/SelfTestOperation.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

// A MainScreen without the rest of the program. The pixel positions in the tests assume its size
// of 480 by 272, which SetUp therefore asserts.
class ScreenTestsFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        screen.initialize();
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        ASSERT_EQ(screen.size(), QSize(480, 272));
        keyReceiver.show();
        // The key receiver sees only what the tests let through.
        QTest::keyClick(&keyReceiver, Qt::Key_A);
        // With no test active the key has to arrive. Without this check an empty keyReceiver later
        // on would not show that a test had held the key back.
        ASSERT_EQ(keyReceiver.text(), QStringLiteral("a"));
        keyReceiver.clear();
    }
    void TearDown() override
    {
        // A test may end with the display test still active, as
        // TestsAreExclusiveAndIdleWhileTheScreenIsHidden does, and the keyboard case posts a
        // prompt. Both are ended here, before the screen goes.
        tests()->stopDisplayTest();
        PromptEvent::clearPrompt();
    }

    ScreenTests* tests() const { return screen.screenTests(); }
    QImage shownPattern() const { return Testing::grabImage(tests()->displayTestScreen()); }
    // The key is sent to keyReceiver and not to the screen, so a self test reacts to it only by
    // catching it on its way to another widget.
    void press(Qt::Key key) { QTest::keyClick(&keyReceiver, key); }
    // One press with its modifier, as the front panel sends its keys.
    void pressPanelKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // sendEvent delivers before it returns, so the event can live on the stack. No release
        // follows, unlike keyClick, which sends both.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&keyReceiver, &event);
    }

    MainScreen screen;
    QLineEdit keyReceiver;
};

// Middle of a grey bar in pattern 5: bars 0 to 15, each 28 pixels wide from x = 15, in rows 0 to
// 2. Bar 7 of row 0 gives 15 + 196 + 14 = 225, so the point (225, 50).
QPoint barCentre(int bar, int row)
{
    static const int rowCentres[] = {50, 135, 220};
    return {15 + 28 * bar + 14, rowCentres[row]};
}

} // namespace

TEST_F(ScreenTestsFixture, PatternsAtTheScreensSize)
{
    struct Probe
    {
        int pattern;
        QPoint point;
        QColor colour;
    };
    // The probes must stay sorted by pattern, because the loop below steps forward only. Patterns
    // 3 and 4 are opposite checkerboards: the points fit squares of 80 pixels, where (440, 170)
    // lies in column 5, row 2 and so has the other colour than (40, 40). Row 1 of pattern 5 rises
    // from black at bar 0 to white at bar 15, so bar 7 is 255 * 7 / 15 = 119; rows 0 and 2 start
    // with white instead.
    const Probe probes[] = {
        {0, {240, 136}, Qt::red},          {1, {240, 136}, Qt::green},        {2, {240, 136}, Qt::blue},
        {3, {40, 40}, Qt::black},          {3, {120, 40}, Qt::white},         {3, {120, 120}, Qt::black},
        {4, {40, 40}, Qt::white},          {4, {440, 170}, Qt::black},        {5, barCentre(7, 0), Qt::red},
        {5, barCentre(0, 0), Qt::white},   {5, barCentre(15, 0), Qt::black},  {5, barCentre(15, 1), Qt::white},
        {5, barCentre(0, 1), Qt::black},   {5, barCentre(0, 2), Qt::white},   {5, barCentre(15, 2), Qt::black},
        {5, barCentre(7, 1), QColor(119, 119, 119)},                          {5, {5, 5}, Qt::white},
    };
    screen.setupDisplayTests();
    ASSERT_EQ(tests()->patternCount(), 6);
    screen.startDisplayTest();
    for (Probe const& probe : probes) {
        // Several probes share a pattern, in which case no key is pressed and the same pattern is
        // grabbed again.
        while (tests()->patternIndex() < probe.pattern)
            press(Qt::Key_Right);
        ASSERT_EQ(tests()->patternIndex(), probe.pattern);
        const QImage image = shownPattern();
        ASSERT_EQ(image.size(), QSize(480, 272));
        EXPECT_EQ(image.pixelColor(probe.point), probe.colour)
            << "pattern " << probe.pattern << " at " << probe.point.x() << "," << probe.point.y();
    }
    // The full-screen fills have the one-pixel black outline.
    tests()->displayTest(QPixmap());
    // The last probe left the test on pattern 5, so five steps lead back to pattern 0.
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    ASSERT_EQ(tests()->patternIndex(), 0);
    // Opposite corners show the outline, and (1, 1) shows that it is one pixel wide.
    EXPECT_EQ(shownPattern().pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(shownPattern().pixelColor(479, 271), QColor(Qt::black));
    EXPECT_EQ(shownPattern().pixelColor(1, 1), QColor(Qt::red));
}

// Under a window system the screen is larger than the instrument's window,
// which stands anywhere on it: the patterns go over the window.
TEST_F(ScreenTestsFixture, PatternsCoverTheInstrumentsWindow)
{
    // Away from the origin, a pattern placed at the screen's corner would be about 37 + 21 = 58
    // pixels off, far beyond the margin allowed below.
    screen.move(37, 21);
    const QRect window(screen.mapToGlobal(QPoint(0, 0)), screen.size());
    screen.setupDisplayTests();
    screen.startDisplayTest();
    // The offscreen platform may give either window a frame's margin.
    constexpr int FRAME_MARGINS = 4;
    for (int pattern = 0; pattern < tests()->patternCount(); ++pattern) {
        ASSERT_EQ(tests()->patternIndex(), pattern);
        const QRect shown = tests()->displayTestScreen()->geometry();
        // manhattanLength adds the horizontal and vertical offsets, so the margin covers both
        // together.
        EXPECT_LE((shown.topLeft() - window.topLeft()).manhattanLength(), FRAME_MARGINS) << "pattern " << pattern;
        EXPECT_EQ(shown.size(), window.size());
        press(Qt::Key_Right);
    }
}

TEST_F(ScreenTestsFixture, DisplayTestStepsWithinItsPatternsAndEndsOnAnyOtherKey)
{
    screen.setupDisplayTests();
    screen.startDisplayTest();
    EXPECT_TRUE(tests()->displayTestScreen()->isVisible());

    press(Qt::Key_Left);
    EXPECT_EQ(tests()->patternIndex(), 0) << "Left on the first keeps the first";
    // Five steps reach the last pattern; the other three must leave the index where it is.
    for (int step = 0; step < 8; ++step)
        press(Qt::Key_Right);
    EXPECT_EQ(tests()->patternIndex(), 5) << "Right on the last keeps the last";
    EXPECT_TRUE(keyReceiver.text().isEmpty());

    press(Qt::Key_A);
    EXPECT_FALSE(tests()->isDisplayTestActive());
    EXPECT_FALSE(tests()->displayTestScreen()->isVisible());
    EXPECT_TRUE(keyReceiver.text().isEmpty()) << "the key that ends the test reaches nothing else";
    // The test has ended with the key before, so this one goes to its target again.
    press(Qt::Key_B);
    EXPECT_EQ(keyReceiver.text(), QStringLiteral("b"));
}

TEST_F(ScreenTestsFixture, KeyboardTestNamesEveryKeyUntilBack)
{
    // The spy has to exist before the test starts, or the first names would be missed.
    QSignalSpy names(&screen, &MainScreen::selfTestKeyChanged);
    PromptEvent::postPrompt(QStringLiteral("Press <BACK> to end the keyboard test."), 0);
    screen.startKeyboardTest();

    pressPanelKey(Qt::Key_F13, Qt::ShiftModifier);
    pressPanelKey(Qt::Key_F20, Qt::ShiftModifier);
    press(Qt::Key_Right);
    // Text can also arrive as an input method commit instead of a key press. The test has to name
    // that too and keep it out of the line edit.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("7"));
    QCoreApplication::sendEvent(&keyReceiver, &typed);
    // Escape is reported as BACK before it ends the test, so it is the last name in the list.
    press(Qt::Key_Escape);
    EXPECT_FALSE(tests()->isKeyboardTestActive());
    press(Qt::Key_C);

    QStringList emitted;
    for (QList<QVariant> const& arguments : names)
        emitted << arguments.at(0).toString();
    EXPECT_EQ(emitted, (QStringList{"DCV", "SELECT", "Right", "7", "BACK"}));
    EXPECT_EQ(keyReceiver.text(), QStringLiteral("c")) << "only the key after the test arrives";
}

TEST_F(ScreenTestsFixture, TestsAreExclusiveAndIdleWhileTheScreenIsHidden)
{
    screen.setupDisplayTests();
    screen.startDisplayTest();
    // Starting one test stops the other, in both directions; nothing stops them explicitly here.
    screen.startKeyboardTest();
    EXPECT_FALSE(tests()->isDisplayTestActive());
    screen.startDisplayTest();
    EXPECT_FALSE(tests()->isKeyboardTestActive());

    screen.hide();
    // With the screen visible this key would have ended the display test. Hidden, the screen lets
    // it through and the test stays active.
    press(Qt::Key_A);
    EXPECT_EQ(keyReceiver.text(), QStringLiteral("a")) << "a hidden screen consumes nothing";
    EXPECT_TRUE(tests()->isDisplayTestActive());
}

TEST_F(ScreenTestsFixture, DowngradeBoxIsReusedAndHiddenByBack)
{
    screen.onDowngradeModel();
    QMessageBox* box = MainScreen::downgradeMessageBox();
    ASSERT_NE(box, nullptr);
    // A modal loop inside onDowngradeModel would have kept the call from returning while the box
    // was open.
    EXPECT_TRUE(box->isVisible()) << "shown without a loop of its own";
    EXPECT_EQ(box->text(), QStringLiteral("Downgrading unit"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("This action is irreversible.\nDo you wish to continue?"));
    EXPECT_TRUE(box->buttons().isEmpty());
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    screen.onHideDowngradeMessage();
    EXPECT_FALSE(box->isVisible());
    screen.onDowngradeModel();
    EXPECT_EQ(MainScreen::downgradeMessageBox(), box) << "a second question reuses the box";
    // Back hides the box just as onHideDowngradeMessage does, and the box itself is kept.
    screen.onBack();
    EXPECT_FALSE(box->isVisible());
}

// The whole program: the tests run ahead of the panel's key filter, so a
// function key pressed during a test changes nothing.
class ScreenTestsOnThePanel : public Testing::InstrumentFixture
{
};

// Starts both tests through SelfTestOperation and presses keys by their panel names, so the order
// of the program's own key handling is covered as well.
TEST_F(ScreenTestsOnThePanel, KeysDuringTheTestsReachNothingElse)
{
    powerOn();
    FunctionManager* functions = FunctionManager::instance();
    const FunctionManager::FUNCTION before = functions->activePrimaryFunction();
    // ACV is the key pressed below. If it were already the active function, a key that slipped
    // through would go unnoticed.
    ASSERT_NE(before, FunctionManager::FN_ACV);
    QSignalSpy names(screen(), &MainScreen::selfTestKeyChanged);

    SelfTestOperation::instance()->onKeyboardTest();
    ASSERT_TRUE(screen()->screenTests()->isKeyboardTestActive());
    ASSERT_TRUE(pressKey(QStringLiteral("ACV")));
    // The key's effect may come after pressKey has returned, so the test waits for the name to be
    // reported.
    ASSERT_TRUE(waitFor([&] { return names.count() == 1; }));
    EXPECT_EQ(names.at(0).at(0).toString(), QStringLiteral("ACV"));
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    ASSERT_TRUE(waitFor([&] { return names.count() == 2; }));
    EXPECT_EQ(names.at(1).at(0).toString(), QStringLiteral("BACK"));
    EXPECT_FALSE(screen()->screenTests()->isKeyboardTestActive());
    EXPECT_EQ(functions->activePrimaryFunction(), before);

    SelfTestOperation::instance()->onScreenTest();
    ASSERT_TRUE(screen()->screenTests()->isDisplayTestActive());
    EXPECT_EQ(screen()->screenTests()->patternCount(), 6);
    // The same key now ends the display test, and must not select its function on the way.
    ASSERT_TRUE(pressKey(QStringLiteral("ACV")));
    ASSERT_TRUE(waitFor([&] { return !screen()->screenTests()->isDisplayTestActive(); }));
    EXPECT_EQ(functions->activePrimaryFunction(), before) << "the key that ended the test";

    // The counter-check: with no test active the key does select ACV, so it was the tests that
    // held it back before.
    ASSERT_TRUE(pressKey(QStringLiteral("ACV")));
    EXPECT_TRUE(waitFor([&] { return functions->activePrimaryFunction() == FunctionManager::FN_ACV; }));
    // Still the two names from the keyboard test: neither the display test nor normal operation
    // reports key names.
    EXPECT_EQ(names.count(), 2);
}
