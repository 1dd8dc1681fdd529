/*
 * Declares a soft key that holds its paged list as a member and drives it through the popup
 * overrides: initialize places it, onAction opens it by way of show, and cancel closes it.
 */
#pragma once

#include "SoftkeyPopupItem.h"
#include "popups/PopupScrollRadioList.h"

namespace Kestrune {

// A soft key that opens a paged radio list, such as the stored shunts.
class SoftkeyShowScrollRadiolistItem : public SoftkeyPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowScrollRadiolistItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
                                   SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                   QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex);

    void initialize() override;
    void show() override;
    void cancel() override;
    CustomWidget::PopupScrollRadioList* popup() { return &m_popup; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    void onUpdateSelection(int row);

private:
    // Shared by show and cancel, so that both tear down the same connections.
    void clearConnections();

    CustomWidget::PopupScrollRadioList m_popup;
};

} // namespace Kestrune
