/*
 * Holds the soft keys of the calibration adjustment menus as constant data and resolves who
 * receives their presses. A row names a label, a receiver as an enum value and a method as text,
 * so the rows need no live object. calibrationMenuReceiver() turns the enum value into the object
 * at run time, while calibrationMenuReceiverMetaObject() gives the class behind it without one.
 * The two switches cover the same receivers and have to change together.
 */
#include "CalibrationMenuTables.h"

#include "primary/AdjustOperation.h"
#include "setup/CalibrationAdapters.h"

namespace Kestrune {

namespace {

// Fills a key position that does nothing. Blanks cannot be dropped from a table, because a row's
// position is its key: the fifth row is key 5.
constexpr MenuRow BLANK_ROW{};

// The method text carries the prefix that Qt's SLOT() and SIGNAL() macros add, "1" for a slot and
// "2" for a signal. The compiler does not check the text, so renaming a method or changing its
// arguments means editing it here too.
constexpr MenuRow select(INTERNATIONAL_STRING label, MenuReceiver receiver, char const* method)
{
    return MenuRow{MenuItemKind::SELECT, label, receiver, method};
}

// Used for keys that stand for a setting's value. Where two choices share a slot, as On and Off
// do, the KeyIndexes argument is what distinguishes the presses.
constexpr MenuRow choice(INTERNATIONAL_STRING label, MenuReceiver receiver, char const* slot)
{
    return MenuRow{MenuItemKind::SELECT_HILIGHTED, label, receiver, slot};
}

constexpr MenuReceiver MANAGER = MenuReceiver::MENU_MANAGER;
constexpr MenuReceiver ADJUST = MenuReceiver::ADJUST_OPERATION;
constexpr MenuReceiver FACTORY = MenuReceiver::CALIBRATION_FACTORY_SETTINGS;
constexpr MenuReceiver CERTIFIED = MenuReceiver::CERTIFIED_STORES_ADJUSTMENT;
constexpr MenuReceiver GOTO_STEP = MenuReceiver::ADJUSTMENT_GOTO_STEP;

constexpr char const* ACTIVE_STORE_SLOT = "1onActiveStoreItem(const Kestrune::KeyIndexes&)";
// Serves the No key of both store questions, clear and copy, since leaving either one takes the
// same steps.
constexpr char const* STORES_REJECT_SLOT = "1onClearCertifiedStoresReject()";
constexpr char const* APPLY_CORRECTION_SLOT = "1onApplyCorrection(const Kestrune::KeyIndexes&)";
constexpr char const* COLOR_SCHEME_SLOT = "1onSetColorScheme(const Kestrune::KeyIndexes&)";

constexpr MenuRow EXIT_ADJUST = select(STR_SK_EXIT_ADJUST, ADJUST, "1onExitAdjust()");

constexpr MenuRow ACTIVE_STORE_ROWS[] = {
    choice(STR_SK_STORE_CERTIFIED, MenuReceiver::CALIBRATION_SELECTION, ACTIVE_STORE_SLOT),
    choice(STR_SK_STORE_BASELINE, MenuReceiver::CALIBRATION_SELECTION, ACTIVE_STORE_SLOT),
    BLANK_ROW,
    BLANK_ROW,
    EXIT_ADJUST,
};

// Shared by the rows of the selection list that offer nothing but the way out. Exit stays on key
// 5, where ACTIVE_STORE_ROWS has it too.
constexpr MenuRow EXIT_ADJUST_ROWS[] = {BLANK_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW, EXIT_ADJUST};

// Yes goes straight to the adjust operation, but No goes to the menu manager, which only has to
// close the question.
constexpr MenuRow CLEAR_CERTIFIED_ROWS[] = {
    select(STR_SK_YES, ADJUST, "1onClearCertifiedStores()"),
    select(STR_SK_NO, MANAGER, STORES_REJECT_SLOT),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow COPY_CERTIFIED_ROWS[] = {
    select(STR_SK_YES, ADJUST, "1onCopyCertifiedStoresToBaseline()"),
    select(STR_SK_NO, MANAGER, STORES_REJECT_SLOT),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// Key 5, Go to Step, opens the step grid; the menu manager places it.
constexpr MenuRow CERTIFIED_ADJUSTMENT_ROWS[] = {
    select(STR_SK_EDIT_TARGET, MenuReceiver::EDIT_MANAGER, "1onEditAdjustTargetSelected(const Kestrune::KeyIndexes&)"),
    select(STR_ADJUST, CERTIFIED, "1onAdjustRequested(const Kestrune::KeyIndexes&)"),
    select(STR_SK_PREVIOUS_STEP, CERTIFIED, "1onPreviousStepRequested(const Kestrune::KeyIndexes&)"),
    select(STR_SK_NEXT_STEP, CERTIFIED, "1onNextStepRequested(const Kestrune::KeyIndexes&)"),
    BLANK_ROW,
};

// These rows name signals, not slots (prefix "2"), so a press is passed on by the go-to-step model
// to whatever is connected to its page requests.
constexpr MenuRow GOTO_STEP_GRID_ROWS[] = {
    select(STR_SK_PAGE_DOWN, GOTO_STEP, "2pageDownRequested(const Kestrune::KeyIndexes&)"),
    select(STR_SK_PAGE_UP, GOTO_STEP, "2pageUpRequested(const Kestrune::KeyIndexes&)"),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow ADJUST_STEP_CONFIRM_ROWS[] = {
    select(STR_SK_YES, MANAGER, "1onAdjustmentStepConfirm()"),
    select(STR_SK_NO, MANAGER, "1onAdjustmentStepReject()"),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// The two model keys differ on purpose. 6170A is set at once by the factory settings model, while
// 6130A goes to the menu manager, which changes nothing until DOWNGRADE_MODEL_ROWS is answered
// with Yes.
constexpr MenuRow FACTORY_MODEL_ROWS[] = {
    select(STR_SK_MODEL_6130A, MANAGER, "1onDowngradeModel(const Kestrune::KeyIndexes&)"),
    choice(STR_SK_MODEL_6170A, FACTORY, "1onSetModel(const Kestrune::KeyIndexes&)"),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow FACTORY_CORRECTION_ROWS[] = {
    choice(STR_SK_ON, FACTORY, APPLY_CORRECTION_SLOT),
    choice(STR_SK_OFF, FACTORY, APPLY_CORRECTION_SLOT),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow FACTORY_COLOR_SCHEME_ROWS[] = {
    choice(STR_SK_SCHEME_0, FACTORY, COLOR_SCHEME_SLOT),
    choice(STR_SK_SCHEME_1, FACTORY, COLOR_SCHEME_SLOT),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow DOWNGRADE_MODEL_ROWS[] = {
    select(STR_SK_YES, MANAGER, "1onDowngradeModelConfirm()"),
    select(STR_SK_NO, MANAGER, "1onDowngradeModelReject()"),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

} // namespace

// A const at namespace scope is local to its file by default; the extern declarations in the
// header give these tables external linkage, so a new table needs one there.
MenuTable const CALIBRATION_ACTIVE_STORE_MENU_TABLE = menuTable("calibration active stores", ACTIVE_STORE_ROWS);
MenuTable const CALIBRATION_EXIT_ADJUST_MENU_TABLE = menuTable("calibration selection", EXIT_ADJUST_ROWS);
MenuTable const CLEAR_CERTIFIED_STORES_MENU_TABLE = menuTable("clear certified stores", CLEAR_CERTIFIED_ROWS);
MenuTable const COPY_CERTIFIED_STORES_MENU_TABLE = menuTable("copy certified stores", COPY_CERTIFIED_ROWS);
MenuTable const CERTIFIED_STORES_ADJUSTMENT_MENU_TABLE =
    menuTable("certified stores adjustment", CERTIFIED_ADJUSTMENT_ROWS);
MenuTable const GOTO_STEP_GRID_MENU_TABLE = menuTable("go to step grid", GOTO_STEP_GRID_ROWS);
MenuTable const ADJUST_STEP_CONFIRM_MENU_TABLE = menuTable("go to step question", ADJUST_STEP_CONFIRM_ROWS);
MenuTable const FACTORY_MODEL_MENU_TABLE = menuTable("factory model number", FACTORY_MODEL_ROWS);
MenuTable const FACTORY_CORRECTION_MENU_TABLE = menuTable("factory apply corrections", FACTORY_CORRECTION_ROWS);
MenuTable const FACTORY_COLOR_SCHEME_MENU_TABLE = menuTable("factory colour scheme", FACTORY_COLOR_SCHEME_ROWS);
MenuTable const DOWNGRADE_MODEL_MENU_TABLE = menuTable("model downgrade question", DOWNGRADE_MODEL_ROWS);

// The pointers refer to the static tables above, so the caller must not delete them. A new table
// is listed only once it is added here.
QVector<MenuTable const*> calibrationMenuTables()
{
    return {&CALIBRATION_ACTIVE_STORE_MENU_TABLE,    &CALIBRATION_EXIT_ADJUST_MENU_TABLE,
            &CLEAR_CERTIFIED_STORES_MENU_TABLE,      &COPY_CERTIFIED_STORES_MENU_TABLE,
            &CERTIFIED_STORES_ADJUSTMENT_MENU_TABLE, &GOTO_STEP_GRID_MENU_TABLE,
            &ADJUST_STEP_CONFIRM_MENU_TABLE,         &FACTORY_MODEL_MENU_TABLE,
            &FACTORY_CORRECTION_MENU_TABLE,          &FACTORY_COLOR_SCHEME_MENU_TABLE,
            &DOWNGRADE_MODEL_MENU_TABLE};
}

// Null has two meanings here: the adjust operation does not exist yet, or the receiver is not one
// of this area's. MENU_MANAGER and EDIT_MANAGER, which the tables also name, take the default
// branch and have to be resolved elsewhere.
QObject* calibrationMenuReceiver(MenuReceiver receiver)
{
    AdjustOperation* pAdjust = AdjustOperation::instance();
    switch (receiver) {
    case MenuReceiver::ADJUST_OPERATION:
        return pAdjust;
    case MenuReceiver::CALIBRATION_SELECTION:
        return pAdjust != nullptr ? pAdjust->calibrationSelectionModel() : nullptr;
    case MenuReceiver::CALIBRATION_FACTORY_SETTINGS:
        return pAdjust != nullptr ? pAdjust->calibrationFactorySettingsModel() : nullptr;
    case MenuReceiver::CERTIFIED_STORES_ADJUSTMENT:
        return pAdjust != nullptr ? pAdjust->certifiedStoresAdjustmentSettingsModel() : nullptr;
    case MenuReceiver::ADJUSTMENT_GOTO_STEP:
        return pAdjust != nullptr ? pAdjust->adjustmentGotoStepModel() : nullptr;
    default:
        return nullptr;
    }
}

// Works before AdjustOperation exists, because a staticMetaObject belongs to the class. That
// allows a method text to be looked up without a receiver object.
QMetaObject const* calibrationMenuReceiverMetaObject(MenuReceiver receiver)
{
    switch (receiver) {
    case MenuReceiver::ADJUST_OPERATION:
        return &AdjustOperation::staticMetaObject;
    case MenuReceiver::CALIBRATION_SELECTION:
        return &CalibrationSelectionAdapter::staticMetaObject;
    case MenuReceiver::CALIBRATION_FACTORY_SETTINGS:
        return &CalibrationFactorySettingsAdapter::staticMetaObject;
    case MenuReceiver::CERTIFIED_STORES_ADJUSTMENT:
        return &CertifiedStoresAdjustmentAdapter::staticMetaObject;
    case MenuReceiver::ADJUSTMENT_GOTO_STEP:
        return &AdjustmentGotoStepAdapter::staticMetaObject;
    default:
        return nullptr;
    }
}

} // namespace Kestrune
