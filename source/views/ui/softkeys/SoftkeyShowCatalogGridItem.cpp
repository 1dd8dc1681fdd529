/*
 * Shows a grid fed by the adapter, with row changes, paging, SELECT and the delete questions wired
 * only while it is up. A press is announced, the manager brings up the keys, and show() connects
 * everything before the grid appears. cancel() undoes this in turn: connections first, then the
 * popup is hidden and reset.
 */
#include "SoftkeyShowCatalogGridItem.h"

#include "MenuManager.h"

namespace Kestrune {

SoftkeyShowCatalogGridItem::SoftkeyShowCatalogGridItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter,
                                                       SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                                       QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex,
                                                       CustomWidget::GRID_ROW_SELECTION_MODE mode)
    : SoftkeyPopupItem(label, adapter, provider, std::move(breadcrumb), entryIndex)
    , m_popup(CustomWidget::SELECT_NONE)
    , m_mode(mode)
    , m_focusableRow(entryIndex)
{
}

void SoftkeyShowCatalogGridItem::initialize()
{
    if (manager() != nullptr)
        manager()->setEntryIndex(entryIndex());
    placePopup(&m_popup);
    m_popup.initialize(adapter(), m_mode);
}

// The key's own indexes say which grid it is.
void SoftkeyShowCatalogGridItem::onAction(KeyIndexes const& keyIndex)
{
    // Besides a disabled key, this stops a press on an open grid from wiring it twice.
    if (m_popup.isVisible() || manager() == nullptr || !isSoftkeyEnabled())
        return;
    // Sent before show() reads m_focusableRow, so a directly connected listener can still choose
    // the opening row through onSetFocusableRowIndex.
    emit selectedItem(keyIndex);
    manager()->showFocusablePopup(keyIndex);
    show();
}

// A grid that only scrolls keeps its selection and focus as they are.
void SoftkeyShowCatalogGridItem::show()
{
    SoftkeyPopupItem::show();
    // Qt calls slots in the order they were connected, so the adapter has taken the new row before
    // the manager acts on it.
    connectRowChanges(&m_popup, true);
    connectPaging(&m_popup);
    connectSelectToAdapter();
    connectRowDeletion();
    if (m_mode == CustomWidget::SELECT_ROW) {
        // A focusable row of 3 selects row 3; -1 keeps the selection the popup already has.
        if (m_focusableRow != -1)
            m_popup.setSelection(m_focusableRow);
        m_popup.setFocusToList(m_popup.selection().row());
    }
    m_popup.updateTableModel();
    m_popup.show();
    m_popup.raise();
}

// The adapter's delete questions go to the menu manager, and its answers
// come back to this grid's adapter only.
void SoftkeyShowCatalogGridItem::connectRowDeletion()
{
    MenuManager* menus = MenuManager::instance();
    ModelAdapterBase* pAdapter = adapter();
    if (menus == nullptr || pAdapter == nullptr)
        return;
    keepWhileShown(connect(pAdapter, &ModelAdapterBase::confirmDeleteRow, menus,
                           qOverload<KeyIndexes const&>(&MenuManager::onDeleteRecordRequested)));
    keepWhileShown(connect(pAdapter, &ModelAdapterBase::confirmDeleteAllRows, menus,
                           qOverload<KeyIndexes const&>(&MenuManager::onDeleteAllRecordRequested)));
    // An answer that arrives after cancel() finds this connection gone and deletes nothing through
    // it.
    keepWhileShown(connect(menus, qOverload<>(&MenuManager::deleteRecordRequested), pAdapter,
                           &ModelAdapterBase::onDeleteRowRequested));
    keepWhileShown(connect(menus, qOverload<>(&MenuManager::deleteAllRecordsRequested), pAdapter,
                           &ModelAdapterBase::onDeleteAllRowsRequested));
}

void SoftkeyShowCatalogGridItem::cancel()
{
    SoftkeyPopupItem::cancel();
    dropShownConnections();
    m_popup.hide();
    m_popup.reset();
}

} // namespace Kestrune
