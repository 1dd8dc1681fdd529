// How long a test waits for an event before it fails. ThreadSanitizer slows
// the code 5 to 15 times, so its builds wait that much longer.
#pragma once

#include <chrono>

namespace Testing {

#if defined(__SANITIZE_THREAD__)
constexpr int DEADLINE_SCALE = 15;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int DEADLINE_SCALE = 15;
#else
constexpr int DEADLINE_SCALE = 1;
#endif
#else
constexpr int DEADLINE_SCALE = 1;
#endif

constexpr std::chrono::milliseconds deadline(std::chrono::milliseconds normal)
{
    return normal * DEADLINE_SCALE;
}

// How long a test waits on an event (a thread's work, a started program's
// start, answer or end). A wait ends as soon as its condition holds, so only
// a fault costs all of it, and a loaded machine takes tens of seconds to
// start a program.
constexpr int EVENT_DEADLINE_MS = int(deadline(std::chrono::milliseconds(30000)).count());

} // namespace Testing
