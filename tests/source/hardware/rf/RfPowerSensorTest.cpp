// The RF power sensor driver against the scripted sensor library: sensors
// coming and going, readings and their failures, zeroing, averaging and the
// correction frequency. The poll is driven by hand where a test counts polls.
#include "rf/RfPowerSensor.h"
#include "rsnrpz_fake.h"

#include "Errors.h"
#include "InstrumentException.h"
#include "MeasurementStatus.h"
#include "support/QtPrinters.h"
#include "support/RecordingScreen.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Kestrune;
namespace fake = rfsensor::fake;

namespace {

// The three fields are the name, type and serial number, which the driver hands on through name(),
// type() and serialNumber(). FIRST and SECOND differ in all three, so a test can tell which sensor
// is open.
const fake::SENSOR FIRST{"USB::1", "PSZ-51", "100123"};
const fake::SENSOR SECOND{"USB::2", "PSZ-91", "200456"};

// The driver under test talks to the fake library, and the tests steer it by scripting the fake
// and calling onStatusChanged() for a poll. The timers run only while a test turns the event loop,
// so a test that doesn't can count its polls exactly.
class RfPowerSensorTest : public ::testing::Test
{
protected:
    // The fake is reset and the screen attached before the driver exists. Errors left over from
    // earlier work are flushed and cleared here, so that lastError() finds those of this test.
    void SetUp() override
    {
        fake::reset();
        InstrumentException::attach(&screen);
        InstrumentException::flushPendingNonFatalErrors();
        postClearError();
        sensor = std::make_unique<RfPowerSensor>();
        // Both intervals are set before initialize() and kept short, so that tests which wait for
        // the timers finish quickly.
        sensor->setPollInterval(1);
        sensor->setZeroCheckInterval(1);
        sensor->initialize();
    }

    void TearDown() override
    {
        // The driver goes first, while the fake library and the screen are still there for its
        // shutdown. The screen is a member of the fixture and must be detached before it is
        // destroyed.
        sensor.reset();
        InstrumentException::attach(nullptr);
        // A sensor plugged here is not the next test's.
        fake::reset();
    }

    // Plugs a sensor and runs the one poll that opens it.
    void plugAndPoll(fake::SENSOR const& plugged)
    {
        // The slot is called directly, so the poll has finished when this returns and no timer
        // poll can slip in between.
        fake::plug(plugged);
        sensor->onStatusChanged();
    }

    // Turns the event loop once so that errors under way reach the screen, which can also let the
    // timers run; counts of polls are therefore checked before this call. With nothing shown it
    // returns a null string, which equals the QString() in a table of expected errors.
    QString lastError()
    {
        QCoreApplication::processEvents();
        return screen.errors.isEmpty() ? QString() : screen.errors.last();
    }

