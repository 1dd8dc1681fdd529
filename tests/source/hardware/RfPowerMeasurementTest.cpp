// RF power from the model to the simulated inguard and the scripted sensor
// and back: the function's command list, the chain of sensor readings that
// the inguard's read requests drive, their failures, the sensor's settings
// and its zero.
#include "IoManagerFixture.h"
#include "support/CommandTypes.h"

#include "FormattedReading.h"
#include "InguardEncoder.h"
#include "MeasurementStatus.h"
#include "PromptEvent.h"
#include "ThreadHandOver.h"
#include "ZeroOperation.h"
#include "primary/RfPowerOperation.h"
#include "queue/MeasurementQueue.h"
#include "rf/RfPowerSensor.h"
#include "rsnrpz_fake.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

using namespace Kestrune;
using Testing::commandBytes;
using Testing::IoManagerRelays;
namespace fake = rfsensor::fake;

namespace {

// The LIVE_TRIGGER payloads by which the tests tell a finished sensor reading from a finished
// zero.
constexpr quint32 RF_READING_CODE = 14;
constexpr quint32 RF_ZERO_CODE = 16;

// Joins the real manager, the inguard simulator and a scripted sensor driver. The driver's state
// is shared by the whole process, so it is reset at both ends of a test. Sensor intervals are set
// through onIoThread(), because the manager's work runs on that thread.
class RfPowerMeasurement : public IoManagerRelays
{
protected:
    void SetUp() override
    {
        // Comes before the base set-up, so that whatever starts there finds no sensor plugged by
        // an earlier test.
        fake::reset();
        IoManagerRelays::SetUp();
        onIoThread([this] { io->rfPowerSensor()->setPollInterval(2); });
        PromptEvent::attach(&screen);
        restoreLastFunction();
    }

    void TearDown() override
    {
        // A test that a failed assertion ended early may still be streaming, so the readings are
        // stopped before the manager goes.
        simulator.setStreaming(false);
        // A resynchronisation still queued on the I/O thread posts its list
        // there once more: both rounds run before the manager goes.
        onIoThread([] {});
        onIoThread([] {});
        IoManagerRelays::TearDown();
        // A sensor plugged here is not the next test's.
        fake::reset();
    }

    RfPowerOperation* rf() const { return RfPowerOperation::instance(); }

    // MR_PENDING only tells that the change has begun, so this waits for both the new function and
    // the open lock before a test sends more. A failed ASSERT here leaves this helper but not the
    // test that called it.
    void selectRfPower()
    {
        ASSERT_EQ(functions.setRfSensor(), MR_PENDING);
        ASSERT_TRUE(waitFor([this] {
            return functions.activePrimaryFunction() == FunctionManager::FN_RF_POWER
                && !functions.isFunctionInterfaceLocked();
        }));
    }

    // Follows what the present unit's reading shows.
    void watchDisplay()
    {
        // The connection belongs to one unit's reading object, so a test calls this again after
        // changing the unit. On the first call the handle is empty and the disconnect does
        // nothing.
        QObject::disconnect(m_display);
        m_display = QObject::connect(rf()->primaryReading(), &FormattedReading::formattedReadingChanged, &receiver,
            [this](MeasurementStatus::MEASUREMENT_STATUS, QString text, NumericUnit unit) {
                shown = text + QLatin1Char(' ') + unit.asPrefixedString();
            });
    }

    // Returns once the model shows the sensor's description, so the plug has been noticed on the
    // I/O thread and has reached the model before the test goes on.
    void plugSensor()
    {
        fake::plug(fake::defaultSensor());
        ASSERT_TRUE(waitFor([this] { return rf()->sensorDescription() == "PSZ-51, S/N: 100123"; }));
    }

    // Counts over all the commands the simulator has received so far. A test that wants only new
    // ones takes the count first and waits for more, as in before + 3.
    int liveTriggers(quint32 code) const
    {
        int count = 0;
        for (InGuardMessage const& message : simulator.receivedCommands())
            count += message.type() == LIVE_TRIGGER && message.payloadAsLong() == code;
        return count;
    }

    // Everything the queue holds from its start on.
    QVector<double> queued() const
    {
        QVector<double> values;
        double value = 0.0;
        // Reading moves past the values it returns, so a second call gives only what has arrived
        // since. Tests call queued() and drop the result to clear away older readings.
        while (io->measurementQueue()->nextPrimaryMeasurement(value))
            values.append(value);
        return values;
    }

    QString lastPrompt()
    {
        // Prompts reach the screen as posted events; they are delivered here at once, so the
        // answer is current without running the event loop.
        QCoreApplication::sendPostedEvents(&screen);
        return screen.prompts.isEmpty() ? QString() : screen.prompts.last();
    }

