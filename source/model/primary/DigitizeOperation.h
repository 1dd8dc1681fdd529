#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using DigitizeOperation = PendingPrimaryOperation<FunctionManager::FN_DIGITIZE>;

} // namespace Kestrune
