/*
 * Adds radio-button painting and a column header to the paged table popup. initialize() runs the
 * base version, which calls back into the setModel() override here, and then emits the signal that
 * sets single-row selection. Paging, cursor and key handling stay in the base class, while the
 * selected and focused row is kept by the delegate.
 */
#include "PopupScrollRadioList.h"

#include "FontRepository.h"
#include "PopupScrollRadioListDelegate.h"

#include <QHeaderView>
#include <QTableView>

namespace CustomWidget {

using Kestrune::FontRepository;

namespace {

// The five columns of a record or shunt list.
const int FIVE_COLUMN_WIDTHS[] = {95, 75, 100, 85, 95};

} // namespace

PopupScrollRadioList::PopupScrollRadioList(QWidget* parent)
    : PopupScrollingBaseCatalog(SELECT_ROW, parent)
    , m_pDelegate(std::make_unique<PopupScrollRadioListDelegate>())
{
    // The view does not take ownership of its delegate; the popup keeps it.
    tableView()->setItemDelegate(m_pDelegate.get());
    connect(this, &PopupScrollingBaseCatalog::completeLayoutInitialization, this,
            &PopupScrollRadioList::onInitializeLayout);
}

// The table goes before the delegate it paints with.
PopupScrollRadioList::~PopupScrollRadioList()
{
    delete tableView();
}

void PopupScrollRadioList::initialize(QAbstractTableModel* model)
{
    // Reaches the setModel() below by virtual call, so header, fonts and widths are set before the
    // layout signal goes out.
    PopupScrollingBaseCatalog::initialize(model);
    emit completeLayoutInitialization();
}

void PopupScrollRadioList::onInitializeLayout()
{
    tableView()->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView()->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void PopupScrollRadioList::setModel(QAbstractTableModel* model, int rowsPerPage)
{
    PopupScrollingBaseCatalog::setModel(model, rowsPerPage);
    QTableView* table = tableView();
    QHeaderView* header = table->horizontalHeader();
    header->setVisible(true);
    table->setFont(FontRepository::smallFont());
    header->setFont(FontRepository::smallFont());
    header->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The fixed widths, 450 pixels in all, fit only a model of exactly five columns with at least
    // one row. Any other model leaves the column widths as they are.
    if (model == nullptr || model->columnCount() != int(std::size(FIVE_COLUMN_WIDTHS)) || model->rowCount() < 1)
        return;
    for (int column = 0; column < int(std::size(FIVE_COLUMN_WIDTHS)); ++column)
        table->setColumnWidth(column, FIVE_COLUMN_WIDTHS[column]);
}

int PopupScrollRadioList::currentSelectedRow() const
{
    return m_pDelegate->currentSelectedAndFocusedRow();
}

void PopupScrollRadioList::setCurrentSelectedRow(int row)
{
    m_pDelegate->setCurrentSelectedAndFocusedRow(row);
}

} // namespace CustomWidget
