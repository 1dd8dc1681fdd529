#include "source/model/FunctionManagerFixture.h"

#include "RemoteActions.h"
#include "RemoteManager.h"
#include "RemoteStatus.h"
#include "ThreadHandOver.h"
#include "support/ui/InstrumentFixture.h"

#include <QSignalSpy>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

using namespace Kestrune;

namespace {

// A request made on a remote thread, as the parser thread makes it.
std::future<short> fromRemoteThread(std::function<short()> request)
{
    return std::async(std::launch::async, std::move(request));
}

std::future<short> checkAndWaitFromRemoteThread(CommandAction* pAction)
{
    return fromRemoteThread([pAction] { return RemoteManager::instance()->checkAndWaitOnAction(pAction); });
}

bool isReady(std::future<short> const& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// An action that waits for the acknowledgement of a kind.
class AwaitingAction : public CommandAction
{
public:
    explicit AwaitingAction(PENDING_REMOTE_ACTION kind)
        : m_kind(kind)
    {
    }
    MRESULT execute() override
    {
        synchronize(m_kind, MR_PENDING);
        return MR_OK;
    }

private:
    PENDING_REMOTE_ACTION m_kind;
};

} // namespace

// The real function manager runs the actions on the GUI thread; the senders
// wait on threads of their own.
class RemoteActionWaitTest : public Testing::FunctionManagerTest
{
protected:
    void TearDown() override
    {
        RemoteManager::setActionTimeLimit(RemoteManager::ACTION_TIME_LIMIT_MS);
        FunctionManagerTest::TearDown();
    }

    short resultOf(std::future<short>& answer)
    {
        EXPECT_TRUE(waitFor([&] { return isReady(answer); }));
        return isReady(answer) ? answer.get() : short(0x7FFF);
    }
};

TEST_F(RemoteActionWaitTest, SetterResultsWakeTheSenderAtOnceOrWithTheAcknowledgement)
{
    struct Case {
        const char* name;
        MRESULT setterResult;
        bool waitsForAcknowledgement;
        short expected;
    } const cases[] = {
        {"no change", MR_NO_CHANGE, false, MR_NO_CHANGE},
        {"refused", MR_OUTSIDE_LIMITS, false, MR_OUTSIDE_LIMITS},
        {"ok", MR_OK, false, MR_OK},
        {"pending", MR_PENDING, true, MR_OK},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const MRESULT setterResult = c.setterResult;
        std::future<short> answer = checkAndWaitFromRemoteThread(new RemoteAction([setterResult] { return setterResult; }));
        if (c.waitsForAcknowledgement) {
            ASSERT_TRUE(waitFor([this] {
                return m_pManager->awaitedCompletion() == CommandAction::PENDING_OPERATION_COMPLETE;
            }));
            EXPECT_FALSE(isReady(answer));
            m_pManager->onOperationCompleteAcknowledged();
        }
        EXPECT_EQ(resultOf(answer), c.expected);
    }
}

TEST_F(RemoteActionWaitTest, EqualResultsInARowEachWakeTheirSender)
{
    for (int turn = 0; turn < 3; ++turn) {
        std::future<short> answer = checkAndWaitFromRemoteThread(new RemoteAction([] { return MR_NO_CHANGE; }));
        EXPECT_EQ(resultOf(answer), MR_NO_CHANGE) << turn;
    }
}

TEST_F(RemoteActionWaitTest, BusyFunctionChangeSleepsUntilALaterRunSucceeds)
{
    ASSERT_EQ(m_pManager->setAcv(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return m_pManager->isFunctionInterfaceLocked(); }));
    std::future<short> answer
        = fromRemoteThread([] { return RemoteManager::instance()->setPrimaryOperation(REMOTE_FN_DCI); });
    ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 1; }));
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(isReady(answer)) << "a busy action keeps its sender waiting";

    // The lock opens: the action runs and waits for its own function change.
    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_DCI; }));
    EXPECT_FALSE(isReady(answer));
    m_pManager->onFunctionChangeCompleteAcknowledged();
    EXPECT_EQ(resultOf(answer), MR_OK);
}

