/*
 * Checks the radio-button popup list and its two-column variant against an in-memory table. The
 * tests of the single list initialize it from choices() and read back its margins, text limits,
 * pixels and in-place editor. The dual fixture splits five rows over two lists, sends keys to
 * either table and reads the cursor and the dot separately, because arrows move the cursor while
 * the dot waits for onSelect(). Checks of focus and of the screen need the popup shown and active
 * first.
 */
#include "TestTable.h"

#include "ModelAdapterBase.h"
#include "popups/DualPopupRadioList.h"
#include "popups/DualPopupRadioListModel.h"
#include "popups/PopupRadioList.h"
#include "popups/PopupRadioListDelegate.h"
#include "popups/RadioButton.h"
#include "support/Deadline.h"
#include "support/ui/GrabHelpers.h"
#include "support/ui/UiResources.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QScreen>
#include <QPainter>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace CustomWidget;
using namespace Testing;

namespace {

constexpr int SELECTABLE = 161;
// One bit more than SELECTABLE: 163 - 161 = 2, which is Qt::ItemIsEditable. Both numbers pass
// through TestTable::setFlags(), which casts them to Qt::ItemFlags.
constexpr int EDITABLE = 163;

// Gives rows "Choice 0", "Choice 1" and so on. The flags have to be set for each row, because
// TestTable reports Qt::NoItemFlags for a cell without an entry. The caller owns the table and
// hands the popup a plain pointer, so the table is declared before the popup and outlives it.
std::unique_ptr<TestTable> choices(int rows)
{
    auto table = std::make_unique<TestTable>(rows, 1);
    // setAll() emits no dataChanged, which does not matter here because no view is attached yet.
    table->setAll(Qt::ForegroundRole, QPen(Qt::black));
    for (int row = 0; row < rows; ++row) {
        table->setText(row, 0, QStringLiteral("Choice %1").arg(row));
        table->setFlags(row, 0, SELECTABLE);
    }
    return table;
}

bool showActive(QWidget& popup)
{
    popup.show();
    popup.activateWindow();
    return QTest::qWaitForWindowActive(&popup);
}

class RadioLists : public ::testing::Test
{
protected:
    void SetUp() override { loadUiResources(); }
};

} // namespace

TEST_F(RadioLists, ASingleRowStandsWhereTheFirstOfSevenWould)
{
    struct Case
    {
        int rows;
        int top;
    };
    // (151 - 22 x n) / 2, never below 0; one row counts as seven.
    const Case cases[] = {{1, 0}, {7, 0}, {3, 42}, {5, 20}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.rows);
        const auto model = choices(c.rows);
        PopupRadioList list;
        list.initialize(model.get(), true);
        // Worked out in whole numbers: three rows give (151 - 66) / 2 = 42 and five give (151 -
        // 110) / 2 = 20. Seven rows need 154, more than the 151 there are, so the margin is 0.
        EXPECT_EQ(list.layoutMargins().top(), c.top);
        EXPECT_EQ(list.layoutMargins().bottom(), c.top);
        EXPECT_EQ(list.layoutMargins().left(), 120);
        EXPECT_EQ(list.tableView()->columnWidth(0), 240);
    }
}

TEST_F(RadioLists, TextLimitsComeFromTheWidestRowOrTheSample)
{
    const auto model = choices(3);
    model->setText(1, 0, QStringLiteral("Manual: 100 ms"));
    PopupRadioList list;
    list.initialize(model.get(), true);
    const QFontMetrics metrics(list.tableView()->font());
    // Row 1 is measured in two parts: the left one runs up to and including the colon, the right
    // one starts after the blank.
    EXPECT_EQ(list.delegate()->leftTextLimit(), metrics.horizontalAdvance(QStringLiteral("Manual:")));
    EXPECT_EQ(list.delegate()->rightTextLimit(), metrics.horizontalAdvance(QStringLiteral("100 ms")));

    PopupRadioList sampled(QStringLiteral("Wxyz"), nullptr);
    sampled.initialize(model.get(), true);
    // A sample text takes the place of the rows: the left limit is 0 although row 1 still has its
    // label, and the right limit is the width of the sample without its first character.
    EXPECT_EQ(sampled.delegate()->leftTextLimit(), 0);
    EXPECT_EQ(sampled.delegate()->rightTextLimit(), metrics.horizontalAdvance(QStringLiteral("xyz")));
}

