#pragma once

#include "primary/PendingPrimaryOperation.h"

namespace Kestrune {

// Not built yet: only the base behaviour of a measurement function.
using DciShuntOperation = PendingPrimaryOperation<FunctionManager::FN_DCI_SHUNT>;

} // namespace Kestrune
