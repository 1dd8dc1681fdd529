/*
 * Serves one text per row and marks the single active row through a separate role. Replacing the
 * contents with setDataList is a full model reset, while setActiveRow reports just the rows whose
 * mark has changed, so the views keep their state.
 */
#include "DualPopupRadioListModel.h"

#include "ModelAdapterBase.h"

namespace CustomWidget {

int DualPopupRadioListModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DualPopupRadioListModel::columnCount(QModelIndex const&) const
{
    return m_columns;
}

QVariant DualPopupRadioListModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // The text depends on the row alone. The row count is set apart from the texts, so with 5 rows
    // and 3 texts rows 3 and 4 read as empty.
    if (role == Qt::DisplayRole)
        return m_texts.value(index.row());
    if (role == Kestrune::ItemSelectableRole)
        return index.row() == m_activeRow;
    return QVariant();
}

Qt::ItemFlags DualPopupRadioListModel::flags(QModelIndex const& index) const
{
    return index.isValid() ? Kestrune::SELECTABLE_ITEM_FLAGS : Kestrune::NO_ITEM_FLAGS;
}

void DualPopupRadioListModel::setActiveRow(int row)
{
    if (row == m_activeRow)
        return;
    const int previous = m_activeRow;
    // Stored before the announcements, because a view may call data() from within the signal.
    // Going from -1 to 4 announces row 4 alone, as announceRow skips -1.
    m_activeRow = row;
    announceRow(previous);
    announceRow(row);
}

void DualPopupRadioListModel::announceRow(int row)
{
    if (row >= 0 && row < m_rows && m_columns > 0)
        emit dataChanged(index(row, 0), index(row, m_columns - 1), {Kestrune::ItemSelectableRole});
}

void DualPopupRadioListModel::setDataList(QStringList const& texts, int rows, int columns)
{
    beginResetModel();
    m_texts = texts;
    m_rows = rows;
    m_columns = columns;
    endResetModel();
}

} // namespace CustomWidget
