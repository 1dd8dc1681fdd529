/*
 * Exercises the adjustment function through the function manager, with the tests playing the
 * inguard's part by calling the response handlers directly. Entering with a passcode comes first,
 * then the point list, and then point information that makes a point current; target setting and
 * the remote activity tests build on that order. Signals are caught by spies and by the fixture's
 * list of point ids, and prompts by a recording screen. Remote requests run on a second thread and
 * finish once the matching response has been handed in.
 */
#include "source/model/FunctionManagerFixture.h"

#include "CommandAction.h"
#include "Errors.h"
#include "InputsOperation.h"
#include "PromptEvent.h"
#include "primary/AdjustOperation.h"
#include "setup/CalibrationAdapters.h"
#include "setup/GlobalSetupOperation.h"
#include "support/Passcodes.h"
#include "support/RecordingScreen.h"

#include <QSignalSpy>

#include <cmath>
#include <cstring>
#include <future>
#include <limits>

using namespace Kestrune;

namespace {

// A remote request that waits for the completion of one kind.
class AwaitingAction : public CommandAction
{
public:
    // The kind chosen here must be the one whose response the test hands in later, because
    // awaitRemote() looks for exactly this kind before it returns.
    explicit AwaitingAction(PENDING_REMOTE_ACTION kind)
        : m_kind(kind)
    {
    }
    MRESULT execute() override
    {
        // Registering the awaited kind before returning MR_PENDING ties the request to a later
        // completion; the caller's future then delivers that completion's result instead of
        // MR_PENDING.
        synchronize(m_kind);
        return MR_PENDING;
    }

private:
    PENDING_REMOTE_ACTION m_kind;
};

InGuardMessage::ADJUST_INFO pointInfo(quint16 id, double target, double minimum, double maximum, quint16 mode = 1,
                                      quint16 flags = 0, quint16 next = 0)
{
    // Value initialization zeroes the whole message, so a field not set below reads as 0 and not
    // as leftover memory. The two texts are fixed, which means tests can vary the mode and flags
    // while the name and input text stay the same.
    InGuardMessage::ADJUST_INFO info{};
    info.target = target;
    info.targetMinimum = minimum;
    info.targetMaximum = maximum;
    info.pointId = id;
    info.nextPointId = next;
    info.mode = mode;
    info.flags = flags;
    std::strcpy(info.pointName, "10 V DC");
    std::strcpy(info.inputText, "Front");
    return info;
}

class AdjustOperationTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        FunctionManagerTest::SetUp();
        knowPasscodes();
        // Prompts reach the recording screen only after this call, and TearDown() undoes it before
        // the base class is torn down, while m_screen still exists.
        PromptEvent::attach(&m_screen);
        // m_receiver is the context object of the connection, so Qt drops the connection when the
        // fixture is destroyed even if the operation lives on.
        QObject::connect(adjust(), &AdjustOperation::adjustPointChanged, &m_receiver,
                         [this](uint16_t id) { m_points.append(id); });
    }
    void TearDown() override
    {
        PromptEvent::detach();
        FunctionManagerTest::TearDown();
    }

    AdjustOperation* adjust() const { return AdjustOperation::instance(); }

    void enter(QString const& passcode)
    {
        changeAndConfirm([&] { return m_pManager->setAdjust(passcode).functionChangeResult; },
                         FunctionManager::FN_ADJUST);
        // Throws away the events caused by entering, so that a test which reads the events later
        // sees only its own.
        m_pInguard->takeEvents();
    }

    // Entered with the user passcode, the point list {201, 202} known and
    // point 201 current.
    void enterAtPoint201()
    {
        // The order matters: the list has to be known for setStep() to tell 202 from an unlisted
        // id, and the information response is what makes 201 current with target 10.0 and limits
        // 9.0 to 11.0. The ids recorded on the way, such as the 0 sent with the list, are cleared
        // at the end.
        enter(Testing::USER_PASSCODE);
        adjust()->onAdjustPointsListResponse({201, 202});
        adjust()->onAdjustInfoResponse(pointInfo(201, 10.0, 9.0, 11.0));
        m_points.clear();
    }

    QString lastPrompt()
    {
        // Prompts may still be queued as posted events, so they are delivered here at once;
        // without this the list could lag behind the call under test. An empty string means that
        // no prompt has arrived.
        QCoreApplication::sendPostedEvents(&m_screen);
        return m_screen.prompts.isEmpty() ? QString() : m_screen.prompts.last();
    }

    // Hands a remote request of that kind over and waits until the model awaits it.
    std::future<QVariant> awaitRemote(CommandAction::PENDING_REMOTE_ACTION kind)
    {
        CommandAction* pAction = new AwaitingAction(kind);
        // The request blocks its caller until it is completed, so it needs a thread of its own
        // while the test thread plays the response. A future from std::async also waits in its
        // destructor, so each request started here must be answered or the test hangs.
        auto future = std::async(std::launch::async,
                                 [pAction] { return RemoteManager::instance()->requestActionAndWait(pAction); });
        // Returning only once the model awaits this kind prevents a race: a response handed in
        // earlier would find no request to complete.
        EXPECT_TRUE(waitFor([&] { return m_pManager->awaitedCompletion() == kind; }));
        return future;
    }

    static short resultOf(std::future<QVariant>& future)
    {
        // Polls with a zero timeout, so a late request shows up as a failed expectation before
        // get() is reached. get() empties the future, so this may be called once per request.
        EXPECT_TRUE(waitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return future.get().value<short>();
    }

    Testing::RecordingScreen m_screen;
    QObject m_receiver;
    QList<uint16_t> m_points;
};

} // namespace

