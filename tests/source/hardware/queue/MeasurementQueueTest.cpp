#include "queue/MeasurementQueue.h"

#include "MeasurementStatus.h"
#include "PromptEvent.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "support/RecordingRemoteConditions.h"
#include "support/RecordingScreen.h"
#include "support/TemporaryRoot.h"

#include "IoManager.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Kestrune;
using Change = Testing::RecordingRemoteConditions::Change;

namespace {

InGuardMessage::EXTENDED_MEASUREMENT extended(double rms, double frequency, uint32_t word = 0)
{
    return {rms, frequency, 2.0 * rms, -2.0 * rms, word};
}

// The DCV ranges as the program hands them over, moved to a chosen row.
DevorizeRanges* dcvRangesOn(uint8_t row)
{
    DevorizeRanges* pRanges = dcvRangeFactory();
    pRanges->setDevorizeIndex(row);
    return pRanges;
}

} // namespace

class MeasurementQueueTest : public testing::Test
{
protected:
    // Room for five single records, or three dual ones.
    static constexpr unsigned SMALL_CAPACITY = 45;

    explicit MeasurementQueueTest(unsigned capacity = RecordStore::CAPACITY)
        : queue(capacity)
    {
        queue.initialize();
        queue.setPrimaryFunction(FunctionManager::FN_DCV);
        conditions.clear();
    }

    std::vector<double> readPrimaries()
    {
        std::vector<double> values;
        double value = 0.0;
        while (queue.nextPrimaryMeasurement(value))
            values.push_back(value);
        return values;
    }

    unsigned notificationsOf(CONDITION_REGISTER_EVENTS event, bool set) const
    {
        unsigned count = 0;
        for (Change const& change : conditions.operationalChanges(event))
            count += change.second == set ? 1 : 0;
        return count;
    }

    Testing::TemporaryRoot root;
    Testing::RecordingRemoteConditions conditions;
    MeasurementQueue queue;
    std::mutex callerMutex;
};

class SmallMeasurementQueueTest : public MeasurementQueueTest
{
protected:
    SmallMeasurementQueueTest()
        : MeasurementQueueTest(SMALL_CAPACITY)
    {
    }
};

TEST_F(MeasurementQueueTest, RecordTypeFollowsTheMessageAndTheTimestampMode)
{
    queue.setTimestampMode(MeasurementQueue::TIMESTAMPED);
    queue.push(1.5);
    EXPECT_EQ(queue.recordType(), SINGLE);
    EXPECT_EQ(queue.measurementItemSize(), 9u);

    queue.setPrimaryFunction(FunctionManager::FN_ACV);
    queue.setSecondaryType(1, 0);
    queue.restart(0);
    queue.push(extended(1.25, 50.0, 0x87654321));
    EXPECT_EQ(queue.recordType(), TIMESTAMPED_DUAL);
    queue.reconfigureMeasurements(1, RemotePorts::FORMAT_REAL_64, false);
    uint8_t* bytes = nullptr;
    ASSERT_EQ(queue.rawMeasurements(&bytes, 4), 27u);
    EXPECT_EQ(std::vector<uint8_t>(bytes + 18, bytes + 27),
        (std::vector<uint8_t>{0x21, 0x43, 0x65, 0x87, 0, 0, 0, 0, 0}));
    queue.resetReadCursor();
    double value = 0.0;
    double seconds = 0.0;
    EXPECT_TRUE(queue.nextSecondaryMeasurementWithTimestamp(value, seconds));
    EXPECT_EQ(value, 50.0);
    EXPECT_DOUBLE_EQ(seconds, records::timestampToSeconds(0x87654321));
}

TEST_F(MeasurementQueueTest, BulkBlocksCountTheirItems)
{
    const std::vector<uint8_t> block(600, 1);
    queue.setTimestampMode(MeasurementQueue::TIMESTAMPED);
    queue.push(block.data(), 600, 2);
    EXPECT_EQ(queue.numberOfMeasurements(), 100u);
    EXPECT_EQ(queue.recordType(), TIMESTAMPED_BULK_16);
    queue.reset();
    queue.push(block.data(), 600, 2);
    EXPECT_EQ(queue.numberOfMeasurements(), 300u);
    EXPECT_EQ(queue.usedMemoryInBytes(), 600u);

    // A reading after raw items starts a run of its own.
    queue.push(2.0);
    EXPECT_EQ(queue.numberOfMeasurements(), 1u);
    EXPECT_EQ(readPrimaries(), std::vector<double>{2.0});
}