TEST_F(RadioLists, AFocusedCurrentRowDrawsTheSelectedAndFocusedButton)
{
    const auto model = choices(3);
    // The picture expected below is for a row that is both chosen and focused: this role marks row
    // 1 as chosen, and setFocusToList(1) puts the cursor on it.
    model->set(1, 0, Kestrune::ItemSelectableRole, true);
    PopupRadioList list;
    list.initialize(model.get(), true);
    // The view's own selection colour lies under the button: white here.
    QPalette palette = list.tableView()->palette();
    palette.setColor(QPalette::Highlight, Qt::white);
    list.tableView()->setPalette(palette);
    ASSERT_TRUE(showActive(list));
    list.setFocusToList(1);
    const QImage image = grabImage(list.tableView()->viewport());
    EXPECT_EQ(list.currentSelectedRow(), 1);

    const QRect cell = list.tableView()->visualRect(model->index(1, 0));
    const QRect button = RadioButton::area(cell);
    // Copied from the grabbed image so that size and format agree with it, then whitened and drawn
    // over with the picture the button should show. Images of different sizes would never compare
    // equal.
    QImage expected = image.copy(button);
    expected.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is compared.
        QPainter painter(&expected);
        painter.drawPixmap(expected.rect(), QPixmap(QStringLiteral(":/assets_480x272/RadioSelectedAndFocused.png")));
    }
    EXPECT_EQ(image.copy(button), expected);
}

TEST_F(RadioLists, AnEditableRowIsTypedOverItsValueOnly)
{
    const auto model = choices(3);
    model->setText(2, 0, QStringLiteral("Manual: 100 ms"));
    // Row 2 alone becomes editable. Rows 0 and 1 keep SELECTABLE, which the last part of the test
    // relies on.
    model->setFlags(2, 0, EDITABLE);
    model->set(2, 0, Kestrune::UserEditableRole, true);
    PopupRadioList list;
    list.initialize(model.get(), true);
    ASSERT_TRUE(showActive(list));
    list.setFocusToList(2);
    // Created after the focus is set, so it counts from the typing on: 1 when the editor opens and
    // 2 once it has closed.
    QSignalSpy editMode(&list, &PopupRadioList::editModeChanged);
    QTest::keyClick(list.tableView(), Qt::Key_4);
    auto* editor = list.tableView()->findChild<QLineEdit*>(QStringLiteral("PopupRadioListDelegate__LineEditor"));
    ASSERT_NE(editor, nullptr);
    // The key that opens the editor is also its first character, and the old value is gone.
    EXPECT_EQ(editor->text(), QStringLiteral("4"));
    EXPECT_EQ(editor->width(), 130);
    const QRect cell = list.tableView()->visualRect(model->index(2, 0));
    // The editor begins where the value does, so the label stays in view. A cell at 0 that is 240
    // wide with a right limit of 50 would put it at 190.
    EXPECT_EQ(editor->x(), cell.left() + cell.width() - list.delegate()->rightTextLimit());
    ASSERT_EQ(editMode.count(), 1);

    QTest::keyClick(editor, Qt::Key_Return);
    // The edit can reach the model after the key event has returned, hence the wait. TestTable
    // logs it as "row,column=value".
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->edits.isEmpty(); }));
    EXPECT_EQ(model->edits, QStringList{QStringLiteral("2,0=4")});
    EXPECT_EQ(editMode.count(), 2);
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(list.tableView()->currentIndex().row(), 2);

    // A row that cannot be edited only takes the focus back.
    list.setFocusToList(0);
    QTest::keyClick(list.tableView(), Qt::Key_4);
    EXPECT_EQ(editMode.count(), 2);
    EXPECT_EQ(list.currentActiveRow(), 0);
}

