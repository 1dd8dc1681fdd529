/*
 * Declares a key that owns its grid popup and carries the row to open it on, separately from the
 * popup's own selection.
 */
#pragma once

#include "SoftkeyPopupItem.h"
#include "popups/PopupGridCatalog.h"

namespace Kestrune {

// A soft key that opens a read-only paged grid; its owner says whether
// paging moves a selected row.
class SoftkeyShowCatalogGridItem : public SoftkeyPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowCatalogGridItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter,
                               SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                               QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex,
                               CustomWidget::GRID_ROW_SELECTION_MODE mode);

    void initialize() override;
    void show() override;
    void cancel() override;
    void resizeColumn(int column, int width) { m_popup.resizeColumn(column, width); }
    // The popup is a member of this item, so the pointer must not outlive the item.
    CustomWidget::PopupGridCatalog* popup() { return &m_popup; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    // Read at the next show(); a grid already open does not move.
    void onSetFocusableRowIndex(int row) { m_focusableRow = row; }

private:
    void connectRowDeletion();

    CustomWidget::PopupGridCatalog m_popup;
    CustomWidget::GRID_ROW_SELECTION_MODE m_mode;
    // Starts as the entry index; used in SELECT_ROW mode only.
    int m_focusableRow;
};

} // namespace Kestrune
