/*
 * Sets up the fonts and colours of a catalog table and fits its size to the model it is given. The
 * base class receives the delegate and the editable column, here 1, and supplies the table view
 * that the methods work on.
 */
#include "PopupCatalog.h"

#include "FontRepository.h"
#include "PopupCatalogDelegate.h"
#include "UiHelpers.h"
#include "ui_PopupCatalog.h"

#include <QHeaderView>

namespace CustomWidget {

using Kestrune::FontRepository;
using Kestrune::UiHelpers;

PopupCatalog::PopupCatalog(QWidget* parent)
    : CatalogPopupBase(new PopupCatalogDelegate, 1, parent)
{
    QTableView* table = tableView();
    table->setFont(FontRepository::labelFont());
    table->horizontalHeader()->setFont(FontRepository::labelFont());
    UiHelpers::setBackgroundColor(this, Qt::white);
    UiHelpers::setTextColor(this, Qt::white);
    UiHelpers::setBlackOnWhite(this);
}

void PopupCatalog::setModel(QAbstractTableModel* model)
{
    showModel(model);
    // Comes after showModel because the height depends on the rows of the new model. A null model
    // counts as 0 columns below, so no section is resized.
    fixHeightToRows();
    QHeaderView* columns = tableView()->horizontalHeader();
    switch (model != nullptr ? model->columnCount() : 0) {
    case 1:
        columns->resizeSection(0, 375);
        break;
    case 2:
        columns->resizeSection(0, 300);
        columns->resizeSection(1, 180);
        break;
    default:
        break;
    }
}

void PopupCatalog::resizeColumn(int column, int width)
{
    if (model() != nullptr && column >= 0 && column < model()->columnCount())
        tableView()->setColumnWidth(column, width);
}

void PopupCatalog::setRowVisibility(int row, bool hide)
{
    // True hides the row and false shows it again. A row outside the model is ignored.
    if (model() != nullptr && row >= 0 && row < model()->rowCount())
        tableView()->setRowHidden(row, hide);
}

void PopupCatalog::changeTableSize(int width, int height)
{
    tableView()->setFixedSize(width, height);
    setFixedHeight(height);
}

} // namespace CustomWidget
