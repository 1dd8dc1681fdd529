// The soft keys of the math setup (with its formula panel and unit list)
// and of the Limits menu of the analyze area.
#include "CoreMenuTables.h"
#include "MathOperation.h"
#include "MeasurementMenuTables.h"
#include "MenuManager.h"
#include "SoftkeySelectItem.h"
#include "SoftkeyShowCatalogEditableGridItem.h"
#include "SoftkeyShowRadiolistItem.h"
#include "adapters/LimitsAdapter.h"
#include "adapters/MathReferenceAdapter.h"
#include "adapters/MathSetupAdapter.h"
#include "setup/GlobalSetupOperation.h"

namespace Kestrune {

namespace {

constexpr MenuRow BLANK_ROW{};

// ON at key 1 passes 0, OFF at key 2 passes 1.
constexpr MenuRow onRow(MenuReceiver receiver, char const* slot)
{
    return {MenuItemKind::SELECT_HILIGHTED, STR_SK_ON, receiver, slot};
}

constexpr MenuRow offRow(MenuReceiver receiver, char const* slot)
{
    return {MenuItemKind::SELECT_HILIGHTED, STR_SK_OFF, receiver, slot};
}

// The on/off pairs need a slot for each parameter, because the position passed says just On or Off
// and not which parameter is meant.
constexpr char const* C_STATUS = "1onParameterCStatusChanged(const Kestrune::KeyIndexes&)";
constexpr char const* Z_STATUS = "1onParameterZStatusChanged(const Kestrune::KeyIndexes&)";
constexpr char const* M_STATUS = "1onParameterMStatusChanged(const Kestrune::KeyIndexes&)";
constexpr char const* AVERAGE_STATUS = "1onMathAverageStatusChanged(const Kestrune::KeyIndexes&)";
constexpr char const* UNIT_STATUS = "1onParameterUnitStatusChanged(const Kestrune::KeyIndexes&)";
constexpr char const* MATH_STATUS = "1onParameterStatusChanged(const Kestrune::KeyIndexes&)";
constexpr char const* UPPER_LIMIT = "1onPrimaryUpperLimitsItemChanged(const Kestrune::KeyIndexes&)";
constexpr char const* LOWER_LIMIT = "1onPrimaryLowerLimitsItemChanged(const Kestrune::KeyIndexes&)";
constexpr MenuReceiver MATH = MenuReceiver::MATH_SETUP;

// Last Reading is a plain SELECT, an action with no state to highlight. It has a slot of its own,
// so its position at key 4 can't be taken for a further status value.
constexpr MenuRow OFFSET_ROWS[] = {
    onRow(MATH, C_STATUS),
    offRow(MATH, C_STATUS),
    BLANK_ROW,
    {MenuItemKind::SELECT, STR_SK_MATH_LAST_READING, MATH, "1onParameterCLastReading(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
};

constexpr MenuRow DIVISOR_ROWS[] = {
    onRow(MATH, Z_STATUS),
    offRow(MATH, Z_STATUS),
    BLANK_ROW,
    {MenuItemKind::SELECT, STR_SK_MATH_LAST_READING, MATH, "1onParameterZLastReading(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
};

constexpr MenuRow MULTIPLIER_ROWS[] = {onRow(MATH, M_STATUS), offRow(MATH, M_STATUS), BLANK_ROW, BLANK_ROW,
                                       BLANK_ROW};

// Keys 1 to 3 pass 0 block, 1 rolling, 2 off.
constexpr MenuRow AVERAGE_ROWS[] = {
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_MATH_BLOCK_AVERAGE, MATH, AVERAGE_STATUS},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_MATH_ROLLING_AVERAGE, MATH, AVERAGE_STATUS},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_OFF, MATH, AVERAGE_STATUS},
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow UNIT_ROWS[] = {onRow(MATH, UNIT_STATUS), offRow(MATH, UNIT_STATUS), BLANK_ROW, BLANK_ROW,
                                 BLANK_ROW};

constexpr MenuRow MATH_ROWS[] = {
    onRow(MATH, MATH_STATUS),
    offRow(MATH, MATH_STATUS),
    BLANK_ROW,
    BLANK_ROW,
    {MenuItemKind::SELECT, STR_SK_RESET_TO_DEFAULTS, MATH, "1onResetParameters(const Kestrune::KeyIndexes&)"},
};

// Upper and lower limits go to the same receiver, and the slot alone tells them apart.
constexpr MenuRow UPPER_LIMIT_ROWS[] = {onRow(MenuReceiver::LIMITS, UPPER_LIMIT),
                                        offRow(MenuReceiver::LIMITS, UPPER_LIMIT), BLANK_ROW, BLANK_ROW, BLANK_ROW};

constexpr MenuRow LOWER_LIMIT_ROWS[] = {onRow(MenuReceiver::LIMITS, LOWER_LIMIT),
                                        offRow(MenuReceiver::LIMITS, LOWER_LIMIT), BLANK_ROW, BLANK_ROW, BLANK_ROW};

// The && binds tighter than the ?:, so Off covers both a missing GlobalSetupOperation and limits
// that are switched off.
INTERNATIONAL_STRING limitsCaption()
{
    GlobalSetupOperation* setup = GlobalSetupOperation::instance();
    return setup != nullptr && setup->areLimitsEnabled() ? STR_SK_ON : STR_SK_OFF;
}

// Key 1, Limits Setup, opens the limits grid: a popup key made in code.
constexpr MenuRow ANALYZE_LIMITS_ROWS[] = {
    BLANK_ROW,
    {MenuItemKind::TOGGLE, STR_LIMITS, MenuReceiver::GLOBAL_SETUP,
     "1onToggleLimitsStatusChanged(const Kestrune::KeyIndexes&)", "2limitsToggleChanged(const INTERNATIONAL_STRING)",
     &limitsCaption},
    {MenuItemKind::SELECT, STR_SK_CLEAR_ALARM, MenuReceiver::GLOBAL_SETUP, "1onClearAlarmRequested()"},
    BLANK_ROW,
    BLANK_ROW,
};

const MenuTable OFFSET_TABLE = menuTable("math offset C", OFFSET_ROWS);
const MenuTable DIVISOR_TABLE = menuTable("math divisor Z", DIVISOR_ROWS);
const MenuTable MULTIPLIER_TABLE = menuTable("math multiplier M", MULTIPLIER_ROWS);
const MenuTable AVERAGE_TABLE = menuTable("math average", AVERAGE_ROWS);
const MenuTable UNIT_TABLE = menuTable("math unit", UNIT_ROWS);
const MenuTable MATH_TABLE = menuTable("math", MATH_ROWS);
const MenuTable UPPER_LIMIT_TABLE = menuTable("limits upper", UPPER_LIMIT_ROWS);
const MenuTable LOWER_LIMIT_TABLE = menuTable("limits lower", LOWER_LIMIT_ROWS);
const MenuTable ANALYZE_LIMITS_TABLE = menuTable("analyze limits", ANALYZE_LIMITS_ROWS);

using Path = QVector<INTERNATIONAL_STRING>;

} // namespace

QVector<MenuTable const*> mathMenuTables()
{
    return {&OFFSET_TABLE,      &DIVISOR_TABLE,     &MULTIPLIER_TABLE,    &AVERAGE_TABLE, &UNIT_TABLE,
            &MATH_TABLE,        &UPPER_LIMIT_TABLE, &LOWER_LIMIT_TABLE, &ANALYZE_LIMITS_TABLE};
}

// Holds what the methods below make on first use. A null pointer means not made yet, and that is
// what they test for.
struct MenuManager::MathMenus {
    static MathMenus* of(MenuManager* manager)
    {
        return manager != nullptr ? areaStore(manager->m_pMathMenus) : nullptr;
    }

