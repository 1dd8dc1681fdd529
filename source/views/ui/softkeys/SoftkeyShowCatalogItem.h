#pragma once

#include "SoftkeyCatalogPopupItem.h"
#include "popups/PopupCatalog.h"

namespace Kestrune {

// A soft key that opens a settings table of names and values.
class SoftkeyShowCatalogItem : public SoftkeyCatalogPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowCatalogItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
                           SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider, QVector<INTERNATIONAL_STRING> breadcrumb,
                           int entryIndex);

    void setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager) override;
    void setStylesheet();
    void setHorizontalWidth(int width) { popup()->setHorizontalDefaultSize(width); }
    void modifyColumnWidth() { popup()->modifyColumnWidth(); }
    void resizeColumn(int column, int width) { popup()->resizeColumn(column, width); }
    CustomWidget::PopupCatalog* popup() const;
    // Writes the entry being typed with the text after it.
    void writeEntryWith(QString const& text);

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    void onEditModeSoftKeyTextChange(QString label);
    void onSetCurrentActiveRow(int index);

protected:
    void leavePopup() override;
};

} // namespace Kestrune
