/*
 * Shows the choices of one setting as rows of a table and reports which row the cursor is on.
 * initialize() attaches the model, can request the layout, listens to the new selection model and
 * puts the navigation filter on the table. The row cursor holds the active row, and selection
 * changes pass through it before menuSelectionChanged goes out. Numeric keys caught by the filter
 * open an editor on the current cell, and the delegate's closeEditor signal leads back to a fresh
 * layout and the active row. The layout also measures the text widths by which the delegate places
 * editable values.
 */
#include "PopupRadioList.h"

#include "CellEditing.h"
#include "FontRepository.h"
#include "NavigationFiltering.h"
#include "PopupRadioListDelegate.h"
#include "RowCursor.h"
#include "ui_PopupRadioList.h"

#include <QHeaderView>

namespace CustomWidget {

namespace {

// The table's only sized column, also used to centre it: a popup 320 wide gets a left margin of
// (320 - 240) / 2 = 40.
constexpr int COLUMN_WIDTH = 240;
// A single row stands where the first of seven would.
constexpr int SINGLE_ROW_PLACE = 7;
const QString FIELD_SEPERATOR_STR = QStringLiteral(": ");

} // namespace

// With an empty sample, maxItemWidth() measures the model's rows instead.
PopupRadioList::PopupRadioList(QWidget* parent)
    : PopupRadioList(QString(), parent)
{
}

PopupRadioList::PopupRadioList(QString const& sample, QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_PopupRadioList>())
    , m_pNavigationFilter(std::make_unique<NavigationFiltering>())
    , m_pDelegate(std::make_unique<PopupRadioListDelegate>())
    , m_sample(sample)
{
    m_pUi->setupUi(this);
    // The cursor can be bound to the table only now, because setupUi() creates it.
    m_cursor = RowCursor(tableView());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setFont(Kestrune::FontRepository::labelFont());
    setAutoFillBackground(true);
    tableView()->setItemDelegate(m_pDelegate.get());
    connect(m_pDelegate.get(), &QAbstractItemDelegate::closeEditor, this, &PopupRadioList::onStopEditing);
    connect(m_pNavigationFilter.get(), &NavigationFiltering::numericKeyEntered, this,
            &PopupRadioList::onEditModeChanged);
    // The popup listens to its own public signal, so initialize() and any outside emitter reach
    // the layout the same way.
    connect(this, &PopupRadioList::completeLayoutInitialization, this, &PopupRadioList::onInitializeLayout);
}

// An open editor's end must not reach a popup half destroyed; the table goes
// before the delegate it paints with.
PopupRadioList::~PopupRadioList()
{
    m_pDelegate->disconnect(this);
    // Deleting a child widget also takes it out of its parent's list, so it is not deleted a
    // second time with the popup.
    delete m_pUi->m_pTableView;
}

QTableView* PopupRadioList::tableView() const
{
    return m_pUi->m_pTableView;
}

bool PopupRadioList::isEditing() const
{
    return m_pNavigationFilter->editMode();
}

QMargins PopupRadioList::layoutMargins() const
{
    return m_pUi->m_pLayout->contentsMargins();
}

void PopupRadioList::initialize(QAbstractTableModel* model, bool isLayoutCompleted)
{
    QTableView* table = tableView();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model is set before the layout is requested, since the layout counts and measures its
    // rows.
    setModel(model);
    if (isLayoutCompleted)
        emit completeLayoutInitialization();
    // Dropping the earlier connection keeps a repeated call with the same model from reporting
    // each selection twice.
    disconnect(m_selectionConnection);
    m_selectionConnection =
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PopupRadioList::onSelectRow);
    m_pNavigationFilter->installOn(table);
}

void PopupRadioList::setModel(QAbstractTableModel* model)
{
    // Setting the same model again would give the table a new selection model and lose the current
    // selection.
    if (model == m_pModel)
        return;
    m_pModel = model;
    tableView()->setModel(model);
}

void PopupRadioList::setFocusToList(int row)
{
    emit menuSelectionChanged(m_cursor.focus(row));
}