TEST_F(AdjustOperationTest, EnteringAsksOnceForTheCalibrationInformationAndTheSteps)
{
    QSignalSpy calQueries(GlobalSetupOperation::instance(), &GlobalSetupOperation::calQueryRequested);
    QSignalSpy stepQueries(GlobalSetupOperation::instance(), &GlobalSetupOperation::adjustStepsListRequested);
    enter(Testing::USER_PASSCODE);
    EXPECT_EQ(adjust()->remoteFunctionName(), "CAL");
    // The generic configure call is refused with an error code while adjustment is the entered
    // function.
    EXPECT_EQ(adjust()->reconfigure(1.0, 1.0), -31746);
    ASSERT_EQ(calQueries.size(), 1);
    EXPECT_EQ(calQueries.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(stepQueries.size(), 1);
    // Enabling an operation that is already enabled must not repeat the queries, which is why both
    // counts stay at 1.
    adjust()->setEnabled();
    EXPECT_EQ(calQueries.size(), 1);
    EXPECT_EQ(stepQueries.size(), 1);
}

TEST_F(AdjustOperationTest, ThePointListSelectsNoPointAndMakesAdjustmentReady)
{
    enter(Testing::USER_PASSCODE);
    QSignalSpy ready(adjust(), &AdjustOperation::adjustReady);
    adjust()->onAdjustPointsListResponse({201, 202});
    // Id 0 stands for no selection: the list alone tells listeners that no point is chosen, and a
    // real id follows only from a later step.
    EXPECT_EQ(m_points, QList<uint16_t>({0}));
    EXPECT_EQ(ready.size(), 1);
    EXPECT_EQ(adjust()->pointIds(), QVector<quint16>({201, 202}));
}

// Both ids are in the list each time, so only the access level can decide the outcome: the user
// passcode leads to 201, the factory passcode to 1.
TEST_F(AdjustOperationTest, TheDefaultPointFollowsTheAccessLevel)
{
    struct CASE
    {
        QString passcode;
        uint16_t point;
    };
    for (CASE const& row : {CASE{Testing::USER_PASSCODE, 201}, CASE{Testing::FACTORY_PASSCODE, 1}}) {
        enter(row.passcode);
        adjust()->onAdjustPointsListResponse({1, 201});
        // The list response has just recorded a 0; left in place, the user row would read {0, 201}
        // instead of {201}.
        m_points.clear();
        QSignalSpy screenReady(adjust(), &AdjustOperation::certifiedAdjustmentReady);
        adjust()->setAdjustDefaultStep();
        EXPECT_EQ(m_points, QList<uint16_t>({row.point})) << row.passcode.toStdString();
        EXPECT_EQ(screenReady.size(), 1);
        // Leaves adjustment completely before the next row enters it with another passcode. The
        // return to DC volts has to be seen, its transaction completed and the interface lock
        // released, or the next function change would start while the lock is still held.
        adjust()->onExitAdjust();
        ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_DCV; }));
        m_pInguard->completeTransaction();
        ASSERT_TRUE(waitFor([this] { return !m_pManager->isFunctionInterfaceLocked(); }));
    }
}

