// The 3458A function view and its actions on the whole instrument: each call
// is made on a remote thread, as the parser thread makes it, while the GUI
// thread runs the actions.
#include "FunctionManager.h"
#include "MathOperation.h"
#include "Remote3458FunctionView.h"
#include "RemoteHelpers.h"
#include "RemoteManager.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/TriggerSetupOperation.h"
#include "support/ui/InstrumentFixture.h"

#include <QSignalSpy>


using namespace Kestrune;

namespace {

// Each test starts powered on, with the view fetched from the remote manager. The tests act
// through the view and then mostly read the models behind it (trigger layers, math, function
// manager), so a setter is not judged by the view's own getters alone.
class Remote3458ViewOnTheInstrument : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        // The view is asked for only once the remote manager reports itself initialized. A fatal
        // failure here or at the null check keeps the test body from running, so the tests use the
        // view without checking it again.
        ASSERT_TRUE(waitFor([] { return RemoteManager::instance()->isInitialized(); }));
        view = RemoteManager::hp3458Configuration();
        ASSERT_NE(view, nullptr);
    }

    // Reads the trigger model directly, past the view, and also lets a test put a layer into a
    // known state before a call.
    static TriggerSettings* layer(TriggerSettings::TRIGGER_LAYER which)
    {
        return TriggerSetupOperation::instance()->layerSettings(which);
    }

    // Fetched anew for each test in SetUp; the fixture does not delete it.
    Remote3458FunctionView* view = nullptr;
};

TEST_F(Remote3458ViewOnTheInstrument, SweepChecksItsBoundsAfterSettingTheLayers)
{
    // The first row is refused for its interval, its count being far below the 10000000 that the
    // second row gets accepted. The other refused rows keep the accepted interval of 0.001 and
    // vary only the count.
    const struct {
        double interval;
        unsigned count;
        // Zero stands for any result that is not negative; a refusal has to match its code
        // exactly.
        short result;
    } rows[] = {
        {1e-9, 10, MR_INV_PARAM},
        {0.001, 10000000, 0},
        // The action's bound lets it through; the model refuses the count.
        {0.001, 10000001, MR_INV_PARAM},
        {0.001, 16700001, MR_INV_PARAM},
        {0.001, 0, MR_INV_PARAM},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        // Both layers start each row on sources other than those expected after the call. Finding
        // immediate and timer afterwards therefore shows that this very call set them, in the
        // refused rows too.
        layer(TriggerSettings::ARM_2_LAYER)->setEventSource(TriggerSettings::EVENT_HOLD);
        layer(TriggerSettings::TRIGGER_EVENT_LAYER)->setEventSource(TriggerSettings::EVENT_IMMEDIATE);
        const short result = remotely([&] { return view->setSweepTriggerParameters(row.interval, row.count); });
        EXPECT_EQ(result < 0 ? result : short(0), row.result);
        EXPECT_EQ(layer(TriggerSettings::ARM_2_LAYER)->eventSource(), TriggerSettings::EVENT_IMMEDIATE);
        EXPECT_EQ(layer(TriggerSettings::ARM_1_LAYER)->eventSource(), TriggerSettings::EVENT_IMMEDIATE);
        EXPECT_EQ(layer(TriggerSettings::TRIGGER_EVENT_LAYER)->eventSource(), TriggerSettings::EVENT_TIMER);
    }
    // The second row's count is still there after three refusals: 10000001, 16700001 and 0 each
    // left the model's 10000000 alone.
    EXPECT_EQ(layer(TriggerSettings::TRIGGER_EVENT_LAYER)->measurementCount(), 10000000u);
}

