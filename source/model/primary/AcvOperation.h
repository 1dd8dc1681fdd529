#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using AcvOperation = PendingPrimaryOperation<FunctionManager::FN_ACV>;

} // namespace Kestrune
