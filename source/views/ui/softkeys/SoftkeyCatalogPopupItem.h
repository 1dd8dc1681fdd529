#pragma once

#include "SoftkeyPopupItem.h"
#include "popups/CatalogPopupBase.h"

#include <memory>

namespace Kestrune {

// The soft keys of the name/value table popups: the popup's focused row gives
// the keys their menu, SELECT acts on the row, a numeric key edits its value.
class SoftkeyCatalogPopupItem : public SoftkeyPopupItem
{
    Q_OBJECT
public:
    ~SoftkeyCatalogPopupItem() override;

    void initialize() override;
    void show() override;
    void cancel() override;

    void setEditTrack(bool isTracked) { m_isEditTracked = isTracked; }
    bool editTrack() const { return m_isEditTracked; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    void onEditModeChanged(bool isBeginEdit, int keyIndex) override;
    void onStopEditing() override;
    void onTrackIndex();

protected:
    // Takes the popup.
    SoftkeyCatalogPopupItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
                            SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                            QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex,
                            CustomWidget::CatalogPopupBase* popup);

    CustomWidget::CatalogPopupBase* basePopup() const { return m_pPopup.get(); }
    // What a press does once the keys show the popup's row menu.
    virtual void afterShowingKeys(KeyIndexes const& keyIndex);
    // What cancel does to the popup besides hiding it.
    virtual void leavePopup() {}

private:
    std::unique_ptr<CustomWidget::CatalogPopupBase> m_pPopup;
    bool m_isEditTracked = false;
    QMetaObject::Connection m_trackingConnection;
};

} // namespace Kestrune
