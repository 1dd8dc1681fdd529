// The memory setup area of the menu manager: Memory Setup over the memory
// overview, Manage Records over the record grid with its Copy and Delete
// menus, and the questions before records are deleted.

#include "MenuManager.h"

#include "MainScreen.h"
#include "MemoryMenuTables.h"
#include "PromptEvent.h"
#include "RowMenus.h"
#include "SoftkeyShowCatalogGridItem.h"
#include "SoftkeyShowCatalogItem.h"
#include "SoftkeyShowRadiolistItem.h"
#include "adapters/MemorySetupAdapter.h"
#include "adapters/MemorySetupGridAdapter.h"
#include "language/Language.h"
#include "setup/MemorySetupOperation.h"

namespace Kestrune {

// Store Results To and Manage Records open lists.
MenuManager::MENU MenuManager::memorySetupMenu(int)
{
    MenuManager* manager = instance();
    MemorySetupOperation* pMemory = MemorySetupOperation::instance();
    if (manager == nullptr || pMemory == nullptr)
        return nullptr;
    // This is the cached menu itself, not a copy, so items placed in it are still there on the
    // next call.
    MENU keys = manager->menu(MEMORY_SETUP_MENU_TABLE);
    // One test covers both keys because they are placed together. On the first call position 4 is
    // blank and both items are made; later calls find the item and leave the menu alone.
    if (!keys->at(MANAGE_RECORDS_KEY).item) {
        placeItem(keys, STORE_RESULTS_TO_KEY,
                  QSharedPointer<SoftkeyShowRadiolistItem>::create(
                      STR_SK_STORE_RESULTS_TO, pMemory->instSetupStoreModel(), 0, &emptySoftkeyMenu,
                      QVector<INTERNATIONAL_STRING>{STR_MEMORY_SETUP, STR_STORE}, QString(), -1));
        placeItem(keys, MANAGE_RECORDS_KEY,
                  QSharedPointer<SoftkeyShowCatalogGridItem>::create(
                      STR_SK_MANAGE_RECORDS, pMemory->manageRecordsModel(), &instrumentSetupManageRecordsMenu,
                      QVector<INTERNATIONAL_STRING>{STR_MEMORY_SETUP, STR_MANAGE_RECORDS}, -1,
                      CustomWidget::SELECT_ROW));
    }
    return keys;
}

// Edit Comment opens the keyboard over the record's comment.
MenuManager::MENU MenuManager::instrumentSetupManageRecordsMenu(int)
{
    MenuManager* manager = instance();
    MemorySetupOperation* pMemory = MemorySetupOperation::instance();
    if (manager == nullptr || pMemory == nullptr)
        return nullptr;
    // This provider can run many times, and the unique connection keeps one Edit Comment press
    // from opening the keyboard once per run. The overload with an adapter is chosen so that the
    // keyboard knows where to hand the edited text.
    connect(pMemory->manageRecordsModel(), &MemorySetupGridAdapter::editCommentRequested, manager,
            qOverload<QString, QString, ModelAdapterBase*>(&MenuManager::onKeyboardRequested), Qt::UniqueConnection);
    return manager->menu(MANAGE_RECORDS_MENU_TABLE);
}

MenuManager::MENU MenuManager::copyRecordsMenuFactory(int)
{
    return tableMenu(COPY_RECORDS_MENU_TABLE);
}

MenuManager::MENU MenuManager::deleteRecordsMenuFactory(int)
{
    return tableMenu(DELETE_RECORDS_MENU_TABLE);
}

// The row is ignored: the question offers the same Yes and No whichever record is selected.
MenuManager::MENU MenuManager::messageBoxDeleteRecordMenu(int)
{
    return tableMenu(DELETE_RECORD_CONFIRM_MENU_TABLE);
}

MenuManager::MENU MenuManager::messageBoxDeleteAllRecordMenu(int)
{
    return tableMenu(DELETE_ALL_RECORDS_CONFIRM_MENU_TABLE);
}

// Makes the Memory Setup item once; a repeated call returns early because the item exists. Without
// a memory operation nothing is made, and showMemorySetup then falls back to the empty menu.
void MenuManager::intializeMemorySettings()
{
    MemorySetupOperation* pMemory = MemorySetupOperation::instance();
    if (pMemory == nullptr || m_pMemorySetupItem)
        return;
    MemorySetupAdapter* pOverview = pMemory->instrumentSetupModel();
    // The overview's entry index is read here, once, when the item is created.
    m_pMemorySetupItem = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_MEMORY_SETUP, pOverview, 0, &memorySetupMenu, QVector<INTERNATIONAL_STRING>{STR_MEMORY_SETUP},
        pOverview->screenEntryIndex());
    // Only the signal overload that carries a prompt text leads to the question. The overload
    // without arguments is the Yes answer, so emitting it doesn't open the question again.
    connect(this, qOverload<QString>(&MenuManager::deleteRecordRequested), this,
            qOverload<QString>(&MenuManager::onDeleteRecordRequested), Qt::UniqueConnection);
    connect(this, qOverload<QString>(&MenuManager::deleteAllRecordsRequested), this,
            qOverload<QString>(&MenuManager::onDeleteAllRecordRequested), Qt::UniqueConnection);
}

