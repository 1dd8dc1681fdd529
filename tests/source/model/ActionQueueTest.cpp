/*
 * Checks how commands from remote threads and from the panel are queued, run and answered by the
 * function manager. Actions go into a ring on the GUI thread and run in order; while a function
 * change holds the interface lock, the head of the ring stays where it is. A remote sender blocks
 * until its result arrives, either at once or, for a pending kind, when the matching
 * acknowledgement or a lost transaction completes it. The tests play the inguard's part by hand,
 * and must keep the GUI event loop turning while the senders wait on threads of their own.
 */
#include "FunctionManagerFixture.h"

#include "RemoteTriggerAction.h"
#include "primary/PrimaryOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/TriggerSetupOperation.h"

#include <QSignalSpy>

#include <atomic>
#include <future>
#include <map>
#include <thread>
#include <vector>

using namespace Kestrune;
using Testing::FunctionManagerTest;

namespace {

// What the actions did; touched only on the GUI thread, where actions run
// and are deleted.
struct QueueLog {
    // Ids in the order the actions finished. An attempt that came back busy isn't entered.
    std::vector<int> executed;
    // Calls of execute() for each id, busy ones included, so an action that was put off twice and
    // then ran shows 3. Reading a missing id with [] inserts a 0; use count() to ask whether an
    // action was tried at all.
    std::map<int, int> attempts;
    // Ids in the order of destruction, which shows that the queue disposes of the actions it ran
    // as well as those it refused.
    std::vector<int> deleted;
};

// An action whose work is a callable given by the test, and which logs its attempts, completion
// and deletion. Tests create it with new and hand it over; they don't delete it themselves.
class TestAction : public CommandAction
{
public:
    // The kind says which acknowledgement completes a pending result. The promise is for senders
    // that emit remoteAction directly and so have no requestActionAndWait() to give them the
    // result.
    TestAction(int id, QueueLog* pLog, std::function<MRESULT()> call, PENDING_REMOTE_ACTION kind = PENDING_IMMEDIATE,
        std::promise<MRESULT>* pWaiter = nullptr)
        : m_id(id)
        , m_pLog(pLog)
        , m_call(std::move(call))
        , m_kind(kind)
        , m_pWaiter(pWaiter)
    {
    }
    ~TestAction() override { m_pLog->deleted.push_back(m_id); }

    MRESULT execute() override
    {
        ++m_pLog->attempts[m_id];
        const MRESULT result = m_call();
        // A busy action leaves before anything is logged as done or answered, because the queue
        // will execute this same object again. Answering here would give the sender a result too
        // early, and a promise can be set only once.
        if (result == MR_OPERATION_BUSY)
            return result;
        m_pLog->executed.push_back(m_id);
        // Passes the result to the remote side. With MR_PENDING and a pending kind the sender goes
        // on waiting; a final result, or the immediate kind, answers it now.
        synchronize(m_kind, result);
        if (m_pWaiter != nullptr)
            m_pWaiter->set_value(result);
        return result;
    }

private:
    int m_id;
    // Not owned. The log has to outlive the action, whose destructor still writes to it.
    QueueLog* m_pLog;
    std::function<MRESULT()> m_call;
    PENDING_REMOTE_ACTION m_kind;
    std::promise<MRESULT>* m_pWaiter;
};

// Hands the action over from a remote thread and waits there for its result.
std::future<QVariant> requestFromRemoteThread(CommandAction* pAction)
{
    // The request must block on another thread, since the GUI thread has to stay free to run the
    // action. A future from std::async waits in its destructor until the call has ended, so a test
    // has to see every such request answered before it leaves.
    return std::async(std::launch::async, [pAction] { return RemoteManager::instance()->requestActionAndWait(pAction); });
}

bool isReady(std::future<QVariant> const& future)
{
    // Asks without waiting. Calling get() on an unanswered request from the GUI thread would stop
    // the very event loop that produces the answer.
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

class ActionQueueTest : public FunctionManagerTest
{
protected:
    // Starts a change to ACV and leaves it waiting for the inguard.
    void startChangeToAcv()
    {
        // MR_PENDING means the change has begun but isn't confirmed. The interface stays locked
        // until the test calls completeTransaction() or failTransaction() on the inguard.
        ASSERT_EQ(m_pManager->setAcv(), MR_PENDING);
        ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_ACV; }));
    }

    // A member and not a local of each test, because actions can be deleted after the body has
    // seen them executed.
    QueueLog m_log;
};

