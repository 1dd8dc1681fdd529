#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using PrtOperation = PendingPrimaryOperation<FunctionManager::FN_PRT>;

} // namespace Kestrune
