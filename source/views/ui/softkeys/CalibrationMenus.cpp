// The calibration adjustment area of the menu manager: the passcode entry,
// the calibration selection, store management with its questions, the
// certified-stores adjustment with the go-to-step grid, and the factory
// settings with the model downgrade.

#include "MenuManager.h"

#include "CalibrationMenuTables.h"
#include "MainScreen.h"
#include "MenuBuilder.h"
#include "PromptEvent.h"
#include "RowMenus.h"
#include "SoftkeySelectItem.h"
#include "SoftkeyShowCatalogGridItem.h"
#include "SoftkeyShowCatalogItem.h"
#include "primary/AdjustOperation.h"
#include "setup/CalibrationAdapters.h"
#include "setup/GlobalSetupAdapters.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"

namespace Kestrune {

namespace {

constexpr int MANAGE_STORES_WIDTH = 350;
// The go-to-step grid opens on the current step, below the two rows that ask.
constexpr int GOTO_STEP_ROW_INDEX = 2;
// Counted from zero, so 4 is key 5, the position CERTIFIED_ADJUSTMENT_ROWS leaves blank.
constexpr int GO_TO_STEP_KEY = 4;

// Indexed by the row of the calibration selection list: row 0 offers the active stores, rows 1 to
// 3 only Exit.
constexpr std::array<MenuTable const*, 4> CALIBRATION_SELECTION_ROWS = {
    &CALIBRATION_ACTIVE_STORE_MENU_TABLE, &CALIBRATION_EXIT_ADJUST_MENU_TABLE, &CALIBRATION_EXIT_ADJUST_MENU_TABLE,
    &CALIBRATION_EXIT_ADJUST_MENU_TABLE};
// Row 0 has no table of its own. The null entry keeps rows 1 to 3 lined up with model, correction
// and colour scheme.
constexpr std::array<MenuTable const*, 4> FACTORY_SETTINGS_ROWS = {
    nullptr, &FACTORY_MODEL_MENU_TABLE, &FACTORY_CORRECTION_MENU_TABLE, &FACTORY_COLOR_SCHEME_MENU_TABLE};

// Leaves the topmost question or popup. The prompt is cleared even when there is no main screen to
// go back on.
void backAndClearPrompt()
{
    if (MainScreen* screen = MainScreen::instance())
        screen->onBack();
    PromptEvent::clearPrompt();
}

} // namespace

// Under the calibration summary: key 5 asks for the passcode.
MenuManager::MENU MenuManager::calibrationAdjustmentMenu(int)
{
    MenuManager* manager = instance();
    if (manager == nullptr)
        return nullptr;
    if (manager->m_pCalibrationAdjustmentMenu)
        return manager->m_pCalibrationAdjustmentMenu;
    // The empty menu returned here is not stored in m_pCalibrationAdjustmentMenu, so a later call,
    // once the setup operation exists, still builds the real one.
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    if (pSetup == nullptr)
        return manager->menu(EMPTY_MENU_TABLE);
    AdjustPasscodeAdapter* pPasscode = pSetup->adjustPasscodeModel();
    auto passcode = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_ENTER_PASSCODE_KEY, pPasscode, -1, &emptySoftkeyMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_CALIBRATION_ADJUST, STR_ENTER_PASSCODE}, -1);
    connect(passcode.data(), &SoftkeyItemBase::selectedItem, pPasscode, &AdjustPasscodeAdapter::onSelectedItem);
    MenuBuilder builder;
    // Four blank keys push the passcode item to the fifth position.
    for (int i = 0; i < 4; ++i)
        builder.addMenu();
    builder.addMenu(passcode);
    manager->m_pCalibrationAdjustmentMenu = builder.menu();
    return manager->m_pCalibrationAdjustmentMenu;
}

MenuManager::MENU MenuManager::calibrationSelectionMenu(int row)
{
    return rowMenu(CALIBRATION_SELECTION_ROWS, row, __func__);
}

// The list of stores needs no keys of its own; choosing a row raises a signal that opens the clear
// or copy question.
MenuManager::MENU MenuManager::manageCalStoresMenu(int)
{
    return tableMenu(EMPTY_MENU_TABLE);
}

