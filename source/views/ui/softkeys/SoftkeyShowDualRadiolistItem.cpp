/*
 * Opens a popup of two radio lists over one adapter and keeps the current row in m_row, so the
 * next opening starts there. A row change passes through onMenuItemSelected to the adapter. SELECT
 * goes to the popup, whose itemSelected reaches the adapter and then onChoiceTaken, which brings
 * the focus to the row the adapter reports as set.
 */
#include "SoftkeyShowDualRadiolistItem.h"

namespace Kestrune {

SoftkeyShowDualRadiolistItem::SoftkeyShowDualRadiolistItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter,
                                                           int initialRow,
                                                           SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                                           QVector<INTERNATIONAL_STRING> breadcrumb,
                                                           QString const& title, int entryIndex)
    : SoftkeyPopupItem(label, adapter, provider, std::move(breadcrumb), entryIndex)
    , m_popup(title, nullptr)
    , m_row(initialRow)
{
    // Fills the lists at once; initialize() repeats this with the latest m_row whenever the item
    // is placed on a key.
    m_popup.initialize(adapter, m_row);
}

void SoftkeyShowDualRadiolistItem::initialize()
{
    if (manager() != nullptr)
        manager()->setEntryIndex(entryIndex());
    placePopup(&m_popup);
    m_popup.initialize(adapter(), m_row);
    m_popup.resetSelection();
}

void SoftkeyShowDualRadiolistItem::onAction(KeyIndexes const& keyIndex)
{
    // Running show() on an open popup would double its connections, and one SELECT would then act
    // twice.
    if (m_popup.isVisible() || manager() == nullptr)
        return;
    manager()->showFocusablePopup(withRow(keyIndex, m_popup.selection().row()));
    show();
}

// SELECT goes to the lists, which tell the adapter the row of the whole list.
void SoftkeyShowDualRadiolistItem::show()
{
    SoftkeyPopupItem::show();
    // Routed through this item because the popup reports a plain row number while the adapter's
    // onSelectMenu takes a model index.
    keepWhileShown(connect(&m_popup, &CustomWidget::DualPopupRadioList::menuItemSelected, this,
                           &SoftkeyShowDualRadiolistItem::onMenuItemSelected));
    if (adapter() != nullptr) {
        keepWhileShown(connect(this, &SoftkeyShowDualRadiolistItem::menuSelectionChanged, adapter(),
                               &ModelAdapterBase::onSelectMenu));
        keepWhileShown(connect(&m_popup, &CustomWidget::DualPopupRadioList::itemSelected, adapter(),
                               &ModelAdapterBase::onSelect));
        // Made after the adapter's: it runs once the adapter has decided.
        keepWhileShown(connect(&m_popup, &CustomWidget::DualPopupRadioList::itemSelected, this,
                               &SoftkeyShowDualRadiolistItem::onChoiceTaken));
    }
    connectSelectTo(&m_popup, &CustomWidget::DualPopupRadioList::onSelect);
    // Without a provider there are no row keys whose highlight could follow the choice.
    if (focusableMenuProvider() != nullptr)
        connectChoiceHighlight();
    m_popup.setFocusToList(m_row);
    m_popup.show();
    m_popup.raise();
}

void SoftkeyShowDualRadiolistItem::cancel()
{
    SoftkeyPopupItem::cancel();
    dropShownConnections();
    m_popup.hide();
}

void SoftkeyShowDualRadiolistItem::setItemSelect(int index)
{
    m_popup.setFocusToList(index);
}

// The adapter's row drawn set; none when it draws no row set.
void SoftkeyShowDualRadiolistItem::onChoiceTaken()
{
    ModelAdapterBase const* pAdapter = adapter();
    if (pAdapter == nullptr)
        return;
    // The first row marked true wins: false, false, true gives m_row = 2. If no row is marked,
    // m_row and the focus stay as they were.
    for (int row = 0; row < pAdapter->rowCount(); ++row) {
        if (pAdapter->index(row, 0).data(ItemSelectableRole).toBool()) {
            m_row = row;
            m_popup.setFocusToList(row);
            return;
        }
    }
}

void SoftkeyShowDualRadiolistItem::onMenuItemSelected(int row)
{
    // Stored before the signal and even without an adapter, so the popup reopens on this row. Row
    // 4 goes out as index (4, 0).
    m_row = row;
    if (adapter() != nullptr)
        emit menuSelectionChanged(adapter()->index(row, 0));
}

} // namespace Kestrune
