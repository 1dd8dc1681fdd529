/*
 * Drives a MainScreen by itself and checks its lines of text: prompts and errors, breadcrumb,
 * function title, shrunken readings, and also the overlay and the Back key. The fixture builds and
 * shows the screen, the tests call its methods or post prompts, and the labels are then read back
 * by object name. Posted prompts are awaited with waitFor(), whereas the effects of direct calls
 * are mostly read at once. The language dictionary is set through a free function and not through
 * the screen, so the tests that change it set it again before they end.
 */
#include "MainScreen.h"

#include "EntryMessage.h"
#include "MResult.h"
#include "PromptEvent.h"
#include "UiHelpers.h"
#include "overlays/FunctionOverlay.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"
#include "language/Language.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "support/TemporaryRoot.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Kestrune;

namespace {

// The screen on its own, before the power-on has set up the model.
class MainScreenLines : public testing::Test
{
protected:
    // GoogleTest builds a new fixture, and with it a new screen, for each test. The wait matters
    // because the tests grab pixels and check visibility, which need a shown window. If the ASSERT
    // fails, the test body is skipped, but TearDown() still runs.
    void SetUp() override
    {
        screen.initialize();
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }
    // A test may end with a prompt posted with time-out 0, which no timer takes away. It is
    // withdrawn here, while the screen member still exists.
    void TearDown() override { PromptEvent::clearPrompt(); }

    // Searches the whole tree of children, not just the direct ones, and gives null for an unknown
    // name. prompt() and promptColour() use the result unchecked, so the name must match an object
    // name in the screen.
    QLabel* label(char const* name) const { return screen.findChild<QLabel*>(QString::fromLatin1(name)); }
    QString prompt() const { return label("m_pPromptLabel")->text(); }
    QColor promptColour() const { return label("m_pPromptLabel")->palette().color(QPalette::WindowText); }
    QTimer* promptTimer() const { return screen.findChild<QTimer*>(QStringLiteral("m_pPromptTimer")); }
    // Keeps the event loop running while it polls, which is what lets timers fire and posted
    // prompts arrive. It returns true as soon as the condition holds and false after 5000 ms, so
    // time-outs used in these tests must stay below that.
    static bool waitFor(std::function<bool()> const& condition) { return QTest::qWaitFor(condition, 5000); }

    MainScreen screen;
};

NumericUnit unit(NumericUnit::UNIT_TYPE type, NumericUnit::UNIT_PREFIX prefix, bool isEngineering)
{
    NumericUnit value(type, isEngineering);
    value.setPrefix(prefix);
    return value;
}

} // namespace

TEST_F(MainScreenLines, PromptsErrorsAndTheRepeatingClearTimer)
{
    // An auto-clearing prompt goes at its time-out, in white.
    PromptEvent::postPrompt(QStringLiteral("first"), 20);
    ASSERT_TRUE(waitFor([this] { return prompt() == QStringLiteral("first"); }));
    EXPECT_EQ(promptColour(), QColor(Qt::white));
    EXPECT_TRUE(promptTimer()->isActive());
    EXPECT_TRUE(waitFor([this] { return prompt().isEmpty(); }));

    // An error shown while the timer still runs goes at its next period.
    EXPECT_TRUE(promptTimer()->isActive()) << "the timer repeats";
    screen.onShowErrorMessage(QStringLiteral("trouble"));
    EXPECT_EQ(prompt(), QStringLiteral("trouble"));
    EXPECT_EQ(promptColour(), UiHelpers::getErrorColor());
    EXPECT_TRUE(waitFor([this] { return prompt().isEmpty(); }));

    // A prompt without time-out stops the timer and stays.
    PromptEvent::postPrompt(QStringLiteral("auto"), 3000);
    ASSERT_TRUE(waitFor([this] { return prompt() == QStringLiteral("auto"); }));
    PromptEvent::postPrompt(QStringLiteral("stays"), 0);
    ASSERT_TRUE(waitFor([this] { return prompt() == QStringLiteral("stays"); }));
    EXPECT_FALSE(promptTimer()->isActive());
    EXPECT_EQ(promptColour(), QColor(Qt::white));

    // With no timer running an error stays until the next prompt.
    screen.onShowErrorMessage(QStringLiteral("kept"));
    EXPECT_FALSE(promptTimer()->isActive());
    PromptEvent::clearPrompt();
    EXPECT_TRUE(waitFor([this] { return prompt().isEmpty(); }));
}

