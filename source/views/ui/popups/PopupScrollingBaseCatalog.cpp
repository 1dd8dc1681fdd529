/*
 * Pages a table that is longer than its popup and keeps page index, top row and active row
 * together. initialize() sets the model and then connects to the selection model that the table
 * made for it. Page requests change the page index and let showPage() scroll and, in SELECT_ROW
 * mode, select. Arrow keys are seen on their release by an event filter, which emits scroll
 * signals that the class itself handles. Selection changes go through the row cursor and out as
 * menuSelectionChanged.
 */
#include "PopupScrollingBaseCatalog.h"

#include "UiHelpers.h"
#include "ui_PopupScrollRadioList.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace CustomWidget {

namespace {

// Fixed, and the bar is always shown, so the room left for the columns does not depend on the
// number of rows.
constexpr int SCROLL_BAR_WIDTH = 8;

} // namespace

PopupScrollingBaseCatalog::PopupScrollingBaseCatalog(GRID_ROW_SELECTION_MODE mode, QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_PopupScrollRadioList>())
    , m_mode(mode)
{
    Kestrune::UiHelpers::setBlackOnWhite(this);
    m_pUi->setupUi(this);
    // Needs the table that setupUi() has just created.
    m_cursor = RowCursor(tableView());
    connect(this, &PopupScrollingBaseCatalog::scrollUpPressed, this, &PopupScrollingBaseCatalog::onScrollUpPressed);
    connect(this, &PopupScrollingBaseCatalog::scrollDownPressed, this,
            &PopupScrollingBaseCatalog::onScrollDownPressed);
    // The popup filters its own events, so eventFilter() sees a key release before the popup's
    // normal handling does.
    installEventFilter(this);
}

PopupScrollingBaseCatalog::~PopupScrollingBaseCatalog() = default;

QTableView* PopupScrollingBaseCatalog::tableView() const
{
    return m_pUi->m_pTableView;
}

int PopupScrollingBaseCatalog::rowCount() const
{
    return m_pModel != nullptr ? m_pModel->rowCount() : 0;
}

void PopupScrollingBaseCatalog::initialize(QAbstractTableModel* model)
{
    tableView()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Comes first because setModel() clears m_isInitialized for a new model, and because the table
    // has the matching selection model only afterwards.
    setModel(model, ROWS_PER_PAGE);
    m_isInitialized = true;
    connectSelection();
}

void PopupScrollingBaseCatalog::initialize(QAbstractTableModel* model, GRID_ROW_SELECTION_MODE mode)
{
    initialize(model);
    m_mode = mode;
    connectSelection();
}

void PopupScrollingBaseCatalog::connectSelection()
{
    // The two-argument initialize() gets here twice; without this, each selection change would be
    // handled twice.
    disconnect(m_selectionConnection);
    if (QItemSelectionModel* selectionModel = tableView()->selectionModel())
        m_selectionConnection = connect(selectionModel, &QItemSelectionModel::selectionChanged, this,
                                        &PopupScrollingBaseCatalog::onSelectRow);
}

void PopupScrollingBaseCatalog::setModel(QAbstractTableModel* model, int rowsPerPage)
{
    QTableView* table = tableView();
    // A repeated call with the same model skips this block but still works out the page sizes and
    // selects the active row again.
    if (model != m_pModel) {
        m_pModel = model;
        table->setModel(model);
        m_isInitialized = false;
        // The former model may live on, and its insertions must no longer move the selection here.
        disconnect(m_rowsInsertedConnection);
        if (model != nullptr)
            m_rowsInsertedConnection = connect(model, &QAbstractItemModel::rowsInserted, this,
                                               &PopupScrollingBaseCatalog::selectActiveRowAgain);
    }
    // A page holds at least one row.
    m_rowsPerPage = qMax(1, rowsPerPage);
    m_lastPageIndex = rowCount() / m_rowsPerPage + 1;
    // The flags of the first cell stand for the whole list: when it has none, the rows are not
    // made selectable and no row is selected.
    if (m_pModel != nullptr && m_pModel->flags(m_pModel->index(0, 0)) != Qt::NoItemFlags && m_mode == SELECT_ROW) {
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->selectRow(m_cursor.activeRow());
    }
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->verticalScrollBar()->setFixedWidth(SCROLL_BAR_WIDTH);
}

// A shown list read anew (its rows taken out and put back) has lost its
// selection: the row the cursor stood on, or the last row of a shorter list,
// is selected again, so that what the keys act on is the row shown. A hidden
// list takes its row when it is shown again.
void PopupScrollingBaseCatalog::selectActiveRowAgain()
{
    const int rows = rowCount();
    if (m_mode != SELECT_ROW || rows == 0 || !isVisible())
        return;
    // With the cursor on row 9 and only 5 rows left, qBound(0, 9, 4) selects row 4. The empty list
    // has already returned above, so the upper bound is never below 0.
    const int row = qBound(0, m_cursor.activeRow(), rows - 1);
    QTableView* table = tableView();
    table->selectRow(row);
    table->scrollTo(m_pModel->index(row, 0));
}

