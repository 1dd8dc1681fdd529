/*
 * Drives the two paged popups, a radio list and a grid, over small table models and checks their
 * page, top row, active row and selection. Paging, focus and arrow keys go in through the popup or
 * its table view, and the results are read from the popup's getters, its selection model and its
 * signals. Tests that depend on focus or on a shown list first show the popup and wait until its
 * window is active. Signal spies are set up after the preparing calls where those calls would add
 * signals of their own. Two tests look at grabbed pixels, and one needs a grab because painting
 * itself changes the popup's state.
 */
#include "TestTable.h"

#include "ModelAdapterBase.h"
#include "popups/PopupGridCatalog.h"
#include "popups/PopupScrollRadioList.h"
#include "support/ui/GrabHelpers.h"
#include "support/ui/UiResources.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace CustomWidget;
using namespace Testing;

namespace {

constexpr int SELECTABLE = 161;

// Builds a model in which each cell has a black pen, its own text and the selectable flags. "Entry
// 2.0" is row 2, column 0, so a cell can be told from its text.
std::unique_ptr<TestTable> list(int rows, int columns = 1)
{
    auto table = std::make_unique<TestTable>(rows, columns);
    table->setAll(Qt::ForegroundRole, QPen(Qt::black));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            table->setText(row, column, QStringLiteral("Entry %1.%2").arg(row).arg(column));
            table->setFlags(row, column, SELECTABLE);
        }
    }
    return table;
}

QList<int> selectedRows(PopupScrollingBaseCatalog const& popup)
{
    QList<int> rows;
    // selectedRows() reports a row when all its columns are selected, so a single selected cell in
    // a wider table does not count.
    for (QModelIndex const& index : popup.tableView()->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

// Loads the UI resources before each test, as the popups are built inside the test bodies.
class PagedPopups : public ::testing::Test
{
protected:
    void SetUp() override { loadUiResources(); }

    static bool showActive(QWidget& popup)
    {
        popup.show();
        popup.activateWindow();
        // False if the window does not become active within Qt's default timeout; callers assert
        // on it rather than go on without focus.
        return QTest::qWaitForWindowActive(&popup);
    }
};

} // namespace

// Page p starts at row p x 6, but never beyond the last row, 12. Pages 1, 2 and 3 would start at
// 6, 12 and 18, so page 3 is held at 12.
TEST_F(PagedPopups, PagingDownThirteenRowsSixAPage)
{
    const auto model = list(13);
    PopupScrollRadioList popup;
    popup.initialize(model.get());
    ASSERT_TRUE(showActive(popup));
    EXPECT_EQ(popup.lastPageIndex(), 3);
    struct Step
    {
        int page;
        int top;
    };
    // The fourth step repeats the third: paging down on the last page must change nothing.
    const Step steps[] = {{1, 6}, {2, 12}, {3, 12}, {3, 12}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.page);
        popup.onPageDownRequested();
        EXPECT_EQ(popup.pageIndex(), step.page);
        EXPECT_EQ(popup.topRow(), step.top);
        EXPECT_EQ(popup.currentActiveRow(), step.top);
        EXPECT_EQ(selectedRows(popup), QList<int>{step.top});
    }
    // Goes back from page 3 to page 1. Pages 3 and 2 share top row 12, so the first step alone
    // would not move the view.
    popup.onPageUpRequested();
    popup.onPageUpRequested();
    EXPECT_EQ(popup.topRow(), 6);
    EXPECT_EQ(popup.tableView()->rowAt(0), 6) << "the page's top row is at the top of the view";
}

