#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using RfPowerOperation = PendingPrimaryOperation<FunctionManager::FN_RF_POWER>;

} // namespace Kestrune