MenuManager::MENU MenuManager::clearCertifiedStoresSelectMenu(int)
{
    return tableMenu(CLEAR_CERTIFIED_STORES_MENU_TABLE);
}

MenuManager::MENU MenuManager::copyCertifiedStoresSelectMenu(int)
{
    return tableMenu(COPY_CERTIFIED_STORES_MENU_TABLE);
}

MenuManager::MENU MenuManager::gotoStepGridViewMenu(int)
{
    return tableMenu(GOTO_STEP_GRID_MENU_TABLE);
}

MenuManager::MENU MenuManager::adjustStepSelectConfirmMenu(int)
{
    return tableMenu(ADJUST_STEP_CONFIRM_MENU_TABLE);
}

MenuManager::MENU MenuManager::downgradeModelMenuFactory(int)
{
    return tableMenu(DOWNGRADE_MODEL_MENU_TABLE);
}

// Key 5 opens the grid of the adjustment's steps.
MenuManager::MENU MenuManager::certifiedStoresAdjustmentMenu(int)
{
    MenuManager* manager = instance();
    AdjustOperation* pAdjust = AdjustOperation::instance();
    if (manager == nullptr || pAdjust == nullptr)
        return nullptr;
    MENU keys = manager->menu(CERTIFIED_STORES_ADJUSTMENT_MENU_TABLE);
    // The item is made and placed only once, on the first call with both objects present. This
    // relies on menu() handing back the same key set for this table on later calls; with a fresh
    // set, key 5 would be blank.
    if (!manager->m_pGotoStepItem) {
        AdjustmentGotoStepAdapter* pSteps = pAdjust->adjustmentGotoStepModel();
        manager->m_pGotoStepItem = QSharedPointer<SoftkeyShowCatalogGridItem>::create(
            STR_SK_GO_TO_STEP, pSteps, &gotoStepGridViewMenu,
            QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_CALIBRATION, STR_ADJUSTMENT, STR_GO_TO_STEP},
            GOTO_STEP_ROW_INDEX, CustomWidget::SELECT_ROW);
        // The two links run in opposite directions: the model tells the grid which row can take
        // the focus, and the grid reports the chosen item back to the model.
        connect(pSteps, &AdjustmentGotoStepAdapter::setFocusableRowIndex, manager->m_pGotoStepItem.data(),
                &SoftkeyShowCatalogGridItem::onSetFocusableRowIndex);
        connect(manager->m_pGotoStepItem.data(), &SoftkeyItemBase::selectedItem, pSteps,
                &AdjustmentGotoStepAdapter::onSelectedItem);
        placeItem(keys, GO_TO_STEP_KEY, manager->m_pGotoStepItem);
    }
    return keys;
}

// Made on first use with a label but neither receiver nor method, and then kept, so callers share
// one item.
QSharedPointer<SoftkeyItemBase> MenuManager::certifiedAdjustmentItem()
{
    if (!m_pCertifiedAdjustmentItem)
        m_pCertifiedAdjustmentItem = QSharedPointer<SoftkeySelectItem>::create(STR_ADJUSTMENT, nullptr, nullptr);
    return m_pCertifiedAdjustmentItem;
}

// The 6130A key asks first (the downgrade cannot be undone); the other keys
// follow the adapter's values.
MenuManager::MENU MenuManager::factorySettingsMenu(int row)
{
    MenuManager* manager = instance();
    AdjustOperation* pAdjust = AdjustOperation::instance();
    // This runs whenever the menu is asked for, so the links use Qt::UniqueConnection; without it
    // a second visit would deliver a signal twice. Asking again also picks up a screen, setup
    // operation or look-and-feel object that did not exist the time before.
    if (manager != nullptr && pAdjust != nullptr) {
        CalibrationFactorySettingsAdapter* pFactory = pAdjust->calibrationFactorySettingsModel();
        if (MainScreen* screen = MainScreen::instance()) {
            connect(manager, &MenuManager::downgradeModel, screen, &MainScreen::onDowngradeModel,
                    Qt::UniqueConnection);
            connect(manager, &MenuManager::hideDowngradeModelMessage, screen, &MainScreen::onHideDowngradeMessage,
                    Qt::UniqueConnection);
        }
        if (GlobalSetupOperation* pSetup = GlobalSetupOperation::instance())
            connect(pSetup, &GlobalSetupOperation::updateModelNumber, pFactory,
                    &CalibrationFactorySettingsAdapter::onUpdateModelNumber, Qt::UniqueConnection);
        if (LookAndFeel* pLook = LookAndFeel::m_pInstance)
            connect(pLook, &LookAndFeel::colorSchemeChanged, pFactory,
                    &CalibrationFactorySettingsAdapter::onUpdateColorScheme, Qt::UniqueConnection);
    }
    return rowMenu(FACTORY_SETTINGS_ROWS, row, __func__);
}