// The columns of the line that hold any of the text's pixels, first and last.
std::pair<int, int> inkedColumns(QImage const& line)
{
    // -1 marks "no ink found yet" and is also what both values keep for a wholly black line. Ink
    // in columns 3 to 7 gives {3, 7}.
    int first = -1;
    int last = -1;
    for (int x = 0; x < line.width(); ++x) {
        for (int y = 0; y < line.height(); ++y) {
            // Anything not pure black counts as ink, including the faint edges of smoothed
            // letters. The result is only meaningful for text on a black background.
            if (line.pixelColor(x, y) != QColor(Qt::black)) {
                if (first < 0)
                    first = x;
                last = x;
                // One inked pixel settles the column, so only the inner loop ends; the outer one
                // must go on to the right edge to find the last column.
                break;
            }
        }
    }
    return {first, last};
}

// The widest refusal the panel gives, the limits of a limit setting, in every
// language the display offers, as a prompt and as an error.
TEST_F(MainScreenLines, APromptWiderThanTheLineIsDrawnWholeInASmallerSize)
{
    // Declared ahead of the settings object so that it is in place when that object is built and
    // is destroyed after it.
    Testing::TemporaryRoot root;
    LookAndFeel look;
    QLabel* line = label("m_pPromptLabel");
    const int screenSize = screen.font().pixelSize();
    // Steps through the enum by number, so it relies on the languages having consecutive values
    // from ENGLISH to SPANISH. One added after SPANISH would not be covered.
    for (int language = LookAndFeel::ENGLISH; language <= LookAndFeel::SPANISH; ++language) {
        ASSERT_EQ(look.setLanguage(LookAndFeel::LANGUAGE(language)), MR_OK);
        // Built after the language is set, because the text is produced in the language in force
        // at the time of the call.
        const QString refusal = EntryMessage::text(
            MR_OUTSIDE_LIMITS, EntryMessage::limits(GlobalSetupOperation::MINIMUM_LIMIT, GlobalSetupOperation::MAXIMUM_LIMIT));
        const std::function<void()> ways[] = {[&] { PromptEvent::postPrompt(refusal, 0); },
                                              [&] { screen.onShowErrorMessage(refusal); }};
        for (auto const& show : ways) {
            SCOPED_TRACE(refusal.toStdString());
            // The short prompt separates the two ways of showing the refusal. Without it the
            // second way would find the refusal already on the line from the first, and the wait
            // below would pass at once. It also shows that the font grows back after a shrunken
            // text.
            PromptEvent::postPrompt(QStringLiteral("short"), 0);
            ASSERT_TRUE(waitFor([this] { return prompt() == QStringLiteral("short"); }));
            EXPECT_EQ(line->font().pixelSize(), screenSize) << "a text that fits keeps the screen's size";
            show();
            ASSERT_TRUE(waitFor([&] { return prompt() == refusal; }));
            // The grab takes screen coordinates while geometry() is relative to the label's
            // parent, so the rectangle fits only as long as the two share an origin.
            const auto [first, last] = inkedColumns(screen.grab(line->geometry()).toImage());
            EXPECT_GT(first, 0) << "cut off on the left";
            EXPECT_LT(last, line->width() - 1) << "cut off on the right";
        }
    }
    // Texts and numbers go back to English for whatever runs next.
    language::setDictionary(STR_ENGLISH);
    LookAndFeel english;
}