TEST_F(MeasurementQueueTest, BulkItemsReadBackScaled)
{
    const int16_t raw[] = {100, -200};
    queue.timestampAndSetScale(0.5);
    queue.push(reinterpret_cast<uint8_t const*>(raw), sizeof(raw), 2);
    EXPECT_EQ(queue.scaleFactor(), 0.5);
    EXPECT_EQ(readPrimaries(), (std::vector<double>{50.0, -100.0}));
}

TEST_F(MeasurementQueueTest, QuestionableConditionsReportEachChangeOnce)
{
    for (double value : {1.0, 9.9e37, 9.9e37, -9.9e37, 2.0, 2e100, 3e100, 3.0})
        queue.push(value);
    EXPECT_EQ(conditions.questionableChanges(OVER_RANGE),
        (std::vector<Change>{{OVER_RANGE, true}, {OVER_RANGE, false}}));
    EXPECT_EQ(conditions.questionableChanges(UNDER_RANGE_OR_MEASUREMENT_ERROR),
        (std::vector<Change>{{UNDER_RANGE_OR_MEASUREMENT_ERROR, true}, {UNDER_RANGE_OR_MEASUREMENT_ERROR, false}}));
}

TEST_F(MeasurementQueueTest, LimitsTripOnceUntilCleared)
{
    IoManager::m_pInstance = new IoManager;
    QSignalSpy lowerTrips(IoManager::instance(), &IoManager::signalLowerLimitTripped);
    QSignalSpy upperTrips(IoManager::instance(), &IoManager::signalUpperLimitTripped);
    queue.setPrimaryLowerLimit(1.0);
    queue.setCheckLowerLimit(true);
    queue.setPrimaryUpperLimit(5.0);
    queue.setCheckUpperLimit(true);
    for (double value : {0.5, 0.4, 2.0, 6.0, 7.0})
        queue.push(value);
    EXPECT_EQ(notificationsOf(LOWER_LIMIT_TRIPPED, true), 1u);
    EXPECT_EQ(notificationsOf(UPPER_LIMIT_TRIPPED, true), 1u);
    EXPECT_EQ(lowerTrips.count(), 1);
    EXPECT_EQ(upperTrips.count(), 1);

    queue.clearLimitsAlarm();
    EXPECT_EQ(notificationsOf(LOWER_LIMIT_TRIPPED, false), 1u);
    EXPECT_EQ(notificationsOf(UPPER_LIMIT_TRIPPED, false), 1u);
    queue.push(0.9);
    EXPECT_EQ(notificationsOf(LOWER_LIMIT_TRIPPED, true), 2u);

    // A function change switches the tests off.
    queue.clearLimitsAlarm();
    queue.setPrimaryFunction(FunctionManager::FN_DCV);
    queue.push(0.1);
    EXPECT_EQ(notificationsOf(LOWER_LIMIT_TRIPPED, true), 2u);
    EXPECT_EQ(lowerTrips.count(), 2);
    delete IoManager::m_pInstance;
    IoManager::m_pInstance = nullptr;
}

TEST_F(MeasurementQueueTest, CountThresholds)
{
    struct Case
    {
        MeasurementQueue::EMULATION_MODE mode;
        unsigned restartCount;
        unsigned readings;
        unsigned notifications;
    };
    const Case cases[] = {
        {MeasurementQueue::NATIVE_EMULATION, 0, 60, 0},
        {MeasurementQueue::NATIVE_EMULATION, 50, 49, 0},
        {MeasurementQueue::NATIVE_EMULATION, 50, 120, 1},
        {MeasurementQueue::EMULATION_3458, 0, 7, 7},
        {MeasurementQueue::EMULATION_4470, 0, 3, 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.restartCount);
        queue.setEmulationMode(c.mode);
        queue.restart(c.restartCount);
        conditions.clear();
        for (unsigned i = 0; i < c.readings; ++i)
            queue.push(double(i));
        EXPECT_EQ(notificationsOf(MEASUREMENT_COMPLETE, true), c.notifications);
    }
    queue.restart(0);
    EXPECT_EQ(notificationsOf(MEASUREMENT_COMPLETE, false), 1u);
}

