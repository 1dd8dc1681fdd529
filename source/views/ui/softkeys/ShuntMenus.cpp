/*
 * Builds the softkey menus for choosing, managing and editing shunts, for both the DC and the AC
 * current function. Provider functions return menus that FunctionMenus caches under an address,
 * and item factories supply the keys when such a menu is made. The points screen works
 * differently: FunctionMenus keeps one menu for it and swaps two of its keys whenever the list of
 * points becomes empty or filled. The providers depend on the MenuManager instance and return null
 * without it. The shunt operations and the shunt list must exist before the factories run.
 */
#include "ShuntMenus.h"

#include "FunctionMenus.h"
#include "MenuBuilder.h"
#include "MenuManager.h"
#include "PromptEvent.h"
#include "primary/ShuntAdapters.h"
#include "SoftkeyBlankItem.h"
#include "SoftkeySelectItem.h"
#include "SoftkeyShowCatalogGridItem.h"
#include "SoftkeyShowCatalogItem.h"
#include "SoftkeyToggleItem.h"
#include "primary/AciShuntOperation.h"
#include "primary/DciShuntOperation.h"
#include "setup/ShuntPropertyList.h"

namespace Kestrune {

namespace {

constexpr MenuRow BLANK_ROW{};

// Four blank rows put the action on the fifth key. The table below does the same, so saving a
// changed point and saving a new one sit in the same place.
constexpr MenuRow EDIT_POINT_ROWS[] = {
    BLANK_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW,
    {MenuItemKind::SELECT, STR_SK_SAVE_CHANGES, MenuReceiver::SHUNT_LIST,
     "1onSavePointChanges(const Kestrune::KeyIndexes&)"},
};
constexpr MenuRow SAVE_POINT_ROWS[] = {
    BLANK_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW,
    {MenuItemKind::SELECT, STR_SK_SAVE_POINT, MenuReceiver::SHUNT_LIST,
     "1onInsertNewPoint(const Kestrune::KeyIndexes&)"},
};

MenuTable const EDIT_POINT_MENU_TABLE = menuTable("shunt edit point", EDIT_POINT_ROWS);
MenuTable const SAVE_POINT_MENU_TABLE = menuTable("shunt save point", SAVE_POINT_ROWS);

// Each path continues the one before it by a step. The insert and edit screens append a fourth
// step to POINTS_PATH where their items are created.
QVector<INTERNATIONAL_STRING> const SELECT_PATH{STR_SHUNT_SELECT};
QVector<INTERNATIONAL_STRING> const MANAGE_PATH{STR_SHUNT_SELECT, STR_SHUNT_MANAGE};
QVector<INTERNATIONAL_STRING> const POINTS_PATH{STR_SHUNT_SELECT, STR_SHUNT_MANAGE, STR_SHUNT_AC_DC_DIFF};

ShuntPropertyList* shuntList()
{
    return ShuntPropertyList::m_pInstance;
}

// Gives null when there is no manager, which the callers pass on as a null menu or take as a
// reason to skip a connection.
FunctionMenus* functionMenus()
{
    MenuManager* pManager = MenuManager::instance();
    return pManager != nullptr ? pManager->functionMenus() : nullptr;
}

// Assembles a menu of items; a null item is a blank key.
ShuntMenus::MENU menuOf(std::initializer_list<ShuntMenus::ITEM> items)
{
    MenuBuilder builder;
    for (ShuntMenus::ITEM const& item : items) {
        if (item)
            builder.addMenu(item);
        else
            builder.addMenu();
    }
    return builder.menu();
}

// The address given as key stands for the menu. Menus with different contents therefore need
// different addresses, or one would be shown in place of the other.
ShuntMenus::MENU cachedMenu(void const* key, std::function<ShuntMenus::MENU()> const& make)
{
    FunctionMenus* pMenus = functionMenus();
    return pMenus != nullptr ? pMenus->cached(key, make) : nullptr;
}

ShuntMenus::MENU selectShuntMenu(void const* key, ShuntOperation* pShunt)
{
    // The lambda keeps the operation pointer and reads the catalog only when the menu is made. The
    // two callers differ in key and operation, and the layout of the five keys is common to both.
    return cachedMenu(key, [pShunt] {
        ModelAdapterBase* pCatalog = pShunt->selectShuntDataSettings();
        return menuOf({MenuManager::pageDownItemFactory(pCatalog), MenuManager::pageUpItemFactory(pCatalog),
                       ShuntMenus::sortShuntsItemFactory(), ShuntMenus::deleteShuntItemFactory(pShunt),
                       ShuntMenus::manageShuntsItemFactory(pShunt)});
    });
}

// Keys of the points screen, kept by the menu manager.
ShuntMenus::ITEM insertPointItem()
{
    // The operation is used without a test here because initializeShuntSettings, the one caller,
    // has already checked it.
    AciShuntOperation* pAciShunt = AciShuntOperation::instance();
    const auto item = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_SHUNT_INSERT_POINT, pAciShunt->insertNewAcDcDifferencesModel(), 0, &ShuntMenus::aciShuntSavePointMenu,
        POINTS_PATH + QVector<INTERNATIONAL_STRING>{STR_SHUNT_INSERT_POINT}, -1);
    // Besides opening its screen, the key tells the operation that a new point is about to be
    // entered.
    QObject::connect(item.data(), &SoftkeyItemBase::selectedItem, pAciShunt, &AciShuntOperation::onInsertPointSelected);
    return item;
}

} // namespace


