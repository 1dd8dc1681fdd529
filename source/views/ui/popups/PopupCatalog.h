#pragma once

#include "CatalogPopupBase.h"

namespace CustomWidget {

// The name/value popup of a catalog soft key: column 0 the setting's name,
// column 1 its value.
class PopupCatalog : public CatalogPopupBase
{
    Q_OBJECT
public:
    explicit PopupCatalog(QWidget* parent = nullptr);

    // Rows of 18 pixels, the table as high as its rows; one column is 375
    // pixels, two are 300 and 180.
    void setModel(QAbstractTableModel* model) override;

    using CatalogPopupBase::editItem;
    using CatalogPopupBase::resetEditFlagOnExit;
    using CatalogPopupBase::sendSoftKeyLabelToLineEdit;
    using CatalogPopupBase::writeEntryWith;
    using CatalogPopupBase::setHorizontalDefaultSize;
    using CatalogPopupBase::setVerticalHeaderLastSection;

    void resizeColumn(int column, int width);
    void setRowVisibility(int row, bool hide);
    void changeTableSize(int width, int height);
    void modifyColumnWidth() {}
};

} // namespace CustomWidget
