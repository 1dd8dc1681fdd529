/*
 * Drives a FunctionManager through function changes, resets and remote control, and checks result
 * codes, locks, signals and the events that the recording inguard collects. A setter that starts a
 * change returns MR_PENDING and holds the change lock; the new function becomes active in a later
 * turn of the event loop, and the lock goes once the inguard's completion has been played. Tests
 * therefore wait for the function first and complete its transaction afterwards, by hand or
 * through changeAndConfirm(). HighSpeed, AccessControl, Capabilities and FrontPanelManager are
 * reached through static access and share their state with the manager under test.
 * RemoteChangeTest adds an I/O manager and remote ports, so that entering remote can depend on the
 * command set.
 */
#include "FunctionManagerFixture.h"

#include "IoManager.h"
#include "setup/RemotePorts.h"
#include "setup/TriggerSetupOperation.h"
#include "support/Passcodes.h"
#include "support/RecordingRemoteSide.h"

#include <QSignalSpy>

using namespace Kestrune;
using Testing::FunctionManagerTest;

using Testing::FACTORY_PASSCODE;
using Testing::USER_PASSCODE;

TEST_F(FunctionManagerTest, PowerOnEstablishesDcvAsTheLastFunction)
{
    // The last function is already set before any change was made, so gotoLastPrimaryFunction()
    // has a destination from the start.
    EXPECT_EQ(m_pManager->activePrimaryFunction(), FunctionManager::FN_DCV);
    EXPECT_EQ(m_pManager->lastPrimaryFunction(), FunctionManager::FN_DCV);
    EXPECT_TRUE(m_pManager->primaryOperation(FunctionManager::FN_DCV)->isEnabled());
    EXPECT_FALSE(m_pManager->isFunctionInterfaceLocked());
}

TEST_F(FunctionManagerTest, HighSpeedFollowsTheFunctionAndRemoteControl)
{
    HighSpeed* pHighSpeed = HighSpeed::instance();
    // Raises the flags from HS_NOT_TRUE_OHMS up to, but not including, HS_REMOTE_CONTROL. That
    // last condition is left to performRemoteChange(), which is why high speed is still off after
    // the loop.
    for (int flag = HighSpeed::HS_NOT_TRUE_OHMS; flag < HighSpeed::HS_REMOTE_CONTROL; ++flag)
        pHighSpeed->set(HighSpeed::HIGHSPEED_FLAG(flag), true);
    EXPECT_FALSE(pHighSpeed->isHighSpeedActivated());

    m_pManager->performRemoteChange(true, false);
    EXPECT_TRUE(pHighSpeed->isHighSpeedActivated());

    // Capacitance is not a high-speed function and digitize is, so the state drops and returns
    // while remote control stays on throughout.
    changeAndConfirm([this] { return m_pManager->setCapacitance(); }, FunctionManager::FN_CAPACITANCE);
    EXPECT_FALSE(pHighSpeed->isHighSpeedActivated());
    changeAndConfirm([this] { return m_pManager->setDigitize(); }, FunctionManager::FN_DIGITIZE);
    EXPECT_TRUE(pHighSpeed->isHighSpeedActivated());

    // Digitize is still active here, so the loss of high speed can come from remote control alone.
    m_pManager->performRemoteChange(false, false);
    EXPECT_FALSE(pHighSpeed->isHighSpeedActivated());
}

