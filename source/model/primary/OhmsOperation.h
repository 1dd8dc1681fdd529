#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using OhmsOperation = PendingPrimaryOperation<FunctionManager::FN_OHMS>;

} // namespace Kestrune
