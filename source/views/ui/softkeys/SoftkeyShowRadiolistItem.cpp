/*
 * Decides which row a radio list opens on and who receives SELECT while it is open. onAction
 * reports the press and calls show, which connects row changes and SELECT and, given a menu
 * provider, the highlight and edit mode. cancel drops these connections and hides the list.
 */
#include "SoftkeyShowRadiolistItem.h"

namespace Kestrune {

SoftkeyShowRadiolistItem::SoftkeyShowRadiolistItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter,
                                                   int initialRow, SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                                   QVector<INTERNATIONAL_STRING> breadcrumb, QString const& title,
                                                   int entryIndex)
    : SoftkeyPopupItem(label, adapter, provider, std::move(breadcrumb), entryIndex)
    , m_popup(title, nullptr)
{
    m_popup.initialize(adapter, true);
    m_popup.setSelection(initialRow);
}

void SoftkeyShowRadiolistItem::initialize()
{
    if (manager() != nullptr)
        manager()->setEntryIndex(entryIndex());
    placePopup(&m_popup);
    m_popup.initialize(adapter(), true);
    m_popup.resetSelection();
}

void SoftkeyShowRadiolistItem::onAction(KeyIndexes const& keyIndex)
{
    // A list already open ignores the press, which keeps show from connecting twice.
    if (m_popup.isVisible() || manager() == nullptr)
        return;
    manager()->showFocusablePopup(withRow(keyIndex, m_popup.selection().row()));
    emit selectedItemIndex(keyIndex.item());
    show();
}

// The keys are rebuilt for a new row before the adapter hears of it.
void SoftkeyShowRadiolistItem::show()
{
    SoftkeyPopupItem::show();
    connectRowChanges(&m_popup, false);
    connectSelectToAdapter();
    if (focusableMenuProvider() != nullptr) {
        connectChoiceHighlight();
        connectEditMode(&m_popup);
    }
    // The first source with a row wins: the pending row, then the marked one from onSetActiveRow,
    // then the popup's selection. With -1 pending, 4 marked and 2 selected, the focus goes to row
    // 4. The pending row is cleared as it is read and so serves a single show.
    int row = m_pendingRow;
    m_pendingRow = -1;
    if (row < 0)
        row = m_popup.currentSelectedRow();
    if (row < 0)
        row = m_popup.selection().row();
    // The marked row is used up as well, even when a pending row took precedence over it.
    m_popup.setCurrentSelectedRow(-1);
    m_popup.show();
    m_popup.raise();
    m_popup.setFocusToList(row);
}

void SoftkeyShowRadiolistItem::cancel()
{
    SoftkeyPopupItem::cancel();
    dropShownConnections();
    m_popup.hide();
}

void SoftkeyShowRadiolistItem::setItemSelect(int index)
{
    m_popup.setFocusToList(index);
}

// SELECT goes to the editor while a value is typed, and back afterwards.
void SoftkeyShowRadiolistItem::onEditModeChanged(bool isBeginEdit, int keyIndex)
{
    SoftkeyPopupItem::onEditModeChanged(isBeginEdit, keyIndex);
    disconnectSelectFromAdapter();
}

void SoftkeyShowRadiolistItem::onStopEditing()
{
    connectSelectToAdapter();
}

} // namespace Kestrune
