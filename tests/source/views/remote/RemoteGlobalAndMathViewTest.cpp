// The global and math views on the whole instrument: each call is made on a
// remote thread, as the parser thread makes it, while the GUI thread runs
// the actions.
#include "CalibrationScript.h"
#include "FunctionManager.h"
#include "IoManager.h"
#include "InputsOperation.h"
#include "MathOperation.h"
#include "RemoteGlobalView.h"
#include "RemoteManager.h"
#include "RemoteMathView.h"
#include "primary/SelfTestOperation.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/MemorySetupOperation.h"
#include "support/FakeClocks.h"
#include "support/ui/InstrumentFixture.h"

#include <QSignalSpy>

#include <chrono>
#include <cstring>
#include <future>

using namespace Kestrune;

namespace {

// Both views come from the manager and are shared by the tests below, which compare what a view
// answers with what the operations behind it hold. Calls that need an action go through remotely;
// those made directly on the test thread must finish without one.
class RemoteViewsOnTheInstrument : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        // The views are taken only once the manager reports itself initialized. If that does not
        // happen, the ASSERT leaves both pointers null and the test body is skipped.
        ASSERT_TRUE(waitFor([] { return RemoteManager::instance()->isInitialized(); }));
        global = RemoteManager::globalConfiguration();
        math = RemoteManager::mathConfiguration();
    }

    void TearDown() override
    {
        // TearDown also runs after a set-up that stopped early, when global is still null. The
        // system clock goes back in because a test may have installed a clock of its own that
        // lives on its stack and is already gone by now.
        if (global)
            global->setClock(&Quarl::Clock::system());
        InstrumentFixture::TearDown();
    }

    RemoteGlobalView* global = nullptr;
    RemoteMathView* math = nullptr;
};

// The limit itself belongs to 50 Hz: 55.0 selects 50 and 55.1 selects 60. Any number is turned
// into one of the two, so even 0.0 is accepted and gives 50.
TEST_F(RemoteViewsOnTheInstrument, LineFrequencyAboveFiftyFiveHertzSelectsSixty)
{
    const struct {
        double hz;
        GlobalSetupOperation::LINE_FREQUENCY selected;
    } rows[] = {
        {55.1, GlobalSetupOperation::LINE_FREQUENCY_60HZ},
        {55.0, GlobalSetupOperation::LINE_FREQUENCY_50HZ},
        {60.0, GlobalSetupOperation::LINE_FREQUENCY_60HZ},
        {0.0, GlobalSetupOperation::LINE_FREQUENCY_50HZ},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hz);
        EXPECT_GE(remotely([&] { return global->setLineFrequency(row.hz); }), 0);
        EXPECT_EQ(GlobalSetupOperation::instance()->lineFrequency(), row.selected);
        // Choosing a frequency by value leaves automatic selection off, which is answered as 0.
        EXPECT_EQ(remotely([&] { return global->lineFrequencyAutoAsString(); }), "0");
    }
}

// The inguard reports the mains after a new choice; the frequency in use is
// then the one chosen.
TEST_F(RemoteViewsOnTheInstrument, AChosenLineFrequencyIsTheOneInUse)
{
    // The second 50 makes the change back from 60 part of the test, so a frequency that only ever
    // moves one way would be noticed.
    for (double hz : {50.0, 60.0, 50.0}) {
        SCOPED_TRACE(hz);
        ASSERT_GE(remotely([&] { return global->setLineFrequency(hz); }), 0);
        // Polls, because the frequency in use follows the inguard's report and can lag behind the
        // setting. Each poll is a remote call of its own. The exact comparison of doubles works
        // since both sides are whole numbers.
        EXPECT_TRUE(waitFor([&] { return remotely([&] { return global->lineFrequency(); }) == hz; }));
    }
}

