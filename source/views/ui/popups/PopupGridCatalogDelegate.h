#pragma once

#include <QStyledItemDelegate>

namespace CustomWidget {

// Paints a read-only grid cell: black text centred, yellow when selected.
class PopupGridCatalogDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
};

} // namespace CustomWidget
