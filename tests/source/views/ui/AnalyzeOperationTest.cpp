// The analyze function over the whole program: readings from the measurement
// queue into its chart and statistics, its settings and limits.
#include "support/HighSpeedConditions.h"
#include "support/ui/InstrumentFixture.h"

#include "AnalyzeOperation.h"
#include "FormattedReading.h"
#include "HighSpeed.h"
#include "IoManager.h"
#include "MainScreen.h"
#include "MathOperation.h"
#include "PromptEvent.h"
#include "ZeroOperation.h"
#include "primary/DcvOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "queue/MeasurementQueue.h"
#include "setup/Capabilities.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <limits>
#include <mutex>

using namespace Kestrune;

namespace {

// Starts the whole instrument for each case and keeps the two objects the cases drive: the
// measurement queue is filled through io, and analyze is then told to read it, so a case decides
// itself when readings move on.
class AnalyzeTest : public Testing::InstrumentFixture
{
protected:
    // The instances are fetched after power-on. A failed assertion here makes the test framework
    // skip the test body, so the cases use both pointers without checking them again.
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        analyze = AnalyzeOperation::instance();
        io = IoManager::m_pInstance;
        ASSERT_NE(analyze, nullptr);
        ASSERT_NE(io, nullptr);
        // The reset of the start-up's queue is taken before each case.
        analyze->readDataFromBuffer();
        // Reading the buffer can itself bring in points, so the chart is emptied after it.
        analyze->clearDataPoints();
    }

    void TearDown() override
    {
        // The prompt is cleared while the instrument is still up, before the base fixture takes it
        // down.
        PromptEvent::clearPrompt();
        InstrumentFixture::TearDown();
    }

    // Calls the setter if fn is not active yet, and gives up at once when the answer is not
    // MR_PENDING. With fn already active it goes straight to the wait, which can still fail if the
    // interface stays locked or the queue stays closed.
    bool changeFunction(MRESULT (FunctionManager::*setter)(), FunctionManager::FUNCTION fn)
    {
        FunctionManager* functions = FunctionManager::instance();
        if (functions->activePrimaryFunction() != fn && (functions->*setter)() != MR_PENDING)
            return false;
        // Readings pushed before the inguard has confirmed the new settings
        // are dropped, and that can come after the function unlocks.
        return waitFor([this, functions, fn] {
            return functions->activePrimaryFunction() == fn && !functions->isFunctionInterfaceLocked()
                && io->measurementQueue()->admitsReadings();
        });
    }

    // Puts readings straight into the queue without the simulated inguard, so their number and
    // value are exact. The queue has to be admitting readings, or they are dropped without a sign
    // here.
    void push(unsigned count, double value = 1.0)
    {
        for (unsigned i = 0; i < count; ++i)
            io->measurementQueue()->push(value);
    }

    // Both are looked up by object name, so renaming the widget or the timer makes these return
    // null.
    QLabel* promptLabel() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel")); }
    QTimer* promptTimer() const { return screen()->findChild<QTimer*>(QStringLiteral("m_pPromptTimer")); }

    AnalyzeOperation* analyze = nullptr;
    IoManager* io = nullptr;
};

} // namespace