TEST_F(FunctionManagerTest, FunctionChangeLocksUntilTheInguardConfirms)
{
    // The spy is connected before the change starts, so it also catches a report made inside
    // setAcv() itself.
    QSignalSpy changed(m_pManager, &FunctionManager::primaryFunctionChanged);

    EXPECT_EQ(m_pManager->setAcv(), MR_PENDING);
    // The lock, the key lock and the disabling of the old function all happen inside setAcv(),
    // before the event loop has run. A second request made right after the call already meets
    // them.
    EXPECT_TRUE(m_pManager->isFunctionInterfaceLocked());
    EXPECT_TRUE(FrontPanelManager::areFrontPanelKeysLocked());
    EXPECT_FALSE(m_pManager->primaryOperation(FunctionManager::FN_DCV)->isEnabled());

    // Every way of changing answers busy while the change is in progress.
    EXPECT_EQ(m_pManager->setDci(), MR_OPERATION_BUSY);
    EXPECT_EQ(m_pManager->setTwoWireOhms(), MR_OPERATION_BUSY);
    EXPECT_EQ(m_pManager->gotoLastPrimaryFunction(), MR_OPERATION_BUSY);
    // The lock covers secondary operations as well, although setMath() does not wait for the
    // inguard and otherwise finishes with MR_OK.
    EXPECT_EQ(m_pManager->setMath(), MR_OPERATION_BUSY);
    EXPECT_EQ(m_pManager->reset(false), MR_OPERATION_BUSY);

    // The new function is enabled in a later turn of the loop and sends itself.
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_ACV; }));
    // The function goes out ahead of its range, and both lie between one begin and one end. One
    // transaction means that one completion releases the lock.
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "function 2", "range 6", "end"}));
    // The new function being active is not enough for another change: the lock stays until the
    // inguard has answered.
    EXPECT_EQ(m_pManager->setDci(), MR_OPERATION_BUSY);

    // transactionComplete -> front panel -> unlockFunction -> unlocked.
    m_pInguard->completeTransaction();
    // The unlock travels through queued signals, so it has to be waited for; checking straight
    // after completeTransaction() would be too early.
    ASSERT_TRUE(waitFor([this] { return !m_pManager->isFunctionInterfaceLocked(); }));
    EXPECT_FALSE(FrontPanelManager::areFrontPanelKeysLocked());
    EXPECT_EQ(m_pManager->lastPrimaryFunction(), FunctionManager::FN_ACV);
    EXPECT_FALSE(HighSpeed::instance()->isHighSpeedActivated());
    // The last report is the one that counts. How many are made during a change is left open.
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).value<FunctionManager::FUNCTION>(), FunctionManager::FN_ACV);

    // The released lock must accept a new change, not merely read as unlocked.
    EXPECT_EQ(m_pManager->setDci(), MR_PENDING);
}

TEST_F(FunctionManagerTest, RemoteFunctionNameIsTheActiveFunctions)
{
    EXPECT_EQ(m_pManager->remoteFunctionName(), "VOLT");
    // The change is deliberately left unconfirmed. The name follows the active function, so it is
    // right as soon as ACV is enabled, while the lock is still held.
    ASSERT_EQ(m_pManager->setAcv(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_ACV; }));
    EXPECT_EQ(m_pManager->remoteFunctionName(), "VOLT:AC");
}

TEST_F(FunctionManagerTest, SelectingTheActiveFunctionAgainChangesNothing)
{
    QSignalSpy changed(m_pManager, &FunctionManager::primaryFunctionChanged);
    // Reselecting the active function reports it once more to listeners but sends nothing. It must
    // not lock either, because without a transaction no completion would come to release the lock.
    EXPECT_EQ(m_pManager->setDcv(), MR_NO_CHANGE);
    EXPECT_FALSE(m_pManager->isFunctionInterfaceLocked());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<FunctionManager::FUNCTION>(), FunctionManager::FN_DCV);
    EXPECT_TRUE(m_pInguard->takeEvents().isEmpty());
}

TEST_F(FunctionManagerTest, ModelDependantFunctionsNeedThe6170A)
{
    // The model is looked at when a setter is called, so switching it after power-on takes effect
    // at once.
    Capabilities::instance()->setModelNumberAsEnumeration(Capabilities::MODEL_6130A);
    const std::function<MRESULT()> setters[] = {
        [this] { return m_pManager->setCapacitance(); },
        [this] { return m_pManager->setRfSensor(); },
        [this] { return m_pManager->setDciShunt(); },
        [this] { return m_pManager->setAciShunt(); },
    };
    // The refusal comes before the lock is taken and before DC volts is left, so there is nothing
    // to undo afterwards.
    for (auto const& setter : setters) {
        EXPECT_EQ(setter(), MR_NOT_SUPPORTED);
        EXPECT_FALSE(m_pManager->isFunctionInterfaceLocked());
        EXPECT_EQ(m_pManager->activePrimaryFunction(), FunctionManager::FN_DCV);
    }

    // The same setter works again on the other model, which shows that the model caused the
    // refusal and that the refused calls left no lock behind.
    Capabilities::instance()->setModelNumberAsEnumeration(Capabilities::MODEL_6170A);
    changeAndConfirm([this] { return m_pManager->setCapacitance(); }, FunctionManager::FN_CAPACITANCE);
}