TEST_F(RemoteViewsOnTheInstrument, DisplaySettingsOutsideTheirRangeAreRefusedBeforeAnyAction)
{
    // Counts the actions handed to the GUI thread. A count of zero after the refusals shows that
    // the view turned the values down itself.
    QSignalSpy handedOver(RemoteManager::instance(), &RemoteManager::remoteAction);
    EXPECT_EQ(remotely([&] { return global->setDisplayDimmerTimeout(1441); }), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(remotely([&] { return global->setDisplayColorScheme(2); }), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(handedOver.count(), 0);

    // 1440 minutes is the longest time-out taken. The model keeps seconds, 1440 * 60 = 86400, and
    // the query converts back to minutes.
    EXPECT_GE(remotely([&] { return global->setDisplayDimmerTimeout(1440); }), 0);
    EXPECT_EQ(LookAndFeel::instance()->screenTimeoutInSeconds(), 86400);
    EXPECT_EQ(remotely([&] { return global->displayDimmerTimeout(); }), 1440u);
    // Zero minutes reach the model, which refuses a time-out below a minute.
    EXPECT_EQ(remotely([&] { return global->setDisplayDimmerTimeout(0); }), MR_OUTSIDE_LIMITS);
    // The refused zero has left the earlier time-out in place.
    EXPECT_EQ(LookAndFeel::instance()->screenTimeoutInSeconds(), 86400);

    EXPECT_EQ(remotely([&] { return global->setDisplayBrightness(101); }), MR_OUTSIDE_LIMITS);
    EXPECT_GE(remotely([&] { return global->setDisplayBrightness(80); }), 0);
    EXPECT_EQ(remotely([&] { return global->displayBrightness(); }), 80u);
}

TEST_F(RemoteViewsOnTheInstrument, ClockTextsHaveNoLeadingZeros)
{
    Testing::FakeClocks clocks;
    // Hour, minute and second are all below ten, so padding would show: 09:05:03 has to read
    // 9,5,3.
    clocks.m_now = QDateTime(QDate(2024, 1, 2), QTime(9, 5, 3));
    // The view keeps using this local clock after the test body has ended, until TearDown puts the
    // system clock back.
    global->setClock(&clocks);
    EXPECT_EQ(global->timeAsString(), "9,5,3");
    EXPECT_EQ(global->dateAsString(), "2024,1,2");

    // A default-constructed QDateTime is null. The texts then answer zeros in all three places.
    clocks.m_now = QDateTime();
    EXPECT_EQ(global->timeAsString(), "0,0,0");
    EXPECT_EQ(global->dateAsString(), "0,0,0");
}

// Each call has one field just past its limit: hour 24, minute 60, month 13, and 29 February in
// 2023, which is not a leap year. The last one needs a check of the whole date, as day 29 alone is
// in range.
TEST_F(RemoteViewsOnTheInstrument, InvalidDateAndTimeAreRefusedByTheView)
{
    constexpr short INVALID_TIME = RemoteGlobalView::MR_INVALID_TIME;
    constexpr short INVALID_DATE = RemoteGlobalView::MR_INVALID_DATE;
    QSignalSpy handedOver(RemoteManager::instance(), &RemoteManager::remoteAction);
    EXPECT_EQ(remotely([&] { return global->setTime(24, 0, 0); }), INVALID_TIME);
    EXPECT_EQ(remotely([&] { return global->setTime(12, 60, 0); }), INVALID_TIME);
    EXPECT_EQ(remotely([&] { return global->setDate(2023, 2, 29); }), INVALID_DATE);
    EXPECT_EQ(remotely([&] { return global->setDate(2024, 13, 1); }), INVALID_DATE);
    EXPECT_EQ(handedOver.count(), 0);
}

// The model is asked for its mode and the view for a bool, so both directions of the translation
// are covered. The switch goes on and then off, so neither answer can come from a value that never
// changes.
TEST_F(RemoteViewsOnTheInstrument, TimestampingOnIsStoredAsModeZero)
{
    EXPECT_GE(remotely([&] { return global->setTimestampingState(true); }), 0);
    EXPECT_EQ(MemorySetupOperation::instance()->timestampMode(), MemorySetupOperation::TIMESTAMP_ON);
    EXPECT_TRUE(remotely([&] { return global->isTimestampingEnabled(); }));
    EXPECT_GE(remotely([&] { return global->setTimestampingState(false); }), 0);
    EXPECT_EQ(MemorySetupOperation::instance()->timestampMode(), MemorySetupOperation::TIMESTAMP_OFF);
    EXPECT_FALSE(remotely([&] { return global->isTimestampingEnabled(); }));
}

TEST_F(RemoteViewsOnTheInstrument, RoutingAndMemoryTexts)
{
    EXPECT_GE(remotely([&] { return global->setScanCalculation(1); }), 0);
    EXPECT_EQ(remotely([&] { return global->scanCalculationAsString(); }), "DIV");
    EXPECT_GE(remotely([&] { return global->setMemoryLocation(1); }), 0);
    EXPECT_EQ(remotely([&] { return global->memoryLocationAsString(); }), "BINT");
    EXPECT_GE(remotely([&] { return global->setTriggerOutputEvent(3); }), 0);
    EXPECT_EQ(remotely([&] { return global->triggerOutputEventAsString(); }), "BCO");
    // The delay is answered with three decimals and an exponent, so 1.5 becomes +1.500E+0.
    EXPECT_GE(remotely([&] { return global->setFrontDelayPeriod(1.5); }), 0);
    EXPECT_EQ(remotely([&] { return global->frontDelayAsString(); }), "+1.500E+0");
    EXPECT_EQ(remotely([&] { return global->setRearDelay(65001); }), MR_OUTSIDE_LIMITS);
    // Choosing the scan calculation at the start has not moved the terminals: the routing still
    // answers front.
    EXPECT_EQ(remotely([&] { return global->inputTerminalRoutingAsString(); }), "FRON");
}

TEST_F(RemoteViewsOnTheInstrument, DisplaySwitchNeedsNoGuiThread)
{
    // Called on the GUI thread itself: an action would never run.
    global->setDisplay(false);
    EXPECT_FALSE(global->isDisplayEnabled());
    // The view and the I/O manager have to agree as soon as the call returns, with no event loop
    // turned in between.
    EXPECT_FALSE(IoManager::instance()->isDisplayEnabled());
    global->setDisplay(true);
    EXPECT_TRUE(global->isDisplayEnabled());
}

// Factors and limits are answered with eight decimals. A limit of 2e15 is refused and the 5.0 set
// before it stays, both in the model and in the view's answer.
TEST_F(RemoteViewsOnTheInstrument, MathFactorsAnswerEightDigitsAndLimitsBeyondRangeAreRefused)
{
    EXPECT_GE(remotely([&] { return math->setFactorM(2.0); }), 0);
    EXPECT_EQ(remotely([&] { return math->factorMAsString(); }), "+2.00000000E+0");
    EXPECT_EQ(MathOperation::instance()->parameterMValue(), 2.0);

    EXPECT_GE(remotely([&] { return math->setUpperLimit(5.0); }), 0);
    EXPECT_EQ(remotely([&] { return math->setUpperLimit(2e15); }), MR_OUTSIDE_LIMITS);
    // The limits are kept by the global setup and not by the math operation, which holds the
    // factor.
    EXPECT_EQ(GlobalSetupOperation::instance()->primaryUpperLimit(), 5.0);
    EXPECT_EQ(remotely([&] { return math->upperLimitAsString(); }), "+5.00000000E+0");

    EXPECT_EQ(remotely([&] { return math->setAveragingCount(0); }), MR_OUTSIDE_LIMITS);

    EXPECT_GE(remotely([&] { return math->setUnit(3); }), 0);
    EXPECT_EQ(remotely([&] { return math->unitAsString(); }), "DB600");
    EXPECT_GE(remotely([&] { return math->setUnit(0); }), 0);
    EXPECT_EQ(remotely([&] { return math->unitAsString(); }), "PER");
}

// Each averaging type keeps a count of its own, and the count is set and read for the type
// selected at the time. 40 is stored under type 1 and 7 under type 0; going back to type 1 brings
// 40 back, so the 7 has not overwritten it.
TEST_F(RemoteViewsOnTheInstrument, AveragingCountFollowsTheAveragingType)
{
    EXPECT_GE(remotely([&] { return math->setAveragingType(1); }), 0);
    EXPECT_GE(remotely([&] { return math->setAveragingCount(40); }), 0);
    EXPECT_GE(remotely([&] { return math->setAveragingType(0); }), 0);
    EXPECT_GE(remotely([&] { return math->setAveragingCount(7); }), 0);
    EXPECT_EQ(remotely([&] { return math->averagingTypeString(); }), "REP");
    EXPECT_EQ(remotely([&] { return math->averagingCountString(); }), "7");
    EXPECT_GE(remotely([&] { return math->setAveragingType(1); }), 0);
    EXPECT_EQ(remotely([&] { return math->averagingTypeString(); }), "MOV");
    EXPECT_EQ(remotely([&] { return math->averagingCountString(); }), "40");
}

TEST_F(RemoteViewsOnTheInstrument, StatisticsSwitchTakesEffectWithoutTheGuiThread)
{
    // On the GUI thread itself: an action would never run.
    EXPECT_EQ(math->setStatisticsState(true), 0);
    EXPECT_TRUE(math->isStatisticsEnabled());
    EXPECT_TRUE(IoManager::instance()->isStatisticsEnabled());
    EXPECT_EQ(math->setStatisticsState(false), 0);
    EXPECT_FALSE(math->isStatisticsEnabled());
    // The count still has a text to answer after the statistics have been switched off.
    EXPECT_FALSE(math->statisticsCountAsString().empty());
}

TEST_F(RemoteViewsOnTheInstrument, ScanRoutingFollowsTheScanCalculation)
{
    // The calculation comes first because routing choice 2 combines with it: calculation 1 and
    // choice 2 together give the division scan. The query names only the routing, SCAN, and not
    // the calculation.
    EXPECT_GE(remotely([&] { return global->setScanCalculation(1); }), 0);
    EXPECT_GE(remotely([&] { return global->setInputTerminalRouting(2); }), 0);
    EXPECT_EQ(InputsOperation::instance()->terminals(), InputsOperation::TERMINALS_SCAN_DIVISION);
    EXPECT_EQ(remotely([&] { return global->inputTerminalRoutingAsString(); }), "SCAN");
    EXPECT_GE(remotely([&] { return global->setInputTerminalRouting(0); }), 0);
    EXPECT_EQ(remotely([&] { return global->inputTerminalRoutingAsString(); }), "FRON");
}

// The inguard's self test of three steps; the first fails when asked to.
class RemoteSelfTest : public RemoteViewsOnTheInstrument
{
protected:
    // Scripts the step list and one point for each step. Every step measures its nominal 1.0
    // within 0.9 to 1.1, except that step 5 can be made to report 1.25, which is above the high
    // limit.
    void scriptSteps(bool firstFails)
    {
        script.setSelfTestSteps({5, 6, 7});
        for (quint16 id : {5, 6, 7}) {
            InGuardMessage::SELF_TEST_POINT_INFO info{};
            info.nominalValue = 1.0;
            info.lowLimit = 0.9;
            info.highLimit = 1.1;
            info.stepId = id;
            // The steps form a chain in which 0 marks an end: 5 has no predecessor and is followed
            // by 6, 6 lies between 5 and 7, and 7 has no successor.
            info.previousStepId = id > 5 ? quint16(id - 1) : 0;
            info.nextStepId = id < 7 ? quint16(id + 1) : 0;
            std::strcpy(info.description, "DC zero");
            const bool fails = firstFails && id == 5;
            script.addSelfTestStep(info, {fails ? 1.25 : 1.0, fails ? 250.0 : 0.0, quint8(fails ? 0 : 1)});
        }
    }

    // Bound to the simulated inguard of the base fixture, which is constructed before this member
    // and destroyed after it.
    simulation::CalibrationScript script{inguard};
};

TEST_F(RemoteSelfTest, EndsBackInTheLastFunctionWhetherItPassedOrFailed)
{
    // Only an instrument in remote returns to its last function by itself.
    FunctionManager::instance()->performRemoteChange(true, false);
    ASSERT_TRUE(waitFor([] { return FunctionManager::instance()->isInRemote(); }));
    // The failing run goes first, so the passing run also shows that an earlier failure does not
    // stick.
    for (const bool firstFails : {true, false}) {
        SCOPED_TRACE(firstFails ? "failing" : "passing");
        scriptSteps(firstFails);
        // The result is true for a failed self test and false for a passed one, so it equals
        // firstFails.
        EXPECT_EQ(remotely([&] { return global->initiateSelftest(); }), firstFails);
        EXPECT_TRUE(waitFor(
            [] { return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_DCV; }));
    }
}

TEST_F(RemoteSelfTest, AnInguardWithoutStepsGivesNoPass)
{
    // An empty list leaves the request for it unanswered on the wire: the
    // run gives up after the step time-out and has not passed.
    SelfTestOperation::instance()->setStepTimeout(100);
    script.setSelfTestSteps({});
    EXPECT_EQ(remotely([&] { return global->initiateSelftest(); }), true);
}

} // namespace
