// The hand-overs through Qt's queue. In the thread sanitizer's build a value
// written before the hand-over and read after it on the other thread is a
// reported race unless the hand-over was told to the sanitizer.
#include "ThreadHandOver.h"

#include "support/Deadline.h"

#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace {

using Kestrune::joinThread;
using Kestrune::postCall;

// An object living on a thread of its own, which runs its event loop.
class ObjectOnThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Kestrune::announceThreadEnd(&m_thread);
        m_target.moveToThread(&m_thread);
        m_thread.start();
    }
    void TearDown() override { joinThread(&m_thread); }

    // The value the other thread read, once it has read it.
    static int waitFor(std::future<int>& seen)
    {
        EXPECT_EQ(seen.wait_for(std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS)), std::future_status::ready);
        return seen.valid() ? seen.get() : -1;
    }

    QThread m_thread;
    QObject m_target;
};

TEST_F(ObjectOnThread, PostedCallRunsOnTheTargetsThreadAndSeesWhatWasWrittenBeforeIt)
{
    int written = 0;
    written = 42;
    std::promise<int> read;
    std::future<int> seen = read.get_future();
    QThread* ranOn = nullptr;
    postCall(&m_target, [&] {
        ranOn = QThread::currentThread();
        read.set_value(written);
    });
    EXPECT_EQ(waitFor(seen), 42);
    EXPECT_EQ(ranOn, &m_thread);
}

TEST_F(ObjectOnThread, QueuedSlotSeesWhatTheEmitterWroteBeforeTheSignal)
{
    QObject sender;
    int written = 0;
    std::promise<int> read;
    std::future<int> seen = read.get_future();
    QObject::connect(
        &sender, &QObject::objectNameChanged, &m_target, [&](QString const&) { read.set_value(written); },
        Qt::QueuedConnection);
    written = 7;
    sender.setObjectName(QStringLiteral("emitted"));
    EXPECT_EQ(waitFor(seen), 7);
}

// A call whose target goes before the call is delivered never runs, and what
// it holds is freed with it.
TEST(ThreadHandOver, PostedCallIsDroppedWithItsTarget)
{
    QThread idle;
    auto* pTarget = new QObject;
    pTarget->moveToThread(&idle);
    auto held = std::make_shared<int>(1);
    const std::weak_ptr<int> watch = held;
    bool ran = false;
    postCall(pTarget, [held = std::move(held), &ran] { ran = true; });
    delete pTarget;
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(ran);
}

} // namespace
