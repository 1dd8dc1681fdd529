#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using SelfTestOperation = PendingPrimaryOperation<FunctionManager::FN_SELF_TEST>;

} // namespace Kestrune
