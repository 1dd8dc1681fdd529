#pragma once

#include "MResult.h"

namespace Quarl::fgpio {

// Fatal-class error "GPIO failure", answered by the counter and fan registers.
constexpr Kestrune::MRESULT GPIO_FAILURE = Kestrune::MRESULT(0xA7F9);

} // namespace Quarl::fgpio
