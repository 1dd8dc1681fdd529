#pragma once

#include "CatalogDelegateBase.h"

namespace CustomWidget {

// Paints the three-column editable grid: name, value, and the editable value
// whose highlight the adapter may colour red or green.
class PopupGridEditableCatalogDelegate : public CatalogDelegateBase
{
    Q_OBJECT
public:
    PopupGridEditableCatalogDelegate();

protected:
    void paintCell(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;

private:
    void paintValueField(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
    void paintEditableField(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
};

} // namespace CustomWidget
