/*
 * Tests the settings popup in two ways: its in-place editing by keys and signals, and its painting
 * by pixels. An edit starts with a digit on an editable row, which opens a line editor inside the
 * table, and ends either from within by Return or from outside through onEditModeChanged(false).
 * Only the first way writes to the model and reports the end. The tests follow this through the
 * editor found in the table, the editModeChanged spy and the edits the model has noted. The
 * painting tests use a popup that is not shown and compare grabbed images of its value cell with
 * expected areas and arrow pictures.
 */
#include "TestTable.h"

#include "ModelAdapterBase.h"
#include "popups/PopupCatalog.h"
#include "support/ui/GrabHelpers.h"
#include "support/ui/UiResources.h"

#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using CustomWidget::PopupCatalog;
using namespace Testing;

namespace {

// Differs from SELECTABLE by 2, the one bit that lets a digit open an editor on the row.
constexpr int EDITABLE = 163;
constexpr int SELECTABLE = 161;
// Height of a table row in pixels; the painting tests also use it as the height of the value cell.
constexpr int ROW = 18;
// Object name by which the tests find the editor among the table's children; it has to match the
// name the popup's delegate gives.
const char* const EDITOR_NAME = "PopupCatalogDelegate__pLineEditor";

// A settings list of name and value rows, every value selectable; row 1
// (or the given one) editable in place.
std::unique_ptr<TestTable> settingsList(int rows, int editableRow = 1)
{
    auto table = std::make_unique<TestTable>(rows, 2);
    // A plain white background, so that the pixel counts can tell a highlight or a text from an
    // empty cell.
    table->setAll(Qt::BackgroundRole, QColor(Qt::white));
    table->setAll(Qt::ForegroundRole, QPen(Qt::black));
    for (int row = 0; row < rows; ++row) {
        table->setText(row, 0, QStringLiteral("Setting %1:").arg(row));
        table->setText(row, 1, QStringLiteral("%1 ms").arg(row));
        // Flags are set on the value column alone. An editableRow of -1 matches no row and makes
        // the whole list read-only.
        table->setFlags(row, 1, row == editableRow ? EDITABLE : SELECTABLE);
    }
    return table;
}

// Holds one popup for each test. Models are locals of the test bodies, so they are gone before the
// popup is destroyed.
class PopupCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override { loadUiResources(); }

    // Shown and active, so that the editor can take the keyboard focus.
    void show(QAbstractTableModel* model, int row = 0)
    {
        popup.initialize(model);
        popup.show();
        popup.activateWindow();
        // A fatal assertion is allowed only in a function returning void, which is why this helper
        // returns nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&popup));
        // Comes last, as the table can take the keyboard focus only in an active window.
        popup.setFocusToTable(row);
    }

    QTableView* table() const { return popup.tableView(); }
    // The open editor; a closed one is hidden until it is deleted.
    QLineEdit* editor() const
    {
        // The search is recursive, which matters because item views place their editors in the
        // viewport and not directly in the table.
        for (QLineEdit* editor : table()->findChildren<QLineEdit*>(QString::fromLatin1(EDITOR_NAME))) {
            if (editor->isVisible())
                return editor;
        }
        // Tests read a null result as no edit being open.
        return nullptr;
    }
    int currentRow() const { return table()->currentIndex().row(); }

    PopupCatalog popup;
};

} // namespace

TEST_F(PopupCatalogTest, ColumnWidthsFollowTheColumnCount)
{
    struct Case
    {
        int columns;
        QList<int> widths;
    };
    // A single column takes 375 pixels, two share 480 as 300 and 180, and three take 230 each.
    const Case cases[] = {{1, {375}}, {2, {300, 180}}, {3, {230, 230, 230}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.columns);
        // Uses its own popup for each column count, so that no width is left over from the case
        // before.
        PopupCatalog catalog;
        TestTable model(3, c.columns);
        catalog.initialize(&model);
        QList<int> widths;
        for (int column = 0; column < c.columns; ++column)
            widths << catalog.tableView()->columnWidth(column);
        EXPECT_EQ(widths, c.widths);
    }
}

