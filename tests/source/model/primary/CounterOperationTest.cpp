/*
 * Exercises the frequency and period counter through its singleton, comparing result codes, stored
 * settings and simulated register bytes. Settings made while another function is active are only
 * stored; selecting the counter through the manager and confirming the change writes them to the
 * registers. The fixture zeroes those registers first, and tests that need an active counter call
 * enableCounter, which also throws away the inguard events of the function change. From there a
 * sent change returns MR_PENDING, while a refused or failed one must leave both the stored setting
 * and the event list as they were.
 */
#include "source/model/FunctionManagerFixture.h"

#include "FormattedReading.h"
#include "InputsOperation.h"
#include "GpioFailure.h"
#include "primary/CounterOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "Errors.h"
#include "InstrumentException.h"
#include "support/RecordingScreen.h"
#include "support/RegisterFiles.h"
#include "support/RemoteEmulation.h"

#include <QSignalSpy>

#include <cmath>

using namespace Kestrune;

namespace {

// The rear BNC registers: control (bandwidth bit 1, impedance 2, coupling 4)
// and threshold.
constexpr int CONTROL_REGISTER = 5;
constexpr int THRESHOLD_REGISTER = 6;
// Expected in the threshold register once another function has taken over from the counter.
constexpr char THRESHOLD_5_V = 32;
// Expected in the threshold register when activation programs a stored threshold of 2.0 V.
constexpr char THRESHOLD_2_V = 89;

class CounterOperationTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        FunctionManagerTest::SetUp();
        // Node 4 and both rear BNC registers start as a single zero byte. registerValue can then
        // read index 0 before anything has been written, and a nonzero byte later on can only come
        // from the code under test.
        for (int node : {4, CONTROL_REGISTER, THRESHOLD_REGISTER})
            m_registers.setValue(node, Testing::RegisterFiles::bytes({0}));
    }

    CounterOperation* counter() const { return CounterOperation::instance(); }

    void enableCounter()
    {
        // The change has to be confirmed before the events are drained. Otherwise the events of
        // the activation would show up in tests that expect an empty list after a refused or
        // failed call.
        changeAndConfirm([this] { return m_pManager->setFrequencyCounter(); }, FunctionManager::FN_COUNTER);
        m_pInguard->takeEvents();
    }

    // at(0) needs a register that holds at least one byte, which SetUp guarantees for nodes 4, 5
    // and 6 only.
    char registerValue(int node) const { return m_registers.value(node).at(0); }
    static InputsOperation::INPUT_TYPE inputsTerminals() { return InputsOperation::instance()->terminals(); }

    Testing::RegisterFiles m_registers{m_root};
};

} // namespace

TEST_F(CounterOperationTest, FunctionTableSelectsFrequencyOrPeriod)
{
    // PERIOD is stored while the counter is inactive, so the checks after the function change
    // prove that setFrequencyCounter replaces the stored type and does not merely select the
    // function.
    ASSERT_EQ(counter()->setCounterType(CounterOperation::PERIOD), MR_OK);
    changeAndConfirm([this] { return m_pManager->setFrequencyCounter(); }, FunctionManager::FN_COUNTER);
    EXPECT_TRUE(counter()->isFrequencyCounter());
    EXPECT_EQ(counter()->remoteFunctionName(), "FREQ");

    // Already counting: the type changes in place, and the function stays.
    EXPECT_EQ(m_pManager->setPeriodCounter(), MR_NO_CHANGE);
    // MR_NO_CHANGE above refers to the function, not to the type: the type has moved to PERIOD,
    // and the primary reading is now the one whose ranges are in seconds.
    EXPECT_EQ(counter()->counterType(), CounterOperation::PERIOD);
    EXPECT_EQ(counter()->remoteFunctionName(), "PER");
    EXPECT_EQ(counter()->primaryReading()->ranges()->unit().type(), NumericUnit::SECONDS);

    // Locked, nothing is touched.
    changeAndConfirm([this] { return m_pManager->setDcv(); }, FunctionManager::FN_DCV);
    // The AC volts request is left unconfirmed on purpose, which keeps the manager locked. The
    // lock must be tested before the type is stored, or the type would turn to frequency although
    // the call was refused.
    ASSERT_EQ(m_pManager->setAcv(), MR_PENDING);
    EXPECT_EQ(m_pManager->setFrequencyCounter(), MR_OPERATION_BUSY);
    EXPECT_EQ(counter()->counterType(), CounterOperation::PERIOD);
}