// Reuses the item made by intializeMemorySettings for each showing. It is handed to the softkey
// manager with its menu provider before it is set up and shown.
void MenuManager::showMemorySetup()
{
    if (!m_pMemorySetupItem) {
        showEmptyRoot();
        return;
    }
    m_pSoftkeyManager->addFocusableMenuItem(&memorySetupMenu, m_pMemorySetupItem, 0, -1, -1);
    m_pMemorySetupItem->setupHardButton(m_pSoftkeyManager);
    m_pMemorySetupItem->setStylesheet();
    m_pMemorySetupItem->show();
}

// Passes the provider function rather than a finished menu; the provider takes the menu from the
// table when it is called.
void MenuManager::onCopyRecords(KeyIndexes const&)
{
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&copyRecordsMenuFactory, 0, -1);
}

void MenuManager::onDeleteRecords(KeyIndexes const&)
{
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&deleteRecordsMenuFactory, 0, -1);
}

// Entry for a key press, which brings no text: it translates the standard question and continues
// in the QString overload, so both ways of asking share one path.
void MenuManager::onDeleteRecordRequested(KeyIndexes const&)
{
    onDeleteRecordRequested(language::translateToString(STR_DELETE_RECORDS_CONFIRM));
}

void MenuManager::onDeleteAllRecordRequested(KeyIndexes const&)
{
    onDeleteAllRecordRequested(language::translateToString(STR_DELETE_ALL_RECORDS_CONFIRM));
}

// Posts the question and puts its Yes and No keys on the open item. Nothing is deleted yet: Yes
// leads to onDeleteRecordConfirmSelected, No to onMessageConfirmationNoSelected.
void MenuManager::onDeleteRecordRequested(QString prompt)
{
    PromptEvent::postPrompt(prompt, 0);
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&messageBoxDeleteRecordMenu, 0, -1);
}

// Same course as for a single record, but its Yes key leads to onDeleteAllRecordConfirmSelected.
void MenuManager::onDeleteAllRecordRequested(QString prompt)
{
    PromptEvent::postPrompt(prompt, 0);
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&messageBoxDeleteAllRecordMenu, 0, -1);
}

// The manager deletes nothing itself, it only announces the answer. The signal goes out before the
// step back, so directly connected receivers act while the record screen is still in place.
void MenuManager::onDeleteRecordConfirmSelected()
{
    emit deleteRecordRequested();
    if (MainScreen* screen = MainScreen::instance())
        screen->onBack();
}

// Keeps the same order as the single delete: announce first, then go back.
void MenuManager::onDeleteAllRecordConfirmSelected()
{
    emit deleteAllRecordsRequested();
    if (MainScreen* screen = MainScreen::instance())
        screen->onBack();
}

void MenuManager::onMessageConfirmationNoSelected()
{
    if (MainScreen* screen = MainScreen::instance())
        screen->onBack();
    PromptEvent::clearPrompt();
}

} // namespace Kestrune
