// The remote function view and its actions on the whole instrument with the
// simulated inguard: every operation runs on a thread of its own, as the
// parser thread runs it, while the GUI thread runs the actions.
#include "FunctionManager.h"
#include "InputsOperation.h"
#include "MathOperation.h"
#include "RemoteFunctionView.h"
#include "RemoteManager.h"
#include "RemoteModeActions.h"
#include "RemoteRangeActions.h"
#include "ViewHooks.h"
#include "primary/OhmsOperation.h"
#include "primary/SelfTestOperation.h"
#include "setup/Capabilities.h"
#include "support/ui/InstrumentFixture.h"

#include <QCoreApplication>

#include <future>

using namespace Kestrune;

namespace {

// The helpers differ in who waits. onParser, textOnParser and handOver block until the answer is
// there; start leaves the call running, so a test can look at the instrument in the meantime.
class RemoteFunctionViewTest : public Testing::InstrumentFixture
{
protected:
    // The async policy forces a thread of its own, where the default policy could defer the call
    // until get(). The future's destructor waits for the call, so whatever holds the call up has
    // to be released before the future goes out of scope.
    template <class Call>
    static auto start(Call call)
    {
        return std::async(std::launch::async, call);
    }

    // A wait of zero seconds only polls and leaves the result in place for a later get().
    template <class Future>
    static bool isReady(Future const& future)
    {
        return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    // The pointer is copied to a local so that the lambda carries the view and not the fixture.
    // Where the exact code does not matter, the tests take zero or more as success.
    short onParser(std::function<short(RemoteFunctionView*)> call)
    {
        RemoteFunctionView* pView = m_pView;
        return remotely([pView, call] { return call(pView); });
    }

    std::string textOnParser(std::function<std::string(RemoteFunctionView*)> call)
    {
        RemoteFunctionView* pView = m_pView;
        return remotely([pView, call] { return call(pView); });
    }

    // Goes past the view and any check it makes, so the code returned is that of the action and
    // the model behind it.
    static short handOver(CMD_ACTION_PTR pAction)
    {
        return remotely([pAction] { return RemoteManager::instance()->checkAndWaitOnAction(pAction); });
    }

    // A failed ASSERT in here makes GoogleTest skip the test body, so the tests use m_pView
    // without checking it.
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        m_pView = RemoteManager::functionConfiguration();
        ASSERT_NE(m_pView, nullptr);
        // A quiet inguard: every range status it sends answers a request.
        ASSERT_EQ(remotely([] { return RemoteManager::serializeOperation(); }), MR_OK);
    }

    // Lifts the hold whether or not the test set it, and before the base class takes the
    // instrument down.
    void TearDown() override
    {
        inguard.holdEndAcknowledgement(false);
        InstrumentFixture::TearDown();
    }

    RemoteFunctionView* m_pView = nullptr;
};

// The sign is dropped and the smallest range that holds the magnitude is chosen: 0.5 gives the 1 V
// range, 50 and -50 the 100 V range. 1e9 is above the largest range and ends in it, 1000 V,
// instead of being refused.
TEST_F(RemoteFunctionViewTest, RangeFromAValueTakesTheNextLargerRange)
{
    struct Case {
        double value;
        const char* range;
    } const cases[] = {
        // The 10 V range reads up to 20.2 V: 15 V is within it.
        {10.0, "+1.0E+1"}, {15.0, "+1.0E+1"}, {-15.0, "+1.0E+1"},
        {50.0, "+1.0E+2"}, {-50.0, "+1.0E+2"}, {0.5, "+1.0E+0"}, {1e9, "+1.0E+3"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        const double value = c.value;
        // 15.0 and -15.0 ask for the range that 10.0 has already selected, so the code may be the
        // one for no change. Zero or more accepts that too.
        EXPECT_GE(onParser([value](RemoteFunctionView* v) { return v->setRange(REMOTE_FN_DCV, value); }), 0);
        EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->rangeAsString(REMOTE_FN_DCV); }), c.range);
    }
}