TEST_F(MeasurementQueueTest, ACountWaitedForOutlivesAChangeOfControl)
{
    queue.setEmulationMode(MeasurementQueue::NATIVE_EMULATION);
    queue.restart(2);
    // Entering remote control sets the mode again after the reader's trigger.
    queue.setEmulationMode(MeasurementQueue::NATIVE_EMULATION);
    conditions.clear();
    queue.push(1.0);
    queue.push(2.0);
    EXPECT_EQ(notificationsOf(MEASUREMENT_COMPLETE, true), 1u);
    // Once reached, the threshold is idle again: further readings are quiet.
    queue.push(3.0);
    EXPECT_EQ(notificationsOf(MEASUREMENT_COMPLETE, true), 1u);
}

TEST_F(SmallMeasurementQueueTest, AFullStoreKeepsItsReadingsAndStillCompletesTheCount)
{
    Testing::RecordingScreen screen;
    PromptEvent::attach(&screen);
    queue.restart(10);
    for (int i = 0; i < 8; ++i)
        queue.push(double(i));
    QCoreApplication::processEvents();

    EXPECT_EQ(screen.prompts, QStringList{QStringLiteral("Internal memory is full")});
    EXPECT_EQ(notificationsOf(MEASUREMENT_COMPLETE, true), 1u);
    EXPECT_EQ(queue.numberOfMeasurements(), 5u);
    EXPECT_EQ(queue.unusedMemory(), 0u);
    // The display values go on.
    EXPECT_EQ(queue.primaryMeasurement().value, 7.0);
    EXPECT_EQ(readPrimaries(), (std::vector<double>{0, 1, 2, 3, 4}));

    // The next run fills the ring from its start again.
    queue.restart(0);
    EXPECT_EQ(queue.unusedMemory(), SMALL_CAPACITY);
    queue.push(10.0);
    queue.push(11.0);
    EXPECT_EQ(readPrimaries(), (std::vector<double>{10, 11}));
    PromptEvent::attach(nullptr);
}

TEST_F(MeasurementQueueTest, Block4470)
{
    EXPECT_FALSE(queue.setBlockSize(6001));
    EXPECT_TRUE(queue.setBlockSize(6000));
    EXPECT_TRUE(queue.setBlockSize(3));
    EXPECT_EQ(notificationsOf(BLOCK_FULL, false), 2u);
    queue.setEmulationMode(MeasurementQueue::EMULATION_4470);
    for (double value : {1.0, 2.0, 9.9e37, 4.0})
        queue.push(value);
    EXPECT_EQ(notificationsOf(BLOCK_FULL, true), 1u);
    EXPECT_EQ(queue.blockData(0), 1.0);
    EXPECT_EQ(queue.blockData(2), 2e35);
    EXPECT_EQ(queue.blockData(5), 2e37);
    std::string text;
    queue.blockData(text, 2);
    EXPECT_EQ(text, "+2.0000000E+35");
    queue.blockData(text, 1);
    EXPECT_EQ(text, "+2.00000E+0");
}

