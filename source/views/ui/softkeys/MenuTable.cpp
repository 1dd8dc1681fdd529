/*
 * Turns constant rows of key descriptions into live softkey menus. buildMenu walks a table row by
 * row, makeItem has makeKindOfItem create the item and then attaches the breadcrumb, and
 * makeKindOfItem resolves the row's receiver value to an object through menuReceiver. The receiver
 * lookup comes in two parallel forms, one for live objects and one for their static meta-objects.
 * Both try their own switch first and then ask the areas' resolvers in turn.
 */
#include "MenuTable.h"

#include "CoreMenuTables.h"
#include "MainScreen.h"
#include "MeasurementMenuReceivers.h"
#include "MenuBuilder.h"
#include "MenuManager.h"
#include "PopupMenuTables.h"
#include "RemoteManager.h"
#include "SetupMenuTables.h"
#include "CalibrationMenuTables.h"
#include "MemoryMenuTables.h"
#include "SelfTestMenuTables.h"
#include "SoftkeyBlankItem.h"
#include "SoftkeySelectHilightedItem.h"
#include "SoftkeySelectItem.h"
#include "SoftkeyToggleItem.h"
#include "UiEditManager.h"

namespace Kestrune {

QObject* menuReceiver(MenuReceiver receiver)
{
    switch (receiver) {
    case MenuReceiver::MENU_MANAGER:
        return MenuManager::instance();
    case MenuReceiver::MAIN_SCREEN:
        return MainScreen::instance();
    case MenuReceiver::REMOTE_MANAGER:
        return RemoteManager::m_pInstance;
    case MenuReceiver::EDIT_MANAGER:
        return UiEditManager::instance();
    default:
        break;
    }
    // The receivers of the areas' menus.
    for (auto resolve : {&measurementMenuReceiver, &setupMenuReceiver, &calibrationMenuReceiver,
                         &selfTestMenuReceiver, &memoryMenuReceiver}) {
        // Null here means "not mine" or "mine, but not there yet", so the loop goes on either way
        // and the first non-null answer wins. A resolver must therefore return null for values of
        // other areas, or it would hide the ones after it.
        if (QObject* pReceiver = resolve(receiver))
            return pReceiver;
    }
    return nullptr;
}

// The cases here take the address of a static member, so they answer even while the receiver
// object does not exist.
QMetaObject const* menuReceiverMetaObject(MenuReceiver receiver)
{
    switch (receiver) {
    case MenuReceiver::MENU_MANAGER:
        return &MenuManager::staticMetaObject;
    case MenuReceiver::MAIN_SCREEN:
        return &MainScreen::staticMetaObject;
    case MenuReceiver::REMOTE_MANAGER:
        return &RemoteManager::staticMetaObject;
    case MenuReceiver::EDIT_MANAGER:
        return &UiEditManager::staticMetaObject;
    default:
        break;
    }
    // The braced list is deduced as one element type, so every resolver in it needs the same
    // signature. An area added here needs its counterpart in menuReceiver too.
    for (auto resolve : {&measurementMenuReceiverMetaObject, &setupMenuReceiverMetaObject,
                         &calibrationMenuReceiverMetaObject, &selfTestMenuReceiverMetaObject,
                         &memoryMenuReceiverMetaObject}) {
        if (QMetaObject const* pMeta = resolve(receiver))
            return pMeta;
    }
    return nullptr;
}

namespace {

QSharedPointer<SoftkeyItemBase> makeKindOfItem(MenuRow const& row)
{
    // Looked up once per item: the item is built even with a null receiver, and an object created
    // later is not filled in here.
    QObject* receiver = menuReceiver(row.receiver);
    switch (row.kind) {
    case MenuItemKind::BLANK:
        return nullptr;
    case MenuItemKind::SELECT:
        return QSharedPointer<SoftkeySelectItem>::create(row.label, receiver, row.method);
    case MenuItemKind::SELECT_HILIGHTED:
        return QSharedPointer<SoftkeySelectHilightedItem>::create(row.label, receiver, row.method, true);
    case MenuItemKind::TOGGLE: {
        // The caption is read now because the signal only reports changes made after the
        // connection below; a row without a caption function starts with STR_NULL.
        auto toggle = QSharedPointer<SoftkeyToggleItem>::create(
            row.label, receiver, row.method, row.captionSignal,
            row.initialCaption != nullptr ? row.initialCaption() : STR_NULL);
        // The caption follows its setting also while another menu is shown,
        // so the key is right when it comes back.
        if (receiver != nullptr)
            QObject::connect(receiver, row.captionSignal, toggle.data(), SLOT(onCaptionChanged(INTERNATIONAL_STRING)));
        return toggle;
    }
    }
    return nullptr;
}

QSharedPointer<SoftkeyItemBase> makeItem(MenuRow const& row)
{
    QSharedPointer<SoftkeyItemBase> item = makeKindOfItem(row);
    QVector<INTERNATIONAL_STRING> path;
    for (INTERNATIONAL_STRING id : row.breadcrumb) {
        // {A, STR_NULL, B} gives the path A alone; a path that fills all three entries needs no
        // terminator.
        if (id == STR_NULL)
            break;
        path.append(id);
    }
    if (item && !path.isEmpty())
        item->setBreadcrumb(path);
    return item;
}

} // namespace

QSharedPointer<SoftkeyManager::SOFTKEY_MENU> buildMenu(MenuTable const& table)
{
    MenuBuilder builder;
    for (int i = 0; i < table.count; ++i) {
        MenuRow const& row = table.rows[i];
        // A blank row still makes its call to the builder, so row index and key index stay equal:
        // in the keyboard table, "Done" is row 4 and lands on the fifth key.
        if (row.kind == MenuItemKind::BLANK)
            builder.addMenu();
        else
            builder.addMenu(makeItem(row));
    }
    return builder.menu();
}

QVector<MenuTable const*> registeredMenuTables()
{
    return QVector<MenuTable const*>{&EMPTY_MENU_TABLE, &REMOTE_MENU_TABLE, &KEYBOARD_MENU_TABLE,
                                     &APERTURE_MANUAL_MENU_TABLE}
           + measurementMenuTables() + setupMenuTables() + calibrationMenuTables() + selfTestMenuTables()
           + memoryMenuTables();
}

} // namespace Kestrune