// One read takes at most 50000 readings. The percentage comes from the index before the read: at
// the second tick of 120000 it is 50000 * 100 / 120000 = 41. The prompt clears itself once the
// rest fits in one more read, as with the 20000 left after that tick, and a read that empties the
// backlog shows none.
TEST_F(AnalyzeTest, BacklogIsTakenFiftyThousandAtATimeWithTheBufferingPrompt)
{
    const struct
    {
        unsigned backlog;
        // After each tick: the read index, the prompt ("" for none) and
        // whether it clears itself.
        struct TICK
        {
            unsigned readIndex;
            char const* prompt;
            bool isSelfCancelling;
        };
        std::vector<TICK> ticks;
    } cases[] = {
        {120000,
         {{50000, "Buffering… (0%)", false}, {100000, "Buffering… (41%)", true}, {120000, "", false}}},
        {60000, {{50000, "Buffering… (0%)", true}, {60000, "", false}}},
        {50000, {{50000, "", false}}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.backlog);
        // The restart takes the read index back to 0. The first tick drops the points of the
        // previous row and takes new readings in the same call, which is why the chart size
        // matches the index from the start.
        io->restartMeasurements(0);
        push(row.backlog);
        for (auto const& tick : row.ticks) {
            // Without an empty label before each tick, the text of the tick before could pass for
            // the new one. The label follows the prompt with a delay, hence the wait.
            PromptEvent::clearPrompt();
            ASSERT_TRUE(waitFor([this] { return promptLabel()->text().isEmpty(); }));
            EXPECT_TRUE(analyze->readDataFromBuffer());
            EXPECT_EQ(analyze->readIndex(), tick.readIndex);
            EXPECT_EQ(analyze->getTrendChartModel().getPrimaryData().size(), tick.readIndex);
            if (*tick.prompt == '\0') {
                // Absence can't be waited for, so the label gets 50 ms to show some text and the
                // wait is expected to run out.
                EXPECT_FALSE(QTest::qWaitFor([this] { return !promptLabel()->text().isEmpty(); }, 50));
                continue;
            }
            ASSERT_TRUE(waitFor([&] { return promptLabel()->text() == QString::fromUtf8(tick.prompt); }))
                << promptLabel()->text().toStdString();
            EXPECT_EQ(promptTimer()->isActive(), tick.isSelfCancelling);
        }
        // With the backlog used up there is nothing to take, and the read says so.
        EXPECT_FALSE(analyze->readDataFromBuffer());
    }
}

TEST(AnalyzeBuffering, PercentDoesNotOverflowOnLongRuns)
{
    EXPECT_EQ(AnalyzeOperation::bufferingPercent(0, 120000), 0u);
    EXPECT_EQ(AnalyzeOperation::bufferingPercent(50000, 120000), 41u);
    // 50 million x 100 is past 32 bits.
    EXPECT_EQ(AnalyzeOperation::bufferingPercent(50000000, 60000000), 83u);
    // This is 99.96 percent, cut to 99 and not rounded up, so 100 does not show while readings are
    // still waiting.
    EXPECT_EQ(AnalyzeOperation::bufferingPercent(134950000, 135000000), 99u);
}

// A restart counts as news for the reader even with no reading behind it: the first read after it
// returns true and empties the chart, the second returns false.
TEST_F(AnalyzeTest, QueueRestartClearsThePoints)
{
    push(10, 2.0);
    ASSERT_TRUE(analyze->readDataFromBuffer());
    ASSERT_EQ(analyze->getTrendChartModel().getPrimaryData().size(), 10u);

    io->restartMeasurements(0);
    EXPECT_TRUE(analyze->readDataFromBuffer());
    EXPECT_EQ(analyze->readIndex(), 0u);
    EXPECT_TRUE(analyze->getTrendChartModel().getPrimaryData().empty());
    EXPECT_FALSE(analyze->readDataFromBuffer());
}

// The chart holds the readings the statistics count: another math or another
// function starts both over, and the readings taken before, still in the
// queue, are not charted, also when the read cursor goes back to the start.
TEST_F(AnalyzeTest, ChartDataStartOverWithTheStatistics)
{
    MeasurementQueue* queue = io->measurementQueue().data();
    std::mutex callerMutex;
    const struct
    {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"math", [&] { queue->setMathScaling(1.0, 0.0, 1.0, false, callerMutex); }},
        {"function",
         [&] {
             // Going to another function and back ends on DCV again, so the change itself has to
             // start the data over, not a difference in the final function.
             queue->setPrimaryFunction(FunctionManager::FN_RF_POWER);
             queue->setPrimaryFunction(FunctionManager::FN_DCV);
         }},
    };
    for (auto const& change : changes) {
        SCOPED_TRACE(change.change);
        io->restartMeasurements(0);
        queue->enableStatistics(true);
        push(3, -20.0);
        ASSERT_TRUE(analyze->readDataFromBuffer());
        ASSERT_EQ(analyze->getTrendChartModel().getPrimaryData().size(), 3u);

        // The queue now holds three readings of -20 from before the change and two of 10.1 from
        // after it. Chart and statistics must both count just the last two.
        change.apply();
        push(2, 10.1);
        EXPECT_TRUE(analyze->readDataFromBuffer());
        EXPECT_EQ(analyze->getTrendChartModel().getPrimaryData(), (std::vector<double>{10.1, 10.1}));
        EXPECT_EQ(queue->getStatsSummary(false).count, 2u);

        // Sends the reader over the whole queue again. The chart is emptied as well, so the two
        // points found afterwards come from this second pass, which has to skip the three old
        // readings.
        io->resetReadCursor();
        analyze->clearDataPoints();
        EXPECT_TRUE(analyze->readDataFromBuffer());
        EXPECT_EQ(analyze->getTrendChartModel().getPrimaryData(), (std::vector<double>{10.1, 10.1}));
        EXPECT_FALSE(analyze->readDataFromBuffer()) << "nothing new after the readings taken before";
    }
}