TEST_F(MainScreenLines, TitlesElideAtTheirStartOrShowWhole)
{
    QLabel* crumb = label("m_pBreadCrumb");
    EXPECT_FALSE(screen.isBreadcrumbVisible());

    // Twelve copies of one title make a path too long for the line. As the titles are equal, the
    // end of the elided text can be checked against a single one.
    const QVector<INTERNATIONAL_STRING> longPath(12, STR_INSTRUMENT_SETUP);
    const QString last = language::translateToString(STR_INSTRUMENT_SETUP);
    const struct
    {
        char const* name;
        std::function<void()> show;
        QString title;
        bool isElidedAtStart;
        Qt::Alignment alignment;
    } cases[] = {
        {"short path", [&] { screen.showBreadcrumb({STR_INSTRUMENT_SETUP, STR_CALIBRATION}); },
         last + ">" + language::translateToString(STR_CALIBRATION), false, Qt::AlignLeft},
        {"long path loses its beginning", [&] { screen.showBreadcrumb(longPath); }, QString(), true, Qt::AlignLeft},
        {"screen title whole and centred",
         [&] { QMetaObject::invokeMethod(&screen, "onUpdateScreenTitle", Q_ARG(QString, QStringLiteral("Shunt A"))); },
         QStringLiteral("Shunt A"), false, Qt::AlignHCenter},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        // The row that goes through invokeMethod() is called directly, since the screen lives in
        // this thread, so its result can be checked right away like the others.
        row.show();
        EXPECT_TRUE(screen.isBreadcrumbVisible());
        // Masks out the one horizontal flag, because the label's alignment may carry a vertical
        // flag as well.
        EXPECT_TRUE(crumb->alignment() & row.alignment);
        // Where the cut falls depends on the font, so the elided row has no exact text to compare.
        // It is checked for a leading ellipsis, the last title at its end and a width within the
        // label.
        if (row.isElidedAtStart) {
            EXPECT_TRUE(crumb->text().startsWith(QChar(0x2026))) << crumb->text().toStdString();
            EXPECT_TRUE(crumb->text().endsWith(last));
            EXPECT_LE(crumb->fontMetrics().horizontalAdvance(crumb->text()), crumb->width());
        } else {
            EXPECT_EQ(crumb->text(), row.title);
            EXPECT_EQ(screen.currentTitle(), row.title);
        }
    }
    // A new function hides the line.
    screen.onPrimaryFunction(FunctionManager::FN_DCV);
    EXPECT_FALSE(screen.isBreadcrumbVisible());
    EXPECT_EQ(screen.currentTitle(), QString());
}

TEST_F(MainScreenLines, ShrunkenReadingsFollowOnlyWhileShown)
{
    QLabel* primary = label("m_pShrunkPrimaryReading");
    QLabel* secondary = label("m_pShrunkSecondaryReading");
    const NumericUnit millivolts = unit(NumericUnit::VOLTS_DC, NumericUnit::MILLI, false);
    // An engineering unit is shown as an exponent after the number and the bare unit, "2.000E...
    // Hz", while the other one puts its prefix on the unit, as in "1.5 mV".
    const NumericUnit engineering = unit(NumericUnit::HERTZ, NumericUnit::KILO, true);
    const struct
    {
        char const* name;
        bool isShown;
        bool isSecondaryVisible;
        QString value;
        NumericUnit unit;
        QString primaryText;
        QString secondaryText;
    } cases[] = {
        {"hidden: untouched", false, false, QStringLiteral("1.5"), millivolts, QStringLiteral("before"),
         QStringLiteral("before")},
        {"shown", true, true, QStringLiteral("1.5"), millivolts, QStringLiteral("1.5 mV"), QStringLiteral("1.5 mV")},
        {"engineering unit", true, true, QStringLiteral("2.000"), engineering,
         QStringLiteral("2.000") + engineering.asPrefixedExponentString() + QStringLiteral(" Hz"),
         QStringLiteral("2.000") + engineering.asPrefixedExponentString() + QStringLiteral(" Hz")},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        screen.setSecondaryReadingLabelStatus(row.isSecondaryVisible);
        screen.onShowShrunkenMeasurements(row.isShown);
        // Set after the shrunken readings are switched, because switching them off empties the
        // labels. In the hidden row "before" must then survive both reading changes.
        screen.setShrunkPrimaryReading(QStringLiteral("before"));
        screen.setShrunkSecondaryReading(QStringLiteral("before"));
        screen.onPrimaryFormattedReadingChanged(MeasurementStatus::VALID, row.value, row.unit);
        screen.onSecondaryFormattedReadingChanged(MeasurementStatus::VALID, row.value, row.unit);
        EXPECT_EQ(primary->text(), row.primaryText);
        EXPECT_EQ(secondary->text(), row.secondaryText);
    }
    // The expected text above is made with this same function, so its form is checked separately;
    // an empty exponent would otherwise go unnoticed.
    EXPECT_TRUE(engineering.asPrefixedExponentString().startsWith(QLatin1Char('E')));

    // Switching off clears both; the function overlay's texts fill them in.
    screen.onShowShrunkenMeasurements(false);
    EXPECT_EQ(primary->text(), QString());
    screen.setShrunkPrimaryAndSecondaryReading();
    // A lone blank is the separator between value and unit when both are empty.
    EXPECT_EQ(primary->text(), QStringLiteral(" "));
    EXPECT_EQ(secondary->text(), QStringLiteral(" "));
}

