#pragma once

#include "CatalogPopupBase.h"

namespace CustomWidget {

// A catalog of one name column and four value columns; some rows show one
// value across all four.
class PopupMultiColumnCatalog : public CatalogPopupBase
{
    Q_OBJECT
public:
    explicit PopupMultiColumnCatalog(QWidget* parent = nullptr);

    void setModel(QAbstractTableModel* model) override;
    // The column widths, and the rows whose value spans the value columns;
    // called once the model is set.
    void modifyColumnWidth();

    using CatalogPopupBase::editItem;
    using CatalogPopupBase::sendSoftKeyLabelToLineEdit;
    using CatalogPopupBase::setHorizontalDefaultSize;
    using CatalogPopupBase::setVerticalHeaderLastSection;
};

} // namespace CustomWidget
