/*
 * Reports a row outside a provider's range and answers with the empty menu instead of throwing.
 */
#include "RowMenus.h"

#include "Errors.h"

#include <QString>

#include <stdexcept>

namespace Kestrune {

MenuManager::MENU menuOutsideRows(char const* provider, int row)
{
    // Both %2 take the row: "limits" and 7 give "limits(7): no menu for row 7".
    const QString text = QStringLiteral("%1(%2): no menu for row %2").arg(QLatin1String(provider)).arg(row);
    KESTRUNE_POST_EXCEPTION(std::out_of_range(text.toStdString()));
    return tableMenu(EMPTY_MENU_TABLE);
}

} // namespace Kestrune
