#pragma once

#include "SoftkeyCatalogPopupItem.h"
#include "popups/PopupMultiColumnCatalog.h"

namespace Kestrune {

// A soft key that opens a table of one name and four value columns.
class SoftkeyShowMultiColumnCatalogItem : public SoftkeyCatalogPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowMultiColumnCatalogItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
                                      SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                      QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex);

    void setHorizontalWidth(int width) { popup()->setHorizontalDefaultSize(width); }
    void modifyColumnWidth() { popup()->modifyColumnWidth(); }
    CustomWidget::PopupMultiColumnCatalog* popup() const;

public slots:
    void onEditModeSoftKeyTextChange(QString label);
};

} // namespace Kestrune
