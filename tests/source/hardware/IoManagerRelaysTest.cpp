/*
 * Checks that settings made on the model, or passed straight to the I/O manager's slots, reach the
 * simulated inguard as the right command lists. Model setters are called on the test thread and
 * answer MR_PENDING, after which lastListIs waits for the list. Slots of the manager are called
 * through onIoThread, between a begin and an end of a hardware update when several commands must
 * share one list. One test runs the other way and follows an inguard answer back into the trigger
 * setup.
 */
#include "IoManagerFixture.h"

#include "InguardEncoder.h"
#include "InputsOperation.h"
#include "setup/TriggerSettings.h"

using namespace Kestrune;
using Testing::commandBytes;

using Testing::IoManagerRelays;

TEST_F(IoManagerRelays, EventSourceGoesOutWithItsLayer)
{
    // The inguard is told the layer before the source, so both commands must be in one list in
    // this order. Synchronous travels as 128, not as a running number.
    TriggerSettings* pArm1 = triggerSetup()->layerSettings(TriggerSettings::ARM_1_LAYER);
    // Hold has no inguard source of its own: it is posted as 0.
    ASSERT_EQ(pArm1->setEventSource(TriggerSettings::EVENT_HOLD), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(TRIGGER_LAYER_SELECT, 1), commandBytes(TRIGGER_EVENT_SOURCE, 0)}));

    ASSERT_EQ(pArm1->setEventSource(TriggerSettings::EVENT_SYNCHRONOUS), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(TRIGGER_LAYER_SELECT, 1), commandBytes(TRIGGER_EVENT_SOURCE, 128)}));
}

TEST_F(IoManagerRelays, TriggerOutputSelectsItsSignal)
{
    // Successive settings in these tests use different values. The list of the previous step can
    // therefore not satisfy the next check while the new one is still on its way.
    ASSERT_EQ(triggerOutput.setTriggerOutput(TriggerOutput::READING_COMPLETE), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(TRIGGER_OUTPUT_SELECT, 3)}));
    ASSERT_EQ(triggerOutput.setTriggerOutput(TriggerOutput::APERTURE_OPEN), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(TRIGGER_OUTPUT_SELECT, 5)}));
}

TEST_F(IoManagerRelays, SignalTriggerSettingsUseTheirOwnSelectors)
{
    // The selectors are not in the order of the calls: AC coupling is 2 and DC coupling is 1. The
    // level is sent as the value itself, not as a selector.
    ASSERT_EQ(triggerSetup()->setCouplingMode(OperationBase::AC_COUPLING), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(SIGNAL_TRIGGER_COUPLING, 2)}));
    ASSERT_EQ(triggerSetup()->setCouplingMode(OperationBase::DC_COUPLING), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(SIGNAL_TRIGGER_COUPLING, 1)}));
    ASSERT_EQ(triggerSetup()->setSignalLevel(0.25), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(SIGNAL_TRIGGER_LEVEL, 0.25)}));
}

TEST_F(IoManagerRelays, FunctionManagerBracketReachesThePort)
{
    // A resynchronisation is an empty list.
    emit functions.resynchInguard();
    // An empty expectation still needs a begin token directly followed by an end token, so it does
    // not pass on silence.
    EXPECT_TRUE(lastListIs({}));
}

TEST_F(IoManagerRelays, InputsSelectTerminalsGuardAndDelays)
{
    // These slots belong to the manager's thread. Running the whole sequence in one blocking call
    // also means that the list is closed before the check begins.
    onIoThread([this] {
        io->onBeginHardwareUpdate();
        // A later change does not replace an earlier one within the update: both terminal
        // selections go out, as 3 and then 4. The negative rear delay is passed on unchanged.
        io->onTerminalsChanged(InputsOperation::TERMINALS_REAR);
        io->onTerminalsChanged(InputsOperation::TERMINALS_SCAN_DIFFERENCE);
        io->onGuardSelect(InputsOperation::GUARD_ON);
        io->onFrontInputDelayChanged(0.5);
        io->onRearInputDelayChanged(-1.0);
        io->onEndHardwareUpdate();
    });
    EXPECT_TRUE(lastListIs({commandBytes(INPUT_SOURCE_CHANGE_TOKEN, 3), commandBytes(INPUT_SOURCE_CHANGE_TOKEN, 4),
                            commandBytes(GUARD_SELECT, 2), commandBytes(FRONT_INPUT_DELAY, 0.5),
                            commandBytes(REAR_INPUT_DELAY, -1.0)}));
}

TEST_F(IoManagerRelays, ApertureAndInputImpedanceGoOutInOneList)
{
    onIoThread([this] {
        io->onBeginHardwareUpdate();
        io->onApertureTimeChanged(0.2);
        // The three impedance settings map to 2, 3 and 1 in this order, and all three stay in the
        // list although each overrides the one before.
        io->onInputImpedance(InputImpedanceSettings::TEN_MEGAOHM);
        io->onInputImpedance(InputImpedanceSettings::ONE_MEGAOHM);
        io->onInputImpedance(InputImpedanceSettings::AUTO_IMPEDANCE);
        io->onEndHardwareUpdate();
    });
    EXPECT_TRUE(lastListIs({commandBytes(APERTURE_TIME, 0.2), commandBytes(INPUT_IMPEDANCE, 2),
                            commandBytes(INPUT_IMPEDANCE, 3), commandBytes(INPUT_IMPEDANCE, 1)}));
}

