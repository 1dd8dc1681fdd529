/*
 * Opens the self-test steps grid and keeps its texts current while it is shown. onAction reports
 * the grid's row to the manager, announces the entry and then calls show. show puts the adapter in
 * pathway mode, connects its text signals to the grid and focuses the value column. cancel drops
 * those connections and hides the grid.
 */
#include "SoftkeyShowPathwayPopupItem.h"

#include "language/Language.h"
#include "setup/SelfTestAdapters.h"

namespace Kestrune {

SoftkeyShowPathwayPopupItem::SoftkeyShowPathwayPopupItem(INTERNATIONAL_STRING label, SelfTestPathwayAdapter* adapter,
                                                         int initialRow,
                                                         SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                                         QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex)
    : SoftkeyPopupItem(label, adapter, provider, std::move(breadcrumb), entryIndex)
{
    m_popup.initialize(adapter);
    m_popup.setFocusToTable(initialRow, VALUE_COLUMN);
    m_popup.setTestAttributeNames(language::translateToString(STR_NOMINAL), language::translateToString(STR_MEASURED),
                                  language::translateToString(STR_LIMITS));
}

void SoftkeyShowPathwayPopupItem::initialize()
{
    if (manager() != nullptr)
        manager()->setEntryIndex(entryIndex());
    placePopup(&m_popup);
    m_popup.initialize(adapter());
    m_popup.resetSelection();
}

void SoftkeyShowPathwayPopupItem::onAction(KeyIndexes const& keyIndex)
{
    if (m_popup.isVisible() || manager() == nullptr)
        return;
    manager()->showFocusablePopup(withRow(keyIndex, m_popup.selection().row()));
    // An entry index of -1 stands for no entry, so nothing is announced for it.
    if (entryIndex() != -1)
        emit selectedItemIndex(entryIndex());
    // A disabled key has already reported its row and entry by now; only the grid stays closed.
    if (isSoftkeyEnabled())
        show();
}

// The grid's row changes and SELECT stay with the pathway self test: only
// its texts and its column focus are followed here.
void SoftkeyShowPathwayPopupItem::show()
{
    SoftkeyPopupItem::show();
    // The base knows the adapter only by its general type. If it is not a pathway adapter, or is
    // null, the cast gives null and the grid opens without live texts.
    auto* pPathway = qobject_cast<SelfTestPathwayAdapter*>(adapter());
    if (pPathway != nullptr) {
        pPathway->setPathwayMode();
        keepWhileShown(connect(pPathway, &SelfTestPathwayAdapter::updateDescriptionToGui, &m_popup,
                               &SelfTestPathwayPopup::OnUpdateDescriptionToGui));
        keepWhileShown(connect(pPathway, &SelfTestPathwayAdapter::updateStepLimitsAsString, &m_popup,
                               &SelfTestPathwayPopup::onUpdateStepLimitsAsString));
        keepWhileShown(connect(pPathway, &SelfTestPathwayAdapter::updateNominalValueAsString, &m_popup,
                               &SelfTestPathwayPopup::onUpdateNominalValueAsString));
        keepWhileShown(connect(pPathway, &SelfTestPathwayAdapter::updatedMeasuredValueAsString, &m_popup,
                               &SelfTestPathwayPopup::onUpdatedMeasuredValueAsString));
        keepWhileShown(connect(pPathway, &SelfTestPathwayAdapter::setFocusToColumn, this,
                               &SoftkeyShowPathwayPopupItem::onSetFocusToColumn));
    }
    if (focusableMenuProvider() != nullptr) {
        connectChoiceHighlight();
        connectEditMode(&m_popup);
    }
    m_popup.show();
    m_popup.raise();
    // Called directly, so that the grid opens on column 1 whichever column the adapter focused
    // last.
    onSetFocusToColumn(VALUE_COLUMN);
}

void SoftkeyShowPathwayPopupItem::cancel()
{
    SoftkeyPopupItem::cancel();
    dropShownConnections();
    m_popup.hide();
}

// Only the column moves: the row is read back from the grid, so a focus change coming from the
// adapter leaves the present step selected.
void SoftkeyShowPathwayPopupItem::onSetFocusToColumn(int column)
{
    m_popup.setFocusToTable(m_popup.selection().row(), column);
}

} // namespace Kestrune
