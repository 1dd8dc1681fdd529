/*
 * Describes the keys of two popups as constant rows and wraps each set in a table for buildMenu.
 */
#include "PopupMenuTables.h"

namespace Kestrune {

namespace {

constexpr MenuRow BLANK_ROW{};

// Both live keys name the same slot, which has to tell them apart by the key indexes it receives.
constexpr MenuRow KEYBOARD_ROWS[] = {
    {MenuItemKind::SELECT, STR_SK_KEYBOARD_LOWER_ABC, MenuReceiver::MENU_MANAGER,
     "1onKeyboardSoftkeyPressed(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    {MenuItemKind::SELECT, STR_SK_KEYBOARD_DONE, MenuReceiver::MENU_MANAGER,
     "1onKeyboardSoftkeyPressed(const Kestrune::KeyIndexes&)"},
};

constexpr MenuRow APERTURE_MANUAL_ROWS[] = {
    {MenuItemKind::SELECT, STR_SK_EDIT_NPLC, MenuReceiver::EDIT_MANAGER,
     "1onNplcEditModeSelected(const Kestrune::KeyIndexes&)"},
    {MenuItemKind::SELECT, STR_SK_EDIT_TIME, MenuReceiver::EDIT_MANAGER,
     "1onApertureEditModeSelected(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

} // namespace

// The table stores only a pointer to the rows and their count, 5 here, so the rows need static
// lifetime.
MenuTable const KEYBOARD_MENU_TABLE = menuTable("keyboard", KEYBOARD_ROWS);
MenuTable const APERTURE_MANUAL_MENU_TABLE = menuTable("aperture manual", APERTURE_MANUAL_ROWS);

} // namespace Kestrune
