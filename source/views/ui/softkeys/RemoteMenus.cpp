#include "RemoteMenus.h"

#include "MenuBuilder.h"
#include "RemoteManager.h"
#include "SoftkeySelectItem.h"

namespace Kestrune {

namespace {

constexpr int MENU_SIZE = 5;

QSharedPointer<SoftkeyManager::SOFTKEY_MENU> s_pEmptyMenu;
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> s_pRemoteMenu;

} // namespace

QSharedPointer<SoftkeyManager::SOFTKEY_MENU> emptyMenu()
{
    if (!s_pEmptyMenu) {
        MenuBuilder builder;
        for (int i = 0; i < MENU_SIZE; ++i)
            builder.addMenu();
        s_pEmptyMenu = builder.menu();
    }
    return s_pEmptyMenu;
}

QSharedPointer<SoftkeyManager::SOFTKEY_MENU> remoteMenu()
{
    if (!s_pRemoteMenu) {
        MenuBuilder builder;
        for (int i = 0; i < MENU_SIZE - 1; ++i)
            builder.addMenu();
        // The remote manager lives on its own thread: the press reaches it
        // queued.
        builder.addMenu(QSharedPointer<SoftkeySelectItem>::create(STR_SK_GO_TO_LOCAL, RemoteManager::m_pInstance,
                                                                  "1onGotoLocal()"));
        s_pRemoteMenu = builder.menu();
    }
    return s_pRemoteMenu;
}

void releaseRemoteMenus()
{
    s_pEmptyMenu.reset();
    s_pRemoteMenu.reset();
}

} // namespace Kestrune