TEST_F(MainScreenLines, ANewPrimaryFunctionSetsTitlePromptAndBreadcrumb)
{
    auto* status = screen.findChild<QWidget*>(QStringLiteral("m_pStackedWidgetStatus"));
    ASSERT_NE(status, nullptr);
    const struct
    {
        FunctionManager::FUNCTION fn;
        QString prompt;
        bool keepsBreadcrumb;
        bool showsStatus;
    } cases[] = {
        {FunctionManager::FN_DCV, QString(), false, true},
        {FunctionManager::FN_DIGITIZE, QStringLiteral("Press the TRIG key to start the acquisition."), false, true},
        {FunctionManager::FN_ADJUST, QString(), true, false},
        {FunctionManager::FN_SELF_TEST, QString(), true, true},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(int(row.fn));
        // Gives every line old content first, so that an empty label or a hidden breadcrumb
        // afterwards is the work of onPrimaryFunction() and not just the starting state.
        screen.onShowShrunkenMeasurements(true);
        screen.setShrunkPrimaryReading(QStringLiteral("shrunk"));
        screen.showBreadcrumb({STR_INSTRUMENT_SETUP});
        PromptEvent::postPrompt(QStringLiteral("old prompt"), 0);
        // The old prompt has to be on the line before the function changes. Otherwise it could
        // arrive later, or an empty line could pass for a cleared one.
        ASSERT_TRUE(waitFor([this] { return prompt() == QStringLiteral("old prompt"); }));

        screen.onPrimaryFunction(row.fn);
        EXPECT_EQ(label("m_pFunctionLabel")->text(), FunctionManager::translatedPrimaryTitle(row.fn));
        EXPECT_EQ(label("m_pShrunkPrimaryReading")->text(), QString()) << "shrunken readings go";
        EXPECT_EQ(screen.isBreadcrumbVisible(), row.keepsBreadcrumb);
        EXPECT_EQ(screen.currentOverlay(), int(MainScreen::FUNCTION_OVERLAY));
        // Asks about visibility relative to the screen, so the answer does not depend on whether
        // the window itself is shown.
        EXPECT_EQ(status->isVisibleTo(&screen), row.showsStatus);
        EXPECT_TRUE(waitFor([&] { return prompt() == row.prompt; })) << prompt().toStdString();
    }
}

TEST_F(MainScreenLines, ALanguageChangeRetranslatesTitles)
{
    screen.onPrimaryFunction(FunctionManager::FN_DCI);
    screen.showBreadcrumb({STR_INSTRUMENT_SETUP, STR_CALIBRATION});
    const QString english = screen.currentTitle();
    language::setDictionary(STR_GERMAN);
    // The expected texts are fetched while German is set, and the slot also runs before the
    // dictionary is changed again. The checks further down then compare texts already stored.
    const QString german =
        language::translateToString(STR_INSTRUMENT_SETUP) + ">" + language::translateToString(STR_CALIBRATION);
    const QString functionTitle = FunctionManager::translatedPrimaryTitle(FunctionManager::FN_DCI);
    QMetaObject::invokeMethod(&screen, "onLanguageChanged");
    language::setDictionary(STR_NULL);

    // Guards the comparisons below: with equal texts in both languages they would pass without any
    // retranslation.
    EXPECT_NE(german, english);
    EXPECT_EQ(screen.currentTitle(), german);
    EXPECT_EQ(label("m_pBreadCrumb")->text(), german);
    EXPECT_EQ(label("m_pFunctionLabel")->text(), functionTitle);
}

