// The diagnostics area of the menu manager: the diagnostics and interface
// tests, the factory passcode and factory-only lists, the run menus and the
// follow-up menus at the end of a run.

#include "MenuManager.h"

#include "MainScreen.h"
#include "RowMenus.h"
#include "SelfTestMenuTables.h"
#include "SoftkeyShowCatalogGridItem.h"
#include "SoftkeyShowCatalogItem.h"
#include "SoftkeyShowPathwayPopupItem.h"
#include "UiEditManager.h"
#include "primary/SelfTestOperation.h"
#include "setup/SelfTestAdapters.h"

namespace Kestrune {

namespace {

// These two widths apply to the lists passed through setTwoColumns, the diagnostics list and the
// factory run list. Together they take 480, while the three failure columns below take 60 + 300 +
// 90 = 450.
constexpr int NAME_COLUMN_WIDTH = 130;
constexpr int VALUE_COLUMN_WIDTH = 350;
// The array index is the column number. The resize loop in initializeSelfTestSettings takes its
// bound from the array, so a fourth width added here would resize column 3 with no other change.
constexpr std::array<int, 3> FAILURE_COLUMN_WIDTHS = {60, 300, 90};

// The position in this array is the row of the factory-only list, so the order here has to follow
// the order of the rows. The first entry also serves the rows beyond the fourth.
constexpr std::array<MenuTable const*, 4> FACTORY_ONLY_ROWS = {
    &SELF_TEST_LIMITS_MENU_TABLE, &SELF_TEST_RUN_TO_FAIL_MENU_TABLE, &SELF_TEST_LOOPS_MENU_TABLE,
    &SELF_TEST_SAVE_TO_USB_MENU_TABLE};

void setTwoColumns(SoftkeyShowCatalogItem& item)
{
    item.resizeColumn(0, NAME_COLUMN_WIDTH);
    item.resizeColumn(1, VALUE_COLUMN_WIDTH);
    item.setStylesheet();
}

} // namespace

// The row argument is ignored, since one table serves the whole list. As a static member the
// function can be handed over by address as a menu provider, both to the catalog item and to the
// softkey manager, and isMenuEqual can later compare against that address.
MenuManager::MENU MenuManager::diagnosticsSettingsMenu(int)
{
    return tableMenu(DIAGNOSTICS_MENU_TABLE);
}

MenuManager::MENU MenuManager::interfaceTestMenu(int)
{
    return tableMenu(INTERFACE_TEST_MENU_TABLE);
}

MenuManager::MENU MenuManager::runSelfTestMenu(int)
{
    return tableMenu(RUN_SELF_TEST_MENU_TABLE);
}

MenuManager::MENU MenuManager::selfRunTestFailureListMenu(int)
{
    return tableMenu(SELF_TEST_FAILURE_LIST_MENU_TABLE);
}

MenuManager::MENU MenuManager::selfTestWithFailuresMenu(int)
{
    // A static provider has no this pointer, so the failures item is reached through the manager
    // instance. Without a manager the result is a null menu.
    MenuManager* manager = instance();
    return manager != nullptr
               ? manager->withFailuresKey(SELF_TEST_WITH_FAILURES_MENU_TABLE, LIST_FAILURES_KEY_AFTER_CUSTOMER_RUN)
               : nullptr;
}

MenuManager::MENU MenuManager::selfTestWithFailuresFactoryMenu(int)
{
    // The calls nest from the inside out: withFailuresKey fetches the table's menu and places the
    // failures key, then withPathwayKey places the Pathway key in that same menu. The failures key
    // has its own position here, different in name from the one used after a customer run.
    MenuManager* manager = instance();
    return manager != nullptr ? manager->withPathwayKey(manager->withFailuresKey(
                                    SELF_TEST_WITH_FAILURES_FACTORY_MENU_TABLE, LIST_FAILURES_KEY_AFTER_FACTORY_RUN))
                              : nullptr;
}

MenuManager::MENU MenuManager::selfRunTestFactoryModeMenu(int)
{
    MenuManager* manager = instance();
    return manager != nullptr ? manager->withPathwayKey(manager->menu(SELF_TEST_FACTORY_MODE_MENU_TABLE)) : nullptr;
}

// Rows past the list's last give its first row's keys.
MenuManager::MENU MenuManager::selfTestFactoryOnlyMenu(int row)
{
    MenuManager* manager = instance();
    // With four entries, row 2 gives the loops table and row 6 falls back to row 0, the limits
    // table. A negative row goes to rowMenu unchanged, and its keys are returned without the
    // Pathway key.
    MENU keys = rowMenu(FACTORY_ONLY_ROWS, row >= int(FACTORY_ONLY_ROWS.size()) ? 0 : row, __func__);
    return manager != nullptr && row >= 0 ? manager->withPathwayKey(keys) : keys;
}

MenuManager::MENU MenuManager::selftestPathwayModeMenu(int)
{
    return tableMenu(SELF_TEST_PATHWAY_MENU_TABLE);
}

// The Pathway key, one item placed in every factory menu.
MenuManager::MENU MenuManager::withPathwayKey(MENU const& keys)
{
    // The item comes from initializeSelfTestSettings, so that has to run before this menu can
    // carry a working Pathway key.
    placeItem(keys, PATHWAY_KEY, m_pPathwayItem);
    return keys;
}

// The failure list's key, one item placed in both menus that offer it.
MenuManager::MENU MenuManager::withFailuresKey(MenuTable const& table, int key)
{
    MENU keys = menu(table);
    placeItem(keys, key, m_pFailuresItem);
    return keys;
}

// Creates the diagnostics and self test items and wires the adapters to the run. Without a
// SelfTestOperation nothing is made, so a later call can still do the work. Once
// m_pDiagnosticsItem is set the whole set counts as made, and further calls return at once.
void MenuManager::initializeSelfTestSettings()
{
    SelfTestOperation* pSelfTest = SelfTestOperation::instance();
    if (pSelfTest == nullptr || m_pDiagnosticsItem)
        return;
    DiagnosticsSettingsAdapter* pDiagnostics = pSelfTest->diagnosticsSettingsModel();
    SelfFactoryRunTestAdapter* pFactoryRun = pSelfTest->selfRunTestFactoryModel();

    m_pDiagnosticsItem = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_DIAGNOSTICS, pDiagnostics, -1, &diagnosticsSettingsMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_DIAGNOSTICS}, -1);
    setTwoColumns(*m_pDiagnosticsItem);
    connect(m_pDiagnosticsItem.data(), &SoftkeyItemBase::buttonAttached, pDiagnostics,
            &DiagnosticsSettingsAdapter::onButtonAttached);
    // The passcode screen opens with emptySoftkeyMenu. The way on to the factory list is not a key
    // but the adapter's enterSelfTestFactoryOnlyMode signal, connected at the end of this method.
    m_pSelfTestPasswordItem = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_FACTORY_ONLY, pSelfTest->selfTestPasswordSettingsModel(), -1, &emptySoftkeyMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_DIAGNOSTICS, STR_ENTER_PASSCODE}, -1);
    m_pSelfTestFactoryItem = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_SELFTEST, pSelfTest->selfTestFactoryOnlyAdapterModel(), -1, &selfTestFactoryOnlyMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_DIAGNOSTICS, STR_SELFTEST}, -1);
    // The pathway adapter and the factory run adapter can both move the active row of the
    // factory-only list. The item is the receiver, so it must have been created before these two
    // connections are made.
    connect(pSelfTest->selfTestPathwayTestsModel(), &SelfTestPathwayAdapter::setActiveFactoryItem,
            m_pSelfTestFactoryItem.data(), &SoftkeyShowCatalogItem::onSetCurrentActiveRow);
    connect(pFactoryRun, &SelfFactoryRunTestAdapter::setActiveFactoryItem, m_pSelfTestFactoryItem.data(),
            &SoftkeyShowCatalogItem::onSetCurrentActiveRow);
    // This item has the same label and path as the factory-only item above, but it shows the run
    // model and uses the run menu. onStartSelfTest opens this one, while
    // onEnterSelfTestFactoryOnlyMode opens the other.
    m_pSelfRunTestFactoryItem = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_SELFTEST, pFactoryRun, -1, &runSelfTestMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_DIAGNOSTICS, STR_SELFTEST}, -1);
    setTwoColumns(*m_pSelfRunTestFactoryItem);
    m_pFailuresItem = QSharedPointer<SoftkeyShowCatalogGridItem>::create(
        STR_SK_LIST_FAILURES, pSelfTest->selfRunTestFailuresModel(), &selfRunTestFailureListMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_DIAGNOSTICS, STR_FAILURES}, 0,
        CustomWidget::SELECT_ROW);
    m_pPathwayItem = QSharedPointer<SoftkeyShowPathwayPopupItem>::create(
        STR_SK_PATHWAY, pSelfTest->selfTestPathwayTestsModel(), -1, &selftestPathwayModeMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_DIAGNOSTICS, STR_SELFTEST, STR_PATHWAY}, -1);
    for (int column = 0; column < int(FAILURE_COLUMN_WIDTHS.size()); ++column)
        m_pFailuresItem->resizeColumn(column, FAILURE_COLUMN_WIDTHS.at(std::size_t(column)));

    // The progress of a run reaches each list once, however many menus
    // hold a Selftest or Run Test key.
    connect(pSelfTest, &SelfTestOperation::selfTestPointInfoChanged, pDiagnostics,
            &DiagnosticsSettingsAdapter::onTestPointInfoChanged, Qt::UniqueConnection);
    connect(pSelfTest, &SelfTestOperation::selfTestStatusChanged, pDiagnostics,
            &DiagnosticsSettingsAdapter::onTestInfoChanged, Qt::UniqueConnection);
    connect(pSelfTest, &SelfTestOperation::selfTestPointInfoChanged, pFactoryRun,
            &SelfFactoryRunTestAdapter::onSelfTestPointInfoChanged, Qt::UniqueConnection);
    connect(pSelfTest, &SelfTestOperation::selfTestStatusChanged, pFactoryRun,
            &SelfFactoryRunTestAdapter::onTestInfoChanged, Qt::UniqueConnection);
    // The main screen has to exist by now for its test key to reach the operation, because later
    // calls return at the top and do not come back to this connection.
    if (MainScreen* screen = MainScreen::instance())
        connect(screen, &MainScreen::selfTestKeyChanged, pSelfTest, &SelfTestOperation::onTestKeyChanged,
                Qt::UniqueConnection);

    // Both lists start their runs through the same slot. The flag carried by the signal tells
    // onStartSelfTest which kind of run it is.
    connect(pDiagnostics, &DiagnosticsSettingsAdapter::startSelfTest, this, &MenuManager::onStartSelfTest,
            Qt::UniqueConnection);
    connect(pFactoryRun, &SelfFactoryRunTestAdapter::startSelfTest, this, &MenuManager::onStartSelfTest,
            Qt::UniqueConnection);
    connect(pSelfTest->selfTestPasswordSettingsModel(), &SelfTestPasswordAdapter::enterSelfTestFactoryOnlyMode, this,
            &MenuManager::onEnterSelfTestFactoryOnlyMode, Qt::UniqueConnection);
    connect(pSelfTest, &SelfTestOperation::backRequestedFromPathway, this, &MenuManager::onBackPathwayMode,
            Qt::UniqueConnection);
}