TEST_F(AnalyzeTest, VerticalLimitsStayWithinTheRange)
{
    ASSERT_TRUE(changeFunction(&FunctionManager::setDcv, FunctionManager::FN_DCV));
    DcvOperation::instance()->primaryReading()->ranges()->setRangeFromValue(10.0);
    analyze->updateUserInterface();
    // The range's limit may lie above the 10 V asked for, so the checks below are relative to the
    // value in force.
    const double range = analyze->getRangeValue();
    ASSERT_GE(range, 10.0);
    EXPECT_EQ(analyze->getVerticalMax(), range);
    EXPECT_EQ(analyze->getVerticalMin(), -range);

    // The spies are set up after the range change, so they count just the signals of the setters
    // that follow.
    QSignalSpy minChanged(analyze, &AnalyzeOperation::verticalMinChanged);
    QSignalSpy maxChanged(analyze, &AnalyzeOperation::verticalMaxChanged);
    EXPECT_EQ(analyze->setVerticalMin(-1.0), MR_OK);
    EXPECT_EQ(analyze->getVerticalMin(), -1.0);
    // The four refusals depend on the limits in force: the minimum may not pass -range or meet the
    // maximum, still at range, and the maximum may not pass range or meet the minimum, set to -1
    // above. Moving the accepted settings changes what these lines test.
    EXPECT_EQ(analyze->setVerticalMin(-range - 1.0), MR_INV_PARAM);
    EXPECT_EQ(analyze->setVerticalMin(range), MR_INV_PARAM);
    EXPECT_EQ(analyze->setVerticalMax(range + 1.0), MR_INV_PARAM);
    EXPECT_EQ(analyze->setVerticalMax(-1.0), MR_INV_PARAM);
    EXPECT_EQ(analyze->setVerticalMax(5.0), MR_OK);
    // One accepted change on each side gives one signal, and the refused values give none.
    EXPECT_EQ(minChanged.count(), 1);
    EXPECT_EQ(maxChanged.count(), 1);

    // The reset keys go back to the range's limits.
    analyze->onResetVerticalMinValue(KeyIndexes());
    analyze->onResetVerticalMaxValue(KeyIndexes());
    EXPECT_EQ(analyze->getVerticalMin(), -range);
    EXPECT_EQ(analyze->getVerticalMax(), range);

    // AC readings have no sign: the floor is 0.
    ASSERT_TRUE(changeFunction(&FunctionManager::setAcv, FunctionManager::FN_ACV));
    // Takes over the limits of the new function before they are tried.
    analyze->updateUserInterface();
    EXPECT_EQ(analyze->setVerticalMin(-1.0), MR_INV_PARAM);
    EXPECT_EQ(analyze->setVerticalMin(0.0), MR_OK);
    analyze->onResetVerticalMinValue(KeyIndexes());
    EXPECT_EQ(analyze->getVerticalMin(), 0.0);
}

// Without time stamps the time scale is refused, the readings scale stays and the prompt remains,
// with no timer to clear it.
TEST_F(AnalyzeTest, TimeScaleNeedsTimeStamps)
{
    EXPECT_EQ(analyze->setTrendSetupHorizontalSpanType(AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_TIME),
              MR_INV_PARAM);
    EXPECT_EQ(analyze->getTrendSetupHorizontalSpanType(), AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_READINGS);
    ASSERT_TRUE(waitFor([this] { return promptLabel()->text() == QStringLiteral("Timestamps are not available."); }));
    EXPECT_FALSE(promptTimer()->isActive());

    // A single time stamp is enough to allow the time scale, and accepting it asks for one redraw.
    analyze->getTrendChartModel().appendTimestamp(0.5);
    QSignalSpy graph(analyze, &AnalyzeOperation::updateGraph);
    EXPECT_EQ(analyze->setTrendSetupHorizontalSpanType(AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_TIME), MR_OK);
    EXPECT_TRUE(analyze->getTrendChartModel().getIsTimeScale());
    EXPECT_EQ(graph.count(), 1);
    // Time stamps are there by now, so this refusal is about the value 2 itself.
    EXPECT_EQ(analyze->setTrendSetupHorizontalSpanType(AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_TYPE(2)),
              MR_INV_PARAM);
}

