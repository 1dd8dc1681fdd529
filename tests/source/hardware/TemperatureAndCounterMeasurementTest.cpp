// PRT, thermocouple and the frequency counter from the model to the simulated
// inguard and back: their command lists and the converted readings.
#include "IoManagerFixture.h"
#include "support/CommandTypes.h"

#include "FormattedReading.h"
#include "InguardSimulator.h"
#include "InputsOperation.h"
#include "MeasurementStatus.h"
#include "guardcrossing/InGuardCommands.h"
#include "primary/CounterOperation.h"
#include "primary/PrtOperation.h"
#include "primary/ThermocoupleOperation.h"
#include "primary/ranges/DevorizeRanges.h"

#include <cmath>

using namespace Kestrune;
using Testing::commandBytes;

namespace {

// The inputs as every function sends them, with the terminals' selector.
QVector<QByteArray> inputs(int terminals)
{
    return {commandBytes(GUARD_SELECT, 1), commandBytes(INPUT_SOURCE_CHANGE_TOKEN, terminals),
        commandBytes(FRONT_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY),
        commandBytes(REAR_INPUT_DELAY, InputsOperation::AUTOMATIC_DELAY)};
}

// The selector values that inputs() puts into INPUT_SOURCE_CHANGE_TOKEN.
constexpr int FRONT_TERMINALS = 2;
constexpr int REAR_BNC_TERMINALS = 1;

// The tests note how many commands were received before a change and look for the expected list
// from there on, so commands of the start-up cannot match by chance. Expected lists are put
// together from the helpers in the order of sending.
class TemperatureAndCounterMeasurement : public Testing::RunningRelays
{
protected:
    // The simulator repeats the value until told otherwise; a second call changes it while the
    // stream runs, so the checks wait for the new value to come through.
    void stream(double value)
    {
        simulator.setReadingValues(value, 0.0);
        simulator.setReadingInterval(std::chrono::milliseconds(5));
        simulator.setStreaming(true);
    }

    // Passes once the reading shows a value within 0.001 of `expected`.
    ::testing::AssertionResult reads(FormattedReading const* pReading, double expected)
    {
        if (waitFor([&] { return std::fabs(pReading->measurement() - expected) <= 0.001; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the reading was " << pReading->measurement();
    }

    // Passes once the reading shows exactly `expected`.
    ::testing::AssertionResult readsExactly(FormattedReading const* pReading, double expected)
    {
        // Exact comparison suits values that are passed on unconverted, and results such as 1 /
        // 1000 that give the same double as the literal.
        if (waitFor([&] { return pReading->measurement() == expected; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the reading was " << pReading->measurement();
    }

    // The counter's settings as it sends them first on every update.
    static QVector<QByteArray> counterSettings(int path)
    {
        // The path is 1 for the rear BNC, 2 for the AC voltage signal and 3 for the AC current
        // signal. Only the path differs between the tests; gate time, coupling and filter stay as
        // they are.
        return {commandBytes(COUNTER_INPUT_PATH, path), commandBytes(COUNTER_GATE_TIME, 0.1),
            commandBytes(COUNTER_COUPLING, 2), commandBytes(COUNTER_FILTER, 1)};
    }

    static QVector<QByteArray> acvPath(double level)
    {
        return counterSettings(2) + inputs(FRONT_TERMINALS)
            + QVector<QByteArray>{commandBytes(COUNTER_TRIGGER_LEVEL, level), commandBytes(RANGE_CHANGE, 6)};
    }
};

} // namespace

TEST_F(TemperatureAndCounterMeasurement, PrtSendsItsSensingAndConvertsTheResistance)
{
    PrtOperation* pPrt = PrtOperation::instance();
    const int before = received().size();
    ASSERT_EQ(functions.setPrt(), MR_PENDING);
    const QVector<QByteArray> apertureAndSense
        = {commandBytes(APERTURE_TIME, 0.1), commandBytes(INPUT_SENSE_CHANGE_TOKEN, 1)};
    ASSERT_TRUE(listSentSince(before,
        QVector<QByteArray>{commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::PRT_TEMPERATURE)} + apertureAndSense
            + inputs(FRONT_TERMINALS) + QVector<QByteArray>{commandBytes(HIGH_SPEED_MODE, 1)}));
    waitUntilUnlocked();

    // Changing the sense while PRT is active sends that one command, not the function's whole
    // list.
    ASSERT_EQ(pPrt->setTerminalSense(OperationBase::FOUR_WIRE), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(INPUT_SENSE_CHANGE_TOKEN, 2)}));

    // 100 ohm at 0 °C: the conversion's reference points.
    stream(138.5055);
    // On the standard platinum curve 100 * (1 + 0.39083 - 0.005775) = 138.5055 ohm is 100 °C. The
    // second point, -200 °C, covers the range below zero, where the curve has a further term.
    EXPECT_TRUE(reads(pPrt->primaryReading(), 100.0));
    // The secondary reading is the resistance as it was measured, before conversion.
    EXPECT_TRUE(readsExactly(pPrt->secondaryReading(), 138.5055));
    stream(18.52008);
    EXPECT_TRUE(reads(pPrt->primaryReading(), -200.0));
}

TEST_F(TemperatureAndCounterMeasurement, ThermocoupleConvertsByItsTypeAndUnit)
{
    ThermocoupleOperation* pThermocouple = ThermocoupleOperation::instance();
    const int before = received().size();
    ASSERT_EQ(functions.setThermocouple(), MR_PENDING);
    ASSERT_TRUE(listSentSince(before,
        QVector<QByteArray>{commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::THERMOCOUPLE_TEMPERATURE),
            commandBytes(APERTURE_TIME, 0.1)}
            + inputs(FRONT_TERMINALS) + QVector<QByteArray>{commandBytes(HIGH_SPEED_MODE, 1)}));
    waitUntilUnlocked();

    stream(4.096e-3);
    // Type K tables give 4.096 mV for 100 °C and 41.276 mV for 1000 °C. The conversion lands a few
    // thousandths beside them, and the tolerance of 0.001 is tight enough to hold it to these very
    // results.
    EXPECT_TRUE(reads(pThermocouple->primaryReading(), 99.994));
    EXPECT_TRUE(readsExactly(pThermocouple->secondaryReading(), 4.096e-3));
    stream(41.276e-3);
    EXPECT_TRUE(reads(pThermocouple->primaryReading(), 1000.010));

    stream(4.096e-3);
    ASSERT_EQ(pThermocouple->setTemperatureUnit(TemperatureOperation::UNIT_FAHRENHEIT), MR_PENDING);
    // 99.994 °C * 1.8 + 32 = 211.989 °F, hence a tolerance of its own.
    EXPECT_TRUE(waitFor([&] { return std::fabs(pThermocouple->primaryReading()->measurement() - 211.99) < 0.005; }))
        << pThermocouple->primaryReading()->measurement();
}

TEST_F(TemperatureAndCounterMeasurement, CounterOnTheAcPathsSendsItsLevels)
{
    CounterOperation* pCounter = CounterOperation::instance();
    // The counter is not active yet, so both settings are only stored and return MR_OK. The path
    // goes out with the function below; the current threshold waits until the current path is
    // chosen.
    ASSERT_EQ(pCounter->setCounterInputPath(CounterOperation::PATH_ACV_SIGNAL), MR_OK);
    ASSERT_EQ(pCounter->setAciThreshold(20.0), MR_OK);
    int before = received().size();
    ASSERT_EQ(functions.setFrequencyCounter(), MR_PENDING);
    // The level is 0.0 although 20.0 was stored above: each AC path keeps its own threshold.
    ASSERT_TRUE(listSentSince(before,
        QVector<QByteArray>{commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::FREQUENCY_COUNTER)} + acvPath(0.0)));
    waitUntilUnlocked();

