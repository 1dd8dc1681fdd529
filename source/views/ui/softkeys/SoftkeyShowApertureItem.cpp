/*
 * Opens the aperture popup on a press and takes it down in cancel(). onAction first has the
 * manager bring up the keys for the popup's row; show() then wires the popup, displays it and puts
 * the focus on a row.
 */
#include "SoftkeyShowApertureItem.h"

#include "adapters/AcquisitionAdapter.h"

namespace Kestrune {

SoftkeyShowApertureItem::SoftkeyShowApertureItem(INTERNATIONAL_STRING label, AcquisitionSettings* pSettings,
                                                 AcquisitionAdapter* pAdapter, int initialRow,
                                                 SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                                 QVector<INTERNATIONAL_STRING> breadcrumb)
    : SoftkeyPopupItem(label, pAdapter, provider, std::move(breadcrumb), -1)
    , m_popup(pSettings, pAdapter)
{
    m_popup.setSelection(initialRow);
}

// No entry index; the popup is initialised when shown.
void SoftkeyShowApertureItem::initialize()
{
    placePopup(&m_popup);
    m_popup.resetSelection();
}

void SoftkeyShowApertureItem::onAction(KeyIndexes const& keyIndex)
{
    // A press with the popup already up must not reach show(), which would make each connection
    // again and deliver every row change twice.
    if (m_popup.isVisible() || manager() == nullptr)
        return;
    manager()->showFocusablePopup(withRow(keyIndex, m_popup.selection().row()));
    show();
}

// The keys are rebuilt for a new row before the adapter hears of it.
void SoftkeyShowApertureItem::show()
{
    SoftkeyPopupItem::show();
    connectRowChanges(&m_popup, false);
    connectSelectToAdapter();
    if (focusableMenuProvider() != nullptr)
        connectChoiceHighlight();
    m_popup.show();
    m_popup.raise();
    m_popup.initialize();
    const int selectedRow = m_popup.currentSelectedRow();
    // With row 2 selected, the mark is cleared to -1 and the focus then set to 2; a negative row
    // falls back to the popup's own selection.
    if (selectedRow >= 0) {
        m_popup.setCurrentSelectedRow(-1);
        m_popup.setFocusToList(selectedRow);
    } else {
        m_popup.setFocusToList(m_popup.selection().row());
    }
}

void SoftkeyShowApertureItem::cancel()
{
    SoftkeyPopupItem::cancel();
    // Dropped before hiding, so nothing the popup emits while closing travels over these
    // connections.
    dropShownConnections();
    m_popup.hide();
}

void SoftkeyShowApertureItem::setItemSelect(int index)
{
    m_popup.setFocusToList(index);
}

} // namespace Kestrune
