#pragma once

#include "MenuTable.h"
#include "SoftkeyItemBase.h"

#include <QSharedPointer>
#include <QVector>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace Kestrune {

using MENU_PTR = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>;

// The tables of each area, for the menu walker.
QVector<MenuTable const*> triggerMenuTables();
QVector<MenuTable const*> inputsZeroMenuTables();
QVector<MenuTable const*> analyzeMenuTables();
QVector<MenuTable const*> mathMenuTables();

// A new menu of the table whose blank keys at the given positions carry
// items made in code (popup keys, which a table row cannot describe).
MENU_PTR menuWithItems(MenuTable const& table,
                       std::initializer_list<std::pair<int, QSharedPointer<SoftkeyItemBase>>> items = {});

// The menu manager's cached menu of a table; null before the screen exists.
MENU_PTR cachedTableMenu(MenuTable const& table);

// The per-manager store of an area's items and menus, made on first use.
template <class Area>
Area* areaStore(QSharedPointer<Area>& store)
{
    if (!store)
        store = QSharedPointer<Area>::create();
    return store.data();
}

// The empty menu, posting the fault, for a row no menu was made for: a
// provider is called through Qt's dispatch, which an exception must not cross.
MENU_PTR menuOutsideRows(char const* provider, int row);

template <std::size_t N>
MENU_PTR rowMenu(std::array<MENU_PTR, N> const& menus, int row, char const* provider)
{
    if (row < 0 || row >= int(N))
        return menuOutsideRows(provider, row);
    return menus[std::size_t(row)];
}

} // namespace Kestrune
