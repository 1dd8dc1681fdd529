#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace CustomWidget {

// One half of a list split over two radio lists: the texts of its rows and
// the row that holds the current value (-1 for none).
class DualPopupRadioListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    void setDataList(QStringList const& texts, int rows, int columns);
    // The views repaint the row that loses the dot and the row that gains it.
    void setActiveRow(int row);
    int activeRow() const { return m_activeRow; }

private:
    void announceRow(int row);

    QStringList m_texts;
    int m_rows = 0;
    int m_columns = 0;
    int m_activeRow = -1;
};

} // namespace CustomWidget
