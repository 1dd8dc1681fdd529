/*
 * Splits the rows of one model over two radio lists and turns the two back into one cursor and one
 * choice. setModel() copies the texts into a left and a right model; each list then has its own
 * active row, the cursor, and each model has one too, the chosen row, with -1 for none. Arrow keys
 * that the lists leave over arrive in eventFilter() and move the cursor across. onSelect() makes
 * the cursor's row the choice and reports it as a row of the whole list, while m_isRightSideActive
 * tells which side counts.
 */
#include "DualPopupRadioList.h"

#include "DualPopupRadioListModel.h"
#include "PopupRadioList.h"
#include "ui_DualPopupRadioList.h"

#include <QKeyEvent>
#include <QTableView>

namespace CustomWidget {

DualPopupRadioList::DualPopupRadioList(QWidget* parent)
    : DualPopupRadioList(QString(), parent)
{
}

DualPopupRadioList::DualPopupRadioList(QString const&, QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_DualPopupRadioList>())
    , m_pLeftModel(std::make_unique<DualPopupRadioListModel>())
    , m_pRightModel(std::make_unique<DualPopupRadioListModel>())
{
    m_pUi->setupUi(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    // Without this a child widget does not paint the white Window colour set above.
    setAutoFillBackground(true);
    leftList()->installEventFilter(this);
    rightList()->installEventFilter(this);
}

// The lists show the models: they go first.
DualPopupRadioList::~DualPopupRadioList()
{
    delete m_pUi->m_pLeftTableWidget;
    delete m_pUi->m_pRightTableWidget;
}

PopupRadioList* DualPopupRadioList::leftList() const
{
    return m_pUi->m_pLeftTableWidget;
}

PopupRadioList* DualPopupRadioList::rightList() const
{
    return m_pUi->m_pRightTableWidget;
}

PopupRadioList* DualPopupRadioList::list(bool isRight) const
{
    return isRight ? rightList() : leftList();
}

void DualPopupRadioList::initialize(QAbstractTableModel* model, int activeRow)
{
    setModel(model, activeRow);
    // The signal goes out on the first call only; later calls just replace the rows.
    if (!m_isLayoutCompleted) {
        m_isLayoutCompleted = true;
        emit completeLayoutInitialization();
    }
}

void DualPopupRadioList::setModel(QAbstractTableModel* model, int activeRow)
{
    const int rows = model != nullptr ? model->rowCount() : 0;
    // An odd row goes to the left: 7 rows split into 4 and 3, and a single row leaves the right
    // list empty.
    const int leftCount = (rows + 1) / 2;
    QStringList left;
    QStringList right;
    // The texts are copied from column 0, so later changes in the given model show only after
    // another setModel().
    for (int row = 0; row < rows; ++row)
        (row < leftCount ? left : right) << model->index(row, 0).data().toString();
    m_pLeftModel->setDataList(left, leftCount, 1);
    m_pRightModel->setDataList(right, rows - leftCount, 1);

    // A negative row also lands here, which leaves the left side active with no row chosen.
    if (activeRow < leftCount) {
        m_pLeftModel->setActiveRow(activeRow);
        rightList()->setActiveRow(-1);
        m_pRightModel->setActiveRow(-1);
        m_isRightSideActive = false;
    } else {
        leftList()->setActiveRow(-1);
        m_pLeftModel->setActiveRow(-1);
        // With 4 rows on the left, row 5 of the whole list becomes row 1 on the right. The check
        // keeps an empty left list from a division by zero.
        m_pRightModel->setActiveRow(leftCount > 0 ? (activeRow - leftCount) % leftCount : -1);
        m_isRightSideActive = true;
    }
    // The lists take their models last, when the texts and the active rows are already in place.
    leftList()->initialize(m_pLeftModel.get(), false);
    rightList()->initialize(m_pRightModel.get(), false);
}

void DualPopupRadioList::setFocusToList(int index)
{
    const int leftCount = m_pLeftModel->rowCount();
    if (index < leftCount) {
        m_pRightModel->setActiveRow(-1);
        rightList()->setFocusToList(-1);
        leftList()->setFocusToList(index);
        m_pLeftModel->setActiveRow(index);
        leftList()->tableView()->selectRow(index);
        m_isRightSideActive = false;
    } else if (leftCount > 0) {
        // The left list lets go of its row, or SELECT would still take it.
        m_pLeftModel->setActiveRow(-1);
        leftList()->setActiveRow(-1);
        // The remainder gives the row on the right: index 5 with 4 rows on the left is row 1. The
        // branch's condition rules out a remainder by zero.
        rightList()->setFocusToList(index % leftCount);
        m_pRightModel->setActiveRow(index % leftCount);
        m_isRightSideActive = true;
    }
}

void DualPopupRadioList::resetSelection()
{
    DualPopupRadioListModel* model = m_isRightSideActive ? m_pRightModel.get() : m_pLeftModel.get();
    list(m_isRightSideActive)->setSelection(model->activeRow());
}

QModelIndex DualPopupRadioList::selection()
{
    // The index comes from one side's list, so it lacks the left list's row count that onSelect()
    // adds for the right side.
    return list(m_isRightSideActive)->selection();
}

// Moves the cursor only: the models keep their active rows until onSelect(). The callers make sure
// that the row exists in the target list.
void DualPopupRadioList::crossTo(bool isRight, int row)
{
    list(!isRight)->setActiveRow(-1);
    list(isRight)->setFocusToList(row);
    m_isRightSideActive = isRight;
}

// Keeps the height of the cursor where it can. From left row 3 to a right list of 3 rows it lands
// on row 2, the last one. An empty list is not entered.
void DualPopupRadioList::crossSides()
{
    const int leftRow = leftList()->currentActiveRow();
    const int rightRow = rightList()->currentActiveRow();
    const int leftCount = m_pLeftModel->rowCount();
    const int rightCount = m_pRightModel->rowCount();
    if (leftRow >= 0 && rightCount > 0)
        crossTo(true, qMin(leftRow, rightCount - 1));
    else if (leftRow < 0 && rightRow >= 0 && leftCount > 0)
        crossTo(false, qMin(rightRow, leftCount - 1));
}

void DualPopupRadioList::moveUp()
{
    const int rightCount = m_pRightModel->rowCount();
    const int leftCount = m_pLeftModel->rowCount();
    // The two lists form a ring: the top of the left leads to the bottom of the right, and the top
    // of the right to the bottom of the left. The second test must stay an else: a right list of
    // one row would have its cursor on row 0 after the first crossing and send it straight back.
    if (leftList()->currentActiveRow() == 0 && rightCount > 0)
        crossTo(true, rightCount - 1);
    else if (rightList()->currentActiveRow() == 0 && leftCount > 0)
        crossTo(false, leftCount - 1);
}

void DualPopupRadioList::moveDown()
{
    const int rightCount = m_pRightModel->rowCount();
    const int leftCount = m_pLeftModel->rowCount();
    // The counts are tested first because an empty list's last row works out as -1, which is also
    // the value for no active row.
    if (leftCount > 0 && leftList()->currentActiveRow() == leftCount - 1 && rightCount > 0)
        crossTo(true, 0);
    else if (rightCount > 0 && rightList()->currentActiveRow() == rightCount - 1 && leftCount > 0)
        crossTo(false, 0);
}

// The lists move their own cursor; a key they cannot use (an arrow at the
// end of a list, or across) reaches them here and crosses to the other list.
bool DualPopupRadioList::eventFilter(QObject* watched, QEvent* event)
{
    if (!isVisible() || (watched != leftList() && watched != rightList()) || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        crossSides();
        break;
    case Qt::Key_Up:
        moveUp();
        break;
    case Qt::Key_Down:
        moveDown();
        break;
    default:
        break;
    }
    // Every key press that gets this far ends here, including keys that do nothing, so the list
    // does not handle it as well.
    return true;
}

void DualPopupRadioList::onSelect()
{
    const int leftRow = leftList()->currentActiveRow();
    const int rightRow = rightList()->currentActiveRow();
    const int leftLast = m_pLeftModel->rowCount() - 1;
    const int rightLast = m_pRightModel->rowCount() - 1;
    // On the first or last row of a list the cursor itself settles the side, the left one being
    // asked first. Elsewhere the flag stands as the last move left it. The tests for 0 or more
    // keep an empty list's -1 from matching.
    if (leftRow == 0 || (leftRow >= 0 && leftRow == leftLast))
        m_isRightSideActive = false;
    else if (rightRow == 0 || (rightRow >= 0 && rightRow == rightLast))
        m_isRightSideActive = true;

    const bool isRight = m_isRightSideActive;
    DualPopupRadioListModel* chosen = isRight ? m_pRightModel.get() : m_pLeftModel.get();
    DualPopupRadioListModel* other = isRight ? m_pLeftModel.get() : m_pRightModel.get();
    // The other side gives up its row before the choice is reported: the left model is asked first
    // below, and a row left in it would win over one chosen on the right.
    other->setActiveRow(-1);
    list(!isRight)->setActiveRow(-1);
    chosen->setActiveRow(list(isRight)->currentActiveRow());
    list(isRight)->setFocusToList(chosen->activeRow());

    if (m_pLeftModel->activeRow() >= 0)
        emit menuItemSelected(m_pLeftModel->activeRow());
    else if (m_pRightModel->activeRow() >= 0)
        emit menuItemSelected(m_pLeftModel->rowCount() + m_pRightModel->activeRow());
    // Sent even when neither side has a row, in which case no menuItemSelected came before it.
    emit itemSelected();
}

} // namespace CustomWidget
