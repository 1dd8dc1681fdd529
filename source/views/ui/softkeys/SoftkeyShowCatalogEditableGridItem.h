#pragma once

#include "SoftkeyCatalogPopupItem.h"
#include "popups/PopupGridEditableCatalog.h"

namespace Kestrune {

// A soft key that opens the three-column editable grid.
class SoftkeyShowCatalogEditableGridItem : public SoftkeyCatalogPopupItem
{
    Q_OBJECT
public:
    SoftkeyShowCatalogEditableGridItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter, int initialRow,
                                       SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                       QVector<INTERNATIONAL_STRING> breadcrumb, int entryIndex);

    void insertMathFormula() { popup()->insertMathFormula(); }
    CustomWidget::PopupGridEditableCatalog* popup() const;

protected:
    // The grid announces no entry and opens whether or not its key is enabled.
    void afterShowingKeys(KeyIndexes const& keyIndex) override;
};

} // namespace Kestrune
