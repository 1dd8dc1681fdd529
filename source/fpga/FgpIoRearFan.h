#pragma once

#include "MResult.h"
#include "FgpIo.h"

namespace Quarl::fgpio {

// Fault latch of the rear fan.
class FgpIoRearFan
{
public:
    enum FAN_STATE { FAN_NORMAL = 0, FAN_FAULT = 1 };

    FgpIoRearFan();

    // Pulses the latch's clear bit: 1, 100 microseconds, 0.
    Kestrune::MRESULT clearState();
    Kestrune::MRESULT state(FAN_STATE& state);

private:
    FgpIo m_status;
};

} // namespace Quarl::fgpio
