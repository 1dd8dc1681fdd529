#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using CounterOperation = PendingPrimaryOperation<FunctionManager::FN_COUNTER>;

} // namespace Kestrune
