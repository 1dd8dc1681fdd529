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

} // namespace Testing