TEST_F(ActionQueueTest, ActionsFromAnotherThreadWaitForTheLockAndRunInOrder)
{
    // Counts the queue's requests to itself to execute the head, which is how spinning would show.
    QSignalSpy executeRequests(m_pManager, &FunctionManager::executeAction);
    startChangeToAcv();

    std::promise<MRESULT> waiters[3];
    // Set by the sender thread and polled by the GUI thread, so it has to be atomic. The vector of
    // answers needs no lock, as it is read only after join().
    std::atomic<bool> allAnswered{false};
    std::vector<MRESULT> answers;
    FunctionManager* pManager = m_pManager;
    // The actions are emitted from a thread other than the manager's, so they reach it through its
    // event loop. The thread then blocks on the promises while the test's thread runs the actions.
    std::thread sender([&] {
        // The same call twice and then a function change give three different results, so the
        // answers also show the order: the second setInputs() finds nothing left to change.
        const std::function<MRESULT()> calls[] = {
            [pManager] { return pManager->setInputs(); },
            [pManager] { return pManager->setInputs(); },
            [pManager] { return pManager->setDcv(); },
        };
        for (int id = 0; id < 3; ++id)
            emit RemoteManager::instance()->remoteAction(new TestAction(id, &m_log, calls[id],
                CommandAction::PENDING_IMMEDIATE, &waiters[id]));
        for (auto& waiter : waiters)
            answers.push_back(waiter.get_future().get());
        allAnswered = true;
    });

    // The head meets the lock once per arrival, then the queue parks instead
    // of spinning.
    ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 3 && m_log.attempts[0] == 3; }));
    // The count is taken after the third arrival has been dealt with. If the queue kept asking,
    // the twenty turns below would raise it.
    const int requestsWhileLocked = executeRequests.count();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(executeRequests.count(), requestsWhileLocked);
    EXPECT_EQ(m_log.attempts[0], 3);
    EXPECT_TRUE(m_log.executed.empty());

    // Releasing the lock is what wakes the parked queue.
    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([&] { return allAnswered.load(); }));
    sender.join();

    // The last answer is MR_PENDING itself: the action is of the immediate kind, so its sender
    // gets the setter's result and not the end of the function change.
    EXPECT_EQ(answers, (std::vector<MRESULT>{MR_OK, MR_NO_CHANGE, MR_PENDING}));
    EXPECT_EQ(m_log.executed, (std::vector<int>{0, 1, 2}));
    // Three refused attempts, one for each arrival, and the one that succeeded. The other two
    // reached the head only after the unlock and ran at the first try.
    EXPECT_EQ(m_log.attempts[0], 4);
    EXPECT_EQ(m_log.attempts[1], 1);
    EXPECT_EQ(m_log.attempts[2], 1);
    // Deletion can come later than execution and is waited for separately.
    ASSERT_TRUE(waitFor([this] { return m_log.deleted.size() == 3; }));
    EXPECT_EQ(m_log.deleted, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m_pManager->queuedActionCount(), 0u);
}

TEST_F(ActionQueueTest, RemoteWaiterGetsTheResultOfItsFunctionChange)
{
    startChangeToAcv();
    FunctionManager* pManager = m_pManager;
    std::future<QVariant> answer = requestFromRemoteThread(
        new TestAction(0, &m_log, [pManager] { return pManager->setDci(); }, CommandAction::PENDING_FUNCTION_CHANGE));
    // One attempt, refused as busy because the change to ACV still holds the lock. Waiting for it
    // makes sure the action is queued before the lock is released.
    ASSERT_TRUE(waitFor([this] { return m_log.attempts[0] == 1; }));

    // This ends the change to ACV. The queued action then runs and starts its own change, which
    // needs a confirmation of its own.
    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_DCI; }));
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_FUNCTION_CHANGE);
    // The setter has already returned MR_PENDING, but the sender sees nothing until the change is
    // acknowledged; what it gets then is MR_OK.
    EXPECT_FALSE(isReady(answer));

    m_pManager->onFunctionChangeCompleteAcknowledged();
    ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
    EXPECT_EQ(answer.get().value<short>(), MR_OK);
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE);
}

