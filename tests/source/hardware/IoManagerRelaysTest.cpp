#include "IoManagerFixture.h"

#include "InputsOperation.h"
#include "setup/TriggerSettings.h"

using namespace Kestrune;
using Testing::commandBytes;

using Testing::IoManagerRelays;

TEST_F(IoManagerRelays, EventSourceGoesOutWithItsLayer)
{
    TriggerSettings* pArm1 = triggerSetup()->layerSettings(TriggerSettings::ARM_1_LAYER);
    // Hold has no inguard source of its own: it is posted as 0.
    ASSERT_EQ(pArm1->setEventSource(TriggerSettings::EVENT_HOLD), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(TRIGGER_LAYER_SELECT, 1), commandBytes(TRIGGER_EVENT_SOURCE, 0)}));

    ASSERT_EQ(pArm1->setEventSource(TriggerSettings::EVENT_SYNCHRONOUS), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(TRIGGER_LAYER_SELECT, 1), commandBytes(TRIGGER_EVENT_SOURCE, 128)}));
}

TEST_F(IoManagerRelays, TriggerOutputSelectsItsSignal)
{
    ASSERT_EQ(triggerOutput.setTriggerOutput(TriggerOutput::READING_COMPLETE), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(TRIGGER_OUTPUT_SELECT, 3)}));
    ASSERT_EQ(triggerOutput.setTriggerOutput(TriggerOutput::APERTURE_OPEN), MR_PENDING);
    EXPECT_TRUE(lastListIs({commandBytes(TRIGGER_OUTPUT_SELECT, 5)}));
}

TEST_F(IoManagerRelays, SignalTriggerSettingsUseTheirOwnSelectors)
{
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
    EXPECT_TRUE(lastListIs({}));
}

TEST_F(IoManagerRelays, InputsSelectTerminalsGuardAndDelays)
{
    onIoThread([this] {
        io->onBeginHardwareUpdate();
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
        io->onBeginHardwareUpdate();
        io->onZeroRangingRequested();
        io->onZeroFunctionRequested();
        io->onClearRangeRequested();
        io->onClearFunctionRequested();
        io->onEndHardwareUpdate();
    });
    EXPECT_TRUE(lastListIs({commandBytes(ZERO_REQUEST, 1), commandBytes(ZERO_REQUEST, 2),
                            commandBytes(ZERO_REQUEST, 3), commandBytes(ZERO_REQUEST, 4)}));

    const int before = received().size();
    onIoThread([this] { io->onResynchInguardOnZeroAbort(); });
    EXPECT_TRUE(lastListIs({}));
    EXPECT_EQ(received().size(), before + 2) << "the abort sends an empty list";
}