    QSharedPointer<SoftkeyShowCatalogEditableGridItem> mathItem;
    QSharedPointer<SoftkeyShowRadiolistItem> referenceItem;
    QSharedPointer<SoftkeySelectItem> limitsBackItem;
    // The size has to follow the list assigned in mathSetupMenu(): one menu too many there doesn't
    // compile, while one too few leaves a null menu in the last row.
    std::array<MENU, 6> mathRows;
    std::array<MENU, 4> limitsRows;
    MENU analyzeLimits;
};

// Has to get through once before showMathScreen() can show more than the empty root. Without a
// MathOperation it does nothing and may be called again later. Once mathItem exists it returns
// early, which also keeps the overlay signal from being connected twice.
void MenuManager::initializeMathSetup()
{
    MathOperation* math = MathOperation::instance();
    MathMenus* area = MathMenus::of(this);
    if (math == nullptr || area->mathItem)
        return;
    area->mathItem = QSharedPointer<SoftkeyShowCatalogEditableGridItem>::create(STR_SK_MATH, math->mathSetupModel(), 0,
                                                                               &mathSetupMenu, Path{STR_MATH}, -1);
    area->mathItem->insertMathFormula();
    connect(math->mathSetupModel(), &MathSetupAdapter::mathReferenceOverlayRequested, this,
            &MenuManager::onMathReferenceOverlay);
}

MenuManager::MENU MenuManager::mathSetupMenu(int row)
{
    MenuManager* manager = instance();
    MathMenus* area = MathMenus::of(manager);
    // Covers a null manager too, because of() returns null for one, so manager can be used below
    // without a check of its own.
    if (area == nullptr)
        return nullptr;
    // The six menus are assigned together, so the first one answers for the whole array. Their
    // order is the row order: row 0 gives the offset, row 3 the average and row 5 the math switch.
    if (!area->mathRows[0]) {
        area->mathRows = {manager->menu(OFFSET_TABLE),  manager->menu(DIVISOR_TABLE), manager->menu(MULTIPLIER_TABLE),
                          manager->menu(AVERAGE_TABLE), manager->menu(UNIT_TABLE),    manager->menu(MATH_TABLE)};
    }
    return rowMenu(area->mathRows, row, "mathSetupMenu");
}

MenuManager::MENU MenuManager::limitsSetupMenu(int row)
{
    MenuManager* manager = instance();
    MathMenus* area = MathMenus::of(manager);
    if (area == nullptr)
        return nullptr;
    // Rows 2 and 3 have no choices, yet they get the empty table's menu so that they still count
    // as rows of the list.
    if (!area->limitsRows[0]) {
        area->limitsRows = {manager->menu(UPPER_LIMIT_TABLE), manager->menu(LOWER_LIMIT_TABLE),
                            manager->menu(EMPTY_MENU_TABLE), manager->menu(EMPTY_MENU_TABLE)};
    }
    return rowMenu(area->limitsRows, row, "limitsSetupMenu");
}

MenuManager::MENU MenuManager::analyzeLimitsMenu(int)
{
    MathMenus* area = MathMenus::of(instance());
    GlobalSetupOperation* setup = GlobalSetupOperation::instance();
    // Leaves before anything is stored, so a call made too early doesn't stop a later one from
    // building the menu.
    if (area == nullptr || setup == nullptr)
        return nullptr;
    if (!area->analyzeLimits) {
        // Menus nest here: this popup fills the blank first key of the table, and the grid it
        // opens gets the keys for its rows from limitsSetupMenu().
        auto limitsSetup = QSharedPointer<SoftkeyShowCatalogEditableGridItem>::create(
            STR_SK_LIMITS_SETUP, setup->limitsSetupModel(), 0, &limitsSetupMenu,
            Path{STR_ANALYZE, STR_LIMITS, STR_SETUP}, -1);
        area->analyzeLimits = menuWithItems(ANALYZE_LIMITS_TABLE, {{0, limitsSetup}});
    }
    return area->analyzeLimits;
}

void MenuManager::showMathScreen()
{
    MathMenus* area = MathMenus::of(this);
    // The item is made in initializeMathSetup() and not here, so a request that comes before it
    // falls back to the empty root.
    if (!area->mathItem) {
        showEmptyRoot();
        return;
    }
    // The two methods below keep the same order: add the menu entry, set up the hard button, then
    // show the item.
    m_pSoftkeyManager->addFocusableMenuItem(&mathSetupMenu, area->mathItem, 0, -1, -1);
    area->mathItem->setupHardButton(m_pSoftkeyManager);
    area->mathItem->show();
}

// Runs on the signal connected in initializeMathSetup(). The focusedMenu it brings goes where
// showMathScreen() passes 0.
void MenuManager::onMathReferenceOverlay(int focusedMenu)
{
    MathOperation* math = MathOperation::instance();
    MathMenus* area = MathMenus::of(this);
    if (math == nullptr)
        return;
    if (!area->referenceItem) {
        area->referenceItem = QSharedPointer<SoftkeyShowRadiolistItem>::create(
            STR_SK_UNITS, math->mathReferenceModel(), math->mathReferenceAsIndex(), &emptySoftkeyMenu,
            Path{STR_MATH, STR_UNITS}, QString(), -1);
    }
    m_pSoftkeyManager->addFocusableMenuItem(&emptySoftkeyMenu, area->referenceItem, focusedMenu, -1, -1);
    area->referenceItem->setupHardButton(m_pSoftkeyManager);
    // The index given to create() counts just the first time, as the item is reused. If it was
    // made at index 2 and the reference is now 5, this call moves the selection to 5 before the
    // popup is shown.
    area->referenceItem->setItemSelect(math->mathReferenceAsIndex());
    area->referenceItem->show();
}

void MenuManager::onAnalyzeLimitsSelected(KeyIndexes const& keyIndex)
{
    MathMenus* area = MathMenus::of(this);
    // Needs no operation, so it can be made at any time; analyzeLimitsMenu() does its own check
    // for GlobalSetupOperation.
    if (!area->limitsBackItem) {
        area->limitsBackItem = QSharedPointer<SoftkeySelectItem>::create(STR_LIMITS, nullptr, nullptr);
        area->limitsBackItem->setBreadcrumb({STR_ANALYZE, STR_LIMITS});
    }
    // Passes on the item position from keyIndex, where showMathScreen() has a fixed 0.
    m_pSoftkeyManager->addFocusableMenuItem(&analyzeLimitsMenu, area->limitsBackItem, keyIndex.item(), -1, -1);
    area->limitsBackItem->setupHardButton(m_pSoftkeyManager);
    area->limitsBackItem->show();
}

} // namespace Kestrune
