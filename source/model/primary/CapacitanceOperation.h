#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using CapacitanceOperation = PendingPrimaryOperation<FunctionManager::FN_CAPACITANCE>;

} // namespace Kestrune
