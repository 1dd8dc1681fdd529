// The soft keys of the trigger setup area: the summary, the extended table
// with its per-row keys, the layers' event lists, the initiate mode and the
// epoch screens, and the slots that open their popups.
#include "CoreMenuTables.h"
#include "MeasurementMenuTables.h"
#include "MenuManager.h"
#include "SoftkeyShowCatalogItem.h"
#include "SoftkeyShowDualRadiolistItem.h"
#include "SoftkeyShowMultiColumnCatalogItem.h"
#include "SoftkeyShowRadiolistItem.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

namespace {

// A value-initialised row, which stands for a key position without an action. Each table below
// lists exactly five rows, so blanks hold the unused positions and the index of a row stays the
// index of its key.
constexpr MenuRow BLANK_ROW{};
// The leading "1" is the code that Qt's SLOT() macro puts before a signature, so the text can go
// straight into a string-based connect. The compiler does not check it: a changed slot signature
// must be changed here by hand as well. Both edge tables use it and differ in the receiver alone.
constexpr char const* EXTENDED_EDGE_SLOT = "1onExtTrigBncSettingItem(const Kestrune::KeyIndexes&)";

// Key 5, Extended Settings, is a popup key made in code.
constexpr MenuRow SUMMARY_ROWS[] = {
    {MenuItemKind::SELECT, STR_SK_RESET_TO_DEFAULTS, MenuReceiver::TRIGGER_SUMMARY,
     "1onResetDefault(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// Shown for row 6 of the extended table, through advancedTriggerMenu.
constexpr MenuRow EXTENDED_EDGE_ROWS[] = {
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_TTL_NEGATIVE, MenuReceiver::TRIGGER_EXTENDED, EXTENDED_EDGE_SLOT},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_TTL_POSITIVE, MenuReceiver::TRIGGER_EXTENDED, EXTENDED_EDGE_SLOT},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_BIPOLAR_NEGATIVE, MenuReceiver::TRIGGER_EXTENDED, EXTENDED_EDGE_SLOT},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_BIPOLAR_POSITIVE, MenuReceiver::TRIGGER_EXTENDED, EXTENDED_EDGE_SLOT},
    BLANK_ROW,
};

// The same four labels and the same slot text as EXTENDED_EDGE_ROWS, sent to another receiver. The
// two tables stay separate because a row names its receiver, so a new edge choice has to be added
// to both.
constexpr MenuRow SUMMARY_EDGE_ROWS[] = {
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_TTL_NEGATIVE, MenuReceiver::TRIGGER_EXTERNAL_EDGE, EXTENDED_EDGE_SLOT},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_TTL_POSITIVE, MenuReceiver::TRIGGER_EXTERNAL_EDGE, EXTENDED_EDGE_SLOT},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_BIPOLAR_NEGATIVE, MenuReceiver::TRIGGER_EXTERNAL_EDGE,
     EXTENDED_EDGE_SLOT},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_BIPOLAR_POSITIVE, MenuReceiver::TRIGGER_EXTERNAL_EDGE,
     EXTENDED_EDGE_SLOT},
    BLANK_ROW,
};

// Page for row 0 of the signal level list. Both keys name one slot, so the slot name alone does
// not tell which of them was pressed.
constexpr MenuRow LEVEL_COUPLING_ROWS[] = {
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_AC, MenuReceiver::TRIGGER_SIGNAL_LEVEL,
     "1onAdvancedSignalCouplingItem(const Kestrune::KeyIndexes&)"},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_DC, MenuReceiver::TRIGGER_SIGNAL_LEVEL,
     "1onAdvancedSignalCouplingItem(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// Page for row 1 of the signal level list.
constexpr MenuRow LEVEL_SLOPE_ROWS[] = {
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_SLOPE_POSITIVE, MenuReceiver::TRIGGER_SIGNAL_LEVEL,
     "1onAdvancedSignalSlopeItem(const Kestrune::KeyIndexes&)"},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_SLOPE_NEGATIVE, MenuReceiver::TRIGGER_SIGNAL_LEVEL,
     "1onAdvancedSignalSlopeItem(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// Page for row 3 of the signal level list; row 2 has no keys.