TEST_F(RemoteFunctionViewTest, RangeChangesCompleteAsTheirTableIsInUseOrNot)
{
    ASSERT_EQ(FunctionManager::instance()->activePrimaryFunction(), FunctionManager::FN_DCV);
    // Starts on the 10 V range so that asking for 1.0 is a real change. On the 1 V range the call
    // would answer no change and have nothing to wait for.
    ASSERT_EQ(onParser([](RemoteFunctionView* v) { return v->setRange(REMOTE_FN_DCV, 10.0); }), MR_OK);

    // The active function's change waits for the inguard's range report.
    inguard.holdEndAcknowledgement(true);
    RemoteFunctionView* pView = m_pView;
    // onParser would block this thread on an answer that is held back. Until the release the
    // checks are EXPECT: an ASSERT would return early, and the future's destructor would then wait
    // for a call that cannot finish.
    auto active = start([pView] { return pView->setRange(REMOTE_FN_DCV, 1.0); });
    // Gives the GUI thread turns to take up the action. Without them, a future that is not ready
    // would only show that nothing had been run.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(isReady(active));

    // An inactive function's change is only stored: it completes at once,
    // even while the inguard withholds its answers.
    EXPECT_EQ(onParser([](RemoteFunctionView* v) { return v->setRange(REMOTE_FN_ACV, 1.0); }), MR_OK);
    EXPECT_FALSE(isReady(active));

    inguard.holdEndAcknowledgement(false);
    ASSERT_TRUE(waitFor([&] { return isReady(active); }));
    // Called only once the future is ready, because get() would otherwise block the GUI thread
    // that has to run the action.
    EXPECT_EQ(active.get(), MR_OK);
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->rangeAsString(REMOTE_FN_DCV); }), "+1.0E+0");
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->rangeAsString(REMOTE_FN_ACV); }), "+1.0E+0");
    EXPECT_EQ(FunctionManager::instance()->activePrimaryFunction(), FunctionManager::FN_DCV);

    // The range already selected: no change, and success.
    EXPECT_EQ(onParser([](RemoteFunctionView* v) { return v->setRange(REMOTE_FN_DCV, 1.0); }), MR_NO_CHANGE);
}

TEST_F(RemoteFunctionViewTest, PresetRangesAndResolutions)
{
    const std::string maximum = textOnParser([](RemoteFunctionView* v) { return v->maximumRangeAsString(REMOTE_FN_DCV); });
    EXPECT_EQ(maximum, "+1.0E+3");
    EXPECT_GE(onParser([](RemoteFunctionView* v) { return v->setMaximumRange(REMOTE_FN_DCV); }), 0);
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->rangeAsString(REMOTE_FN_DCV); }), maximum);

    // The highest resolution is the finest step.
    EXPECT_GE(onParser([](RemoteFunctionView* v) { return v->setHighestResolution(REMOTE_FN_DCV); }), 0);
    // Read before the next setting, because the query answers the resolution in use at that
    // moment.
    const double finest = remotely([pView = m_pView] { return pView->resolution(REMOTE_FN_DCV); });
    EXPECT_GE(onParser([](RemoteFunctionView* v) { return v->setLowestResolution(REMOTE_FN_DCV); }), 0);
    const double coarsest = remotely([pView = m_pView] { return pView->resolution(REMOTE_FN_DCV); });
    EXPECT_LT(finest, coarsest);
    // A step larger than the range is refused.
    EXPECT_LT(onParser([](RemoteFunctionView* v) { return v->setResolution(REMOTE_FN_DCV, 1e6); }), 0);
}

