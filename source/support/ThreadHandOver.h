#pragma once

#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <utility>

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

// Runs `call` on the thread of `target` and returns when it has run. The
// key is static: the other thread finds it without reading what Qt handed
// over.
template <typename Call>
void invokeBlocking(QObject* target, Call&& call)
{
    static const char key = 0;
    annotateHappensBefore(&key);
    QMetaObject::invokeMethod(
        target,
        [&call] {
            annotateHappensAfter(&key);
            call();
            annotateHappensBefore(&key);
        },
        Qt::BlockingQueuedConnection);
    annotateHappensAfter(&key);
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