TEST_F(ActionQueueTest, FullRingRefusesTheActionAtOnce)
{
    startChangeToAcv();
    // The ring holds one action fewer than ACTION_RING_CAPACITY, so this loop fills it. The lock
    // taken above keeps any of them from leaving.
    for (int id = 0; id < int(FunctionManager::ACTION_RING_CAPACITY) - 1; ++id)
        m_pManager->onAction(new TestAction(id, &m_log, [this] { return m_pManager->setInputs(); }));

    std::future<QVariant> refused = requestFromRemoteThread(new TestAction(99, &m_log, [] { return MR_OK; }));
    ASSERT_TRUE(waitFor([&] { return isReady(refused); }));
    // The action's own call would have given MR_OK, so MR_OPERATION_BUSY can come only from the
    // refusal. It arrives while the lock is still held.
    EXPECT_EQ(refused.get().value<short>(), MR_OPERATION_BUSY);
    EXPECT_EQ(m_log.deleted, std::vector<int>{99});

    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([this] { return m_log.executed.size() == FunctionManager::ACTION_RING_CAPACITY - 1; }));
    // The refused action was deleted without a single call of execute(), and the ones already in
    // the ring all ran.
    EXPECT_EQ(m_log.attempts.count(99), 0u);
}

TEST_F(ActionQueueTest, RefusedLocalActionLeavesTheRemoteWaiterWaiting)
{
    startChangeToAcv();
    std::future<QVariant> answer
        = requestFromRemoteThread(new TestAction(0, &m_log, [this] { return m_pManager->setInputs(); }));
    // The remote action has to be in the ring before it is filled. With it, the loop below adds
    // ACTION_RING_CAPACITY - 2 more, which makes the ring full.
    ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 1; }));
    for (int id = 1; id < int(FunctionManager::ACTION_RING_CAPACITY) - 1; ++id)
        m_pManager->onAction(new TestAction(id, &m_log, [] { return MR_OK; }));

    // Refused: a local action has no sender waiting, so nobody is answered.
    emit m_pManager->localAction(new TestAction(99, &m_log, [] { return MR_OK; }));
    // Checked straight after the emit: the signal is handled within the call, and the refused
    // action is already gone.
    EXPECT_EQ(m_log.deleted, std::vector<int>{99});
    // Gives an answer sent by mistake the time to reach the waiting sender before the check that
    // there is none.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(isReady(answer));

    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
    // MR_OK and not MR_OPERATION_BUSY, which would be the refusal of the local action delivered to
    // the wrong sender.
    EXPECT_EQ(answer.get().value<short>(), MR_OK) << "the waiter gets its own action's result";
}

TEST_F(ActionQueueTest, NullActionIsAnsweredWithoutReachingTheQueue)
{
    QSignalSpy handedOver(RemoteManager::instance(), &RemoteManager::remoteAction);
    // A thread of its own, so that a request that never ends cannot hold the test.
    auto answer = std::make_shared<std::promise<QVariant>>();
    std::future<QVariant> result = answer->get_future();
    // The thread is detached and holds its own share of the promise, so it may outlive the test
    // body. No event loop is turned here, so the answer has to come from requestActionAndWait()
    // itself.
    std::thread([answer] { answer->set_value(RemoteManager::instance()->requestActionAndWait(nullptr)); }).detach();
    // The result is asserted to be ready before get(), which would otherwise block without a
    // limit.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get().value<short>(), MR_SETTINGS_CONFLICT);
    EXPECT_EQ(handedOver.count(), 0);
}

TEST_F(ActionQueueTest, LostTransactionReleasesTheLockAndReportsTheError)
{
    const short completeNotReceived = -22472;
    FunctionManager* pManager = m_pManager;
    // Nothing holds the lock here, so the action runs at once and its change to ACI takes the lock
    // itself.
    std::future<QVariant> answer = requestFromRemoteThread(
        new TestAction(0, &m_log, [pManager] { return pManager->setAci(); }, CommandAction::PENDING_FUNCTION_CHANGE));
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_ACI; }));
    EXPECT_TRUE(m_pManager->isFunctionInterfaceLocked());
    EXPECT_TRUE(FrontPanelManager::areFrontPanelKeysLocked());

    // The lost list contains FUNCTION_CHANGE_TOKEN, so it carried the change the sender is waiting
    // for, and the sender gets the error code in place of a result.
    m_pInguard->failTransaction(completeNotReceived, {SEND_BEGIN_TOKEN, FUNCTION_CHANGE_TOKEN, SEND_END_TOKEN});
    ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
    EXPECT_EQ(answer.get().value<short>(), completeNotReceived);
    // The unlock isn't tied to the moment of the answer, so it is waited for on its own. The
    // panel's keys are released with it.
    ASSERT_TRUE(waitFor([this] { return !m_pManager->isFunctionInterfaceLocked(); }));
    EXPECT_FALSE(FrontPanelManager::areFrontPanelKeysLocked());

    // A confirmation that turns up late completes nothing.
    m_pManager->onFunctionChangeCompleteAcknowledged();
    // The wait has already been completed by the error. The late confirmation must not complete it
    // again or leave another wait behind.
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE);
    // A new function change is accepted, where a lock still held would have given
    // MR_OPERATION_BUSY.
    EXPECT_EQ(m_pManager->setDcv(), MR_PENDING);
}

