/*
 * Fits the shared catalog key to a settings table: the key can be highlighted, an opening press is
 * announced, and text from the soft keys goes into the table's line edit. The base class receives
 * the popup at construction and handles the rest of the press.
 */
#include "SoftkeyShowCatalogItem.h"

#include "FontRepository.h"
#include "UiHelpers.h"
#include "widgets/SoftkeyButton.h"

namespace Kestrune {

SoftkeyShowCatalogItem::SoftkeyShowCatalogItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
                                               SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                               QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex)
    : SoftkeyCatalogPopupItem(label, adapter, initialRow, provider, std::move(breadcrumb), entryIndex,
                              new CustomWidget::PopupCatalog)
{
}

CustomWidget::PopupCatalog* SoftkeyShowCatalogItem::popup() const
{
    // Valid because the constructor passes the base a PopupCatalog.
    return static_cast<CustomWidget::PopupCatalog*>(basePopup());
}

void SoftkeyShowCatalogItem::setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager)
{
    button->setHilightable(true);
    SoftkeyCatalogPopupItem::setupSoftButton(button, manager);
}

void SoftkeyShowCatalogItem::onAction(KeyIndexes const& keyIndex)
{
    // Checked before the base handles the press, which may change the popup's visibility. A press
    // on an open table sends no second selectedItem.
    if (!popup()->isVisible())
        emit selectedItem(keyIndex);
    SoftkeyCatalogPopupItem::onAction(keyIndex);
}

void SoftkeyShowCatalogItem::leavePopup()
{
    popup()->resetEditFlagOnExit();
}

void SoftkeyShowCatalogItem::onEditModeSoftKeyTextChange(QString label)
{
    popup()->sendSoftKeyLabelToLineEdit(label);
}

void SoftkeyShowCatalogItem::writeEntryWith(QString const& text)
{
    popup()->writeEntryWith(text);
}

void SoftkeyShowCatalogItem::onSetCurrentActiveRow(int index)
{
    // Moves the popup's selection only; the focus is not set here.
    popup()->setSelection(index);
}

void SoftkeyShowCatalogItem::setStylesheet()
{
    popup()->setFont(FontRepository::labelFont());
    UiHelpers::setWhiteOnBlack(popup());
}

} // namespace Kestrune
