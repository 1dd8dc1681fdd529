// Moving between functions and setup areas on the main screen, with the
// whole program and the simulated panel.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "AnalyzeOperation.h"
#include "language/Language.h"
#include "overlays/FunctionOverlay.h"
#include "primary/AdjustOperation.h"
#include "primary/DcvOperation.h"
#include "primary/SelfTestOperation.h"
#include "softkeys/Breadcrumb.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"
#include "primary/RfPowerOperation.h"
#include "widgets/DigitalMeter.h"

#include <QLabel>
#include <QSignalSpy>

#include <functional>

using namespace Kestrune;

namespace {

// Tests here act on the screen in two ways: pressKey() goes through the panel and its effects are
// polled with waitFor(), while direct calls and emitted signals are checked on the next line. Each
// test calls powerOn() itself before it touches the screen.
class Navigation : public Testing::InstrumentFixture
{
protected:
    // Finds the label by its object name. A label that isn't found reads as an empty string, just
    // like a blank one, so the name must match the widget's exactly.
    QString labelText(char const* name) const
    {
        auto* label = screen()->findChild<QLabel*>(QString::fromLatin1(name));
        return label != nullptr ? label->text() : QString();
    }
    // Reads only a meter that is shown. With none shown it gives an empty string, so waitFor() can
    // poll it while pages change without a null check.
    QString meterText() const
    {
        auto* meter = shownChild<CustomWidget::DigitalMeter>("m_pPrimaryReading");
        return meter != nullptr ? meter->text() : QString();
    }
    static FunctionManager::SUB_FUNCTION secondary()
    {
        return FunctionManager::instance()->activeSecondaryFunction();
    }
};

// The links of the RF power title; receivers() is only open to subclasses.
struct TitleLinks : RfPowerOperation {
    static int count()
    {
        // QObject::receivers() is protected, but naming it through the subclass is allowed. The
        // resulting pointer has QObject's member type, so it can be called on the shared instance,
        // which is not a TitleLinks.
        int (QObject::*receiversOf)(char const*) const = &TitleLinks::receivers;
        return (RfPowerOperation::instance()->*receiversOf)(SIGNAL(updateScreenTitle(QString)));
    }
};

} // namespace

TEST_F(Navigation, InputsShowsItsOverlayOverTheShrunkenReadingAndBackLeavesIt)
{
    powerOn();
    inguard.setReadingValues(1.2345678, 0.0);
    inguard.setStreaming(true);
    // 20 V from the range list (Auto, 200 mV, 2 V, 20 V, 200 V, 1000 V).
    DcvOperation::instance()->onRangeSelected(3);
    // 1.2345678 is rounded to six decimals on this range and grouped in threes, giving "1.234
    // 568". Waiting for it here means a known reading is on the meter before INPUTS shrinks it.
    ASSERT_TRUE(waitFor([&] { return meterText() == QStringLiteral("1.234 568"); })) << meterText().toStdString();
    ASSERT_EQ(labelText("m_pFunctionLabel"), QStringLiteral("DCV"));

    ASSERT_TRUE(pressKey(QStringLiteral("INPUTS")));
    ASSERT_TRUE(waitFor([&] { return screen()->currentOverlay() == MainScreen::INPUTS_OVERLAY; }));
    EXPECT_EQ(secondary(), FunctionManager::SUB_FN_INPUTS);
    EXPECT_TRUE(screen()->isBreadcrumbVisible());
    EXPECT_EQ(screen()->currentTitle(), QStringLiteral("Inputs"));
    // The shrunken reading carries its unit, while the meter's own text above has none.
    EXPECT_EQ(labelText("m_pShrunkPrimaryReading"), QStringLiteral("1.234 568 V"));
    EXPECT_EQ(labelText("m_pFunctionLabel"), QStringLiteral("DCV"));

    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    ASSERT_TRUE(waitFor([&] { return screen()->currentOverlay() == MainScreen::FUNCTION_OVERLAY; }));
    EXPECT_EQ(secondary(), FunctionManager::SUB_FN_NONE);
    EXPECT_FALSE(screen()->isBreadcrumbVisible());
    EXPECT_EQ(labelText("m_pFunctionLabel"), QStringLiteral("DCV"));
    // The shrunken label is blank again once the function has its full page back.
    EXPECT_EQ(labelText("m_pShrunkPrimaryReading"), QString());

    // A function key in a secondary area leaves the area for the function.
    ASSERT_TRUE(pressKey(QStringLiteral("INPUTS")));
    ASSERT_TRUE(waitFor([&] { return screen()->currentOverlay() == MainScreen::INPUTS_OVERLAY; }));
    ASSERT_TRUE(pressKey(QStringLiteral("ACV")));
    ASSERT_TRUE(waitFor([&] { return labelText("m_pFunctionLabel") == QStringLiteral("ACV"); }))
        << labelText("m_pFunctionLabel").toStdString();
    EXPECT_EQ(screen()->currentOverlay(), int(MainScreen::FUNCTION_OVERLAY));
    EXPECT_EQ(secondary(), FunctionManager::SUB_FN_NONE);
    EXPECT_FALSE(screen()->isBreadcrumbVisible());
}

