/*
 * Keeps a table's current index and a remembered row number in step, so that a popup can come back
 * to its row. The table is used through a plain pointer and must outlive the cursor.
 */
#include "RowCursor.h"

#include <QTableView>

namespace CustomWidget {

RowCursor::RowCursor(QTableView* table)
    : m_pTable(table)
{
}

QModelIndex RowCursor::indexOf(int row) const
{
    QAbstractItemModel const* model = m_pTable->model();
    return model != nullptr ? model->index(row, 0) : QModelIndex();
}

QModelIndex RowCursor::focus(int row)
{
    m_activeRow = row;
    const QModelIndex index = indexOf(row);
    m_pTable->setCurrentIndex(index);
    m_pTable->setFocus(Qt::OtherFocusReason);
    return index;
}

void RowCursor::select(int row)
{
    m_activeRow = row;
    if (m_pTable->model() != nullptr)
        m_pTable->setCurrentIndex(indexOf(row));
}

QModelIndex RowCursor::current()
{
    QModelIndex index = m_pTable->currentIndex();
    // With no current cell the first row stands in; an empty or absent model gives an invalid
    // index, remembered as row 0.
    if (!index.isValid())
        index = indexOf(0);
    m_activeRow = index.isValid() ? index.row() : 0;
    return index;
}

QModelIndex RowCursor::takeSelected(QItemSelection const& selected)
{
    const QModelIndexList indexes = selected.indexes();
    // An empty selection leaves both the current cell and the remembered row as they were.
    if (indexes.isEmpty())
        return QModelIndex();
    m_pTable->setCurrentIndex(indexes.first());
    m_activeRow = indexes.first().row();
    return indexes.first();
}

} // namespace CustomWidget
