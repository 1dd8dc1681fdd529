// The status band's two pages fed through their sources' signals: the grid
// from the function status, the statistics from the analyze operation.
#include "overlays/StatisticsOverlay.h"
#include "overlays/StatusGridOverlay.h"

#include "PrimaryFunctionStatus.h"
#include "UiHelpers.h"
#include "language/Language.h"
#include "support/ui/GrabHelpers.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>

#include <utility>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

class StatusGridTest : public testing::Test
{
protected:
    StatusGridTest() { grid.initialize(); }

    QLabel* cell(int index) const { return grid.getLabelFromIndex(index); }
    // WindowText is the palette role in which a QLabel draws its text.
    QColor colourOf(int index) const { return cell(index)->palette().color(QPalette::WindowText); }
    // Tests the cell's own hidden flag. Many of these tests never show the grid, and isVisible
    // would then be false for a cell that was not hidden.
    bool isShown(int index) const { return !cell(index)->isHidden(); }

    // Declared before the grid because the grid is built from its address; it is also destroyed
    // after the grid.
    PrimaryFunctionStatus status;
    StatusGridOverlay grid{&status};
};

} // namespace

TEST_F(StatusGridTest, CellsCountUpEachColumnFromTheBottom)
{
    EXPECT_EQ(grid.objectName(), QStringLiteral("Kestrune__StatusGridOverlay"));
    const char* const names[] = {"m_pLabel_1", "m_pLabel_2", "m_pLabel_3", "m_pLabel_4", "m_pLabel_5",
                                 "m_pLabel_6", "m_pLabel_7", "m_pLabel_8", "m_pLabel_9"};
    auto* layout = grid.findChild<QGridLayout*>(QStringLiteral("m_pGridLayout"));
    ASSERT_NE(layout, nullptr);
    for (int index = 0; index < StatusGridOverlay::CELL_COUNT; ++index) {
        SCOPED_TRACE(index);
        ASSERT_NE(cell(index), nullptr);
        // Object names count from 1 and indexes from 0, so index 0 is "m_pLabel_1".
        EXPECT_EQ(cell(index)->objectName(), QString::fromLatin1(names[index]));
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(layout->indexOf(cell(index)), &row, &column, &rowSpan, &columnSpan);
        // Index 0 lies at row 2, column 0. Index 4 gives row 2 - 1 = 1 and column 1, and index 8
        // gives row 0, column 2, the top of the last column.
        EXPECT_EQ(row, 2 - index % 3);
        EXPECT_EQ(column, index / 3);
        EXPECT_EQ(colourOf(index), grid.labelColor());
    }
    EXPECT_EQ(grid.labelColor(), StatusGridOverlay::LABEL_COLOR_0);
}

TEST_F(StatusGridTest, TheSameIdAgainKeepsALiteralWrittenBetween)
{
    emit status.statusIdChanged(STR_MATH, 4);
    EXPECT_EQ(cell(4)->text(), QStringLiteral("Math"));
    // A literal replaces the text but not the id remembered for the cell. The next STR_MATH
    // therefore counts as unchanged and leaves "10 PLC" standing.
    emit status.statusStringChanged(QStringLiteral("10 PLC"), 4);
    emit status.statusIdChanged(STR_MATH, 4);
    EXPECT_EQ(cell(4)->text(), QStringLiteral("10 PLC"));
    // STR_NULL is a different id, so it empties the cell and is remembered in turn; after it
    // STR_MATH is new again and is written.
    emit status.statusIdChanged(STR_NULL, 4);
    EXPECT_EQ(cell(4)->text(), QString());
    emit status.statusIdChanged(STR_MATH, 4);
    EXPECT_EQ(cell(4)->text(), QStringLiteral("Math"));

    // Clearing forgets the ids: the same id is written again.
    emit status.clearStatusArea();
    EXPECT_EQ(cell(4)->text(), QString());
    emit status.statusIdChanged(STR_MATH, 4);
    EXPECT_EQ(cell(4)->text(), QStringLiteral("Math"));
}