TEST_F(Remote3458ViewOnTheInstrument, StoredPercentAndNullSetTheMathFactors)
{
    MathOperation* math = MathOperation::instance();
    // One stored value settles three factors: 5 goes to Z as it is, C becomes 500 and M 100.
    EXPECT_GE(remotely([&] { return view->storeMathParameters(7, 5.0); }), 0);
    EXPECT_DOUBLE_EQ(math->parameterZValue(), 5.0);
    EXPECT_DOUBLE_EQ(math->parameterCValue(), 500.0);
    EXPECT_DOUBLE_EQ(math->parameterMValue(), 100.0);

    // C still holds 500 from the store above, so 1.5 can only come from this call. The operation
    // is set as 7 but queried as 9: the two numberings differ.
    EXPECT_GE(remotely([&] { return view->setMathFirstOperation(7, 1.5); }), 0);
    EXPECT_DOUBLE_EQ(math->parameterCValue(), 1.5);
    EXPECT_TRUE(math->isParameterCActivated());
    EXPECT_TRUE(math->isActivated());
    EXPECT_EQ(view->mathOperationAAsString(), "NULL");
    EXPECT_EQ(view->mathOperationAAsQueryIndex(), 9u);

    // A scale of zero is refused and reported.
    EXPECT_LT(remotely([&] { return view->storeMathParameters(10, 0.0); }), 0);
}

TEST_F(Remote3458ViewOnTheInstrument, ArmOnExternalSetsTheEdgeFirst)
{
    // Starts on the opposite edge, so that the negative one found below must come from the arm
    // call.
    TriggerSetupOperation::instance()->setTriggerExternalEdge(TriggerSetupOperation::TTL_POSITIVE);
    EXPECT_GE(remotely([&] { return view->setTriggerArmEventSource(1, 1, false); }), 0);
    EXPECT_EQ(TriggerSetupOperation::instance()->triggerExternalEdge(), TriggerSetupOperation::TTL_NEGATIVE);
    EXPECT_EQ(layer(TriggerSettings::ARM_2_LAYER)->eventSource(), TriggerSettings::EVENT_EXTERNAL);
    EXPECT_EQ(view->triggerArmEventAsString(), "EXT");
}

TEST_F(Remote3458ViewOnTheInstrument, ASecondSingleTriggerSendsNoSourceChange)
{
    QSignalSpy handedOver(RemoteManager::instance(), &RemoteManager::remoteAction);
    EXPECT_GE(remotely([&] { return view->setTriggerEventSource(2); }), 0);
    // The spy keeps counting over both calls, so the first call's share is noted here and
    // subtracted below.
    const int first = handedOver.count();
    EXPECT_EQ(layer(TriggerSettings::ARM_1_LAYER)->eventSource(), TriggerSettings::EVENT_HOLD);
    // The source set as 2 reads back as 3 once arm layer 1 is on hold.
    EXPECT_EQ(view->triggerEventAsIndex(), 3u);
    EXPECT_GE(remotely([&] { return view->setTriggerEventSource(2); }), 0);
    // Only the software trigger: one action where the first call sent two.
    EXPECT_EQ(handedOver.count() - first, first - 1);
}

TEST_F(Remote3458ViewOnTheInstrument, ResetLeavesTheThreeDigitsTimerAndCoupling)
{
    view->setOffsetCompensation(false);
    EXPECT_GE(remotely([&] { return view->setFrequencySource(7); }), 0);
    // Moved off the normal format, so that the last expectation cannot pass on a setting the reset
    // never touched.
    view->set3458QueryFormat(Remote3458FunctionView::QUERY_ALPHA);
    EXPECT_GE(remotely([&] { return view->remoteReset(); }), 0);
    EXPECT_EQ(RemoteHelpers::mapToPrimaryRanges(REMOTE_FN_DCV)->resolutionAsDigits(), 6);
    EXPECT_EQ(TriggerSetupOperation::instance()->couplingMode(), OperationBase::AC_COUPLING);
    EXPECT_EQ(layer(TriggerSettings::TRIGGER_EVENT_LAYER)->eventSource(), TriggerSettings::EVENT_TIMER);
    EXPECT_EQ(view->frequencySource(), Remote3458FunctionView::FN_ACV);
    EXPECT_EQ(view->queryFormat(), Remote3458FunctionView::QUERY_NORM);
}