// Creates the catalog items and links the adapters to this manager. The selection item doubles as
// the "done" mark: with it set, the call returns at once, and without an adjust operation nothing
// is set, so the call can be repeated later.
void MenuManager::initializeCalibrationSettings()
{
    AdjustOperation* pAdjust = AdjustOperation::instance();
    if (pAdjust == nullptr || m_pCalibrationSelectionItem)
        return;
    CalibrationSelectionAdapter* pSelection = pAdjust->calibrationSelectionModel();
    CalibrationManageStoresAdapter* pStores = pAdjust->calibrationManageStoresModel();
    AdjustmentGotoStepAdapter* pSteps = pAdjust->adjustmentGotoStepModel();
    m_pCalibrationSelectionItem = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_CALIBRATION, pSelection, -1, &emptySoftkeyMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_CALIBRATION}, -1);
    m_pManageStoresItem = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_MANAGE_CAL_STORES, pStores, -1, &manageCalStoresMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_CALIBRATION, STR_MANAGE_CAL_STORES}, -1);
    m_pFactorySettingsItem = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_FACTORY_PROMPT, pAdjust->calibrationFactorySettingsModel(), -1, &factorySettingsMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_CALIBRATION, STR_FACTORY_PROMPT}, -1);

    // The setup operation has to exist by now, since the guard above turns away a second call that
    // could add this link. It is the way in: the passcode model's request opens the calibration
    // selection.
    if (GlobalSetupOperation* pSetup = GlobalSetupOperation::instance())
        connect(pSetup->adjustPasscodeModel(), &AdjustPasscodeAdapter::calibrationSelectOptionRequested, this,
                &MenuManager::onCalibrationSelectOptionRequested, Qt::UniqueConnection);
    connect(pSelection, &CalibrationSelectionAdapter::calibrationManageStoresSelected, this,
            &MenuManager::onCalibrationManageStoresSettings, Qt::UniqueConnection);
    connect(pSelection, &CalibrationSelectionAdapter::factorySettingsSelected, this,
            &MenuManager::onCalibrationFactorySettings, Qt::UniqueConnection);
    connect(pSelection, &CalibrationSelectionAdapter::certifiedStoresAdjustmentSelected, this,
            &MenuManager::certifiedStoresAdjustmentSelected, Qt::UniqueConnection);
    connect(pStores, &CalibrationManageStoresAdapter::clearCertifiedStoresSelected, this,
            &MenuManager::onClearCertifiedStoresSelected, Qt::UniqueConnection);
    connect(pStores, &CalibrationManageStoresAdapter::copyCertifiedStoresSelected, this,
            &MenuManager::onCopyCertifiedStoresSelected, Qt::UniqueConnection);
    // Both the store list and, below, the step grid report a moved selection to the same slot,
    // which takes one step back and clears the prompt.
    connect(pStores, &CalibrationManageStoresAdapter::rowSelectionChanged, this,
            &MenuManager::onRowSelectionChanged, Qt::UniqueConnection);
    connect(pSteps, &AdjustmentGotoStepAdapter::rowSelectionChanged, this, &MenuManager::onRowSelectionChanged,
            Qt::UniqueConnection);
    connect(pSteps, &AdjustmentGotoStepAdapter::selectAdjustStepConfirmation, this,
            &MenuManager::onSelectAdjustStepConfirmation, Qt::UniqueConnection);
    connect(pSteps, &AdjustmentGotoStepAdapter::adjustmentStepGoBack, this, &MenuManager::onAdjustmentStepGoBack,
            Qt::UniqueConnection);
}

