#pragma once

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QItemSelection>
#include <QMetaObject>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLineEdit;
class QTableView;

namespace CustomWidget {

class Ui_PopupCatalog;
class CatalogDelegateBase;
class NavigationFiltering;

// The name/value table popups: one table of an adapter's rows in the catalog
// form, moved through with the arrow keys; a numeric key types a new value
// into an editable cell, which the adapter receives through setData.
class CatalogPopupBase : public QWidget
{
    Q_OBJECT
public:
    ~CatalogPopupBase() override;

    void initialize(QAbstractTableModel* model);
    virtual void setModel(QAbstractTableModel* model) = 0;
    QAbstractTableModel* model() const { return m_pModel; }

    void setSelection(int row);
    void resetSelection();
    // The current cell, or the first row's when there is none.
    QModelIndex selection();
    void setFocusToTable(int row);

    QTableView* tableView() const;
    bool isEditing() const;

signals:
    void menuSelectionChanged(QModelIndex index);
    void editModeChanged(bool isBeginEdit);

public slots:
    void onSelectRow(QItemSelection const& selected, QItemSelection const& deselected);
    void onEditModeChanged(bool isBeginEdit, QEvent* pEvent = nullptr);
    void onStopEditing(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);

protected:
    // Takes the delegate; focusColumn is the column of the cell that the
    // cursor stands on.
    CatalogPopupBase(CatalogDelegateBase* delegate, int focusColumn, QWidget* parent);

    // Stores the model and shows it; 18-pixel rows.
    void showModel(QAbstractTableModel* model);
    void fixHeightToRows();
    void setFocusToCell(int row, int column);
    CatalogDelegateBase* delegate() const { return m_pDelegate.get(); }
    Ui_PopupCatalog* form() const { return m_pUi.get(); }

    // Operations some of the popups offer.
    void editItem(QLineEdit* editor, bool begin);
    void sendSoftKeyLabelToLineEdit(QString const& text);
    // While an entry is typed: writes it with the text after it.
    void writeEntryWith(QString const& text);
    void resetEditFlagOnExit();
    void setVerticalHeaderLastSection(bool isStretched);
    void setHorizontalDefaultSize(int width);

private:
    void beginEdit(QEvent* pEvent);
    void endEdit();

    std::unique_ptr<Ui_PopupCatalog> m_pUi;
    // Not owned; an adapter that goes first leaves no dangling pointer.
    QPointer<QAbstractTableModel> m_pModel;
    std::unique_ptr<NavigationFiltering> m_pNavigationFilter;
    std::unique_ptr<CatalogDelegateBase> m_pDelegate;
    QMetaObject::Connection m_selectionConnection;
    int m_row = 0;
    int m_focusColumn;
};

} // namespace CustomWidget