TEST_F(Navigation, TheRfPowerTitleIsLinkedOnlyWhileRfPowerIsShown)
{
    powerOn();
    // The count before RF power is shown serves as the baseline, so the checks hold whatever else
    // is connected to the signal.
    const int unlinked = TitleLinks::count();
    screen()->onPrimaryFunction(FunctionManager::FN_RF_POWER);
    // Choosing the function a second time must not connect again: a repeated link would make the
    // count unlinked + 2 and deliver each title twice.
    screen()->onPrimaryFunction(FunctionManager::FN_RF_POWER);
    EXPECT_EQ(TitleLinks::count(), unlinked + 1);
    emit RfPowerOperation::instance()->updateScreenTitle(QStringLiteral("sensor"));
    EXPECT_EQ(screen()->currentTitle(), QStringLiteral("sensor"));

    screen()->onPrimaryFunction(FunctionManager::FN_DCV);
    EXPECT_EQ(TitleLinks::count(), unlinked);
    // A title sent after RF power was left must not reach the screen, so the DCV title stays
    // empty.
    emit RfPowerOperation::instance()->updateScreenTitle(QStringLiteral("late"));
    EXPECT_EQ(screen()->currentTitle(), QString());
}

// Digitize analyzes its capture on the chart at once, statistics hidden, the
// chart's path on the title line and no shrunken readings.
TEST_F(Navigation, AnalyzeInDigitizeShowsTheChartWithoutStatistics)
{
    powerOn();
    AnalyzeOperation* analyze = AnalyzeOperation::instance();
    analyze->setChartType(AnalyzeOperation::CHART_HISTOGRAM);
    // Statistics start switched on, so finding them off later shows that ANALYZE hid them and not
    // that they were off already.
    analyze->setStatisticsVisibility(true);
    ASSERT_TRUE(pressKey(QStringLiteral("DIGITIZE")));
    // The function can be active while its interface is still locked, so both conditions are
    // awaited before the next key is pressed.
    ASSERT_TRUE(waitFor([] {
        return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_DIGITIZE
               && !FunctionManager::instance()->isFunctionInterfaceLocked();
    }));
    ASSERT_EQ(screen()->functionOverlay()->currentFunctionOverlayIndex(), int(FunctionOverlay::DIGITIZER_PAGE));

    ASSERT_TRUE(pressKey(QStringLiteral("ANALYZE")));
    ASSERT_TRUE(waitFor([] { return secondary() == FunctionManager::SUB_FN_ANALYZE; }));
    ASSERT_TRUE(waitFor([this] {
        return screen()->functionOverlay()->currentFunctionOverlayIndex() == FunctionOverlay::HISTOGRAM_PAGE;
    }));
    EXPECT_FALSE(analyze->isStatisticsVisible());
    EXPECT_EQ(screen()->currentOverlay(), int(MainScreen::FUNCTION_OVERLAY));
    EXPECT_TRUE(screen()->isBreadcrumbVisible());
    // Only the end of the path is compared: the title must close with the chart's name, whatever
    // leads up to it.
    EXPECT_TRUE(screen()->currentTitle().endsWith(language::translateToString(STR_HISTOGRAM)))
        << screen()->currentTitle().toStdString();
    EXPECT_EQ(labelText("m_pShrunkPrimaryReading"), QString());
}