void PopupScrollingBaseCatalog::reset()
{
    m_pageIndex = 0;
    m_topRow = 0;
    m_cursor.setActiveRow(0);
    if (m_pModel != nullptr)
        tableView()->scrollTo(m_pModel->index(0, 0), QAbstractItemView::PositionAtTop);
}

// A row past the end means the last row.
void PopupScrollingBaseCatalog::setFocusToList(int row)
{
    emit menuSelectionChanged(m_cursor.focus(row >= rowCount() ? row - 1 : row));
}

void PopupScrollingBaseCatalog::setSelection(int row)
{
    m_cursor.select(row);
}

void PopupScrollingBaseCatalog::resetSelection()
{
    m_cursor.select(m_cursor.activeRow());
}

QModelIndex PopupScrollingBaseCatalog::selection()
{
    return m_cursor.current();
}

// Only the numbers change here, nothing scrolls. Active row 8 at six rows a page gives page 8 / 6
// = 1, and the top row becomes 8 itself, not the first row of that page.
void PopupScrollingBaseCatalog::updateTableModel()
{
    // Before a model is set there are no rows per page yet.
    m_pageIndex = m_cursor.activeRow() / qMax(1, m_rowsPerPage);
    m_topRow = m_cursor.activeRow();
}

void PopupScrollingBaseCatalog::onSelectRow(QItemSelection const& selected, QItemSelection const&)
{
    // The cursor takes in the new selection before listeners are told, and an invalid index is not
    // reported.
    const QModelIndex first = m_cursor.takeSelected(selected);
    if (first.isValid())
        emit menuSelectionChanged(first);
}

// The table moves its current row on the key press; on the release only
// the page index is brought up to date.
bool PopupScrollingBaseCatalog::eventFilter(QObject* watched, QEvent* event)
{
    // Anything but a key release to the visible popup in SELECT_ROW mode goes on to the default
    // handling.
    if (watched != this || !isVisible() || event->type() != QEvent::KeyRelease || m_mode != SELECT_ROW)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and Right do not page; they select the active row again, and the event ends here.
        tableView()->selectRow(m_cursor.activeRow());
        return true;
    case Qt::Key_Up:
        // Emitted rather than called directly, so that others can follow the arrows too. The slot
        // connected in the constructor runs before any direct connection made later.
        emit scrollUpPressed();
        return true;
    case Qt::Key_Down:
        emit scrollDownPressed();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void PopupScrollingBaseCatalog::onScrollUpPressed()
{
    scrollAfterArrow(false);
}

void PopupScrollingBaseCatalog::onScrollDownPressed()
{
    scrollAfterArrow(true);
}

// The page index follows the cursor's share of the list. With 13 rows and a last page index of 3,
// row 6 gives 6 * 3 / 12 = 1 and row 12 gives 3. Dividing by rows - 1 is why fewer than two rows
// are handled apart.
void PopupScrollingBaseCatalog::scrollAfterArrow(bool isDown)
{
    const int rows = rowCount();
    // One row or none is always page 0.
    m_pageIndex = rows >= 2 ? m_cursor.activeRow() * m_lastPageIndex / (rows - 1) : 0;
    QTableView* table = tableView();
    if (m_pModel == nullptr)
        return;
    // A valid index in the top left corner means that rows are on view, so bringing the active row
    // into sight is enough.
    if (table->indexAt(QPoint(0, 0)).isValid()) {
        table->scrollTo(m_pModel->index(m_cursor.activeRow(), 0));
        return;
    }
    if (isDown) {
        table->scrollTo(m_pModel->index(rows, 0));
        if (m_mode == SELECT_ROW)
            m_cursor.setActiveRow(rows);
    } else {
        table->scrollTo(m_pModel->index(0, 0));
        m_cursor.setActiveRow(0);
    }
}

void PopupScrollingBaseCatalog::onPageUpRequested()
{
    // At page 0 the index stays, yet showPage() still runs and brings the first row back to the
    // top.
    if (m_pageIndex > 0)
        --m_pageIndex;
    showPage();
}

void PopupScrollingBaseCatalog::onPageDownRequested()
{
    // The index stops at m_lastPageIndex; showPage() limits the row that follows from it.
    if (m_pageIndex < m_lastPageIndex)
        ++m_pageIndex;
    showPage();
}

void PopupScrollingBaseCatalog::showPage()
{
    // Keeps the top row inside the list: page 3 at six rows a page would be row 18, which 13 rows
    // limit to 12. An empty list gives -1, raised to 0.
    m_topRow = qMax(0, qMin(m_pageIndex * m_rowsPerPage, rowCount() - 1));
    if (m_pModel == nullptr)
        return;
    QTableView* table = tableView();
    table->scrollTo(m_pModel->index(m_topRow, 0), QAbstractItemView::PositionAtTop);
    if (m_mode == SELECT_ROW) {
        // The active row is moved before the selection, so that listeners told by the selection
        // change already find the cursor on the new page. In SELECT_NONE mode the cursor stays
        // where it was.
        m_cursor.setActiveRow(m_topRow);
        table->selectRow(m_topRow);
    }
}

} // namespace CustomWidget