// A lost list fails the requests its answers would have completed, whatever
// was awaited before them; the others keep waiting for their own answers.
TEST_F(ActionQueueTest, LostTransactionFailsWhatItCarried)
{
    const short completeNotReceived = -22472;
    // One request kind, the tokens of the list that is lost, and whether losing that list must
    // fail the request.
    struct Case {
        char const* name;
        CommandAction::PENDING_REMOTE_ACTION kind;
        QVector<quint16> carried;
        bool isLost;
    };
    // A request fails when the list held its token. RANGE_CHANGE fails a range change but not a
    // function change, which needs FUNCTION_CHANGE_TOKEN; that token fails a request for
    // adjustment ready as well, but not a trigger. A list with just the begin and end tokens fails
    // none of these.
    const Case cases[] = {
        {"range change, settings lost", CommandAction::PENDING_RANGE_CHANGE,
            {SEND_BEGIN_TOKEN, RANGE_CHANGE, SEND_END_TOKEN}, true},
        {"range change, empty list lost", CommandAction::PENDING_RANGE_CHANGE, {SEND_BEGIN_TOKEN, SEND_END_TOKEN},
            false},
        {"function change lost", CommandAction::PENDING_FUNCTION_CHANGE,
            {SEND_BEGIN_TOKEN, FUNCTION_CHANGE_TOKEN, RANGE_CHANGE, SEND_END_TOKEN}, true},
        {"function change, settings lost", CommandAction::PENDING_FUNCTION_CHANGE,
            {SEND_BEGIN_TOKEN, RANGE_CHANGE, SEND_END_TOKEN}, false},
        {"adjustment ready, function change lost", CommandAction::PENDING_ADJUST_READY,
            {SEND_BEGIN_TOKEN, FUNCTION_CHANGE_TOKEN, SEND_END_TOKEN}, true},
        {"zero lost", CommandAction::PENDING_ZERO, {SEND_BEGIN_TOKEN, ZERO_REQUEST, SEND_END_TOKEN}, true},
        {"trigger, settings lost", CommandAction::PENDING_TRIGGER,
            {SEND_BEGIN_TOKEN, FUNCTION_CHANGE_TOKEN, SEND_END_TOKEN}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // An operation-complete request awaited first: the port still answers it.
        std::future<QVariant> first = requestFromRemoteThread(
            new TestAction(0, &m_log, [] { return MR_PENDING; }, CommandAction::PENDING_OPERATION_COMPLETE));
        // The first request is seen waiting before the second is sent, which fixes their order.
        // isAwaiting() asks for one kind among several awaited at once.
        ASSERT_TRUE(waitFor([&] { return m_pManager->isAwaiting(CommandAction::PENDING_OPERATION_COMPLETE); }));
        std::future<QVariant> behind
            = requestFromRemoteThread(new TestAction(1, &m_log, [] { return MR_PENDING; }, c.kind));
        ASSERT_TRUE(waitFor([&] { return m_pManager->isAwaiting(c.kind); }));

        // The loss comes while two requests wait, so the one behind has to be found by its kind
        // and not by its place in the row.
        m_pInguard->failTransaction(completeNotReceived, c.carried);
        if (c.isLost) {
            ASSERT_TRUE(waitFor([&] { return isReady(behind); }));
            EXPECT_EQ(behind.get().value<short>(), completeNotReceived);
        } else {
            EXPECT_FALSE(isReady(behind));
            EXPECT_TRUE(m_pManager->isAwaiting(c.kind));
        }
        EXPECT_FALSE(isReady(first)) << "answered when the port has dropped the list";

        m_pManager->onOperationCompleteAcknowledged();
        ASSERT_TRUE(waitFor([&] { return isReady(first); }));
        // The acknowledgement that would otherwise mean success delivers the error of the lost
        // list, as the list was sent before the port answered.
        EXPECT_EQ(first.get().value<short>(), completeNotReceived);
        if (!c.isLost) {
            // The request that wasn't carried is still open and has to be completed here, or the
            // next case would start with it waiting. MR_OK shows that the error didn't stick to
            // it.
            m_pManager->setOperationComplete(QVariant::fromValue<short>(MR_OK), c.kind);
            ASSERT_TRUE(waitFor([&] { return isReady(behind); }));
            EXPECT_EQ(behind.get().value<short>(), MR_OK);
        }
        // Every case must end with nothing awaited, since they all share one manager.
        EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE);
    }
}