constexpr MenuRow LEVEL_FILTER_ROWS[] = {
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_ON, MenuReceiver::TRIGGER_SIGNAL_LEVEL,
     "1onAdvancedSignalFilterItem(const Kestrune::KeyIndexes&)"},
    {MenuItemKind::SELECT_HILIGHTED, STR_SK_OFF, MenuReceiver::TRIGGER_SIGNAL_LEVEL,
     "1onAdvancedSignalFilterItem(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// Page for row 0 of the initiate mode list. While continuous initiation is locked out,
// advancedInitiateDisabledModeMenu puts an empty page in its place.
constexpr MenuRow CONTINUOUS_ROWS[] = {
    {MenuItemKind::SELECT_HILIGHTED, STR_CONTINUOUS_ON, MenuReceiver::TRIGGER_INITIATE_MODE,
     "1onInitiateModeItem(const Kestrune::KeyIndexes&)"},
    {MenuItemKind::SELECT_HILIGHTED, STR_CONTINUOUS_OFF, MenuReceiver::TRIGGER_INITIATE_MODE,
     "1onInitiateModeItem(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// Key 3 of each epoch row opens the start or stop table, made in code.
constexpr MenuRow EPOCH_START_ROWS[] = {
    {MenuItemKind::SELECT, STR_SK_EPOCH_STOP_CURRENT_DATE_TIME, MenuReceiver::TRIGGER_EPOCH,
     "1onEpochCurrentDateItem(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// Sent to the same receiver as the start row but to a slot of its own; the slot is what decides
// which end of the epoch gets the current date and time. The third position is blank here and is
// filled by measureAtTimeMenu.
constexpr MenuRow EPOCH_STOP_ROWS[] = {
    {MenuItemKind::SELECT, STR_SK_EPOCH_STOP_CURRENT_DATE_TIME, MenuReceiver::TRIGGER_EPOCH,
     "1onEpochStopCurrentDateItem(const Kestrune::KeyIndexes&)"},
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
};

// These tables have static storage, so the pointers handed out by triggerMenuTables stay valid
// until the program ends. Each is made from the row array of the matching name, which must
// therefore be defined above it.
const MenuTable SUMMARY_TABLE = menuTable("trigger summary", SUMMARY_ROWS);
const MenuTable EXTENDED_EDGE_TABLE = menuTable("trigger extended external edge", EXTENDED_EDGE_ROWS);
const MenuTable SUMMARY_EDGE_TABLE = menuTable("trigger summary external edge", SUMMARY_EDGE_ROWS);
const MenuTable LEVEL_COUPLING_TABLE = menuTable("trigger level coupling", LEVEL_COUPLING_ROWS);
const MenuTable LEVEL_SLOPE_TABLE = menuTable("trigger level slope", LEVEL_SLOPE_ROWS);
const MenuTable LEVEL_FILTER_TABLE = menuTable("trigger level filter", LEVEL_FILTER_ROWS);
const MenuTable CONTINUOUS_TABLE = menuTable("trigger initiate continuous", CONTINUOUS_ROWS);
const MenuTable EPOCH_START_TABLE = menuTable("trigger epoch start", EPOCH_START_ROWS);
const MenuTable EPOCH_STOP_TABLE = menuTable("trigger epoch stop", EPOCH_STOP_ROWS);

using Path = QVector<INTERNATIONAL_STRING>;
using Layer = TriggerSettings::TRIGGER_LAYER;

// Gives null while there is no trigger setup operation, so a caller must either test the result or
// have tested the operation first, as the initialisation and the menu builders below do.
TriggerSettings* layer(Layer which)
{
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    return trigger != nullptr ? trigger->layerSettings(which) : nullptr;
}

// Row of the layer's event source in its list. Without settings it falls back to 0, so an item
// made or opened then starts on the first row instead of failing.
int sourceIndex(Layer which)
{
    TriggerSettings* settings = layer(which);
    return settings != nullptr ? settings->eventSourceAsIndex() : 0;
}

// Row of the layer's delay type, with the same fallback to row 0.
int delayIndex(Layer which)
{
    TriggerSettings* settings = layer(which);
    return settings != nullptr ? settings->delayTypeAsIndex() : 0;
}

// Takes no layer because holdoff is read from the trigger event layer alone; the arm layers get no
// holdoff key in this code.
int holdoffIndex()
{
    TriggerSettings* settings = layer(TriggerSettings::TRIGGER_EVENT_LAYER);
    return settings != nullptr ? settings->triggerAutoHoldoffAsIndex() : 0;
}

} // namespace

// Lists the addresses of all nine tables defined above. A table added there is not known to the
// callers of this function until it is added here too.
QVector<MenuTable const*> triggerMenuTables()
{
    return {&SUMMARY_TABLE,        &EXTENDED_EDGE_TABLE, &SUMMARY_EDGE_TABLE, &LEVEL_COUPLING_TABLE,
            &LEVEL_SLOPE_TABLE,    &LEVEL_FILTER_TABLE,  &CONTINUOUS_TABLE,   &EPOCH_START_TABLE,
            &EPOCH_STOP_TABLE};
}

// The items made once at initialisation and the menus built on first use.
struct MenuManager::TriggerMenus {
    // Gives null only for a null manager as far as this check goes. The static menu providers
    // start from instance() and so test the result; the member functions pass this and use it
    // directly.
    static TriggerMenus* of(MenuManager* manager)
    {
        return manager != nullptr ? areaStore(manager->m_pTriggerMenus) : nullptr;
    }

    // One item serves both the normal and the locked-out keys; the provider passed when it is
    // opened decides which ones appear.
    QSharedPointer<SoftkeyShowRadiolistItem> initiateMode;
    QSharedPointer<SoftkeyShowDualRadiolistItem> arm2;
    QSharedPointer<SoftkeyShowDualRadiolistItem> arm1;
    // Opened from the summary and from the extended table alike, so each opener sets the
    // breadcrumb anew before showing it.
    QSharedPointer<SoftkeyShowDualRadiolistItem> triggerEvent;
    // Doubles as the mark that initialisation has been done: initializeTriggerSettings returns
    // early once it is set, and showTriggerSettings falls back to an empty root while it is not.
    QSharedPointer<SoftkeyShowCatalogItem> entry;
    // Also shared between the summary and the extended table, with the same keys in both places.
    QSharedPointer<SoftkeyShowCatalogItem> signalLevel;
    QSharedPointer<SoftkeyShowCatalogItem> externalEdge;
    QSharedPointer<SoftkeyShowCatalogItem> timer;
    // Separate from the delay key's item in triggerEventTriggerSetupMenu, though both show the
    // same model. This one has the summary's breadcrumb and gets its row refreshed on opening.
    QSharedPointer<SoftkeyShowRadiolistItem> summaryDelay;
    // Likewise a second item over the model that the Holdoff key of the trigger event menu shows.
    QSharedPointer<SoftkeyShowRadiolistItem> summaryHoldoff;

    // This menu and those below start out null and are built when their provider is first called.
    // In the arrays the index is the row of the list, and a null element 0 means that the array
    // has not been built yet.
    MENU summary;
    MENU externalEdgeMenu;
    MENU arm2Menu;
    MENU arm1Menu;
    MENU triggerEventMenu;
    std::array<MENU, 7> extended;
    std::array<MENU, 4> signalLevelMenus;
    // Element 0 belongs to the continuous row, element 1 to the epoch row.
    std::array<MENU, 2> initiateModeMenus;
    // The same two rows for the time when continuous initiation is locked out. Both arrays are
    // kept, since the choice between them is made at each opening.
    std::array<MENU, 2> initiateDisabledMenus;
    // Element 0 is the epoch start page, element 1 the epoch stop page.
    std::array<MENU, 2> epochMenus;
};

// Makes the popup items first and connects them afterwards, because the connections need the items
// as receivers. The menus behind the items are not built here; each item only gets a provider
// function that builds them on demand.
void MenuManager::initializeTriggerSettings()
{
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    TriggerMenus* area = TriggerMenus::of(this);
    // Without the operation there are no models to show, so nothing is made and a later call can
    // still succeed. The test of entry keeps a second call from replacing the items and from
    // connecting the manager's slots twice, which would open each popup twice per request.
    if (trigger == nullptr || area->entry)
        return;
    // Common start of the breadcrumbs below the extended table; each item appends its own last
    // step.
    const Path extended{STR_TRIGGER_SETUP, STR_TRIGGER_EXTENDED_SETTINGS};

    // The starting row is the initiate mode cast to int, so the values of that enumeration have to
    // follow the order of the list. The provider given here is the unlocked one;
    // onAdvancedInitiateModeOverlay picks again at each opening.
    area->initiateMode = QSharedPointer<SoftkeyShowRadiolistItem>::create(
        STR_SK_TRIGGER_INITIATE_MODE, trigger->advancedTriggerInitiateModeModel(), int(trigger->initiateMode()),
        &advancedInitiateModeMenu, extended + Path{STR_TRIGGER_INITIATE_MODE}, QString(), -1);
    area->arm2 = QSharedPointer<SoftkeyShowDualRadiolistItem>::create(
        STR_SK_TS_ARM_EVENT_2, trigger->advancedArm2EventModel(), sourceIndex(TriggerSettings::ARM_2_LAYER),
        &arm2TriggerSetupMenu, extended + Path{STR_TRIGGER_ARM_EVENT_2}, QString(), -1);
    area->arm1 = QSharedPointer<SoftkeyShowDualRadiolistItem>::create(
        STR_SK_TS_ARM_EVENT_1, trigger->advancedArm1EventModel(), sourceIndex(TriggerSettings::ARM_1_LAYER),
        &arm1TriggerSetupMenu, extended + Path{STR_TRIGGER_ARM_EVENT_1}, QString(), -1);
    // Made with the extended breadcrumb and the provider without keys. Both openers pass their own
    // provider and breadcrumb, so these are only starting values.
    area->triggerEvent = QSharedPointer<SoftkeyShowDualRadiolistItem>::create(
        STR_TRIGGER_EVENT, trigger->advancedTriggerSetupModel(), sourceIndex(TriggerSettings::TRIGGER_EVENT_LAYER),
        &triggerEventSetupMenu, extended + Path{STR_TRIGGER_EVENT}, QString(), -1);
    // Focus rows: the screen entry index each table was made with.
    area->entry = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_TRIGGER_SETUP, trigger->summaryTriggerModel(), 0, &triggerSettingsMenu, Path{STR_TRIGGER_SETUP}, -1);
    area->signalLevel = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_TRIGGER_SIGNAL_LEVEL, trigger->extendedSettingsSignalLevelModel(), 0, &advancedSignalLevelMenu,
        extended + Path{STR_TRIGGER_SIGNAL_LEVEL}, 5);
    area->externalEdge = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_EXTERNAL_TRIGGER_EDGE, trigger->externalEdgeSettingsModel(), 0, &triggerExternalEdgeSetupMenu,
        Path{STR_TRIGGER_SETUP, STR_EXTERNAL_TRIGGER_EDGE}, 0);
    area->timer = QSharedPointer<SoftkeyShowCatalogItem>::create(STR_TIMER_SETTING,
                                                                 trigger->triggerTimerSettingsModel(), 0,
                                                                 &triggerTimerSetupMenu,
                                                                 Path{STR_TRIGGER_SETUP, STR_TIMER_SETTING}, 0);
    // The row read here is a first value. onTriggerDelaySettingOverlay reads it again before
    // showing, since no delayTypeChanged connection is made for this item.
    area->summaryDelay = QSharedPointer<SoftkeyShowRadiolistItem>::create(
        STR_DIGITIZE_TRIGGER_DELAY, trigger->advancedTriggerEventDelayModel(),
        delayIndex(TriggerSettings::TRIGGER_EVENT_LAYER), &triggerDelaySetupMenu,
        Path{STR_TRIGGER_SETUP, STR_DIGITIZE_TRIGGER_DELAY}, QString(), -1);
    area->summaryHoldoff = QSharedPointer<SoftkeyShowRadiolistItem>::create(
        STR_TRIGGER_HOLDOFF, trigger->advancedTriggerEventHoldoffModel(), holdoffIndex(), &emptySoftkeyMenu,
        Path{STR_TRIGGER_SETUP, STR_TRIGGER_HOLDOFF}, QString(), -1);

    // An External choice hands the item its new source row.
    connect(layer(TriggerSettings::ARM_2_LAYER), &TriggerSettings::eventMenuItemSelected, area->arm2.data(),
            &SoftkeyShowDualRadiolistItem::onMenuItemSelected);
    connect(layer(TriggerSettings::ARM_1_LAYER), &TriggerSettings::eventMenuItemSelected, area->arm1.data(),
            &SoftkeyShowDualRadiolistItem::onMenuItemSelected);
    TriggerSettings* triggerLayer = layer(TriggerSettings::TRIGGER_EVENT_LAYER);
    connect(triggerLayer, &TriggerSettings::eventMenuItemSelected, area->triggerEvent.data(),
            &SoftkeyShowDualRadiolistItem::onMenuItemSelected);
    // A source without a setting of its own takes the summary back to row 0.
    connect(triggerLayer, &TriggerSettings::setActiveIndex, area->entry.data(),
            &SoftkeyShowCatalogItem::onSetCurrentActiveRow);
    // The Edit Epoch keys report through the manager's own signal, not directly. So the keys of
    // the normal and of the locked-out menu, made later and separately, reach both receivers
    // through these two connections: the list item and the operation that sets the mode.
    connect(this, &MenuManager::selectedItemIndex, area->initiateMode.data(),
            &SoftkeyShowRadiolistItem::onSelectedItemIndex);
    connect(this, &MenuManager::selectedItemIndex, trigger, &TriggerSetupOperation::onSetInitiateMode);

    // The signals are reached through a pointer to the base type, so the connections use the
    // string form, which Qt resolves against the real object at run time. A misspelt or changed
    // signature still compiles; the connect then fails with a warning and the popup no longer
    // opens.
    ModelAdapterBase* extendedModel = trigger->extendedTriggerModel();
    connect(extendedModel, SIGNAL(arm2TriggerSetupOverlayRequested(int)), this, SLOT(onArm2TriggerSetupOverlay(int)));
    connect(extendedModel, SIGNAL(arm1TriggerSetupOverlayRequested(int)), this, SLOT(onArm1TriggerSetupOverlay(int)));
    connect(extendedModel, SIGNAL(triggerEventTriggerSetupOverlayRequested(int)), this,
            SLOT(onTriggerEventTriggerSetupOverlay(int)));
    connect(extendedModel, SIGNAL(triggerSetupInitiateModeRequested(int)), this,
            SLOT(onAdvancedInitiateModeOverlay(int)));
    connect(extendedModel, SIGNAL(signalLevelRequested(int)), this, SLOT(onSignalLevelOverlay(int)));
    // The same scheme for the summary table. Trigger event and signal level can be asked for from
    // both tables, but by different signals and slots, because the breadcrumb, and for the trigger
    // event also the keys, depend on where the user came from.
    ModelAdapterBase* summaryModel = trigger->summaryTriggerModel();
    connect(summaryModel, SIGNAL(triggerEventOverlayRequested(int)), this, SLOT(onTriggerEventOverlay(int)));
    connect(summaryModel, SIGNAL(externalTriggerEdgeOverlayRequested(int)), this,
            SLOT(onExternalTriggerEdgeOverlay(int)));
    connect(summaryModel, SIGNAL(triggerSignalLevelOverlayRequested(int)), this,
            SLOT(onTriggerSignalLevelOverlay(int)));
    connect(summaryModel, SIGNAL(triggerTimerSettingOverlayRequested(int)), this,
            SLOT(onTriggerTimerSettingOverlay(int)));
    connect(summaryModel, SIGNAL(triggerDelaySettingOverlayRequested(int)), this,
            SLOT(onTriggerDelaySettingOverlay(int)));
    connect(summaryModel, SIGNAL(triggerHoldoffSettingOverlayRequested(int)), this,
            SLOT(onTriggerHoldoffSettingOverlay(int)));
}

// The row is ignored: each row of the summary shows the same page. Like the other providers it is
// passed as a plain function pointer, so it finds its manager through instance().
MenuManager::MENU MenuManager::triggerSettingsMenu(int)
{
    TriggerMenus* area = TriggerMenus::of(instance());
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    if (area == nullptr || trigger == nullptr)
        return nullptr;
    if (!area->summary) {
        auto extendedItem = QSharedPointer<SoftkeyShowMultiColumnCatalogItem>::create(
            STR_SK_EXTENDED_SETTINGS, trigger->extendedTriggerModel(), 0, &advancedTriggerMenu,
            Path{STR_TRIGGER_SETUP, STR_TRIGGER_EXTENDED_SETTINGS}, 0);
        extendedItem->modifyColumnWidth();
        // Positions count from 0, so 4 puts the item on key 5, one of the rows left blank in
        // SUMMARY_ROWS.
        area->summary = menuWithItems(SUMMARY_TABLE, {{4, extendedItem}});
    }
    return area->summary;
}

// Rows 0 to 5 open popups or are the header; row 6 chooses the edge.
MenuManager::MENU MenuManager::advancedTriggerMenu(int row)
{
    MenuManager* manager = instance();
    TriggerMenus* area = TriggerMenus::of(manager);
    if (area == nullptr)
        return nullptr;
    if (!area->extended[0]) {
        // The fill must come first, as it writes all seven elements and would otherwise wipe out
        // the edge page in element 6. It also sets element 0, which the test above relies on. For
        // example, row 2 gives the empty page and row 6 the four edge keys.
        area->extended.fill(manager->menu(EMPTY_MENU_TABLE));
        area->extended[6] = manager->menu(EXTENDED_EDGE_TABLE);
    }
    return rowMenu(area->extended, row, "advancedTriggerMenu");
}

MenuManager::MENU MenuManager::triggerExternalEdgeSetupMenu(int)
{
    // Nothing is stored by this function: the page depends on the table alone, and the row makes
    // no difference.
    return tableMenu(SUMMARY_EDGE_TABLE);
}

MenuManager::MENU MenuManager::advancedSignalLevelMenu(int row)
{
    MenuManager* manager = instance();
    TriggerMenus* area = TriggerMenus::of(manager);
    if (area == nullptr)
        return nullptr;
    if (!area->signalLevelMenus[0]) {
        // The order must match the rows of the signal level model: coupling, slope, a row without
        // keys, filter. Row 3, for example, gives the On and Off keys of the filter. Leaving out
        // the empty page would shift the filter keys to row 2.
        area->signalLevelMenus = {manager->menu(LEVEL_COUPLING_TABLE), manager->menu(LEVEL_SLOPE_TABLE),
                                  manager->menu(EMPTY_MENU_TABLE), manager->menu(LEVEL_FILTER_TABLE)};
    }
    return rowMenu(area->signalLevelMenus, row, "advancedSignalLevelMenu");
}

// Returns a new item at each call. It is called once for the normal and once for the locked-out
// initiate menu, so each menu owns its own key. Without an operation the item is still made, with
// a null model.
QSharedPointer<SoftkeyItemBase> MenuManager::editEpochFactory()
{
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    auto item = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_EDIT_EPOCH, trigger != nullptr ? trigger->epochStartStopModel() : nullptr, 0, &measureAtTimeMenu,
        Path{STR_TRIGGER_SETUP, STR_TRIGGER_EXTENDED_SETTINGS, STR_TRIGGER_INITIATE_MODE, STR_EDIT_EPOCH}, 1);
    // The key stands for the epoch row: the relay sets the initiate mode.
    connect(item.data(), &SoftkeyItemBase::selectedItemIndex, this, &MenuManager::selectedItemIndex);
    return item;
}