// The refusal is tied to two conditions, true ohms and a scan. Each is set and then confirmed with
// ASSERT, since the result would mean nothing with one of them absent.
TEST_F(RemoteFunctionViewTest, AutoRangingIsRefusedForFourWireTrueOhmsWhileScanning)
{
    ASSERT_EQ(FunctionManager::instance()->setFourWireOhms(), MR_PENDING);
    // MR_PENDING only says that the change has begun, so the function itself is awaited.
    ASSERT_TRUE(waitFor([] { return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_OHMS; }));
    ASSERT_EQ(remotely([] { return RemoteManager::serializeOperation(); }), MR_OK);
    // FRESistance:MODE TRUE, then the scanned inputs.
    EXPECT_GE(onParser([](RemoteFunctionView* v) { return v->setFourWireOhmsMode(1); }), 0);
    ASSERT_TRUE(OhmsOperation::instance()->isTrueOhms());
    EXPECT_GE(handOver(new RemoteInputSelectionAction(2)), 0);
    ASSERT_TRUE(InputsOperation::instance()->isScan());

    EXPECT_EQ(onParser([](RemoteFunctionView* v) { return v->setAutoRangingInguard(true, REMOTE_FN_FOUR_WIRE_OHMS); }),
              MR_AUTO_RANGING_NOT_SUPPORTED);
    EXPECT_FALSE(remotely([pView = m_pView] { return pView->isAutoRangingInguard(REMOTE_FN_FOUR_WIRE_OHMS); }));
    // The 2-wire sensing is not affected.
    EXPECT_GE(onParser([](RemoteFunctionView* v) { return v->setAutoRangingInguard(true, REMOTE_FN_TWO_WIRE_OHMS); }), 0);
    EXPECT_TRUE(remotely([pView = m_pView] { return pView->isAutoRangingInguard(REMOTE_FN_TWO_WIRE_OHMS); }));
}

// A function without the setting refuses to have it set but still answers the query: +9.91E+37,
// the SCPI value for not-a-number, where a number is due, and NONE where a word is due.
TEST_F(RemoteFunctionViewTest, FunctionsWithoutIntegrationSettingsAnswerNotANumber)
{
    EXPECT_EQ(onParser([](RemoteFunctionView* v) { return v->setNplc(REMOTE_FN_ACV, 10.0); }), MR_SETTINGS_CONFLICT);
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->nplcAsString(REMOTE_FN_ACV); }), "+9.91E+37");
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->apertureAsString(REMOTE_FN_ACV); }), "+9.91E+37");
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->apertureModeAsString(REMOTE_FN_ACV); }), "NONE");
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->inputImpedanceAsString(REMOTE_FN_DCI); }), "NONE");
    EXPECT_EQ(onParser([](RemoteFunctionView* v) { return v->setInputImpedance(REMOTE_FN_DCI, 0); }),
              MR_SETTINGS_CONFLICT);

    // DCV is the counterpart that has the setting. 10.0 reads back with two decimals as +1.00E+1,
    // while 1e9 is refused even here.
    EXPECT_GE(onParser([](RemoteFunctionView* v) { return v->setNplc(REMOTE_FN_DCV, 10.0); }), 0);
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->nplcAsString(REMOTE_FN_DCV); }), "+1.00E+1");
    EXPECT_LT(onParser([](RemoteFunctionView* v) { return v->setNplc(REMOTE_FN_DCV, 1e9); }), 0);
}

// The order matters: low current is tried first in high-voltage ohms, where it is refused and
// stays off, and then in normal ohms, where the same call succeeds.
TEST_F(RemoteFunctionViewTest, OhmsModesAndLowCurrent)
{
    EXPECT_GE(onParser([](RemoteFunctionView* v) { return v->setTwoWireOhmsMode(1); }), 0);
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->twoWireOhmsModeAsString(); }), "HIV");
    // High-voltage ohms drives its own current.
    EXPECT_EQ(onParser([](RemoteFunctionView* v) { return v->setTwoWireOhmsLowCurrentState(true); }),
              RemoteFunctionView::LOW_CURRENT_REFUSED_IN_HIV);
    EXPECT_FALSE(remotely([pView = m_pView] { return pView->isTwoWireOhmsLowCurrentEnabled(); }));

    EXPECT_GE(onParser([](RemoteFunctionView* v) { return v->setTwoWireOhmsMode(0); }), 0);
    EXPECT_GE(onParser([](RemoteFunctionView* v) { return v->setTwoWireOhmsLowCurrentState(true); }), 0);
    EXPECT_TRUE(remotely([pView = m_pView] { return pView->isTwoWireOhmsLowCurrentEnabled(); }));
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->twoWireOhmsModeAsString(); }), "NORM");
}

