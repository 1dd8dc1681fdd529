#pragma once

#include "HighSpeed.h"

namespace Testing {

// Whether flag lets the high-speed mode on: every other condition of the
// single instance is made to allow it first.
inline bool allowsHighSpeed(Kestrune::HighSpeed::HIGHSPEED_FLAG flag)
{
    using Kestrune::HighSpeed;
    HighSpeed* pHighSpeed = HighSpeed::instance();
    for (int other = 0; other < int(HighSpeed::FLAG_COUNT); ++other) {
        if (other != flag)
            pHighSpeed->set(HighSpeed::HIGHSPEED_FLAG(other), true);
    }
    return pHighSpeed->isHighSpeedActivated();
}

} // namespace Testing
