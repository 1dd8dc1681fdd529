#pragma once

#include "CatalogPopupBase.h"

namespace CustomWidget {

class PopupMathFormula;

// A three-column grid (name, value, editable value) whose cursor stands in
// the editable column; it can show the math formula above the table.
class PopupGridEditableCatalog : public CatalogPopupBase
{
    Q_OBJECT
public:
    explicit PopupGridEditableCatalog(QWidget* parent = nullptr);

    void setModel(QAbstractTableModel* model) override;
    using CatalogPopupBase::setFocusToTable;
    // The cursor on a given cell; a column the model lacks means column 2.
    void setFocusToTable(int row, int column);
    void insertMathFormula();
    PopupMathFormula* mathFormula() const { return m_pMathFormula; }

private:
    PopupMathFormula* m_pMathFormula = nullptr;
};

} // namespace CustomWidget