void MenuManager::onDiagnosticsSelected()
{
    if (!m_pDiagnosticsItem)
        return;
    // The history is reset before the new menu is added. In the other order the reset would also
    // cover the entry just added.
    m_pSoftkeyManager->resetMenuHistory();
    // Opening an item takes three steps in this order: register it with its menu provider, set up
    // its hard button, then show it. The other methods here that open an item follow the same
    // steps.
    m_pSoftkeyManager->addFocusableMenuItem(&diagnosticsSettingsMenu, m_pDiagnosticsItem, 0, -1, -1);
    m_pDiagnosticsItem->setupHardButton(m_pSoftkeyManager);
    m_pDiagnosticsItem->show();
}

void MenuManager::onInterfaceTest()
{
    // The item that is open stays open and just gets another menu, so there is no hard button to
    // set up and nothing to show.
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&interfaceTestMenu, 0, -1);
}

void MenuManager::onSelfTestFactoryOnlyPasswordMode()
{
    if (!m_pSelfTestPasswordItem)
        return;
    m_pSoftkeyManager->addFocusableMenuItem(&emptySoftkeyMenu, m_pSelfTestPasswordItem, 0, -1, -1);
    m_pSelfTestPasswordItem->setupHardButton(m_pSoftkeyManager);
    m_pSelfTestPasswordItem->show();
}

