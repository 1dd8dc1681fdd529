/*
 * Builds table menus with extra items placed in them, and joins the four measurement areas' tables
 * into one list.
 */
#include "MeasurementMenuTables.h"

#include "MenuManager.h"

namespace Kestrune {

MENU_PTR menuWithItems(MenuTable const& table,
                       std::initializer_list<std::pair<int, QSharedPointer<SoftkeyItemBase>>> items)
{
    MENU_PTR menu = buildMenu(table);
    for (auto const& entry : items) {
        // Positions outside the menu are skipped: with five keys, 0 to 4 are filled and 5 is
        // ignored.
        if (menu && entry.first >= 0 && entry.first < menu->size())
            (*menu)[entry.first] = SoftkeyManager::MENU_ITEM(entry.second);
    }
    return menu;
}

QVector<MenuTable const*> measurementMenuTables()
{
    return triggerMenuTables() + inputsZeroMenuTables() + analyzeMenuTables() + mathMenuTables();
}

} // namespace Kestrune