// From the trend, one press leads to the histogram in DCV. In digitize it leads to the harmonics
// on the 6170A and stays on the trend on the 6130A. A second press ends on the trend in each row.
TEST_F(AnalyzeTest, ChartToggleFollowsFunctionAndModel)
{
    const struct
    {
        Capabilities::MODEL_NUMBER model;
        FunctionManager::FUNCTION fn;
        MRESULT (FunctionManager::*setter)();
        AnalyzeOperation::CHART_TYPE afterFirst;
    } cases[] = {
        {Capabilities::MODEL_6170A, FunctionManager::FN_DCV, &FunctionManager::setDcv, AnalyzeOperation::CHART_HISTOGRAM},
        {Capabilities::MODEL_6130A, FunctionManager::FN_DIGITIZE, &FunctionManager::setDigitize,
         AnalyzeOperation::CHART_TREND},
        {Capabilities::MODEL_6170A, FunctionManager::FN_DIGITIZE, &FunctionManager::setDigitize,
         AnalyzeOperation::CHART_HARMONICS},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(int(row.model) * 100 + int(row.fn));
        // The model is set before the function, so both are in place when the toggle picks the
        // next chart.
        Capabilities::instance()->setModelNumberAsEnumeration(row.model);
        ASSERT_TRUE(changeFunction(row.setter, row.fn));
        analyze->setChartType(AnalyzeOperation::CHART_TREND);
        analyze->onToggleChartTypeStatus(KeyIndexes());
        EXPECT_EQ(analyze->chartType(), row.afterFirst);
        analyze->onToggleChartTypeStatus(KeyIndexes());
        EXPECT_EQ(analyze->chartType(), AnalyzeOperation::CHART_TREND);
    }
}

// Values on both sides of the valid ones leave the chart on the trend and send no signal. The text
// for such a value is string 0. The valid change at the end shows that the spy does hear changes.
TEST_F(AnalyzeTest, ChartTypeAboveTheThreeIsIgnored)
{
    QSignalSpy changed(analyze, &AnalyzeOperation::chartTypeSettingsChanged);
    analyze->setChartType(AnalyzeOperation::CHART_TYPE(3));
    analyze->setChartType(AnalyzeOperation::CHART_TYPE(-1));
    EXPECT_EQ(analyze->chartType(), AnalyzeOperation::CHART_TREND);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(AnalyzeOperation::convertToStringEnum(AnalyzeOperation::CHART_TYPE(3)), INTERNATIONAL_STRING(0));
    analyze->setChartType(AnalyzeOperation::CHART_HISTOGRAM);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AnalyzeTest, PpmDeviationDropsDecimalsAsItGrows)
{
    const struct
    {
        double ppm;
        char const* text;
    } cases[] = {
        {12.34567, "12.346 ppm"},      {999.9994, "999.999 ppm"}, {1234.567, "1234.57 ppm"},
        {12345.678, "12345.7 ppm"},    {-12345.678, "-12345.7 ppm"}, {123456.7, "1.235E+5 ppm"},
    };
    for (auto const& row : cases)
        EXPECT_EQ(AnalyzeOperation::ppmDeviationText(row.ppm, QStringLiteral("ppm")), QString::fromUtf8(row.text));
}

