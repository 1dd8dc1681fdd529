#pragma once

#include "CatalogDelegateBase.h"

namespace CustomWidget {

// Paints a catalog's name and value cells from the adapter's roles: the
// highlight of the selected value, the arrow of a row that leads further.
class PopupCatalogDelegate : public CatalogDelegateBase
{
    Q_OBJECT
public:
    PopupCatalogDelegate();

protected:
    void paintCell(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;

private:
    void paintNameField(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
    void paintValueField(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
};

} // namespace CustomWidget
