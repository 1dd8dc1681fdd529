#pragma once

#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <type_traits>
#include <utility>

class QEvent;

// ThreadSanitizer does not see Qt's own locks (Qt is not built with it):
// where work crosses threads through Qt, these tell it the order Qt keeps.
// Without the sanitizer they are nothing.
#if defined(__SANITIZE_THREAD__)
#define KESTRUNE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTRUNE_THREAD_SANITIZER 1
#endif
#endif

#ifdef KESTRUNE_THREAD_SANITIZER
extern "C" void AnnotateHappensBefore(const char* file, int line, const volatile void* key);
extern "C" void AnnotateHappensAfter(const char* file, int line, const volatile void* key);
#endif

namespace Kestrune {

// What this thread did before is seen by the thread that later calls
// annotateHappensAfter with the same key.
inline void annotateHappensBefore([[maybe_unused]] const volatile void* key)
{
#ifdef KESTRUNE_THREAD_SANITIZER
    AnnotateHappensBefore(__FILE__, __LINE__, key);
#endif
}

inline void annotateHappensAfter([[maybe_unused]] const volatile void* key)
{
#ifdef KESTRUNE_THREAD_SANITIZER
    AnnotateHappensAfter(__FILE__, __LINE__, key);
#endif
}

namespace Detail {

// A call on its way to another thread through Qt's queue, which copies and
// frees it out of the sanitizer's sight. The key is static, so that a thread
// finds it without reading what was handed over; each thread that takes the
// call in hand (the receiving one, or the posting one when Qt frees the call
// there after it ran) first sees what the others did with it.
template <typename Call>
class HandedCall
{
public:
    explicit HandedCall(Call call)
        : m_call(std::move(call))
    {
        annotateHappensBefore(&s_key);
    }
    // Qt moves the call into the object it queues: the last move is the last
    // write of the posting thread.
    HandedCall(HandedCall&& other)
        : m_call(std::move(other.m_call))
    {
        annotateHappensBefore(&s_key);
    }
    HandedCall(HandedCall const&) = delete;
    HandedCall& operator=(HandedCall const&) = delete;
    HandedCall& operator=(HandedCall&&) = delete;
    ~HandedCall() { annotateHappensAfter(&s_key); }

    void operator()()
    {
        annotateHappensAfter(&s_key);
        m_call();
        annotateHappensBefore(&s_key);
    }
    // For a poster that waits for the call: what the call did is seen after.
    static void awaitRun() { annotateHappensAfter(&s_key); }

private:
    static inline const char s_key = 0;
    Call m_call;
};

} // namespace Detail

// Runs `call` later on the thread of `target`, through its event queue, as a
// queued QMetaObject::invokeMethod does; dropped when `target` goes first.
// The call sees what this thread did before.
template <typename Call>
void postCall(QObject* target, Call&& call)
{
    QMetaObject::invokeMethod(target, Detail::HandedCall<std::decay_t<Call>>(std::forward<Call>(call)),
                              Qt::QueuedConnection);
}

// Calls the slot `method` of `target` later on its thread, as above.
template <typename Object>
void postCall(Object* target, void (Object::*method)())
{
    postCall(target, [target, method] { (target->*method)(); });
}

// Qt's queued signals: what a thread did before it emits a signal is seen by
// the slots the signal queues. Qt gives no hook between the queuing and the
// delivery of a signal's event, so every emission counts as a hand-over to
// every later delivery of a queued call: a race between two threads of which
// one only delivers queued calls after the other emitted stays unseen. The
// arguments Qt copies into the event tell of themselves (QueuedType.h).
// Called once by the application object; nothing without the sanitizer.
void watchQueuedSignals();

// The other side of the hand-overs, for the application object's delivery of
// an event: a queued call, or an event posted after annotateHappensBefore
// with the event as key.
void acknowledgeDelivery(QEvent* event);

// Runs `call` on the thread of `target` and returns when it has run.
template <typename Call>
void invokeBlocking(QObject* target, Call&& call)
{
    auto run = [&call] { call(); };
    using Handed = Detail::HandedCall<decltype(run)>;
    QMetaObject::invokeMethod(target, Handed(std::move(run)), Qt::BlockingQueuedConnection);
    Handed::awaitRun();
}

// What `thread` did, up to its end, is seen after joinThread. Called once,
// before the thread starts.
inline void announceThreadEnd(QThread* thread)
{
    QObject::connect(thread, &QThread::finished, thread, [thread] { annotateHappensBefore(thread); },
                     Qt::DirectConnection);
}

// Ends `thread`'s event loop and returns when the thread has ended.
inline void joinThread(QThread* thread)
{
    thread->quit();
    thread->wait();
    annotateHappensAfter(thread);
}

// Hands `job` to a thread of `pool`.
inline void startInPool(QThreadPool& pool, std::function<void()> job)
{
    class HandedOver : public QRunnable
    {
    public:
        HandedOver(QThreadPool& pool, std::function<void()> job) : m_pool(pool), m_job(std::move(job)) {}
        void run() override
        {
            annotateHappensAfter(this);
            m_job();
            annotateHappensBefore(&m_pool);
        }

    private:
        QThreadPool& m_pool;
        std::function<void()> m_job;
    };
    auto* runnable = new HandedOver(pool, std::move(job));
    annotateHappensBefore(runnable);
    pool.start(runnable);
}

// Returns when every job started in `pool` has run.
inline void waitForPool(QThreadPool& pool)
{
    pool.waitForDone();
    annotateHappensAfter(&pool);
}

} // namespace Kestrune