TEST_F(AnalyzeTest, ChartDataRoundsFlagsOverloadsAndScalesOnce)
{
    ASSERT_TRUE(changeFunction(&FunctionManager::setDcv, FunctionManager::FN_DCV));
    DcvOperation::instance()->primaryReading()->ranges()->setRangeFromValue(10.0);
    analyze->updateUserInterface();
    AnalyzeChartAdapter& chart = analyze->getTrendChartModel();
    // Eleven points from 1.0 to 2.0 in steps of 0.1.
    for (int i = 0; i <= 10; ++i)
        chart.appendPoint(1.0 + i / 10.0);
    EXPECT_FALSE(chart.isInfinite());
    EXPECT_EQ(chart.dataMinimum(), 1.0);
    EXPECT_EQ(chart.dataMaximum(), 2.0);
    // Kept for the comparison after the clearing at the end.
    const unsigned levels = chart.levelCount();
    EXPECT_GT(levels, 1u);
    EXPECT_LE(levels, AnalyzeChartAdapter::MAXIMUM_LEVEL_COUNT);
    // Leaves a tenth of the span free on each side: the data run from 1.0 to 2.0, so the limits
    // become 0.9 and 2.1.
    chart.autoOnceVerticalRange();
    EXPECT_NEAR(chart.getVerticalMin(), 0.9, 1e-12);
    EXPECT_NEAR(chart.getVerticalMax(), 2.1, 1e-12);

    // A reading is kept as the display shows it, not with the noise below.
    chart.appendPoint(1.0 + 1e-12);
    EXPECT_EQ(chart.getPrimaryData().back(), 1.0);

    // An overload is stored as infinity and raises the flag, but it stays out of the maximum,
    // which would otherwise ruin the vertical scale.
    chart.appendPoint(MeasurementStatus::scpiOverRange());
    EXPECT_TRUE(chart.isInfinite());
    EXPECT_TRUE(std::isinf(chart.getPrimaryData().back()));
    EXPECT_EQ(chart.dataMaximum(), 2.0);

    // Clearing has to reach the points, the time offsets, the tree and the overload flag together,
    // since a leftover in one would no longer match the others.
    analyze->clearDataPoints();
    EXPECT_FALSE(chart.isInfinite());
    EXPECT_TRUE(chart.getPrimaryData().empty());
    EXPECT_TRUE(chart.getTimeOffset().empty());
    EXPECT_EQ(chart.getPrimaryDataTree().count(), 0u);
    // The histogram goes on binning as finely as the readings before.
    EXPECT_EQ(chart.levelCount(), levels);
}

// The inguard streams the readings; the analyze pane shows their statistics.
TEST_F(AnalyzeTest, StreamedReadingsReachTheStatisticsRowsAndTheChart)
{
    // The function has to be settled first, because readings that arrive before the queue admits
    // them are lost and the count would not reach 1000.
    ASSERT_TRUE(changeFunction(&FunctionManager::setDcv, FunctionManager::FN_DCV));
    ASSERT_EQ(FunctionManager::instance()->setAnalyze(), MR_OK);
    ASSERT_TRUE(waitFor([this] { return analyze->isEnabled(); }));
    ASSERT_TRUE(io->isStatisticsEnabled());
    analyze->updateUserInterface();
    analyze->setUpdateInterval(20);
    analyze->enableCharting();
    analyze->setStatisticsVisibility(true);

    // Holds the newest rows sent out, so that the waits below can poll them.
    AnalyzeOperation::SettingsSummary last;
    QObject::connect(analyze, &AnalyzeOperation::updateStatistics, screen(),
                     [&](AnalyzeOperation::SettingsSummary const& rows) { last = rows; });
    // Five hundred readings each of 1.0 and 2.0 give a maximum of 2, a minimum of 1 and an average
    // of 1.5.
    QVector<double> readings;
    for (int i = 0; i < 1000; ++i)
        readings.append(i % 2 == 0 ? 1.0 : 2.0);
    inguard.setReadingInterval(std::chrono::microseconds(0));
    inguard.streamSequence(readings);

    ASSERT_TRUE(waitFor([&] { return last.values[5] == QStringLiteral("1000"); })) << last.values[5].toStdString();
    // Reads the text up to the first space, which cuts off the unit and any further group of
    // digits. That is enough for values as short as 2.0, 1.0 and 1.5.
    const auto number = [&](int row) { return last.values[row].section(QLatin1Char(' '), 0, 0).toDouble(); };
    EXPECT_EQ(last.labels[0], STR_STATISTICS_MAX);
    EXPECT_EQ(number(0), 2.0) << last.values[0].toStdString();
    EXPECT_EQ(last.labels[1], STR_STATISTICS_MIN);
    EXPECT_EQ(number(1), 1.0);
    EXPECT_EQ(last.labels[3], STR_STATISTICS_AVERAGE);
    EXPECT_EQ(number(3), 1.5);
    EXPECT_EQ(last.labels[5], STR_READINGS);
    EXPECT_TRUE(last.values[0].endsWith(QStringLiteral("V"))) << last.values[0].toStdString();
    // The count in the rows does not tell how far the chart has read, so the chart gets a wait of
    // its own.
    ASSERT_TRUE(waitFor([this] { return analyze->readIndex() == 1000; }));
    EXPECT_EQ(analyze->getTrendChartModel().dataMinimum(), 1.0);
    EXPECT_EQ(analyze->getTrendChartModel().dataMaximum(), 2.0);
}

