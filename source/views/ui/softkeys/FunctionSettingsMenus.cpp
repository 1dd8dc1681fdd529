/*
 * Supplies the soft-key menu for each row of seven function setup lists, and tells the menu code
 * which object and which Qt meta-object stand behind a receiver. Keys are written as constant
 * rows, wrapped into named tables, and the tables are ordered into one list per function, so a row
 * number is an index into that list. The seven list providers hand their list to rowMenu(), which
 * has MenuManager turn the table into a menu. The secondary-reading row of the AC lists is the
 * exception: its keys come from the settings object at run time, so it has no table.
 */
#include "FunctionSettingsMenus.h"

#include "CoreMenuTables.h"
#include "FunctionMenus.h"
#include "MenuManager.h"
#include "RowMenus.h"
#include "ShuntMenus.h"
#include "SubMenuBuilder.h"
#include "adapters/AciShuntSettingsAdapter.h"
#include "adapters/AcvSettingsAdapter.h"
#include "adapters/AciSettingsAdapter.h"
#include "adapters/CounterSettingsAdapter.h"
#include "adapters/DciShuntSettingsAdapter.h"
#include "adapters/DigitizeAdapter.h"
#include "adapters/OhmsSettingsAdapter.h"
#include "primary/AciOperation.h"
#include "primary/AciShuntOperation.h"
#include "primary/AciShuntSettings.h"
#include "primary/AcvOperation.h"
#include "primary/CounterOperation.h"
#include "primary/DciShuntOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/OhmsOperation.h"
#include "setup/ShuntPropertyList.h"

#include <QObject>

