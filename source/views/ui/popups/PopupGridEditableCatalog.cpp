/*
 * Sets up a table with fixed column widths whose cursor goes to column 2 by default, and adds the
 * formula panel on request. Model, height and cursor handling come from the base class, which is
 * told the same editable column.
 */
#include "PopupGridEditableCatalog.h"

#include "FontRepository.h"
#include "PopupGridEditableCatalogDelegate.h"
#include "PopupMathFormula.h"
#include "UiHelpers.h"
#include "ui_PopupCatalog.h"

#include <QHeaderView>

namespace CustomWidget {

using Kestrune::FontRepository;
using Kestrune::UiHelpers;

namespace {

constexpr int EDITABLE_COLUMN = 2;
// The value column takes the longest unit ("dB, Ref 1mW into 600Ω") in every
// language; the state column needs only ON or OFF.
const int COLUMN_WIDTHS[] = {170, 70, 220};

} // namespace

PopupGridEditableCatalog::PopupGridEditableCatalog(QWidget* parent)
    : CatalogPopupBase(new PopupGridEditableCatalogDelegate, EDITABLE_COLUMN, parent)
{
    QTableView* table = tableView();
    table->setFont(FontRepository::labelFont());
    table->horizontalHeader()->setFont(FontRepository::labelFont());
    UiHelpers::setBlackOnWhite(this);
}

void PopupGridEditableCatalog::setModel(QAbstractTableModel* model)
{
    showModel(model);
    fixHeightToRows();
    for (int column = 0; column < int(std::size(COLUMN_WIDTHS)); ++column)
        tableView()->setColumnWidth(column, COLUMN_WIDTHS[column]);
}

void PopupGridEditableCatalog::setFocusToTable(int row, int column)
{
    // With three columns, column 1 is kept, while 3, -1 or a missing model leads to column 2.
    const bool hasColumn = model() != nullptr && column >= 0 && column < model()->columnCount();
    setFocusToCell(row, hasColumn ? column : EDITABLE_COLUMN);
}

void PopupGridEditableCatalog::insertMathFormula()
{
    // A second call changes nothing, so there is at most one panel. The popup is its parent and
    // deletes it.
    if (m_pMathFormula != nullptr)
        return;
    m_pMathFormula = new PopupMathFormula(this);
    form()->m_pLayout->insertWidget(0, m_pMathFormula);
}

} // namespace CustomWidget
