/*
 * Holds the choice keys of the setup lists as constant data and resolves the objects that receive
 * them. Each row names a label, a receiver kind and a slot as text, and the arrays are wrapped
 * into the named tables that the setup menus pick by list row. The receiver kind stays symbolic in
 * the tables. setupMenuReceiver turns it into the live adapter, and setupMenuReceiverMetaObject
 * into the class description, so the two switches have to cover the same kinds.
 */
#include "SetupMenuTables.h"

#include "adapters/DisplaySettingsAdapter.h"
#include "adapters/InstrumentSettingsAdapter.h"
#include "adapters/RemoteEthernetSettingsAdapter.h"
#include "adapters/RemoteSettingsAdapter.h"
#include "setup/GlobalSetupOperation.h"

namespace Kestrune {

namespace {

// Fills the positions after the last choice. The arrays here have five rows each, with the choices
// in front, so the blanks do not shift the position of a choice.
constexpr MenuRow BLANK_ROW{};

// Gives the rows of this file the same item kind, leaving label, receiver and slot to vary.
constexpr MenuRow choice(INTERNATIONAL_STRING label, MenuReceiver receiver, char const* slot)
{
    return MenuRow{MenuItemKind::SELECT_HILIGHTED, label, receiver, slot};
}

// The leading 1 is the code that Qt's SLOT macro puts before a method signature. Qt finds the slot
// by this text at run time, so renaming a slot or changing its argument type must be repeated here
// by hand. The compiler does not notice a mismatch. The keys of a table share one slot, and the
// KeyIndexes argument has to tell them apart.
constexpr char const* LINE_FREQUENCY_SLOT = "1onLineFrequencyMenuItem(const Kestrune::KeyIndexes&)";
constexpr char const* EXT_CLOCK_SLOT = "1onExtFrequencyReferenceMenuItem(const Kestrune::KeyIndexes&)";
constexpr char const* EMULATION_SLOT = "1onEmulationItem(const Kestrune::KeyIndexes&)";
constexpr char const* ACTIVE_PORT_SLOT = "1onActivePortItem(const Kestrune::KeyIndexes&)";
constexpr char const* DHCP_SLOT = "1onDhcpItem(const Kestrune::KeyIndexes&)";
constexpr char const* INTERFACE_SLOT = "1onEthernetRemoteItem(const Kestrune::KeyIndexes&)";
constexpr char const* EOL_SLOT = "1onEthernetEolItem(const Kestrune::KeyIndexes&)";
constexpr char const* DATE_FORMAT_SLOT = "1onFormatDateItem(const Kestrune::KeyIndexes&)";
constexpr char const* AM_PM_SLOT = "1on12HrAmPmKeysAppend(const Kestrune::KeyIndexes&)";
constexpr char const* TIME_FORMAT_SLOT = "1onFormatTimeItem(const Kestrune::KeyIndexes&)";

// Short names keep a row on one line. A kind used here needs a case in both switches at the end of
// the file.
constexpr MenuReceiver INSTRUMENT = MenuReceiver::INSTRUMENT_SETTINGS;
constexpr MenuReceiver REMOTE = MenuReceiver::REMOTE_SETTINGS;
constexpr MenuReceiver ETHERNET = MenuReceiver::REMOTE_ETHERNET_SETTINGS;
constexpr MenuReceiver DISPLAY = MenuReceiver::DISPLAY_SETTINGS;

// Auto is at position 0, 50 Hz at 1 and 60 Hz at 2. Sorting or inserting rows would therefore
// change the setting a key chooses, not just its place on the screen.
constexpr MenuRow LINE_FREQUENCY_ROWS[] = {
    choice(STR_SK_AUTO, INSTRUMENT, LINE_FREQUENCY_SLOT),
    choice(STR_SK_HERTZ_50, INSTRUMENT, LINE_FREQUENCY_SLOT),
    choice(STR_SK_HERTZ_60, INSTRUMENT, LINE_FREQUENCY_SLOT),
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow EXT_REF_CLOCK_ROWS[] = {
    choice(STR_SK_EXT_CLOCK_OFF, INSTRUMENT, EXT_CLOCK_SLOT),
    choice(STR_SK_EXT_CLOCK_1MHZ, INSTRUMENT, EXT_CLOCK_SLOT),
    choice(STR_SK_EXT_CLOCK_10MHZ, INSTRUMENT, EXT_CLOCK_SLOT),
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow EMULATION_ROWS[] = {
    choice(STR_SK_NONE, REMOTE, EMULATION_SLOT),
    choice(STR_SK_EMULATION_4470, REMOTE, EMULATION_SLOT),
    choice(STR_SK_EMULATION_3458, REMOTE, EMULATION_SLOT),
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow ACTIVE_PORT_ROWS[] = {
    choice(STR_SK_REMOTE_GPIB, REMOTE, ACTIVE_PORT_SLOT),
    choice(STR_SK_REMOTE_ETHERNET, REMOTE, ACTIVE_PORT_SLOT),
    choice(STR_SK_REMOTE_USB, REMOTE, ACTIVE_PORT_SLOT),
    BLANK_ROW,
    BLANK_ROW,
};

// Off comes first so that the positions read as a switch, 0 for off and 1 for on.
constexpr MenuRow ETHERNET_DHCP_ROWS[] = {
    choice(STR_SK_OFF, ETHERNET, DHCP_SLOT), choice(STR_SK_ON, ETHERNET, DHCP_SLOT), BLANK_ROW, BLANK_ROW, BLANK_ROW,
};

constexpr MenuRow ETHERNET_INTERFACE_ROWS[] = {
    choice(STR_SK_INTERFACE_COMPUTER, ETHERNET, INTERFACE_SLOT),
    choice(STR_SK_INTERFACE_TERMINAL, ETHERNET, INTERFACE_SLOT),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow ETHERNET_EOL_ROWS[] = {
    choice(STR_SK_EOL_TYPE_LF, ETHERNET, EOL_SLOT),
    choice(STR_SK_EOL_TYPE_CR, ETHERNET, EOL_SLOT),
    choice(STR_SK_EOL_TYPE_CRLF, ETHERNET, EOL_SLOT),
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow DATE_FORMAT_ROWS[] = {
    choice(STR_SK_MMDDYYYY, DISPLAY, DATE_FORMAT_SLOT),
    choice(STR_SK_DDMMYYYY, DISPLAY, DATE_FORMAT_SLOT),
    choice(STR_SK_YYYYMMDD, DISPLAY, DATE_FORMAT_SLOT),
    BLANK_ROW,
    BLANK_ROW,
};

// The display adapter receives these keys through the slot named here. On the Time row,
// displaySettings12HourMenu also connects them to the menu manager, which has a method of the same
// name.
constexpr MenuRow AM_PM_ROWS[] = {
    choice(STR_SK_AM, DISPLAY, AM_PM_SLOT), choice(STR_SK_PM, DISPLAY, AM_PM_SLOT), BLANK_ROW, BLANK_ROW, BLANK_ROW,
};

constexpr MenuRow TIME_FORMAT_ROWS[] = {
    choice(STR_SK_HOUR12, DISPLAY, TIME_FORMAT_SLOT),
    choice(STR_SK_HOUR24, DISPLAY, TIME_FORMAT_SLOT),
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

} // namespace

// A const object at namespace scope would be private to this file. The extern declarations in the
// header make the tables visible elsewhere, where the row arrays of the setup menus hold their
// addresses.
MenuTable const LINE_FREQUENCY_MENU_TABLE = menuTable("line frequency", LINE_FREQUENCY_ROWS);
MenuTable const EXT_REF_CLOCK_MENU_TABLE = menuTable("external reference clock", EXT_REF_CLOCK_ROWS);
MenuTable const EMULATION_MENU_TABLE = menuTable("emulation", EMULATION_ROWS);
MenuTable const ACTIVE_PORT_MENU_TABLE = menuTable("active port", ACTIVE_PORT_ROWS);
MenuTable const ETHERNET_DHCP_MENU_TABLE = menuTable("ethernet dhcp", ETHERNET_DHCP_ROWS);
MenuTable const ETHERNET_INTERFACE_MENU_TABLE = menuTable("ethernet remote interface", ETHERNET_INTERFACE_ROWS);
MenuTable const ETHERNET_EOL_MENU_TABLE = menuTable("ethernet end of line", ETHERNET_EOL_ROWS);
MenuTable const DATE_FORMAT_MENU_TABLE = menuTable("date format", DATE_FORMAT_ROWS);
MenuTable const AM_PM_MENU_TABLE = menuTable("am pm", AM_PM_ROWS);
MenuTable const TIME_FORMAT_MENU_TABLE = menuTable("time format", TIME_FORMAT_ROWS);

// The list is kept by hand, so a new table has to be added here as well as defined above and
// declared in the header.
QVector<MenuTable const*> setupMenuTables()
{
    return {&LINE_FREQUENCY_MENU_TABLE, &EXT_REF_CLOCK_MENU_TABLE, &EMULATION_MENU_TABLE,
            &ACTIVE_PORT_MENU_TABLE,    &ETHERNET_DHCP_MENU_TABLE, &ETHERNET_INTERFACE_MENU_TABLE,
            &ETHERNET_EOL_MENU_TABLE,   &DATE_FORMAT_MENU_TABLE,   &AM_PM_MENU_TABLE,
            &TIME_FORMAT_MENU_TABLE};
}

// Looks the adapter up afresh on each call and keeps no pointer. While there is no
// GlobalSetupOperation the result is null for every kind.
QObject* setupMenuReceiver(MenuReceiver receiver)
{
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    switch (receiver) {
    case MenuReceiver::GLOBAL_SETUP:
        return pSetup;
    case MenuReceiver::INSTRUMENT_SETTINGS:
        return pSetup != nullptr ? pSetup->instrumentSettingsModel() : nullptr;
    case MenuReceiver::DISPLAY_SETTINGS:
        return pSetup != nullptr ? pSetup->displaySettingsModel() : nullptr;
    case MenuReceiver::REMOTE_SETTINGS:
        return pSetup != nullptr ? pSetup->remoteSettingsModel() : nullptr;
    case MenuReceiver::REMOTE_ETHERNET_SETTINGS:
        return pSetup != nullptr ? pSetup->remoteEthernetSettingsModel() : nullptr;
    // Kinds that belong to other areas, such as SHUNT_LIST, end here and give null.
    default:
        return nullptr;
    }
}

// Works without a GlobalSetupOperation, because a static meta object belongs to the class. A slot
// signature can thus be looked up before its receiver exists.
QMetaObject const* setupMenuReceiverMetaObject(MenuReceiver receiver)
{
    switch (receiver) {
    case MenuReceiver::GLOBAL_SETUP:
        return &GlobalSetupOperation::staticMetaObject;
    case MenuReceiver::INSTRUMENT_SETTINGS:
        return &InstrumentSettingsAdapter::staticMetaObject;
    case MenuReceiver::DISPLAY_SETTINGS:
        return &DisplaySettingsAdapter::staticMetaObject;
    case MenuReceiver::REMOTE_SETTINGS:
        return &RemoteSettingsAdapter::staticMetaObject;
    case MenuReceiver::REMOTE_ETHERNET_SETTINGS:
        return &RemoteEthernetSettingsAdapter::staticMetaObject;
    default:
        return nullptr;
    }
}

} // namespace Kestrune
