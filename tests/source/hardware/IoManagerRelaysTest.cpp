#include "IoManagerFixture.h"

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "setup/TriggerOutput.h"
#include "setup/TriggerSettings.h"
#include "setup/TriggerSetupOperation.h"

using namespace Kestrune;
using Testing::commandBytes;

namespace {

// The I/O manager with the model whose settings it relays: the function
// manager's operations and the trigger output live on the test thread.
class IoManagerRelays : public Testing::IoManagerTest
{
protected:
    void SetUp() override
    {
        IoManagerTest::SetUp();
        FunctionManager::m_pInstance = &functions;
        IoManager::m_pInstance = io;
        TriggerOutput::m_pInstance = &triggerOutput;
        startThread();
        functions.initialize();
        QMetaObject::invokeMethod(io, &IoManager::onContinueInitialization, Qt::QueuedConnection);
        ASSERT_TRUE(waitFor([this] { return completed == 1; }));
    }

    void TearDown() override
    {
        IoManagerTest::TearDown();
        FunctionManager::m_pInstance = nullptr;
        IoManager::m_pInstance = nullptr;
        TriggerOutput::m_pInstance = nullptr;
    }

    TriggerSetupOperation* triggerSetup() const
    {
        return static_cast<TriggerSetupOperation*>(functions.secondaryOperation(FunctionManager::SUB_FN_TRIGGER_SETUP));
    }

    // True once the inguard's latest commands are one list of `commands`.
    bool lastListIs(QVector<QByteArray> const& commands)
    {
        const QVector<QByteArray> expected = QVector<QByteArray>{commandBytes(SEND_BEGIN_TOKEN)} + commands
            + QVector<QByteArray>{commandBytes(SEND_END_TOKEN)};
        return waitFor([&] {
            const QVector<InGuardMessage> all = received();
            if (all.size() < expected.size())
                return false;
            QVector<QByteArray> tail;
            for (InGuardMessage const& message : all.mid(all.size() - expected.size()))
                tail.append(message.bytes());
            return tail == expected;
        });
    }

    FunctionManager functions;
    TriggerOutput triggerOutput;
};

} // namespace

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