// A minimum section of 20 would keep rows at 20 in a table fixed at 18 a
// row, and the last row would be cut off.
TEST_F(PopupCatalogTest, FiveRowsMakeANinetyPixelTableOfWholeRows)
{
    const auto model = settingsList(5);
    show(model.get());
    EXPECT_EQ(table()->height(), 90);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table()->rowHeight(row), ROW);
    }
    // The bottom edge of the last row, 4 x 18 + 18 = 90, must still lie inside the viewport.
    EXPECT_LE(table()->rowViewportPosition(4) + table()->rowHeight(4), table()->viewport()->height());
    EXPECT_EQ(popup.model(), model.get());
}

// A digit may come as a key press or as an input-method commit; both must open the editor, give it
// the focus and report one start of editing.
TEST_F(PopupCatalogTest, ADigitOnAnEditableRowStartsAnEmptyEditorHoldingIt)
{
    struct Case
    {
        char const* name;
        std::function<void(QWidget*)> type;
        QString typed;
    };
    const Case cases[] = {
        {"key 5", [](QWidget* target) { QTest::keyClick(target, Qt::Key_5, Qt::NoModifier); }, "5"},
        {"the panel's digit 7",
         [](QWidget* target) {
             QInputMethodEvent event;
             event.setCommitString(QStringLiteral("7"));
             QCoreApplication::sendEvent(target, &event);
         },
         "7"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = settingsList(3);
        // Shows the same popup again with a new model, the cursor on row 1, which is the editable
        // one.
        show(model.get(), 1);
        QSignalSpy editMode(&popup, &PopupCatalog::editModeChanged);
        c.type(table());
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->width(), 150);
        // The cell holds "1 ms", so this also proves that the old value is not loaded into the
        // field.
        EXPECT_EQ(editor()->text(), c.typed) << "the field starts empty and the key is its first character";
        EXPECT_TRUE(editor()->hasFocus());
        ASSERT_EQ(editMode.count(), 1);
        EXPECT_TRUE(editMode.first().first().toBool());
        EXPECT_TRUE(popup.isEditing());
        // Closes the editor before the next case replaces the model, which is destroyed at the end
        // of this pass.
        popup.onEditModeChanged(false);
        EXPECT_EQ(editor(), nullptr);
    }
}

// Row 2 has no editable flag. The digit opens nothing and reports no edit, but the row is
// announced again through menuSelectionChanged.
TEST_F(PopupCatalogTest, ADigitOnAReadOnlyRowOnlyRefocusesIt)
{
    const auto model = settingsList(3);
    show(model.get(), 2);
    QSignalSpy editMode(&popup, &PopupCatalog::editModeChanged);
    QSignalSpy selection(&popup, &PopupCatalog::menuSelectionChanged);
    QTest::keyClick(table(), Qt::Key_5);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(editMode.count(), 0);
    EXPECT_FALSE(popup.isEditing());
    EXPECT_EQ(currentRow(), 2);
    ASSERT_FALSE(selection.isEmpty());
    EXPECT_EQ(selection.last().first().toModelIndex().row(), 2);
}

TEST_F(PopupCatalogTest, UpAndDownAreFrozenInAnEditAndReturnCommitsThroughSetData)
{
    const auto model = settingsList(3);
    show(model.get(), 1);
    QSignalSpy editMode(&popup, &PopupCatalog::editModeChanged);
    // This digit opens the editor and becomes its first character, so the 5 typed next makes "25".
    QTest::keyClick(table(), Qt::Key_2);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), QStringLiteral("5"));
    QTest::keyClick(editor(), Qt::Key_Up);
    QTest::keyClick(editor(), Qt::Key_Down);
    EXPECT_EQ(currentRow(), 1);
    // The arrows must neither move the row nor close the editor or change its text.
    ASSERT_NE(editor(), nullptr) << "the edit is still open";
    EXPECT_EQ(editor()->text(), QStringLiteral("25"));

    QTest::keyClick(editor(), Qt::Key_Return);
    // Waits for the write instead of expecting it at once, since the delegate may commit through
    // the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->edits.isEmpty(); }));
    // The model notes an edit as row, column and text, here row 1, column 1 and "25". One entry
    // proves that Return wrote once.
    EXPECT_EQ(model->edits, QStringList{QStringLiteral("1,1=25")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr; }));
    // The spy was set up before the edit began, so it holds the start and the end.
    ASSERT_EQ(editMode.count(), 2);
    EXPECT_FALSE(editMode.last().first().toBool());
    EXPECT_FALSE(popup.isEditing());
    EXPECT_TRUE(table()->hasFocus());

    // With the edit over, the same keys that were frozen move the row again.
    QTest::keyClick(table(), Qt::Key_Down);
    EXPECT_EQ(currentRow(), 2);
    QTest::keyClick(table(), Qt::Key_Up);
    EXPECT_EQ(currentRow(), 1);
}

