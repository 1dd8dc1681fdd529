#pragma once

#include "SoftkeyPopupItem.h"
#include "popups/PopupRadioList.h"

namespace Kestrune {

// A soft key that opens the choices of one setting as a radio list; SELECT
// takes the focused choice.
class SoftkeyShowRadiolistItem : public SoftkeyPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowRadiolistItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
                             SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                             QVector<INTERNATIONAL_STRING> breadcrumb, QString const& title, int entryIndex);

    void initialize() override;
    void show() override;
    void cancel() override;
    void setItemSelect(int index) override;
    CustomWidget::PopupRadioList* popup() { return &m_popup; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    void onEditModeChanged(bool isBeginEdit, int keyIndex) override;
    void onStopEditing() override;
    // The row to focus at the next show.
    void onSelectedItemIndex(int row) { m_pendingRow = row; }
    void onSetActiveRow(int row) { m_popup.setCurrentSelectedRow(row); }

private:
    CustomWidget::PopupRadioList m_popup;
    int m_pendingRow = -1;
};

} // namespace Kestrune
