/*
 * Sets up a table of five columns with fixed widths and merges the value cells of certain rows.
 * setModel just shows the model; widths and spans wait for modifyColumnWidth, which needs the
 * model's row count.
 */
#include "PopupMultiColumnCatalog.h"

#include "FontRepository.h"
#include "PopupMultiColumnCatalogDelegate.h"
#include "UiHelpers.h"
#include "ui_PopupCatalog.h"

#include <QHeaderView>

namespace CustomWidget {

using Kestrune::FontRepository;
using Kestrune::UiHelpers;

namespace {

const int COLUMN_WIDTHS[] = {120, 70, 90, 90, 90};
// The rows whose value is one text across the value columns.
const int SPANNING_ROWS[] = {0, 5, 6};
constexpr int VALUE_COLUMNS = 4;

} // namespace

PopupMultiColumnCatalog::PopupMultiColumnCatalog(QWidget* parent)
    : CatalogPopupBase(new PopupMultiColumnCatalogDelegate, 1, parent)
{
    QTableView* table = tableView();
    table->setFont(FontRepository::labelFont());
    table->horizontalHeader()->setFont(FontRepository::labelFont());
    UiHelpers::setBackgroundColor(this, Qt::white);
    UiHelpers::setTextColor(this, Qt::white);
}

void PopupMultiColumnCatalog::setModel(QAbstractTableModel* model)
{
    showModel(model);
}

void PopupMultiColumnCatalog::modifyColumnWidth()
{
    QTableView* table = tableView();
    for (int column = 0; column < int(std::size(COLUMN_WIDTHS)); ++column)
        table->setColumnWidth(column, COLUMN_WIDTHS[column]);
    const int rows = model() != nullptr ? model()->rowCount() : 0;
    for (int row : SPANNING_ROWS) {
        // Skips rows the model lacks: with 6 rows, rows 0 and 5 are merged and 6 is left out. The
        // span starts at column 1, so the name keeps its own cell.
        if (row < rows)
            table->setSpan(row, 1, 1, VALUE_COLUMNS);
    }
}

} // namespace CustomWidget