TEST_F(PopupCatalogTest, EndingAnEditFromOutsideWritesNothing)
{
    const auto model = settingsList(3);
    show(model.get(), 1);
    QTest::keyClick(table(), Qt::Key_4);
    ASSERT_NE(editor(), nullptr);
    // Created after the edit has begun. The count of 0 below shows that the popup does not report
    // back an end it was itself told of.
    QSignalSpy editMode(&popup, &PopupCatalog::editModeChanged);
    // Back or a soft key: the edit manager ends the edit.
    popup.onEditModeChanged(false);
    // Lets a queued commit or close run, so that a late write to the model would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_TRUE(model->edits.isEmpty());
    EXPECT_EQ(editMode.count(), 0);
    EXPECT_FALSE(popup.isEditing());
    EXPECT_EQ(currentRow(), 1);
}

// The end of the edit is still reported once, but the row is not focused again, so no selection is
// announced from a hidden popup.
TEST_F(PopupCatalogTest, ClosingAnEditorWhileHiddenMovesNoFocus)
{
    const auto model = settingsList(3);
    show(model.get(), 1);
    QTest::keyClick(table(), Qt::Key_4);
    ASSERT_NE(editor(), nullptr);
    popup.hide();
    QSignalSpy editMode(&popup, &PopupCatalog::editModeChanged);
    QSignalSpy selection(&popup, &PopupCatalog::menuSelectionChanged);
    emit table()->itemDelegate()->closeEditor(editor(), QAbstractItemDelegate::NoHint);
    EXPECT_EQ(selection.count(), 0);
    ASSERT_EQ(editMode.count(), 1);
    EXPECT_FALSE(editMode.first().first().toBool());
    EXPECT_FALSE(popup.isEditing());
}