    QString shown;
    QMetaObject::Connection m_display;
};

TEST_F(RfPowerMeasurement, SelectingRfPowerSendsItsFunctionAndTheExternalPort)
{
    selectRfPower();
    EXPECT_TRUE(lastListIs({commandBytes(FUNCTION_CHANGE_TOKEN, 16), commandBytes(GUARD_SELECT, 1),
        commandBytes(INPUT_SOURCE_CHANGE_TOKEN, 1), commandBytes(FRONT_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY),
        commandBytes(REAR_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY)}));
    // No sensor yet: the function asks for one.
    EXPECT_EQ(lastPrompt(), "Please connect RF power sensor");
}

TEST_F(RfPowerMeasurement, TheSensorsReadingsChainWithoutAStall)
{
    selectRfPower();
    watchDisplay();
    plugSensor();
    EXPECT_EQ(lastPrompt(), "");
    EXPECT_TRUE(waitFor([this] { return shown == "0.000 0 dBm"; })) << shown.toStdString();
    // Each LIVE_TRIGGER answers one reading and brings on the next read request, so a hundred of
    // them show that the chain keeps itself going.
    EXPECT_TRUE(waitFor([this] { return liveTriggers(RF_READING_CODE) >= 100; }))
        << liveTriggers(RF_READING_CODE) << " readings";

    // The same 1 mW that showed as 0 dBm, since 10 * log10(1 mW / 1 mW) = 0, must now show in
    // watts.
    ASSERT_EQ(rf()->setPrimaryUnit(RfPowerOperation::RF_WATTS), MR_PENDING);
    watchDisplay();
    EXPECT_TRUE(waitFor([this] { return shown == "1.000 0 mW"; })) << shown.toStdString();
}

TEST_F(RfPowerMeasurement, ATimeOutGivesNoReadingAndTheChainGoesOn)
{
    selectRfPower();
    plugSensor();
    ASSERT_TRUE(waitFor([this] { return liveTriggers(RF_READING_CODE) >= 3; }));
    fake::queueFetchFailure(RSNRPZ_TIMEOUT, 0);
    ASSERT_TRUE(waitFor([this] { return screen.errors.contains("Error (0x97ee): RF power sensor timeout"); }));
    // Taken after the error has appeared, so the three further readings are known to follow the
    // time-out.
    const int before = liveTriggers(RF_READING_CODE);
    EXPECT_TRUE(waitFor([&] { return liveTriggers(RF_READING_CODE) >= before + 3; }));

    const QVector<double> values = queued();
    // The time-out leaves a marker in the queue in place of a value. It must be an ordinary
    // number, as contains() compares with == and an IEEE NaN equals nothing.
    EXPECT_TRUE(values.contains(MeasurementStatus::scpiNan()));
    EXPECT_TRUE(values.contains(0.0)); // 1 mW in dBm
}

TEST_F(RfPowerMeasurement, UnpluggingStopsTheChainAndThePromptReturns)
{
    selectRfPower();
    plugSensor();
    EXPECT_EQ(lastPrompt(), "");
    fake::unplug(fake::defaultSensor().name);
    ASSERT_TRUE(waitFor([this] { return rf()->sensorDescription().isEmpty(); }));
    EXPECT_FALSE(io->isRfSensorInitialized());
    EXPECT_EQ(lastPrompt(), "Please connect RF power sensor");

    // A read request without a sensor ends at once in an invalid value,
    // which asks for no further reading.
    const int before = liveTriggers(RF_READING_CODE);
    postCall(io, &IoManager::onTriggerRfMeasurement);
    // Seeing the invalid value proves that the posted request has been handled; only then does an
    // unchanged trigger count mean anything.
    ASSERT_TRUE(waitFor([this] { return queued().contains(MeasurementStatus::scpiNan()); }));
    EXPECT_EQ(liveTriggers(RF_READING_CODE), before);

    // The next sensor starts the chain again.
    plugSensor();
    EXPECT_TRUE(waitFor([&] { return liveTriggers(RF_READING_CODE) >= before + 3; }));
}

TEST_F(RfPowerMeasurement, TheInguardsAbortReachesTheSensorAndALateReadingIsDropped)
{
    selectRfPower();
    plugSensor();
    inguardSays(simulation::InguardEncoder::message(ABORT_RF_MEASUREMENT));
    EXPECT_TRUE(waitFor([] { return fake::state().channelAborts == 1; }));

    // 0.5 W (26.99 dBm) while RF power is programmed is queued; once another
    // function is, a reading the sensor finishes late is not.
    queued();
    onIoThread([this] { io->onRfMeasurementComplete(0.5, false); });
    const QVector<double> whileRfPower = queued();
    // Searched with a tolerance, as 10 * log10(500) is 26.9897, and over the whole list, as the
    // sensor's own readings may stand beside it.
    EXPECT_TRUE(std::any_of(whileRfPower.begin(), whileRfPower.end(),
                            [](double value) { return std::fabs(value - 26.99) < 0.01; }));
    ASSERT_EQ(functions.setDcv(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return !functions.isFunctionInterfaceLocked(); }));
    // Drops what was queued before the function changed, so that the empty queue below speaks only
    // for the late reading.
    queued();
    onIoThread([this] { io->onRfMeasurementComplete(0.5, false); });
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(RfPowerMeasurement, TheSensorTakesTheAveragingAndTheFrequency)
{
    // Outside RF power the frequency is not the sensor's business.
    plugSensor();
    // A sensor is plugged, but DC or whatever function is active is not RF power, so the call
    // changes nothing and the correction stays at 50 MHz.
    EXPECT_EQ(rf()->setReferenceFrequency(1e9), MR_NO_CHANGE);
    EXPECT_DOUBLE_EQ(fake::state().correctionFrequency, 50e6);
    fake::unplug(fake::defaultSensor().name);
    ASSERT_TRUE(waitFor([this] { return rf()->sensorDescription().isEmpty(); }));

    // Stored while no sensor is there, sent when one arrives.
    selectRfPower();
    // MR_OK means stored only; with a sensor present the same kind of call returns MR_PENDING.
    // Index 3 reaches the sensor as 4 averages.
    EXPECT_EQ(rf()->setMeasurementAverageFromIndex(3), MR_OK);
    plugSensor();
    ASSERT_TRUE(waitFor([] { return fake::state().averageCount == 4; }));

    // A request for 1000 averages arrives at the sensor as 512.
    EXPECT_EQ(rf()->setMeasurementAverage(1000), MR_PENDING);
    EXPECT_EQ(fake::state().averageCount, 512);
    EXPECT_DOUBLE_EQ(rf()->referenceFrequency(), 50e6);
    EXPECT_EQ(rf()->setReferenceFrequency(1.5e9), MR_PENDING);
    EXPECT_DOUBLE_EQ(fake::state().correctionFrequency, 1.5e9);
    EXPECT_EQ(rf()->acDcDifferenceFrequencyAsString(), "1.5 GHz");

    // A refusal by the driver comes back from the setter itself, and the sensor keeps its 512
    // averages.
    fake::refuseAverageCount(true);
    fake::refuseCorrectionFrequency(true);
    EXPECT_EQ(rf()->setMeasurementAverageFromIndex(1), RfPowerOperation::MR_RF_SENSOR_FAILED);
    EXPECT_EQ(rf()->setReferenceFrequency(2e9), RfPowerOperation::MR_RF_SENSOR_FAILED);
    EXPECT_EQ(fake::state().averageCount, 512);
}

TEST_F(RfPowerMeasurement, AZeroThatCompletesIsDone)
{
    selectRfPower();
    plugSensor();
    onIoThread([this] { io->rfPowerSensor()->setZeroCheckInterval(5); });
    fake::setZeroChecks(2);
    // Stands for no answer yet; the wait below ends as soon as the signal replaces it.
    int8_t response = -1;
    QObject::connect(io, &IoManager::rfPowerActivityResponse, &receiver, [&](int8_t value) { response = value; });

    ASSERT_EQ(functions.setZeroOperation(), MR_OK);
    ASSERT_EQ(ZeroOperation::instance()->zeroActiveFunction(), MR_PENDING);
    ASSERT_TRUE(waitFor([&] { return response != -1; }));
    EXPECT_EQ(response, ZeroOperation::RF_ZERO_DONE);
    // Two checks find the zero still running and the third finds it done.
    EXPECT_EQ(fake::state().zeroChecks, 3);
    EXPECT_TRUE(waitFor([this] { return lastPrompt() == "Input zero operation in progress: Done"; }))
        << lastPrompt().toStdString();
}

TEST_F(RfPowerMeasurement, AZeroThatNeverCompletesFailsWhileInguardReadingsGoOn)
{
    selectRfPower();
    plugSensor();
    // A longer interval than in the test before, which leaves time for inguard readings to arrive
    // before the checks run out.
    onIoThread([this] { io->rfPowerSensor()->setZeroCheckInterval(20); });
    fake::setZeroChecks(-1);
    int responses = 0;
    int8_t response = -1;
    QObject::connect(io, &IoManager::rfPowerActivityResponse, &receiver, [&](int8_t value) {
        ++responses;
        response = value;
    });

    ASSERT_EQ(functions.setZeroOperation(), MR_OK);
    ASSERT_EQ(ZeroOperation::instance()->zeroActiveFunction(), MR_PENDING);
    // Streaming starts only once the sensor is zeroing, and the queue is emptied first, so the 10
    // dBm found later came in during the zero.
    ASSERT_TRUE(waitFor([this] { return io->rfPowerSensor()->isZeroing(); }));
    queued();
    // 10 mW from the inguard's own readings while the sensor zeroes.
    simulator.setReadingValues(0.01, 0.0);
    simulator.setReadingInterval(std::chrono::milliseconds(5));
    simulator.setStreaming(true);

    ASSERT_TRUE(waitFor([&] { return responses == 1; }));
    simulator.setStreaming(false);
    EXPECT_EQ(response, ZeroOperation::RF_ZERO_FAILED);
    // The sensor gives up after a fixed number of checks, as the fake would never report an end.
    EXPECT_EQ(fake::state().zeroChecks, RfPowerSensor::ZERO_CHECKS);
    // A failed zero still reports its end to the inguard, once.
    EXPECT_TRUE(waitFor([this] { return liveTriggers(RF_ZERO_CODE) == 1; }));
    EXPECT_TRUE(queued().contains(10.0));
    EXPECT_TRUE(waitFor([this] { return lastPrompt() == "Input zero operation in progress: Failed"; }))
        << lastPrompt().toStdString();
}

} // namespace