TEST_F(FunctionManagerTest, AdjustmentIsNotTheLastFunction)
{
    knowPasscodes();
    changeAndConfirm([this] { return m_pManager->setAci(); }, FunctionManager::FN_ACI);

    // The entry carries two results. With a wrong passcode no function change is attempted, so
    // functionChangeResult stays MR_OK; a caller has to look at accessResult before taking that as
    // success.
    const FunctionManager::ADJUST_ENTRY refused = m_pManager->setAdjust(QStringLiteral("0000"));
    EXPECT_EQ(refused.accessResult, -31747);
    EXPECT_EQ(refused.functionChangeResult, MR_OK);
    EXPECT_FALSE(m_pManager->isFunctionInterfaceLocked());

    // Declared outside the lambda because changeAndConfirm() takes a plain MRESULT. The lambda
    // fills it by reference, which keeps the access fields for the checks below.
    FunctionManager::ADJUST_ENTRY entry;
    changeAndConfirm([&] {
        entry = m_pManager->setAdjust(FACTORY_PASSCODE);
        return entry.functionChangeResult;
    }, FunctionManager::FN_ADJUST);
    EXPECT_EQ(entry.accessResult, MR_OK);
    EXPECT_TRUE(entry.isFactoryAccessEnabled);
    // Adjustment is not remembered as the last function. ACI stays there, and this is where
    // resetAdjust() returns to.
    EXPECT_EQ(m_pManager->lastPrimaryFunction(), FunctionManager::FN_ACI);

    changeAndConfirm([this] { return m_pManager->resetAdjust().functionChangeResult; }, FunctionManager::FN_ACI);
    EXPECT_TRUE(AccessControl::instance()->isAccessDisabled());
    // Adjustment has been left by now, so a second resetAdjust() is refused through accessResult.
    EXPECT_EQ(m_pManager->resetAdjust().accessResult, MR_ADJUST_NOT_ACTIVATED);
}

TEST_F(FunctionManagerTest, RefusedAdjustmentEntryLeavesAccessAsItWas)
{
    knowPasscodes();
    AccessControl* pAccess = AccessControl::instance();

    // The passcode passes but the function change is refused: no access is left behind.
    ASSERT_EQ(m_pManager->setAci(), MR_PENDING);
    // The passcode is checked first and passes, then the pending ACI change makes the function
    // change busy. The access just granted has to be taken back, or factory access would be open
    // outside adjustment.
    FunctionManager::ADJUST_ENTRY entry = m_pManager->setAdjust(FACTORY_PASSCODE);
    EXPECT_EQ(entry.accessResult, MR_OK);
    EXPECT_EQ(entry.functionChangeResult, MR_OPERATION_BUSY);
    EXPECT_TRUE(pAccess->isAccessDisabled());
    EXPECT_EQ(pAccess->checkFactoryAccess(), AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED);
    // This change was started without changeAndConfirm(), so its two halves are played here.
    // Without them the lock would stay and the next setAdjust() would be busy as well.
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_ACI; }));
    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([this] { return !m_pManager->isFunctionInterfaceLocked(); }));

    // In adjustment with user access, a refused factory entry keeps the user level.
    changeAndConfirm([this] { return m_pManager->setAdjust(USER_PASSCODE).functionChangeResult; },
        FunctionManager::FN_ADJUST);
    // Takes the lock directly, which makes the next entry busy with no transaction in flight.
    m_pManager->lockFunctionChanges();
    entry = m_pManager->setAdjust(FACTORY_PASSCODE);
    EXPECT_EQ(entry.functionChangeResult, MR_OPERATION_BUSY);
    // Access goes back to the level held before the call, which is user level here and was none in
    // the first half of the test.
    EXPECT_TRUE(pAccess->isUserAccessEnabled());

    // A wrong passcode drops access altogether.
    m_pManager->unlockFunctionChanges();
    EXPECT_EQ(m_pManager->setAdjust(QStringLiteral("0000")).accessResult, -31747);
    EXPECT_TRUE(pAccess->isAccessDisabled());
}

