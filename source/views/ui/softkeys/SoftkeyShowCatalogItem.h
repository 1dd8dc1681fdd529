#pragma once

#include "SoftkeyPopupItem.h"
#include "popups/PopupCatalog.h"

namespace Kestrune {

// A soft key that opens a settings table: the popup's focused row gives the
// keys their menu, SELECT acts on the row, a numeric key edits its value.
class SoftkeyShowCatalogItem : public SoftkeyPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowCatalogItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
                           SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, QVector<INTERNATIONAL_STRING> breadcrumb,
                           int entryIndex);

    void initialize();
    void setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager) override;
    void setupHardButton(SoftkeyManager* manager) override;
    void show() override;
    void cancel() override;

    void setEditTrack(bool isTracked) { m_isEditTracked = isTracked; }
    bool editTrack() const { return m_isEditTracked; }
    void setStylesheet();
    void setHorizontalWidth(int width) { m_popup.setHorizontalDefaultSize(width); }
    void modifyColumnWidth() { m_popup.modifyColumnWidth(); }
    void resizeColumn(int column, int width) { m_popup.resizeColumn(column, width); }
    CustomWidget::PopupCatalog* popup() { return &m_popup; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    void onEditModeChanged(bool isBeginEdit, int keyIndex) override;
    void onStopEditing() override;
    void onTrackIndex();
    void onEditModeSoftKeyTextChange(QString label);
    void onSetCurrentActiveRow(int index);

private:
    CustomWidget::PopupCatalog m_popup;
    bool m_isEditTracked = false;
    QMetaObject::Connection m_trackingConnection;
};

} // namespace Kestrune
