/*
 * Dresses the paged base catalog as a grid with a visible header and gives it its own delegate.
 * The base class handles the model and the paging; this class adds the grid look and the column
 * widths.
 */
#include "PopupGridCatalog.h"

#include "FontRepository.h"
#include "PopupGridCatalogDelegate.h"
#include "UiHelpers.h"

#include <QHeaderView>
#include <QTableView>

namespace CustomWidget {

using Kestrune::FontRepository;

namespace {

// Room left in each column for the grid lines and the scroll bar.
constexpr int COLUMN_MARGIN = 10;

} // namespace

PopupGridCatalog::PopupGridCatalog(GRID_ROW_SELECTION_MODE mode, QWidget* parent)
    : PopupScrollingBaseCatalog(mode, parent)
    , m_pDelegate(std::make_unique<PopupGridCatalogDelegate>())
{
    QTableView* table = tableView();
    // The view does not take ownership of a delegate, so m_pDelegate must live as long as the
    // table uses it.
    table->setItemDelegate(m_pDelegate.get());
    Kestrune::UiHelpers::setBlackOnWhite(this);
    table->setFont(FontRepository::labelFont());
    table->horizontalHeader()->setFont(FontRepository::labelFont());
    table->setShowGrid(true);
    table->setGridStyle(Qt::SolidLine);
    table->horizontalHeader()->setVisible(true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter);
}

// The table goes before the delegate it paints with.
PopupGridCatalog::~PopupGridCatalog()
{
    // Members are destroyed after this body but before the base class, so a table left to the base
    // would briefly outlive its delegate.
    delete tableView();
}

void PopupGridCatalog::setModel(QAbstractTableModel* model, int rowsPerPage)
{
    // Compared before the base class takes over the new model. Setting the same model again leaves
    // the column widths alone, including those from resizeColumn.
    const bool isNewModel = model != this->model();
    PopupScrollingBaseCatalog::setModel(model, rowsPerPage);
    QTableView* table = tableView();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setGridStyle(Qt::SolidLine);
    const int columns = model != nullptr ? model->columnCount() : 0;
    if (!isNewModel || columns < 1)
        return;
    // A table 480 wide with 4 columns gives 120 - 10 = 110 pixels each. The check above keeps the
    // divisor from being 0.
    const int width = table->width() / columns - COLUMN_MARGIN;
    for (int column = 0; column < columns; ++column)
        table->setColumnWidth(column, width);
}

void PopupGridCatalog::resizeColumn(int column, int width)
{
    if (model() != nullptr && column >= 0 && column < model()->columnCount())
        tableView()->setColumnWidth(column, width);
}

} // namespace CustomWidget
