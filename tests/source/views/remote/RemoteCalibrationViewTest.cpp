// The remote calibration view in the whole instrument: its actions run on the
// real model, the simulated inguard plays the adjustment points and stores.
#include "support/ui/InstrumentFixture.h"

#include "CalibrationScript.h"
#include "FunctionManager.h"
#include "PromptEvent.h"
#include "RemoteCalibrationView.h"
#include "RemoteManager.h"
#include "primary/AdjustOperation.h"
#include "setup/AccessControl.h"
#include "support/Passcodes.h"

#include <QDateTime>

#include <cstring>
#include <future>
#include <memory>

using namespace Kestrune;

namespace {

// Drives the calibration view through passcode entry, point data, triggering, stored corrections
// and zeroing, and checks both the view's answers and the state of the model behind it. The
// fixture scripts two adjustment points, powers the instrument on, loads the passwords and fetches
// the view, in that order. Calls on the view go through `remotely`, while results that may settle
// after a call has returned, such as the current point, are polled with `waitFor`. Output
// arguments are preset to a value the call must change, or must leave alone, so that an untouched
// one shows.
constexpr quint16 TEN_VOLTS = AdjustOperation::USER_DEFAULT_POINT;
const std::string WRONG_PASSCODE = "not it";
const std::string USER = Testing::USER_PASSCODE.toStdString();
const std::string FACTORY = Testing::FACTORY_PASSCODE.toStdString();

// The points the user and the factory start at.
InGuardMessage::ADJUST_INFO tenVolts(quint16 id = TEN_VOLTS)
{
    // The braces zero the whole message, so fields not set below are 0 and the texts start out
    // empty.
    InGuardMessage::ADJUST_INFO info{};
    info.pointId = id;
    info.target = 10.0;
    // These limits decide what setTargetValue accepts in the tests: 10.5 lies within 9.0 to 11.0
    // and is taken, 12.0 is refused.
    info.targetMinimum = 9.0;
    info.targetMaximum = 11.0;
    info.mode = AdjustOperation::DCV_MODE;
    std::strcpy(info.pointName, "10 V DC");
    std::strcpy(info.inputText, "Front HI-LO");
    return info;
}

class RemoteCalibrationViewTest : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        // The points are scripted before powerOn, so the inguard can already offer them when the
        // instrument starts.
        script = std::make_unique<simulation::CalibrationScript>(inguard);
        script->setPointList({AdjustOperation::FACTORY_DEFAULT_POINT, TEN_VOLTS});
        script->addPoint(tenVolts());
        script->addPoint(tenVolts(AdjustOperation::FACTORY_DEFAULT_POINT));
        powerOn();
        root.write(AccessControl::PASSWORD_FILE, Testing::passwordFile());
        // The password file is written after power-on, so it has to be read explicitly here before
        // a passcode is entered.
        AccessControl::instance()->readPasswords(root.file(AccessControl::PASSWORD_FILE));
        view = RemoteManager::calibrationConfiguration();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // the view without a null check.
        ASSERT_NE(view, nullptr);
        FunctionManager::instance()->performRemoteChange(true, false);
    }

    void TearDown() override
    {
        PromptEvent::clearPrompt();
        InstrumentFixture::TearDown();
        // Released last, so that the script outlives the teardown of the instrument it plays for.
        script.reset();
    }

    // Returns the view's own result code: the tests take zero or more as entered, and compare a
    // refusal with its exact code.
    short enter(std::string const& passcode)
    {
        return remotely([&] { return view->enterAdjust(passcode); });
    }
    std::string accessLevel()
    {
        return remotely([&] { return view->accessLevelAsString(); });
    }
    static FunctionManager::FUNCTION activeFunction() { return FunctionManager::instance()->activePrimaryFunction(); }

    std::unique_ptr<simulation::CalibrationScript> script;
    // Borrowed from the RemoteManager in SetUp; the fixture does not delete it.
    RemoteCalibrationView* view = nullptr;
};

