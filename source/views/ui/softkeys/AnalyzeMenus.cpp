// The soft keys of the analyze function outside digitize: the entry menu,
// the menus of each chart type, the trend scale and the histogram bins.
#include "AnalyzeOperation.h"
#include "CoreMenuTables.h"
#include "MeasurementMenuTables.h"
#include "MenuManager.h"
#include "SoftkeySelectItem.h"
#include "SoftkeyShowCatalogItem.h"
#include "adapters/AnalyzeHistogramBinSetupAdapter.h"
#include "adapters/AnalyzeTrendSetupAdapter.h"

namespace Kestrune {

namespace {

// Stands for a key with nothing on it. A row's place in its table is the key's place on the
// screen, so a blank keeps the rows after it where they are; every row array below has five
// entries.
constexpr MenuRow BLANK_ROW{};

// Asks for the operation at each use instead of keeping a pointer. The result can be null, and the
// callers below test it before they go through it.
AnalyzeOperation* analyze()
{
    return AnalyzeOperation::instance();
}

// Caption callbacks like this one are stored by address in the toggle rows, so the text comes from
// the operation's state at the time of the call and not from when the constant row was made.
// Without an operation the caption is STR_NULL.
INTERNATIONAL_STRING deviationCaption()
{
    return analyze() != nullptr ? AnalyzeOperation::convertToStringEnum(analyze()->getStatisticsDeviation())
                                : STR_NULL;
}

INTERNATIONAL_STRING chartTypeCaption()
{
    return analyze() != nullptr ? AnalyzeOperation::convertToStringEnum(analyze()->chartType()) : STR_NULL;
}

INTERNATIONAL_STRING trendModeCaption()
{
    return analyze() != nullptr ? AnalyzeOperation::convertToStringEnum(analyze()->getTrendModeType()) : STR_NULL;
}

INTERNATIONAL_STRING xAxisCaption()
{
    return analyze() != nullptr
               ? AnalyzeOperation::convertToStringEnum(analyze()->getTrendSetupHorizontalSpanType())
               : STR_NULL;
}

// The leading 1 and 2 are the codes that Qt's SLOT and SIGNAL macros put before a signature. Qt
// matches such strings at run time, so renaming the slot or signal in the operation still compiles
// and has to be repeated here by hand. The signal carries the same string type that the caption
// callback returns.
constexpr MenuRow STD_DEV_ROW{MenuItemKind::TOGGLE,
                              STR_SK_STANDARD_DEVIATION,
                              MenuReceiver::ANALYZE,
                              "1onToggleStatisticsDeviation(const Kestrune::KeyIndexes&)",
                              "2deviationStatusChanged(const INTERNATIONAL_STRING)",
                              &deviationCaption};
// Sits at key 2 in the trend, histogram and harmonics menus alike, so the key keeps its place when
// analyzeChartSoftkeyMenu swaps one of them for another.
constexpr MenuRow PLOT_ROW{MenuItemKind::TOGGLE,
                           STR_SK_PLOT,
                           MenuReceiver::ANALYZE,
                           "1onToggleChartTypeStatus(const Kestrune::KeyIndexes&)",
                           "2chartTypeChanged(const INTERNATIONAL_STRING)",
                           &chartTypeCaption};
constexpr MenuRow MODE_ROW{MenuItemKind::TOGGLE,
                           STR_SK_MODE,
                           MenuReceiver::ANALYZE,
                           "1onToggleTrendModeStatus(const Kestrune::KeyIndexes&)",
                           "2trendMode(const INTERNATIONAL_STRING)",
                           &trendModeCaption};
constexpr MenuRow X_AXIS_ROW{MenuItemKind::TOGGLE,
                             STR_SK_X_AXIS,
                             MenuReceiver::ANALYZE,
                             "1onToggleTrendXAxisChanged(const Kestrune::KeyIndexes&)",
                             "2trendXAxisChanged(const INTERNATIONAL_STRING)",
                             &xAxisCaption};
// Has neither a change signal nor a caption callback: its text is fixed, and the present choice
// shows as a highlight, which connectHighlight keeps in step with the operation.
constexpr MenuRow AUTO_SCALE_ROW{MenuItemKind::SELECT_HILIGHTED, STR_SK_AUTO, MenuReceiver::ANALYZE,
                                 "1onAutoScalingSelected(const Kestrune::KeyIndexes&)"};

// The two chart slots take no argument while the others take the key indexes; Qt lets a slot
// accept fewer arguments than the signal sends.
constexpr MenuRow ENTRY_ROWS[] = {
    {MenuItemKind::SELECT, STR_STATISTICS, MenuReceiver::MAIN_SCREEN,
     "1onAnalyzeStatisticsSelected(const Kestrune::KeyIndexes&)"},
    {MenuItemKind::SELECT, STR_SK_CHART_AND_STATISTICS, MenuReceiver::MAIN_SCREEN, "1onChartWithStatisticsSelected()"},
    {MenuItemKind::SELECT, STR_SK_CHART_ONLY, MenuReceiver::MAIN_SCREEN, "1onChartOnlySelected()"},
    BLANK_ROW,
    {MenuItemKind::SELECT, STR_LIMITS, MenuReceiver::MENU_MANAGER,
     "1onAnalyzeLimitsSelected(const Kestrune::KeyIndexes&)"},
};

constexpr MenuRow STATISTICS_ROWS[] = {STD_DEV_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW};

// Setup and Bin Settings: each table is built once, so each key is one item.
constexpr MenuRow TREND_ROWS[] = {
    STD_DEV_ROW,
    PLOT_ROW,
    MODE_ROW,
    BLANK_ROW,
    {MenuItemKind::SELECT,
     STR_SK_SETUP,
     MenuReceiver::MENU_MANAGER,
     "1onTrendSetup(const Kestrune::KeyIndexes&)",
     nullptr,
     nullptr,
     {STR_ANALYZE, STR_TREND, STR_SETUP}},
};

// The two nullptr entries fill the signal and caption places, because the row is initialised by
// position and the path comes after them. manualItem uses the same three-part path and adds
// STR_MANUAL as the next level.
constexpr MenuRow HISTOGRAM_ROWS[] = {
    STD_DEV_ROW,
    PLOT_ROW,
    BLANK_ROW,
    {MenuItemKind::SELECT,
     STR_SK_BIN_SETTINGS,
     MenuReceiver::MENU_MANAGER,
     "1onHistogramBinSetup(const Kestrune::KeyIndexes&)",
     nullptr,
     nullptr,
     {STR_ANALYZE, STR_HISTOGRAM, STR_SETUP}},
    BLANK_ROW,
};

constexpr MenuRow FREQUENCY_ROWS[] = {BLANK_ROW, PLOT_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW};

// Key 2, Manual, opens the vertical limits list: a popup key made in code.
constexpr MenuRow TREND_SETUP_ROWS[] = {
    AUTO_SCALE_ROW,
    BLANK_ROW,
    {MenuItemKind::SELECT, STR_SK_AUTO_ONCE, MenuReceiver::ANALYZE, "1onAutoOnceSelected(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    X_AXIS_ROW,
};

// Key 2, Manual, opens the bin list: a popup key made in code.
constexpr MenuRow BIN_SETUP_ROWS[] = {AUTO_SCALE_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW};

constexpr MenuRow VERTICAL_MAX_ROWS[] = {
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    {MenuItemKind::SELECT, STR_SK_RESET_TO_DEFAULTS, MenuReceiver::ANALYZE,
     "1onResetVerticalMaxValue(const Kestrune::KeyIndexes&)"},
};

constexpr MenuRow VERTICAL_MIN_ROWS[] = {
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    {MenuItemKind::SELECT, STR_SK_RESET_TO_DEFAULTS, MenuReceiver::ANALYZE,
     "1onResetVerticalMinValue(const Kestrune::KeyIndexes&)"},
};

// Both keys name the same slot, so the slot's name does not tell which one was pressed; look at
// how it reads its KeyIndexes argument before moving either row. The high and span keys are paired
// in the same way.
constexpr MenuRow BIN_LOW_CENTRE_ROWS[] = {
    {MenuItemKind::SELECT_HILIGHTED, STR_LOW, MenuReceiver::HISTOGRAM_BIN,
     "1onHistogramLowCentreItemChanged(const Kestrune::KeyIndexes&)"},
    {MenuItemKind::SELECT_HILIGHTED, STR_CENTER, MenuReceiver::HISTOGRAM_BIN,
     "1onHistogramLowCentreItemChanged(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

constexpr MenuRow BIN_HIGH_SPAN_ROWS[] = {
    {MenuItemKind::SELECT_HILIGHTED, STR_HIGH, MenuReceiver::HISTOGRAM_BIN,
     "1onHistogramHighSpanItemChanged(const Kestrune::KeyIndexes&)"},
    {MenuItemKind::SELECT_HILIGHTED, STR_SPAN, MenuReceiver::HISTOGRAM_BIN,
     "1onHistogramHighSpanItemChanged(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// The tables live at namespace scope because analyzeMenuTables hands out their addresses, which
// stay valid as long as the program runs.
const MenuTable ENTRY_TABLE = menuTable("analyze", ENTRY_ROWS);
const MenuTable STATISTICS_TABLE = menuTable("analyze statistics", STATISTICS_ROWS);
const MenuTable TREND_TABLE = menuTable("analyze trend", TREND_ROWS);
const MenuTable HISTOGRAM_TABLE = menuTable("analyze histogram", HISTOGRAM_ROWS);
const MenuTable FREQUENCY_TABLE = menuTable("analyze harmonics", FREQUENCY_ROWS);
const MenuTable TREND_SETUP_TABLE = menuTable("analyze trend setup", TREND_SETUP_ROWS);
const MenuTable BIN_SETUP_TABLE = menuTable("analyze bin setup", BIN_SETUP_ROWS);
const MenuTable VERTICAL_MAX_TABLE = menuTable("analyze vertical max", VERTICAL_MAX_ROWS);
const MenuTable VERTICAL_MIN_TABLE = menuTable("analyze vertical min", VERTICAL_MIN_ROWS);
const MenuTable BIN_LOW_CENTRE_TABLE = menuTable("analyze bins low centre", BIN_LOW_CENTRE_ROWS);
const MenuTable BIN_HIGH_SPAN_TABLE = menuTable("analyze bins high span", BIN_HIGH_SPAN_ROWS);

using Path = QVector<INTERNATIONAL_STRING>;

// The Manual key of a scale or bin menu: the list of the manual limits,
// whose opening fixes the present limits first.
QSharedPointer<SoftkeyShowCatalogItem> manualItem(ModelAdapterBase* model,
                                                  SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                                  INTERNATIONAL_STRING chart)
{
    // With STR_TREND as chart the path becomes analyze, trend, setup, manual. The provider is the
    // function that gives the soft keys for a row of the opened list.
    auto item = QSharedPointer<SoftkeyShowCatalogItem>::create(STR_SK_MANUAL, model, 0, provider,
                                                               Path{STR_ANALYZE, chart, STR_SETUP, STR_MANUAL}, -1);
    // Connected by member pointer, so a mismatch with the slot fails at compile time, unlike the
    // string signatures in the rows. Without an operation the item is still returned, only
    // unconnected.
    if (analyze() != nullptr)
        QObject::connect(item.data(), &SoftkeyItemBase::selectedItem, analyze(),
                         &AnalyzeOperation::onManualScalingSelected);
    return item;
}

// The operation answers a scale choice by moving the key highlight.
void connectHighlight(SoftkeyManager* keys, bool withRemoval)
{
    if (analyze() == nullptr || keys == nullptr)
        return;
    // Both setup factories come through here with the same two objects. Without the unique flag
    // the second call would add a second connection, and each selectionChanged would then run the
    // slot twice.
    QObject::connect(analyze(), &AnalyzeOperation::selectionChanged, keys, &SoftkeyManager::onSelectionChanged,
                     Qt::UniqueConnection);
    // Only the bin setup asks for this. The connection is between the operation and the shared key
    // manager, so once made it lasts beyond the time that the bin menu is open.
    if (withRemoval)
        QObject::connect(analyze(), &AnalyzeOperation::removeSelection, keys, &SoftkeyManager::onRemoveSelection,
                         Qt::UniqueConnection);
}

} // namespace

// Lists all eleven tables defined above; a new table has to be added here by hand.
QVector<MenuTable const*> analyzeMenuTables()
{
    return {&ENTRY_TABLE,        &STATISTICS_TABLE,   &TREND_TABLE,          &HISTOGRAM_TABLE,
            &FREQUENCY_TABLE,    &TREND_SETUP_TABLE,  &BIN_SETUP_TABLE,      &VERTICAL_MAX_TABLE,
            &VERTICAL_MIN_TABLE, &BIN_LOW_CENTRE_TABLE, &BIN_HIGH_SPAN_TABLE};
}

// Holds the menus that are built in code or chosen by list row, so that each is made on first use
// and then shared. It is nested in MenuManager to reach the manager's private pointer, and a null
// manager gives a null store.
struct MenuManager::AnalyzeMenus {
    static AnalyzeMenus* of(MenuManager* manager)
    {
        return manager != nullptr ? areaStore(manager->m_pAnalyzeMenus) : nullptr;
    }

    MENU trendSetup;
    MENU binSetup;
    // Indexed by the row of the manual limits list: 0 maximum, 1 minimum, 2 a menu without keys.
    std::array<MENU, 3> verticalLimits;
    std::array<MENU, 3> bins;
    QSharedPointer<SoftkeyItemBase> statisticsItem;
};

// The unused int is there because the key manager takes menu providers by address and they all
// share one signature; only the providers for list rows read it.
MenuManager::MENU MenuManager::analyzeNonDigitizeFunctionMenu(int)
{
    return tableMenu(ENTRY_TABLE);
}

MenuManager::MENU MenuManager::analyzeStatisticsMenu(int)
{
    return tableMenu(STATISTICS_TABLE);
}

MenuManager::MENU MenuManager::analyzeFunctionTrendMenu(int)
{
    return tableMenu(TREND_TABLE);
}

MenuManager::MENU MenuManager::analyzeFunctionHistogramMenu(int)
{
    return tableMenu(HISTOGRAM_TABLE);
}

MenuManager::MENU MenuManager::analyzeFunctionFrequencyMenu(int)
{
    return tableMenu(FREQUENCY_TABLE);
}

// Builds the menu once and returns the stored one afterwards. When the store or the operation is
// absent it returns null and stores nothing, so a later call can still build it.
MenuManager::MENU MenuManager::analyzeTrendSetupMenuFactory(int)
{
    MenuManager* manager = instance();
    AnalyzeMenus* area = AnalyzeMenus::of(manager);
    if (area == nullptr || analyze() == nullptr)
        return nullptr;
    if (!area->trendSetup) {
        connectHighlight(manager->m_pSoftkeyManager, false);
        // Positions count from 0, so 1 puts Manual on key 2, which the table leaves blank. The
        // model is fetched only at this first build.
        area->trendSetup = menuWithItems(
            TREND_SETUP_TABLE, {{1, manualItem(analyze()->trendSetupModel(), &analyzeTrendSetupMenu, STR_TREND)}});
    }
    return area->trendSetup;
}

MenuManager::MENU MenuManager::analyzeHistogramBinFactory(int)
{
    MenuManager* manager = instance();
    AnalyzeMenus* area = AnalyzeMenus::of(manager);
    if (area == nullptr || analyze() == nullptr)
        return nullptr;
    if (!area->binSetup) {
        connectHighlight(manager->m_pSoftkeyManager, true);
        area->binSetup = menuWithItems(
            BIN_SETUP_TABLE,
            {{1, manualItem(analyze()->histogramBinSetupModel(), &analyzeHistogramSetupBinMenu, STR_HISTOGRAM)}});
    }
    return area->binSetup;
}

MenuManager::MENU MenuManager::analyzeTrendSetupMenu(int row)
{
    MenuManager* manager = instance();
    AnalyzeMenus* area = AnalyzeMenus::of(manager);
    if (area == nullptr)
        return nullptr;
    // The three entries are assigned together, so testing the first is enough to know whether the
    // array is filled.
    if (!area->verticalLimits[0]) {
        area->verticalLimits = {manager->menu(VERTICAL_MAX_TABLE), manager->menu(VERTICAL_MIN_TABLE),
                                manager->menu(EMPTY_MENU_TABLE)};
    }
    return rowMenu(area->verticalLimits, row, "analyzeTrendSetupMenu");
}

// Row 0, the bin count, is typed in place.
MenuManager::MENU MenuManager::analyzeHistogramSetupBinMenu(int row)
{
    MenuManager* manager = instance();
    AnalyzeMenus* area = AnalyzeMenus::of(manager);
    if (area == nullptr)
        return nullptr;
    // The first entry is the menu without keys, yet it still marks the array as filled: the test
    // is on the pointer, not on the menu's contents. Row 1 gets low and center, row 2 high and
    // span.
    if (!area->bins[0]) {
        area->bins = {manager->menu(EMPTY_MENU_TABLE), manager->menu(BIN_LOW_CENTRE_TABLE),
                      manager->menu(BIN_HIGH_SPAN_TABLE)};
    }
    return rowMenu(area->bins, row, "analyzeHistogramSetupBinMenu");
}

// Returns the same item at each call, so its users share one object and its state.
QSharedPointer<SoftkeyItemBase> MenuManager::analyzeStatisticsItem()
{
    AnalyzeMenus* area = AnalyzeMenus::of(this);
    if (!area->statisticsItem)
        area->statisticsItem = QSharedPointer<SoftkeySelectItem>::create(STR_STATISTICS, nullptr, nullptr);
    return area->statisticsItem;
}

void MenuManager::showNonDigitizeAnalyzeSettings()
{
    m_pSoftkeyManager->addFocusableMenuItem(&analyzeNonDigitizeFunctionMenu, ITEM_PTR(), 0, -1, -1);
}

// Changes the keys of the menu already open instead of opening another. Harmonics gets the
// frequency menu, where Plot is the only key; a chart type not listed leaves the present keys as
// they are.
void MenuManager::analyzeChartSoftkeyMenu(AnalyzeOperation::CHART_TYPE chartType)
{
    switch (chartType) {
    case AnalyzeOperation::CHART_TREND:
        m_pSoftkeyManager->replaceMenuForOpenItem(0, &analyzeFunctionTrendMenu);
        break;
    case AnalyzeOperation::CHART_HISTOGRAM:
        m_pSoftkeyManager->replaceMenuForOpenItem(0, &analyzeFunctionHistogramMenu);
        break;
    case AnalyzeOperation::CHART_HARMONICS:
        m_pSoftkeyManager->replaceMenuForOpenItem(0, &analyzeFunctionFrequencyMenu);
        break;
    default:
        break;
    }
}

// The present scale type is passed as a plain number, so reordering that enum changes what the key
// manager receives. Without an operation the key does nothing.
void MenuManager::onTrendSetup(KeyIndexes const&)
{
    if (analyze() != nullptr)
        m_pSoftkeyManager->addFocusableMenuForOpenItem(&analyzeTrendSetupMenuFactory, 0,
                                                       int(analyze()->getTrendScaleType()));
}

// Works as onTrendSetup does, with the histogram bin type as the number.
void MenuManager::onHistogramBinSetup(KeyIndexes const&)
{
    if (analyze() != nullptr)
        m_pSoftkeyManager->addFocusableMenuForOpenItem(&analyzeHistogramBinFactory, 0,
                                                       int(analyze()->getHistogramBinType()));
}

} // namespace Kestrune