TEST_F(StatusGridTest, CellsOutsideTheGridAreIgnored)
{
    // One below the first cell, one past the last, and one far outside.
    for (int index : {-1, 9, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(grid.getLabelFromIndex(index), nullptr);
        emit status.statusIdChanged(STR_MATH, index);
        emit status.statusStringChanged(QStringLiteral("x"), index);
        emit status.statusWarningChanged(true, index);
        // A warning for a cell that does not exist must not start the blinking, since no cell
        // could later end it.
        EXPECT_FALSE(grid.isBlinking());
    }
    for (int index = 0; index < StatusGridOverlay::CELL_COUNT; ++index)
        EXPECT_EQ(cell(index)->text(), QString());
}

TEST_F(StatusGridTest, AWarningBlinksInTheWarningColourAndEndsSteady)
{
    emit status.statusStringChanged(QStringLiteral("Ext Ref"), 2);
    emit status.statusWarningChanged(true, 2);
    EXPECT_TRUE(grid.isBlinking());
    EXPECT_EQ(colourOf(2), UiHelpers::getErrorColor());

    // The blink step is called by hand in place of a timer tick, so the phase is known: the first
    // step leaves the cell shown and the second hides it.
    grid.onBlinkLabel();
    EXPECT_TRUE(isShown(2));
    grid.onBlinkLabel();
    EXPECT_FALSE(isShown(2));

    // Ended while blinked away: shown again, steady, in the label colour.
    emit status.statusWarningChanged(false, 2);
    EXPECT_TRUE(isShown(2));
    // The warning colour goes together with the blinking, while the text stays as it was.
    EXPECT_EQ(colourOf(2), grid.labelColor());
    EXPECT_FALSE(grid.isBlinking());
    EXPECT_EQ(cell(2)->text(), QStringLiteral("Ext Ref"));
}

TEST_F(StatusGridTest, ACellClearedInWarningBlinksEmptyUntilItsWarningEnds)
{
    emit status.statusStringChanged(QStringLiteral("Ext Ref"), 5);
    emit status.statusWarningChanged(true, 5);
    // A second warning on another cell makes it possible to tell the end of one warning from the
    // end of them all.
    emit status.statusWarningChanged(true, 6);
    emit status.clearStatusArea();
    // Clearing the area removes the text but not the warning, so the blinking goes on over an
    // empty cell.
    EXPECT_EQ(cell(5)->text(), QString());
    EXPECT_TRUE(grid.isBlinking());
    // Two steps bring both cells to the hidden phase, from which each has to be shown again when
    // its own warning ends.
    grid.onBlinkLabel();
    grid.onBlinkLabel();
    EXPECT_FALSE(isShown(5));
    EXPECT_FALSE(isShown(6));

    // One warning ends: the other keeps the timer running.
    emit status.statusWarningChanged(false, 5);
    EXPECT_TRUE(isShown(5));
    EXPECT_TRUE(grid.isBlinking());
    emit status.statusWarningChanged(false, 6);
    EXPECT_FALSE(grid.isBlinking());
    EXPECT_TRUE(isShown(6));
}

TEST_F(StatusGridTest, ShowingTheGridAgainTranslatesCellsGivenById)
{
    emit status.statusIdChanged(STR_MATH, 0);
    emit status.statusStringChanged(QStringLiteral("literal"), 1);
    // The dictionary is shared by the whole test process. German is needed just while the grid is
    // shown, and English is put back before the checks so that a failure does not leave German
    // behind.
    language::setDictionary(STR_GERMAN);
    const QString german = language::translateToString(STR_MATH);
    grid.show();
    language::setDictionary(STR_ENGLISH);
    // Still German although the dictionary is English again: the cell is translated when the grid
    // is shown, not when the language changes.
    EXPECT_EQ(cell(0)->text(), german);
    EXPECT_EQ(cell(1)->text(), QStringLiteral("literal"));
    // The grid has to be hidden first, because calling show on a visible widget is not another
    // showing.
    grid.hide();
    grid.show();
    EXPECT_EQ(cell(0)->text(), QStringLiteral("Math"));
}

// "Внеш. опорн. такт" is wider than its cell in the grid's font: it is
// drawn whole in a smaller size; a text that fits keeps the grid's font.
TEST_F(StatusGridTest, ATextWiderThanItsCellIsShownWhole)
{
    language::setDictionary(STR_RUSSIAN);
    const QString clock = language::translateToString(STR_EXT_REF_CLOCK);
    // Only the long text is needed from the Russian dictionary. It is sent as a literal, so the
    // later showing in English does not replace it.
    language::setDictionary(STR_ENGLISH);
    // The test needs a text that does not fit in the grid's own font; if the font or the cell
    // width changes, this stops it from passing for no reason.
    ASSERT_GT(QFontMetrics(grid.font()).horizontalAdvance(clock), cell(8)->maximumWidth());
    emit status.statusStringChanged(clock, 8);
    emit status.statusIdChanged(STR_MATH, 7);
    grid.show();
    EXPECT_EQ(cell(8)->text(), clock);
    // Measured in the cell's own font, which must have been reduced for the text to fit.
    EXPECT_LE(cell(8)->fontMetrics().horizontalAdvance(clock), cell(8)->width());
    // The reduction belongs to the one cell; its neighbour with a short text keeps the full size.
    EXPECT_EQ(cell(7)->font().pixelSize(), grid.font().pixelSize());
    // Nothing of the text touches the cell's right edge.
    const QImage image = Testing::grabImage(cell(8));
    // The last pixel column of the cell. A text cut off at the border would leave ink here, even
    // though text() still returned the whole string.
    const QRect rightEdge(image.width() - 1, 0, 1, image.height());
    EXPECT_EQ(Testing::countPixels(image, rightEdge, [&](QColor const& c) { return c == grid.labelColor(); }), 0);
}

namespace {

// The name and the value label of pair 1 to 6.
std::pair<QLabel*, QLabel*> pairLabels(StatisticsOverlay const& statistics, int pair)
{
    // Pair 3 gives "m_pLabel3" and "m_pValue3". Either pointer is null when its label is not
    // found, so callers check both before use.
    return {statistics.findChild<QLabel*>(QStringLiteral("m_pLabel%1").arg(pair)),
            statistics.findChild<QLabel*>(QStringLiteral("m_pValue%1").arg(pair))};
}

} // namespace

TEST(StatisticsOverlay, PairsShowTheTitledNamesAndTheValuesUnchanged)
{
    StatisticsOverlay statistics;
    EXPECT_EQ(statistics.objectName(), QStringLiteral("Kestrune__StatisticsOverlay"));
    AnalyzeOperation::SettingsSummary summary;
    // The mixture covers a pair with a value but no name, such as pair 2, and one with a name but
    // no value, pair 6.
    summary.labels = {STR_MATH, STR_NULL, STR_MATH, STR_NULL, STR_NULL, STR_MATH};
    summary.values = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                      QStringLiteral("4"), QStringLiteral("5 ppm"), QString()};
    statistics.onUpdateStatistics(summary);
    for (int pair = 1; pair <= 6; ++pair) {
        SCOPED_TRACE(pair);
        const auto [name, value] = pairLabels(statistics, pair);
        ASSERT_TRUE(name != nullptr && value != nullptr);
        // Pairs count from 1 and the summary's arrays from 0. A missing name stays empty and gets
        // no colon of its own.
        EXPECT_EQ(name->text(), summary.labels[std::size_t(pair - 1)] == STR_MATH ? QStringLiteral("Math:") : QString());
        EXPECT_EQ(value->text(), summary.values[std::size_t(pair - 1)]);
    }
}