// DELAY? answers the delay DELAY set (arm layer 2), not the trigger event
// layer's, which keeps a delay of its own.
TEST_F(Remote3458ViewOnTheInstrument, DelayIsReadFromTheLayerItSets)
{
    // The two delays differ, and the sample delay is set first: a DELAY that also wrote the
    // trigger event layer would overwrite the 0.25 checked at the end.
    EXPECT_GE(remotely([&] { return view->setTriggerSampleDelay(0.25); }), 0);
    EXPECT_GE(remotely([&] { return view->setTriggerDelay(0.5); }), 0);
    EXPECT_DOUBLE_EQ(remotely([&] { return view->triggerDelay(); }), 0.5);
    EXPECT_DOUBLE_EQ(layer(TriggerSettings::ARM_2_LAYER)->delay(), 0.5);
    EXPECT_DOUBLE_EQ(layer(TriggerSettings::TRIGGER_EVENT_LAYER)->delay(), 0.25);
}

TEST_F(Remote3458ViewOnTheInstrument, SettingsTheFunctionLacksAndMemoryAreRefused)
{
    QSignalSpy handedOver(RemoteManager::instance(), &RemoteManager::remoteAction);
    EXPECT_EQ(view->readingMemoryState(0), 0);
    EXPECT_EQ(view->readingMemoryState(2), -31746);
    EXPECT_EQ(view->diagnostics(), -31746);
    // Checked before the remote calls below, which may hand over actions of their own. Up to here
    // the refusals came from the view without any action.
    EXPECT_EQ(handedOver.count(), 0);

    EXPECT_GE(remotely([&] { return view->setActiveFunction(REMOTE_FN_FREQUENCY); }), 0);
    EXPECT_EQ(remotely([&] { return view->setNplc(1.0); }), MR_SETTINGS_CONFLICT);
}

// A function chosen on the front panel is the one FUNC? names and the range
// commands act on; a 3458A variant of the function in force keeps its name.
TEST_F(Remote3458ViewOnTheInstrument, TheFunctionNamedIsTheOneInForce)
{
    FunctionManager* functions = FunctionManager::instance();
    // The function manager can name the new function while its change is still locked, waiting for
    // the inguard. Waiting for the lock to lift as well keeps the next step from meeting a change
    // under way.
    const auto settled = [functions](FunctionManager::FUNCTION function) {
        return waitFor([=] {
            return functions->activePrimaryFunction() == function && !functions->isFunctionInterfaceLocked();
        });
    };
    EXPECT_GE(remotely([&] { return view->setActiveFunction(REMOTE_FN_DCV); }), 0);
    // The variant's name is set on top of DC volts; the function in force stays FN_DCV, so the
    // name survives until another function is chosen.
    view->setRemoteFunctionName(Remote3458FunctionView::FN_DSDC);
    ASSERT_TRUE(settled(FunctionManager::FN_DCV));
    EXPECT_EQ(remotely([&] { return view->remoteFunctionName(); }), Remote3458FunctionView::FN_DSDC);

    ASSERT_GE(functions->setAcv(), 0);
    ASSERT_TRUE(settled(FunctionManager::FN_ACV));
    EXPECT_EQ(remotely([&] { return view->remoteFunctionName(); }), Remote3458FunctionView::FN_ACV);
    EXPECT_EQ(remotely([&] { return view->activeFunction(); }), REMOTE_FN_ACV);

    // Two-wire or four-wire is not told by the primary function, which is FN_OHMS here, yet the
    // view has to name OHMF. This is also the function the range commands are expected to keep in
    // the last step.
    ASSERT_GE(functions->setFourWireOhms(), 0);
    ASSERT_TRUE(settled(FunctionManager::FN_OHMS));
    EXPECT_EQ(remotely([&] { return view->remoteFunctionName(); }), Remote3458FunctionView::FN_OHMF);

    // The 3458A has no capacitance: no name, and the range commands stay
    // on the function they had.
    ASSERT_GE(functions->setCapacitance(), 0);
    ASSERT_TRUE(settled(FunctionManager::FN_CAPACITANCE));
    EXPECT_EQ(remotely([&] { return view->remoteFunctionName(); }), Remote3458FunctionView::FN_OFF);
    EXPECT_EQ(remotely([&] { return view->activeFunction(); }), REMOTE_FN_FOUR_WIRE_OHMS);
}

} // namespace