TEST_F(RemoteCalibrationViewTest, UserPasscodeEntersAdjustmentAndExitReturns)
{
    EXPECT_EQ(accessLevel(), "NONE");
    EXPECT_GE(enter(USER), 0);
    EXPECT_EQ(accessLevel(), "USER");
    EXPECT_EQ(activeFunction(), FunctionManager::FN_ADJUST);
    // The entry may return before the point is current, hence the wait instead of a direct
    // comparison.
    EXPECT_TRUE(waitFor([] { return AdjustOperation::instance()->getPoint() == TEN_VOLTS; }));

    EXPECT_GE(remotely([&] { return view->leaveAdjust(); }), 0);
    EXPECT_EQ(accessLevel(), "NONE");
    EXPECT_EQ(activeFunction(), FunctionManager::FN_DCV);
    // Leaving again finds no adjustment to leave.
    EXPECT_EQ(remotely([&] { return view->leaveAdjust(); }), AccessControl::MR_ADJUST_NOT_ACTIVATED);
}

// The point an entry starts at may still be the current one from before.
TEST_F(RemoteCalibrationViewTest, EnteringAgainAfterLeavingCompletes)
{
    // There is no wait for the point between entering and leaving, so a turn may leave while the
    // entry's point is still settling. From the second turn on, the entry meets whatever the turn
    // before left behind.
    for (int turn = 0; turn < 10; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_GE(enter(USER), 0);
        EXPECT_EQ(accessLevel(), "USER");
        EXPECT_GE(remotely([&] { return view->leaveAdjust(); }), 0);
        EXPECT_EQ(accessLevel(), "NONE");
    }
}

TEST_F(RemoteCalibrationViewTest, FactoryPasscodeWhileInAdjustmentEntersAgain)
{
    ASSERT_GE(enter(USER), 0);
    EXPECT_GE(enter(FACTORY), 0);
    EXPECT_EQ(accessLevel(), "FACT");
    // Function and point are tested in the same poll, since a second entry has to end with both in
    // place together.
    EXPECT_TRUE(waitFor([] {
        return activeFunction() == FunctionManager::FN_ADJUST
               && AdjustOperation::instance()->getPoint() == AdjustOperation::FACTORY_DEFAULT_POINT;
    }));
}

// A wrong passcode is refused on its own; the right one straight after it
// is taken, however many wrong ones came before.
TEST_F(RemoteCalibrationViewTest, RightPasscodeRightAfterWrongOnesIsTaken)
{
    // Rounds of 1 to 5 wrong passcodes add up to 15 refusals, with a successful entry after each
    // round.
    for (int wrong = 1; wrong <= 5; ++wrong) {
        SCOPED_TRACE(wrong);
        for (int turn = 0; turn < wrong; ++turn)
            EXPECT_EQ(enter(WRONG_PASSCODE), AccessControl::MR_PASSWORD_UNRECOGNIZED);
        EXPECT_EQ(accessLevel(), "NONE");
        EXPECT_GE(enter(USER), 0);
        EXPECT_EQ(accessLevel(), "USER");
        // Fatal, because the next round expects to start from access level NONE.
        ASSERT_GE(remotely([&] { return view->leaveAdjust(); }), 0);
    }
}

