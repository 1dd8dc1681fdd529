#pragma once

#include "FunctionManager.h"

namespace Kestrune {

// Where the Back key leads from the main screen, decided from the menu
// history, the functions and the state of a self test or an adjustment.
struct BackState {
    int historySize = 0;
    FunctionManager::FUNCTION primary = FunctionManager::FN_NONE;
    FunctionManager::SUB_FUNCTION secondary = FunctionManager::SUB_FN_NONE;
    bool isCustomerRunTestInProgress = false;
    bool isFactoryRunTestInProgress = false;
    bool isCalibrationSelectionMenu = false;
};

enum class BackAction {
    NOTHING,
    // Self test ends: the last function, then its instrument setup.
    LAST_FUNCTION_THEN_SETUP,
    LAST_FUNCTION,
    // The function's root menu again, leaving any secondary area.
    PRIMARY_ROOT,
    // The root menu of the active secondary area.
    SECONDARY_ROOT,
    // Back to the calibration selection of the adjust function.
    CALIBRATION_SELECTION,
    // One menu level back; in the adjust function also back to its overlay.
    MENU_BACK,
    ADJUST_MENU_BACK
};

BackAction backAction(BackState const& state);

} // namespace Kestrune
