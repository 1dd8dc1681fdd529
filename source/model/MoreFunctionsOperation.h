#pragma once

#include "PendingSecondaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a secondary operation.
using MoreFunctionsOperation = PendingSecondaryOperation<FunctionManager::SUB_FN_FUNC>;

} // namespace Kestrune
