#pragma once

#include "SoftkeyPopupItem.h"
#include "popups/AperturePopup.h"

namespace Kestrune {

class AcquisitionAdapter;
class AcquisitionSettings;

// The Measure Setup key of a function whose setting is its aperture: opens
// the aperture popup; its Manual row's keys start an NPLC or time entry.
class SoftkeyShowApertureItem : public SoftkeyPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowApertureItem(INTERNATIONAL_STRING label, AcquisitionSettings* pSettings,
                            AcquisitionAdapter* pAdapter, int initialRow,
                            SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                            QVector<INTERNATIONAL_STRING> breadcrumb);

    void initialize() override;
    void show() override;
    void cancel() override;
    void setItemSelect(int index) override;
    AperturePopup* popup() { return &m_popup; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;

private:
    AperturePopup m_popup;
};

} // namespace Kestrune
