// The function overlay of the running program: its pages, the chart choice,
// the status band and the titles, over the analyze operation's own signals.
#include "support/ui/GrabHelpers.h"
#include "support/ui/InstrumentFixture.h"

#include "AnalyzeOperation.h"
#include "FormattedReading.h"
#include "MainScreen.h"
#include "PromptEvent.h"
#include "UiManager.h"
#include "language/Language.h"
#include "overlays/AdjustmentOverlay.h"
#include "overlays/ChartHistogramOverlay.h"
#include "overlays/ChartTrendOverlay.h"
#include "overlays/DigitizeOverlay.h"
#include "overlays/FunctionOverlay.h"
#include "overlays/MeasurementOverlay.h"
#include "overlays/StatisticsOverlay.h"
#include "overlays/StatusGridOverlay.h"
#include "charts/TrendChart.h"
#include "primary/DcvOperation.h"
#include "primary/DigitizeOperation.h"
#include "softkeys/SoftkeyBlankItem.h"
#include "softkeys/SoftkeyManager.h"

#include <QLabel>
#include <QStackedWidget>

using namespace Kestrune;

namespace {

// The fixture powers the instrument on and keeps the function overlay and the analyze operation.
// Most checks follow one path: change the operation or call an overlay slot, then read which
// function page, which status page, whether the status band is shown and which title the screen
// has.
class FunctionOverlayTest : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        overlay = screen()->functionOverlay();
        // Fetched after powerOn(), when the running program has its operations, and checked so
        // that a test body never starts with a null pointer.
        analyze = AnalyzeOperation::instance();
        ASSERT_NE(overlay, nullptr);
        ASSERT_NE(analyze, nullptr);
    }

    void TearDown() override
    {
        // A prompt left by one test is cleared while the program still runs.
        PromptEvent::clearPrompt();
        InstrumentFixture::TearDown();
    }

    QStackedWidget* stack(char const* name) const
    {
        return overlay->findChild<QStackedWidget*>(QString::fromLatin1(name));
    }

    // Builds the breadcrumb as the screen writes it: the translated texts joined by '>' without
    // spaces. Two ids give first>second. It uses the language set at the time of the call.
    QString title(std::initializer_list<INTERNATIONAL_STRING> path) const
    {
        QStringList texts;
        for (INTERNATIONAL_STRING id : path)
            texts << language::translateToString(id);
        return texts.join(QLatin1Char('>'));
    }

    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }

    FunctionOverlay* overlay = nullptr;
    AnalyzeOperation* analyze = nullptr;
};

} // namespace