TEST_F(ActionQueueTest, BusyWithoutTheLockIsTriedAgainLater)
{
    // Set before the action is queued. No lock is held in this test, so no unlock will wake the
    // queue and the retry depends on this interval.
    m_pManager->setActionRetryInterval(1);
    int busyAnswers = 2;
    m_pManager->onAction(new TestAction(0, &m_log, [&busyAnswers] {
        // The counter is compared before it is lowered: 2 and 1 give busy, 0 gives MR_OK, which
        // makes three attempts. The lambda refers to a local, so the action has to finish before
        // the test returns.
        return busyAnswers-- > 0 ? MR_OPERATION_BUSY : MR_OK;
    }));
    ASSERT_TRUE(waitFor([this] { return m_log.executed.size() == 1; }));
    EXPECT_EQ(m_log.attempts[0], 3);
}

TEST_F(ActionQueueTest, EachKindIsCompletedOnlyByItsAcknowledgement)
{
    // The request kind, the call that acknowledges it and the result the sender must then receive.
    struct Case {
        char const* name;
        CommandAction::PENDING_REMOTE_ACTION kind;
        std::function<void(FunctionManager*)> acknowledge;
        short expected;
    };
    // Some acknowledgements carry no result and stand for MR_OK. Others bring their own: a
    // trigger's false becomes MR_FAILED, and the code of a zero or an adjustment is passed on
    // unchanged, such as -31743.
    const Case cases[] = {
        {"operation complete", CommandAction::PENDING_OPERATION_COMPLETE,
            [](FunctionManager* m) { m->onOperationCompleteAcknowledged(); }, MR_OK},
        {"adjustment activity", CommandAction::PENDING_ADJUST_ACTIVITY,
            [](FunctionManager* m) { m->setOperationComplete(QVariant::fromValue<short>(-31739), CommandAction::PENDING_ADJUST_ACTIVITY); },
            -31739},
        {"range change", CommandAction::PENDING_RANGE_CHANGE,
            [](FunctionManager* m) { emit m->rangeChangeAcknowledged(); }, MR_OK},
        {"function change", CommandAction::PENDING_FUNCTION_CHANGE,
            [](FunctionManager* m) { m->onFunctionChangeCompleteAcknowledged(); }, MR_OK},
        {"refused trigger", CommandAction::PENDING_TRIGGER,
            [](FunctionManager* m) { m->onTriggerAcknowledged(false); }, MR_FAILED},
        {"zero", CommandAction::PENDING_ZERO,
            [](FunctionManager* m) { emit m->zeroActionAcknowledged(-31743); }, -31743},
        {"self test", CommandAction::PENDING_SELF_TEST,
            [](FunctionManager* m) { m->setOperationComplete(QVariant::fromValue<short>(MR_OK), CommandAction::PENDING_SELF_TEST); },
            MR_OK},
        {"adjustment ready", CommandAction::PENDING_ADJUST_READY,
            [](FunctionManager* m) { m->onAdjustReadyAcknowledged(); }, MR_OK},
    };
    // Kept across all cases, because the total at the end shows that one kind alone, of the eight,
    // sends this request on.
    QSignalSpy operationCompleteRequests(m_pManager, &FunctionManager::operationCompletePending);

    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::future<QVariant> answer
            = requestFromRemoteThread(new TestAction(0, &m_log, [] { return MR_PENDING; }, c.kind));
        ASSERT_TRUE(waitFor([&] { return m_pManager->awaitedCompletion() == c.kind; }));

        // Another kind's acknowledgement is ignored.
        if (c.kind == CommandAction::PENDING_OPERATION_COMPLETE)
            m_pManager->onAdjustReadyAcknowledged();
        else
            m_pManager->onOperationCompleteAcknowledged();
        // The wrong acknowledgement must neither answer the sender nor take its entry away, or the
        // right one that follows would find nothing to complete.
        EXPECT_EQ(m_pManager->awaitedCompletion(), c.kind);
        EXPECT_FALSE(isReady(answer));

        c.acknowledge(m_pManager);
        ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
        EXPECT_EQ(answer.get().value<short>(), c.expected);
        EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE);
    }
    EXPECT_EQ(operationCompleteRequests.count(), 1);
}