TEST_F(MeasurementQueueTest, ConsumingReadsTakeOneRecordEach)
{
    queue.setPrimaryFunction(FunctionManager::FN_ACV);
    queue.setSecondaryType(1, 0);
    queue.push(extended(1.0, 10.0));
    queue.push(extended(2.0, 20.0));
    queue.push(extended(3.0, 30.0));
    EXPECT_EQ(queue.recordType(), DUAL);

    double value = 0.0;
    EXPECT_TRUE(queue.nextPrimaryMeasurement(value));
    EXPECT_EQ(value, 1.0);
    EXPECT_TRUE(queue.nextSecondaryMeasurement(value));
    EXPECT_EQ(value, 20.0);
    double seconds = 0.0;
    EXPECT_TRUE(queue.nextPrimaryMeasurementWithTimestamp(value, seconds));
    EXPECT_EQ(value, 3.0);
    EXPECT_TRUE(MeasurementStatus::isScpiNan(seconds));
    EXPECT_FALSE(queue.nextPrimaryMeasurement(value));
    EXPECT_TRUE(MeasurementStatus::isScpiNan(value));

    // Fields the run lacks read nothing and consume nothing.
    queue.resetReadCursor();
    std::string text;
    EXPECT_FALSE(queue.nextTimestamp(text));
    EXPECT_EQ(text, "+9.91E+37");
    queue.reconfigureMeasurements(7, RemotePorts::FORMAT_ASCII, false);
    EXPECT_FALSE(queue.nextMeasurement(value));
    queue.reconfigureMeasurements(2, RemotePorts::FORMAT_ASCII, false);
    EXPECT_TRUE(queue.nextMeasurement(value));
    EXPECT_EQ(value, 10.0);
}

TEST_F(MeasurementQueueTest, TextFetches)
{
    std::string text;
    EXPECT_FALSE(queue.nextMeasurement(text));
    EXPECT_EQ(text, "+9.91E+37");

    DevorizeRanges* pRanges = dcvRangeFactory();
    QueryResponse expected;
    expected.setResolution(pRanges->resolution());
    queue.setDisplayRanges(pRanges, nullptr, callerMutex);
    queue.reconfigureMeasurements(1, RemotePorts::FORMAT_ASCII, false);
    queue.push(1.2345678);
    EXPECT_TRUE(queue.nextMeasurement(text));
    EXPECT_EQ(text, expected.toNR3(1.2345678));

    queue.setTimestampMode(MeasurementQueue::TIMESTAMPED);
    queue.restart(0);
    queue.push(InGuardMessage::TIMESTAMPED_MEASUREMENT{1.0, (2u << 29) | 100u});
    EXPECT_TRUE(queue.nextTimestamp(text));
    EXPECT_EQ(text, "+1.00E-4");
}

TEST_F(MeasurementQueueTest, BinaryFetchesScaleToFullScale)
{
    DevorizeRanges* pRanges = dcvRangeFactory();
    const double fullScale = pRanges->resolution().fullScaleLimit();
    queue.setDisplayRanges(pRanges, nullptr, callerMutex);
    const RemoteFormattedReading::BINARY_SCALING scaling =
        queue.reconfigureMeasurements(1, RemotePorts::FORMAT_PACKED_16, false);
    EXPECT_EQ(scaling.binaryItemSize, 2u);
    EXPECT_DOUBLE_EQ(scaling.binaryScale, fullScale / 32767.0);
    EXPECT_FALSE(scaling.directBinaryTransfer);

    for (double value : {fullScale, 2.0 * fullScale, -fullScale, 9.9e37})
        queue.push(value);
    const std::vector<std::vector<uint8_t>> expected = {{0x7F, 0xFF}, {0x7F, 0xFF}, {0x80, 0x01}, {0x7F, 0xFF}};
    for (std::vector<uint8_t> const& item : expected) {
        uint8_t out[8] = {};
        unsigned length = 0;
        EXPECT_TRUE(queue.nextMeasurement(out, length));
        EXPECT_EQ(std::vector<uint8_t>(out, out + length), item);
    }
    unsigned length = 5;
    uint8_t out[8] = {};
    EXPECT_FALSE(queue.nextMeasurement(out, length));
    EXPECT_EQ(length, 0u);
}

TEST_F(MeasurementQueueTest, StatisticsTexts)
{
    std::string text;
    queue.statisticsSpanAsString(text);
    EXPECT_EQ(text, "+9.91E+37");
    queue.enableStatistics(true);
    for (double value : {1.0, 2.0, 4.0})
        queue.push(value);
    queue.statisticsSpanAsString(text);
    EXPECT_EQ(text, "+3.00000E+0");
    queue.statisticsMaximumAsString(text);
    EXPECT_EQ(text, "+4.00000E+0");
    queue.statisticsMeanAsString(text);
    EXPECT_EQ(text, QueryResponse().toNR3(7.0 / 3.0));
    EXPECT_EQ(queue.getStatsSummary(false).count, 3u);
}

