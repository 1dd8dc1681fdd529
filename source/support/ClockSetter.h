#pragma once

#include <QDateTime>

namespace Quarl {

// Sets the machine's clocks: the system clock and the hardware real-time
// clock behind "/dev/rtc". Tests hand in a fake so that no run changes the
// clock of the machine it runs on.
class ClockSetter
{
public:
    virtual ~ClockSetter() = default;

    // Sets both clocks to the whole second of localTime; false when either
    // could not be set.
    virtual bool setLocalTime(QDateTime const& localTime) = 0;

    // The real clocks. Under a redirected root (KESTRUNE_ROOT) the program
    // does not run on the instrument: the stand-in clock kept below the root
    // is set instead.
    static ClockSetter& system();
};

} // namespace Quarl