// After an overload the statistics are invalid until the queue restarts: the
// extremes show the overload, the span, mean and deviation show no value (the
// en dashes of a missing reading), not the zeros kept in their place.
TEST_F(AnalyzeTest, StatisticsAfterAnOverloadShowNoValueRatherThanZero)
{
    ASSERT_TRUE(changeFunction(&FunctionManager::setDcv, FunctionManager::FN_DCV));
    AnalyzeOperation::SettingsSummary last;
    QObject::connect(analyze, &AnalyzeOperation::updateStatistics, screen(),
                     [&](AnalyzeOperation::SettingsSummary const& rows) { last = rows; });
    const QString noValue(QChar(0x2013));
    // The deviation has two ways of being shown, and each must give way to the dashes.
    for (auto mode : {AnalyzeOperation::STDDEV_NORMAL, AnalyzeOperation::STDDEV_PPM}) {
        SCOPED_TRACE(int(mode));
        analyze->setStatisticsDeviation(mode);
        io->restartMeasurements(0);
        push(3, 1.0);
        // Asks for the rows directly, so the case does not depend on the update interval.
        analyze->updateStats();
        EXPECT_TRUE(last.values[3].startsWith(QStringLiteral("1.0"))) << last.values[3].toStdString();

        push(2, MeasurementStatus::scpiOverRange());
        analyze->updateStats();
        EXPECT_TRUE(last.values[0].contains(QStringLiteral("Over Range"))) << last.values[0].toStdString();
        // Rows 2, 3 and 4 are the span, the mean and the deviation.
        for (int row : {2, 3, 4})
            EXPECT_TRUE(last.values[row].startsWith(noValue)) << row << ": " << last.values[row].toStdString();
        // Overloads count as readings: three good ones and two over range make five.
        EXPECT_EQ(last.values[5], QStringLiteral("5"));

        // The restart ends the invalid state, and a single good reading is enough for a mean
        // again.
        io->restartMeasurements(0);
        push(1, 2.0);
        analyze->updateStats();
        EXPECT_TRUE(last.values[3].startsWith(QStringLiteral("2.0"))) << last.values[3].toStdString();
    }
}

// Before the first reading there is no statistic at all: the mean and the
// deviation show no value beside the extremes, not the zeros kept in their
// place.
TEST_F(AnalyzeTest, StatisticsOverNoReadingShowNoValue)
{
    ASSERT_TRUE(changeFunction(&FunctionManager::setDcv, FunctionManager::FN_DCV));
    AnalyzeOperation::SettingsSummary last;
    QObject::connect(analyze, &AnalyzeOperation::updateStatistics, screen(),
                     [&](AnalyzeOperation::SettingsSummary const& rows) { last = rows; });
    const QString noValue(QChar(0x2013));
    io->restartMeasurements(0);
    analyze->updateStats();
    // The "0" also proves that rows have arrived, since a summary that was never filled holds
    // empty texts and the loop below would then fail for the wrong reason.
    ASSERT_EQ(last.values[5], QStringLiteral("0"));
    for (int row : {0, 1, 2, 3, 4})
        EXPECT_TRUE(last.values[row].startsWith(noValue)) << row << ": " << last.values[row].toStdString();
}