MenuManager::MENU MenuManager::advancedInitiateModeMenu(int row)
{
    MenuManager* manager = instance();
    TriggerMenus* area = TriggerMenus::of(manager);
    if (area == nullptr)
        return nullptr;
    if (!area->initiateModeMenus[0]) {
        // On the epoch row the only key is Edit Epoch, at position 2, which is the third key. Row
        // 0 gives Continuous On and Off from the table.
        area->initiateModeMenus = {manager->menu(CONTINUOUS_TABLE),
                                   menuWithItems(EMPTY_MENU_TABLE, {{2, manager->editEpochFactory()}})};
    }
    return rowMenu(area->initiateModeMenus, row, "advancedInitiateModeMenu");
}

// Continuous initiation is locked out: its row offers no keys.
MenuManager::MENU MenuManager::advancedInitiateDisabledModeMenu(int row)
{
    MenuManager* manager = instance();
    TriggerMenus* area = TriggerMenus::of(manager);
    if (area == nullptr)
        return nullptr;
    if (!area->initiateDisabledMenus[0]) {
        // Differs from advancedInitiateModeMenu in element 0 alone. The epoch row keeps its key,
        // so an epoch can still be edited during the lockout.
        area->initiateDisabledMenus = {manager->menu(EMPTY_MENU_TABLE),
                                       menuWithItems(EMPTY_MENU_TABLE, {{2, manager->editEpochFactory()}})};
    }
    return rowMenu(area->initiateDisabledMenus, row, "advancedInitiateDisabledModeMenu");
}

