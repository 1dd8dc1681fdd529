#pragma once

#include "FunctionManager.h"

namespace Kestrune {

// What the instrument comes back with after a restart, however it was
// stopped: the last primary function, each function's range and the external
// guard. Kept in the settings file, each written as it changes. Math is not
// among them: its settings last only while the program runs, so a math
// switch brought back without its factors would light the annunciator over a
// raw reading.
// Nothing is written until the stored values have been applied at start-up,
// so the power-on defaults never replace them.
class LastSettings
{
public:
    // Applies the stored range and guard to the operations and returns
    // the function to start in (DC volts when none is stored or it is gone);
    // from then on every change is stored.
    static FunctionManager::FUNCTION restore(FunctionManager const& functions);
    // Until the next restore nothing is stored.
    static void holdChanges();

    // Each false when the settings file could not take it: the caller then
    // leaves the setting as it was.
    static bool storeFunction(FunctionManager::FUNCTION fn);
    // The range as its list shows it (with Auto first where there is one).
    static bool storeRange(FunctionManager::FUNCTION fn, int listIndex);
    static bool storeGuard(bool isOn);
};

} // namespace Kestrune