TEST_F(RemoteActionWaitTest, NullActionIsAConflictAndNothingIsHandedOver)
{
    QSignalSpy handedOver(RemoteManager::instance(), &RemoteManager::remoteAction);
    std::future<short> answer = checkAndWaitFromRemoteThread(nullptr);
    EXPECT_EQ(resultOf(answer), MR_SETTINGS_CONFLICT);
    EXPECT_EQ(handedOver.count(), 0);
}

TEST_F(RemoteActionWaitTest, TwoWaitersGetTheirOwnResults)
{
    // The parser thread waits for an acknowledgement while the manager's
    // thread asks a value: neither gets the other's result.
    std::future<short> parser = checkAndWaitFromRemoteThread(new RemoteAction([] { return MR_PENDING; }));
    ASSERT_TRUE(waitFor(
        [this] { return m_pManager->awaitedCompletion() == CommandAction::PENDING_OPERATION_COMPLETE; }));
    std::future<QVariant> manager = std::async(std::launch::async, [] {
        return RemoteManager::instance()->requestActionAndWait(new RemoteQueryAction<int>([] { return 42; }));
    });
    ASSERT_TRUE(waitFor([&] { return manager.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(manager.get(), QVariant(42));
    EXPECT_FALSE(RemoteManager::isResultAnError(QVariant(42)));
    EXPECT_FALSE(isReady(parser));

    m_pManager->onOperationCompleteAcknowledged();
    EXPECT_EQ(resultOf(parser), MR_OK);
}

TEST_F(RemoteActionWaitTest, DeviceClearWakesTheWaitingActionAndTheReadingFetch)
{
    std::future<short> action = checkAndWaitFromRemoteThread(new RemoteAction([] { return MR_PENDING; }));
    ASSERT_TRUE(waitFor(
        [this] { return m_pManager->awaitedCompletion() == CommandAction::PENDING_OPERATION_COMPLETE; }));
    const unsigned ticket = RemoteManager::resultTicket();
    std::future<short> fetch = fromRemoteThread(
        [ticket] { return RemoteHelpers::variantToErrorCode(RemoteManager::waitforResult(ticket)); });

    EXPECT_FALSE(RemoteManager::instance()->deviceClear()) << "no remote measurement was pending";
    EXPECT_EQ(resultOf(action), RemoteManager::MR_OPERATION_ABORTED);
    EXPECT_EQ(resultOf(fetch), RemoteManager::MR_OPERATION_ABORTED);
}

TEST_F(RemoteActionWaitTest, UnacknowledgedActionEndsAfterTheTimeLimit)
{
    RemoteManager::setActionTimeLimit(50);
    std::future<short> answer = checkAndWaitFromRemoteThread(new RemoteAction([] { return MR_PENDING; }));
    EXPECT_EQ(resultOf(answer), RemoteManager::MR_OPERATION_ABORTED);
    // The late acknowledgement completes nobody.
    m_pManager->onOperationCompleteAcknowledged();
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE);
}

TEST(ActionCompletionTest, SelfTestAdjustmentAndCalibrationWaitsHaveNoTimeLimit)
{
    const CommandAction::PENDING_REMOTE_ACTION unlimited[] = {
        CommandAction::PENDING_ADJUST_ACTIVITY, CommandAction::PENDING_CAL_POINT_INFO,
        CommandAction::PENDING_SELF_TEST, CommandAction::PENDING_ADJUST_READY};
    const QVariant expired = QVariant::fromValue<short>(RemoteManager::MR_OPERATION_ABORTED);
    for (auto kind : unlimited) {
        SCOPED_TRACE(kind);
        auto limited = std::make_shared<ActionCompletion>();
        auto open = std::make_shared<ActionCompletion>();
        open->setAwaitedKind(kind);
        auto openWait = std::async(std::launch::async, [open, expired] { return open->wait(20, expired); });
        // The limited wait started after the open one has expired.
        EXPECT_EQ(limited->wait(20, expired), expired);
        EXPECT_EQ(openWait.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        open->complete(QVariant::fromValue<short>(MR_OK));
        EXPECT_EQ(openWait.get(), QVariant::fromValue<short>(MR_OK));
    }
}

// Qt's reference counts are not seen by the thread sanitizer: had the waiting
// sender shared the result's data with the thread that completed it, the one
// freeing the data last would seem to race with the other's reading.
TEST(ActionCompletionTest, HandsTheSenderAResultThatSharesNoDataWithTheCompletingSide)
{
    // The text a result holds, and where the variant keeps it.
    const auto textOf = [](QVariant const& value) {
        return value.userType() == QMetaType::QString ? value.toString().toStdString() : value.value<std::string>();
    };
    const auto dataOf = [](QVariant const& value) -> void const* {
        return value.userType() == QMetaType::QString ? value.toString().constData() : value.constData();
    };
    const QVariant results[] = {QVariant(QString::fromLatin1("\"DCV 10,AUTO\"")),
                                QVariant::fromValue<std::string>("\"ACI 1,AUTO\"")};
    for (QVariant const& result : results) {
        SCOPED_TRACE(result.typeName());
        ActionCompletion completion;
        completion.complete(result);
        const QVariant handed = completion.wait();
        EXPECT_EQ(handed.userType(), result.userType());
        EXPECT_EQ(textOf(handed), textOf(result));
        EXPECT_NE(dataOf(handed), dataOf(result));
    }
}

// The whole instrument with the simulated inguard on its pty.
class RemoteManagerOnTheInstrument : public Testing::InstrumentFixture
{
protected:
    void TearDown() override
    {
        RemoteManager::setActionTimeLimit(RemoteManager::ACTION_TIME_LIMIT_MS);
        inguard.holdEndAcknowledgement(false);
        InstrumentFixture::TearDown();
    }
};

TEST_F(RemoteManagerOnTheInstrument, ReturnsOnceTheInguardAcknowledgesOperationComplete)
{
    powerOn();
    ASSERT_TRUE(RemoteManager::instance()->isInitialized());
    std::future<short> answer = fromRemoteThread([] { return RemoteManager::serializeOperation(); });
    ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
    EXPECT_EQ(answer.get(), MR_OK);
}

TEST_F(RemoteManagerOnTheInstrument, WithheldAcknowledgementEndsInAnErrorWithinTheLimits)
{
    powerOn();
    RemoteManager::setActionTimeLimit(300);
    inguard.holdEndAcknowledgement(true);
    ASSERT_GE(FunctionManager::instance()->setAcv(), 0);
    std::future<short> answer = fromRemoteThread([] { return RemoteManager::serializeOperation(); });
    ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
    EXPECT_LT(answer.get(), 0);
}

TEST_F(RemoteManagerOnTheInstrument, RemoteAndLocalReportedByTheHubReachTheModel)
{
    powerOn();
    RemoteStatus& status = RemoteStatus::instance();
    status.setRemotePort(REMPORT_ETHERNET);
    status.setRemote(true);
    ASSERT_TRUE(waitFor([] { return FunctionManager::instance()->isInRemote(); }));

    // The go-to-local key, on the manager's thread, ends remote through the
    // remote status; the hub reports it back to the model.
    postCall(RemoteManager::instance(), &RemoteManager::onGotoLocal);
    ASSERT_TRUE(waitFor([] { return !FunctionManager::instance()->isInRemote(); }));
    EXPECT_FALSE(status.isRemote());
}

// A command waits for the remote changes posted before it; while the
// manager's thread is busy they are not carried out, and a device clear ends
// the wait and the command at once instead of after the action time limit.
TEST_F(RemoteManagerOnTheInstrument, DeviceClearEndsTheWaitForEarlierRemoteChanges)
{
    powerOn();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    postCall(RemoteManager::instance(), [released] { released.wait(); });
    RemoteStatus& status = RemoteStatus::instance();
    status.setRemotePort(REMPORT_ETHERNET);
    status.setRemote(true);

    // The remote change itself is handed over once the thread is released:
    // the command's own effect shows whether it acted.
    auto acted = std::make_shared<std::atomic<bool>>(false);
    std::future<short> answer = checkAndWaitFromRemoteThread(new RemoteAction([acted] {
        *acted = true;
        return MR_OK;
    }));
    // The clear may come before the command starts waiting: it is repeated.
    const bool ended = waitFor([&] {
        RemoteManager::instance()->deviceClear();
        return isReady(answer);
    });
    release.set_value();
    ASSERT_TRUE(ended);
    EXPECT_EQ(answer.get(), RemoteManager::MR_OPERATION_ABORTED);
    ASSERT_TRUE(waitFor([] { return FunctionManager::instance()->isInRemote(); }));
    EXPECT_FALSE(*acted) << "the cleared command does not act";
}
