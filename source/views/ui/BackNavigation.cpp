/*
 * Maps the menu history depth, the active functions and the test flags to one BackAction, without
 * carrying it out or changing any state. backAction picks a helper by depth: 0 or less goes to
 * withoutHistory, 1 to atRootMenu, 2 or more to inSubMenu.
 */
#include "BackNavigation.h"

namespace Kestrune {

namespace {

BackAction withoutHistory(BackState const& state)
{
    // Tested first, so a self test without a secondary function yields NOTHING as well.
    if (state.secondary == FunctionManager::SUB_FN_NONE)
        return BackAction::NOTHING;
    if (state.primary == FunctionManager::FN_SELF_TEST)
        return BackAction::LAST_FUNCTION_THEN_SETUP;
    return BackAction::PRIMARY_ROOT;
}

BackAction atRootMenu(BackState const& state)
{
    switch (state.primary) {
    case FunctionManager::FN_SELF_TEST:
        return state.isCustomerRunTestInProgress ? BackAction::NOTHING : BackAction::LAST_FUNCTION;
    case FunctionManager::FN_ADJUST:
        return BackAction::CALIBRATION_SELECTION;
    default:
        return state.secondary == FunctionManager::SUB_FN_NONE ? BackAction::PRIMARY_ROOT
                                                               : BackAction::SECONDARY_ROOT;
    }
}

BackAction inSubMenu(BackState const& state)
{
    // Each depth checks its own flag: a factory run blocks Back here, a customer run at the root
    // menu.
    switch (state.primary) {
    case FunctionManager::FN_SELF_TEST:
        return state.isFactoryRunTestInProgress ? BackAction::NOTHING : BackAction::MENU_BACK;
    case FunctionManager::FN_ADJUST:
        return state.isCalibrationSelectionMenu ? BackAction::NOTHING : BackAction::ADJUST_MENU_BACK;
    default:
        return BackAction::MENU_BACK;
    }
}

} // namespace

BackAction backAction(BackState const& state)
{
    if (state.historySize <= 0)
        return withoutHistory(state);
    if (state.historySize == 1)
        return atRootMenu(state);
    return inSubMenu(state);
}

} // namespace Kestrune
