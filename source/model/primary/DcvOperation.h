#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using DcvOperation = PendingPrimaryOperation<FunctionManager::FN_DCV>;

} // namespace Kestrune