TEST_F(FunctionOverlayTest, InitializeFillsBothStacksAtTheirIndexes)
{
    QStackedWidget* functions = stack("m_pStackedWidgetOverlay");
    QStackedWidget* status = stack("m_pStackedWidgetStatus");
    ASSERT_NE(functions, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(overlay->objectName(), QStringLiteral("Kestrune__FunctionOverlay"));
    EXPECT_EQ(overlay->size(), QSize(480, 151));
    // The order of the pages matters, because the overlay reports its current page as an index
    // into this stack.
    ASSERT_EQ(functions->count(), 5);
    EXPECT_EQ(functions->widget(0), overlay->measurementOverlay());
    EXPECT_EQ(functions->widget(1), overlay->trendOverlay());
    EXPECT_EQ(functions->widget(2), overlay->histogramOverlay());
    EXPECT_EQ(functions->widget(3), static_cast<QWidget*>(overlay->digitizeOverlay()));
    EXPECT_EQ(functions->widget(4), static_cast<QWidget*>(overlay->adjustmentOverlay()));
    ASSERT_EQ(status->count(), 2);
    EXPECT_EQ(status->widget(0), overlay->statusGridOverlay());
    EXPECT_EQ(status->widget(1), overlay->statisticsOverlay());
    // At the start the readings page is shown above the status grid.
    EXPECT_EQ(overlay->currentFunctionOverlayIndex(), FunctionOverlay::READINGS_PAGE);
    EXPECT_EQ(overlay->currentStatusOverlayIndex(), FunctionOverlay::STATUS_GRID_PAGE);
    EXPECT_EQ(status->size(), QSize(480, 50));

    // The chart pages' statistics frames follow the statistics' visibility.
    for (bool visible : {analyze->isStatisticsVisible(), true, false}) {
        SCOPED_TRACE(visible);
        // The first pass sets the value already held, so it checks how the frames were
        // initialised. The next two passes check that they follow a change in both directions.
        analyze->setStatisticsVisibility(visible);
        // isHidden() tells whether the frame itself was hidden. isVisible() would be false for
        // both pages here whatever the frame's state, because a stack shows one page at a time and
        // the readings page is in front.
        for (QWidget* page : {static_cast<QWidget*>(overlay->trendOverlay()),
                              static_cast<QWidget*>(overlay->histogramOverlay())})
            EXPECT_EQ(!page->findChild<QWidget*>(QStringLiteral("m_pStatsFrame"))->isHidden(), visible);
    }
}

TEST_F(FunctionOverlayTest, AChartTypeChoosesItsPageBandAndTitle)
{
    // The order of the rows matters: the last one expects the page, band and title that the
    // harmonics row left behind, although statistics are hidden by then.
    const struct
    {
        int type;
        bool statistics;
        int page;
        bool bandShown;
        QString title;
    } rows[] = {
        {AnalyzeOperation::CHART_TREND, true, FunctionOverlay::TREND_PAGE, true, title({STR_ANALYZE, STR_TREND})},
        {AnalyzeOperation::CHART_HISTOGRAM, false, FunctionOverlay::HISTOGRAM_PAGE, false,
         title({STR_ANALYZE, STR_HISTOGRAM})},
        {AnalyzeOperation::CHART_HARMONICS, true, FunctionOverlay::HISTOGRAM_PAGE, true,
         title({STR_ANALYZE, STR_FREQUENCY})},
        // Not a chart: charting starts and the statistics page is chosen; the
        // rest stays as the harmonics left it.
        {7, false, FunctionOverlay::HISTOGRAM_PAGE, true, title({STR_ANALYZE, STR_FREQUENCY})},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.type);
        // Charting is switched off before each row, so finding it enabled below proves that the
        // chart type switched it on.
        analyze->disableCharting();
        analyze->setStatisticsVisibility(row.statistics);
        if (row.type <= AnalyzeOperation::CHART_HARMONICS) {
            // Through the operation's own signal, from another type first.
            analyze->setChartType(AnalyzeOperation::CHART_TYPE((row.type + 1) % 3));
            // The call before this one chose (type + 1) % 3, which differs from the row's type, so
            // this call is a real change and not a repeat of the present value.
            analyze->setChartType(AnalyzeOperation::CHART_TYPE(row.type));
        } else {
            // 7 is not a type the operation offers, so the overlay's slot is called directly.
            overlay->onChartTypeSettingsChanged(AnalyzeOperation::CHART_TYPE(row.type));
        }
        EXPECT_TRUE(analyze->isChartingEnabled());
        EXPECT_EQ(overlay->currentFunctionOverlayIndex(), row.page);
        // The statistics page is chosen in every row, even in the histogram row, where the band
        // that holds it is hidden. Page and visibility are separate states.
        EXPECT_EQ(overlay->currentStatusOverlayIndex(), FunctionOverlay::STATISTICS_PAGE);
        EXPECT_EQ(overlay->isStatusShown(), row.bandShown);
        EXPECT_TRUE(screen()->isBreadcrumbVisible());
        EXPECT_EQ(screen()->currentTitle(), row.title);
    }
}