// Both modes return to page 0 with row 0 on top. With SELECT_ROW the active row follows to 0 and
// is selected; with SELECT_NONE it stays at 3 and nothing is selected.
TEST_F(PagedPopups, PageUpSelectsOnlyInRowSelectionMode)
{
    struct Case
    {
        GRID_ROW_SELECTION_MODE mode;
        int activeRow;
        QList<int> selected;
    };
    const Case cases[] = {{SELECT_ROW, 0, {0}}, {SELECT_NONE, 3, {}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto model = list(13, 4);
        // The constructor and initialize both take the mode, so they are given the same one.
        PopupGridCatalog popup(c.mode);
        popup.initialize(model.get(), c.mode);
        ASSERT_TRUE(showActive(popup));
        popup.setActiveRow(3);
        // Starts from an empty selection, so that whatever is selected at the end was put there by
        // the paging.
        popup.tableView()->clearSelection();
        // Leaves page 0 first, so that the page up has a real step to take.
        popup.onPageDownRequested();
        popup.onPageUpRequested();
        EXPECT_EQ(popup.pageIndex(), 0);
        EXPECT_EQ(popup.topRow(), 0);
        EXPECT_EQ(popup.tableView()->rowAt(0), 0);
        EXPECT_EQ(popup.currentActiveRow(), c.activeRow);
        EXPECT_EQ(selectedRows(popup), c.selected);
    }
}

// A shown list read anew selects the row its cursor stood on again, or the
// last row of a shorter list, and announces it; a hidden one is left for its
// next showing.
TEST_F(PagedPopups, AListReadAnewSelectsItsCursorRowAgainWhileShown)
{
    struct Case
    {
        const char* name;
        bool shown;
        // Row count handed to readAgain; the list starts with 5 rows and its cursor on row 3.
        int rowsAfter;
        // Also sets the number of announcements expected: one for a selected row, none for an
        // empty list.
        QList<int> selected;
    };
    // With 5 rows the cursor row 3 still exists. With 2 rows it is past the end, and the last row,
    // 1, is taken instead.
    const Case cases[] = {{"as long as before", true, 5, {3}}, {"shorter", true, 2, {1}}, {"hidden", false, 5, {}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = list(5, 3);
        PopupGridCatalog popup(SELECT_ROW);
        popup.initialize(model.get(), SELECT_ROW);
        if (c.shown) {
            ASSERT_TRUE(showActive(popup));
        }
        popup.setFocusToList(3);
        // Created after setFocusToList, whose own announcement would otherwise be counted.
        QSignalSpy announced(&popup, &PopupScrollingBaseCatalog::menuSelectionChanged);
        model->readAgain(c.rowsAfter);
        EXPECT_EQ(selectedRows(popup), c.selected);
        ASSERT_EQ(announced.count(), c.selected.size());
        if (!c.selected.isEmpty()) {
            EXPECT_EQ(announced.first().first().value<QModelIndex>().row(), c.selected.first());
        }
    }
}

TEST_F(PagedPopups, FocusActiveRowAndPageOfTheActiveRow)
{
    const auto model = list(13);
    PopupScrollRadioList popup;
    popup.initialize(model.get());
    QSignalSpy selection(&popup, &PopupScrollingBaseCatalog::menuSelectionChanged);
    // One past the end of 13 rows; the request is limited to the last row, 12.
    popup.setFocusToList(13);
    EXPECT_EQ(popup.tableView()->currentIndex().row(), 12);
    EXPECT_EQ(popup.currentActiveRow(), 12);
    ASSERT_FALSE(selection.isEmpty());
    EXPECT_EQ(selection.last().first().toModelIndex().row(), 12);

    // Row 8 belongs to page 1, as 8 / 6 is 1, and it becomes the top row itself instead of the
    // page's first row, 6.
    popup.setActiveRow(8);
    popup.updateTableModel();
    EXPECT_EQ(popup.pageIndex(), 1);
    EXPECT_EQ(popup.topRow(), 8);

    // Brings page, top row and active row back to 0 together, though the model stays set.
    popup.reset();
    EXPECT_EQ(popup.pageIndex(), 0);
    EXPECT_EQ(popup.topRow(), 0);
    EXPECT_EQ(popup.currentActiveRow(), 0);
}

TEST_F(PagedPopups, ColumnWidthsOfTheRadioListAndTheGrid)
{
    const auto records = list(3, 5);
    PopupScrollRadioList radioList;
    radioList.initialize(records.get());
    QList<int> widths;
    for (int column = 0; column < 5; ++column)
        widths << radioList.tableView()->columnWidth(column);
    // The radio list gives its five columns unequal widths, 450 pixels in total.
    EXPECT_EQ(widths, (QList<int>{95, 75, 100, 85, 95}));
    // The popup is never shown here, so isVisible() would be false in any case; isVisibleTo()
    // tells whether the header would appear along with it.
    EXPECT_TRUE(radioList.tableView()->horizontalHeader()->isVisibleTo(&radioList));

    const auto table = list(3, 4);
    PopupGridCatalog grid(SELECT_NONE);
    grid.initialize(table.get());
    ASSERT_EQ(grid.tableView()->width(), 470);
    // Four equal columns take 428 of the 470 pixels asserted above.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(grid.tableView()->columnWidth(column), 107) << column;
    // A model set again keeps the widths its owner gave.
    grid.resizeColumn(0, 50);
    // The grid has columns 0 to 3. A width for column 7 has to be tolerated and must not disturb
    // the one given to column 0.
    grid.resizeColumn(7, 50);
    grid.setModel(table.get(), 6);
    EXPECT_EQ(grid.tableView()->columnWidth(0), 50);
}

// The grid's header is drawn alike whether a row is selected or none is
// left, as after the last record is deleted: the selection does not embolden
// it.
TEST_F(PagedPopups, TheGridsHeaderLooksTheSameWithAndWithoutASelectedRow)
{
    const auto model = list(3, 3);
    PopupGridCatalog grid(SELECT_ROW);
    grid.initialize(model.get(), SELECT_ROW);
    ASSERT_TRUE(showActive(grid));
    grid.setFocusToList(0);
    ASSERT_EQ(selectedRows(grid), QList<int>{0});
    QHeaderView* header = grid.tableView()->horizontalHeader();
    // Taken while row 0 is selected, to be compared pixel by pixel with the header of the emptied
    // list.
    const QImage withSelection = grabImage(header);

    // Leaves the model without rows, which takes the selection away while the columns, and so the
    // header sections, remain.
    model->readAgain(0);
    ASSERT_TRUE(selectedRows(grid).isEmpty());
    EXPECT_EQ(grabImage(header), withSelection);
}

// The radio list consumes arrow releases and turns Up and Down into scroll signals; Left is
// consumed silently. The grid lets them through and signals nothing.
TEST_F(PagedPopups, ArrowReleasesByMode)
{
    struct Case
    {
        char const* name;
        // A factory, since the two popup types differ and each case needs a popup with no earlier
        // state.
        std::function<std::unique_ptr<PopupScrollingBaseCatalog>()> make;
        int key;
        bool isConsumed;
        int scrollsUp;
        int scrollsDown;
    };
    auto radioList = [] { return std::make_unique<PopupScrollRadioList>(); };
    auto grid = [] { return std::make_unique<PopupGridCatalog>(SELECT_NONE); };
    const Case cases[] = {
        {"radio list up", radioList, Qt::Key_Up, true, 1, 0},
        {"radio list down", radioList, Qt::Key_Down, true, 0, 1},
        {"radio list left", radioList, Qt::Key_Left, true, 0, 0},
        {"radio list return", radioList, Qt::Key_Return, false, 0, 0},
        {"grid up", grid, Qt::Key_Up, false, 0, 0},
        {"grid down", grid, Qt::Key_Down, false, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = list(13, 4);
        const auto popup = c.make();
        popup->initialize(model.get());
        ASSERT_TRUE(showActive(*popup));
        popup->setActiveRow(4);
        QSignalSpy up(popup.get(), &PopupScrollingBaseCatalog::scrollUpPressed);
        QSignalSpy down(popup.get(), &PopupScrollingBaseCatalog::scrollDownPressed);
        QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
        // Sent to the popup itself and not to its table view. A key event starts out accepted and
        // QWidget's default handler ignores it, so isAccepted() tells whether the popup kept it.
        QCoreApplication::sendEvent(popup.get(), &release);
        EXPECT_EQ(release.isAccepted(), c.isConsumed);
        EXPECT_EQ(up.count(), c.scrollsUp);
        EXPECT_EQ(down.count(), c.scrollsDown);
    }
}

TEST_F(PagedPopups, AnArrowKeyMovesTheRowAndItsPage)
{
    const auto model = list(13);
    PopupScrollRadioList popup;
    popup.initialize(model.get());
    ASSERT_TRUE(showActive(popup));
    // Row 5 is the last row of the first page of six, so a single Down has to cross into page 1.
    popup.setFocusToList(5);
    QSignalSpy selection(&popup, &PopupScrollingBaseCatalog::menuSelectionChanged);
    // The key goes to the table view, which moves the current cell; the popup has to follow with
    // its active row, signal and page.
    QTest::keyClick(popup.tableView(), Qt::Key_Down);
    EXPECT_EQ(popup.currentActiveRow(), 6);
    ASSERT_FALSE(selection.isEmpty());
    EXPECT_EQ(selection.last().first().toModelIndex().row(), 6);
    // 6 x 3 / 12
    EXPECT_EQ(popup.pageIndex(), 1);
}

// Rows per page below 1 count as 1, and fewer than 2 rows keep page 0.
TEST_F(PagedPopups, PagingNeverDividesByZero)
{
    PopupScrollRadioList unset;
    // This popup has neither a model nor a page size. With the size counted as 1, active row 5
    // gives page 5 / 1 = 5.
    unset.setActiveRow(5);
    unset.updateTableModel();
    EXPECT_EQ(unset.pageIndex(), 5);

    const auto one = list(1);
    PopupScrollRadioList popup;
    popup.initialize(one.get());
    // A page size of 0 is passed on purpose and must be counted as 1.
    popup.setModel(one.get(), 0);
    EXPECT_EQ(popup.lastPageIndex(), 2);
    // Scaling the row to a page divides by the row count less one, which is 0 for a single row;
    // page 0 must be kept instead.
    popup.onScrollDownPressed();
    EXPECT_EQ(popup.pageIndex(), 0);
    popup.updateTableModel();
    EXPECT_EQ(popup.pageIndex(), 0);

    // With no rows, paging down still advances the page index to 1, but the top row must stay at 0
    // and not become -1.
    const auto none = list(0);
    popup.initialize(none.get());
    popup.onScrollUpPressed();
    popup.onPageDownRequested();
    EXPECT_EQ(popup.topRow(), 0);
    EXPECT_EQ(popup.pageIndex(), 1);
}

TEST_F(PagedPopups, ADashedRowKeepsItsRadioButton)
{
    // Both columns of row 1 are marked as dashed: the first also holds the radio button, the
    // second is a plain label.
    const auto model = list(3, 2);
    model->set(1, 0, Kestrune::DashedRole, true);
    model->set(1, 1, Kestrune::DashedRole, true);
    PopupScrollRadioList popup;
    popup.initialize(model.get());
    popup.setModel(model.get(), 6);
    QTableView* table = popup.tableView();
    // Set after setModel so that these widths are the ones painted; they leave plenty of room for
    // counting pixels of the line.
    table->setColumnWidth(0, 200);
    table->setColumnWidth(1, 200);
    ASSERT_TRUE(showActive(popup));
    // Grabs the viewport and not the table, because visualRect() gives viewport coordinates and
    // the header would shift them.
    const QImage image = grabImage(table->viewport());
    const QRect radioCell = table->visualRect(model->index(1, 0));
    // Starts 19 pixels into the cell, clear of the 17 pixels counted as the radio button, and
    // stops short of the right edge.
    const QRect textArea(QPoint(radioCell.left() + 19, radioCell.top()),
                         QPoint(radioCell.right() - 3, radioCell.bottom()));
    const int middle = radioCell.top() + radioCell.height() / 2;
    // Neither near white nor near black, and with red and blue close together, so that a coloured
    // highlight does not pass for the line.
    auto isGrey = [](QColor const& c) { return !isWhitish(c) && !isBlackish(c) && qAbs(c.red() - c.blue()) < 20; };
    EXPECT_GT(countPixels(image, QRect(radioCell.left(), radioCell.top(), 17, radioCell.height()),
                          [](QColor const& c) { return !isWhitish(c); }),
              10)
        << "the radio button";
    // A strip of three pixel rows around the middle, which tolerates the line lying one pixel
    // higher or lower.
    EXPECT_GT(countPixels(image, QRect(textArea.left(), middle - 1, textArea.width(), 3), isGrey), 20)
        << "the dotted line";
    // From the top of the cell down to just above the strip. Letters would reach into this area,
    // so it has to be entirely white.
    EXPECT_EQ(countPixels(image, QRect(textArea.left(), radioCell.top(), textArea.width(), middle - 2 - radioCell.top()),
                          [](QColor const& c) { return !isWhitish(c); }),
              0)
        << "no text";
    const QRect labelCell = table->visualRect(model->index(1, 1));
    EXPECT_GT(countPixels(image, QRect(labelCell.left(), middle - 1, labelCell.width(), 3), isGrey), 20);
}

// The row holding the current value is noted while it is painted with the focus on it, not when
// the focus is set.
TEST_F(PagedPopups, TheFocusedCurrentValueIsRecorded)
{
    const auto model = list(4);
    model->set(2, 0, Kestrune::ItemSelectableRole, true);
    PopupScrollRadioList popup;
    popup.initialize(model.get());
    ASSERT_TRUE(showActive(popup));
    popup.setFocusToList(2);
    EXPECT_EQ(popup.currentSelectedRow(), -1);
    // The image is thrown away; the grab is made to force the painting that records row 2.
    grabImage(&popup);
    EXPECT_EQ(popup.currentSelectedRow(), 2);
    // -1 stands for no recorded row. Nothing is painted between this call and the check, so the
    // row is not recorded again.
    popup.setCurrentSelectedRow(-1);
    EXPECT_EQ(popup.currentSelectedRow(), -1);
}