// Senders awaiting the same kind at once: the acknowledgements answer them in
// the order they asked, each sender its own.
TEST_F(ActionQueueTest, SendersAwaitingTheSameKindAreAnsweredInTurn)
{
    std::future<QVariant> first = requestFromRemoteThread(
        new TestAction(0, &m_log, [] { return MR_PENDING; }, CommandAction::PENDING_TRIGGER));
    // The second request is sent only after the first has run, so the order in which they wait is
    // certain.
    ASSERT_TRUE(waitFor([this] { return m_log.executed.size() == 1; }));
    std::future<QVariant> second = requestFromRemoteThread(
        new TestAction(1, &m_log, [] { return MR_PENDING; }, CommandAction::PENDING_TRIGGER));
    ASSERT_TRUE(waitFor([this] { return m_log.executed.size() == 2; }));

    m_pManager->onTriggerAcknowledged(false);
    ASSERT_TRUE(waitFor([&] { return isReady(first); }));
    // The two acknowledgements differ, false and then true. MR_FAILED here and MR_OK below show
    // which sender received which.
    EXPECT_EQ(first.get().value<short>(), MR_FAILED);
    EXPECT_FALSE(isReady(second));

    m_pManager->onTriggerAcknowledged(true);
    ASSERT_TRUE(waitFor([&] { return isReady(second); }));
    EXPECT_EQ(second.get().value<short>(), MR_OK);
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE);
}

TEST_F(ActionQueueTest, NegativeSetterResultCompletesAtOnce)
{
    // The action names a pending kind, but its setter refuses the value. As nothing was sent to
    // the inguard, no acknowledgement would come, and the sender has to be answered straight away.
    std::future<QVariant> answer = requestFromRemoteThread(
        new TestAction(0, &m_log, [] { return MR_OUTSIDE_LIMITS; }, CommandAction::PENDING_RANGE_CHANGE));
    ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
    EXPECT_EQ(answer.get().value<short>(), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE);
}

namespace {

// Passes a trigger event along with the pending result, which TestAction can't do as it hands over
// the result alone.
class TriggerAction : public CommandAction
{
public:
    explicit TriggerAction(QVariant event)
        : m_event(std::move(event))
    {
    }
    MRESULT execute() override
    {
        // The event travels as the value and MR_PENDING as the state, so the manager can act on
        // the event while the sender waits for PENDING_TRIGGER to complete.
        synchronize(PENDING_TRIGGER, m_event, MR_PENDING);
        // Tells the queue that the action is done and needn't be tried again. The sender's answer
        // doesn't come from this value.
        return MR_OK;
    }

private:
    QVariant m_event;
};

} // namespace

TEST_F(ActionQueueTest, TriggerRequestWaitsForTheInguardsAnswer)
{
    const QVariant reading = QVariant::fromValue(RemoteTriggerAction::TRIGGER_EVENT(RemoteTriggerAction::READING, 10));
    std::future<QVariant> answer = requestFromRemoteThread(new TriggerAction(reading));
    ASSERT_TRUE(waitFor([this] { return m_pManager->awaitedCompletion() == CommandAction::PENDING_TRIGGER; }));
    // The event has gone to the inguard before any answer. takeEvents() also empties its list, so
    // the second check below sees the abort alone.
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList{"trigger reading 10"});
    EXPECT_FALSE(isReady(answer));
    m_pManager->onTriggerAcknowledged(true);
    ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
    EXPECT_EQ(answer.get().value<short>(), MR_OK);

    // Without a trigger event the request is an abort.
    answer = requestFromRemoteThread(new TriggerAction(QVariant::fromValue<short>(3)));
    ASSERT_TRUE(waitFor([this] { return m_pManager->awaitedCompletion() == CommandAction::PENDING_TRIGGER; }));
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList{"trigger abort"});
    m_pManager->onTriggerAcknowledged(true);
    ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
}

