/*
 * Carries event bits from posting threads to the threads that wait on a group. The notifier walks
 * its linked list, and each group merges the bits its mask lets through and marks the event in
 * m_pending, the word that wait, next, poll and accept go by. Storing bits wakes nobody; the
 * broadcast is a separate step. Where both mutexes are held, evtmutex is taken before the group's
 * own, and new code must keep that order to avoid a deadlock.
 */
#include "event.h"

#include <sys/time.h>

EVTNOTIFIER EVTnotifier;

namespace {

// Serialises notify, accept and setPref across groups and the notifier's
// list; recursive because the notifier holds it while each group takes it.
pthread_mutex_t evtmutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

class Locker
{
public:
    explicit Locker(pthread_mutex_t* mutex) : m_mutex(mutex) { pthread_mutex_lock(m_mutex); }
    ~Locker() { pthread_mutex_unlock(m_mutex); }

private:
    pthread_mutex_t* m_mutex;
};

} // namespace

EVTGROUP::EVTGROUP(const char* name, pthread_mutex_t* mutex, pthread_cond_t* cond, EVT* events)
    : m_mutex(mutex), m_cond(cond), m_events(events), m_name(name)
{
    pthread_mutex_init(m_mutex, nullptr);
    pthread_cond_init(m_cond, nullptr);
    // Every mask starts at 0, so the group drops all posts until setPref is called.
    for (int i = 0; i < EVT_COUNT; ++i)
        m_events[i] = EVT();
}

void EVTGROUP::setPref(EVT_ID id, unsigned int mask)
{
    if (id >= EVT_COUNT)
        return;
    Locker lock(&evtmutex);
    // Only later posts are filtered by the new mask; bits already pending stay.
    m_events[id].pref = mask;
}

unsigned int EVTGROUP::getPref(EVT_ID id) const
{
    return id < EVT_COUNT ? m_events[id].pref : 0;
}

void EVTGROUP::notify(EVT_ID id, unsigned int bits)
{
    if (id >= EVT_COUNT)
        return;
    Locker lock(&evtmutex);
    const unsigned int masked = bits & m_events[id].pref;
    if (masked == 0)
        return;
    Locker group(m_mutex);
    m_events[id].bits |= masked;
    // Bit id of m_pending is set exactly while that event's bits are non-zero.
    m_pending |= 1u << id;
}

void EVTGROUP::signal()
{
    Locker group(m_mutex);
    if (m_pending)
        pthread_cond_broadcast(m_cond);
}

void EVTGROUP::wait(unsigned int timeoutMs)
{
    Locker group(m_mutex);
    if (m_pending)
        return;
    if (timeoutMs == 0) {
        pthread_cond_wait(m_cond, m_mutex);
        return;
    }
    timeval now;
    gettimeofday(&now, nullptr);
    // The wait takes an absolute time, so the microseconds may carry into seconds: 900000 now plus
    // 1250 ms gives 1150000, hence two seconds more and 150000000 ns.
    long microseconds = now.tv_usec + static_cast<long>(timeoutMs % 1000) * 1000;
    timespec until;
    until.tv_sec = now.tv_sec + timeoutMs / 1000 + microseconds / 1000000;
    until.tv_nsec = (microseconds % 1000000) * 1000;
    pthread_cond_timedwait(m_cond, m_mutex, &until);
}

EVT_ID EVTGROUP::next() const
{
    Locker group(m_mutex);
    for (EVT_ID id = 0; id < EVT_COUNT; ++id)
        if (m_pending & (1u << id))
            return id;
    return EVT_COUNT;
}

bool EVTGROUP::poll(EVT_ID id) const
{
    Locker group(m_mutex);
    return id < EVT_COUNT && (m_pending & (1u << id));
}

bool EVTGROUP::accept(EVT_ID id, unsigned int* bits)
{
    if (id >= EVT_COUNT)
        return false;
    bool accepted = false;
    {
        Locker lock(&evtmutex);
        Locker group(m_mutex);
        // Without a pending event this stores 0.
        if (bits)
            *bits = m_events[id].bits;
        if (m_pending & (1u << id)) {
            m_pending &= ~(1u << id);
            m_events[id].bits = 0;
            accepted = true;
        }
    }
    // Other events may still be pending, so waiters are woken again for them; both locks are
    // released by now.
    signal();
    return accepted;
}

void EVTGROUP::clear()
{
    Locker lock(&evtmutex);
    Locker group(m_mutex);
    m_pending = 0;
    for (int i = 0; i < EVT_COUNT; ++i)
        m_events[i].bits = 0;
}

void EVTNOTIFIER::regGroup(EVTGROUP* group)
{
    Locker lock(&evtmutex);
    group->m_next = m_head;
    m_head = group;
}

void EVTNOTIFIER::unRegGroup(EVTGROUP* group)
{
    Locker lock(&evtmutex);
    // Walking the links rather than the groups lets the head be removed like any other entry.
    for (EVTGROUP** link = &m_head; *link; link = &(*link)->m_next) {
        if (*link == group) {
            *link = group->m_next;
            group->m_next = nullptr;
            return;
        }
    }
}

EVTNOTIFIER& EVTNOTIFIER::notify(EVT_ID id, unsigned int bits)
{
    Locker lock(&evtmutex);
    for (EVTGROUP* group = m_head; group; group = group->m_next)
        group->notify(id, bits);
    return *this;
}

EVTNOTIFIER& EVTNOTIFIER::signal()
{
    Locker lock(&evtmutex);
    for (EVTGROUP* group = m_head; group; group = group->m_next)
        group->signal();
    return *this;
}