TEST_F(PopupCatalogTest, SoftKeyTextFollowsATypedValueOfTwoDigitsAfterTheStart)
{
    struct Case
    {
        QString typed;
        QString result;
    };
    // The label is added to 1.25 and 0.125, which have two or more digits after the point. 5, 12
    // and 100 have no point and stay as typed, although 100 is as long as many a decimal.
    const Case cases[] = {
        {"12", "12"},
        {"1.25", "1.25 ms"},
        {"100", "100"},
        {"0.125", "0.125 ms"},
        {"5", "5"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const auto model = settingsList(3);
        show(model.get(), 1);
        // No editor is open yet, so this call must pass without effect.
        popup.sendSoftKeyLabelToLineEdit(QStringLiteral(" ms"));
        QTest::keyClick(table(), Qt::Key_1);
        ASSERT_NE(editor(), nullptr);
        // Replaces the 1 that opened the editor, so the label is judged against the text of the
        // case alone.
        editor()->setText(c.typed);
        popup.sendSoftKeyLabelToLineEdit(QStringLiteral(" ms"));
        EXPECT_EQ(editor()->text(), c.result);
        popup.onEditModeChanged(false);
    }
}

// If initialize linked the selection anew without dropping the old link, one move of the cursor
// would be announced more than once.
TEST_F(PopupCatalogTest, InitializingAgainKeepsOneSelectionLink)
{
    const auto first = settingsList(3);
    const auto second = settingsList(4);
    show(first.get());
    popup.initialize(second.get());
    popup.initialize(second.get());
    QSignalSpy selection(&popup, &PopupCatalog::menuSelectionChanged);
    // Row 3 exists only in the second model, so the announcement cannot stem from the first.
    table()->setCurrentIndex(second->index(3, 1));
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(popup.selection().row(), 3);
    // An invalid index clears the current cell; selection() must then fall back to the value cell
    // of row 0.
    table()->setCurrentIndex(QModelIndex());
    EXPECT_EQ(popup.selection(), second->index(0, 1)) << "no current cell reads as the first row";
}

namespace {

// The value cell of row 0 as the two-column catalog paints it.
constexpr int VALUE_LEFT = 300;
// The value column is 180 pixels wide and begins at 300, so its last pixel is 300 + 180 - 1 = 479.
constexpr int VALUE_RIGHT = 479;

// Paints the popup into images without showing it, so the results do not depend on window
// activation or keyboard focus.
class CatalogLook : public PopupCatalogTest
{
protected:
    QImage look(TestTable* model)
    {
        popup.initialize(model);
        popup.setSelection(0);
        // 480 pixels is the width of both columns together, so the value cell is painted in full.
        popup.resize(480, 151);
        return grabImage(table());
    }

    // The arrow as the value cell would show it on white.
    static QImage expectedArrow(QString const& path)
    {
        // As wide as the two columns, so that x positions here are the same as in the grabbed
        // table.
        QImage image(QSize(VALUE_RIGHT + 1, ROW), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Both corners belong to the rectangle: x runs from 456 to 472, which makes it 17 pixels
        // wide and 18 high.
        painter.drawPixmap(QRect(QPoint(VALUE_RIGHT - 23, 0), QPoint(VALUE_RIGHT - 7, ROW - 1)), QPixmap(path));
        return image;
    }

    static QImage arrowArea(QImage const& image)
    {
        // Cuts out the rectangle that expectedArrow draws into, so that the two images can be
        // compared directly.
        return image.copy(QRect(QPoint(VALUE_RIGHT - 23, 0), QPoint(VALUE_RIGHT - 7, ROW - 1)));
    }
};

} // namespace

TEST_F(CatalogLook, ASelectedEmptyValueShowsAFiftyPixelBlock)
{
    const auto model = settingsList(1, -1);
    model->setText(0, 1, QString());
    const QImage image = look(model.get());
    const QRect valueCell(QPoint(VALUE_LEFT, 0), QPoint(VALUE_RIGHT, ROW - 1));
    // Counted twice, over the whole cell and over the block 10 pixels in. Both giving 50 x 18 =
    // 900 proves that the block is full and that nothing else is highlighted.
    EXPECT_EQ(countPixels(image, valueCell, isYellowish), 50 * ROW);
    EXPECT_EQ(countPixels(image, QRect(VALUE_LEFT + 10, 0, 50, ROW), isYellowish), 50 * ROW);
}

TEST_F(CatalogLook, ASelectedValueIsHighlightedJustBehindItsTextInBlack)
{
    const auto model = settingsList(1, -1);
    const QImage image = look(model.get());
    // Measured with the table's font, so the expected width holds for whatever font is in use.
    const int textWidth = QFontMetrics(table()->font()).horizontalAdvance(QStringLiteral("0 ms"));
    const QRect valueCell(QPoint(VALUE_LEFT, 0), QPoint(VALUE_RIGHT, ROW - 1));
    // No pixel in the strip may be white: each is either highlight or text. The strip is one pixel
    // wider than the text.
    EXPECT_EQ(countPixels(image, QRect(VALUE_LEFT + 10, 0, textWidth + 1, ROW),
                          [](QColor const& c) { return !isWhitish(c); }),
              (textWidth + 1) * ROW);
    EXPECT_EQ(countPixels(image, QRect(VALUE_LEFT + 11 + textWidth, 0, 200, ROW), isYellowish), 0);
    EXPECT_GT(countPixels(image, valueCell, isBlackish), 0) << "the text is black";
}

// The foreground role may hold a pen, a colour or a brush, and grey in each form selects the
// greyed arrow. Black, or no foreground at all, keeps the normal one.
TEST_F(CatalogLook, AGreyPenInAnyFormDrawsTheGreyedArrow)
{
    struct Case
    {
        char const* name;
        QVariant foreground;
        char const* arrow;
    };
    const Case cases[] = {
        {"black pen", QPen(Qt::black), ":/assets_480x272/Arrow_navigation.png"},
        {"grey pen", QPen(Qt::gray), ":/assets_480x272/greyed_ARROW.png"},
        {"grey colour", QColor(Qt::gray), ":/assets_480x272/greyed_ARROW.png"},
        {"grey brush", QBrush(Qt::gray), ":/assets_480x272/greyed_ARROW.png"},
        {"nothing", QVariant(), ":/assets_480x272/Arrow_navigation.png"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = settingsList(1, -1);
        model->set(0, 1, Qt::DecorationRole, true);
        model->set(0, 1, Qt::ForegroundRole, c.foreground);
        // Leaves no text in the cell. The selection block of an empty value, x 310 to 359, ends
        // well before the arrow at 456.
        model->setText(0, 1, QString());
        const QImage image = look(model.get());
        EXPECT_EQ(arrowArea(image), arrowArea(expectedArrow(QString::fromLatin1(c.arrow))));
    }
    // Guards the cases above: if both pictures were alike, or both failed to load, the comparisons
    // could not tell the arrows apart.
    EXPECT_NE(arrowArea(expectedArrow(QStringLiteral(":/assets_480x272/Arrow_navigation.png"))),
              arrowArea(expectedArrow(QStringLiteral(":/assets_480x272/greyed_ARROW.png"))));
}

TEST_F(CatalogLook, AMenuLikeRowShowsItsArrowAndNoValue)
{
    const auto model = settingsList(1, -1);
    model->set(0, 0, Kestrune::SelectableRole, true);
    model->set(0, 1, Kestrune::SelectableRole, true);
    // The greyed arrow shows on any background.
    model->set(0, 1, Qt::ForegroundRole, QPen(Qt::gray));
    // Painted first without the arrow, to serve as the background of the expected image.
    const QImage withoutArrow = look(model.get());
    model->set(0, 1, Qt::DecorationRole, true);
    const QImage withArrow = look(model.get());

    // The arrow just right of the name, drawn over whatever lies beneath.
    const QRect arrowArea(QPoint(VALUE_LEFT + 5, 0), QPoint(VALUE_LEFT + 21, ROW - 1));
    // Drawing over the real background keeps the check independent of any highlight beneath the
    // arrow.
    QImage expected = withoutArrow;
    QPainter(&expected).drawPixmap(arrowArea, QPixmap(QStringLiteral(":/assets_480x272/greyed_ARROW.png")));
    // Stops here if the arrow picture drew nothing, since comparing the images would then prove
    // nothing.
    ASSERT_NE(expected, withoutArrow);
    EXPECT_EQ(withArrow, expected);
    // The arrow covers x 305 to 321, so this area starts at the first pixel after it.
    const QRect afterArrow(QPoint(VALUE_LEFT + 22, 0), QPoint(VALUE_RIGHT, ROW - 1));
    EXPECT_EQ(countPixels(withArrow, afterArrow, isBlackish), 0) << "no value text";
}

TEST_F(PopupCatalogTest, APopupDestroyedInAnEditReportsNothing)
{
    auto model = settingsList(3);
    // Owned by the test and not by the fixture, so that it can be destroyed while its editor is
    // open.
    auto catalog = std::make_unique<PopupCatalog>();
    catalog->initialize(model.get());
    catalog->show();
    catalog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(catalog.get()));
    catalog->setFocusToTable(1);
    QTest::keyClick(catalog->tableView(), Qt::Key_4);
    ASSERT_TRUE(catalog->isEditing());
    int reports = 0;
    // Connected after the edit has begun, so its start is not counted and any report must come
    // from the destruction.
    QObject::connect(catalog.get(), &PopupCatalog::editModeChanged, [&reports] { ++reports; });
    // The adapter may go first.
    model.reset();
    catalog.reset();
    EXPECT_EQ(reports, 0);
}