    Testing::RecordingScreen screen;
    std::unique_ptr<RfPowerSensor> sensor;
};

TEST_F(RfPowerSensorTest, APluggedSensorIsOpenedAndConfiguredByTheNextPoll)
{
    // The spy is set up before the plug, because the signal comes out within the poll itself.
    QSignalSpy opened(sensor.get(), &RfPowerSensor::sensorInitializationComplete);
    plugAndPoll(FIRST);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(sensor->isInitialized());
    EXPECT_EQ(sensor->name(), "USB::1");
    EXPECT_EQ(sensor->type(), "PSZ-51");
    EXPECT_EQ(sensor->serialNumber(), "100123");

    const fake::STATE state = fake::state();
    EXPECT_EQ(state.openSensor, "USB::1");
    // Opening resets the channel once, then sets up single readings, not continuous initiation, in
    // the continuous average mode.
    EXPECT_EQ(state.channelResets, 1);
    EXPECT_EQ(state.mode, RfPowerSensor::MODE_CONTINUOUS_AVERAGE);
    EXPECT_FALSE(state.isInitContinuous);
    EXPECT_EQ(state.triggerCount, 1);
    EXPECT_DOUBLE_EQ(state.aperture, 0.02);

    // The timer's own poll needs no help.
    QSignalSpy closed(sensor.get(), &RfPowerSensor::sensorClosed);
    // From here the test only waits: the spy's wait() turns the event loop, and the driver's own
    // timer finds the sensor gone.
    fake::unplug(FIRST.name);
    ASSERT_TRUE(closed.wait(2000));
    EXPECT_FALSE(sensor->isInitialized());
    EXPECT_EQ(sensor->type(), "");
    EXPECT_EQ(fake::state().closes, 1);
}

TEST_F(RfPowerSensorTest, TheEnvironmentSwitchPlugsInOneSensorReadingOneMilliwatt)
{
    // The variable is set before the fake is reset and the second driver is created, since the
    // fixture has already done its own reset without it.
    qputenv("KESTRUNE_RF_SENSOR", "plugged");
    fake::reset();
    RfPowerSensor switched;
    switched.initialize();
    switched.onStatusChanged();
    // Unset before the first assertion, because a failing ASSERT leaves the test at once and would
    // carry the switch into the following tests.
    qunsetenv("KESTRUNE_RF_SENSOR");
    ASSERT_TRUE(switched.isInitialized());
    EXPECT_EQ(switched.type(), QString::fromStdString(fake::defaultSensor().type));

    QSignalSpy readings(&switched, &RfPowerSensor::measurementComplete);
    switched.readMeasurement();
    // The poll above opened the sensor; this second one fetches the reading just started.
    switched.onStatusChanged();
    ASSERT_EQ(readings.size(), 1);
    EXPECT_EQ(readings.at(0).at(0).toDouble(), fake::DEFAULT_READING);
}

TEST_F(RfPowerSensorTest, ASecondSensorLeavesTheFirstOpenUntilTheFirstGoes)
{
    QSignalSpy opened(sensor.get(), &RfPowerSensor::sensorInitializationComplete);
    QSignalSpy closed(sensor.get(), &RfPowerSensor::sensorClosed);
    plugAndPoll(FIRST);
    plugAndPoll(SECOND);
    EXPECT_EQ(fake::state().openSensor, "USB::1");
    // One open in all: the poll that saw the second sensor neither opened it nor closed the first.
    EXPECT_EQ(fake::state().opens, 1);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(closed.isEmpty());

    // Unplugging the first hands over to the one still there.
    fake::unplug(FIRST.name);
    // A single poll does both steps, closing the sensor that went and opening the one that
    // remains, hence one close and two opens in total.
    sensor->onStatusChanged();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(fake::state().openSensor, "USB::2");
    EXPECT_EQ(sensor->type(), "PSZ-91");
}

TEST_F(RfPowerSensorTest, ASensorThatCannotBeOpenedIsReported)
{
    fake::refuseOpen(true);
    QSignalSpy opened(sensor.get(), &RfPowerSensor::sensorInitializationComplete);
    plugAndPoll(FIRST);
    // Signal and state are checked before lastError() turns the event loop, where the timer may
    // poll again.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(sensor->isInitialized());
    EXPECT_EQ(lastError(), "Error (0x97ee): Initializing RF power sensor");
}

TEST_F(RfPowerSensorTest, WithoutASensorEveryRequestFailsAndAReadingIsInvalidAtOnce)
{
    QSignalSpy readings(sensor.get(), &RfPowerSensor::measurementComplete);
    sensor->readMeasurement();
    // No poll is needed: the invalid value is sent from within readMeasurement(), so a caller
    // waiting for a result isn't left hanging. The second argument is false, which tells the
    // receiver not to go on with the next reading.
    ASSERT_EQ(readings.size(), 1);
    EXPECT_EQ(readings.at(0).at(0).toDouble(), MeasurementStatus::scpiNan());
    EXPECT_FALSE(readings.at(0).at(1).toBool());

    EXPECT_FALSE(sensor->abort());
    EXPECT_FALSE(sensor->resetDevice());
    EXPECT_FALSE(sensor->applyZero());
    EXPECT_FALSE(sensor->setAvgCount(4));
    EXPECT_FALSE(sensor->setCorrectionFrequency(1e9));
    EXPECT_EQ(sensor->correctionFrequency(), 0.0);
}

TEST_F(RfPowerSensorTest, EveryStartedReadingEndsInOneValue)
{
    struct Case
    {
        char const* what;
        RSNRPZ_STATUS status; // of the fetch; success takes the sensor's value
        // Queued with the status of the fetch. It decides the outcome for RSNRPZ_INSTRUMENT_ERROR
        // and is 0 for a time-out.
        int32_t errorCode;
        double value;
        QString error;
    };
    // Two codes give the over-range value, but only the overload also shows an error. Any other
    // code tried here gives NaN and the general "Sensor error".
    const Case cases[] = {
        {"a reading", RSNRPZ_SUCCESS, 0, 0.001, QString()},
        {"a time-out", RSNRPZ_TIMEOUT, 0, MeasurementStatus::scpiNan(), "Error (0x97ee): RF power sensor timeout"},
        {"an overload", RSNRPZ_INSTRUMENT_ERROR, RSNRPZ_ERROR_OVERLOAD, MeasurementStatus::scpiOverRange(),
         "Error (0x97ee): RF power sensor overload"},
        {"over range", RSNRPZ_INSTRUMENT_ERROR, RSNRPZ_ERROR_OVER_RANGE, MeasurementStatus::scpiOverRange(),
         QString()},
        {"another error", RSNRPZ_INSTRUMENT_ERROR, 0x1234, MeasurementStatus::scpiNan(),
         "Error (0x97ee): Sensor error"},
    };
    plugAndPoll(FIRST);
    fake::setReading(0.001);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Errors are cleared for each case; otherwise the "over range" case, which expects none,
        // would find the text of the overload before it.
        postClearError();
        screen.errors.clear();
        if (c.status != RSNRPZ_SUCCESS)
            fake::queueFetchFailure(c.status, c.errorCode);
        // A new spy for each case, so that a size of 1 means one value for this reading and not a
        // running total.
        QSignalSpy readings(sensor.get(), &RfPowerSensor::measurementComplete);
        sensor->readMeasurement();
        sensor->onStatusChanged();
        ASSERT_EQ(readings.size(), 1);
        EXPECT_EQ(readings.at(0).at(0).toDouble(), c.value);
        // Each keeps the chain of readings going.
        EXPECT_TRUE(readings.at(0).at(1).toBool());
        EXPECT_EQ(lastError(), c.error);
    }
}

