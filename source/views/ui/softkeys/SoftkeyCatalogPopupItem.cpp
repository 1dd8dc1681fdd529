/*
 * Opens a table popup from a soft key and keeps the two in step. A press has the manager put up
 * the row menu of the popup's selected row; then the popup itself is shown and wired to the
 * adapter and the keys. When the manager closes its open item it calls cancel, which undoes that
 * wiring and hides the popup.
 */
#include "SoftkeyCatalogPopupItem.h"

#include "UiEditManager.h"

namespace Kestrune {

SoftkeyCatalogPopupItem::SoftkeyCatalogPopupItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter,
                                                 int initialRow, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                                 QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex,
                                                 CustomWidget::CatalogPopupBase* popup)
    : SoftkeyPopupItem(label, adapter, provider, std::move(breadcrumb), entryIndex)
    , m_pPopup(popup)
{
    m_pPopup->initialize(adapter);
    m_pPopup->setFocusToTable(initialRow);
}

SoftkeyCatalogPopupItem::~SoftkeyCatalogPopupItem() = default;

void SoftkeyCatalogPopupItem::initialize()
{
    if (manager() != nullptr)
        manager()->setEntryIndex(entryIndex());
    placePopup(m_pPopup.get());
    m_pPopup->initialize(adapter());
    m_pPopup->resetSelection();
}

void SoftkeyCatalogPopupItem::onAction(KeyIndexes const& keyIndex)
{
    // A press while the popup is already up would push a second history entry for the same level,
    // so it is ignored.
    if (m_pPopup->isVisible() || manager() == nullptr)
        return;
    // The manager asks the provider for the menu of keyIndex.value(), so the popup's selected row
    // has to travel in the indexes.
    manager()->showFocusablePopup(withRow(keyIndex, m_pPopup->selection().row()));
    afterShowingKeys(keyIndex);
}

void SoftkeyCatalogPopupItem::afterShowingKeys(KeyIndexes const&)
{
    if (entryIndex() != -1)
        emit selectedItemIndex(entryIndex());
    if (isSoftkeyEnabled())
        show();
}

// The adapter hears of a new row before the keys are rebuilt for it.
void SoftkeyCatalogPopupItem::show()
{
    SoftkeyPopupItem::show();
    connectRowChanges(m_pPopup.get(), true);
    connectSelectToAdapter();
    if (focusableMenuProvider() != nullptr) {
        connectChoiceHighlight();
        connectEditMode(m_pPopup.get());
    }
    // Focus is set only after the connections exist, so any row change it causes reaches them.
    m_pPopup->setFocusToTable(m_pPopup->selection().row());
    m_pPopup->show();
    m_pPopup->raise();
}

void SoftkeyCatalogPopupItem::cancel()
{
    SoftkeyPopupItem::cancel();
    dropShownConnections();
    leavePopup();
    m_pPopup->hide();
}

// SELECT goes to the editor while a value is typed.
void SoftkeyCatalogPopupItem::onEditModeChanged(bool isBeginEdit, int keyIndex)
{
    SoftkeyPopupItem::onEditModeChanged(isBeginEdit, keyIndex);
    disconnectSelectFromAdapter();
}

void SoftkeyCatalogPopupItem::onStopEditing()
{
    UiEditManager::instance()->onEditModeChanged(false);
}

void SoftkeyCatalogPopupItem::onTrackIndex()
{
    // Dropping the old link first keeps repeated calls from stacking links, which would report one
    // edit several times. setEditTrack only stores the flag, so a change of it takes effect here.
    disconnect(m_trackingConnection);
    m_trackingConnection = QMetaObject::Connection();
    if (m_isEditTracked)
        m_trackingConnection = connect(m_pPopup.get(), &CustomWidget::CatalogPopupBase::editModeChanged,
                                       UiEditManager::instance(), qOverload<bool>(&UiEditManager::onEditModeChanged));
}

} // namespace Kestrune