TEST_F(CounterOperationTest, RefusedValuesChangeNothing)
{
    enableCounter();
    struct Case
    {
        char const* name;
        std::function<MRESULT()> set;
        MRESULT result;
    };
    // Enumerators outside the known values give MR_INV_PARAM, plain numbers outside their range
    // give MR_OUTSIDE_LIMITS. NaN has its own row because it compares false with both limits, so a
    // check written as "below the minimum or above the maximum" would let it through.
    const Case cases[] = {
        {"type 2", [this] { return counter()->setCounterType(CounterOperation::COUNTER_TYPE(2)); }, MR_INV_PARAM},
        {"coupling 2", [this] { return counter()->setCoupling(OperationBase::COUPLING(2)); }, MR_INV_PARAM},
        {"path 3", [this] { return counter()->setCounterInputPath(CounterOperation::FC_INPUT_PATH(3)); },
            MR_INV_PARAM},
        {"limit 2",
            [this] { return counter()->setCounterBandwidthLimit(CounterOperation::FC_BANDWIDTH_LIMIT(2)); },
            MR_INV_PARAM},
        {"impedance 2", [this] { return counter()->setCounterZin(CounterOperation::COUNTER_ZIN(2)); }, MR_INV_PARAM},
        {"gate 5", [this] { return counter()->setGateTime(CounterOperation::FREQUENCY_COUNTER_GATE_TIME(5)); },
            MR_INV_PARAM},
        {"7 V", [this] { return counter()->setRearBncThreshold(7.0); }, MR_OUTSIDE_LIMITS},
        {"NaN V", [this] { return counter()->setRearBncThreshold(std::nan("")); }, MR_OUTSIDE_LIMITS},
        {"-201 %", [this] { return counter()->setAcvThreshold(-201.0); }, MR_OUTSIDE_LIMITS},
        {"201 %", [this] { return counter()->setAciThreshold(201.0); }, MR_OUTSIDE_LIMITS},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(), c.result);
    }
    // The ten calls ran on the same counter with no reset between them, so these power-on values
    // also show that no refused call left a partial change behind for the next one.
    EXPECT_TRUE(counter()->isFrequencyCounter());
    EXPECT_TRUE(counter()->isAcCoupling());
    EXPECT_EQ(counter()->counterInputPath(), CounterOperation::PATH_REAR_BNC);
    EXPECT_EQ(counter()->counterBandwidthLimit(), CounterOperation::BANDWIDTH_LIMIT_OFF);
    EXPECT_EQ(counter()->counterZin(), CounterOperation::ZIN_50_OHM);
    EXPECT_EQ(counter()->gateTime(), CounterOperation::GATE_100_MS);
    EXPECT_EQ(counter()->rearBncThreshold(), 0.0);
    EXPECT_EQ(counter()->acvThreshold(), 0.0);
    EXPECT_EQ(counter()->aciThreshold(), 0.0);
    EXPECT_TRUE(m_pInguard->takeEvents().isEmpty());
}