TEST_F(IoManagerRelays, ZeroRequestsAndTheirAbort)
{
    onIoThread([this] {
        // The four requests share one command type and differ in its value: zero ranging is 1,
        // zero function 2, clear range 3 and clear function 4.
        io->onBeginHardwareUpdate();
        io->onZeroRangingRequested();
        io->onZeroFunctionRequested();
        io->onClearRangeRequested();
        io->onClearFunctionRequested();
        io->onEndHardwareUpdate();
    });
    EXPECT_TRUE(lastListIs({commandBytes(ZERO_REQUEST, 1), commandBytes(ZERO_REQUEST, 2),
                            commandBytes(ZERO_REQUEST, 3), commandBytes(ZERO_REQUEST, 4)}));

    // Counted once the list above has fully arrived. The later count of before + 2 then covers
    // just the begin and end tokens, which shows that no other command came with the abort.
    const int before = received().size();
    onIoThread([this] { io->onResynchInguardOnZeroAbort(); });
    EXPECT_TRUE(lastListIs({}));
    EXPECT_EQ(received().size(), before + 2) << "the abort sends an empty list";
}

// The inguard's run/stop answer travels port -> I/O manager -> trigger setup,
// so the stored continuous initiation follows what the inguard does.
TEST_F(IoManagerRelays, TheInguardsRunStopStateReachesTheTriggerSetup)
{
    TriggerSetupOperation* pSetup = triggerSetup();
    // The stored mode may already be on, in which case nothing changes. Both answers leave it on,
    // which is the starting point the test needs.
    const MRESULT on = pSetup->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_ON);
    ASSERT_TRUE(on == MR_PENDING || on == MR_NO_CHANGE);
    // State 6: continuous initiation stopped.
    inguardSays(simulation::InguardEncoder::word(TRIGGER_LIVE_RESPONSE, 6));
    // The answer crosses from the manager's thread to the test thread, so the stored mode changes
    // some time later, while events are processed.
    ASSERT_TRUE(waitFor([&] { return pSetup->initiateContinuousMode() == TriggerSetupOperation::CONTINUOUS_OFF; }));

    EXPECT_EQ(pSetup->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_ON), MR_PENDING)
        << "not 'no change': the inguard stopped";
    // Value 2 switches continuous initiation on. It is sent because the stored mode had become
    // off; had it still read on, the setter would have had nothing to change.
    EXPECT_TRUE(lastListIs({commandBytes(INITIATE_CONTINUOUS, 2)}));
}

// Each trigger setting, set through its operation, reaches the inguard as
// its own list.
TEST_F(IoManagerRelays, TriggerSettersReachTheInguard)
{
    // The rows run in order on the same operations, and each must be a real change to answer
    // MR_PENDING. That is why "continuous on" comes after "continuous off", which leaves the
    // stored mode at off.
    TriggerSetupOperation* pSetup = triggerSetup();
    TriggerSettings* pArm1 = pSetup->layerSettings(TriggerSettings::ARM_1_LAYER);
    const QByteArray arm1 = commandBytes(TRIGGER_LAYER_SELECT, 1);
    root.write(QStringLiteral("/dev/fgpio7"), QByteArray()); // the trigger input's threshold register
    // Preparation for the table, not a row of it: the mode may already be manual, so "no change"
    // is accepted here as well.
    const MRESULT manual = pArm1->setTriggerAutoHoldoff(TriggerSettings::HOLDOFF_MANUAL);
    ASSERT_TRUE(manual == MR_PENDING || manual == MR_NO_CHANGE);
    const struct
    {
        char const* name;
        // The setters capture the two pointers by value and run later, in the loop, not while the
        // table is built.
        std::function<MRESULT()> set;
        QVector<QByteArray> list;
    } rows[] = {
        {"layer count", [=] { return pArm1->setMeasurementCount(5); }, {arm1, commandBytes(TRIGGER_LAYER_COUNT, 5)}},
        {"event count", [=] { return pArm1->setEventCount(3); }, {arm1, commandBytes(TRIGGER_LAYER_EVENT_COUNT, 3)}},
        {"timer", [=] { return pArm1->setTimer(0.5); }, {arm1, commandBytes(TRIGGER_LAYER_TIMER, 0.5)}},
        {"delay", [=] { return pArm1->setDelay(0.25); }, {arm1, commandBytes(TRIGGER_LAYER_DELAY, 0.25)}},
        {"holdoff", [=] { return pArm1->setTriggerEventHoldoff(0.125); },
         {arm1, commandBytes(TRIGGER_LAYER_HOLDOFF, 0.125)}},
        {"external edge", [=] { return pSetup->setTriggerExternalEdge(TriggerSetupOperation::BIPOLAR_POSITIVE); },
         {commandBytes(EXTERNAL_TRIGGER_EDGE, 1)}},
        {"trigger model", [=] { return pSetup->setTriggerModel(TriggerSetupOperation::MODEL_4470_2); },
         {commandBytes(TRIGGER_MODEL_SELECT, 2)}},
        {"continuous off",
         [=] { return pSetup->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_OFF); },
         {commandBytes(INITIATE_CONTINUOUS, 1)}},
        {"continuous on", [=] { return pSetup->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_ON); },
         {commandBytes(INITIATE_CONTINUOUS, 2)}},
    };
    for (auto const& row : rows) {
        // Adds the row's name to a failure message, since all rows share the same two checks.
        SCOPED_TRACE(row.name);
        // A setter that does not answer MR_PENDING ends the test, because no new list would
        // follow. A wrong list is reported and the next row still runs.
        ASSERT_EQ(row.set(), MR_PENDING);
        EXPECT_TRUE(lastListIs(row.list));
    }
}