TEST_F(FunctionManagerTest, ChoosingAnotherFunctionEndsAdjustmentAccess)
{
    knowPasscodes();
    changeAndConfirm([this] { return m_pManager->setAdjust(USER_PASSCODE).functionChangeResult; },
        FunctionManager::FN_ADJUST);
    EXPECT_FALSE(AccessControl::instance()->isAccessDisabled());
    // Leaves adjustment through an ordinary setter instead of resetAdjust(). Access must end on
    // this path too, or it would outlive the function it was granted for.
    changeAndConfirm([this] { return m_pManager->setOhms(); }, FunctionManager::FN_OHMS);
    EXPECT_TRUE(AccessControl::instance()->isAccessDisabled());
}

TEST_F(FunctionManagerTest, EnteringAdjustmentInRemoteOpensTheInstrumentSetup)
{
    knowPasscodes();
    // Remote has to be on before adjustment is entered, since the setup is opened as part of the
    // entry.
    m_pManager->performRemoteChange(true, false);
    changeAndConfirm([this] { return m_pManager->setAdjust(USER_PASSCODE).functionChangeResult; },
        FunctionManager::FN_ADJUST);
    EXPECT_EQ(m_pManager->activeSecondaryFunction(), FunctionManager::SUB_FN_SETUP);
    EXPECT_TRUE(m_pManager->secondaryOperation(FunctionManager::SUB_FN_SETUP)->isEnabled());
}

TEST_F(FunctionManagerTest, RemoteResetDuringAdjustmentEndsInDcv)
{
    knowPasscodes();
    changeAndConfirm([this] { return m_pManager->setAdjust(USER_PASSCODE).functionChangeResult; },
        FunctionManager::FN_ADJUST);
    // Gives the reset a secondary operation to close.
    ASSERT_EQ(m_pManager->setMath(), MR_OK);
    // Drops the events from entering adjustment, so that the list compared below holds those of
    // the reset alone.
    m_pInguard->takeEvents();

    EXPECT_EQ(m_pManager->reset(true), MR_PENDING);
    EXPECT_TRUE(AccessControl::instance()->isAccessDisabled());
    // Between the reset and the next turn of the loop no function is active at all. Code running
    // in that gap gets FN_NONE, for which primaryOperation() returns null.
    EXPECT_EQ(m_pManager->activePrimaryFunction(), FunctionManager::FN_NONE);
    EXPECT_EQ(m_pManager->activeSecondaryFunction(), FunctionManager::SUB_FN_NONE);
    EXPECT_FALSE(m_pManager->secondaryOperation(FunctionManager::SUB_FN_MATH)->isEnabled());
    for (int fn = 0; fn < FunctionManager::PRIMARY_FUNCTION_COUNT; ++fn)
        EXPECT_FALSE(m_pManager->primaryOperation(FunctionManager::FUNCTION(fn))->isEnabled()) << fn;

    // The reset does not lock; DCV comes back in the next turn.
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_DCV; }));
    // Leaving adjustment deselects its point in a transaction of its own;
    // outside the 3458A command set a reset ranges manually, on 1050 V.
    EXPECT_EQ(m_pInguard->takeEvents(),
        QStringList({"begin", "end", "begin", "function 0", "range 6", "end"}));
    EXPECT_EQ(m_pManager->lastPrimaryFunction(), FunctionManager::FN_DCV);
}

// A reset brings DC volts back in a later turn; a function chosen before that
// turn comes after it. The one before is left, or the next change to it would
// find it enabled, send nothing and keep the change lock for ever.
TEST_F(FunctionManagerTest, AFunctionCompletedAfterAResetLeavesDcvBehind)
{
    changeAndConfirm([this] { return m_pManager->setAcv(); }, FunctionManager::FN_ACV);
    ASSERT_EQ(m_pManager->reset(true), MR_PENDING);
    // Called before the loop has run, so the DC volts of the reset is still queued and ACV is
    // still the last function. The result is MR_OK here, not MR_PENDING as for an ordinary change
    // back.
    EXPECT_EQ(m_pManager->gotoLastPrimaryFunction(), MR_OK);
    // Waits for ACV to be enabled as well as active, because the loop below reads the enabled
    // state of the operations.
    ASSERT_TRUE(waitFor([this] {
        return m_pManager->activePrimaryFunction() == FunctionManager::FN_ACV
            && m_pManager->primaryOperation(FunctionManager::FN_ACV)->isEnabled();
    }));
    // Exactly one operation may be enabled. For FN_DCV the comparison expects false, which fails
    // if the queued DC volts was left on.
    for (int fn = 0; fn < FunctionManager::PRIMARY_FUNCTION_COUNT; ++fn)
        EXPECT_EQ(m_pManager->primaryOperation(FunctionManager::FUNCTION(fn))->isEnabled(), fn == FunctionManager::FN_ACV)
            << fn;
    // Clears both sets of events, so that those of the following change stand alone.
    m_pInguard->takeEvents();
    // The port confirms the transactions of the reset's DC volts and of the
    // function restored, each its own.
    m_pInguard->completeTransaction();
    m_pInguard->completeTransaction();

    changeAndConfirm([this] { return m_pManager->setDcv(); }, FunctionManager::FN_DCV);
    EXPECT_FALSE(m_pManager->isFunctionInterfaceLocked());
}