TEST_F(FunctionOverlayTest, StatisticsVisibilitySelectsTheStatusPageOnly)
{
    overlay->showGenericFunction();
    analyze->setStatisticsVisibility(true);
    EXPECT_EQ(overlay->currentStatusOverlayIndex(), FunctionOverlay::STATISTICS_PAGE);
    analyze->setStatisticsVisibility(false);
    EXPECT_EQ(overlay->currentStatusOverlayIndex(), FunctionOverlay::STATUS_GRID_PAGE);
    // Hiding the statistics changed the page inside the band but left the band on screen.
    EXPECT_TRUE(overlay->isStatusShown());

    // Charting with statistics hidden hides the whole band; the page
    // functions show it again, adjustment hides it.
    overlay->onChartingSettings();
    // Statistics were hidden above, and a chart has no use for the status grid, so nothing is left
    // for the band to show.
    EXPECT_FALSE(overlay->isStatusShown());
    overlay->showDigitize();
    EXPECT_TRUE(overlay->isStatusShown());
    EXPECT_EQ(overlay->currentFunctionOverlayIndex(), FunctionOverlay::DIGITIZER_PAGE);
    // Adjustment hides the band that showDigitize() had just brought back, so this is a change and
    // not a leftover of the charting step.
    overlay->showAdjust();
    EXPECT_FALSE(overlay->isStatusShown());
    EXPECT_TRUE(overlay->isAdjustOverlayActive());
    overlay->showGenericFunction();
    EXPECT_TRUE(overlay->isStatusShown());
    // With statistics still hidden, the band comes back with the status grid in it.
    EXPECT_EQ(overlay->currentStatusOverlayIndex(), FunctionOverlay::STATUS_GRID_PAGE);
}

TEST_F(FunctionOverlayTest, BackOnAChartRestoresItsTitleUnlessAPopupIsOpen)
{
    analyze->setChartType(AnalyzeOperation::CHART_HISTOGRAM);
    overlay->onChartingSettings();
    ASSERT_EQ(overlay->currentFunctionOverlayIndex(), FunctionOverlay::HISTOGRAM_PAGE);
    SoftkeyManager* keys = screen()->softkeyManager();

    // A popup of the chart menu still open: its title stays.
    screen()->showBreadcrumb({STR_ANALYZE, STR_ZERO});
    // Any softkey item will do here: what counts is that the manager has an open item, not what
    // the item does.
    const QSharedPointer<SoftkeyItemBase> popupItem(new SoftkeyBlankItem);
    keys->setOpenItem(popupItem);
    overlay->updateAfterBack();
    // The title set by hand differs from the chart's own, so an overwritten title would be
    // noticed.
    EXPECT_EQ(screen()->currentTitle(), title({STR_ANALYZE, STR_ZERO}));

    // An empty pointer means that no popup is open, and the same call now restores the title.
    keys->setOpenItem({});
    overlay->updateAfterBack();
    EXPECT_EQ(screen()->currentTitle(), title({STR_ANALYZE, STR_HISTOGRAM}));
}

TEST_F(FunctionOverlayTest, BackOnTheDigitizerPromptsTheAcquisitionState)
{
    FunctionManager* functions = FunctionManager::instance();
    ASSERT_EQ(functions->setDigitize(), MR_PENDING);
    ASSERT_TRUE(waitFor([functions] {
        return functions->activePrimaryFunction() == FunctionManager::FN_DIGITIZE
               && !functions->isFunctionInterfaceLocked();
    }));
    ASSERT_EQ(overlay->currentFunctionOverlayIndex(), FunctionOverlay::DIGITIZER_PAGE);
    DigitizeOperation* digitize = DigitizeOperation::instance();
    // Without data and without a running acquisition, the prompt to expect is the one for the TRIG
    // key.
    ASSERT_FALSE(digitize->isDigitizeDataAvailable());
    // Clears the prompt, waits until it is gone, goes back and waits for the text. It returns
    // false instead of asserting, because the fatal assertion macros return without a value and
    // cannot be used in a lambda that yields a bool.
    auto backPrompts = [&](INTERNATIONAL_STRING id) {
        PromptEvent::clearPrompt();
        if (!waitFor([&] { return prompt().isEmpty(); }))
            return false;
        overlay->updateAfterBack();
        const QString text = language::translateToString(id);
        return waitFor([&] { return prompt() == text; });
    };
    EXPECT_TRUE(backPrompts(STR_PRESS_TRIG_KEY)) << prompt().toStdString();

    digitize->onDigitizeStartAcquisition();
    // Makes sure that the state has changed, so the second prompt is due to the acquisition.
    ASSERT_TRUE(digitize->dataAcquisitionInProgress());
    // The wait below compares two results of the same translation. This line ties that translation
    // to the literal English text.
    EXPECT_EQ(language::translateToString(STR_DIGITIZE_ACQUISITION_IN_PROGRESS),
              QStringLiteral("Data acquisition is in progress..."));
    EXPECT_TRUE(backPrompts(STR_DIGITIZE_ACQUISITION_IN_PROGRESS)) << prompt().toStdString();
    digitize->onHardButtonRunStopEvent();
}

