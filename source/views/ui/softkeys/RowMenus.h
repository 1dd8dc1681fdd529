#pragma once

#include "CoreMenuTables.h"
#include "Errors.h"
#include "MenuManager.h"
#include "SoftkeyItemBase.h"

#include <array>
#include <stdexcept>
#include <string>

namespace Kestrune {

// A table's menu from the menu manager's cache.
inline MenuManager::MENU tableMenu(MenuTable const& table)
{
    MenuManager* manager = MenuManager::instance();
    return manager != nullptr ? manager->menu(table) : nullptr;
}

// The keys of one row of a list, from the list's fixed array of tables; a
// row without choices (a null entry) has none. A row the list does not have
// is a fault of the caller: it is reported and gets no keys.
template <std::size_t N>
MenuManager::MENU rowMenu(std::array<MenuTable const*, N> const& rows, int row)
{
    MenuManager* manager = MenuManager::instance();
    if (manager == nullptr)
        return nullptr;
    if (row < 0 || row >= int(N)) {
        KESTRUNE_POST_EXCEPTION(std::out_of_range("no menu for row " + std::to_string(row)));
        return manager->menu(EMPTY_MENU_TABLE);
    }
    MenuTable const* table = rows.at(std::size_t(row));
    return manager->menu(table != nullptr ? *table : EMPTY_MENU_TABLE);
}

// Puts an item that opens a list on a key a table leaves blank, once.
inline void placeItem(MenuManager::MENU const& keys, int key, QSharedPointer<SoftkeyItemBase> const& item)
{
    if (keys && item && key < keys->size() && !keys->at(key).item)
        (*keys)[key] = SoftkeyManager::MENU_ITEM(item);
}

} // namespace Kestrune