TEST_F(MeasurementQueueTest, FourFourSevenZeroAnswers)
{
    std::string text;
    queue.push(9.9e37);
    queue.formatPrimaryMeasurementFor4470(text);
    EXPECT_EQ(text, "+2.0000000E+35");
    queue.push(-1.5);
    queue.formatPrimaryMeasurementFor4470(text);
    EXPECT_EQ(text, "-1.50000E+0");
    queue.formatSecondaryMeasurementFor4470(text);
    EXPECT_EQ(text, "+2.00000E+37");
}

TEST_F(MeasurementQueueTest, ChangedAndResetFlagsAreTakenOnce)
{
    EXPECT_TRUE(queue.hasReset());
    EXPECT_FALSE(queue.hasReset());
    queue.hasChanged();
    EXPECT_FALSE(queue.hasChanged());
    queue.push(1.0);
    EXPECT_TRUE(queue.hasChanged());
    EXPECT_FALSE(queue.hasChanged());
    EXPECT_EQ(queue.unusedMemory(), RecordStore::CAPACITY - 9u);
}

// The display refresh shows the last reading with the range it was taken on.
// Once the inguard confirms another range, the reading taken before is not
// shown again (it would move the display, and a fixed range, back), and the
// readings after carry the new range at once.
TEST_F(MeasurementQueueTest, AConfirmedRangeChangeIsNotFollowedByTheReadingOfTheRangeBefore)
{
    constexpr uint8_t ROW_20_V = 16, ROW_1050_V = 18, INGUARD_20_V = 4, INGUARD_1050_V = 6;
    queue.setDisplayRanges(dcvRangeFactory(), nullptr, callerMutex);
    queue.confirmRange(INGUARD_1050_V);
    queue.push(525.0);
    EXPECT_TRUE(queue.hasChanged());
    EXPECT_EQ(queue.primaryMeasurement().rangeIndex, ROW_1050_V);

    queue.push(525.0);
    queue.confirmRange(INGUARD_20_V);
    EXPECT_TRUE(queue.hasChanged()) << "no reading is shown in place of the 1050 V one";
    EXPECT_FALSE(MeasurementStatus::isNotInfinite(queue.primaryMeasurement().value));
    queue.push(10.1);
    EXPECT_TRUE(queue.hasChanged());
    EXPECT_EQ(queue.primaryMeasurement().rangeIndex, ROW_20_V);

    // The same range again changes nothing.
    queue.confirmRange(INGUARD_20_V);
    EXPECT_EQ(queue.primaryMeasurement().value, 10.1);
}

// The program hands over the range it chose before the inguard confirms it.
// A reading of the range before, not yet shown by then, is dropped all the
// same: shown later, it would move a fixed range back to where it was.
TEST_F(MeasurementQueueTest, AChosenRangeIsNotFollowedByTheReadingOfTheRangeBefore)
{
    constexpr uint8_t ROW_20_V = 16, ROW_200_V = 17, ROW_1050_V = 18, INGUARD_20_V = 4;
    queue.setDisplayRanges(dcvRangesOn(ROW_1050_V), nullptr, callerMutex);
    queue.push(525.0);
    queue.setPrimaryDisplayRange(dcvRangesOn(ROW_20_V), callerMutex);
    EXPECT_TRUE(queue.hasChanged()) << "no reading is shown in place of the 1050 V one after 20 V was chosen";
    EXPECT_FALSE(MeasurementStatus::isNotInfinite(queue.primaryMeasurement().value));
    queue.confirmRange(INGUARD_20_V);
    EXPECT_FALSE(queue.hasChanged());
    queue.push(10.1);
    EXPECT_TRUE(queue.hasChanged());
    EXPECT_EQ(queue.primaryMeasurement().rangeIndex, ROW_20_V);

    // The same range handed over again (a resolution change) keeps the reading.
    queue.setDisplayRanges(dcvRangesOn(ROW_20_V), nullptr, callerMutex);
    EXPECT_EQ(queue.primaryMeasurement().value, 10.1);
    queue.setDisplayRanges(dcvRangesOn(ROW_200_V), nullptr, callerMutex);
    EXPECT_FALSE(MeasurementStatus::isNotInfinite(queue.primaryMeasurement().value));
}

