#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using DciOperation = PendingPrimaryOperation<FunctionManager::FN_DCI>;

} // namespace Kestrune