// Keys for the list behind Edit Epoch: row 0 is the start, row 1 the stop. Each page has the
// current date and time on its first key and the table for typing a value on its third.
MenuManager::MENU MenuManager::measureAtTimeMenu(int row)
{
    TriggerMenus* area = TriggerMenus::of(instance());
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    if (area == nullptr || trigger == nullptr)
        return nullptr;
    if (!area->epochMenus[0]) {
        const Path epoch{STR_TRIGGER_SETUP, STR_TRIGGER_EXTENDED_SETTINGS, STR_EDIT_EPOCH};
        auto start = QSharedPointer<SoftkeyShowCatalogItem>::create(
            STR_SK_EPOCH_START, trigger->triggerEditEpochStartSettings(), 0, &emptySoftkeyMenu,
            epoch + Path{STR_EPOCH_START}, 0);
        auto stop = QSharedPointer<SoftkeyShowCatalogItem>::create(STR_SK_EPOCH_STOP,
                                                                   trigger->triggerEditEpochStopSettings(), 0,
                                                                   &emptySoftkeyMenu, epoch + Path{STR_EPOCH_STOP}, 1);
        // Position 2 is a blank row in both tables, so the added items do not displace the
        // current-date key at position 0.
        area->epochMenus = {menuWithItems(EPOCH_START_TABLE, {{2, start}}),
                            menuWithItems(EPOCH_STOP_TABLE, {{2, stop}})};
    }
    return rowMenu(area->epochMenus, row, "measureAtTimeMenu");
}