// Instrument setup asks the inguard for the self-test steps, so the
// diagnostics know them before a run.
TEST_F(Navigation, InstrumentSetupAsksForTheSelfTestSteps)
{
    powerOn();
    // The spy has to exist before the key is pressed, since it counts only signals emitted after
    // its creation.
    QSignalSpy asked(SelfTestOperation::instance(), &SelfTestOperation::requestSelfTestStepList);
    ASSERT_TRUE(pressKey(QStringLiteral("INST SETUP")));
    ASSERT_TRUE(waitFor([this] { return screen()->currentOverlay() == MainScreen::SETUP_OVERLAY; }));
    // Opening the setup area must ask exactly once; a second request would fail here too.
    EXPECT_EQ(asked.count(), 1);
}

// The analyze entry's views: each installs its keys, sets the statistics
// band and shows the chart over the shrunken reading; the statistics view
// opens under its own path with the menu manager's item.
TEST_F(Navigation, TheAnalyzeViewsInstallTheirKeysAndStatistics)
{
    powerOn();
    ASSERT_TRUE(pressKey(QStringLiteral("ANALYZE")));
    ASSERT_TRUE(waitFor([] { return secondary() == FunctionManager::SUB_FN_ANALYZE; }));
    AnalyzeOperation* analyze = AnalyzeOperation::instance();
    SoftkeyManager* keys = screen()->softkeyManager();
    auto* shrunken = screen()->findChild<QLabel*>(QStringLiteral("m_pShrunkPrimaryReading"));
    // Both views install the same trend menu and differ in the statistics band alone, so the name
    // in the trace tells which one failed.
    const struct {
        char const* name;
        std::function<void()> open;
        SoftkeyManager::FOCUSABLE_MENU_PROVIDER keys;
        bool statistics;
    } views[] = {
        {"chart only", [this] { screen()->onChartOnlySelected(); }, &MenuManager::analyzeFunctionTrendMenu, false},
        {"chart and statistics", [this] { screen()->onChartWithStatisticsSelected(); },
         &MenuManager::analyzeFunctionTrendMenu, true},
    };
    for (auto const& view : views) {
        SCOPED_TRACE(view.name);
        // Sets the opposite of what the view should leave. For "chart only" statistics are first
        // turned on, so a view that did nothing would fail.
        analyze->setStatisticsVisibility(!view.statistics);
        view.open();
        EXPECT_TRUE(keys->isMenuEqual(view.keys));
        EXPECT_EQ(analyze->isStatisticsVisible(), view.statistics);
        EXPECT_EQ(screen()->currentOverlay(), int(MainScreen::FUNCTION_OVERLAY));
        EXPECT_TRUE(shrunken->isVisible());
        // Leaves the view again, so that the next one isn't opened on top of it.
        screen()->onBack();
    }

    // Off beforehand for the same reason as in the loop: the statistics view must turn them on
    // itself.
    analyze->setStatisticsVisibility(false);
    KeyIndexes key;
    key.setItem(1);
    screen()->onAnalyzeStatisticsSelected(key);
    EXPECT_TRUE(keys->isMenuEqual(&MenuManager::analyzeStatisticsMenu));
    EXPECT_EQ(keys->openItem(), MenuManager::instance()->analyzeStatisticsItem());
    EXPECT_TRUE(analyze->isStatisticsVisible());
    // The expected title is built with Breadcrumb from the two path entries, so the test doesn't
    // repeat how the parts are joined or translated.
    Breadcrumb path{STR_NULL};
    path.setBreadcrumbTitle({STR_ANALYZE, STR_STATISTICS});
    EXPECT_EQ(screen()->currentTitle(), path.formattedTitle());
}

TEST_F(Navigation, TheCalibrationLabelShowsTheActiveStore)
{
    powerOn();
    emit AdjustOperation::instance()->adjustActiveStoreChanged(STR_ACTIVE_STORE_BASELINE);
    EXPECT_EQ(labelText("m_pCalibrationLabel"), language::translateToString(STR_ACTIVE_STORE_BASELINE));
    // Sent after a real store name, so the empty label proves that STR_NULL clears the old text.
    emit AdjustOperation::instance()->adjustActiveStoreChanged(STR_NULL);
    EXPECT_EQ(labelText("m_pCalibrationLabel"), QString());
}
