#pragma once

#include "PopupScrollingBaseCatalog.h"

#include <memory>

namespace CustomWidget {

class PopupScrollRadioListDelegate;

// A paged radio list of up to five columns under a header; the current row
// follows the paging.
class PopupScrollRadioList : public PopupScrollingBaseCatalog
{
    Q_OBJECT
public:
    explicit PopupScrollRadioList(QWidget* parent = nullptr);
    ~PopupScrollRadioList() override;

    using PopupScrollingBaseCatalog::initialize;
    void initialize(QAbstractTableModel* model) override;
    void setModel(QAbstractTableModel* model, int rowsPerPage) override;

    int currentSelectedRow() const;
    void setCurrentSelectedRow(int row);

public slots:
    void onInitializeLayout();

private:
    std::unique_ptr<PopupScrollRadioListDelegate> m_pDelegate;
};

} // namespace CustomWidget