namespace {

class DualRadioList : public RadioLists
{
protected:
    void SetUp() override
    {
        RadioLists::SetUp();
        // Row 3 of the whole list is active at first. The left list holds rows 0 to 2, so this is
        // the right list's row 0.
        dual.initialize(model.get(), 3);
    }

    // The list without the cursor reports -1, so this value and rightRow() together tell which
    // side has it.
    int leftRow() const { return dual.leftList()->currentActiveRow(); }
    int rightRow() const { return dual.rightList()->currentActiveRow(); }
    // The key goes straight to the table named, wherever the focus is, so isRight has to name the
    // side that holds the cursor.
    void press(int key, bool isRight)
    {
        QTest::keyClick((isRight ? dual.rightList() : dual.leftList())->tableView(), Qt::Key(key));
    }

    // The rows of the whole list whose button shows the dot on the display:
    // read from the window's backing store once the posted updates are
    // painted, not from a fresh rendering.
    QList<int> shownDots()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage shown = dual.windowHandle()->screen()->grabWindow(dual.winId()).toImage();
        QList<int> rows;
        int firstRow = 0;
        for (PopupRadioList* list : {dual.leftList(), dual.rightList()}) {
            QTableView* table = list->tableView();
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                // visualRect() answers in the viewport's coordinates while the grab is in the
                // popup's, hence the mapping below. Six pixels come off each side, so a button 20
                // pixels wide is judged by its middle 8.
                const QRect button = RadioButton::area(table->visualRect(table->model()->index(row, 0)));
                // The dot fills the button's middle; a ring leaves it light.
                const QRect middle =
                    QRect(table->viewport()->mapTo(&dual, button.topLeft()), button.size()).adjusted(6, 6, -6, -6);
                // All pixels of the middle have to be blackish; a dot painted in part does not
                // count.
                if (countPixels(shown, middle, isBlackish) == middle.width() * middle.height())
                    rows << firstRow + row;
            }
            // The right list's rows count on from the left's: after three rows on the left, its
            // row 1 is row 4 of the whole list.
            firstRow += table->model()->rowCount();
        }
        return rows;
    }

    // Painting a change can take more than one pass of the event loop.
    ::testing::AssertionResult dotsComeToBe(QList<int> const& rows)
    {
        // Filled anew at each poll, so that after a timeout the message names the dots that were
        // read last.
        QList<int> shown;
        if (QTest::qWaitFor([&] { return (shown = shownDots()) == rows; }, Testing::EVENT_DEADLINE_MS))
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "the dots shown are in rows";
        for (int row : shown)
            failure << " " << row;
        return failure;
    }

    // Declared before the popup, which gets a plain pointer to it in SetUp(), so that it is
    // destroyed after the popup.
    std::unique_ptr<TestTable> model = choices(5);
    DualPopupRadioList dual;
};

} // namespace

// The right list's marked row follows the split's own arithmetic:
// (3 - 3) mod 3.
TEST_F(DualRadioList, FiveRowsSplitThreeAndTwo)
{
    EXPECT_EQ(dual.leftModel()->rowCount(), 3);
    EXPECT_EQ(dual.rightModel()->rowCount(), 2);
    EXPECT_EQ(dual.rightModel()->index(0, 0).data().toString(), QStringLiteral("Choice 3"));
    EXPECT_EQ(dual.leftModel()->activeRow(), -1);
    EXPECT_EQ(dual.rightModel()->activeRow(), 0);
    EXPECT_TRUE(dual.rightModel()->index(0, 0).data(Kestrune::ItemSelectableRole).toBool());
    EXPECT_TRUE(dual.isRightSideActive());

    // SetUp() has already initialized the list once, so the spy sees just the repeat. The repeat
    // still moves the mark, here to row 1 on the left.
    QSignalSpy layouts(&dual, &DualPopupRadioList::completeLayoutInitialization);
    dual.initialize(model.get(), 1);
    EXPECT_EQ(layouts.count(), 0) << "once in the list's life";
    EXPECT_EQ(dual.leftModel()->activeRow(), 1);
}

