#pragma once

#include "SoftkeyPopupItem.h"
#include "popups/DualPopupRadioList.h"

namespace Kestrune {

// A soft key that opens a longer list of choices over two radio lists; the
// soft keys do not follow its rows.
class SoftkeyShowDualRadiolistItem : public SoftkeyPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowDualRadiolistItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
                                 SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                 QVector<INTERNATIONAL_STRING> breadcrumb, QString const& title, int entryIndex);

    void initialize() override;
    void show() override;
    void cancel() override;
    void setItemSelect(int index) override;
    CustomWidget::DualPopupRadioList* popup() { return &m_popup; }

signals:
    void menuSelectionChanged(QModelIndex index);

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    void onMenuItemSelected(int row);
    // After the adapter has taken or refused a choice, the dot and the row
    // the list opens on go to the value in force.
    void onChoiceTaken();

private:
    CustomWidget::DualPopupRadioList m_popup;
    int m_row;
};

} // namespace Kestrune