TEST_F(RemoteCalibrationViewTest, OperationsRefusedBelowTheirAccessLevel)
{
    std::string text = "untouched";
    EXPECT_EQ(remotely([&] { return view->targetValue(text); }), AccessControl::MR_ADJUST_NOT_ACTIVATED);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(remotely([&] { return view->targetDescription(text); }), AccessControl::MR_ADJUST_NOT_ACTIVATED);
    EXPECT_EQ(text, "untouched");
    // Starts false, so the check below proves that a refused trigger reports the failure itself.
    bool failed = false;
    EXPECT_EQ(remotely([&] { return view->trigger(failed); }), AccessControl::MR_ADJUST_NOT_ACTIVATED);
    EXPECT_TRUE(failed);
    EXPECT_EQ(remotely([&] { return view->setStore(1); }), AccessControl::MR_ADJUST_NOT_ACTIVATED);
    EXPECT_EQ(AdjustOperation::instance()->activeStore(), AdjustOperation::STORE_CERTIFIED);
    // 10.5 would be within the scripted limits, so the refusal comes from the access level and not
    // from the value.
    EXPECT_EQ(remotely([&] { return view->setTargetValue(10.5); }), AccessControl::MR_ADJUST_NOT_ACTIVATED);
    EXPECT_EQ(remotely([&] { return view->setAdjustmentPoint(TEN_VOLTS); }),
              AccessControl::MR_ADJUST_NOT_ACTIVATED);

    // User access is not enough for the factory's operations.
    ASSERT_GE(enter(USER), 0);
    EXPECT_EQ(remotely([&] { return view->clearAll(); }), AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED);
    EXPECT_EQ(remotely([&] { return view->activateCorrections(false); }),
              AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED);
    EXPECT_EQ(remotely([&] { return view->setSerialNumber("12345"); }),
              AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED);
    // Starts false, so the query must set it; true also shows that the refused
    // activateCorrections(false) changed nothing.
    bool on = false;
    EXPECT_EQ(remotely([&] { return view->areCorrectionsActive(on); }), 0);
    EXPECT_TRUE(on);
}

TEST_F(RemoteCalibrationViewTest, TargetAndDescriptionsOfTheCurrentPoint)
{
    ASSERT_GE(enter(USER), 0);
    ASSERT_TRUE(waitFor([] { return AdjustOperation::instance()->getPoint() == TEN_VOLTS; }));
    std::string text;
    EXPECT_EQ(remotely([&] { return view->targetValue(text); }), 0);
    // Seven decimals and an exponent without padding: 10.0 reads as 1.0000000 times ten to the 1.
    EXPECT_EQ(text, "+1.0000000E+1");
    EXPECT_EQ(remotely([&] { return view->targetDescription(text); }), 0);
    // The quotation marks are part of the answer, not just of the C++ literal.
    EXPECT_EQ(text, "\"10 V DC\"");
    EXPECT_EQ(remotely([&] { return view->inputDescription(text); }), 0);
    EXPECT_EQ(text, "\"Front HI-LO\"");

    EXPECT_GE(remotely([&] { return view->setTargetValue(10.5); }), 0);
    EXPECT_EQ(remotely([&] { return view->targetValue(text); }), 0);
    EXPECT_EQ(text, "+1.0500000E+1");
    EXPECT_EQ(remotely([&] { return view->setTargetValue(12.0); }), MR_OUTSIDE_LIMITS);
    // A point number beyond 16 bits is not taken for another point.
    EXPECT_EQ(remotely([&] { return view->setAdjustmentPoint(0x10000u + TEN_VOLTS); }), MR_OUTSIDE_LIMITS);
}

TEST_F(RemoteCalibrationViewTest, TriggerCompletesWithTheInguardsActivity)
{
    ASSERT_GE(enter(USER), 0);
    ASSERT_TRUE(waitFor([] { return AdjustOperation::instance()->getPoint() == TEN_VOLTS; }));
    EXPECT_GE(remotely([&] { return view->setTargetValue(10.5); }), 0);
    // Starts true, so a successful trigger has to clear it; the failing one below must then set it
    // again.
    bool failed = true;
    EXPECT_GE(remotely([&] { return view->trigger(failed); }), 0);
    EXPECT_FALSE(failed);
    script->setActivityCode(2);
    EXPECT_LT(remotely([&] { return view->trigger(failed); }), 0);
    EXPECT_TRUE(failed);
}

