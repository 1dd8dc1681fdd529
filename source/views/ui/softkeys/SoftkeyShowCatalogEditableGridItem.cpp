/*
 * Hands the shared catalog key an editable grid as its popup and makes a plain show() the step
 * that follows the keys.
 */
#include "SoftkeyShowCatalogEditableGridItem.h"

namespace Kestrune {

SoftkeyShowCatalogEditableGridItem::SoftkeyShowCatalogEditableGridItem(
    INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
    SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex)
    : SoftkeyCatalogPopupItem(label, adapter, initialRow, provider, std::move(breadcrumb), entryIndex,
                              new CustomWidget::PopupGridEditableCatalog)
{
}

CustomWidget::PopupGridEditableCatalog* SoftkeyShowCatalogEditableGridItem::popup() const
{
    // The cast holds because the constructor gives the base exactly this type; change both
    // together.
    return static_cast<CustomWidget::PopupGridEditableCatalog*>(basePopup());
}

void SoftkeyShowCatalogEditableGridItem::afterShowingKeys(KeyIndexes const&)
{
    show();
}

} // namespace Kestrune
