/*
 * Hosts one table view with its delegate and key filter, and keeps the remembered row, the
 * filter's edit mode and the outgoing signals in step. initialize() has to run once the derived
 * object is built, since it goes through the pure virtual setModel(). A numeric key reported by
 * the filter reaches beginEdit(), which opens the editor; the delegate's closeEditor then leads to
 * onStopEditing(), which puts the cursor back on m_row.
 */
#include "CatalogPopupBase.h"

#include "CatalogDelegateBase.h"
#include "CellEditing.h"
#include "NavigationFiltering.h"
#include "ui_PopupCatalog.h"

#include <QHeaderView>
#include <QLineEdit>

namespace CustomWidget {

namespace {

// Both the header's section size and fixHeightToRows() use this height, so the fixed table height
// fits the rows exactly.
constexpr int ROW_HEIGHT = 18;

} // namespace

CatalogPopupBase::CatalogPopupBase(CatalogDelegateBase* delegate, int focusColumn, QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_PopupCatalog>())
    , m_pNavigationFilter(std::make_unique<NavigationFiltering>())
    , m_pDelegate(delegate)
    , m_focusColumn(focusColumn)
{
    m_pUi->setupUi(this);
    // The view does not take ownership of a delegate, so m_pDelegate keeps it alive. setupUi() has
    // to come first, as it makes the table.
    m_pUi->m_pTableView->setItemDelegate(m_pDelegate.get());
    connect(m_pDelegate.get(), &QAbstractItemDelegate::closeEditor, this, &CatalogPopupBase::onStopEditing);
    connect(m_pNavigationFilter.get(), &NavigationFiltering::numericKeyEntered, this,
            &CatalogPopupBase::onEditModeChanged);
}

// An editor still open loses its focus as the table goes, and its delegate
// would report the end of the edit to a popup half destroyed. The table goes
// before the delegate it paints with.
CatalogPopupBase::~CatalogPopupBase()
{
    m_pDelegate->disconnect(this);
    delete m_pUi->m_pTableView;
}

QTableView* CatalogPopupBase::tableView() const
{
    return m_pUi->m_pTableView;
}

bool CatalogPopupBase::isEditing() const
{
    return m_pNavigationFilter->editMode();
}

void CatalogPopupBase::initialize(QAbstractTableModel* model)
{
    QTableView* table = tableView();
    // The view opens no editor by itself; edits start from editCurrentCell(), which calls edit()
    // directly.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model goes in before the connection is made, because a view gets a new selection model
    // along with a new model.
    setModel(model);
    // A repeated call may find the same selection model still in place, and a second connection
    // would then report each row change twice.
    disconnect(m_selectionConnection);
    m_selectionConnection =
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CatalogPopupBase::onSelectRow);
    m_pNavigationFilter->installOn(table);
}

void CatalogPopupBase::showModel(QAbstractTableModel* model)
{
    m_pModel = model;
    tableView()->setModel(model);
    tableView()->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
}

void CatalogPopupBase::fixHeightToRows()
{
    // Five rows give 90 pixels, and no model gives 0. Rows added later need another call.
    tableView()->setFixedHeight(ROW_HEIGHT * (m_pModel != nullptr ? m_pModel->rowCount() : 0));
}

void CatalogPopupBase::setSelection(int row)
{
    // The row is remembered even without a model. With one, the change of the current cell can
    // come back through onSelectRow(), which sets m_row again.
    m_row = row;
    if (m_pModel != nullptr)
        tableView()->setCurrentIndex(m_pModel->index(row, m_focusColumn));
}

void CatalogPopupBase::resetSelection()
{
    m_row = 0;
    setSelection(0);
}

// Also brings m_row up to date. The fallback to the first row is only returned: the table's
// current cell does not move.
QModelIndex CatalogPopupBase::selection()
{
    QModelIndex index = tableView()->currentIndex();
    if (!index.isValid() && m_pModel != nullptr)
        index = m_pModel->index(0, m_focusColumn);
    m_row = index.isValid() ? index.row() : 0;
    return index;
}

