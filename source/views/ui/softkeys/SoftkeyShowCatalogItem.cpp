#include "SoftkeyShowCatalogItem.h"

#include "FontRepository.h"
#include "UiEditManager.h"
#include "UiHelpers.h"
#include "widgets/SoftkeyButton.h"

namespace Kestrune {

SoftkeyShowCatalogItem::SoftkeyShowCatalogItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
                                               SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                               QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex)
    : SoftkeyPopupItem(label, adapter, provider, std::move(breadcrumb), entryIndex)
{
    m_popup.initialize(adapter);
    m_popup.setFocusToTable(initialRow);
}

void SoftkeyShowCatalogItem::initialize()
{
    if (manager() != nullptr)
        manager()->setEntryIndex(entryIndex());
    placePopup(&m_popup);
    m_popup.initialize(adapter());
    m_popup.resetSelection();
}

void SoftkeyShowCatalogItem::setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager)
{
    button->setHilightable(true);
    SoftkeyPopupItem::setupSoftButton(button, manager);
    initialize();
}

void SoftkeyShowCatalogItem::setupHardButton(SoftkeyManager* manager)
{
    SoftkeyPopupItem::setupHardButton(manager);
    initialize();
}

void SoftkeyShowCatalogItem::onAction(KeyIndexes const& keyIndex)
{
    if (m_popup.isVisible() || manager() == nullptr)
        return;
    emit selectedItem(keyIndex);
    manager()->showFocusablePopup(withRow(keyIndex, m_popup.selection().row()));
    if (entryIndex() != -1)
        emit selectedItemIndex(entryIndex());
    if (isSoftkeyEnabled())
        show();
}

// The adapter hears of a new row before the keys are rebuilt for it.
void SoftkeyShowCatalogItem::show()
{
    SoftkeyPopupItem::show();
    connectRowChanges(&m_popup, true);
    connectSelectToAdapter();
    if (focusableMenuProvider() != nullptr) {
        connectChoiceHighlight();
        connectEditMode(&m_popup);
    }
    m_popup.setFocusToTable(m_popup.selection().row());
    m_popup.show();
    m_popup.raise();
}

void SoftkeyShowCatalogItem::cancel()
{
    SoftkeyPopupItem::cancel();
    dropShownConnections();
    m_popup.resetEditFlagOnExit();
    m_popup.hide();
}

// SELECT goes to the editor while a value is typed.
void SoftkeyShowCatalogItem::onEditModeChanged(bool isBeginEdit, int keyIndex)
{
    SoftkeyPopupItem::onEditModeChanged(isBeginEdit, keyIndex);
    disconnectSelectFromAdapter();
}

void SoftkeyShowCatalogItem::onStopEditing()
{
    UiEditManager::instance()->onEditModeChanged(false);
}

void SoftkeyShowCatalogItem::onTrackIndex()
{
    disconnect(m_trackingConnection);
    m_trackingConnection = QMetaObject::Connection();
    if (m_isEditTracked)
        m_trackingConnection = connect(&m_popup, &CustomWidget::PopupCatalog::editModeChanged,
                                       UiEditManager::instance(), qOverload<bool>(&UiEditManager::onEditModeChanged));
}

void SoftkeyShowCatalogItem::onEditModeSoftKeyTextChange(QString label)
{
    m_popup.sendSoftKeyLabelToLineEdit(label);
}

void SoftkeyShowCatalogItem::onSetCurrentActiveRow(int index)
{
    m_popup.setSelection(index);
}

void SoftkeyShowCatalogItem::setStylesheet()
{
    m_popup.setFont(FontRepository::labelFont());
    UiHelpers::setWhiteOnBlack(&m_popup);
}

} // namespace Kestrune