// On the screen each name's colon is followed by a blank before its value,
// whether the value is aligned left or right in its column.
TEST(StatisticsOverlay, EachValueStandsABlankAfterItsNamesColon)
{
    StatisticsOverlay statistics;
    // The ink search below looks for whitish pixels, so the text must be white on a dark ground.
    UiHelpers::setWhiteOnBlack(&statistics);
    AnalyzeOperation::SettingsSummary summary;
    summary.labels = {STR_STATISTICS_MAX, STR_STATISTICS_MIN, STR_STATISTICS_SPAN,
                      STR_STATISTICS_AVERAGE, STR_STATISTICS_STANDARD_DEVIATION, STR_READINGS};
    summary.values = {QStringLiteral("0.001 000 0E+3 V"), QStringLiteral("-1.000 000 0 mV"),
                      QStringLiteral("2.000 000 0 mV"), QStringLiteral("0.000 000 0 V"),
                      QStringLiteral("1.414 213 6 mV"), QStringLiteral("1000")};
    statistics.onUpdateStatistics(summary);
    statistics.resize(480, 58);
    // The overlay is never shown, so the layout is applied by hand to give the labels their places
    // at the new size.
    statistics.layout()->activate();
    const QImage image = Testing::grabImage(&statistics);
    const QFontMetrics metrics = statistics.fontMetrics();
    // A blank without width would let the required gap shrink to the bearings alone.
    ASSERT_GT(metrics.horizontalAdvance(QLatin1Char(' ')), 0);

    // The outermost columns of white text in a label's area.
    const auto inkColumns = [&](QLabel* label) {
        // The geometry is relative to the label's parent and is used unchanged as image
        // coordinates, which requires the labels to be direct children of the overlay.
        const QRect area = label->geometry();
        int first = -1, last = -1;
        for (int x = area.left(); x <= area.right(); ++x) {
            // A column without ink is skipped. The first inked one is kept and the last is
            // overwritten as the scan goes on; an empty label leaves both at -1, which the asserts
            // below catch.
            if (Testing::countPixels(image, QRect(x, area.top(), 1, area.height()), Testing::isWhitish) == 0)
                continue;
            if (first < 0)
                first = x;
            last = x;
        }
        return std::make_pair(first, last);
    };
    for (int pair = 1; pair <= 6; ++pair) {
        SCOPED_TRACE(pair);
        const auto [name, value] = pairLabels(statistics, pair);
        ASSERT_TRUE(name != nullptr && value != nullptr);
        // The name ends in its colon, so its last inked column is the colon's right edge.
        const int colon = inkColumns(name).second;
        const int digit = inkColumns(value).first;
        ASSERT_GE(colon, 0);
        ASSERT_GE(digit, 0);
        // The gap of a colon, a blank and the value's first character set as one text.
        const int typed = metrics.rightBearing(QLatin1Char(':')) + metrics.horizontalAdvance(QLatin1Char(' '))
            + metrics.leftBearing(value->text().at(0));
        // The subtraction counts the empty columns between the two: with the colon's edge at 50
        // and the digit at 56 there are 5, columns 51 to 55. A wider gap is accepted, as a
        // right-aligned value may stand further off.
        EXPECT_GE(digit - colon - 1, typed) << name->text().toStdString() << value->text().toStdString();
    }
}