TEST_F(CounterOperationTest, InactiveThresholdIsStoredAndProgrammedOnActivation)
{
    // MR_NO_CHANGE says that nothing was sent, not that the value was dropped: the getter returns
    // 2.0 straight away.
    EXPECT_EQ(counter()->setRearBncThreshold(2.0), MR_NO_CHANGE);
    EXPECT_EQ(counter()->rearBncThreshold(), 2.0);
    EXPECT_EQ(counter()->setCoupling(OperationBase::DC_COUPLING), MR_NO_CHANGE);
    // Nothing reaches the registers while another function is active.
    EXPECT_EQ(registerValue(THRESHOLD_REGISTER), 0);
    EXPECT_EQ(registerValue(CONTROL_REGISTER), 0);

    // Activation is the moment when both registers are written from the stored settings, so the
    // values chosen above must appear without being set again.
    enableCounter();
    EXPECT_EQ(registerValue(THRESHOLD_REGISTER), THRESHOLD_2_V);
    // 50 ohm (2) and DC (4), no bandwidth limit.
    EXPECT_EQ(registerValue(CONTROL_REGISTER), 6);
    EXPECT_EQ(counter()->thresholdAsString(), "2.0V");
}

TEST_F(CounterOperationTest, LeavingTheCounterIdlesTheRearBnc)
{
    enableCounter();
    ASSERT_EQ(counter()->setCounterBandwidthLimit(CounterOperation::BANDWIDTH_LIMIT_ON), MR_PENDING);
    // Bandwidth limit (1) plus 50 ohm (2), with the coupling bit clear for AC: 1 + 2 = 3. Starting
    // from 3 makes the zero expected after leaving the counter the result of a real write.
    ASSERT_EQ(registerValue(CONTROL_REGISTER), 3);
    changeAndConfirm([this] { return m_pManager->setDcv(); }, FunctionManager::FN_DCV);
    EXPECT_EQ(registerValue(THRESHOLD_REGISTER), THRESHOLD_5_V);
    // High impedance, AC, no bandwidth limit.
    EXPECT_EQ(registerValue(CONTROL_REGISTER), 0);
}

TEST_F(CounterOperationTest, AFailedCouplingWriteKeepsTheOldCoupling)
{
    enableCounter();
    Testing::RecordingScreen screen;
    // The screen is attached before the write is made to fail, because the report is awaited
    // through its fatalErrors list.
    InstrumentException::attach(&screen);
    InstrumentException::flushPendingFatalErrors();
    postClearError();
    // Coupling and impedance share this register, so blocking it makes both setters below fail.
    m_registers.makeUnwritable(CONTROL_REGISTER);
    EXPECT_EQ(counter()->setCoupling(OperationBase::DC_COUPLING), Quarl::fgpio::GPIO_FAILURE);
    // The new coupling may be stored only after the register write has succeeded. Stored earlier,
    // it would read DC while the register still held the AC setting.
    EXPECT_TRUE(counter()->isAcCoupling());
    // The failure is reported as well as returned.
    EXPECT_TRUE(waitFor([&] { return !screen.fatalErrors.isEmpty(); }));
    // The screen is a local variable and must be detached before it goes out of scope. The second
    // failure then shows that the error code is returned with no screen attached as well.
    InstrumentException::attach(nullptr);
    EXPECT_EQ(counter()->setCounterZin(CounterOperation::ZIN_HIGH), Quarl::fgpio::GPIO_FAILURE);
    EXPECT_EQ(counter()->counterZin(), CounterOperation::ZIN_50_OHM);
    EXPECT_TRUE(m_pInguard->takeEvents().isEmpty());
}

