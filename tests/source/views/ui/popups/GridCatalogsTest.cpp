/*
 * Shows two table popups over small in-memory models and checks their geometry, highlight colours
 * and cell editors. A test builds a model with grid(), adjusts the cells it cares about, passes it
 * to initialize() and then reads the table view or counts pixels in a grabbed image. Expected
 * positions are computed from the fixed column widths, the 18-pixel row and the metrics of the
 * table's own font. Later tests check that translated texts fit the columns and that the formula
 * panel stays above the table.
 */
#include "TestTable.h"

#include "ModelAdapterBase.h"
#include "language/Language.h"
#include "popups/PopupGridEditableCatalog.h"
#include "popups/PopupMathFormula.h"
#include "popups/PopupMultiColumnCatalog.h"
#include "support/ui/GrabHelpers.h"
#include "support/ui/UiResources.h"

#include <QBrush>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPen>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using CustomWidget::PopupGridEditableCatalog;
using CustomWidget::PopupMultiColumnCatalog;
using namespace Testing;

namespace {

// Item flags for setFlags(): grid() gives SELECTABLE to the value cells, and a test gives EDITABLE
// to the one cell it opens an editor in.
constexpr int EDITABLE = 163;
constexpr int SELECTABLE = 161;
constexpr int ROW = 18;

// Column 0 holds names and the others hold row * 10 + column, so row 1, column 2 reads 12. Column
// 0 keeps the table's default flags. The caller owns the table and popups receive a plain pointer,
// so it must outlive their use of it.
std::unique_ptr<TestTable> grid(int rows, int columns)
{
    auto table = std::make_unique<TestTable>(rows, columns);
    table->setAll(Qt::BackgroundRole, QColor(Qt::white));
    table->setAll(Qt::ForegroundRole, QPen(Qt::black));
    for (int row = 0; row < rows; ++row) {
        table->setText(row, 0, QStringLiteral("Name %1").arg(row));
        for (int column = 1; column < columns; ++column) {
            table->setText(row, column, QStringLiteral("%1").arg(row * 10 + column));
            table->setFlags(row, column, SELECTABLE);
        }
    }
    return table;
}

// Opens the editor by typing 3 on the focused row, so that digit is also the editor's first text.
// Returns null when the window does not become active or no line edit has the given object name.
// The popup type is a template parameter, which is why findChild needs the template keyword.
template <class Popup>
QLineEdit* openEditor(Popup& popup, QString const& name)
{
    popup.show();
    popup.activateWindow();
    if (!QTest::qWaitForWindowActive(&popup))
        return nullptr;
    popup.setFocusToTable(0);
    QTest::keyClick(popup.tableView(), Qt::Key_3);
    return popup.tableView()->template findChild<QLineEdit*>(name);
}

// Accepts darker greens as well as pure Qt::green, but no pixel with much red or blue, so yellow
// and white both fail.
bool isGreenish(QColor const& c)
{
    return c.green() > 100 && c.red() < 60 && c.blue() < 60;
}

bool isReddish(QColor const& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

class GridCatalogs : public ::testing::Test
{
protected:
    void SetUp() override { loadUiResources(); }
};

} // namespace

TEST_F(GridCatalogs, MultiColumnWidthsAndTheRowsThatSpanTheValueColumns)
{
    PopupMultiColumnCatalog popup;
    const auto model = grid(7, 5);
    popup.initialize(model.get());
    popup.modifyColumnWidth();
    QTableView* table = popup.tableView();
    QList<int> widths;
    for (int column = 0; column < 5; ++column)
        widths << table->columnWidth(column);
    EXPECT_EQ(widths, (QList<int>{120, 70, 90, 90, 90}));
    // A span of 4 means the cell in column 1 covers columns 1 to 4. Rows 0, 5 and 6 are merged
    // like that, while rows 1 to 4 keep four separate values.
    QList<int> spans;
    for (int row = 0; row < 7; ++row)
        spans << table->columnSpan(row, 1);
    EXPECT_EQ(spans, (QList<int>{4, 1, 1, 1, 1, 4, 4}));
    EXPECT_EQ(table->rowHeight(3), ROW);

    // A shorter model spans only the rows it has.
    PopupMultiColumnCatalog shortPopup;
    // With three rows, rows 5 and 6 do not exist, so row 0 is the one merged row left to check.
    const auto shortModel = grid(3, 5);
    shortPopup.initialize(shortModel.get());
    shortPopup.modifyColumnWidth();
    EXPECT_EQ(shortPopup.tableView()->columnSpan(0, 1), 4);
}

TEST_F(GridCatalogs, MultiColumnValuesAreHighlightedBehindTheirAlignedText)
{
    struct Case
    {
        char const* name;
        bool isRightAligned;
    };
    const Case cases[] = {{"right-aligned", true}, {"left-aligned", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PopupMultiColumnCatalog popup;
        const auto model = grid(2, 5);
        // The alignment role carries a bool in this model, true for right-aligned, and not a set
        // of Qt alignment flags.
        model->set(1, 1, Qt::TextAlignmentRole, c.isRightAligned);
        model->setText(1, 1, QStringLiteral("42"));
        popup.initialize(model.get());
        popup.modifyColumnWidth();
        popup.setSelection(1);
        const QImage image = grabImage(popup.tableView());
        const int width = QFontMetrics(popup.tableView()->font()).horizontalAdvance(QStringLiteral("42"));
        // Column 1 runs from 120 to 189.
        const QRect box = c.isRightAligned ? QRect(QPoint(189 - width, ROW), QPoint(189, 2 * ROW - 1))
                                           : QRect(QPoint(130, ROW), QPoint(130 + width, 2 * ROW - 1));
        // No pixel of the box may stay white: each one is either highlight or ink.
        EXPECT_EQ(countPixels(image, box, [](QColor const& colour) { return !isWhitish(colour); }),
                  box.width() * box.height());
        const QRect cell(QPoint(120, ROW), QPoint(189, 2 * ROW - 1));
        // Yellow pixels in the whole cell plus non-yellow ones in the box equal the box's area
        // only if no yellow lies outside it. For a box of 15 by 18, 200 yellow and 70 ink pixels
        // give 270; one stray yellow pixel would make 271.
        EXPECT_EQ(countPixels(image, cell, isYellowish) + countPixels(image, box, [](QColor const& colour) {
                      return !isYellowish(colour);
                  }),
                  box.width() * box.height())
            << "no yellow outside the box";
    }
}

TEST_F(GridCatalogs, MultiColumnEditorIsWhiteOnBlack)
{
    PopupMultiColumnCatalog popup;
    const auto model = grid(2, 5);
    model->setFlags(0, 1, EDITABLE);
    // The edit role holds a bool, not the text to edit. The cell itself reads 1, so the 3 expected
    // below shows that the typed key replaces the old text.
    model->set(0, 1, Qt::EditRole, true);
    QLineEdit* editor = nullptr;
    popup.initialize(model.get());
    editor = openEditor(popup, QStringLiteral("PopupMultiColumnCatalogDelegate__pLineEditor"));
    ASSERT_NE(editor, nullptr);
    // Base is the palette's background colour, so this checks the black behind the text.
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(editor->width(), 150);
    EXPECT_EQ(editor->text(), QStringLiteral("3"));
}

TEST_F(GridCatalogs, EditableGridVerdictColoursAndTheUsualYellow)
{
    struct Case
    {
        char const* name;
        QBrush brush;
        std::function<bool(QColor const&)> isHighlight;
    };
    // Only solid green and solid red replace the highlight. Another colour, a patterned green or
    // no brush at all falls back to yellow.
    const Case cases[] = {
        {"green", QBrush(Qt::green), isGreenish},
        {"red", QBrush(Qt::red), isReddish},
        {"blue", QBrush(Qt::blue), isYellowish},
        {"green but hatched", QBrush(Qt::green, Qt::Dense4Pattern), isYellowish},
        {"none", QBrush(), isYellowish},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PopupGridEditableCatalog popup;
        const auto model = grid(2, 3);
        model->setText(0, 2, QStringLiteral("PASS"));
        model->set(0, 2, Kestrune::ItemBackgroundRole, c.brush);
        popup.initialize(model.get());
        popup.setSelection(0);
        const QImage image = grabImage(popup.tableView());
        // The text stands 10 pixels into column 2.
        const int left = popup.tableView()->columnViewportPosition(2) + 10;
        const int width = QFontMetrics(popup.tableView()->font()).horizontalAdvance(QStringLiteral("PASS"));
        // The ink of the text hides part of the highlight, so just over half the area is asked
        // for. For a text 30 pixels wide, more than 270 of the 31 * 18 = 558 pixels must match.
        EXPECT_GT(countPixels(image, QRect(left, 0, width + 1, ROW), c.isHighlight), width * ROW / 2);
    }
}

TEST_F(GridCatalogs, EditableGridColumnsFocusAndEditor)
{
    PopupGridEditableCatalog popup;
    const auto model = grid(5, 3);
    model->setFlags(0, 2, EDITABLE);
    model->set(0, 2, Qt::EditRole, true);
    popup.initialize(model.get());
    QTableView* table = popup.tableView();
    EXPECT_EQ(table->columnWidth(0), 170);
    EXPECT_EQ(table->columnWidth(1), 70);
    EXPECT_EQ(table->columnWidth(2), 220);
    EXPECT_EQ(table->height(), 5 * ROW);

    // Column 5 does not exist in a three-column grid, so the focus lands on the last one, 2. A
    // column in range, such as 1, is used as given.
    popup.setFocusToTable(3, 5);
    EXPECT_EQ(table->currentIndex(), model->index(3, 2));
    popup.setFocusToTable(3, 1);
    EXPECT_EQ(table->currentIndex(), model->index(3, 1));
    // With no current cell in the table, selection() still returns a usable index, here row 0,
    // column 2.
    table->setCurrentIndex(QModelIndex());
    EXPECT_EQ(popup.selection(), model->index(0, 2));

    QLineEdit* editor = openEditor(popup, QStringLiteral("PopupGridEditableCatalogDelegate__pLineEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->width(), 70) << "a light editor is narrow";
}

// The math setup's names, states and units are not cut in any language:
// "dB, Ref 1mW into 50Ω" once lost its last letter.
TEST_F(GridCatalogs, EditableGridColumnsHoldTheMathTextsOfEveryLanguage)
{
    PopupGridEditableCatalog popup;
    const auto model = grid(1, 3);
    popup.initialize(model.get());
    QTableView* table = popup.tableView();
    const QFontMetrics metrics(table->font());
    // The cell's text stands off its edges.
    constexpr int PADDING = 8;
    // Pairs each column with the texts to be tried in it. With the padding of 8, the widths of
    // 170, 70 and 220 leave 162, 62 and 212 pixels for text.
    const struct {
        int column;
        QVector<INTERNATIONAL_STRING> texts;
    } columns[] = {
        {0, {STR_MATH_PARAMETER_C, STR_MATH_PARAMETER_Z, STR_MATH_PARAMETER_M, STR_MATH_AVERAGE,
                STR_MATH_PARAMETER_UNIT, STR_MATH}},
        {1, {STR_SK_ON, STR_SK_OFF}},
        {2, {STR_PERCENTAGE, STR_AVERAGE_REFERENCE_50OHM, STR_AVERAGE_REFERENCE_75OHM,
                STR_AVERAGE_REFERENCE_600OHM, STR_AVERAGE_REFERENCE_UNITY}},
    };
    // setDictionary() switches the language used by the translations that follow, so it must come
    // before them. English stands last, which leaves the dictionary in English when the loop ends.
    for (INTERNATIONAL_STRING language : {STR_CHINESE, STR_FRENCH, STR_GERMAN, STR_JAPANESE, STR_KOREAN,
             STR_RUSSIAN, STR_SPANISH, STR_ENGLISH}) {
        language::setDictionary(language);
        for (auto const& column : columns) {
            for (INTERNATIONAL_STRING id : column.texts) {
                const QString text = language::translateToString(id);
                EXPECT_LE(metrics.horizontalAdvance(text) + PADDING, table->columnWidth(column.column))
                    << text.toStdString();
            }
        }
    }
}

TEST_F(GridCatalogs, TheFormulaPanelStandsAboveTheTable)
{
    PopupGridEditableCatalog popup;
    const auto model = grid(3, 3);
    popup.initialize(model.get());
    // There is no formula panel until insertMathFormula() is called, so callers must expect null
    // before that.
    EXPECT_EQ(popup.mathFormula(), nullptr);
    popup.insertMathFormula();
    ASSERT_NE(popup.mathFormula(), nullptr);
    EXPECT_EQ(popup.mathFormula()->title(), QStringLiteral("Math Setup: "));
    EXPECT_EQ(popup.mathFormula()->formula(), QStringLiteral("(mx-c)/z"));
    popup.show();
    // Positions are read only after the window is exposed, when the layout has placed the
    // children.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    // Both edges are mapped into the popup's coordinates, since the two widgets need not share a
    // parent. A panel from y 0 with height 40 would require the table to start at 40 or lower
    // down.
    const int formulaBottom = popup.mathFormula()->mapTo(&popup, QPoint(0, popup.mathFormula()->height())).y();
    EXPECT_LE(formulaBottom, popup.tableView()->mapTo(&popup, QPoint(0, 0)).y());
}