// Another range chosen starts the statistics over, but the inguard measures on
// the range before until it confirms the new one: a reading of 25 V taken on
// the 1050 V range does not stand as the minimum of overloads on 20 V.
TEST_F(MeasurementQueueTest, StatisticsOfAChosenRangeLeaveOutReadingsOfTheRangeBefore)
{
    constexpr uint8_t ROW_20_V = 16, ROW_1050_V = 18, INGUARD_20_V = 4;
    queue.enableStatistics(true);
    queue.setDisplayRanges(dcvRangesOn(ROW_1050_V), nullptr, callerMutex);
    queue.push(25.0);
    queue.setDisplayRanges(dcvRangesOn(ROW_20_V), nullptr, callerMutex);
    EXPECT_EQ(queue.getStatsSummary(false).count, 0u);
    queue.push(25.0);
    queue.confirmRange(INGUARD_20_V);
    queue.push(MeasurementStatus::scpiOverRange());
    const StatisticsCalculation::STATISTICS_SUMMARY summary = queue.getStatsSummary(false);
    EXPECT_EQ(summary.count, 1u);
    EXPECT_FALSE(MeasurementStatus::isNotInfinite(summary.minimum)) << summary.minimum;

    // A confirmation with no range chosen before it keeps them.
    queue.confirmRange(INGUARD_20_V);
    EXPECT_EQ(queue.getStatsSummary(false).count, 1u);
}

// Between the request of another range and the inguard's confirmation the
// inguard still measures on the range before: such readings stop at the
// queue's gate and reach neither the store, the display nor the statistics.
TEST_F(MeasurementQueueTest, ReadingsOfARangeNotYetConfirmedStopAtTheGate)
{
    constexpr uint8_t ROW_20_V = 16, ROW_1050_V = 18, INGUARD_20_V = 4, INGUARD_1050_V = 6;
    queue.enableStatistics(true);
    queue.setDisplayRanges(dcvRangesOn(ROW_1050_V), nullptr, callerMutex);
    queue.confirmRange(INGUARD_1050_V);
    queue.push(525.0);
    queue.setDisplayRanges(dcvRangesOn(ROW_20_V), nullptr, callerMutex);
    EXPECT_TRUE(queue.hasChanged()) << "no reading is shown on 20 V";
    queue.supersedeConfiguration();
    queue.push(525.0);
    EXPECT_EQ(queue.numberOfMeasurements(), 1u) << "the 1050 V reading after 20 V was requested";
    EXPECT_FALSE(queue.hasChanged());
    queue.confirmRange(INGUARD_20_V);
    queue.push(10.1);
    EXPECT_EQ(readPrimaries(), (std::vector<double>{525.0, 10.1}));
    EXPECT_EQ(queue.getStatsSummary(false).count, 1u);
}

// A function change begins on the model's thread, before the I/O side has
// the new function, while the inguard still measures the one before and may
// still answer a list sent earlier: from its beginning nothing of the
// function left is held or taken, until the inguard confirms the list that
// brings it the new function.
TEST_F(MeasurementQueueTest, NothingOfTheFunctionLeftIsHeldOnceItsChangeBegins)
{
    constexpr uint8_t INGUARD_1050_V = 6, INGUARD_30_A = 5;
    queue.confirmRange(INGUARD_1050_V);
    queue.push(525.0);
    queue.leaveFunction();
    EXPECT_EQ(queue.numberOfMeasurements(), 0u);
    EXPECT_FALSE(MeasurementStatus::isNotInfinite(queue.primaryMeasurement().value));

    queue.confirmRange(INGUARD_1050_V); // the answer to a list sent before
    queue.push(525.0);
    queue.setPrimaryFunction(FunctionManager::FN_DCI);
    queue.push(525.0);
    EXPECT_EQ(queue.numberOfMeasurements(), 0u);
    queue.confirmRange(INGUARD_30_A);
    queue.push(15.1);
    EXPECT_EQ(readPrimaries(), (std::vector<double>{15.1}));
}