// ACI is not the active function, so the exact MR_OK is expected: the change is stored and
// complete on return. Coupling choice 1 is DC and 0 is AC; DC goes first so that going back to AC
// is a change as well.
TEST_F(RemoteFunctionViewTest, AcSettingsOfAnInactiveFunction)
{
    EXPECT_EQ(onParser([](RemoteFunctionView* v) { return v->setAcCoupling(REMOTE_FN_ACI, 1); }), MR_OK);
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->acCouplingAsString(REMOTE_FN_ACI); }), "DC");
    EXPECT_EQ(onParser([](RemoteFunctionView* v) { return v->setAcCoupling(REMOTE_FN_ACI, 0); }), MR_OK);
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->acCouplingAsString(REMOTE_FN_ACI); }), "AC");
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->rmsFilterAsString(REMOTE_FN_ACV); }), "+4.0E+1");
    EXPECT_GE(onParser([](RemoteFunctionView* v) { return v->setDcShuntSecondaryFunction(2); }), 0);
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->dcShuntSecondaryFunctionAsString(); }), "PUNC");
    // A choice outside the list comes back as a refusal.
    EXPECT_EQ(onParser([](RemoteFunctionView* v) { return v->setAcSecondaryFunction(REMOTE_FN_ACV, 200); }),
              MR_INV_PARAM);
}

TEST_F(RemoteFunctionViewTest, FunctionNameAndAvailability)
{
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->functionName(); }), "\"VOLT\"");
    EXPECT_TRUE(m_pView->isFunctionAvailable(REMOTE_FN_COUNTER_ACV));
    // Read before the model number is changed further down. The four functions listed must be
    // available exactly when this is true.
    const bool is6170A = Capabilities::instance()->is6170A();
    for (REMOTE_FUNCTION function :
         {REMOTE_FN_DCI_SHUNT, REMOTE_FN_ACI_SHUNT, REMOTE_FN_CAPACITANCE, REMOTE_FN_RF_POWER}) {
        EXPECT_EQ(m_pView->isFunctionAvailable(function), is6170A) << function;
    }
    Capabilities::instance()->setModelNumberAsEnumeration(Capabilities::MODEL_6130A);
    EXPECT_FALSE(m_pView->isFunctionAvailable(REMOTE_FN_RF_POWER));
    EXPECT_TRUE(m_pView->isFunctionAvailable(REMOTE_FN_DCV));
}

TEST_F(RemoteFunctionViewTest, ModeActionsReportTheModelsRefusal)
{
    // A mode the ohms groups do not know, a scan the active function does
    // not take, a choice outside the list.
    EXPECT_EQ(handOver(new RemoteOhmsModeAction(OperationBase::TWO_WIRE, OhmsSenseGroup::OHMS_MODE(3))), MR_INV_PARAM);
    // ACV has no aperture setting to put into a mode; DCV, which has one, takes a mode further
    // down.
    EXPECT_EQ(handOver(new RemoteApertureModeAction(REMOTE_FN_ACV, AcquisitionSettings::AUTO)), MR_NOT_SUPPORTED);
    EXPECT_EQ(handOver(new RemoteInputSelectionAction(4)), MR_FAILED);
    EXPECT_EQ(handOver(new RemoteCheckAcActiveAction), RemoteCheckAcActiveAction::MR_AC_FUNCTION_NOT_ACTIVE);
    EXPECT_GE(handOver(new RemoteApertureModeAction(REMOTE_FN_DCV, AcquisitionSettings::AUTO_FAST)), 0);
    EXPECT_EQ(textOnParser([](RemoteFunctionView* v) { return v->apertureModeAsString(REMOTE_FN_DCV); }), "FAST");

    // Rolling averaging: a count outside the limits changes nothing.
    MathOperation* pMath = MathOperation::instance();
    EXPECT_EQ(handOver(new Remote4470RollingAverageAction(0)), MR_OUTSIDE_LIMITS);
    EXPECT_GE(handOver(new Remote4470RollingAverageAction(10)), 0);
    EXPECT_EQ(pMath->rollingAverageCount(), 10u);
    EXPECT_EQ(pMath->mathAverageType(), MathOperation::ROLLING);
}