void MenuManager::onEnterSelfTestFactoryOnlyMode()
{
    if (!m_pSelfTestFactoryItem)
        return;
    // Edit mode is switched off before the factory list opens, so that the list does not start in
    // the edit state of the passcode entry.
    if (UiEditManager* edits = UiEditManager::instance())
        edits->onEditModeChanged(false);
    m_pSoftkeyManager->addFocusableMenuItem(&selfTestFactoryOnlyMenu, m_pSelfTestFactoryItem, 0, -1, -1);
    m_pSelfTestFactoryItem->setupHardButton(m_pSoftkeyManager);
    m_pSelfTestFactoryItem->show();
}

void MenuManager::onStartSelfTest(bool isFactory)
{
    // A customer run stays in the item already open and swaps its keys for the run menu. A factory
    // run opens an item of its own, which is why onRunSelfTestAborted steps back for the factory
    // case alone.
    if (!isFactory) {
        m_pSoftkeyManager->replaceMenuForOpenItem(0, &runSelfTestMenu);
        return;
    }
    if (!m_pSelfRunTestFactoryItem)
        return;
    m_pSoftkeyManager->addFocusableMenuItem(&runSelfTestMenu, m_pSelfRunTestFactoryItem, 0, -1, -1);
    m_pSelfRunTestFactoryItem->setupHardButton(m_pSoftkeyManager);
    m_pSelfRunTestFactoryItem->show();
}

