#pragma once

#include "PendingSecondaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a secondary operation.
using MathOperation = PendingSecondaryOperation<FunctionManager::SUB_FN_MATH>;

} // namespace Kestrune