// The two tables are private to this file, and this list is how other code reaches them.
QVector<MenuTable const*> shuntMenuTables()
{
    return {&EDIT_POINT_MENU_TABLE, &SAVE_POINT_MENU_TABLE};
}

namespace ShuntMenus {

MENU dciSelectShuntMenu(int)
{
    // The function's own address serves as the cache key. The DC and AC providers are different
    // functions, so their menus stay apart.
    return selectShuntMenu(reinterpret_cast<void const*>(&dciSelectShuntMenu), DciShuntOperation::instance());
}

MENU aciSelectShuntMenu(int)
{
    return selectShuntMenu(reinterpret_cast<void const*>(&aciSelectShuntMenu), AciShuntOperation::instance());
}

MENU dciEditShuntMenu(int)
{
    // The DC variant leaves the third key blank, where the AC variant has the key for the AC-DC
    // difference points. The two save keys keep their places in both.
    return cachedMenu(reinterpret_cast<void const*>(&dciEditShuntMenu),
                      [] { return menuOf({nullptr, nullptr, nullptr, saveAsNewItemFactory(), saveChangesItemFactory()}); });
}

// The basic shunt cannot be saved over: its variant has no Save changes.
MENU aciEditShuntMenu(int)
{
    // These two objects exist for their addresses, which act as cache keys. Their values are not
    // read.
    static char const s_basic = 0;
    static char const s_other = 0;
    ShuntPropertyList* pShunts = shuntList();
    // Index 0 is the basic shunt. With index 0 the menu is cached under s_basic and its fifth key
    // is blank, while index 3 uses s_other and offers Save changes. The same flag picks the key
    // and the contents, so the two cannot disagree. Without a shunt list the second variant is
    // chosen.
    const bool isBasic = pShunts != nullptr && pShunts->highlightedShuntIndex() == 0;
    return cachedMenu(isBasic ? &s_basic : &s_other, [isBasic] {
        return menuOf({nullptr, nullptr, editAcDcDifferencePointsFactory(), saveAsNewItemFactory(),
                       isBasic ? nullptr : saveChangesItemFactory()});
    });
}

MENU aciEditAcDcDifferencePointMenu(int)
{
    // The menu is not cached like the others, because its keys change while it is in use. The
    // provider has to return the very menu that onShuntAcDcDiffMenuChanged alters. It is null
    // until initializeShuntSettings has built it.
    FunctionMenus* pMenus = functionMenus();
    return pMenus != nullptr ? pMenus->shuntPointsMenu() : nullptr;
}

MENU aciShuntEditPointMenu(int)
{
    MenuManager* pManager = MenuManager::instance();
    return pManager != nullptr ? pManager->menu(EDIT_POINT_MENU_TABLE) : nullptr;
}

MENU aciShuntSavePointMenu(int)
{
    MenuManager* pManager = MenuManager::instance();
    return pManager != nullptr ? pManager->menu(SAVE_POINT_MENU_TABLE) : nullptr;
}

ITEM sortShuntsItemFactory()
{
    // The list must exist, since its present sort type gives the key its first caption. After that
    // the caption follows shuntSortTypeChanged. The leading 2 in the text form is Qt's code for a
    // signal, as 1 is for a slot.
    ShuntPropertyList* pShunts = shuntList();
    const auto item = QSharedPointer<SoftkeyToggleItem>::create(
        STR_SK_SORT_BY, pShunts, "1onToggleSortByShuntInformation(const Kestrune::KeyIndexes&)",
        "2shuntSortTypeChanged(const INTERNATIONAL_STRING)",
        ShuntPropertyList::convertToStringEnum(pShunts->shuntSortType()));
    QObject::connect(pShunts, &ShuntPropertyList::shuntSortTypeChanged, item.data(),
                     &SoftkeyToggleItem::onCaptionChanged);
    return item;
}

ITEM deleteShuntItemFactory(ShuntOperation* pOperation)
{
    SelectShuntAdapter* pCatalog = pOperation->selectShuntDataSettings();
    // The key itself calls onDeleteRow on the catalog. The question to the user comes from the
    // catalog's confirmSelectedShuntDelete signal, and the unique connection keeps it from
    // appearing twice if the factory runs again for the same catalog.
    if (FunctionMenus* pMenus = functionMenus())
        QObject::connect(pCatalog, &SelectShuntAdapter::confirmSelectedShuntDelete, pMenus,
                         &FunctionMenus::onConfirmSelectedShuntDelete, Qt::UniqueConnection);
    return QSharedPointer<SoftkeySelectItem>::create(STR_SK_DELETE_SHUNT, pCatalog,
                                                     "1onDeleteRow(const Kestrune::KeyIndexes&)");
}

ITEM manageShuntsItemFactory(ShuntOperation* pOperation)
{
    ManageShuntsAdapter* pProperties = pOperation->editShuntSettings();
    // One factory serves both functions. FN_DCI_SHUNT gets the DC edit menu, and any other
    // function gets the AC one.
    const bool isDc = pOperation->functionAsEnumeration() == FunctionManager::FN_DCI_SHUNT;
    const auto item = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_SHUNT_MANAGE, pProperties, 0, isDc ? &dciEditShuntMenu : &aciEditShuntMenu, MANAGE_PATH, -1);
    // onKeyboardRequested is overloaded, so qOverload has to name the version with three
    // arguments. A bare address would be ambiguous and not compile.
    if (MenuManager* pManager = MenuManager::instance())
        QObject::connect(pProperties, &ManageShuntsAdapter::manageShuntRequested, pManager,
                         qOverload<QString, QString, ModelAdapterBase*>(&MenuManager::onKeyboardRequested),
                         Qt::UniqueConnection);
    QObject::connect(item.data(), &SoftkeyItemBase::selectedItem, pProperties, &ManageShuntsAdapter::onSelectedItem);
    return item;
}

