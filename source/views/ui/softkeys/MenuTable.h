#pragma once

#include "SoftkeyManager.h"
#include "language/InternationalString.h"

#include <QSharedPointer>
#include <QVector>

#include <array>
#include <cstddef>

class QObject;
struct QMetaObject;

namespace Kestrune {

// The objects a menu key can send to. A table names them by this value; it is
// resolved to the live object once, when the menu is built.
enum class MenuReceiver {
    NONE,
    MENU_MANAGER,
    MAIN_SCREEN,
    REMOTE_MANAGER,
    EDIT_MANAGER,
    // The instrument setup and its lists.
    GLOBAL_SETUP,
    INSTRUMENT_SETTINGS,
    DISPLAY_SETTINGS,
    REMOTE_SETTINGS,
    REMOTE_ETHERNET_SETTINGS,
    // Calibration adjustment.
    ADJUST_OPERATION,
    CALIBRATION_SELECTION,
    CALIBRATION_FACTORY_SETTINGS,
    CERTIFIED_STORES_ADJUSTMENT,
    ADJUSTMENT_GOTO_STEP,
    // Self test and diagnostics.
    SELF_TEST_OPERATION,
    DIAGNOSTICS,
    SELF_TEST_FACTORY_ONLY,
    SELF_TEST_FACTORY_RUN,
    SELF_TEST_FAILURES,
    // Memory setup.
    MEMORY_SETUP,
    MEMORY_RECORDS,
    // The measurement areas' receivers (MeasurementMenuReceivers.cpp).
    TRIGGER_SUMMARY,
    TRIGGER_EXTENDED,
    TRIGGER_EXTERNAL_EDGE,
    TRIGGER_SIGNAL_LEVEL,
    TRIGGER_INITIATE_MODE,
    TRIGGER_EPOCH,
    INPUTS,
    ZERO,
    TRIGGER_OUTPUT,
    ANALYZE,
    HISTOGRAM_BIN,
    MATH_SETUP,
    LIMITS,
};

// What a row of a menu table becomes on its key.
enum class MenuItemKind {
    BLANK,            // empty, inert key
    SELECT,           // sends the key position to the method
    SELECT_HILIGHTED, // as SELECT, and shows the selected value highlighted
    TOGGLE            // sends the press; the caption signal shows the value
};

// One key of a menu. The method and caption signal are Qt method strings
// ("1slot(...)", "2signal(...)") on the receiver.
struct MenuRow {
    MenuItemKind kind = MenuItemKind::BLANK;
    INTERNATIONAL_STRING label = STR_NULL;
    MenuReceiver receiver = MenuReceiver::NONE;
    char const* method = nullptr;
    char const* captionSignal = nullptr;
    INTERNATIONAL_STRING (*initialCaption)() = nullptr;
    // The path shown when the key is pressed; STR_NULL ends it.
    std::array<INTERNATIONAL_STRING, 3> breadcrumb{};
};

// One page of at most five keys, named for the review listing.
struct MenuTable {
    char const* name;
    MenuRow const* rows;
    int count;
};

template <std::size_t N>
constexpr MenuTable menuTable(char const* name, MenuRow const (&rows)[N])
{
    return MenuTable{name, rows, int(N)};
}

QObject* menuReceiver(MenuReceiver receiver);
QMetaObject const* menuReceiverMetaObject(MenuReceiver receiver);

// Turns a table into a menu of new items. The menu manager keeps the
// result, so each table is built once.
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> buildMenu(MenuTable const& table);

// Every root table of the program, for the menu walker.
QVector<MenuTable const*> registeredMenuTables();

} // namespace Kestrune