// Reached from the passcode model. The item is registered with its key provider first, then
// prepared and shown last; the calls do nothing until initializeCalibrationSettings() has made the
// item.
void MenuManager::onCalibrationSelectOptionRequested()
{
    if (!m_pCalibrationSelectionItem)
        return;
    m_pSoftkeyManager->addFocusableMenuItem(&calibrationSelectionMenu, m_pCalibrationSelectionItem, 0, -1, -1);
    m_pCalibrationSelectionItem->setupHardButton(m_pSoftkeyManager);
    m_pCalibrationSelectionItem->onStopEditing();
    m_pCalibrationSelectionItem->show();
}

void MenuManager::onCalibrationManageStoresSettings(int focusedMenu)
{
    if (!m_pManageStoresItem)
        return;
    m_pSoftkeyManager->addFocusableMenuItem(&manageCalStoresMenu, m_pManageStoresItem, 0, focusedMenu, -1);
    m_pManageStoresItem->setupHardButton(m_pSoftkeyManager);
    // The width is set before show(), so the list opens with it.
    m_pManageStoresItem->setHorizontalWidth(MANAGE_STORES_WIDTH);
    m_pManageStoresItem->show();
}

void MenuManager::onCalibrationFactorySettings(int focusedMenu)
{
    if (!m_pFactorySettingsItem)
        return;
    m_pSoftkeyManager->addFocusableMenuItem(&factorySettingsMenu, m_pFactorySettingsItem, 0, focusedMenu, -1);
    m_pFactorySettingsItem->setupHardButton(m_pSoftkeyManager);
    m_pFactorySettingsItem->onStopEditing();
    m_pFactorySettingsItem->show();
}

// Puts the question's keys over the store list that is already open instead of showing a new item.
// Yes goes to the adjust operation directly, No comes back to onClearCertifiedStoresReject().
void MenuManager::onClearCertifiedStoresSelected(int)
{
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&clearCertifiedStoresSelectMenu, 0, -1);
}

void MenuManager::onCopyCertifiedStoresSelected(int)
{
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&copyCertifiedStoresSelectMenu, 0, -1);
}

// Answers No for the copy question as well, because both tables name this slot.
void MenuManager::onClearCertifiedStoresReject()
{
    backAndClearPrompt();
}

void MenuManager::onRowSelectionChanged()
{
    backAndClearPrompt();
}

void MenuManager::onSelectAdjustStepConfirmation(int)
{
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&adjustStepSelectConfirmMenu, 0, -1);
}

// Yes leaves the question and the grid.
void MenuManager::onAdjustmentStepConfirm()
{
    // The step is read from the grid's model and set before anything closes. Then the first
    // onBack() leaves the question and the second the grid. Without an adjust operation no step is
    // set, but the screens still close.
    AdjustOperation* pAdjust = AdjustOperation::instance();
    if (pAdjust != nullptr)
        pAdjust->setStep(pAdjust->adjustmentGotoStepModel()->activeStepId());
    if (MainScreen* screen = MainScreen::instance()) {
        screen->onBack();
        screen->onBack();
    }
    PromptEvent::clearPrompt();
}

// One step back only, so the grid stays open for another choice, unlike after Yes.
void MenuManager::onAdjustmentStepReject()
{
    backAndClearPrompt();
}

void MenuManager::onAdjustmentStepGoBack()
{
    backAndClearPrompt();
}

// Only asks. The signal reaches MainScreen::onDowngradeModel through the link made in
// factorySettingsMenu(), and the model stays as it is until onDowngradeModelConfirm().
void MenuManager::onDowngradeModel(KeyIndexes const&)
{
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&downgradeModelMenuFactory, 0, -1);
    emit downgradeModel();
}

// The model is set first, then the question closes and the message is hidden. Without a setup
// operation the model is left alone, yet the question still closes.
void MenuManager::onDowngradeModelConfirm()
{
    if (GlobalSetupOperation* pSetup = GlobalSetupOperation::instance())
        pSetup->setModel(Capabilities::MODEL_6130A);
    backAndClearPrompt();
    emit hideDowngradeModelMessage();
}

// Both answers must emit hideDowngradeModelMessage(), since closing the question and hiding the
// main screen's message are separate steps.
void MenuManager::onDowngradeModelReject()
{
    backAndClearPrompt();
    emit hideDowngradeModelMessage();
}

} // namespace Kestrune