    before = received().size();
    ASSERT_EQ(pCounter->setCounterInputPath(CounterOperation::PATH_ACI_SIGNAL), MR_PENDING);
    // Takes the range as a parameter because it differs between the two lists checked below.
    const auto aciPath = [](double level, int range) {
        return counterSettings(3) + inputs(FRONT_TERMINALS)
            + QVector<QByteArray>{commandBytes(COUNTER_TRIGGER_LEVEL, level), commandBytes(RANGE_CHANGE, range)};
    };
    // 30 A, the top row of the front current input.
    EXPECT_TRUE(listSentSince(before, aciPath(20.0, 8)));

    // The voltage level goes out on the current path too, until the next update.
    ASSERT_EQ(pCounter->setAcvThreshold(50.0), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(COUNTER_TRIGGER_LEVEL, 50.0)}));
    before = received().size();
    // A change of type sends the counter's settings afresh, which brings the current path's own
    // level of 20.0 back.
    ASSERT_EQ(pCounter->setCounterType(CounterOperation::PERIOD), MR_PENDING);
    // The range is the one the inguard confirmed last.
    EXPECT_TRUE(listSentSince(before, aciPath(20.0, pCounter->aciRangingTables()->inguardIndex())));
}

TEST_F(TemperatureAndCounterMeasurement, CounterOnTheRearBncCountsFrequencyAndPeriod)
{
    CounterOperation* pCounter = CounterOperation::instance();
    const int before = received().size();
    // No input path is set here, so the list shows the one the counter starts with, and the
    // terminals must follow it to the rear BNC.
    ASSERT_EQ(functions.setFrequencyCounter(), MR_PENDING);
    // The rear BNC needs no range: the terminals say where to count.
    ASSERT_TRUE(listSentSince(before,
        QVector<QByteArray>{commandBytes(FUNCTION_CHANGE_TOKEN, InGuardCommands::FREQUENCY_COUNTER)}
            + counterSettings(1) + inputs(REAR_BNC_TERMINALS)));
    waitUntilUnlocked();
    EXPECT_EQ(InputsOperation::instance()->terminals(), InputsOperation::TERMINALS_REAR_BNC);

    stream(1000.0);
    EXPECT_TRUE(readsExactly(pCounter->primaryReading(), 1000.0));
    pCounter->onToggleCounterType(KeyIndexes());
    ASSERT_FALSE(pCounter->isFrequencyCounter());
    // The inguard still delivers 1000 Hz; the period is its reciprocal, 1 / 1000 = 0.001 s.
    EXPECT_TRUE(readsExactly(pCounter->primaryReading(), 0.001));
    stream(0.0);
    // A frequency of zero has no period, so the reading becomes the invalid marker instead of the
    // result of a division by zero.
    EXPECT_TRUE(readsExactly(pCounter->primaryReading(), MeasurementStatus::scpiNan()));
}
