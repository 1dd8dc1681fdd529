/*
 * Describes the memory setup softkeys as constant rows, wraps the rows in menu tables, and
 * resolves the receivers that belong to this area. A row holds a label, a receiver and a method
 * text; the receiver stays symbolic until memoryMenuReceiver turns it into an object. Keys that
 * open a further menu or answer a question go to the menu manager, while paging and record actions
 * go to the record grid's adapter.
 */
#include "MemoryMenuTables.h"

#include "adapters/MemorySetupGridAdapter.h"
#include "setup/MemorySetupOperation.h"

namespace Kestrune {

namespace {

constexpr MenuRow BLANK_ROW{};

// The method text follows Qt's string form for connections: a leading 1 marks a slot and a leading
// 2 a signal. The rest must match the declared signature, including the Kestrune:: qualifier, and
// a mismatch is not caught by the compiler.
constexpr MenuRow select(INTERNATIONAL_STRING label, MenuReceiver receiver, char const* method)
{
    return MenuRow{MenuItemKind::SELECT, label, receiver, method};
}

constexpr MenuReceiver MANAGER = MenuReceiver::MENU_MANAGER;
constexpr MenuReceiver GRID = MenuReceiver::MEMORY_RECORDS;

// Gives the time stamp key its caption from the current mode, or STR_NULL while there is no memory
// operation.
INTERNATIONAL_STRING timestampCaption()
{
    MemorySetupOperation const* pMemory = MemorySetupOperation::instance();
    return pMemory != nullptr ? MemorySetupOperation::timestampModeAsStringIndex(pMemory->timestampMode()) : STR_NULL;
}

constexpr MenuRow PAGE_DOWN = select(STR_SK_PAGE_DOWN, GRID, "2pageDownRequested(const Kestrune::KeyIndexes&)");
constexpr MenuRow PAGE_UP = select(STR_SK_PAGE_UP, GRID, "2pageUpRequested(const Kestrune::KeyIndexes&)");
constexpr MenuRow NO = select(STR_SK_NO, MANAGER, "1onMessageConfirmationNoSelected()");

// Row order is key position. The blanks at 2 and 4 are the places STORE_RESULTS_TO_KEY and
// MANAGE_RECORDS_KEY refer to, which memorySetupMenu fills with list items; moving a row means
// changing those constants as well.
const MenuRow MEMORY_SETUP_ROWS[] = {
    {MenuItemKind::TOGGLE, STR_SK_TIME_STAMP, MenuReceiver::MEMORY_SETUP,
     "1onToggleTimestampMode(const Kestrune::KeyIndexes&)", "2timestampModeChanged(INTERNATIONAL_STRING)",
     &timestampCaption},
    BLANK_ROW,
    BLANK_ROW,
    select(STR_SK_SAVE_RECORD, MenuReceiver::MEMORY_SETUP, "1onCreateRecordRequested(const Kestrune::KeyIndexes&)"),
    BLANK_ROW,
};

// Works on its own copy of the row, so the row passed in stays unchanged. The Copy key, for
// example, gets the path STR_MEMORY_SETUP, STR_MANAGE_RECORDS, STR_COPY.
constexpr MenuRow withBreadcrumb(MenuRow row, INTERNATIONAL_STRING last)
{
    row.breadcrumb = {STR_MEMORY_SETUP, STR_MANAGE_RECORDS, last};
    return row;
}

constexpr MenuRow MANAGE_RECORDS_ROWS[] = {
    PAGE_DOWN,
    PAGE_UP,
    withBreadcrumb(select(STR_SK_COPY, MANAGER, "1onCopyRecords(const Kestrune::KeyIndexes&)"), STR_COPY),
    select(STR_SK_EDIT_COMMENT, GRID, "1onEditComment(const Kestrune::KeyIndexes&)"),
    withBreadcrumb(select(STR_SK_DELETE, MANAGER, "1onDeleteRecords(const Kestrune::KeyIndexes&)"), STR_DELETE),
};

constexpr MenuRow COPY_RECORDS_ROWS[] = {
    PAGE_DOWN,
    PAGE_UP,
    BLANK_ROW,
    select(STR_SK_COPY_TO_USB, GRID, "1onCopyToUSB(const Kestrune::KeyIndexes&)"),
    select(STR_SK_COPY_ALL_TO_USB, GRID, "1onCopyAllToUSB(const Kestrune::KeyIndexes&)"),
};

constexpr MenuRow DELETE_RECORDS_ROWS[] = {
    PAGE_DOWN,
    PAGE_UP,
    BLANK_ROW,
    select(STR_SK_DELETE_RECORD, GRID, "1onDeleteRow(const Kestrune::KeyIndexes&)"),
    select(STR_SK_DELETE_ALL, GRID, "1onDeleteAllRows(const Kestrune::KeyIndexes&)"),
};

// Yes differs between the two questions, while No is the same row in both; blanks fill the menu up
// to five positions.
constexpr MenuRow DELETE_RECORD_CONFIRM_ROWS[] = {
    select(STR_SK_YES, MANAGER, "1onDeleteRecordConfirmSelected()"), NO, BLANK_ROW, BLANK_ROW, BLANK_ROW,
};

constexpr MenuRow DELETE_ALL_CONFIRM_ROWS[] = {
    select(STR_SK_YES, MANAGER, "1onDeleteAllRecordConfirmSelected()"), NO, BLANK_ROW, BLANK_ROW, BLANK_ROW,
};

} // namespace

MenuTable const MEMORY_SETUP_MENU_TABLE = menuTable("memory setup", MEMORY_SETUP_ROWS);
MenuTable const MANAGE_RECORDS_MENU_TABLE = menuTable("manage records", MANAGE_RECORDS_ROWS);
MenuTable const COPY_RECORDS_MENU_TABLE = menuTable("copy records", COPY_RECORDS_ROWS);
MenuTable const DELETE_RECORDS_MENU_TABLE = menuTable("delete records", DELETE_RECORDS_ROWS);
MenuTable const DELETE_RECORD_CONFIRM_MENU_TABLE = menuTable("delete record question", DELETE_RECORD_CONFIRM_ROWS);
MenuTable const DELETE_ALL_RECORDS_CONFIRM_MENU_TABLE =
    menuTable("delete all records question", DELETE_ALL_CONFIRM_ROWS);

QVector<MenuTable const*> memoryMenuTables()
{
    return {&MEMORY_SETUP_MENU_TABLE,   &MANAGE_RECORDS_MENU_TABLE,        &COPY_RECORDS_MENU_TABLE,
            &DELETE_RECORDS_MENU_TABLE, &DELETE_RECORD_CONFIRM_MENU_TABLE, &DELETE_ALL_RECORDS_CONFIRM_MENU_TABLE};
}

// Knows only the two memory receivers. MENU_MANAGER yields null here, although several rows above
// use it.
QObject* memoryMenuReceiver(MenuReceiver receiver)
{
    MemorySetupOperation* pMemory = MemorySetupOperation::instance();
    switch (receiver) {
    case MenuReceiver::MEMORY_SETUP:
        return pMemory;
    // The grid adapter is reached through the operation, so it can't be had before the operation
    // exists.
    case MenuReceiver::MEMORY_RECORDS:
        return pMemory != nullptr ? pMemory->manageRecordsModel() : nullptr;
    default:
        return nullptr;
    }
}

// Must name the class of the object that memoryMenuReceiver returns for the same value, since the
// method texts are declared there. It works without a memory operation.
QMetaObject const* memoryMenuReceiverMetaObject(MenuReceiver receiver)
{
    switch (receiver) {
    case MenuReceiver::MEMORY_SETUP:
        return &MemorySetupOperation::staticMetaObject;
    case MenuReceiver::MEMORY_RECORDS:
        return &MemorySetupGridAdapter::staticMetaObject;
    default:
        return nullptr;
    }
}

} // namespace Kestrune
