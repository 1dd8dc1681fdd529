/*
 * Serves the popup tests as an in-memory model. Cells and flags lie in two hashes keyed by row and
 * column, which the setters fill and data() and flags() read. An edit from a view takes another
 * path: setData() logs it in `edits` and leaves the cells as they are, so a test can compare what
 * was typed while the displayed text stays put.
 */
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPair>
#include <QStringList>

namespace Testing {

// A table model whose every cell answers what the test gives it, for any
// role, and that records the edits it is given.
class TestTable : public QAbstractTableModel
{
public:
    TestTable(int rows, int columns)
        : m_rows(rows)
        , m_columns(columns)
    {
    }

    int rowCount(QModelIndex const& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(QModelIndex const& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override
    {
        // A cell or role that was not set gives an invalid QVariant; value() adds no entry to the
        // hash.
        return m_cells.value({index.row(), index.column()}).value(role);
    }

    Qt::ItemFlags flags(QModelIndex const& index) const override
    {
        return m_flags.value({index.row(), index.column()}, Qt::NoItemFlags);
    }

    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override
    {
        if (role != Qt::EditRole)
            return false;
        edits << QStringLiteral("%1,%2=%3").arg(index.row()).arg(index.column()).arg(value.toString());
        // A refused edit is logged as well; isAccepting decides the answer alone.
        return isAccepting;
    }

    void set(int row, int column, int role, QVariant const& value)
    {
        m_cells[{row, column}][role] = value;
        // No roles are named, which tells views that any role may have changed.
        emit dataChanged(index(row, column), index(row, column));
    }
    void setText(int row, int column, QString const& text) { set(row, column, Qt::DisplayRole, text); }
    // Emits nothing, unlike set(), so an attached view is not told of new flags.
    void setFlags(int row, int column, int flags) { m_flags[{row, column}] = Qt::ItemFlags(flags); }
    // The same role for every cell.
    void setAll(int role, QVariant const& value)
    {
        for (int row = 0; row < m_rows; ++row) {
            for (int column = 0; column < m_columns; ++column)
                m_cells[{row, column}][role] = value;
        }
    }

    // Takes every row out and puts `rows` back, as a list read anew does.
    void readAgain(int rows)
    {
        if (m_rows > 0) {
            // The last row is inclusive, hence the - 1. Cells and flags are kept, so rows put back
            // answer as they did before.
            beginRemoveRows(QModelIndex(), 0, m_rows - 1);
            m_rows = 0;
            endRemoveRows();
        }
        if (rows > 0) {
            beginInsertRows(QModelIndex(), 0, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
    }

    QStringList edits;
    bool isAccepting = true;

private:
    int m_rows;
    int m_columns;
    QHash<QPair<int, int>, QHash<int, QVariant>> m_cells;
    QHash<QPair<int, int>, Qt::ItemFlags> m_flags;
};

} // namespace Testing
