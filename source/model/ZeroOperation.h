#pragma once

#include "PendingSecondaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a secondary operation.
using ZeroOperation = PendingSecondaryOperation<FunctionManager::SUB_FN_ZERO>;

} // namespace Kestrune