TEST_F(AdjustOperationTest, SelectingAPoint)
{
    enterAtPoint201();
    struct CASE
    {
        unsigned short id;
        MRESULT result;
        QList<uint16_t> sent;
    };
    // 201 is already current and sends nothing, 203 is not in the list and is refused without a
    // signal, and 202 is listed and differs, so it is requested and stays pending.
    for (CASE const& row : {CASE{201, MR_NO_CHANGE, {}}, CASE{203, -31762, {}}, CASE{202, MR_PENDING, {202}}}) {
        m_points.clear();
        EXPECT_EQ(adjust()->setStep(row.id), row.result) << row.id;
        EXPECT_EQ(m_points, row.sent) << row.id;
    }
    // The point becomes current only with its information.
    EXPECT_EQ(adjust()->getPoint(), 201);
}

TEST_F(AdjustOperationTest, PointInformation)
{
    enterAtPoint201();
    QSignalSpy targetVisible(adjust(), &AdjustOperation::targetVisible);
    QSignalSpy secondaryVisible(adjust(), &AdjustOperation::secondaryReadingVisible);
    QSignalSpy infoChanged(adjust(), &AdjustOperation::adjustInfoChanged);

    // Point 0 is no point at all.
    adjust()->onAdjustInfoResponse(pointInfo(0, 5.0, 5.0, 5.0, AdjustOperation::ACV_MODE));
    EXPECT_EQ(adjust()->getPoint(), 201);
    EXPECT_EQ(adjust()->target(), 10.0);
    EXPECT_EQ(infoChanged.size(), 0);

    // Equal limits fix the target; an AC point shows its frequency too.
    adjust()->onAdjustInfoResponse(pointInfo(202, 1.0, 1.0, 1.0, AdjustOperation::ACV_MODE, 0x1));
    EXPECT_EQ(adjust()->getPoint(), 202);
    EXPECT_EQ(adjust()->getPointName(), "10 V DC");
    EXPECT_EQ(adjust()->getInputString(), "Front");
    EXPECT_TRUE(adjust()->isInputFront());
    // The spy has existed since before the point 0 response, so a count of exactly 1 also shows
    // that point 0 did not touch the visibility.
    ASSERT_EQ(targetVisible.size(), 1);
    EXPECT_TRUE(targetVisible.last().at(0).toBool());
    EXPECT_TRUE(secondaryVisible.last().at(0).toBool());
    EXPECT_EQ(infoChanged.size(), 1);
    // A front-input point takes the front terminals and lights its own.
    EXPECT_EQ(InputsOperation::instance()->terminals(), InputsOperation::TERMINALS_FRONT);
    EXPECT_EQ(adjust()->terminalsToIlluminate(InputsOperation::instance()),
              AdjustOperation::TWO_WIRE_VOLTAGE_INDICATORS);

    // A default step hides the readings.
    adjust()->onAdjustInfoResponse(pointInfo(201, 10.0, 9.0, 11.0, AdjustOperation::DCV_MODE, 0x2));
    EXPECT_FALSE(targetVisible.last().at(0).toBool());
    EXPECT_FALSE(secondaryVisible.last().at(0).toBool());
    // The input text is still "Front" for this point, yet it does not count as a front-input
    // point, so the text alone does not decide the terminals.
    EXPECT_FALSE(adjust()->isInputFront());
    EXPECT_EQ(InputsOperation::instance()->terminals(), InputsOperation::TERMINALS_ISOLATED);
}