TEST_F(ActionQueueTest, TriggerOverridesGoToTheTriggerSetup)
{
    auto* pTriggerSetup = qobject_cast<TriggerSetupOperation*>(
        m_pManager->secondaryOperation(FunctionManager::SUB_FN_TRIGGER_SETUP));
    ASSERT_NE(pTriggerSetup, nullptr);
    QSignalSpy live(pTriggerSetup, &TriggerSetupOperation::sendLiveTriggerEvent);

    // Called directly, without an action or a sender, as the test looks only at where the events
    // are sent.
    m_pManager->signalOperationCompletePending(
        QVariant::fromValue(RemoteTriggerAction::TRIGGER_EVENT(RemoteTriggerAction::IMMEDIATE_OVERRIDE, 2)),
        CommandAction::PENDING_TRIGGER);
    m_pManager->signalOperationCompletePending(
        QVariant::fromValue(RemoteTriggerAction::TRIGGER_EVENT(RemoteTriggerAction::SIGNAL_OVERRIDE, 1)),
        CommandAction::PENDING_TRIGGER);
    // The override of arm 2's immediate event, then arm 1's signal event.
    ASSERT_EQ(live.count(), 2);
    EXPECT_EQ(live.at(0).at(0).value<TriggerSetupOperation::LIVE_TRIGGER_EVENT>(),
        TriggerSetupOperation::LIVE_IMMEDIATE_OVERRIDE_ARM_2);
    // The arm comes from the number in the event: 1 with a signal override gives the arm 1 signal
    // event, as 2 with an immediate override gave that of arm 2.
    EXPECT_EQ(live.at(1).at(0).value<TriggerSetupOperation::LIVE_TRIGGER_EVENT>(),
        TriggerSetupOperation::LIVE_SIGNAL_OVERRIDE_ARM_1);
}

TEST_F(ActionQueueTest, ZeroAcknowledgementEndsTheZeroOperation)
{
    ASSERT_EQ(m_pManager->setZeroOperation(), MR_OK);
    std::future<QVariant> answer = requestFromRemoteThread(
        new TestAction(0, &m_log, [] { return MR_PENDING; }, CommandAction::PENDING_ZERO));
    // The request has to be waiting before the acknowledgement is emitted, which would otherwise
    // find no one to answer.
    ASSERT_TRUE(waitFor([this] { return m_pManager->awaitedCompletion() == CommandAction::PENDING_ZERO; }));

    emit m_pManager->zeroActionAcknowledged(MR_OK);
    ASSERT_TRUE(waitFor([&] { return isReady(answer); }));
    // The acknowledgement does more than answer the sender: it also leaves the zero operation,
    // with no secondary function active and the operation disabled.
    EXPECT_EQ(m_pManager->activeSecondaryFunction(), FunctionManager::SUB_FN_NONE);
    EXPECT_FALSE(m_pManager->secondaryOperation(FunctionManager::SUB_FN_ZERO)->isEnabled());
}

TEST_F(ActionQueueTest, RangeReportsAreAppliedInOrderAfterAFunctionChange)
{
    QSignalSpy applied(m_pManager, &FunctionManager::rangeChangeAcknowledged);
    // The first field is the range index. 3 is a valid one, so a code that does nothing below is
    // ignored for the code's sake.
    const InGuardMessage::HARDWARE_RANGE_STATUS report{3, 0, 0, 0};

    // Codes without an owner, and a range index of 0 outside adjustment, do nothing.
    for (uint16_t code : {0, 16, 18, 999})
        m_pManager->onHardwareRangeChangeAcknowledged(code, report);
    m_pManager->onHardwareRangeChangeAcknowledged(1, InGuardMessage::HARDWARE_RANGE_STATUS{0, 0, 0, 0});
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(applied.count(), 0);
    // These reports were dropped and not just put off, as none of them is left in the queue.
    EXPECT_EQ(m_pManager->queuedActionCount(), 0u);

    // A report that arrives during a function change waits for the unlock.
    startChangeToAcv();
    m_pManager->onHardwareRangeChangeAcknowledged(1, report);
    m_pManager->onHardwareRangeChangeAcknowledged(2, report);
    // Each report becomes an action of its own, and the lock holds them back like any other
    // command.
    ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 2; }));
    EXPECT_EQ(applied.count(), 0);

    m_pInguard->completeTransaction();
    // Both reports are applied after the unlock; the second doesn't replace the first.
    ASSERT_TRUE(waitFor([&] { return applied.count() == 2; }));
    EXPECT_EQ(m_pManager->queuedActionCount(), 0u);
}

