#include "MeasurementMenuTables.h"

#include "Errors.h"
#include "MenuManager.h"

#include <stdexcept>

namespace Kestrune {

MENU_PTR menuWithItems(MenuTable const& table,
                       std::initializer_list<std::pair<int, QSharedPointer<SoftkeyItemBase>>> items)
{
    MENU_PTR menu = buildMenu(table);
    for (auto const& entry : items) {
        if (menu && entry.first >= 0 && entry.first < menu->size())
            (*menu)[entry.first] = SoftkeyManager::MENU_ITEM(entry.second);
    }
    return menu;
}

MENU_PTR cachedTableMenu(MenuTable const& table)
{
    MenuManager* manager = MenuManager::instance();
    return manager != nullptr ? manager->menu(table) : nullptr;
}

MENU_PTR menuOutsideRows(char const* provider, int row)
{
    const std::out_of_range fault(QStringLiteral("%1(%2): no menu for this row").arg(QLatin1String(provider)).arg(row)
                                      .toStdString());
    KESTRUNE_POST_EXCEPTION(fault);
    return MenuManager::emptySoftkeyMenu(row);
}

QVector<MenuTable const*> measurementMenuTables()
{
    return triggerMenuTables() + inputsZeroMenuTables() + analyzeMenuTables() + mathMenuTables();
}

} // namespace Kestrune