TEST_F(FunctionOverlayTest, TheShrunkenDisplayShowsTheReadingPageButNotTheDigitizer)
{
    // Hertz with the kilo prefix, which is written "kHz" in the rows below.
    NumericUnit kilohertz(NumericUnit::HERTZ, false);
    kilohertz.setPrefix(NumericUnit::KILO);
    // The signals are emitted by hand, so the overlay holds known texts for both readings without
    // a measurement.
    emit uiManager()->primaryFormattedReadingChanged(MeasurementStatus::VALID, QStringLiteral("1.234 5"), kilohertz);
    emit uiManager()->secondaryReadingVisible(true);
    emit uiManager()->secondaryFormattedReadingChanged(MeasurementStatus::VALID, QStringLiteral("2.000"), kilohertz);
    // For the digitizer both readings and the primary unit are empty, while the secondary unit is
    // still returned.
    const struct
    {
        FunctionManager::FUNCTION fn;
        char const* primary;
        char const* primaryUnit;
        char const* secondary;
        char const* secondaryUnit;
    } rows[] = {
        {FunctionManager::FN_DCV, "1.234 5", "kHz", "2.000", "kHz"},
        {FunctionManager::FN_DIGITIZE, "", "", "", "kHz"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.fn);
        // The function is passed as an argument, so the digitizer's row needs no change of the
        // running function.
        EXPECT_EQ(overlay->primaryReadingAsText(row.fn), QString::fromLatin1(row.primary));
        EXPECT_EQ(overlay->primaryReadingUnitAsText(row.fn), QString::fromLatin1(row.primaryUnit));
        EXPECT_EQ(overlay->secondaryReadingAsText(row.fn), QString::fromLatin1(row.secondary));
        EXPECT_EQ(overlay->secondaryReadingUnitAsText(row.fn), QString::fromLatin1(row.secondaryUnit));
    }
}

TEST_F(FunctionOverlayTest, AStreamedReadingFillsTheShrunkenDisplayWithItsOwnTexts)
{
    QString readingText;
    NumericUnit readingUnit;
    // Keeps the latest text and unit exactly as the operation sends them, to compare with what the
    // overlay hands on.
    QObject::connect(DcvOperation::instance()->primaryReading(), &FormattedReading::formattedReadingChanged, screen(),
                     [&](MeasurementStatus::MEASUREMENT_STATUS, QString text, NumericUnit unit) {
                         readingText = text;
                         readingUnit = unit;
                     });
    inguard.setReadingValues(1.2345678, 0.0);
    inguard.setStreaming(true);
    // 20 V from the range list (Auto, 200 mV, 2 V, 20 V, 200 V, 1000 V).
    DcvOperation::instance()->onRangeSelected(3);
    // 1.2345678 is rounded to six decimals, 1.234568, and the decimals are grouped in threes with
    // a space.
    ASSERT_TRUE(waitFor([&] { return overlay->primaryReadingAsText(FunctionManager::FN_DCV) == "1.234 568"; }))
        << overlay->primaryReadingAsText(FunctionManager::FN_DCV).toStdString();
    // Streaming stops before the comparison, so that no further reading comes between the two
    // sides.
    inguard.setStreaming(false);
    EXPECT_EQ(overlay->primaryReadingAsText(FunctionManager::FN_DCV), readingText);
    EXPECT_EQ(overlay->primaryReadingUnitAsText(FunctionManager::FN_DCV), readingUnit.asPrefixedString());
    // Copies both readings into the small labels. The text of the primary one is the number, a
    // space and the prefixed unit.
    screen()->setShrunkPrimaryAndSecondaryReading();
    EXPECT_EQ(screen()->findChild<QLabel*>(QStringLiteral("m_pShrunkPrimaryReading"))->text(),
              readingText + QLatin1Char(' ') + readingUnit.asPrefixedString());
}

