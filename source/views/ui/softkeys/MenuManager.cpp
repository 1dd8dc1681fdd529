/*
 * Holds the softkey manager's menus and opens them on it. Static providers find the manager
 * through the main screen, then take table menus from a cache that builds each one on first
 * request. Function root menus come from FunctionMenus instead. The keyboard is one shared item
 * that serves each text request, with the adapter passed in at that time. initialize() has to run
 * before the keyboard can open, because requests are dropped while its item is missing.
 */
#include "MenuManager.h"

#include "CoreMenuTables.h"
#include "FunctionMenus.h"
#include "PromptEvent.h"
#include "QueuedType.h"
#include "ShuntMenus.h"
#include "MainScreen.h"
#include "ModelAdapterBase.h"
#include "PopupMenuTables.h"
#include "SoftkeySelectItem.h"
#include "SoftkeyShowKeyboardItem.h"
#include "ViewHooks.h"
#include "primary/AcquisitionSettings.h"
#include "primary/SelfTestOperation.h"

#include <QMap>
#include <QMetaType>

namespace Kestrune {
namespace {

// The remote self test opens the diagnostics popup through this hook.
const bool s_isHooked = ViewHooks::installInstance(
    ViewHooks::MENU_MANAGER, [] { return static_cast<QObject*>(MenuManager::instance()); });

} // namespace

MenuManager::MenuManager(SoftkeyManager* softkeyManager)
    : m_pSoftkeyManager(softkeyManager)
    , m_pFunctionMenus(std::make_unique<FunctionMenus>(softkeyManager))
{
    registerQueuedType<QMap<QString, QString>>("QMap<QString, QString>");
}

// Defined here because the header only forward declares FunctionMenus, and the unique_ptr needs
// the complete type to delete it.
MenuManager::~MenuManager() = default;

// Looked up through the main screen on each call, so it is null while there is no screen; the
// static providers check for that.
MenuManager* MenuManager::instance()
{
    MainScreen* screen = MainScreen::instance();
    return screen != nullptr ? screen->menuManager() : nullptr;
}

// The menu areas prebuild here, in their order, what their slots and
// adapters need before the first menu is shown, and connect their adapters'
// requests for further levels (the trigger area connects its own). The
// function menus follow the live operations, so they join once the
// instrument has powered on.
void MenuManager::initialize()
{
    intializeMemorySettings();
    initializeMathSetup();
    initializeEthernetSettings();
    initializeTriggerSettings();
    initializeKeyboardSettings();
    initializeCalibrationSettings();
    initializeSelfTestSettings();
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    // Without a function manager the areas above are set up, but the function menus are not.
    if (pFunctions == nullptr)
        return;
    // Connects signal to signal, so the request is passed on unchanged. The unique connection
    // keeps a repeated initialize() from relaying it twice.
    connect(pFunctions, &FunctionManager::certifiedStoresAdjustmentSelected, this,
            &MenuManager::certifiedStoresAdjustmentSelected, Qt::UniqueConnection);
    if (SelfTestOperation* pSelfTest = SelfTestOperation::instance())
        connect(pSelfTest, &SelfTestOperation::runSelfTestAborted, this, &MenuManager::onRunSelfTestAborted,
                Qt::UniqueConnection);
    m_pFunctionMenus->initialize();
}

// The cache is keyed by the table's address, so a table must outlive the manager, and two tables
// with equal rows get separate menus. Callers share the cached menu, and a change to its keys is
// seen by all later callers.
MenuManager::MENU MenuManager::menu(MenuTable const& table)
{
    // The lookup inserts a null entry, which is filled through this reference; building a menu
    // must therefore not add to the same cache. A null result is tried again on the next call.
    MENU& cached = m_tableMenus[&table];
    if (!cached)
        cached = buildMenu(table);
    return cached;
}

// ADJUST and SELF_TEST have no root menu: their keys stay as they are.
MenuManager::MENU MenuManager::primaryFunctionMenu(int function) const
{
    return m_pFunctionMenus->rootMenu(function);
}

// A function without a root menu leaves the current keys untouched.
void MenuManager::showFunction(FunctionManager::FUNCTION function)
{
    if (MENU root = primaryFunctionMenu(function))
        m_pSoftkeyManager->newMenu(root);
}

void MenuManager::showEmptyRoot()
{
    m_pSoftkeyManager->newMenu(menu(EMPTY_MENU_TABLE));
}

void MenuManager::showSetup()
{
    m_pSoftkeyManager->newMenu(globalSettingsMenu());
}

void MenuManager::showMoreFunctions()
{
    MENU more = m_pFunctionMenus->moreFunctionsMenu();
    // Falls back to the empty menu, so the softkey manager is not given null.
    m_pSoftkeyManager->addMenu(more ? more : menu(EMPTY_MENU_TABLE));
}

MenuManager::MENU MenuManager::emptySoftkeyMenu(int)
{
    MenuManager* manager = instance();
    return manager != nullptr ? manager->menu(EMPTY_MENU_TABLE) : nullptr;
}

MenuManager::MENU MenuManager::alphaKeyboardMenu(int)
{
    MenuManager* manager = instance();
    return manager != nullptr ? manager->menu(KEYBOARD_MENU_TABLE) : nullptr;
}

MenuManager::MENU MenuManager::apertureSettingsMenu(int row)
{
    MenuManager* manager = instance();
    if (manager == nullptr)
        return nullptr;
    // Rows other than MANUAL get the shared empty menu; null is returned only when there is no
    // manager.
    return manager->menu(row == AcquisitionSettings::MANUAL ? APERTURE_MANUAL_MENU_TABLE : EMPTY_MENU_TABLE);
}

void MenuManager::onMessageConfirmationNoSelected()
{
    if (MainScreen* screen = MainScreen::instance())
        screen->onBack();
    PromptEvent::clearPrompt();
}

void MenuManager::initializeKeyboardSettings()
{
    // The old item can live on in pointers handed out by keyboardItem(), and would still react to
    // key presses if it stayed connected.
    if (m_pKeyboardItem)
        disconnect(this, &MenuManager::keyboardSoftkeySelected, m_pKeyboardItem.data(), nullptr);
    // No adapter is bound at creation; showItem supplies the one for each request.
    m_pKeyboardItem = QSharedPointer<SoftkeyShowKeyboardItem>::create(STR_EDIT, nullptr, &alphaKeyboardMenu,
                                                                      STR_NULL, -1);
    connect(this, &MenuManager::keyboardSoftkeySelected, m_pKeyboardItem.data(),
            &SoftkeyShowKeyboardItem::keyboardSoftkeySelected);
}

void MenuManager::onKeyboardRequested(QString titleString, QString editorText, ModelAdapterBase* pAdapter)
{
    if (!m_pKeyboardItem)
        return;
    m_pSoftkeyManager->addFocusableMenuItem(&alphaKeyboardMenu, m_pKeyboardItem, 0, -1, -1);
    m_pKeyboardItem->setupHardButton(m_pSoftkeyManager);
    // Title and text are set before the item is shown for the adapter.
    m_pKeyboardItem->setKeyboardTitles(titleString, editorText);
    m_pKeyboardItem->showItem(pAdapter);
}

void MenuManager::onKeyboardRequested(QString titleString, QString editorText)
{
    onKeyboardRequested(std::move(titleString), std::move(editorText), nullptr);
}

// Goes through a signal rather than calling the item, so the key rows needn't change when the
// keyboard item is made anew.
void MenuManager::onKeyboardSoftkeyPressed(KeyIndexes const& keyIndex)
{
    emit keyboardSoftkeySelected(keyIndex.item());
}

QSharedPointer<SoftkeyItemBase> MenuManager::rejectItemFactory()
{
    return QSharedPointer<SoftkeySelectItem>::create(STR_SK_NO, instance(), "1onMessageConfirmationNoSelected()");
}

// Bound to deleting a single record, so it doesn't serve as a general Yes key.
QSharedPointer<SoftkeyItemBase> MenuManager::confirmItemFactory()
{
    return QSharedPointer<SoftkeySelectItem>::create(STR_SK_YES, instance(), "1onDeleteRecordConfirmSelected()");
}

// The leading 2 names a signal of the adapter instead of a slot. The text is matched at run time,
// so the adapter passed in must declare that signal with this exact signature.
QSharedPointer<SoftkeyItemBase> MenuManager::pageUpItemFactory(ModelAdapterBase* adapter)
{
    return QSharedPointer<SoftkeySelectItem>::create(STR_SK_PAGE_UP, adapter,
                                                     "2pageUpRequested(const Kestrune::KeyIndexes&)");
}

QSharedPointer<SoftkeyItemBase> MenuManager::pageDownItemFactory(ModelAdapterBase* adapter)
{
    return QSharedPointer<SoftkeySelectItem>::create(STR_SK_PAGE_DOWN, adapter,
                                                     "2pageDownRequested(const Kestrune::KeyIndexes&)");
}

} // namespace Kestrune
