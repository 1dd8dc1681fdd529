#pragma once

#include <QItemSelection>
#include <QModelIndex>

class QTableView;

namespace CustomWidget {

// The row a list popup's cursor stands on and returns to, on column 0 of its
// table: the radio lists, the paged lists and the aperture list share it.
class RowCursor
{
public:
    explicit RowCursor(QTableView* table);

    int activeRow() const { return m_activeRow; }
    void setActiveRow(int row) { m_activeRow = row; }
    // Remembers the row, makes it current and gives the table focus; the
    // row's index, for the popup to announce.
    QModelIndex focus(int row);
    // Remembers the row and makes it current.
    void select(int row);
    // The current cell, or the first row's when there is none; remembered.
    QModelIndex current();
    // The first newly selected cell becomes current and remembered; invalid
    // for an empty selection.
    QModelIndex takeSelected(QItemSelection const& selected);

private:
    QModelIndex indexOf(int row) const;

    QTableView* m_pTable;
    int m_activeRow = 0;
};

} // namespace CustomWidget
