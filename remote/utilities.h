// Thread names, thread attributes, the SIGQUIT handler, microsecond timing and
// the CRC-16 step of the non-volatile group files, shared by the remote tasks.
#pragma once

#include <chrono>
#include <pthread.h>
#include <sched.h>

enum { THREAD_NAME_SIZE = 16, THREAD_NAME_ENTRIES = 32 };

// Names a thread in the process table; refuses a null name or one of 16
// characters or more, and a new name when the table is full. A name already
// present takes the new id.
bool SetThreadName(unsigned long id, const char* name);
bool SetThreadName(const char* name);
// The thread's name, or null.
const char* GetThreadName(unsigned long id);
const char* GetThreadName();

// Attributes with explicit scheduling, SCHED_OTHER at its minimum priority;
// priority and label take no effect. Returns the result of setting them.
int SetPriority(pthread_attr_t* attributes, int priority, const char* label);
const char* SchedulingPolicyName(int policy);

// Installs itself for SIGQUIT (with 0 or SIGQUIT) unless SIGQUIT is ignored.
void SignalHandler(int signal);

bool StartTiming();
bool StopTiming();
// Microseconds between StartTiming and StopTiming.
unsigned int ElapsedTime();

// One step of the reflected CRC-16 of polynomial 0x1021; start from 0.
unsigned short UTcrccalc(unsigned short crc, unsigned short byte);

// Tells the processor the thread busy-waits (lets a sibling hardware thread run).
inline void UTcpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// Busy-waits up to microseconds for done(); whether it held. For hand-offs
// between threads that mostly come within microseconds, where blocking on a
// condition first would cost a sleep and a wake-up each way. Each round
// yields the processor, so that a partner thread waiting for this very
// processor (a loaded machine) runs instead of the spin.
template <typename Done>
bool UTspin_until(Done done, unsigned int microseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
            UTcpu_relax();
        }
        if (std::chrono::steady_clock::now() >= until)
            return done();
        sched_yield();
    }
}
