#pragma once

#include "SoftkeyPopupItem.h"
#include "overlays/SelfTestPathwayPopup.h"

namespace Kestrune {

class SelfTestPathwayAdapter;

// The Pathway key of the factory self test: opens the steps grid with the
// present step's description, nominal, measured value and limits, and puts
// the pathway self test in charge of them while it is shown.
class SoftkeyShowPathwayPopupItem : public SoftkeyPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowPathwayPopupItem(INTERNATIONAL_STRING label, SelfTestPathwayAdapter* adapter, int initialRow,
                                SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex);

    void initialize() override;
    void show() override;
    void cancel() override;
    SelfTestPathwayPopup* popup() { return &m_popup; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    void onSetFocusToColumn(int column);

private:
    static constexpr int VALUE_COLUMN = 1;

    SelfTestPathwayPopup m_popup;
};

} // namespace Kestrune