namespace {

// Counts & Timer and Delay of an arm layer; the delay list follows the
// layer's delay type.
MENU_PTR armLayerMenu(Layer which, INTERNATIONAL_STRING layerName, ModelAdapterBase* countsModel,
                      ModelAdapterBase* delayModel)
{
    const Path path{STR_TRIGGER_SETUP, STR_TRIGGER_EXTENDED_SETTINGS, layerName};
    auto counts = QSharedPointer<SoftkeyShowCatalogItem>::create(STR_SK_COUNTS_TIMER, countsModel, 0,
                                                                 &MenuManager::emptySoftkeyMenu,
                                                                 path + Path{STR_COUNTS_TIMER}, -1);
    // The menu is built once and then kept, so the row passed here is right only at the time of
    // building. The connection below moves the row whenever the delay type changes afterwards.
    auto delay = QSharedPointer<SoftkeyShowRadiolistItem>::create(STR_SK_TRIGGER_DELAY, delayModel, delayIndex(which),
                                                                  &MenuManager::emptySoftkeyMenu,
                                                                  path + Path{STR_TRIGGER_DELAY}, QString(), -1);
    // Needs the layer's settings to exist. Both callers test the operation before they come here.
    QObject::connect(layer(which), &TriggerSettings::delayTypeChanged, delay.data(),
                     &SoftkeyShowRadiolistItem::onSetActiveRow);
    // Positions 0 and 1 become the first and second key; the other three stay blank.
    return menuWithItems(EMPTY_MENU_TABLE, {{0, counts}, {1, delay}});
}

} // namespace

