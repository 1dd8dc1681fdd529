#pragma once

#include "MenuTable.h"
#include "RowMenus.h"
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

// The per-manager store of an area's items and menus, made on first use.
template <class Area>
Area* areaStore(QSharedPointer<Area>& store)
{
    if (!store)
        store = QSharedPointer<Area>::create();
    return store.data();
}

} // namespace Kestrune
