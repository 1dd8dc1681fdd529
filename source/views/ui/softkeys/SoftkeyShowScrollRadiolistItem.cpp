/*
 * Opens a paged radio list and keeps its connections from piling up, since show and cancel both
 * begin with clearConnections. The opening row is the marked one if there is one, otherwise the
 * list's selection.
 */
#include "SoftkeyShowScrollRadiolistItem.h"

namespace Kestrune {

SoftkeyShowScrollRadiolistItem::SoftkeyShowScrollRadiolistItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter,
                                                               int initialRow,
                                                               SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                                               QVector<INTERNATIONAL_STRING> breadcrumb,
                                                               int entryIndex)
    : SoftkeyPopupItem(label, adapter, provider, std::move(breadcrumb), entryIndex)
{
    m_popup.initialize(adapter);
    m_popup.setSelection(initialRow);
}

void SoftkeyShowScrollRadiolistItem::initialize()
{
    if (manager() != nullptr)
        manager()->setEntryIndex(entryIndex());
    placePopup(&m_popup);
    m_popup.initialize(adapter());
    m_popup.resetSelection();
}

void SoftkeyShowScrollRadiolistItem::onAction(KeyIndexes const& keyIndex)
{
    if (m_popup.isVisible() || manager() == nullptr)
        return;
    manager()->showFocusablePopup(withRow(keyIndex, m_popup.selection().row()));
    if (entryIndex() != -1)
        emit selectedItemIndex(entryIndex());
    show();
}

void SoftkeyShowScrollRadiolistItem::clearConnections()
{
    // The qualified call runs the base's cancel alone. A plain cancel() would come back to this
    // class, which calls clearConnections again without end.
    SoftkeyPopupItem::cancel();
    dropShownConnections();
}

void SoftkeyShowScrollRadiolistItem::show()
{
    // show can be called without passing onAction's visibility check; connections left from before
    // would deliver one row change twice.
    clearConnections();
    SoftkeyPopupItem::show();
    connectRowChanges(&m_popup, true);
    connectSelectToAdapter();
    if (focusableMenuProvider() != nullptr) {
        connectChoiceHighlight();
        connectPaging(&m_popup);
    }
    const int selectedRow = m_popup.currentSelectedRow();
    // Row 0 counts as marked; a negative row means none is.
    if (selectedRow >= 0) {
        m_popup.setFocusToList(selectedRow);
        m_popup.setActiveRow(selectedRow);
    } else {
        m_popup.setFocusToList(m_popup.selection().row());
    }
    m_popup.updateTableModel();
    m_popup.show();
    m_popup.raise();
}

void SoftkeyShowScrollRadiolistItem::cancel()
{
    clearConnections();
    m_popup.hide();
}

void SoftkeyShowScrollRadiolistItem::onUpdateSelection(int row)
{
    // Both are set because show prefers the marked row: with the selection alone, an older mark
    // would still decide where the list opens.
    m_popup.setSelection(row);
    m_popup.setCurrentSelectedRow(row);
}

} // namespace Kestrune
