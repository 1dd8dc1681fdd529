#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using ThermocoupleOperation = PendingPrimaryOperation<FunctionManager::FN_THERMOCOUPLE>;

} // namespace Kestrune