TEST_F(AdjustOperationTest, SettingTheTarget)
{
    enterAtPoint201();
    QSignalSpy changes(adjust(), &AdjustOperation::targetValueChanged);
    struct CASE
    {
        double target;
        MRESULT result;
        double stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limits are 9.0 and 11.0. 8.99 and 11.01 fall just outside, and NaN needs its own row
    // because it compares false with both limits. A refused value leaves 10.0 stored. The accepted
    // 10.5 comes last because it changes what the rows before it expect.
    for (CASE const& row : {CASE{10.0, MR_OK, 10.0}, CASE{nan, -31762, 10.0}, CASE{8.99, -31762, 10.0},
                            CASE{11.01, -31762, 10.0}, CASE{10.5, MR_OK, 10.5}}) {
        EXPECT_EQ(adjust()->setTarget(row.target), row.result) << row.target;
        EXPECT_EQ(adjust()->target(), row.stored) << row.target;
    }
    // Setting 10.0 again returned MR_OK but was no change, so of the five calls only 10.5
    // signalled.
    ASSERT_EQ(changes.size(), 1);
    QSignalSpy adjustments(adjust(), &AdjustOperation::adjustValue);
    adjust()->adjust();
    ASSERT_EQ(adjustments.size(), 1);
    EXPECT_EQ(adjustments.at(0).at(0).toDouble(), 10.5);
    EXPECT_EQ(lastPrompt(), "Adjust operation: In progress...");
}

// Each code must produce both a prompt for the screen and a result for the waiting remote request.
// Codes 2, 11 and -1 share the prompt "Failed", but 2 has its own result, -31743, while 11 and -1
// both give -32768.
TEST_F(AdjustOperationTest, ActivityCodesBecomePromptsAndResults)
{
    enterAtPoint201();
    struct CASE
    {
        int8_t code;
        char const* prompt;
        short result;
    };
    const CASE cases[] = {
        {0, "Adjust operation: Operation aborted", -31736},
        {1, "Adjust operation: Done", 0},
        {2, "Adjust operation: Failed", -31743},
        {3, "Cal. stores corrupt - defaults active", -31742},
        {6, "Adjust operation: Signal outside limits", -31739},
        {9, "Please clear stores first", -31735},
        {10, "Set model not allowed", -31740},
        {11, "Adjust operation: Failed", -32768},
        {-1, "Adjust operation: Failed", -32768},
    };
    for (CASE const& row : cases) {
        // The request has to be waiting before the response is handed in, and a new one is needed
        // per row because each response completes it.
        auto future = awaitRemote(CommandAction::PENDING_ADJUST_ACTIVITY);
        adjust()->onActivityResponse(row.code);
        // The cast makes a failure message show a number; an int8_t would be streamed as a
        // character.
        EXPECT_EQ(lastPrompt(), row.prompt) << int(row.code);
        EXPECT_EQ(resultOf(future), row.result) << int(row.code);
    }
}

TEST_F(AdjustOperationTest, StoresAndCorrections)
{
    enterAtPoint201();
    QList<INTERNATIONAL_STRING> labels;
    QObject::connect(adjust(), &AdjustOperation::adjustActiveStoreChanged, &m_receiver,
                     [&](INTERNATIONAL_STRING label) { labels.append(label); });
    QSignalSpy stores(adjust(), &AdjustOperation::activeStoreChanged);
    QSignalSpy corrections(adjust(), &AdjustOperation::applyCalCorrectionChanged);

    EXPECT_EQ(adjust()->setActiveStore(AdjustOperation::STORE_CERTIFIED), MR_NO_CHANGE);
    // The cast builds a value that is neither of the stores used here, and it must be refused
    // before anything is stored or signalled.
    EXPECT_EQ(adjust()->setActiveStore(AdjustOperation::ACTIVE_STORES(2)), MR_INV_PARAM);
    EXPECT_EQ(adjust()->setActiveStore(AdjustOperation::STORE_BASELINE), MR_PENDING);
    EXPECT_EQ(labels.last(), STR_ACTIVE_STORE_BASELINE);
    EXPECT_EQ(adjust()->setCorrectionApplication(AdjustOperation::APPLY_CORRECTION(5)), MR_INV_PARAM);
    EXPECT_EQ(adjust()->setCorrectionApplication(AdjustOperation::CORRECTION_OFF), MR_PENDING);
    // Corrections off say so, whatever the store.
    EXPECT_EQ(labels.last(), STR_CORRECTION_OFF);
    // One signal each: the unchanged and the invalid requests above left both spies untouched.
    EXPECT_EQ(stores.size(), 1);
    EXPECT_EQ(corrections.size(), 1);
    adjust()->setCorrectionApplication(AdjustOperation::CORRECTION_ON);
    adjust()->setActiveStore(AdjustOperation::STORE_CERTIFIED);
    EXPECT_EQ(labels.last(), STR_ACTIVE_STORE_CERTIFIED);
    // Outside adjustment the certified store shows no label.
    adjust()->refreshLanguageDependentText();
    EXPECT_EQ(labels.last(), STR_NULL);
}

TEST_F(AdjustOperationTest, OnlyTheFactoryLevelClearsTheCertifiedStores)
{
    enterAtPoint201();
    QSignalSpy clears(adjust(), &AdjustOperation::clearCertifiedStores);
    adjust()->onClearCertifiedStores();
    EXPECT_EQ(clears.size(), 0);
    EXPECT_EQ(lastPrompt(), toErrorString(-31744));
    // Validating the factory passcode raises the access level in place, so the same call that was
    // refused with -31744 now goes through without entering adjustment again.
    ASSERT_GE(AccessControl::instance()->validatePassword(Testing::FACTORY_PASSCODE), 0);
    adjust()->onClearCertifiedStores();
    EXPECT_EQ(clears.size(), 1);
    EXPECT_EQ(lastPrompt(), "Adjust operation: In progress...");
}

TEST_F(AdjustOperationTest, StoreDates)
{
    InGuardMessage::CAL_INFO info{};
    info.dumpItemCount = 7;
    // A date of 0 means the store was never written: it reads as "Never" in text and stays 0 as a
    // number. The copy date is nonzero, so it must give some other, non-empty text.
    info.certifiedDate = 0;
    info.baselineDate = 978307199; // 2000-12-31 23:59:59 UTC
    info.copyToBaselineDate = 1600000000;
    QSignalSpy changed(adjust(), &AdjustOperation::calInfoChanged);
    adjust()->onCalInfoResponse(info);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(adjust()->calibrationDumpItems(), 7u);
    EXPECT_EQ(adjust()->getCertifiedDateAsString(), "Never");
    EXPECT_EQ(adjust()->getCertifiedDateAndTime(), 0u);
    EXPECT_NE(adjust()->getBaselineCopyDateAsString(), "Never");
    EXPECT_FALSE(adjust()->getBaselineCopyDateAsString().isEmpty());
}

TEST_F(AdjustOperationTest, ExitReturnsToDcVoltsWithTheSavedTerminals)
{
    // The rear terminals are chosen before entering, because that is the selection to be restored.
    // Point 201 isolates the terminals in between, so finding them at the rear after the exit
    // proves a restore and not just an untouched setting.
    ASSERT_EQ(InputsOperation::instance()->setRear(), MR_PENDING);
    enterAtPoint201();
    EXPECT_EQ(InputsOperation::instance()->terminals(), InputsOperation::TERMINALS_ISOLATED);
    adjust()->onExitAdjust();
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_DCV; }));
    EXPECT_EQ(m_points.last(), 0);
    EXPECT_FALSE(adjust()->isEnabled());
    EXPECT_EQ(adjust()->getPoint(), 0);
    EXPECT_EQ(InputsOperation::instance()->terminals(), InputsOperation::TERMINALS_REAR);
}

TEST_F(AdjustOperationTest, TheModelsAreMadeOnce)
{
    // Two calls must return the same object, so a view that keeps the pointer goes on sharing one
    // model with later callers.
    EXPECT_EQ(adjust()->adjustmentGotoStepModel(), adjust()->adjustmentGotoStepModel());
    EXPECT_FALSE(adjust()->calibrationSelectionModel()->isMeasurementIndicatorVisible());
    EXPECT_TRUE(adjust()->certifiedStoresAdjustmentSettingsModel()->isMeasurementIndicatorVisible());
    EXPECT_NE(adjust()->calibrationFactorySettingsModel(), nullptr);
    EXPECT_NE(adjust()->calibrationManageStoresModel(), nullptr);
}