TEST_F(MainScreenLines, EachSetupAreaHasItsOverlayBreadcrumbAndShrunkenReading)
{
    using FM = FunctionManager;
    // The values index the expected[] array in the loop, so both must keep the same order: KEPT is
    // 0 and picks the marker, CLEARED is 1 and picks the empty text, FILLED is 2, BLANKS is 3.
    enum SHRUNKEN { KEPT, CLEARED, FILLED, BLANKS };
    const struct
    {
        FM::SUB_FUNCTION area;
        FM::FUNCTION fn;
        int overlay;
        INTERNATIONAL_STRING breadcrumb; // STR_NULL: hidden
        SHRUNKEN shrunken;
    } cases[] = {
        {FM::SUB_FN_ZERO, FM::FN_DCV, MainScreen::FUNCTION_OVERLAY, STR_ZERO, CLEARED},
        {FM::SUB_FN_ZERO, FM::FN_RF_POWER, MainScreen::RF_POWER_OVERLAY, STR_ZERO, CLEARED},
        {FM::SUB_FN_ANALYZE, FM::FN_OHMS, MainScreen::FUNCTION_OVERLAY, STR_ANALYZE, CLEARED},
        {FM::SUB_FN_ANALYZE, FM::FN_RF_POWER, MainScreen::RF_POWER_OVERLAY, STR_ANALYZE, CLEARED},
        {FM::SUB_FN_ANALYZE, FM::FN_DIGITIZE, MainScreen::FUNCTION_OVERLAY, STR_NULL, CLEARED},
        {FM::SUB_FN_SETUP, FM::FN_DCV, MainScreen::SETUP_OVERLAY, STR_INSTRUMENT_SETUP, FILLED},
        {FM::SUB_FN_INPUTS, FM::FN_DCV, MainScreen::INPUTS_OVERLAY, STR_INPUTS, FILLED},
        // Filled from the overlay shown before: RF power's has no function readings.
        {FM::SUB_FN_INPUTS, FM::FN_RF_POWER, MainScreen::INPUTS_OVERLAY, STR_INPUTS, BLANKS},
        {FM::SUB_FN_MATH, FM::FN_DCI, MainScreen::FUNCTION_OVERLAY, STR_NULL, FILLED},
        {FM::SUB_FN_TRIGGER_SETUP, FM::FN_ACV, MainScreen::FUNCTION_OVERLAY, STR_NULL, FILLED},
        {FM::SUB_FN_MEMORY_SETUP, FM::FN_DCV, MainScreen::SETUP_OVERLAY, STR_MEMORY_SETUP, FILLED},
        {FM::SUB_FN_FUNC, FM::FN_DCV, MainScreen::FUNCTION_OVERLAY, STR_NULL, KEPT},
        {FM::SUB_FN_NONE, FM::FN_DCV, MainScreen::FUNCTION_OVERLAY, STR_NULL, KEPT},
    };
    const QString marker = QStringLiteral("marker");
    for (auto const& row : cases) {
        SCOPED_TRACE(testing::Message() << "area " << row.area << ", function " << row.fn);
        // A new primary function clears the shrunken readings, so the marker can only go in after
        // it. The marker is what tells a label left alone from one that was emptied.
        screen.onPrimaryFunction(row.fn);
        screen.onShowShrunkenMeasurements(true);
        screen.setShrunkPrimaryReading(marker);
        // Taken before the area is opened, as the label is filled from the overlay shown until
        // then. Value and unit are joined by one blank.
        const QString filled = screen.functionOverlay()->primaryReadingAsText(row.fn) + QLatin1Char(' ')
                               + screen.functionOverlay()->primaryReadingUnitAsText(row.fn);

        screen.onSecondaryFunction(row.area);
        EXPECT_EQ(screen.currentOverlay(), row.overlay);
        EXPECT_EQ(screen.isBreadcrumbVisible(), row.breadcrumb != STR_NULL);
        if (row.breadcrumb != STR_NULL) {
            EXPECT_EQ(screen.currentTitle(), language::translateToString(row.breadcrumb));
        }
        const QString expected[] = {marker, QString(), filled, QStringLiteral(" ")};
        EXPECT_EQ(label("m_pShrunkPrimaryReading")->text(), expected[row.shrunken]);
        EXPECT_EQ(label("m_pFunctionLabel")->text(), FunctionManager::translatedPrimaryTitle(row.fn));
    }
}

TEST_F(MainScreenLines, BackBeforeThePowerOnOnlyLeavesMenuLevels)
{
    for (FunctionManager::FUNCTION fn : {FunctionManager::FN_SELF_TEST, FunctionManager::FN_ADJUST}) {
        SCOPED_TRACE(int(fn));
        screen.onPrimaryFunction(fn);
        screen.softkeyManager()->newMenu(MenuManager::emptySoftkeyMenu(0));
        screen.softkeyManager()->addFocusableMenuForOpenItem(&MenuManager::emptySoftkeyMenu, 0, -1);
        // Fixes the starting point: the first Back must leave this count at 1, which means nothing
        // if it was not 1 before.
        ASSERT_EQ(screen.softkeyManager()->historySize(), 1);
        screen.onBack();
        EXPECT_EQ(screen.softkeyManager()->historySize(), 1) << "no function to go back to";
        EXPECT_EQ(screen.currentOverlay(), int(MainScreen::FUNCTION_OVERLAY));
        // Adds a level above the one that must stay, so this time Back has something to leave.
        // Without this half, an onBack() that did nothing would pass as well.
        screen.softkeyManager()->addFocusableMenuForOpenItem(&MenuManager::emptySoftkeyMenu, 0, -1);
        screen.onBack();
        EXPECT_EQ(screen.softkeyManager()->historySize(), 1) << "a menu level is left";
    }
}