TEST_F(RemoteCalibrationViewTest, StoreDumpCountAndDateInInstrumentSetup)
{
    InGuardMessage::CAL_INFO info{};
    // The count is given here and not derived from the points added: only item 2 gets a point
    // below, yet the total is 2.
    info.dumpItemCount = 2;
    info.certifiedDate = 1700000000;
    script->setCalInfo(info);
    InGuardMessage::CAL_POINT_INFO point{};
    std::strcpy(point.text, "DCV 10V");
    point.value = 10.000012;
    const float figure = 0.25f;
    // The first word carries the bit pattern of the float, not a converted integer; 0.25 comes
    // back as +2.500E-1 in the dump.
    std::memcpy(&point.words[0], &figure, sizeof figure);
    point.words[1] = 1600000000;
    script->addCalPoint(2, point);

    const QString dateFormat = QStringLiteral("'\"'yyyy-MM-dd'\",\"'HH:mm:ss'\"'");
    // The expected text is built in local time, as the answers are, so the test holds in any time
    // zone. In UTC, 1700000000 would give "2023-11-14","22:13:20".
    const auto localText = [&](qint64 seconds) {
        return QDateTime::fromSecsSinceEpoch(seconds).toString(dateFormat).toStdString();
    };
    std::string text;
    EXPECT_EQ(remotely([&] { return view->adjustmentDate(text); }), 0);
    EXPECT_EQ(text, localText(info.certifiedDate));
    // The previous function is back, instrument setup left.
    EXPECT_TRUE(waitFor([] {
        return FunctionManager::instance()->activeSecondaryFunction() != FunctionManager::SUB_FN_SETUP;
    }));
    EXPECT_EQ(activeFunction(), FunctionManager::FN_DCV);

    unsigned int count = 0;
    EXPECT_EQ(remotely([&] { return view->totalPointCount(count); }), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(remotely([&] { return view->dumpCorrectionData(text, 2); }), 0);
    // Name, value, figure and date in one line; the value has seven decimals, the figure three.
    EXPECT_EQ(text, "\"DCV 10V\",+1.0000012E+1,+2.500E-1," + localText(1600000000));

    text.clear();
    // Items count from 1, so with two items 0 and 3 are the nearest numbers outside the range.
    for (unsigned int item : {0u, 3u}) {
        EXPECT_EQ(remotely([&] { return view->dumpCorrectionData(text, item); }), MR_OUTSIDE_LIMITS) << item;
        EXPECT_EQ(text, "");
    }
    std::string store;
    EXPECT_EQ(remotely([&] { return view->store(store); }), 0);
    EXPECT_EQ(store, "CERT");
}

TEST_F(RemoteCalibrationViewTest, StoreQueriesInAdjustmentStayThere)
{
    ASSERT_GE(enter(USER), 0);
    std::string text;
    EXPECT_GE(remotely([&] { return view->setStore(1); }), 0);
    EXPECT_EQ(remotely([&] { return view->store(text); }), 0);
    EXPECT_EQ(text, "BAS");
    // Unlike the date query made outside adjustment, which passes through instrument setup, these
    // store calls must leave the adjustment function and its access level in place.
    EXPECT_EQ(activeFunction(), FunctionManager::FN_ADJUST);
    EXPECT_EQ(accessLevel(), "USER");
}

TEST_F(RemoteCalibrationViewTest, ZeroOfTheRangeAndClearOfTheFunction)
{
    // No passcode is entered first: zeroing and clearing work without adjustment access.
    EXPECT_EQ(remotely([&] { return view->zero(0); }), 0);
    EXPECT_EQ(remotely([&] { return view->clearZero(1); }), 0);
}

TEST_F(RemoteCalibrationViewTest, ZeroRefusedWhereTheFunctionAllowsNone)
{
    EXPECT_GE(remotely([] { return RemoteManager::instance()->setPrimaryOperation(REMOTE_FN_FREQUENCY); }), 0);
    // Fatal, because the refusals below say something about the function only if the counter is
    // really active.
    ASSERT_EQ(activeFunction(), FunctionManager::FN_COUNTER);
    EXPECT_EQ(remotely([&] { return view->zero(0); }), AdjustOperation::MR_OPERATION_UNAVAILABLE);
    EXPECT_EQ(remotely([&] { return view->clearZero(1); }), AdjustOperation::MR_OPERATION_UNAVAILABLE);
}

} // namespace
