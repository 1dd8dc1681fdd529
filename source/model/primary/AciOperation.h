#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using AciOperation = PendingPrimaryOperation<FunctionManager::FN_ACI>;

} // namespace Kestrune
