#pragma once

#include "MResult.h"
#include "FgpIo.h"

#include <cstdint>

namespace Quarl::fgpio {

// Threshold selection of the rear BNC trigger input.
class FgpIoRearBncTriggerInput
{
public:
    enum TI_INPUT : uint8_t { TI_TTL = 0, TI_BIPOLAR = 1 };

    FgpIoRearBncTriggerInput();

    Kestrune::MRESULT setThreshold(TI_INPUT input);

private:
    FgpIo m_threshold;
};

} // namespace Quarl::fgpio