TEST_F(CounterOperationTest, GateTimeSetsTheDigitsOfBothReadings)
{
    enableCounter();
    QSignalSpy gate(counter(), &CounterOperation::counterGateTimeHardwareChanged);
    // 0.002 s is not a gate time of its own. It is rounded up to the next longer one, 0.01 s,
    // which differs from the 100 ms default and is therefore sent.
    EXPECT_EQ(counter()->setGateTimeFromValue(0.002), MR_PENDING);
    EXPECT_EQ(counter()->gateTime(), CounterOperation::GATE_10_MS);
    EXPECT_EQ(counter()->primaryReading()->ranges()->resolutionAsDigits(), 6);
    // The reading that is not in use gets the same six digits, so a later change between frequency
    // and period finds its resolution already matching the gate time.
    EXPECT_EQ(counter()->inactivePrimaryReading()->ranges()->resolutionAsDigits(), 6);
    ASSERT_EQ(gate.count(), 1);
    // The signal carries the gate time in seconds, not the enumerator and not the 0.002 s that was
    // asked for.
    EXPECT_DOUBLE_EQ(gate.at(0).at(0).toDouble(), 0.01);
    EXPECT_EQ(counter()->setGateTimeFromValue(0.01), MR_NO_CHANGE);

    struct Case
    {
        double seconds;
        CounterOperation::FREQUENCY_COUNTER_GATE_TIME gate;
    };
    // Values between two gates go to the longer one: 0.0005 s gives 1 ms and 0.5 s gives 1 s.
    // Exact values keep their own gate, and anything below the shortest gives 100 µs. NaN, which
    // no comparison matches, ends at the longest gate.
    const Case cases[] = {{0.00005, CounterOperation::GATE_100_US}, {0.0001, CounterOperation::GATE_100_US},
        {0.0005, CounterOperation::GATE_1_MS}, {0.1, CounterOperation::GATE_100_MS},
        {0.5, CounterOperation::GATE_1_S}, {std::nan(""), CounterOperation::GATE_1_S}};
    for (Case const& c : cases)
        EXPECT_EQ(CounterOperation::gateTimeToEnum(c.seconds), c.gate) << c.seconds;

    // A gate time the tables do not know is a failure, reported, never "unchanged".
    Testing::RecordingScreen screen;
    InstrumentException::attach(&screen);
    InstrumentException::flushPendingFatalErrors();
    postClearError();
    EXPECT_EQ(counter()->setResolutionOnGateTimeChanged(CounterOperation::FREQUENCY_COUNTER_GATE_TIME(9)), MR_FAILED);
    // The failed lookup must come before the ranges are touched: the digits are still the six set
    // for 10 ms above.
    EXPECT_EQ(counter()->primaryReading()->ranges()->resolutionAsDigits(), 6);
    EXPECT_TRUE(waitFor([&] { return !screen.fatalErrors.isEmpty(); }));
    // A failed EXPECT does not end the test, and first() needs a non-empty list, so the text is
    // examined only if an error arrived.
    if (!screen.fatalErrors.isEmpty()) {
        EXPECT_TRUE(screen.fatalErrors.first().contains(QStringLiteral("Exception: map::at"))) << screen.fatalErrors.first().toStdString();
    }
    InstrumentException::attach(nullptr);
}

TEST_F(CounterOperationTest, RemoteConfigureTakesTheResolutionAsAGateTime)
{
    // Type, path and threshold are all moved off their defaults first. Only then can the checks
    // tell what reconfigure resets (path and threshold) from what it keeps (the type).
    ASSERT_EQ(counter()->setCounterType(CounterOperation::PERIOD), MR_OK);
    ASSERT_EQ(counter()->setCounterInputPath(CounterOperation::PATH_ACI_SIGNAL), MR_OK);
    ASSERT_EQ(counter()->setAciThreshold(20.0), MR_OK);
    // The second argument is taken as a gate time in seconds and rounded up, so 0.5 gives 1 s.
    // With -1.0 in its place, as below, the gate returns to the default of 100 ms.
    EXPECT_EQ(counter()->reconfigure(-1.0, 0.5), MR_OK);
    EXPECT_EQ(counter()->gateTime(), CounterOperation::GATE_1_S);
    EXPECT_EQ(counter()->counterType(), CounterOperation::PERIOD);
    EXPECT_EQ(counter()->counterInputPath(), CounterOperation::PATH_REAR_BNC);
    EXPECT_EQ(counter()->aciThreshold(), 0.0);
    EXPECT_EQ(counter()->reconfigure(-1.0, -1.0), MR_OK);
    EXPECT_EQ(counter()->gateTime(), CounterOperation::GATE_100_MS);
}

