// Thread names, thread attributes, the SIGQUIT handler, microsecond timing and
// the CRC-16 step of the non-volatile group files, shared by the remote tasks.
#pragma once

#include <pthread.h>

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
