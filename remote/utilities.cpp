/*
 * Keeps a process-wide table that maps thread ids to names, and supplies thread attributes, a
 * SIGQUIT handler, a stopwatch and a table-driven CRC step. Names are added under a mutex but
 * looked up without it, which works because an entry is filled before the count that exposes it
 * grows. The stopwatch holds one start and one stop time for the whole process, so StartTiming and
 * StopTiming must both run before ElapsedTime.
 */
#include "utilities.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/time.h>

namespace {

struct ThreadEntry
{
    std::atomic<unsigned long> id{0};
    char name[THREAD_NAME_SIZE] = {};
};

struct ThreadTable
{
    std::atomic<int> count{0};
    ThreadEntry entries[THREAD_NAME_ENTRIES];
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
};

ThreadTable ThreadInfo;

timeval StartTime;
timeval StopTime;

// Runs each byte value through eight shift-and-xor steps at compile time; 0x8408 is 0x1021 with
// its bits reversed. Index 1, for example, gives 0x1189.
constexpr std::array<unsigned short, 256> crcTable()
{
    std::array<unsigned short, 256> table{};
    for (unsigned int i = 0; i < 256; ++i) {
        unsigned int crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
        table[i] = static_cast<unsigned short>(crc);
    }
    return table;
}

constexpr std::array<unsigned short, 256> CRC_TABLE = crcTable();

} // namespace

bool SetThreadName(unsigned long id, const char* name)
{
    if (!name || std::strlen(name) >= THREAD_NAME_SIZE)
        return false;
    pthread_mutex_lock(&ThreadInfo.mutex);
    const int count = ThreadInfo.count;
    // The search goes by name, not id: a thread that restarts under the same name replaces its old
    // id instead of using up another entry.
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(ThreadInfo.entries[i].name, name) == 0) {
            ThreadInfo.entries[i].id = id;
            pthread_mutex_unlock(&ThreadInfo.mutex);
            return true;
        }
    }
    bool added = false;
    if (count < THREAD_NAME_ENTRIES) {
        ThreadEntry& entry = ThreadInfo.entries[count];
        std::strcpy(entry.name, name);
        entry.id = id;
        ++ThreadInfo.count;
        added = true;
    }
    pthread_mutex_unlock(&ThreadInfo.mutex);
    return added;
}

bool SetThreadName(const char* name)
{
    return SetThreadName(static_cast<unsigned long>(pthread_self()), name);
}

// The pointer leads into the table, whose entries are never removed or renamed, so it stays valid
// after the call.
const char* GetThreadName(unsigned long id)
{
    const int count = ThreadInfo.count;
    for (int i = 0; i < count; ++i)
        if (ThreadInfo.entries[i].id == id)
            return ThreadInfo.entries[i].name;
    return nullptr;
}

const char* GetThreadName()
{
    return GetThreadName(static_cast<unsigned long>(pthread_self()));
}

int SetPriority(pthread_attr_t* attributes, int, const char*)
{
    pthread_attr_init(attributes);
    pthread_attr_setinheritsched(attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(attributes, SCHED_OTHER);
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_min(SCHED_OTHER);
    return pthread_attr_setschedparam(attributes, &parameters);
}

const char* SchedulingPolicyName(int policy)
{
    switch (policy) {
    case SCHED_OTHER: return "SCHED_OTHER";
    case SCHED_FIFO: return "SCHED_FIFO";
    case SCHED_RR: return "SCHED_RR";
    default: return "<unknown>";
    }
}

void SignalHandler(int signal)
{
    if (signal != 0 && signal != SIGQUIT)
        return;
    struct sigaction current;
    if (sigaction(SIGQUIT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return;
    std::signal(SIGQUIT, SignalHandler);
}

bool StartTiming()
{
    return gettimeofday(&StartTime, nullptr) == 0;
}

bool StopTiming()
{
    return gettimeofday(&StopTime, nullptr) == 0;
}

unsigned int ElapsedTime()
{
    long seconds = StopTime.tv_sec - StartTime.tv_sec;
    long microseconds = StopTime.tv_usec - StartTime.tv_usec;
    // Borrows a second when the microseconds run backwards: from 1.9 s to 2.1 s the differences
    // are 1 s and -800000, which become 0 s and 200000.
    if (microseconds < 0) {
        microseconds += 1000000;
        --seconds;
    }
    return static_cast<unsigned int>(seconds * 1000000 + microseconds);
}

unsigned short UTcrccalc(unsigned short crc, unsigned short byte)
{
    return CRC_TABLE[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}