TEST_F(FunctionManagerTest, GotoLastPrimaryFunction)
{
    // Self-test, like adjustment, does not become the last function, so DC volts remains the place
    // to return to.
    changeAndConfirm([this] { return m_pManager->setSelfTest(); }, FunctionManager::FN_SELF_TEST);
    EXPECT_EQ(m_pManager->lastPrimaryFunction(), FunctionManager::FN_DCV);
    changeAndConfirm([this] { return m_pManager->gotoLastPrimaryFunction(); }, FunctionManager::FN_DCV);

    // Already there: the function is reported again and nothing locks.
    EXPECT_EQ(m_pManager->gotoLastPrimaryFunction(), MR_OK);
    EXPECT_FALSE(m_pManager->isFunctionInterfaceLocked());
}

TEST_F(FunctionManagerTest, SecondaryOperationsReplaceEachOther)
{
    SecondaryOperation* pInputs = m_pManager->secondaryOperation(FunctionManager::SUB_FN_INPUTS);
    SecondaryOperation* pAnalyze = m_pManager->secondaryOperation(FunctionManager::SUB_FN_ANALYZE);
    // Secondary operations switch within the call: the result is MR_OK, and neither a wait nor a
    // confirmation is needed.
    EXPECT_EQ(m_pManager->setInputs(), MR_OK);
    EXPECT_EQ(m_pManager->setInputs(), MR_NO_CHANGE);
    // Selecting one secondary operation disables the one before it, so at most one of these two is
    // enabled at a time.
    EXPECT_EQ(m_pManager->setAnalyze(), MR_OK);
    EXPECT_FALSE(pInputs->isEnabled());
    EXPECT_TRUE(pAnalyze->isEnabled());
    EXPECT_EQ(m_pManager->activeSecondaryOperation(), pAnalyze);
    m_pManager->resetSecondary();
    EXPECT_FALSE(pAnalyze->isEnabled());
    // With no secondary operation selected the getter returns null, which callers have to allow
    // for.
    EXPECT_EQ(m_pManager->activeSecondaryOperation(), nullptr);
}

TEST_F(FunctionManagerTest, OperationListsFollowTheEnumerations)
{
    // The enumeration value is the position in the operation list. An operation put in at another
    // place than its enumerator would be handed out for the wrong function, and this loop would
    // catch it.
    for (int fn = 0; fn < FunctionManager::PRIMARY_FUNCTION_COUNT; ++fn)
        EXPECT_EQ(m_pManager->primaryOperation(FunctionManager::FUNCTION(fn))->functionAsIndex(), fn);
    for (int fn = 0; fn < FunctionManager::SECONDARY_FUNCTION_COUNT; ++fn) {
        EXPECT_EQ(m_pManager->secondaryOperation(FunctionManager::SUB_FUNCTION(fn))->activeSecondaryFunction(),
            fn);
    }
    // Values without an operation give null instead of a read outside the list.
    EXPECT_EQ(m_pManager->primaryOperation(FunctionManager::FN_NONE), nullptr);
    EXPECT_EQ(m_pManager->primaryOperation(FunctionManager::FUNCTION(15)), nullptr);
    EXPECT_EQ(m_pManager->secondaryOperation(FunctionManager::SUB_FUNCTION(8)), nullptr);
}