ITEM saveAsNewItemFactory()
{
    return QSharedPointer<SoftkeySelectItem>::create(STR_SK_SAVE_AS_NEW, shuntList(),
                                                     "1onSaveAsNewShunt(const Kestrune::KeyIndexes&)");
}

ITEM saveChangesItemFactory()
{
    return QSharedPointer<SoftkeySelectItem>::create(STR_SK_SAVE_CHANGES, shuntList(),
                                                     "1onSaveChanges(const Kestrune::KeyIndexes&)");
}

ITEM editAcDcDifferencePointsFactory()
{
    // The AC operation must exist here. The factory is used in aciEditShuntMenu and has no
    // counterpart in the DC menu.
    ShuntAcDcDifferenceAdapter* pPoints = AciShuntOperation::instance()->shuntAcDcDifferenceModel();
    const auto item = QSharedPointer<SoftkeyShowCatalogGridItem>::create(
        STR_SK_SHUNT_EDIT_AC_DC_DIFFERENCES, pPoints, &aciEditAcDcDifferencePointMenu, POINTS_PATH, -1,
        CustomWidget::SELECT_ROW);
    QObject::connect(item.data(), &SoftkeyItemBase::selectedItem, pPoints, &ShuntAcDcDifferenceAdapter::onSelectedItem);
    return item;
}

} // namespace ShuntMenus