// A reading is written for the remote side with the range it was taken on,
// not with the range of the moment it is fetched.
TEST_F(MeasurementQueueTest, AFetchedReadingIsWrittenWithTheRangeItWasTakenOn)
{
    constexpr uint8_t ROW_20_V = 16, ROW_1050_V = 18, INGUARD_20_V = 4, INGUARD_1050_V = 6;
    DevorizeRanges* pRanges = dcvRangesOn(ROW_1050_V);
    QueryResponse on1050V;
    on1050V.setResolution(pRanges->resolution(ROW_1050_V));
    QueryResponse on20V;
    on20V.setResolution(pRanges->resolution(ROW_20_V));
    queue.setDisplayRanges(pRanges, nullptr, callerMutex);
    queue.confirmRange(INGUARD_1050_V);
    queue.reconfigureMeasurements(1, RemotePorts::FORMAT_ASCII, false);
    queue.push(525.0);
    queue.confirmRange(INGUARD_20_V);
    queue.push(10.1);
    std::string text;
    EXPECT_TRUE(queue.nextMeasurement(text));
    EXPECT_EQ(text, on1050V.toNR3(525.0));
    EXPECT_TRUE(queue.nextMeasurement(text));
    EXPECT_EQ(text, on20V.toNR3(10.1));
}

// The counter's frequency and period follow the value: each reading is
// stored and written at the row that holds it, whatever range the inguard
// reports for the function before (a gigaohm, ten microfarads).
TEST_F(MeasurementQueueTest, ACounterReadingKeepsTheCountersResolutionAfterAnyRange)
{
    queue.setPrimaryFunction(FunctionManager::FN_COUNTER);
    DevorizeRanges* pRanges = counterFrequencyRangeFactory();
    pRanges->setResolutionAsDigits(4);
    queue.setDisplayRanges(pRanges, nullptr, callerMutex);
    queue.reconfigureMeasurements(1, RemotePorts::FORMAT_ASCII, false);
    for (uint8_t inguardIndex : {1, 3, 6, 10, 12}) {
        SCOPED_TRACE(int(inguardIndex));
        queue.restart(0);
        queue.confirmRange(inguardIndex);
        queue.push(5.5);
        EXPECT_EQ(queue.primaryMeasurement().rangeIndex, 16) << "the 12.12 Hz row";
        std::string text;
        EXPECT_TRUE(queue.nextMeasurement(text));
        EXPECT_EQ(text, "+5.500E+0");
    }
}

// Under the 3458A command set a setting on its way to the inguard drops the
// readings of the settings before and starts a new run: nothing of the old
// one is read, and the run number tells a reader that held one of them.
// Readings arriving before the inguard confirms the settings are dropped too.
TEST_F(MeasurementQueueTest, ASupersededConfigurationDropsItsReadingsAndStartsANewRun)
{
    queue.setEmulationMode(MeasurementQueue::EMULATION_3458);
    queue.push(1.0);
    queue.push(2.0);
    const unsigned run = queue.runNumber();
    queue.supersedeConfiguration();
    EXPECT_NE(queue.runNumber(), run);
    EXPECT_TRUE(readPrimaries().empty());
    queue.push(2.5);
    queue.confirmRange(4);
    queue.push(3.0);
    EXPECT_EQ(readPrimaries(), std::vector<double>{3.0});
}

