#pragma once

#include "PendingSecondaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a secondary operation.
using MemorySetupOperation = PendingSecondaryOperation<FunctionManager::SUB_FN_MEMORY_SETUP>;

} // namespace Kestrune