MenuManager::MENU MenuManager::arm2TriggerSetupMenu(int)
{
    TriggerMenus* area = TriggerMenus::of(instance());
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    if (area == nullptr || trigger == nullptr)
        return nullptr;
    // The models, the item creation and the connection belong to the first call alone. Later calls
    // return the stored page, so the delay connection is made once.
    if (!area->arm2Menu) {
        area->arm2Menu = armLayerMenu(TriggerSettings::ARM_2_LAYER, STR_TRIGGER_ARM_EVENT_2,
                                      trigger->arm2AdvancedDelaysCountsModel(), trigger->advancedTriggerArm2DelayModel());
    }
    return area->arm2Menu;
}

MenuManager::MENU MenuManager::arm1TriggerSetupMenu(int)
{
    TriggerMenus* area = TriggerMenus::of(instance());
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    if (area == nullptr || trigger == nullptr)
        return nullptr;
    // Built like the second arm layer's page, but with the models, breadcrumb and delay type of
    // layer 1.
    if (!area->arm1Menu) {
        area->arm1Menu = armLayerMenu(TriggerSettings::ARM_1_LAYER, STR_TRIGGER_ARM_EVENT_1,
                                      trigger->arm1AdvancedDelaysCountsModel(), trigger->advancedTriggerArm1DelayModel());
    }
    return area->arm1Menu;
}