// Input choice 2 only asks for a scan; which scan it is comes from the calculation chosen before.
// Division is selected, then front, then choice 2, which must bring division back.
TEST_F(RemoteFunctionViewTest, ScanSelectionFollowsTheScanCalculation)
{
    ASSERT_EQ(FunctionManager::instance()->setFourWireOhms(), MR_PENDING);
    ASSERT_TRUE(waitFor([] { return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_OHMS; }));
    InputsOperation* pInputs = InputsOperation::instance();
    EXPECT_GE(handOver(new Remote4470InputTerminalAction(InputsOperation::TERMINALS_SCAN_DIVISION)), 0);
    EXPECT_GE(handOver(new RemoteInputSelectionAction(0)), 0);
    // Shows that the scan has been left, so the division found below is the work of choice 2 and
    // not a remainder of the first action.
    ASSERT_TRUE(pInputs->isFront());
    EXPECT_GE(handOver(new RemoteInputSelectionAction(2)), 0);
    EXPECT_EQ(pInputs->terminals(), InputsOperation::TERMINALS_SCAN_DIVISION);
    // A query action answers with a QVariant and not a result code, so handOver does not fit.
    const QVariant rear = remotely(
        [] { return RemoteManager::instance()->requestActionAndWait(new RemoteInputTerminalQueryAction(1)); });
    EXPECT_EQ(rear, QVariant(false));
}

TEST_F(RemoteFunctionViewTest, RemoteSelfTestRunsOneCustomerPassAndWaitsForTheStepList)
{
    ASSERT_NE(ViewHooks::instance(ViewHooks::MENU_MANAGER), nullptr);
    SelfTestOperation* pSelfTest = SelfTestOperation::instance();
    // Type and loop count start at values the remote run has to replace. Starting from customer
    // and 1, the checks at the end could pass with nothing having been set.
    pSelfTest->setSelfTestType(SelfTestOperation::FACTORY_RUN_TEST);
    pSelfTest->setSelfTestLoopCount(5);
    // A list held from before is not what the run goes by.
    pSelfTest->onSelfTestStepsListResponse({5, 6, 7});
    // The list never comes, so this time-out is what ends the run, and it sets how long the test
    // takes.
    pSelfTest->setStepTimeout(100);
    QList<uint16_t> steps;
    // Context object of the connection. It is declared after steps and so destroyed before it,
    // which cuts the connection while the list the lambda appends to still exists.
    QObject receiver;
    QObject::connect(pSelfTest, &SelfTestOperation::setSelfTestStep, &receiver,
                     [&](uint16_t id) { steps.append(id); });

    // This inguard never answers the request for its step list: no step is
    // run, and the request completes as failed once the wait is over.
    EXPECT_EQ(handOver(new RemoteSelftestAction), MR_FAILED);
    EXPECT_EQ(pSelfTest->selfTestType(), SelfTestOperation::CUSTOMER_RUN_TEST);
    EXPECT_EQ(pSelfTest->selftestLoopCount(), 1);
    // Had the run gone by the list held from before, its steps 5, 6 and 7 would show up here.
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_FALSE(pSelfTest->isInProgress());
}

} // namespace