void CatalogPopupBase::setFocusToTable(int row)
{
    setFocusToCell(row, m_focusColumn);
}

void CatalogPopupBase::setFocusToCell(int row, int column)
{
    m_row = row;
    QTableView* table = tableView();
    table->setFocus(Qt::OtherFocusReason);
    const QModelIndex index = m_pModel != nullptr ? m_pModel->index(row, column) : QModelIndex();
    table->setCurrentIndex(index);
    // Going to the cell that is already current changes no selection and onSelectRow() stays
    // silent, so the signal is sent from here.
    emit menuSelectionChanged(index);
}

void CatalogPopupBase::onSelectRow(QItemSelection const& selected, QItemSelection const&)
{
    // Only newly selected cells are listed. A change that merely deselects leaves m_row as it was,
    // so the cursor can still be put back there.
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty())
        return;
    m_row = indexes.first().row();
    emit menuSelectionChanged(indexes.first());
}

void CatalogPopupBase::onEditModeChanged(bool isBeginEdit, QEvent* pEvent)
{
    if (isBeginEdit)
        beginEdit(pEvent);
    else
        endEdit();
}

// A cell that is not editable falls back to plain row focus.
void CatalogPopupBase::beginEdit(QEvent* pEvent)
{
    // On success the editor is already open and holds the key before the mode changes. On refusal
    // no editModeChanged is sent.
    if (!editCurrentCell(tableView(), pEvent)) {
        setFocusToTable(m_row);
        m_pNavigationFilter->setEditMode(false);
        return;
    }
    emit editModeChanged(true);
    m_pNavigationFilter->setEditMode(true);
}

// Closes an open editor without writing it back. The edit manager that ended
// the entry takes its message away once the editors have closed.
void CatalogPopupBase::endEdit()
{
    // reset() also clears the current cell, so the cursor has to be restored from m_row
    // afterwards.
    tableView()->reset();
    setFocusToTable(m_row);
    m_pNavigationFilter->setEditMode(false);
}

void CatalogPopupBase::onStopEditing(QWidget*, QAbstractItemDelegate::EndEditHint)
{
    // A popup being hidden can close its editor too, and must not pull the focus to its table
    // then.
    if (isVisible())
        setFocusToTable(m_row);
    emit editModeChanged(false);
    m_pNavigationFilter->setEditMode(false);
}

// Beginning only empties and focuses the editor given, leaving the filter's mode alone; ending
// goes the same way as a finished entry in endEdit().
void CatalogPopupBase::editItem(QLineEdit* editor, bool begin)
{
    if (!begin) {
        onEditModeChanged(false);
        return;
    }
    if (editor != nullptr) {
        editor->clear();
        editor->setFocus();
    }
}

void CatalogPopupBase::sendSoftKeyLabelToLineEdit(QString const& text)
{
    if (m_pNavigationFilter->editMode())
        m_pDelegate->setSoftkeyTextToLineEdit(text, true);
}

// Outside edit mode the text is dropped, so a soft key cannot overwrite a cell that nobody is
// typing into.
void CatalogPopupBase::writeEntryWith(QString const& text)
{
    if (m_pNavigationFilter->editMode())
        m_pDelegate->writeEntryWith(text, tableView()->model(), tableView()->currentIndex());
}

// Clears the flag alone: no editor is closed, no focus moves and no signal is sent.
void CatalogPopupBase::resetEditFlagOnExit()
{
    if (m_pNavigationFilter->editMode())
        m_pNavigationFilter->setEditMode(false);
}

void CatalogPopupBase::setVerticalHeaderLastSection(bool isStretched)
{
    tableView()->verticalHeader()->setStretchLastSection(isStretched);
}

void CatalogPopupBase::setHorizontalDefaultSize(int width)
{
    tableView()->horizontalHeader()->setDefaultSectionSize(width);
}

} // namespace CustomWidget