TEST_F(FunctionOverlayTest, TheTrendPageDrawsTheChartDataWhileTheInguardStreams)
{
    analyze->setChartType(AnalyzeOperation::CHART_TREND);
    overlay->onChartingSettings();
    ASSERT_EQ(overlay->currentFunctionOverlayIndex(), FunctionOverlay::TREND_PAGE);
    // Readings already in the buffer are taken over first and then cleared together with the other
    // points. In the other order they could count towards the five awaited below.
    analyze->readDataFromBuffer();
    analyze->clearDataPoints();
    analyze->setUpdateInterval(20);
    inguard.setReadingValues(1.2345678, 0.0);
    inguard.setStreaming(true);
    AnalyzeChartAdapter& data = analyze->getTrendChartModel();
    // Each poll asks for an update itself, so the wait does not depend on the operation's own
    // timing.
    ASSERT_TRUE(waitFor([&] {
        analyze->onUpdateData();
        return data.getPrimaryData().size() >= 5;
    }));
    inguard.setStreaming(false);
    TrendChart* chart = overlay->trendOverlay()->trendChart();
    // Checked before the grab, because painting the chart may settle the pending update.
    EXPECT_TRUE(chart->needsUpdate());
    const QImage image = Testing::grabImage(chart);
    // The path is known once the chart has been painted, which the grab above brought about.
    EXPECT_EQ(chart->lastPlotPath(), TrendChart::SAMPLE_STEPS);
    // A lower bound on the yellowish pixels shows that a trace was drawn, without tying the test
    // to an exact picture.
    EXPECT_GT(Testing::countPixels(image, chart->plotRect(), Testing::isYellowish), 100);
}

TEST_F(FunctionOverlayTest, TheBackKeyRestoresTheChartTitle)
{
    analyze->setChartType(AnalyzeOperation::CHART_HARMONICS);
    overlay->onChartingSettings();
    // Replaces the chart's title, so that its return can be seen.
    screen()->showBreadcrumb({STR_ANALYZE, STR_ZERO});
    // The key takes the whole way through the program, where the test of the popup calls
    // updateAfterBack() directly.
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    EXPECT_TRUE(waitFor([&] { return screen()->currentTitle() == title({STR_ANALYZE, STR_FREQUENCY}); }))
        << screen()->currentTitle().toStdString();
}

TEST_F(FunctionOverlayTest, ShowingAChartOrTheStatisticsStartsTheChartData)
{
    AnalyzeChartAdapter& data = analyze->getTrendChartModel();
    analyze->enableCharting();
    for (QWidget* page : {static_cast<QWidget*>(overlay->trendOverlay()),
                          static_cast<QWidget*>(overlay->histogramOverlay()),
                          static_cast<QWidget*>(overlay->statisticsOverlay())}) {
        SCOPED_TRACE(page->objectName().toStdString());
        // A page that is already visible would not be shown anew, so it is hidden first.
        page->hide();
        // Automatic scaling is switched off so that its return serves as the sign that showing the
        // page started the chart data.
        data.updateTrendScaleType(false);
        page->show();
        EXPECT_TRUE(data.isAutoScale());
    }
}
