#pragma once

#include "RowCursor.h"

#include <QAbstractTableModel>
#include <QItemSelection>
#include <QMetaObject>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <memory>

class QTableView;

namespace CustomWidget {

class Ui_PopupScrollRadioList;

// Whether the current row follows the paging and is selected, or paging only
// scrolls the view.
enum GRID_ROW_SELECTION_MODE { SELECT_ROW = 0, SELECT_NONE = 1 };

// The base of the paged table popups: lists longer than the popup that the
// soft keys page through, a page at a time, or the arrow keys a row at a time.
class PopupScrollingBaseCatalog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ROWS_PER_PAGE = 6;

    ~PopupScrollingBaseCatalog() override;

    virtual void initialize(QAbstractTableModel* model);
    virtual void initialize(QAbstractTableModel* model, GRID_ROW_SELECTION_MODE mode);
    virtual QAbstractTableModel* model() const { return m_pModel; }
    virtual void setModel(QAbstractTableModel* model, int rowsPerPage);
    // Back to the first page, its first row active.
    virtual void reset();

    void setFocusToList(int row);
    void setSelection(int row);
    void resetSelection();
    // The current cell, or the first when there is none.
    QModelIndex selection();
    void setActiveRow(int row) { m_cursor.setActiveRow(row); }
    int currentActiveRow() const { return m_cursor.activeRow(); }
    // The page of the active row, before the popup is shown again.
    void updateTableModel();

    int pageIndex() const { return m_pageIndex; }
    int lastPageIndex() const { return m_lastPageIndex; }
    int topRow() const { return m_topRow; }
    QTableView* tableView() const;

signals:
    void completeLayoutInitialization();
    void menuSelectionChanged(QModelIndex index);
    void scrollUpPressed();
    void scrollDownPressed();

public slots:
    virtual void onSelectRow(QItemSelection const& selected, QItemSelection const& deselected);
    void onScrollUpPressed();
    void onScrollDownPressed();
    void onPageUpRequested();
    void onPageDownRequested();

protected:
    PopupScrollingBaseCatalog(GRID_ROW_SELECTION_MODE mode, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool isInitialized() const { return m_isInitialized; }
    GRID_ROW_SELECTION_MODE mode() const { return m_mode; }
    int rowCount() const;

private:
    void connectSelection();
    void selectActiveRowAgain();
    void scrollAfterArrow(bool isDown);
    void showPage();

    std::unique_ptr<Ui_PopupScrollRadioList> m_pUi;
    QPointer<QAbstractTableModel> m_pModel;
    GRID_ROW_SELECTION_MODE m_mode;
    QMetaObject::Connection m_selectionConnection;
    QMetaObject::Connection m_rowsInsertedConnection;
    bool m_isInitialized = false;
    int m_lastPageIndex = 0;
    int m_pageIndex = 0;
    int m_topRow = 0;
    RowCursor m_cursor{nullptr};
    int m_rowsPerPage = 0;
};

} // namespace CustomWidget