// The statistics start over when the range or the math changes: a maximum
// of another range does not stand beside nulled readings.
TEST_F(AnalyzeTest, StatisticsStartOverOnARangeOrMathChange)
{
    ASSERT_TRUE(changeFunction(&FunctionManager::setDcv, FunctionManager::FN_DCV));
    FunctionManager* functions = FunctionManager::instance();
    // 20 V from the range list (Auto, 200 mV, 2 V, 20 V, 200 V, 1000 V).
    DcvOperation::instance()->onRangeSelected(3);
    // The range change runs on after the call, so the interface has to unlock before the changes
    // start.
    ASSERT_TRUE(waitFor([functions] { return !functions->isFunctionInterfaceLocked(); }));
    AnalyzeOperation::SettingsSummary last;
    QObject::connect(analyze, &AnalyzeOperation::updateStatistics, screen(),
                     [&](AnalyzeOperation::SettingsSummary const& rows) { last = rows; });
    // The changes build on each other: the math is switched on while the 1000 V range of the first
    // step is in force.
    const std::function<void()> changes[] = {
        // 1000 V.
        [] { DcvOperation::instance()->onRangeSelected(5); },
        [] {
            MathOperation::instance()->setParameterCActivation(true);
            MathOperation::instance()->setActivation(true);
        },
    };
    int step = 0;
    for (auto const& change : changes) {
        SCOPED_TRACE(step++);
        // Readings pass the queue's gate once the inguard has confirmed the
        // range in force, which can come after the function unlocks.
        ASSERT_TRUE(waitFor([&] {
            io->restartMeasurements(0);
            push(3, 525.0);
            analyze->updateStats();
            return last.values[5] == QStringLiteral("3");
        })) << last.values[5].toStdString();
        change();
        // Nothing is pushed after the change, so the count can fall to 0 only through the change
        // itself. It is polled because the change may take effect later.
        ASSERT_TRUE(waitFor([&] {
            analyze->updateStats();
            return last.values[5] == QStringLiteral("0");
        })) << last.values[5].toStdString();
    }
    MathOperation::instance()->setActivation(false);
}

TEST_F(AnalyzeTest, LeavingDigitizeLetsTheDisplayHoldHighSpeedBack)
{
    // Display and statistics must be on to begin with, or the checks below would not show that
    // they hold the mode back.
    ASSERT_TRUE(io->isDisplayEnabled());
    ASSERT_TRUE(io->isStatisticsEnabled());
    // Each of them alone still holds the mode back (the check lets every
    // other condition allow it, so each gets a run of its own).
    for (HighSpeed::HIGHSPEED_FLAG flag : {HighSpeed::HS_DISPLAY_OFF, HighSpeed::HS_STATISTICS_OFF}) {
        SCOPED_TRACE(flag);
        // Goes into digitize and out again for each flag, so the state left behind by that round
        // trip is what gets checked.
        ASSERT_TRUE(changeFunction(&FunctionManager::setDigitize, FunctionManager::FN_DIGITIZE));
        ASSERT_TRUE(changeFunction(&FunctionManager::setDcv, FunctionManager::FN_DCV));
        EXPECT_FALSE(HighSpeed::instance()->isHighSpeedActivated());
        EXPECT_FALSE(Testing::allowsHighSpeed(flag));
    }
}

// Not analyze, but the same whole instrument: the inguard's confirmation of
// the range being zeroed names it on the prompt line.
TEST_F(AnalyzeTest, RangeZeroNamesTheRangeInItsPrompt)
{
    ASSERT_TRUE(changeFunction(&FunctionManager::setDcv, FunctionManager::FN_DCV));
    DcvOperation* dcv = DcvOperation::instance();
    // Looks the range up by its label rather than by a fixed position. A missing label gives -1,
    // which the assertion catches along with the first entry, 0.
    const int tenVolts = dcv->rangeLabelsList().indexOf(STR_SK_VOLTS_10);
    ASSERT_GT(tenVolts, 0);
    dcv->onRangeSelected(tenVolts);
    // The upper limit may lie above the nominal 10 V, hence the comparison with >=. Zeroing waits
    // for the unlock too, so that it starts on the new range.
    ASSERT_TRUE(waitFor([dcv] { return dcv->rangingTables()->rangeUpperLimit() >= 10.0
                                        && !FunctionManager::instance()->isFunctionInterfaceLocked(); }));
    ASSERT_EQ(FunctionManager::instance()->setZeroOperation(), MR_OK);
    ZeroOperation* zero = ZeroOperation::instance();
    // Pending means that zeroing has just begun. The prompt with the range's name comes later, so
    // it is waited for.
    ASSERT_EQ(zero->zeroActiveRange(), MR_PENDING);
    EXPECT_TRUE(waitFor([this] { return promptLabel()->text() == QStringLiteral("Input zero operation in progress: 10 V"); }))
        << promptLabel()->text().toStdString();
}