// Keys for the trigger event list when it is opened from the extended table. It is built here and
// not by armLayerMenu because it has a third key, Holdoff, and the delay key has a provider of its
// own.
MenuManager::MENU MenuManager::triggerEventTriggerSetupMenu(int)
{
    TriggerMenus* area = TriggerMenus::of(instance());
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    if (area == nullptr || trigger == nullptr)
        return nullptr;
    if (!area->triggerEventMenu) {
        const Path path{STR_TRIGGER_SETUP, STR_TRIGGER_EXTENDED_SETTINGS, STR_TRIGGER_EVENT};
        const Layer which = TriggerSettings::TRIGGER_EVENT_LAYER;
        auto counts = QSharedPointer<SoftkeyShowCatalogItem>::create(
            STR_SK_COUNTS_TIMER, trigger->triggerEventAdvancedDelaysCountsModel(), 0, &emptySoftkeyMenu,
            path + Path{STR_COUNTS_TIMER}, -1);
        auto delay = QSharedPointer<SoftkeyShowRadiolistItem>::create(
            STR_SK_TRIGGER_DELAY, trigger->advancedTriggerEventDelayModel(), delayIndex(which),
            &advancedTriggerDelaySetupMenu, path + Path{STR_TRIGGER_DELAY}, QString(), -1);
        auto holdoff = QSharedPointer<SoftkeyShowRadiolistItem>::create(
            STR_SK_HOLDOFF, trigger->advancedTriggerEventHoldoffModel(), holdoffIndex(), &emptySoftkeyMenu,
            path + Path{STR_HOLDOFF}, QString(), -1);
        // These two connections keep the rows of the stored items current. The summary's delay and
        // holdoff popups show the same two models but read their rows on opening.
        connect(layer(which), &TriggerSettings::delayTypeChanged, delay.data(),
                &SoftkeyShowRadiolistItem::onSetActiveRow);
        connect(layer(which), &TriggerSettings::holdoffTypeChanged, holdoff.data(),
                &SoftkeyShowRadiolistItem::onSetActiveRow);
        area->triggerEventMenu = menuWithItems(EMPTY_MENU_TABLE, {{0, counts}, {1, delay}, {2, holdoff}});
    }
    return area->triggerEventMenu;
}

// Values typed with the numeric keys: no soft keys.
MenuManager::MENU MenuManager::triggerTimerSetupMenu(int row)
{
    return emptySoftkeyMenu(row);
}

MenuManager::MENU MenuManager::triggerDelaySetupMenu(int row)
{
    return emptySoftkeyMenu(row);
}

// Used when the trigger event list is opened from the summary. The counts, delay and holdoff keys
// appear only when it is opened from the extended table, through triggerEventTriggerSetupMenu.
MenuManager::MENU MenuManager::triggerEventSetupMenu(int row)
{
    return emptySoftkeyMenu(row);
}

MenuManager::MENU MenuManager::advancedTriggerDelaySetupMenu(int row)
{
    return emptySoftkeyMenu(row);
}

void MenuManager::showTriggerSettings()
{
    TriggerMenus* area = TriggerMenus::of(this);
    // True until initializeTriggerSettings has run with an operation present. The empty root is
    // shown so that the screen request still has a result.
    if (!area->entry) {
        showEmptyRoot();
        return;
    }
    // Registers the keys for the entry before the item is shown. The item starts at focus 0;
    // unlike the popups, it takes no index from a caller.
    m_pSoftkeyManager->addFocusableMenuItem(&triggerSettingsMenu, area->entry, 0, -1, -1);
    area->entry->setupHardButton(m_pSoftkeyManager);
    area->entry->show();
}

namespace {

// Opens a popup item over the provider's keys for its rows.
template <class Item>
void openPopup(SoftkeyManager* keys, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
               QSharedPointer<Item> const& item, int focusIndex, int previousFocus)
{
    // A null item means that initialisation has not taken place. Nothing is registered then, but
    // the caller is not told, so it has to test the item itself before using it further.
    if (!item)
        return;
    // Registration and hard button only; showing is left to the caller, which can first set the
    // row and the breadcrumb. That way the popup does not appear with values from its last use.
    keys->addFocusableMenuItem(provider, item, focusIndex, previousFocus, -1);
    item->setupHardButton(keys);
}

} // namespace

void MenuManager::onTriggerEventOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    // Read at each opening, because the source may have changed since the item was made.
    const int source = sourceIndex(TriggerSettings::TRIGGER_EVENT_LAYER);
    openPopup(m_pSoftkeyManager, &triggerEventSetupMenu, area->triggerEvent, source, focusedMenu);
    if (!area->triggerEvent)
        return;
    // Brings the item to the current source. It comes after the registration and before show().
    area->triggerEvent->onMenuItemSelected(source);
    // Needed at each opening: the item may still carry the longer breadcrumb from the extended
    // table.
    area->triggerEvent->setBreadcrumb({STR_TRIGGER_SETUP, STR_TRIGGER_EVENT});
    area->triggerEvent->show();
}