TEST_F(CounterOperationTest, PathsChooseRangesTerminalsAndLevels)
{
    enableCounter();
    // The rear BNC path has no ranging tables, so a caller of rangingTables must be ready for null
    // while this path is chosen.
    EXPECT_EQ(counter()->rangingTables(), nullptr);
    EXPECT_EQ(inputsTerminals(), InputsOperation::TERMINALS_REAR_BNC);
    // On the rear BNC only the rear BNC terminals count.
    EXPECT_EQ(InputsOperation::instance()->validateTerminalRequest(InputsOperation::TERMINALS_FRONT), MR_NOT_SUPPORTED);

    // Choosing a signal path also moves the terminals, here from the rear BNC to the front, and
    // selects the ranging tables of that signal.
    ASSERT_EQ(counter()->setCounterInputPath(CounterOperation::PATH_ACI_SIGNAL), MR_PENDING);
    EXPECT_EQ(counter()->rangingTables(), counter()->aciRangingTables());
    EXPECT_EQ(inputsTerminals(), InputsOperation::TERMINALS_FRONT);
    EXPECT_EQ(counter()->terminalsToIlluminate(InputsOperation::instance()),
        FrontPanelManager::TI_INPUT_LO_TERMINAL | FrontPanelManager::TI_CURRENT_HI_TERMINAL);
    EXPECT_EQ(InputsOperation::instance()->validateTerminalRequest(InputsOperation::TERMINALS_SCAN_DIFFERENCE),
        MR_NOT_SUPPORTED);
    EXPECT_EQ(counter()->rangeTypeFromInputPath(), CounterOperation::FRONT_CURRENT_RANGES);

    // The -30 % belongs to the AC current path alone. After the change to the AC volts path the
    // text is "0%", because that path has a threshold of its own.
    ASSERT_EQ(counter()->setAciThreshold(-30.0), MR_PENDING);
    EXPECT_EQ(counter()->thresholdAsString(), "-30%");
    ASSERT_EQ(counter()->setCounterInputPath(CounterOperation::PATH_ACV_SIGNAL), MR_PENDING);
    EXPECT_EQ(counter()->terminalsToIlluminate(InputsOperation::instance()),
        FrontPanelManager::TI_INPUT_LO_TERMINAL | FrontPanelManager::TI_INPUT_HI_TERMINAL);
    // The same scan request was refused on the current path: whether a scan difference is allowed
    // depends on the input path, not on the counter being active.
    EXPECT_EQ(InputsOperation::instance()->validateTerminalRequest(InputsOperation::TERMINALS_SCAN_DIFFERENCE), MR_OK);
    EXPECT_EQ(counter()->thresholdAsString(), "0%");
}

TEST_F(CounterOperationTest, ResetCountsTheAcVoltsSignalOnlyUnderThe3458CommandSetInRemote)
{
    Testing::RemoteEmulation emulation(RemotePorts::EMULATION_3458);
    // The current path is neither of the two possible reset results, so each outcome below can
    // only come from the reset itself. The emulation is in force for both resets; only the remote
    // state differs.
    ASSERT_EQ(counter()->setCounterInputPath(CounterOperation::PATH_ACI_SIGNAL), MR_OK);
    counter()->setPowerCycleDefaults(false);
    EXPECT_EQ(counter()->counterInputPath(), CounterOperation::PATH_REAR_BNC) << "only in remote";

    m_pManager->performRemoteChange(true, false);
    counter()->setPowerCycleDefaults(false);
    EXPECT_EQ(counter()->counterInputPath(), CounterOperation::PATH_ACV_SIGNAL);
    EXPECT_EQ(counter()->gateTime(), CounterOperation::GATE_100_MS);
    EXPECT_TRUE(counter()->isFrequencyCounter());
    // The settings list is made once.
    EXPECT_NE(counter()->settingsAdapter(), nullptr);
    EXPECT_EQ(counter()->settingsAdapter(), counter()->settingsAdapter());
}