namespace Kestrune {

namespace {

// Pads the row arrays below to five entries, so that the position of a choice is its index in the
// array.
constexpr MenuRow BLANK_ROW{};

constexpr MenuRow choice(INTERNATIONAL_STRING label, MenuReceiver receiver, char const* slot)
{
    return {MenuItemKind::SELECT_HILIGHTED, label, receiver, slot};
}

// The leading 1 is the code Qt's SLOT() macro puts before a signature. The compiler can't check
// these strings, so a slot renamed in an adapter has to be renamed here too, with the argument
// type still written with its namespace.
constexpr char const* SIGNAL_COUPLING = "1onSignalCouplingMenuItem(const Kestrune::KeyIndexes&)";
constexpr char const* FREQUENCY_COUPLING = "1onFrequencyCouplingMenuItem(const Kestrune::KeyIndexes&)";
constexpr char const* BANDWIDTH_LIMIT = "1onFrequencyBandwidthLimitMenuItem(const Kestrune::KeyIndexes&)";
constexpr char const* FREQUENCY_RESOLUTION = "1onFrequencyResolutionMenuItem(const Kestrune::KeyIndexes&)";
constexpr char const* PEAK_TO_PEAK = "1onPeakToPeakMethodMenuItem(const Kestrune::KeyIndexes&)";
constexpr char const* SHUNT_CORRECTION = "1onShuntCorrectionMenuItem(const Kestrune::KeyIndexes&)";

// The rows the three AC lists share, on each list's own adapter. A key's
// position is the value it sets.
template <MenuReceiver R>
struct AcRows {
    // The template argument changes just the receiver: the same slot text goes to different
    // adapter classes, so each of them has to declare the slot.
    static constexpr MenuRow acDcCoupling[] = {choice(STR_SK_AC, R, SIGNAL_COUPLING),
                                               choice(STR_SK_DC, R, SIGNAL_COUPLING), BLANK_ROW, BLANK_ROW, BLANK_ROW};
    static constexpr MenuRow frequencyCoupling[] = {choice(STR_SK_AC, R, FREQUENCY_COUPLING),
                                                    choice(STR_SK_DC, R, FREQUENCY_COUPLING), BLANK_ROW, BLANK_ROW,
                                                    BLANK_ROW};
    // Off comes first, so Off is position 0 and On is 1. The counter's own bandwidth rows and the
    // shunt corrections have it the other way round.
    static constexpr MenuRow bandwidthLimit[] = {choice(STR_SK_OFF, R, BANDWIDTH_LIMIT),
                                                 choice(STR_SK_ON, R, BANDWIDTH_LIMIT), BLANK_ROW, BLANK_ROW, BLANK_ROW};
    static constexpr MenuRow counterGate[] = {
        choice(STR_SK_AUTO, R, FREQUENCY_RESOLUTION), choice(STR_SK_S_1_MILLI, R, FREQUENCY_RESOLUTION),
        choice(STR_SK_S_10_MILLI, R, FREQUENCY_RESOLUTION), choice(STR_SK_S_100_MILLI, R, FREQUENCY_RESOLUTION),
        choice(STR_SK_S_1_SECOND, R, FREQUENCY_RESOLUTION)};
    static constexpr MenuRow peakToPeak[] = {
        choice(STR_SK_PEAK_METHOD_MEASURED, R, PEAK_TO_PEAK), choice(STR_SK_PEAK_METHOD_SINE, R, PEAK_TO_PEAK),
        choice(STR_SK_PEAK_METHOD_SQUARE, R, PEAK_TO_PEAK), choice(STR_SK_PEAK_METHOD_TRIANGLE, R, PEAK_TO_PEAK),
        choice(STR_SK_PEAK_METHOD_TRUNCATED_SINE, R, PEAK_TO_PEAK)};
};

// Shunt corrections: the first key switches them on.
template <MenuReceiver R>
struct CorrectionRows {
    static constexpr MenuRow rows[] = {choice(STR_SK_ON, R, SHUNT_CORRECTION), choice(STR_SK_OFF, R, SHUNT_CORRECTION),
                                       BLANK_ROW, BLANK_ROW, BLANK_ROW};
};

// The tables of one AC list; acDcCoupling is its row 0 where that is AC or DC.
struct AcTables {
    // Filled by position in acTables(). The five members have the same type, so reordering them
    // here still compiles but puts tables under the wrong names unless the list there is reordered
    // too.
    MenuTable acDcCoupling, frequencyCoupling, bandwidthLimit, counterGate, peakToPeak;
};

template <MenuReceiver R>
AcTables acTables()
{
    using Rows = AcRows<R>;
    return {menuTable("AC signal coupling", Rows::acDcCoupling), menuTable("AC frequency coupling", Rows::frequencyCoupling),
            menuTable("AC bandwidth limit", Rows::bandwidthLimit), menuTable("AC counter gate", Rows::counterGate),
            menuTable("AC peak to peak", Rows::peakToPeak)};
}

AcTables const ACV = acTables<MenuReceiver::ACV_SETTINGS>();
AcTables const ACI = acTables<MenuReceiver::ACI_SETTINGS>();
AcTables const ACI_SHUNT = acTables<MenuReceiver::ACI_SHUNT_SETTINGS>();
MenuTable const ACI_SHUNT_CORRECTIONS =
    menuTable("ACI shunt corrections", CorrectionRows<MenuReceiver::ACI_SHUNT_SETTINGS>::rows);
MenuTable const DCI_SHUNT_CORRECTIONS =
    menuTable("DCI shunt corrections", CorrectionRows<MenuReceiver::DCI_SHUNT_SETTINGS>::rows);

// Row 0 of the ACV list joins coupling and input impedance in one choice, which the two-key
// acDcCoupling rows can't express. The positions run Auto 0, DC 1 M 1, DC 10 M 2, AC 1 M 3 and AC
// 10 M 4, all through one slot, so the position alone tells them apart.
constexpr MenuRow ACV_SIGNAL_COUPLING_ROWS[] = {
    choice(STR_DC_AUTO, MenuReceiver::ACV_SETTINGS, SIGNAL_COUPLING),
    choice(STR_DC_OHMS_1_MEGA, MenuReceiver::ACV_SETTINGS, SIGNAL_COUPLING),
    choice(STR_DC_OHMS_10_MEGA, MenuReceiver::ACV_SETTINGS, SIGNAL_COUPLING),
    choice(STR_AC_OHMS_1_MEGA, MenuReceiver::ACV_SETTINGS, SIGNAL_COUPLING),
    choice(STR_AC_OHMS_10_MEGA, MenuReceiver::ACV_SETTINGS, SIGNAL_COUPLING),
};
MenuTable const ACV_SIGNAL_COUPLING = menuTable("ACV signal coupling", ACV_SIGNAL_COUPLING_ROWS);

constexpr MenuReceiver COUNTER = MenuReceiver::COUNTER_SETTINGS;
constexpr MenuRow COUNTER_COUPLING_ROWS[] = {choice(STR_SK_AC, COUNTER, FREQUENCY_COUPLING),
                                             choice(STR_SK_DC, COUNTER, FREQUENCY_COUPLING), BLANK_ROW, BLANK_ROW,
                                             BLANK_ROW};
constexpr char const* COUNTER_BANDWIDTH = "1onCounterBandwidthLimitMenuItem(const Kestrune::KeyIndexes&)";
// On is position 0 and Off is 1, the reverse of the AC bandwidth limit, so those rows can't be
// reused here.
constexpr MenuRow COUNTER_BANDWIDTH_ROWS[] = {choice(STR_SK_ON, COUNTER, COUNTER_BANDWIDTH),
                                              choice(STR_SK_OFF, COUNTER, COUNTER_BANDWIDTH), BLANK_ROW, BLANK_ROW,
                                              BLANK_ROW};
constexpr char const* COUNTER_PATH = "1onCounterInputPathMenuItem(const Kestrune::KeyIndexes&)";
constexpr MenuRow COUNTER_PATH_ROWS[] = {choice(STR_SK_REAR_BNC, COUNTER, COUNTER_PATH),
                                         choice(STR_SK_ACV_SIGNAL, COUNTER, COUNTER_PATH),
                                         choice(STR_SK_ACI_SIGNAL, COUNTER, COUNTER_PATH), BLANK_ROW, BLANK_ROW};
MenuTable const COUNTER_COUPLING_TABLE = menuTable("counter coupling", COUNTER_COUPLING_ROWS);
MenuTable const COUNTER_BANDWIDTH_LIMIT_TABLE = menuTable("counter bandwidth limit", COUNTER_BANDWIDTH_ROWS);
MenuTable const COUNTER_INPUT_PATH_TABLE = menuTable("counter input path", COUNTER_PATH_ROWS);

constexpr char const* OHMS_FILTER = "1onFilterMenuItem(const Kestrune::KeyIndexes&)";
constexpr MenuRow OHMS_FILTER_ROWS[] = {choice(STR_SK_OFF, MenuReceiver::OHMS_SETTINGS, OHMS_FILTER),
                                        choice(STR_SK_ON, MenuReceiver::OHMS_SETTINGS, OHMS_FILTER), BLANK_ROW,
                                        BLANK_ROW, BLANK_ROW};
MenuTable const OHMS_FILTER_TABLE = menuTable("ohms filter", OHMS_FILTER_ROWS);

constexpr char const* LOW_PASS = "1onLowPassFilterItem(const Kestrune::KeyIndexes&)";
// Off is one of the choices, not a separate switch: position 0 is Off, 1 is 100 kHz and 2 is 3
// MHz.
constexpr MenuRow LOW_PASS_ROWS[] = {choice(STR_SK_OFF, MenuReceiver::DIGITIZE_SETTINGS, LOW_PASS),
                                     choice(STR_SK_LOW_PASS_FILTER_100KHZ, MenuReceiver::DIGITIZE_SETTINGS, LOW_PASS),
                                     choice(STR_SK_LOW_PASS_FILTER_3MHZ, MenuReceiver::DIGITIZE_SETTINGS, LOW_PASS),
                                     BLANK_ROW, BLANK_ROW};
MenuTable const LOW_PASS_FILTER = menuTable("digitize low-pass filter", LOW_PASS_ROWS);

// A row with a null table is a list's secondary-reading row.
using ROWS = QVector<MenuTable const*>;

// The index in the vector is the row number, so the order here has to follow the rows of the setup
// list. For ACV, row 0 gives the coupling, row 1 is the null for secondary readings and row 4
// gives the counter gate.
ROWS const ACV_ROWS{&ACV_SIGNAL_COUPLING, nullptr, &ACV.frequencyCoupling, &ACV.bandwidthLimit, &ACV.counterGate,
                    &ACV.peakToPeak};
ROWS const ACI_ROWS{&ACI.acDcCoupling, nullptr, &ACI.frequencyCoupling, &ACI.bandwidthLimit, &ACI.counterGate,
                    &ACI.peakToPeak};
ROWS const ACI_SHUNT_ROWS{&ACI_SHUNT.acDcCoupling, nullptr, &ACI_SHUNT.frequencyCoupling,
                          &ACI_SHUNT.bandwidthLimit, &ACI_SHUNT.counterGate, &ACI_SHUNT.peakToPeak,
                          &ACI_SHUNT_CORRECTIONS};
// Row 2 has no choices but still needs an entry: without it the input path would slide from row 3
// to row 2.
ROWS const COUNTER_ROWS{&COUNTER_COUPLING_TABLE, &COUNTER_BANDWIDTH_LIMIT_TABLE, &EMPTY_MENU_TABLE, &COUNTER_INPUT_PATH_TABLE};
ROWS const OHMS_ROWS{&EMPTY_MENU_TABLE, &OHMS_FILTER_TABLE};
ROWS const DIGITIZE_ROWS{&LOW_PASS_FILTER, &EMPTY_MENU_TABLE};
ROWS const DCI_SHUNT_ROWS{&EMPTY_MENU_TABLE, &DCI_SHUNT_CORRECTIONS};

// Decides in a fixed order: no manager gives null, a row out of range goes to menuOutsideRows(), a
// row with a table gets that table's menu, and what is left is a secondary-reading row. The two
// callbacks may be left out just for lists without a null entry, since a null entry calls both.
FunctionSettingsMenus::MENU rowMenu(char const* provider, ROWS const& rows, int row,
                                    AcSettings* (*settings)() = nullptr, ModelAdapterBase* (*adapter)() = nullptr)
{
    MenuManager* pManager = MenuManager::instance();
    if (pManager == nullptr)
        return nullptr;
    // Has to come before rows.at(row), which requires a valid index. For the two-row ohms list, 0
    // and 1 pass while -1 and 2 are turned away.
    if (row < 0 || row >= rows.size())
        return menuOutsideRows(provider, row);
    if (MenuTable const* table = rows.at(row))
        return pManager->menu(*table);
    return FunctionSettingsMenus::acSecondaryReadingsMenu(settings(), adapter());
}

} // namespace

namespace FunctionSettingsMenus {

MENU acvSettingsMenu(int row)
{
    // __func__ is taken here so that menuOutsideRows() gets this provider's name; inside rowMenu()
    // it would be the same for every list. The lambdas run for row 1 alone, and the operation's
    // instance has to exist by then.
    return rowMenu(
        __func__, ACV_ROWS, row, [] { return AcvOperation::instance()->acSettings(); },
        [] { return AcvOperation::instance()->settingsAdapter(); });
}

MENU aciSettingsMenu(int row)
{
    return rowMenu(
        __func__, ACI_ROWS, row, [] { return AciOperation::instance()->acSettings(); },
        [] { return AciOperation::instance()->settingsAdapter(); });
}

MENU aciShuntSettingsMenu(int row)
{
    // The casts set the lambdas' return types. A lambda converts only to a function pointer with
    // exactly its own return type, so a pointer to a derived class would not match what rowMenu()
    // takes.
    return rowMenu(
        __func__, ACI_SHUNT_ROWS, row,
        [] { return static_cast<AcSettings*>(AciShuntOperation::instance()->settings()); },
        [] { return static_cast<ModelAdapterBase*>(AciShuntOperation::instance()->settingsAdapter()); });
}

MENU frequencyCounterSettingsMenu(int row)
{
    return rowMenu(__func__, COUNTER_ROWS, row);
}

MENU ohmsSettingsMenu(int row)
{
    return rowMenu(__func__, OHMS_ROWS, row);
}

MENU digitizeSettingsMenu(int row)
{
    return rowMenu(__func__, DIGITIZE_ROWS, row);
}

MENU dciShuntSettingsMenu(int row)
{
    return rowMenu(__func__, DCI_SHUNT_ROWS, row);
}

MENU acSecondaryReadingsMenu(AcSettings* pSettings, ModelAdapterBase* pAdapter)
{
    MenuManager* pManager = MenuManager::instance();
    if (pManager == nullptr)
        return nullptr;
    // The lambda captures the parameters by reference, so it may run only during this call and
    // must not be kept. It sets the sink and the slot before fromList(), because that call returns
    // the finished menu.
    return pManager->functionMenus()->cached(pAdapter, [&] {
        SelectableHilightedMenuBuilder builder;
        builder.setMessageSink(pAdapter);
        builder.addMessageSlot("1onSecondaryReadingMenuItem(const Kestrune::KeyIndexes&)");
        return builder.fromList(pSettings->secondaryReadingAsList());
    });
}

} // namespace FunctionSettingsMenus

// Looks the object up on each call and keeps no pointer. An operation that doesn't exist gives
// null, and so does a receiver of another area, such as INPUTS or MATH_SETUP, so callers have to
// allow for null.
QObject* functionMenuReceiver(MenuReceiver receiver)
{
    switch (receiver) {
    case MenuReceiver::ACV_SETTINGS:
        return AcvOperation::instance() != nullptr ? AcvOperation::instance()->settingsAdapter() : nullptr;
    case MenuReceiver::ACI_SETTINGS:
        return AciOperation::instance() != nullptr ? AciOperation::instance()->settingsAdapter() : nullptr;
    case MenuReceiver::ACI_SHUNT_SETTINGS:
        return AciShuntOperation::instance() != nullptr ? AciShuntOperation::instance()->settingsAdapter() : nullptr;
    case MenuReceiver::COUNTER_SETTINGS:
        return CounterOperation::instance() != nullptr ? CounterOperation::instance()->settingsAdapter() : nullptr;
    case MenuReceiver::OHMS_SETTINGS:
        return OhmsOperation::instance() != nullptr ? OhmsOperation::instance()->settingsAdapter() : nullptr;
    // The getters differ in name between the operations, but the object returned has to fit the
    // class that functionMenuReceiverMetaObject() gives for the same receiver.
    case MenuReceiver::DIGITIZE_SETTINGS:
        return DigitizeOperation::instance() != nullptr ? DigitizeOperation::instance()->digitizeMeasureModel()
                                                        : nullptr;
    case MenuReceiver::DCI_SHUNT_SETTINGS:
        return DciShuntOperation::instance() != nullptr ? DciShuntOperation::instance()->dciShuntSettings() : nullptr;
    case MenuReceiver::SHUNT_LIST:
        return ShuntPropertyList::m_pInstance;
    default:
        break;
    }
    return nullptr;
}

// Uses the static meta-objects, so it can answer before any operation exists, and a slot can be
// looked up in the class without an object. A new receiver needs a case both here and in
// functionMenuReceiver().
QMetaObject const* functionMenuReceiverMetaObject(MenuReceiver receiver)
{
    switch (receiver) {
    case MenuReceiver::ACV_SETTINGS:
        return &AcvSettingsAdapter::staticMetaObject;
    case MenuReceiver::ACI_SETTINGS:
        return &AciSettingsAdapter::staticMetaObject;
    case MenuReceiver::ACI_SHUNT_SETTINGS:
        return &AciShuntSettingsAdapter::staticMetaObject;
    case MenuReceiver::COUNTER_SETTINGS:
        return &CounterSettingsAdapter::staticMetaObject;
    case MenuReceiver::OHMS_SETTINGS:
        return &OhmsSettingsAdapter::staticMetaObject;
    case MenuReceiver::DIGITIZE_SETTINGS:
        return &DigitizeAdapter::staticMetaObject;
    case MenuReceiver::DCI_SHUNT_SETTINGS:
        return &DciShuntSettingsAdapter::staticMetaObject;
    case MenuReceiver::SHUNT_LIST:
        return &ShuntPropertyList::staticMetaObject;
    default:
        break;
    }
    return nullptr;
}

// Comes to 7 + 3 x 4 + 3 = 22 tables before the shunt tables are added. The row lists above aren't
// consulted, so a new table has to be entered here as well as in its list.
QVector<MenuTable const*> functionSettingsMenuTables()
{
    QVector<MenuTable const*> tables{&ACV_SIGNAL_COUPLING, &COUNTER_COUPLING_TABLE, &COUNTER_BANDWIDTH_LIMIT_TABLE,
                                     &COUNTER_INPUT_PATH_TABLE, &OHMS_FILTER_TABLE, &LOW_PASS_FILTER,
                                     &DCI_SHUNT_CORRECTIONS};
    // Coupling is left out of this loop because the ACV list takes its row 0 from
    // ACV_SIGNAL_COUPLING, entered above.
    for (AcTables const* ac : {&ACV, &ACI, &ACI_SHUNT}) {
        tables += {&ac->frequencyCoupling, &ac->bandwidthLimit, &ac->counterGate, &ac->peakToPeak};
    }
    tables += {&ACI.acDcCoupling, &ACI_SHUNT.acDcCoupling, &ACI_SHUNT_CORRECTIONS};
    tables += shuntMenuTables();
    return tables;
}

} // namespace Kestrune
