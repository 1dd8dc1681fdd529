#pragma once

#include "MResult.h"
#include "FgpIo.h"

#include <cstdint>

namespace Quarl::fgpio {

// The rear BNC trigger output: which signal drives it, its pulse polarity and
// the output level that the devorize toggles to make its own pulses.
class FgpIoRearBncTriggerOutput
{
public:
    enum TO_POLARITY : uint8_t { TO_POLARITY_NEGATIVE = 0, TO_POLARITY_POSITIVE = 8 };
    enum TO_INGUARD : uint8_t { TO_INGUARD_SIGNAL = 0, TO_DEVORIZE_PULSES = 2 };

    FgpIoRearBncTriggerOutput();

    Kestrune::MRESULT setPulsePolarity(TO_POLARITY polarity);
    Kestrune::MRESULT setInguardSource(TO_INGUARD source);
    // Level low for 20 microseconds, then high again.
    Kestrune::MRESULT generateOutputPulse();
    Kestrune::MRESULT generateOutputLevel(bool level);

private:
    Kestrune::MRESULT writeControl(TO_POLARITY polarity, TO_INGUARD source);

    FgpIo m_control;
    FgpIo m_level;
    TO_POLARITY m_polarity = TO_POLARITY_NEGATIVE;
    TO_INGUARD m_source = TO_INGUARD_SIGNAL;
};

} // namespace Quarl::fgpio