TEST_F(RfPowerSensorTest, AReadingIsFetchedOnceTheSensorHasFinishedIt)
{
    plugAndPoll(FIRST);
    // Three checks find the reading unfinished, so polls one to three send nothing and the fourth
    // fetches the value.
    fake::setCompletionChecks(3);
    QSignalSpy readings(sensor.get(), &RfPowerSensor::measurementComplete);
    sensor->readMeasurement();
    // A request while one is under way is the same reading.
    sensor->readMeasurement();
    for (int poll = 0; poll < 3; ++poll)
        sensor->onStatusChanged();
    EXPECT_TRUE(readings.isEmpty());
    sensor->onStatusChanged();
    EXPECT_EQ(readings.size(), 1);
    EXPECT_EQ(fake::state().initiates, 1);
}

TEST_F(RfPowerSensorTest, AReadingUnderWayWhenTheSensorGoesEndsInvalid)
{
    plugAndPoll(FIRST);
    // Far more checks than the test has polls, so the reading is still under way when the sensor
    // is unplugged.
    fake::setCompletionChecks(100);
    QSignalSpy readings(sensor.get(), &RfPowerSensor::measurementComplete);
    sensor->readMeasurement();
    sensor->onStatusChanged();
    fake::unplug(FIRST.name);
    sensor->onStatusChanged();
    ASSERT_EQ(readings.size(), 1);
    EXPECT_EQ(readings.at(0).at(0).toDouble(), MeasurementStatus::scpiNan());
    EXPECT_FALSE(readings.at(0).at(1).toBool());
}

TEST_F(RfPowerSensorTest, ZeroingIsCheckedByTimerAndReadingsWaitForIt)
{
    plugAndPoll(FIRST);
    fake::setZeroChecks(3);
    QSignalSpy zeroes(sensor.get(), &RfPowerSensor::zeroComplete);
    QSignalSpy readings(sensor.get(), &RfPowerSensor::measurementComplete);
    // applyZero() returns as soon as zeroing has begun; its outcome comes later with zeroComplete.
    ASSERT_TRUE(sensor->applyZero());
    EXPECT_TRUE(sensor->isZeroing());
    sensor->readMeasurement();
    // The request was accepted but held back: nothing is initiated on the sensor while it is
    // zeroing.
    EXPECT_EQ(fake::state().initiates, 0);

    ASSERT_TRUE(zeroes.wait(2000));
    EXPECT_TRUE(zeroes.at(0).at(0).toBool());
    EXPECT_FALSE(sensor->isZeroing());
    EXPECT_EQ(fake::state().zeroes, 1);
    // The waiting reading starts now and the poll fetches it.
    EXPECT_EQ(fake::state().initiates, 1);
    // The value may already have arrived while the wait for the zero turned the loop. qWaitFor
    // tests its condition first, where a wait for a further signal would time out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readings.size() == 1; }, 2000));
}

TEST_F(RfPowerSensorTest, AZeroThatNeverCompletesFailsAfterTwentyChecks)
{
    plugAndPoll(FIRST);
    // With -1 the fake keeps reporting the zero as unfinished, so only the driver's limit of
    // ZERO_CHECKS can end it, with false.
    fake::setZeroChecks(-1);
    QSignalSpy zeroes(sensor.get(), &RfPowerSensor::zeroComplete);
    ASSERT_TRUE(sensor->applyZero());
    ASSERT_TRUE(zeroes.wait(5000));
    EXPECT_FALSE(zeroes.at(0).at(0).toBool());
    EXPECT_EQ(fake::state().zeroChecks, RfPowerSensor::ZERO_CHECKS);
}

TEST_F(RfPowerSensorTest, AveragingAndFrequencyAreTheSensorsOwn)
{
    plugAndPoll(FIRST);
    EXPECT_DOUBLE_EQ(sensor->correctionFrequency(), 50e6);
    EXPECT_TRUE(sensor->setCorrectionFrequency(1e9));
    EXPECT_DOUBLE_EQ(sensor->correctionFrequency(), 1e9);

    EXPECT_TRUE(sensor->setAvgCount(512));
    EXPECT_FALSE(fake::state().isAutoAveraging);
    EXPECT_EQ(fake::state().averageCount, 512);
    // A count of 0 selects automatic averaging, whereas a count such as 512 switches it off and
    // sets a fixed number.
    EXPECT_TRUE(sensor->setAvgCount(0));
    EXPECT_TRUE(fake::state().isAutoAveraging);

    fake::refuseCorrectionFrequency(true);
    fake::refuseAverageCount(true);
    EXPECT_FALSE(sensor->setCorrectionFrequency(2e9));
    EXPECT_FALSE(sensor->setAvgCount(4));

    EXPECT_TRUE(sensor->abort());
    EXPECT_TRUE(sensor->resetDevice());
    // The two calls together reach the channel's abort once.
    EXPECT_EQ(fake::state().channelAborts, 1);
}

} // namespace