// -- the points screen and the shunt delete, kept by the function menus ------

void FunctionMenus::initializeShuntSettings()
{
    AciShuntOperation* pAciShunt = AciShuntOperation::instance();
    ShuntPropertyList* pShunts = shuntList();
    // Both objects are needed, and a set m_pPointsMenu means the work is done. A call that comes
    // too early leaves nothing behind and can be repeated.
    if (pAciShunt == nullptr || pShunts == nullptr || m_pPointsMenu)
        return;
    ShuntAcDcDifferenceAdapter* pPoints = pAciShunt->shuntAcDcDifferenceModel();
    // One blank item serves for both positions that can be empty, so going blank needs no new
    // item.
    m_pBlankKey = QSharedPointer<SoftkeyBlankItem>::create();
    m_pEditPointKey = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_SHUNT_EDIT_POINT, pAciShunt->editAcDcDifferenceModel(), 0, &ShuntMenus::aciShuntEditPointMenu,
        POINTS_PATH + QVector<INTERNATIONAL_STRING>{STR_SHUNT_EDIT_POINT}, -1);
    m_pDeletePointKey = QSharedPointer<SoftkeySelectItem>::create(STR_SK_DELETE_POINT, pPoints,
                                                                  "1onDeleteRow(const Kestrune::KeyIndexes&)");
    // Positions count from 0: page down, page up, blank, insert, blank. Positions 2 and 4 are the
    // ones that change later.
    m_pPointsMenu = menuOf({MenuManager::pageDownItemFactory(pPoints), MenuManager::pageUpItemFactory(pPoints),
                            m_pBlankKey, insertPointItem(), m_pBlankKey});
    connect(pShunts, &ShuntPropertyList::acDcDiffMenuChanged, this, &FunctionMenus::onShuntAcDcDiffMenuChanged,
            Qt::UniqueConnection);
    // The signal reports later changes, so the present state is applied once by hand. This must
    // come last, because the slot needs the menu and the edit and delete keys.
    onShuntAcDcDiffMenuChanged(pShunts->isAcDcDifferenceListEmpty());
}

void FunctionMenus::onShuntAcDcDiffMenuChanged(bool isEmpty)
{
    if (!m_pPointsMenu)
        return;
    // Position 2 holds the edit key and position 4 the delete key. Both go blank when there is no
    // point to act on. Insert stays at position 3 in either state, so a first point can be entered
    // into an empty list.
    m_pSoftkeyManager->setMenuItem(m_pPointsMenu, isEmpty ? m_pBlankKey : m_pEditPointKey, 2);
    m_pSoftkeyManager->setMenuItem(m_pPointsMenu, isEmpty ? m_pBlankKey : m_pDeletePointKey, 4);
}

void FunctionMenus::onConfirmSelectedShuntDelete(KeyIndexes const&)
{
    // Nothing is deleted here. The prompt is posted and the open item gets the keys of
    // messageBoxDeleteRecordMenu, which take over from there.
    PromptEvent::postPrompt(STR_DELETE_SHUNT_MESSAGE, 0);
    m_pSoftkeyManager->addFocusableMenuForOpenItem(&MenuManager::messageBoxDeleteRecordMenu, 0, -1);
}

} // namespace Kestrune