void PopupRadioList::setSelection(int row)
{
    m_cursor.select(row);
}

void PopupRadioList::resetSelection()
{
    m_cursor.select(m_cursor.activeRow());
}

QModelIndex PopupRadioList::selection()
{
    return m_cursor.current();
}

void PopupRadioList::setCurrentSelectedRow(int row)
{
    m_pDelegate->setCurrentSelectedAndFocusedRow(row);
}

int PopupRadioList::currentSelectedRow() const
{
    return m_pDelegate->currentSelectedAndFocusedRow();
}

void PopupRadioList::onInitializeLayout()
{
    QTableView* table = tableView();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    maxItemWidth();
    table->setColumnWidth(0, COLUMN_WIDTH);
    const int rows = m_pModel != nullptr ? m_pModel->rowCount() : 0;
    const int placedRows = rows == 1 ? SINGLE_ROW_PLACE : rows;
    // The rows are centred by equal margins above and below. In a height of 240 with rows of 20,
    // three rows leave (240 - 60) / 2 = 90, while a single row is counted as seven and gets (240 -
    // 140) / 2 = 50. Rows taller than the popup give 0 rather than a negative margin.
    const int vertical = qMax(0, (height() - table->verticalHeader()->defaultSectionSize() * placedRows) / 2);
    m_pUi->m_pLayout->setContentsMargins((width() - COLUMN_WIDTH) / 2, vertical, 0, vertical);
}

// The label part runs up to and including the last colon, the value part
// follows its blank.
void PopupRadioList::maxItemWidth()
{
    QString widest = m_sample;
    const QFontMetrics metrics(tableView()->font());
    if (widest.isEmpty() && m_pModel != nullptr) {
        // Starting at -1 lets even an empty first row count; of equally wide rows the first is
        // kept.
        int widestWidth = -1;
        for (int row = 0; row < m_pModel->rowCount(); ++row) {
            const QString text = m_pModel->index(row, 0).data().toString();
            if (metrics.horizontalAdvance(text) > widestWidth) {
                widestWidth = metrics.horizontalAdvance(text);
                widest = text;
            }
        }
    }
    // For "Rate: 12" the separator is at 4, so the left part is "Rate:" and the right part is the
    // last 8 - 4 - 2 = 2 characters, "12".
    const int separator = widest.lastIndexOf(FIELD_SEPERATOR_STR);
    const QString left = widest.left(separator + 1);
    const QString right = widest.right(widest.size() - separator - FIELD_SEPERATOR_STR.size());
    m_pDelegate->setTextLimits(metrics.horizontalAdvance(left), metrics.horizontalAdvance(right));
}

void PopupRadioList::onSelectRow(QItemSelection const& selected, QItemSelection const&)
{
    const QModelIndex first = m_cursor.takeSelected(selected);
    // An invalid index means that there is no row to report, so listeners hear nothing.
    if (first.isValid())
        emit menuSelectionChanged(first);
}

void PopupRadioList::onEditModeChanged(bool isBeginEdit, QEvent* pEvent)
{
    // The editor is tried only when editing begins. If it does not open, control falls through to
    // the code that gives the focus back, and editModeChanged is not emitted.
    if (isBeginEdit && editCurrentCell(tableView(), pEvent)) {
        emit editModeChanged(true);
        m_pNavigationFilter->setEditMode(true);
        return;
    }
    // A row that cannot be edited only takes the focus back; an edit ended
    // from outside is closed without writing it back.
    if (!isBeginEdit)
        tableView()->reset();
    setFocusToList(m_cursor.activeRow());
    m_pNavigationFilter->setEditMode(false);
}

void PopupRadioList::onStopEditing(QWidget*, QAbstractItemDelegate::EndEditHint)
{
    // The value just typed may have changed the widest row, so the text limits are measured again
    // before the focus returns.
    onInitializeLayout();
    setFocusToList(m_cursor.activeRow());
    emit editModeChanged(false);
    m_pNavigationFilter->setEditMode(false);
}

} // namespace CustomWidget
