#pragma once

#include "SecondaryOperation.h"

namespace Kestrune {

// Stand-in for a secondary operation whose own work has not landed yet: it
// has only the base behaviour, so the function manager can create, enable,
// disable and reset it. Each operation replaces its alias with a real class.
template <FunctionManager::SUB_FUNCTION FUNCTION>
class PendingSecondaryOperation : public SecondaryOperation
{
public:
    PendingSecondaryOperation()
        : SecondaryOperation(FUNCTION)
    {
    }
};

} // namespace Kestrune
