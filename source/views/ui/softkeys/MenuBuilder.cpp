/*
 * Collects items into a menu that is created on the first add and capped at five keys, with each
 * add going through one bounded append.
 */
#include "MenuBuilder.h"

#include "SoftkeyItemBase.h"

namespace Kestrune {

namespace {

constexpr int MENU_SIZE = KeyIndexes::KEYS_PER_MENU;

} // namespace

// Calling this directly gives an empty menu, so menu() is then no longer null even though nothing
// was added.
void MenuBuilder::conditionallyCreateMenu()
{
    if (!m_pMenu) {
        m_pMenu = QSharedPointer<SOFTKEY_MENU>::create();
        m_pMenu->reserve(MENU_SIZE);
    }
}

void MenuBuilder::append(SoftkeyManager::MENU_ITEM const& entry)
{
    conditionallyCreateMenu();
    if (m_pMenu->size() < MENU_SIZE)
        m_pMenu->append(entry);
}

// Adds a blank key, which keeps the keys after it in their positions.
void MenuBuilder::addMenu()
{
    append(SoftkeyManager::MENU_ITEM());
}

void MenuBuilder::addMenu(QSharedPointer<SoftkeyItemBase> const& item)
{
    append(SoftkeyManager::MENU_ITEM(item));
}

void MenuBuilder::addMenu(QSharedPointer<SoftkeyItemBase> const& item, QSharedPointer<SOFTKEY_MENU> const& subMenu)
{
    append(SoftkeyManager::MENU_ITEM(item, subMenu, false));
}

// The builder keeps its reference: until reset(), further adds change the menu already handed
// over.
QSharedPointer<MenuBuilder::SOFTKEY_MENU> MenuBuilder::menu()
{
    return m_pMenu;
}

} // namespace Kestrune