// These queries are static, so the test needs no manager and does without the fixture.
TEST(FunctionManagerQueries, TitlesAndFunctionClasses)
{
    EXPECT_EQ(FunctionManager::primaryTitle(FunctionManager::FN_COUNTER), STR_FUNCTION_TITLE_FREQUENCY_COUNTER);
    EXPECT_EQ(FunctionManager::primaryTitle(FunctionManager::FN_ADJUST), STR_FUNCTION_TITLE_CALIBRATION);
    EXPECT_EQ(FunctionManager::primaryTitle(FunctionManager::FN_NONE), STR_NULL);
    // primaryTitle() yields a string identifier, while this call yields the text for display.
    EXPECT_EQ(FunctionManager::translatedPrimaryTitle(FunctionManager::FN_SELF_TEST), QStringLiteral("Selftest"));
    EXPECT_TRUE(FunctionManager::isHighSpeedFunction(FunctionManager::FN_DIGITIZE));
    EXPECT_FALSE(FunctionManager::isHighSpeedFunction(FunctionManager::FN_CAPACITANCE));
    // FN_NONE has an answer too, so the query can be made while a reset has left no function
    // active.
    EXPECT_FALSE(FunctionManager::isHighSpeedFunction(FunctionManager::FN_NONE));
}

TEST_F(FunctionManagerTest, MathIsUnavailableForDigitizeAdjustAndSelfTest)
{
    EXPECT_TRUE(m_pManager->isMathAvailable());
    changeAndConfirm([this] { return m_pManager->setDigitize(); }, FunctionManager::FN_DIGITIZE);
    EXPECT_FALSE(m_pManager->isMathAvailable());
    // Availability is a property of the active function: choosing PRT after digitize is enough to
    // bring math back.
    changeAndConfirm([this] { return m_pManager->setPrt(); }, FunctionManager::FN_PRT);
    EXPECT_TRUE(m_pManager->isMathAvailable());
}

TEST_F(FunctionManagerTest, RemoteControlLocksTheKeysAndLocalFreesThem)
{
    QSignalSpy remote(m_pManager, &FunctionManager::underRemoteControl);
    QSignalSpy local(m_pManager, &FunctionManager::underLocalControl);

    // The result is the new state: true once in remote, false after the return to local below.
    EXPECT_TRUE(m_pManager->performRemoteChange(true, true));
    EXPECT_TRUE(m_pManager->isInRemote());
    EXPECT_TRUE(FrontPanelManager::isRemoteKeylockoutActive());
    // The signal has been emitted by the time the call returns, so the count is read without a
    // wait.
    ASSERT_EQ(remote.count(), 1);
    EXPECT_TRUE(remote.at(0).at(0).toBool());

    // In remote a function change leaves the keys to remote control, and the
    // unlock keeps them locked for remote.
    changeAndConfirm([this] { return m_pManager->setDci(); }, FunctionManager::FN_DCI);
    EXPECT_TRUE(FrontPanelManager::isRemoteKeylockoutActive());

    EXPECT_FALSE(m_pManager->performRemoteChange(false, false));
    EXPECT_FALSE(m_pManager->isInRemote());
    // Going local has to free the keys in both respects, the remote lockout and the general key
    // lock; one left set would keep the front panel dead.
    EXPECT_FALSE(FrontPanelManager::isRemoteKeylockoutActive());
    EXPECT_FALSE(FrontPanelManager::areFrontPanelKeysLocked());
    EXPECT_EQ(local.count(), 1);
}

namespace {

// The I/O manager, not started, and the remote ports with a chosen command set.
class RemoteChangeTest : public FunctionManagerTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the static pointers are set afterwards, so the manager is
        // initialised without these two objects.
        FunctionManagerTest::SetUp();
        IoManager::m_pInstance = &m_io;
        m_ports.setRemoteSide(&m_remoteSide);
        RemotePorts::m_pInstance = &m_ports;
    }
    void TearDown() override
    {
        // The pointers refer to members of this fixture and are cleared before it is destroyed.
        // Left in place, they would dangle in the next test.
        RemotePorts::m_pInstance = nullptr;
        IoManager::m_pInstance = nullptr;
        FunctionManagerTest::TearDown();
    }
    void useCommandSet(RemotePorts::REMOTE_EMULATION emulation)
    {
        // The remote side holds the emulation, and the ports take it over when they go to their
        // power-cycle defaults; the order of these two lines matters.
        m_remoteSide.m_emulation = emulation;
        m_ports.setPowerCycleDefaults(false);
        // A failed ASSERT in a helper ends the helper alone, so the calling test would carry on.
        ASSERT_EQ(m_ports.emulation(), emulation);
    }
    TriggerSetupOperation* triggerSetup() const
    {
        // Gives null if the operation in that slot is of another class.
        return qobject_cast<TriggerSetupOperation*>(
            m_pManager->secondaryOperation(FunctionManager::SUB_FN_TRIGGER_SETUP));
    }

    IoManager m_io;
    // Declared before the ports that hold a pointer to it, and so destroyed after them.
    Testing::RecordingRemoteSide m_remoteSide;
    RemotePorts m_ports;
};

} // namespace

