/*
 * Runs backAction over a table of display states and compares each result with the action written
 * beside it. A BackCase row holds the inputs and the expected action; the single test copies the
 * inputs into a BackState and asks for the decision. No screen or menu is built, so a new rule
 * needs only a new row.
 */
#include "BackNavigation.h"

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

using FM = FunctionManager;
constexpr FM::SUB_FUNCTION NONE = FM::SUB_FN_NONE;
constexpr FM::SUB_FUNCTION INPUTS = FM::SUB_FN_INPUTS;

// Rows are brace-initialised by position, so the field order must match the table. The three flags
// sit side by side, and swapping two of them would still compile.
struct BackCase {
    int history;
    FM::FUNCTION primary;
    FM::SUB_FUNCTION secondary;
    bool customerRun;
    bool factoryRun;
    // Tells apart two adjustment menus deeper than one entry: true at history 2 expects NOTHING,
    // false at history 3 expects ADJUST_MENU_BACK.
    bool calibrationSelection;
    BackAction action;
};

// Every row of the Back key's decision, with the flags that must not matter
// set where they could mislead.
const BackCase CASES[] = {
    // No history.
    {0, FM::FN_DCV, NONE, false, false, false, BackAction::NOTHING},
    {0, FM::FN_SELF_TEST, NONE, true, true, true, BackAction::NOTHING},
    {0, FM::FN_SELF_TEST, FM::SUB_FN_SETUP, false, false, false, BackAction::LAST_FUNCTION_THEN_SETUP},
    {0, FM::FN_DCV, INPUTS, false, false, false, BackAction::PRIMARY_ROOT},
    {0, FM::FN_ADJUST, INPUTS, false, false, true, BackAction::PRIMARY_ROOT},
    // One entry: a root menu.
    {1, FM::FN_SELF_TEST, NONE, true, false, false, BackAction::NOTHING},
    {1, FM::FN_SELF_TEST, NONE, false, true, false, BackAction::LAST_FUNCTION},
    {1, FM::FN_SELF_TEST, INPUTS, false, false, false, BackAction::LAST_FUNCTION},
    {1, FM::FN_ADJUST, NONE, false, false, true, BackAction::CALIBRATION_SELECTION},
    {1, FM::FN_ADJUST, INPUTS, false, false, false, BackAction::CALIBRATION_SELECTION},
    {1, FM::FN_DCV, NONE, true, true, true, BackAction::PRIMARY_ROOT},
    {1, FM::FN_RF_POWER, FM::SUB_FN_ZERO, false, false, false, BackAction::SECONDARY_ROOT},
    {1, FM::FN_DIGITIZE, FM::SUB_FN_ANALYZE, true, true, true, BackAction::SECONDARY_ROOT},
    // More: a further level.
    {2, FM::FN_SELF_TEST, NONE, false, true, false, BackAction::NOTHING},
    {5, FM::FN_SELF_TEST, NONE, false, true, false, BackAction::NOTHING},
    {2, FM::FN_SELF_TEST, NONE, true, false, false, BackAction::MENU_BACK},
    {2, FM::FN_ADJUST, NONE, false, false, true, BackAction::NOTHING},
    {3, FM::FN_ADJUST, INPUTS, false, false, false, BackAction::ADJUST_MENU_BACK},
    {2, FM::FN_DCV, NONE, true, true, true, BackAction::MENU_BACK},
    {4, FM::FN_ACI_SHUNT, INPUTS, false, false, false, BackAction::MENU_BACK},
};

} // namespace

TEST(BackNavigation, EachStateLeadsToItsAction)
{
    // Self test shows why rows vary one input at a time: with one entry a factory run gives
    // LAST_FUNCTION and a customer run NOTHING, while with two entries the factory run gives
    // NOTHING and the customer run MENU_BACK.
    for (BackCase const& row : CASES) {
        SCOPED_TRACE(testing::Message() << "history " << row.history << ", function " << row.primary
                                        << ", secondary " << row.secondary << ", customer " << row.customerRun
                                        << ", factory " << row.factoryRun << ", selection menu "
                                        << row.calibrationSelection);
        // A new state for each row keeps flags of the row before from leaking in.
        BackState state;
        state.historySize = row.history;
        state.primary = row.primary;
        state.secondary = row.secondary;
        state.isCustomerRunTestInProgress = row.customerRun;
        state.isFactoryRunTestInProgress = row.factoryRun;
        state.isCalibrationSelectionMenu = row.calibrationSelection;
        EXPECT_EQ(int(backAction(state)), int(row.action));
    }
}
