#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using AdjustOperation = PendingPrimaryOperation<FunctionManager::FN_ADJUST>;

} // namespace Kestrune
