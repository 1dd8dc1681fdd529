// Event groups: a waiting thread owns a group of five events, each a word of
// pending bits filtered by its mask; any thread posts bits to an event number
// through the one notifier, which hands them to every registered group.
// Posting is always notify followed by signal.
#pragma once

#include <pthread.h>

typedef unsigned int EVT_ID;
enum { EVT_COUNT = 5 };

struct EVT
{
    unsigned int pref = 0;  // the bits this event accepts
    unsigned int bits = 0;  // pending accepted bits
};

class EVTGROUP
{
public:
    // mutex, cond and the five events belong to the caller's task block.
    EVTGROUP(const char* name, pthread_mutex_t* mutex, pthread_cond_t* cond, EVT* events);

    void setPref(EVT_ID id, unsigned int mask);
    unsigned int getPref(EVT_ID id) const;
    // Bits outside the event's mask are dropped without trace.
    void notify(EVT_ID id, unsigned int bits);
    // Wakes the waiter when anything is pending.
    void signal();
    // Returns at once when something is pending; otherwise waits for one
    // wake-up, without limit for timeoutMs 0. Callers loop.
    void wait(unsigned int timeoutMs);
    // The lowest pending event number, EVT_COUNT when none.
    EVT_ID next() const;
    bool poll(EVT_ID id) const;
    // Takes the event's pending bits (into *bits when given); false when it
    // had none.
    bool accept(EVT_ID id, unsigned int* bits = nullptr);
    // Drops every pending event: a task that starts again does not act on
    // what was posted to its previous run.
    void clear();
    const char* name() const { return m_name; }

private:
    friend class EVTNOTIFIER;
    unsigned int m_pending = 0;
    pthread_mutex_t* m_mutex;
    pthread_cond_t* m_cond;
    EVT* m_events;
    EVTGROUP* m_next = nullptr;
    const char* m_name;
};

class EVTNOTIFIER
{
public:
    void regGroup(EVTGROUP* group);
    void unRegGroup(EVTGROUP* group);
    EVTNOTIFIER& notify(EVT_ID id, unsigned int bits);
    EVTNOTIFIER& signal();

private:
    EVTGROUP* m_head = nullptr;
};

extern EVTNOTIFIER EVTnotifier;
