#pragma once

#include "CatalogDelegateBase.h"

namespace CustomWidget {

// Paints a multi-column catalog: the name in column 0, a value in every other
// column, left- or right-aligned and optionally in a smaller font.
class PopupMultiColumnCatalogDelegate : public CatalogDelegateBase
{
    Q_OBJECT
public:
    PopupMultiColumnCatalogDelegate();

protected:
    void paintCell(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;

private:
    void paintValueField(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
};

} // namespace CustomWidget
