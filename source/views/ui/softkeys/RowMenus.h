#pragma once

#include "CoreMenuTables.h"
#include "MenuManager.h"
#include "SoftkeyItemBase.h"

#include <array>

namespace Kestrune {

// A table's menu from the menu manager's cache.
inline MenuManager::MENU tableMenu(MenuTable const& table)
{
    MenuManager* manager = MenuManager::instance();
    return manager != nullptr ? manager->menu(table) : nullptr;
}

// The empty menu for a row or page a provider does not have, the fault
// posted: a provider is called through Qt's dispatch, which an exception
// must not cross.
MenuManager::MENU menuOutsideRows(char const* provider, int row);

// The keys of one row of a list, from the list's fixed array of tables; a
// row without choices (a null entry) has none.
template <std::size_t N>
MenuManager::MENU rowMenu(std::array<MenuTable const*, N> const& rows, int row, char const* provider)
{
    if (row < 0 || row >= int(N))
        return menuOutsideRows(provider, row);
    MenuTable const* table = rows.at(std::size_t(row));
    return tableMenu(table != nullptr ? *table : EMPTY_MENU_TABLE);
}

// The same over menus made in code.
template <std::size_t N>
MenuManager::MENU rowMenu(std::array<MenuManager::MENU, N> const& menus, int row, char const* provider)
{
    if (row < 0 || row >= int(N))
        return menuOutsideRows(provider, row);
    return menus[std::size_t(row)];
}

// Puts an item that opens a list on a key a table leaves blank, once.
inline void placeItem(MenuManager::MENU const& keys, int key, QSharedPointer<SoftkeyItemBase> const& item)
{
    if (keys && item && key < keys->size() && !keys->at(key).item)
        (*keys)[key] = SoftkeyManager::MENU_ITEM(item);
}

} // namespace Kestrune