TEST_F(RemoteChangeTest, EnteringRemoteSetsTheTriggerAndTheReadingFormatOfTheCommandSet)
{
    struct Case
    {
        RemotePorts::REMOTE_EMULATION emulation;
        // The mode as the I/O manager reports it, listed separately from the remote ports' own
        // enumeration.
        int ioEmulationMode;
        TriggerSetupOperation::INITIATE_CONTINUOUS_MODE continuous;
        bool resets;
    };
    const Case cases[] = {
        {RemotePorts::EMULATION_NONE, 0, TriggerSetupOperation::CONTINUOUS_OFF, false},
        {RemotePorts::EMULATION_4470, 2, TriggerSetupOperation::CONTINUOUS_OFF, true},
        {RemotePorts::EMULATION_3458, 1, TriggerSetupOperation::CONTINUOUS_ON, true},
    };
    // The cases share one manager, so each pass has to end in local control, in DC volts and
    // unlocked before the next one begins.
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.emulation));
        useCommandSet(c.emulation);
        // Start from the other mode, so that entering remote must set it.
        ASSERT_GE(triggerSetup()->setInitiateContinuousMode(c.continuous == TriggerSetupOperation::CONTINUOUS_ON
                ? TriggerSetupOperation::CONTINUOUS_OFF : TriggerSetupOperation::CONTINUOUS_ON), 0);
        // Math serves as a marker, because a reset closes the secondary operation. After entering
        // remote, SUB_FN_NONE means that a reset took place; with EMULATION_NONE math is still
        // selected.
        ASSERT_EQ(m_pManager->setMath(), MR_OK);

        // Created after the mode was preset above, so its first entry comes from entering remote.
        QSignalSpy continuous(triggerSetup(), &TriggerSetupOperation::initiateContinuousModeChanged);
        m_pManager->performRemoteChange(true, false);
        EXPECT_EQ(m_io.emulationMode(), c.ioEmulationMode);
        // Set on entry; a reset that follows may set it again.
        ASSERT_GE(continuous.count(), 1);
        EXPECT_EQ(continuous.first().at(0).value<TriggerSetupOperation::INITIATE_CONTINUOUS_MODE>(), c.continuous);
        // Only under an emulation does entering remote reset the instrument.
        EXPECT_EQ(m_pManager->activeSecondaryFunction() == FunctionManager::SUB_FN_NONE, c.resets);
        // After a reset DC volts returns in a later turn. Without one it was never left, and the
        // wait ends at once.
        ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_DCV; }));
        m_pInguard->completeTransaction();
        ASSERT_TRUE(waitFor([this] { return !m_pManager->isFunctionInterfaceLocked(); }));
        // Closes the math that the case without a reset leaves open, so that setMath() makes a
        // fresh selection in the next pass.
        m_pManager->resetSecondary();

        m_pManager->performRemoteChange(false, false);
        // Local control puts the I/O manager back to mode 0 whichever command set was in use.
        EXPECT_EQ(m_io.emulationMode(), 0);
    }
}

TEST_F(RemoteChangeTest, LeavingRemoteTurnsStatisticsAndTheDisplayBackOn)
{
    m_pManager->performRemoteChange(true, false);
    m_io.enableStatistics(false);
    m_io.setDisplay(false);
    // Proves that both are really off, so that the checks after leaving remote cannot pass on
    // values that were on all along.
    ASSERT_FALSE(m_io.isStatisticsEnabled());
    ASSERT_FALSE(m_io.isDisplayEnabled());

    m_pManager->performRemoteChange(false, false);
    EXPECT_TRUE(m_io.isStatisticsEnabled());
    EXPECT_TRUE(m_io.isDisplayEnabled());
}