void MenuManager::onTriggerEventTriggerSetupOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    const int source = sourceIndex(TriggerSettings::TRIGGER_EVENT_LAYER);
    // The same item as for the summary, this time with the counts, delay and holdoff keys.
    openPopup(m_pSoftkeyManager, &triggerEventTriggerSetupMenu, area->triggerEvent, source, focusedMenu);
    if (!area->triggerEvent)
        return;
    area->triggerEvent->onMenuItemSelected(source);
    area->triggerEvent->setBreadcrumb({STR_TRIGGER_SETUP, STR_TRIGGER_EXTENDED_SETTINGS, STR_TRIGGER_EVENT});
    area->triggerEvent->show();
}

// Sets no breadcrumb, since the item is opened from the extended table alone and keeps the one it
// was made with.
void MenuManager::onArm2TriggerSetupOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    const int source = sourceIndex(TriggerSettings::ARM_2_LAYER);
    openPopup(m_pSoftkeyManager, &arm2TriggerSetupMenu, area->arm2, source, focusedMenu);
    if (!area->arm2)
        return;
    area->arm2->onMenuItemSelected(source);
    area->arm2->show();
}

// Works as for the second arm layer, with the source row, item and keys of layer 1.
void MenuManager::onArm1TriggerSetupOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    const int source = sourceIndex(TriggerSettings::ARM_1_LAYER);
    openPopup(m_pSoftkeyManager, &arm1TriggerSetupMenu, area->arm1, source, focusedMenu);
    if (!area->arm1)
        return;
    area->arm1->onMenuItemSelected(source);
    area->arm1->show();
}

// The argument is the current initiate mode, the list's row.
void MenuManager::onAdvancedInitiateModeOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    // Checked at each opening, so a change of the lockout takes effect the next time the popup is
    // opened. Without an operation it counts as not locked out.
    const bool isLockedOut = trigger != nullptr && trigger->isDigitizeTriggerContinuousInitiationLockoutActive();
    // Both providers go with the same item, so the list looks alike and only the keys of row 0
    // differ. The argument is not passed on as a focus here, because it is a row of the list; it
    // is applied below.
    openPopup(m_pSoftkeyManager, isLockedOut ? &advancedInitiateDisabledModeMenu : &advancedInitiateModeMenu,
              area->initiateMode, 0, -1);
    if (!area->initiateMode)
        return;
    // For example, a mode of 1 puts the list on the epoch row, whose third key is Edit Epoch.
    area->initiateMode->onSetActiveRow(focusedMenu);
    area->initiateMode->show();
}

void MenuManager::onSignalLevelOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    openPopup(m_pSoftkeyManager, &advancedSignalLevelMenu, area->signalLevel, 0, focusedMenu);
    if (area->signalLevel)
        area->signalLevel->show();
}

void MenuManager::onTriggerSignalLevelOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    // Same keys and item as from the extended table; a change to advancedSignalLevelMenu therefore
    // shows in both places.
    openPopup(m_pSoftkeyManager, &advancedSignalLevelMenu, area->signalLevel, 0, focusedMenu);
    if (!area->signalLevel)
        return;
    // The summary opens this list directly, so the step for the extended settings is left out of
    // the breadcrumb.
    area->signalLevel->setBreadcrumb({STR_TRIGGER_SETUP, STR_TRIGGER_SIGNAL_LEVEL});
    area->signalLevel->show();
}

void MenuManager::onExternalTriggerEdgeOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    // The keys come from SUMMARY_EDGE_TABLE, not from the edge keys of the extended table, so the
    // choice goes to the external edge receiver.
    openPopup(m_pSoftkeyManager, &triggerExternalEdgeSetupMenu, area->externalEdge, 0, focusedMenu);
    if (area->externalEdge)
        area->externalEdge->show();
}

void MenuManager::onTriggerTimerSettingOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    openPopup(m_pSoftkeyManager, &triggerTimerSetupMenu, area->timer, focusedMenu, -1);
    if (area->timer)
        area->timer->show();
}

void MenuManager::onTriggerDelaySettingOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    openPopup(m_pSoftkeyManager, &triggerDelaySetupMenu, area->summaryDelay, 0, focusedMenu);
    if (!area->summaryDelay)
        return;
    // The delay type can also be changed through the extended table, and this item is not told
    // about it. Reading the row before show() keeps the summary's list in step.
    area->summaryDelay->onSetActiveRow(delayIndex(TriggerSettings::TRIGGER_EVENT_LAYER));
    area->summaryDelay->show();
}

void MenuManager::onTriggerHoldoffSettingOverlay(int focusedMenu)
{
    TriggerMenus* area = TriggerMenus::of(this);
    // The holdoff list has no provider of its own; the general empty page is passed directly.
    openPopup(m_pSoftkeyManager, &emptySoftkeyMenu, area->summaryHoldoff, 0, focusedMenu);
    if (!area->summaryHoldoff)
        return;
    // Same reason as for the delay: only the Holdoff item of the trigger event menu follows
    // holdoffTypeChanged.
    area->summaryHoldoff->onSetActiveRow(holdoffIndex());
    area->summaryHoldoff->show();
}

} // namespace Kestrune
