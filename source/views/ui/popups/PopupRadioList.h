#pragma once

#include "RowCursor.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QItemSelection>
#include <QMetaObject>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <memory>

class QTableView;

namespace CustomWidget {

class Ui_PopupRadioList;
class NavigationFiltering;
class PopupRadioListDelegate;

// The choices of one setting as radio-button rows, the current value's
// button filled; an editable row takes a typed value among the choices.
class PopupRadioList : public QWidget
{
    Q_OBJECT
public:
    explicit PopupRadioList(QWidget* parent = nullptr);
    // The sample text measures the label and value parts instead of the
    // widest row.
    PopupRadioList(QString const& sample, QWidget* parent);
    ~PopupRadioList() override;

    void initialize(QAbstractTableModel* model, bool isLayoutCompleted);
    void setModel(QAbstractTableModel* model);
    QAbstractTableModel* model() const { return m_pModel; }

    void setFocusToList(int row);
    void setSelection(int row);
    void resetSelection();
    // The current cell, or the first row's when there is none.
    QModelIndex selection();
    void setActiveRow(int row) { m_cursor.setActiveRow(row); }
    int currentActiveRow() const { return m_cursor.activeRow(); }
    void setCurrentSelectedRow(int row);
    int currentSelectedRow() const;

    QTableView* tableView() const;
    PopupRadioListDelegate* delegate() const { return m_pDelegate.get(); }
    bool isEditing() const;
    QMargins layoutMargins() const;

signals:
    void completeLayoutInitialization();
    void menuSelectionChanged(QModelIndex index);
    void editModeChanged(bool isBeginEdit);

public slots:
    void onSelectRow(QItemSelection const& selected, QItemSelection const& deselected);
    void onEditModeChanged(bool isBeginEdit, QEvent* pEvent = nullptr);
    void onStopEditing(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
    void onInitializeLayout();

private:
    void maxItemWidth();

    std::unique_ptr<Ui_PopupRadioList> m_pUi;
    QPointer<QAbstractTableModel> m_pModel;
    std::unique_ptr<NavigationFiltering> m_pNavigationFilter;
    std::unique_ptr<PopupRadioListDelegate> m_pDelegate;
    QMetaObject::Connection m_selectionConnection;
    RowCursor m_cursor{nullptr};
    QString m_sample;
};

} // namespace CustomWidget
