#pragma once

#include "PopupScrollingBaseCatalog.h"

#include <memory>

namespace CustomWidget {

class PopupGridCatalogDelegate;

// A read-only paged grid with visible grid lines; its owner chooses whether
// paging moves a selected row.
class PopupGridCatalog : public PopupScrollingBaseCatalog
{
    Q_OBJECT
public:
    explicit PopupGridCatalog(GRID_ROW_SELECTION_MODE mode, QWidget* parent = nullptr);
    ~PopupGridCatalog() override;

    // Once per newly set model the columns share the table's width.
    void setModel(QAbstractTableModel* model, int rowsPerPage) override;
    void resizeColumn(int column, int width);

private:
    std::unique_ptr<PopupGridCatalogDelegate> m_pDelegate;
};

} // namespace CustomWidget
