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

void DualPopupRadioListModel::setDataList(QStringList const& texts, int rows, int columns)
{
    beginResetModel();
    m_texts = texts;
    m_rows = rows;
    m_columns = columns;
    endResetModel();
}

} // namespace CustomWidget
