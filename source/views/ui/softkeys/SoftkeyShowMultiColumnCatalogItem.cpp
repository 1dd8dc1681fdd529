/*
 * Gives the catalog popup key a multi-column table: the constructor creates the table for the
 * base, and popup() hands it back under its own type.
 */
#include "SoftkeyShowMultiColumnCatalogItem.h"

namespace Kestrune {

SoftkeyShowMultiColumnCatalogItem::SoftkeyShowMultiColumnCatalogItem(
    INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
    SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex)
    : SoftkeyCatalogPopupItem(label, adapter, initialRow, provider, std::move(breadcrumb), entryIndex,
                              new CustomWidget::PopupMultiColumnCatalog)
{
}

CustomWidget::PopupMultiColumnCatalog* SoftkeyShowMultiColumnCatalogItem::popup() const
{
    // The unchecked cast relies on the constructor having passed exactly this type.
    return static_cast<CustomWidget::PopupMultiColumnCatalog*>(basePopup());
}

void SoftkeyShowMultiColumnCatalogItem::onEditModeSoftKeyTextChange(QString label)
{
    popup()->sendSoftKeyLabelToLineEdit(label);
}

} // namespace Kestrune