TEST_F(MeasurementQueueTest, ScanReadingsKeepBothInputs)
{
    queue.setTerminals(3);
    queue.setTimestampMode(MeasurementQueue::TIMESTAMPED);
    queue.restart(0);
    queue.push(InGuardMessage::SCAN_MEASUREMENT{2.0, 4.0, (7u << 29) | 30u, 1, 1});
    queue.push(InGuardMessage::SCAN_MEASUREMENT{3.0, 6.0, (7u << 29) | 40u, 1, 1});
    EXPECT_EQ(queue.recordType(), TIMESTAMPED_TRIPLE);
    EXPECT_EQ(queue.primaryMeasurement().value, 0.5);

    double value = 0.0;
    queue.reconfigureMeasurements(3, RemotePorts::FORMAT_ASCII, false);
    EXPECT_TRUE(queue.nextMeasurement(value));
    EXPECT_EQ(value, 2.0);
    queue.reconfigureMeasurements(4, RemotePorts::FORMAT_ASCII, false);
    EXPECT_TRUE(queue.nextMeasurement(value));
    EXPECT_EQ(value, 6.0);
    queue.resetReadCursor();
    queue.reconfigureMeasurements(5, RemotePorts::FORMAT_ASCII, false);
    EXPECT_TRUE(queue.nextMeasurement(value));
    EXPECT_DOUBLE_EQ(value, 3.0);
}

// Readings of a richer type later in a run keep their fields: a run started
// by plain readings answers the front input of a later scan reading.
TEST_F(MeasurementQueueTest, ALaterScanReadingKeepsItsInputs)
{
    queue.push(1.0);
    queue.setTerminals(3);
    queue.push(InGuardMessage::SCAN_MEASUREMENT{2.0, 4.0, 0, 1, 1});
    queue.reconfigureMeasurements(3, RemotePorts::FORMAT_ASCII, false);
    double value = 0.0;
    EXPECT_TRUE(queue.nextMeasurement(value));
    EXPECT_TRUE(MeasurementStatus::isScpiNan(value)) << "the plain reading had no front input";
    EXPECT_TRUE(queue.nextMeasurement(value));
    EXPECT_EQ(value, 2.0);
}

// A reading after raw items starts its run before it is processed, so the
// math it passes through is not reset behind it; the unread items it
// discards are reported.
TEST_F(MeasurementQueueTest, AReadingAfterRawItemsRestartsBeforeItIsProcessed)
{
    Testing::RecordingScreen screen;
    PromptEvent::attach(&screen);
    queue.setMathActivation(true, callerMutex);
    queue.setMathAveraging(MathCalculation::ROLLING_AVERAGING, 2, callerMutex);
    const std::vector<uint8_t> block(8, 1);
    queue.push(block.data(), 8, 2);
    queue.push(2.0);
    queue.push(4.0);
    QCoreApplication::processEvents();
    PromptEvent::attach(nullptr);
    EXPECT_EQ(readPrimaries(), (std::vector<double>{2.0, 3.0}));
    EXPECT_EQ(screen.prompts, QStringList{QStringLiteral("Internal memory is full")});
}

TEST_F(MeasurementQueueTest, AnAcBlockIsStoredOnlyWhenItsCountFitsTheItem)
{
    const std::vector<uint8_t> block(24, 1);
    queue.push(block.data(), 24, 2, 5);
    EXPECT_EQ(queue.numberOfMeasurements(), 0u) << "5 values and 4 bytes are not a 12-byte item";
    queue.push(block.data(), 24, 2, 4);
    EXPECT_EQ(queue.numberOfMeasurements(), 2u);
    EXPECT_EQ(queue.recordType(), BULK_AC_16);
}

// The processor's settings change under the queue's mutex while readings
// pass through it (a data race the thread sanitizer reports otherwise).
TEST_F(MeasurementQueueTest, ProcessorSettingsAreOrderedAgainstReadings)
{
    queue.setPrimaryFunction(FunctionManager::FN_ACV);
    std::atomic<bool> isDone{false};
    std::thread setter([&] {
        for (int i = 0; !isDone; ++i) {
            queue.setPrimaryUnitType(i % 2 ? NumericUnit::DBM : NumericUnit::VOLTS_RMS);
            queue.setSecondaryType(1 + i % 2, 0);
            queue.setTerminals(i % 5);
        }
    });
    for (int i = 0; i < 2000; ++i)
        queue.push(extended(1.0, 50.0));
    isDone = true;
    setter.join();
    EXPECT_EQ(queue.numberOfMeasurements(), 2000u);
}
