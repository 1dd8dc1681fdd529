/*
 * Keeps two menus in file-level shared pointers: the first request builds a menu from its table,
 * and later ones return the same object until releaseRemoteMenus drops it.
 */
#include "RemoteMenus.h"

#include "CoreMenuTables.h"

namespace Kestrune {

namespace {

QSharedPointer<SoftkeyManager::SOFTKEY_MENU> s_pEmptyMenu;
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> s_pRemoteMenu;

} // namespace

QSharedPointer<SoftkeyManager::SOFTKEY_MENU> emptyMenu()
{
    if (!s_pEmptyMenu)
        s_pEmptyMenu = buildMenu(EMPTY_MENU_TABLE);
    return s_pEmptyMenu;
}

QSharedPointer<SoftkeyManager::SOFTKEY_MENU> remoteMenu()
{
    if (!s_pRemoteMenu)
        s_pRemoteMenu = buildMenu(REMOTE_MENU_TABLE);
    return s_pRemoteMenu;
}

void releaseRemoteMenus()
{
    // A menu that someone else still holds outlives this, and a later request would build a new
    // one.
    s_pEmptyMenu.reset();
    s_pRemoteMenu.reset();
}

} // namespace Kestrune