TEST_F(DualRadioList, ArrowsCrossBetweenTheLists)
{
    ASSERT_TRUE(showActive(dual));
    dual.setFocusToList(2);
    ASSERT_EQ(leftRow(), 2);
    // The right list has no row 2, so the cursor stops on its last row, 1. On the way back it
    // keeps that row and lands on left row 1, not on the row 2 it came from.
    press(Qt::Key_Left, false);
    EXPECT_EQ(leftRow(), -1);
    EXPECT_EQ(rightRow(), 1) << "the right list's last row";
    EXPECT_TRUE(dual.rightList()->tableView()->hasFocus());
    press(Qt::Key_Right, true);
    EXPECT_EQ(leftRow(), 1);
    EXPECT_EQ(rightRow(), -1);

    dual.setFocusToList(0);
    // Up from the first row goes round to the last row of the whole list, and Down from there
    // returns to the first.
    press(Qt::Key_Up, false);
    EXPECT_EQ(leftRow(), -1);
    EXPECT_EQ(rightRow(), 1);
    press(Qt::Key_Down, true);
    EXPECT_EQ(leftRow(), 0);
    EXPECT_EQ(rightRow(), -1);

    // Inside a list the table moves its own cursor.
    press(Qt::Key_Down, false);
    EXPECT_EQ(dual.leftList()->tableView()->currentIndex().row(), 1);
    EXPECT_EQ(rightRow(), -1);
}

TEST_F(DualRadioList, SelectAnnouncesTheRowOfTheWholeList)
{
    QList<int> announced;
    int selected = 0;
    QObject::connect(&dual, &DualPopupRadioList::menuItemSelected, [&](int index) { announced << index; });
    QObject::connect(&dual, &DualPopupRadioList::itemSelected, [&] {
        ++selected;
        // A marker among the row numbers, so that comparing the list also checks the order:
        // menuItemSelected comes before itemSelected.
        announced << -100;
    });
    // Sets the cursor by hand on the right list's row 1 and takes it off the left one, so the row
    // announced is 3 + 1 = 4.
    dual.leftList()->setActiveRow(-1);
    dual.rightList()->setActiveRow(1);
    dual.leftModel()->setActiveRow(-1);
    dual.onSelect();
    EXPECT_EQ(announced, (QList<int>{4, -100}));
    EXPECT_EQ(dual.rightModel()->activeRow(), 1);

    announced.clear();
    dual.setFocusToList(0);
    dual.onSelect();
    EXPECT_EQ(announced, (QList<int>{0, -100}));
    // Choosing a row on the left also takes the mark off the right list.
    EXPECT_EQ(dual.rightModel()->activeRow(), -1);
    EXPECT_EQ(selected, 2);
}

// SELECT moves the dot at once, within one list and across the two.
TEST_F(DualRadioList, TheDotFollowsTheChoiceAtOnce)
{
    // Starts over with row 0 chosen, so that the dot begins in the left list.
    dual.initialize(model.get(), 0);
    ASSERT_TRUE(showActive(dual));
    dual.setFocusToList(0);
    ASSERT_TRUE(dotsComeToBe({0}));

    press(Qt::Key_Down, false);
    press(Qt::Key_Down, false);
    ASSERT_EQ(shownDots(), QList<int>{0}) << "the cursor alone leaves the dot";
    dual.onSelect();
    EXPECT_TRUE(dotsComeToBe({2}));

    // From left row 2 the cursor crosses to the right list's last row, 1, which is row 3 + 1 = 4
    // of the whole list.
    press(Qt::Key_Right, false);
    dual.onSelect();
    EXPECT_TRUE(dotsComeToBe({4}));
}