// The menu that follows the run, then the answer to a remote self test.
void MenuManager::onRunSelfTestAborted(bool isFactory, bool hasFailures)
{
    // The two flags select one of four menus. A factory run without failures leads to
    // selfRunTestFactoryModeMenu, and a customer run without failures leads back to the plain
    // diagnostics keys.
    SoftkeyManager::FOCUSABLE_MENU_PROVIDER next =
        isFactory ? (hasFailures ? &selfTestWithFailuresFactoryMenu : &selfRunTestFactoryModeMenu)
                  : (hasFailures ? &selfTestWithFailuresMenu : &diagnosticsSettingsMenu);
    if (!isFactory) {
        m_pSoftkeyManager->replaceMenuForOpenItem(0, next);
    } else {
        // The factory run menu was added as a new entry, so it is left first. If the menu beneath
        // is already the wanted one, as after a repeated run started from it, that menu is
        // replaced in place. Adding it again would pile up one more level to go back through for
        // each run. Otherwise the follow-up menu is added as a new entry.
        m_pSoftkeyManager->onMenuBack();
        if (m_pSoftkeyManager->isMenuEqual(next)) {
            m_pSoftkeyManager->replaceMenuForOpenItem(0, next);
        } else if (m_pSelfRunTestFactoryItem) {
            m_pSoftkeyManager->addFocusableMenuItem(next, m_pSelfRunTestFactoryItem, 0, -1, -1);
            m_pSelfRunTestFactoryItem->setupHardButton(m_pSoftkeyManager);
            m_pSelfRunTestFactoryItem->show();
        }
    }
    // An aborted run, or one without steps, is no pass even without failures.
    SelfTestOperation const* pSelfTest = SelfTestOperation::instance();
    const bool hasPassed = pSelfTest != nullptr && pSelfTest->hasRunPassed();
    // The answer goes out after the menus have changed. It rests on hasRunPassed and not on the
    // hasFailures flag, and a missing operation counts as MR_FAILED. The code is stored in the
    // variant as a short.
    if (FunctionManager* pFunctions = FunctionManager::m_pInstance) {
        pFunctions->setOperationComplete(QVariant::fromValue<short>(hasPassed ? MR_OK : MR_FAILED),
                                         CommandAction::PENDING_SELF_TEST);
    }
}

void MenuManager::onBackPathwayMode()
{
    // The step back is taken just for the two follow-up menus of a factory run. With another menu
    // current the request is ignored, so it cannot close something unrelated.
    if (m_pSoftkeyManager->isMenuEqual(&selfTestWithFailuresFactoryMenu)
        || m_pSoftkeyManager->isMenuEqual(&selfRunTestFactoryModeMenu))
        m_pSoftkeyManager->onMenuBack();
}

} // namespace Kestrune