// The inguard reports its range after every list; while a remote request
// waits for its range, the report to a list sent before it is stale.
TEST_F(ActionQueueTest, WhileARequestedRangeIsAwaitedAReportOfAnotherRangeIsStale)
{
    PrimaryOperation* pDcv = m_pManager->primaryOperation(FunctionManager::FN_DCV);
    ASSERT_NE(pDcv, nullptr);
    QSignalSpy applied(m_pManager, &FunctionManager::rangeChangeAcknowledged);
    // Makes range 4 the one DC volts has asked for, which is what later reports are compared with.
    emit pDcv->inguardRangesChangeRequested(4);
    // Puts the manager into the state of a remote range change without a sender, so
    // awaitedCompletion() is what tells whether it was completed.
    m_pManager->signalOperationCompletePending(QVariant::fromValue<short>(MR_OK), CommandAction::PENDING_RANGE_CHANGE);
    ASSERT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_RANGE_CHANGE);

    m_pManager->onHardwareRangeChangeAcknowledged(1, InGuardMessage::HARDWARE_RANGE_STATUS{3, 0, 0, 0});
    // The report is taken off the queue and dropped. The checks that follow show that it was
    // neither applied nor taken for the answer.
    ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 0; }));
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_RANGE_CHANGE);

    // Code 1 is DC volts, and index 4 is the range asked for: this report is applied, completes
    // the wait and becomes the range in the tables.
    m_pManager->onHardwareRangeChangeAcknowledged(1, InGuardMessage::HARDWARE_RANGE_STATUS{4, 0, 0, 0});
    ASSERT_TRUE(waitFor([&] { return applied.count() == 1; }));
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE);
    EXPECT_EQ(pDcv->rangingTables()->inguardIndex(), 4);

    // With nothing awaited every report applies.
    m_pManager->onHardwareRangeChangeAcknowledged(1, InGuardMessage::HARDWARE_RANGE_STATUS{3, 0, 0, 0});
    ASSERT_TRUE(waitFor([&] { return applied.count() == 2; }));
}

// A report to a list sent for a function left before the request (the panel's
// range of AC current, then DC volts) answers no request of the function in
// force, which asked for no range of that function.
TEST_F(ActionQueueTest, WhileARequestedRangeIsAwaitedAReportOfAFunctionLeftIsStale)
{
    PrimaryOperation* pDcv = m_pManager->primaryOperation(FunctionManager::FN_DCV);
    PrimaryOperation* pAci = m_pManager->primaryOperation(FunctionManager::FN_ACI);
    ASSERT_TRUE(pDcv != nullptr && pAci != nullptr);
    // The test depends on the starting state: DC volts is in force and AC current isn't, so a
    // report for the latter belongs to a function already left.
    ASSERT_TRUE(pDcv->isEnabled());
    ASSERT_FALSE(pAci->isEnabled());
    const uint8_t aciIndex = pAci->rangingTables()->inguardIndex();
    QSignalSpy applied(m_pManager, &FunctionManager::rangeChangeAcknowledged);
    emit pDcv->inguardRangesChangeRequested(4);
    m_pManager->signalOperationCompletePending(QVariant::fromValue<short>(MR_OK), CommandAction::PENDING_RANGE_CHANGE);

    // Picks an index other than the present one, 2 if that is 3 and otherwise 3, so that a report
    // applied by mistake would show in the tables. Neither is 0, which would be ignored for a
    // different reason.
    const uint8_t otherIndex = aciIndex == 3 ? 2 : 3;
    // Code 4 is that of AC current, while the request waits for a range of DC volts.
    m_pManager->onHardwareRangeChangeAcknowledged(4, InGuardMessage::HARDWARE_RANGE_STATUS{otherIndex, 0, 0, 0});
    ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 0; }));
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_RANGE_CHANGE);
    EXPECT_EQ(pAci->rangingTables()->inguardIndex(), aciIndex);

    // The wait is still intact after the stale report, and the report of the range asked for
    // completes it.
    m_pManager->onHardwareRangeChangeAcknowledged(1, InGuardMessage::HARDWARE_RANGE_STATUS{4, 0, 0, 0});
    ASSERT_TRUE(waitFor([&] { return applied.count() == 1; }));
    EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE);
}
