// The trend chart drawn over fixed chart data, checked by probing the grab.
#include "charts/TrendChart.h"

#include "AnalyzeOperation.h"
#include "FontRepository.h"
#include "MeasurementStatus.h"
#include "adapters/AnalyzeTrendSetupAdapter.h"
#include "charts/AnalyzeChartAdapter.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "UiHelpers.h"
#include "support/ui/GrabHelpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Kestrune;
using Testing::countPixels;
using Testing::isYellowish;

namespace {

// Both limits on green and blue matter: yellow also has a high red part, and its green is what
// keeps the normal trace from counting as red.
bool isReddish(QColor const& c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

// The text's ink as the chart draws an axis label: grey on black.
QImage labelInk(QString const& text)
{
    // The label has to be drawn with the chart's own font, since isAt later compares it with the
    // grab pixel by pixel.
    const QFont font = FontRepository::chartFont();
    QPixmap label(QFontMetrics(font).size(0, text));
    // A new pixmap's contents are undefined, so it is filled before drawing; black is also the
    // colour that the ink search below takes as empty.
    label.fill(Qt::black);
    {
        // The inner block ends the painter before the pixmap is converted to an image.
        QPainter painter(&label);
        painter.setFont(font);
        painter.setPen(Qt::gray);
        painter.drawText(label.rect(), Qt::AlignRight, text);
    }
    // In RGB32 the pixels are opaque, so a plain comparison with qRgb(0, 0, 0) tells ink from
    // ground.
    const QImage image = label.toImage().convertToFormat(QImage::Format_RGB32);
    // Starts null and grows by one pixel at a time to the bounding box of the ink. A text without
    // ink would leave it null, and copy() would then return the whole label.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return image.copy(ink);
}

// Compares colours exactly, smoothed edges included, and gives up at the first difference. The
// caller must keep the part inside the image; findLabel does so through its loop limits.
bool isAt(QImage const& image, QImage const& part, int left, int top)
{
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            if (image.pixel(left + x, top + y) != part.pixel(x, y))
                return false;
        }
    }
    return true;
}

// Where the label's ink lies whole in the image; null where it does not.
QRect findLabel(QImage const& image, QString const& text)
{
    const QImage ink = labelInk(text);
    // The limits use <= so that a label touching the bottom or right edge is still tried. Ink
    // larger than the image gives no position at all, and the result is the null rectangle.
    for (int y = 0; y + ink.height() <= image.height(); ++y) {
        for (int x = 0; x + ink.width() <= image.width(); ++x) {
            if (isAt(image, ink, x, y))
                return QRect(QPoint(x, y), ink.size());
        }
    }
    return QRect();
}

// A chart 480 x 101, so its plot is 380 x 70 at (90, 5).
class TrendChartTest : public testing::Test
{
protected:
    // On the display's black, as the chart page shows it.
    TrendChartTest()
    {
        // The probes below rest on this size: 380 plot columns make 3800 samples exactly ten a
        // column, and 70 rows put the middle at row 35.
        chart.resize(480, 101);
        UiHelpers::setBackgroundColor(&chart, Qt::black);
    }

    void append(std::vector<double> const& values)
    {
        for (double value : values)
            adapter.appendPoint(value);
    }

    // The function gets the index within this call, from 0 to count - 1, so a second call without
    // a reset adds to the samples but starts again at index 0.
    void appendSeries(int count, std::function<double(int)> const& value)
    {
        for (int i = 0; i < count; ++i)
            adapter.appendPoint(value(i));
    }

    // Call this after the samples are appended: it adds one stamp for each stored reading and then
    // turns the time axis on. A failed ASSERT here leaves this helper, not the calling test.
    void timeScale(std::function<double(int)> const& stamp)
    {
        for (std::size_t i = 0; i < adapter.getPrimaryData().size(); ++i)
            adapter.appendTimestamp(stamp(int(i)));
        ASSERT_EQ(analyze.setTrendSetupHorizontalSpanType(AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_TIME), MR_OK);
        ASSERT_TRUE(chart.isTimeScale());
    }

    // The tests grab first and then ask the chart for its plot path, labels and pixel heights, so
    // that the answers belong to the picture they probe.
    QImage grab() { return Testing::grabImage(&chart); }

    // The trace's pixels in plot row `row` or column `column`.
    int yellowInRow(QImage const& image, int row) const
    {
        // Rows count down from the plot's top edge, 0 to 69, so row 35 is y = 40 in the image.
        return countPixels(image, QRect(plot.left(), plot.top() + row, plot.width(), 1), isYellowish);
    }
    int yellowInColumn(QImage const& image, int column) const
    {
        // Columns count from the plot's left edge, 0 to 379, so column 200 is x = 290 in the
        // image.
        return countPixels(image, QRect(plot.left() + column, plot.top(), 1, plot.height()), isYellowish);
    }
    int yellowInPlot(QImage const& image) const { return countPixels(image, plot, isYellowish); }

    // The order of these members matters: the adapter is a reference obtained from the operation
    // and the chart is built on the adapter's address. Destruction runs backwards, so the chart
    // goes first.
    AnalyzeOperation analyze;
    AnalyzeChartAdapter& adapter = analyze.getTrendChartModel();
    TrendChart chart{&adapter};
    // The plot's usual place. It holds while the axis labels fit beside it; the test with wide
    // labels asks the chart for plotRect() instead.
    const QRect plot{90, 5, 380, 70};
};

} // namespace

TEST_F(TrendChartTest, NothingIsDrawnWithoutSamples)
{
    const QImage image = grab();
    EXPECT_EQ(countPixels(image, image.rect(), [](QColor const& c) { return !Testing::isBlackish(c); }), 0);
    EXPECT_EQ(chart.lastPlotPath(), TrendChart::NOTHING_PLOTTED);
}

TEST_F(TrendChartTest, OneSampleDrawsALineAcrossAtHalfHeight)
{
    append({1.5});
    const QImage image = grab();
    EXPECT_EQ(chart.lastPlotPath(), TrendChart::SAMPLE_STEPS);
    // Row 35 holds 380 yellow pixels and so does the whole plot, which together prove a line one
    // pixel thick with nothing drawn elsewhere.
    EXPECT_EQ(yellowInRow(image, 35), plot.width());
    EXPECT_EQ(yellowInPlot(image), plot.width());
}

TEST_F(TrendChartTest, EqualSamplesLieAtHalfHeightInEveryPlot)
{
    // One count on either side of the switch at 3800, so that the stepped and the min/max plot
    // must agree on where a flat trace lies.
    for (int count : {50, 3800}) {
        SCOPED_TRACE(count);
        // Drops the samples of the previous pass; without it the second pass would hold 3850
        // instead of 3800.
        adapter.reset();
        appendSeries(count, [](int) { return 2.5; });
        const QImage image = grab();
        EXPECT_EQ(chart.lastPlotPath(), count < 3800 ? TrendChart::SAMPLE_STEPS : TrendChart::SAMPLE_MIN_MAX);
        EXPECT_EQ(yellowInRow(image, 35), plot.width());
        EXPECT_EQ(yellowInPlot(image), plot.width());
    }
}

// A flat trace gets a span around its value: the axis ends read apart.
TEST_F(TrendChartTest, AFlatTraceLabelsItsAxisEndsApart)
{
    appendSeries(20, [](int) { return 1.0; });
    const QImage image = grab();
    // The labels are centred on the plot's top and bottom edges, left of the ticks.
    const QImage top = image.copy(0, plot.top() - 6, plot.left() - 8, 13);
    const QImage bottom = image.copy(0, plot.bottom() - 6, plot.left() - 8, 13);
    // Without ink in the top strip the comparison below could pass merely because one of the two
    // labels is missing.
    ASSERT_GT(countPixels(top, top.rect(), [](QColor const& c) { return !Testing::isBlackish(c); }), 0);
    EXPECT_NE(top, bottom);
}

TEST_F(TrendChartTest, TenSamplesAColumnSwitchToTheMinMaxPlot)
{
    // Alternating readings: every column of the min/max plot spans both.
    const struct
    {
        // 3799 samples on 380 columns are just under ten a column and 3800 are exactly ten, so the
        // first two rows pin the switch to a single sample.
        int count;
        TrendChart::PLOT_PATH path;
    } rows[] = {{3799, TrendChart::SAMPLE_STEPS}, {3800, TrendChart::SAMPLE_MIN_MAX}, {100000, TrendChart::SAMPLE_MIN_MAX}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.count);
        adapter.reset();
        appendSeries(row.count, [](int i) { return double(i % 2); });
        const QImage image = grab();
        EXPECT_EQ(chart.lastPlotPath(), row.path);
        for (int column : {0, 150, 379}) {
            SCOPED_TRACE(column);
            // Readings of 0 and 1 get a tenth of their span added at both ends, giving -0.1 to
            // 1.1. The reading 1 is 1.1 above the bottom: 1.1 * 70 / 1.2 is 64.2, cut to 64, so
            // its row is 6.
            const int top = 70 - int(1.1 * 70 / 1.2);
            // Row 7 lies just under the upper reading, and row 60 just above the lower one at row
            // 65. Yellow in both shows that the column is filled from one reading to the other.
            EXPECT_TRUE(isYellowish(image.pixelColor(plot.left() + column, plot.top() + top + 1)));
            EXPECT_TRUE(isYellowish(image.pixelColor(plot.left() + column, plot.top() + 60)));
        }
    }
}

TEST_F(TrendChartTest, RecentModeShowsTheLastHundredSamples)
{
    // The first 150 samples are low, the last 100 high: only these are drawn.
    appendSeries(250, [](int i) { return i < 150 ? 0.0 : 10.0; });
    // Of 250 samples the recent mode keeps indexes 150 to 249, hence the labels 150 and 250 below.
    chart.onTrendModeChanged(AnalyzeOperation::TREND_MODE_RECENT);
    const QImage image = grab();
    EXPECT_EQ(chart.lastPlotPath(), TrendChart::SAMPLE_STEPS);
    EXPECT_EQ(chart.horizontalStartLabel(), QStringLiteral("150"));
    EXPECT_EQ(chart.horizontalEndLabel(), QStringLiteral("250"));
    // The scale still covers all 250 samples, 0 to 10 widened to -1 to 11, so the trace lies at 70
    // - 64 = row 6. Scaled to the drawn samples alone it would be flat and lie at row 35.
    const int highRow = 70 - int(11.0 * 70 / 12.0);
    EXPECT_EQ(yellowInRow(image, highRow), plot.width());
    // Rows 7 to 69, the rest of the plot under the trace: any yellow here would come from the low
    // samples that must be left out.
    EXPECT_EQ(countPixels(image, QRect(plot.left(), plot.top() + highRow + 1, plot.width(), 70 - highRow - 1), isYellowish),
              0);
    // The labels are drawn under the plot's ends.
    EXPECT_GT(countPixels(image, QRect(plot.left() - 15, plot.bottom() + 8, 30, 14),
                          [](QColor const& c) { return !Testing::isBlackish(c); }),
              0);
    EXPECT_GT(countPixels(image, QRect(plot.right() - 30, plot.bottom() + 8, 31, 14),
                          [](QColor const& c) { return !Testing::isBlackish(c); }),
              0);
}

TEST_F(TrendChartTest, AnOverloadTurnsTheWholeTraceRed)
{
    appendSeries(20, [](int i) { return double(i); });
    // The same samples without the overload show no red, so the red found later is due to the one
    // point added next.
    EXPECT_EQ(countPixels(grab(), plot, isReddish), 0);
    adapter.appendPoint(MeasurementStatus::scpiOverRange());
    const QImage image = grab();
    // The twenty normal samples have to change colour too; not one yellow pixel may remain.
    EXPECT_EQ(yellowInPlot(image), 0);
    EXPECT_GT(countPixels(image, plot, isReddish), 0);
    // The overload itself is kept on the plot's top edge.
    EXPECT_TRUE(isReddish(image.pixelColor(plot.right(), plot.top())));
}

TEST_F(TrendChartTest, RowsOutsideAManualRangeAreClampedToThePlotEdges)
{
    appendSeries(10, [](int i) { return i < 5 ? 1e6 : -1e6; });
    // Automatic scaling would widen the axis to hold both 1e6 and -1e6, and nothing would need
    // clamping. The manual limits 0 and 1 put all ten samples outside.
    adapter.updateTrendScaleType(false);
    adapter.setVerticalMin(0.0);
    adapter.setVerticalMax(1.0);
    const QImage image = grab();
    EXPECT_EQ(chart.getPixelHeight(0), 0);
    // Heights run from 0 at the top to 70 at the bottom, one more than the last pixel row, 69.
    EXPECT_EQ(chart.getPixelHeight(9), 70);
    // Half of the samples are above the range, about 190 of 380 columns. More than 100 yellow
    // pixels in the top row show that they are drawn at the edge and not dropped.
    EXPECT_GT(yellowInRow(image, 0), 100);
}

TEST_F(TrendChartTest, MarksAreCoalescedIntoOneRepaintAndTheTimerStopsWhenIdle)
{
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    // Showing the window can itself cause a repaint, so the test waits until the chart is idle
    // before it counts on the marks it sets.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !chart.isRepaintTimerActive(); }, 5000));
    EXPECT_FALSE(chart.needsUpdate());

    append({1.0, 2.0});
    chart.receiveNewData();
    chart.receiveNewData();
    EXPECT_TRUE(chart.needsUpdate());
    EXPECT_TRUE(chart.isRepaintTimerActive());
    // No grab is taken here: the mark has to be cleared by the chart's own timer while the event
    // loop runs.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !chart.needsUpdate(); }, 5000));
    EXPECT_EQ(chart.lastPlotPath(), TrendChart::SAMPLE_STEPS);
    // The timer is waited for separately, since it may still be active for a while after the mark
    // has been cleared.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !chart.isRepaintTimerActive(); }, 5000));

    // The same mode again marks nothing; another mode does.
    chart.onTrendModeChanged(AnalyzeOperation::TREND_MODE_ALL);
    EXPECT_FALSE(chart.needsUpdate());
    EXPECT_FALSE(chart.isRepaintTimerActive());
    chart.onTrendModeChanged(AnalyzeOperation::TREND_MODE_RECENT);
    EXPECT_TRUE(chart.needsUpdate());
    EXPECT_TRUE(chart.isRepaintTimerActive());
    chart.onTrendScaleChanged();
    EXPECT_TRUE(chart.isRepaintTimerActive());
}

TEST_F(TrendChartTest, TimeAllWithAZeroStampDrawsAtTheLeftEdge)
{
    for (int count : {5, 3800}) {
        SCOPED_TRACE(count);
        adapter.reset();
        appendSeries(count, [](int) { return 3.0; });
        // All stamps are 0, so the time span has no length and a position cannot be had by
        // dividing by it.
        timeScale([](int) { return 0.0; });
        const QImage image = grab();
        EXPECT_EQ(chart.lastPlotPath(), count < 3800 ? TrendChart::TIME_ALL_STEPS : TrendChart::TIME_MIN_MAX);
        EXPECT_TRUE(isYellowish(image.pixelColor(plot.left(), plot.top() + 35)));
        // With all samples at one moment the trace has no width, so a column in the middle of the
        // plot stays empty.
        EXPECT_EQ(yellowInColumn(image, 200), 0);
        // Back to readings, so that the next pass again fills and stamps the adapter before
        // timeScale turns the time axis on.
        ASSERT_EQ(analyze.setTrendSetupHorizontalSpanType(AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_READINGS),
                  MR_OK);
    }
}

TEST_F(TrendChartTest, TimeAllSpansTheStampsAndTakesTheTreeWhenDense)
{
    const struct
    {
        int count;
        TrendChart::PLOT_PATH path;
    } rows[] = {{3799, TrendChart::TIME_ALL_STEPS}, {3800, TrendChart::TIME_MIN_MAX}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.count);
        adapter.reset();
        // A step in the middle of the time span.
        appendSeries(row.count, [&](int i) { return i < row.count / 2 ? 0.0 : 1.0; });
        // The first stamp is 0.5 s, yet the axis is expected to start at 0.0 s. With 3800 readings
        // the last stamp is 1900 s and the step comes at 950.5 s, which is column 190.
        timeScale([](int i) { return 0.5 * (i + 1); });
        const QImage image = grab();
        EXPECT_EQ(chart.lastPlotPath(), row.path);
        EXPECT_EQ(chart.horizontalStartLabel(), QStringLiteral("0.0 s"));
        // On the axis from -0.1 to 1.1 the reading 0 lies at 70 - 5 = row 65 and the reading 1 at
        // 70 - 64 = row 6.
        const int low = 70 - int(0.1 * 70 / 1.2);
        const int high = 70 - int(1.1 * 70 / 1.2);
        EXPECT_TRUE(isYellowish(image.pixelColor(plot.left() + 20, plot.top() + low)));
        EXPECT_TRUE(isYellowish(image.pixelColor(plot.left() + 360, plot.top() + high)));
        // The opposite rows must be empty at columns 20 and 360, both far from the step, so a plot
        // that fills whole columns would fail.
        EXPECT_FALSE(isYellowish(image.pixelColor(plot.left() + 20, plot.top() + high)));
        EXPECT_FALSE(isYellowish(image.pixelColor(plot.left() + 360, plot.top() + low)));
        EXPECT_EQ(yellowInColumn(image, 190) > 0, true);
        ASSERT_EQ(analyze.setTrendSetupHorizontalSpanType(AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_READINGS),
                  MR_OK);
    }
}

TEST_F(TrendChartTest, TimeRecentDrawsTheLastMinuteAtTheRightEdge)
{
    // Ten seconds of readings: the last sixth of the 60 s window.
    for (int count : {1000, 10000}) {
        SCOPED_TRACE(count);
        adapter.reset();
        appendSeries(count, [](int i) { return double(i % 2); });
        timeScale([count](int i) { return 10.0 * i / count; });
        chart.onTrendModeChanged(AnalyzeOperation::TREND_MODE_RECENT);
        const QImage image = grab();
        // The 1000 readings fall on some 63 columns, about 16 a column, and are still drawn as
        // steps: the count against 3800 decides, not how tightly they lie.
        EXPECT_EQ(chart.lastPlotPath(), count < 3800 ? TrendChart::TIME_RECENT_STEPS : TrendChart::TIME_MIN_MAX);
        // Ten of 60 seconds take 63.3 of the 380 columns, so the trace starts at column 316. The
        // check below stops at column 314 to leave room for rounding.
        const int firstColumn = int(380 - 10.0 * 380 / 60);
        EXPECT_EQ(countPixels(image, QRect(plot.left(), plot.top(), firstColumn - 1, 70), isYellowish), 0);
        EXPECT_GT(yellowInColumn(image, firstColumn + 10), 0);
        EXPECT_GT(yellowInColumn(image, 378), 0);
        chart.onTrendModeChanged(AnalyzeOperation::TREND_MODE_ALL);
        ASSERT_EQ(analyze.setTrendSetupHorizontalSpanType(AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_READINGS),
                  MR_OK);
    }
}

// On the 100 mV range at 8.5 digits the axis labels are wider than the room
// left of the plot's usual edge: a steady 101 mV spans 90.9 to 111.1 mV, and
// manual limits typed in single precision are labelled with the digits they
// hold (0.2 is not 0.200000003). The plot moves right, so that each label is
// drawn whole beside its edge, clear of the ticks.
TEST_F(TrendChartTest, AxisLabelsWiderThanTheRoomBesideThePlotAreDrawnWhole)
{
    // The test keeps ownership and lends the adapter a plain pointer, so the ranges must live as
    // long as labels are still being made from them.
    std::unique_ptr<DevorizeRanges> ranges(dcvRangeFactory());
    ranges->initialize(false);
    ranges->setRangeFromValue(0.1);
    ranges->setResolutionAsDigits(8);
    adapter.setRanges(ranges.get());
    analyze.setRangeValue(1.0);
    AnalyzeTrendSetupAdapter* limits = analyze.trendSetupModel();
    const struct
    {
        char const* scale;
        // A null text marks the row that stays on automatic scaling; the other row types both
        // limits into the setup model, as a user would.
        char const* typedMaximum;
        char const* typedMinimum;
        char const* maximum;
        char const* minimum;
    } rows[] = {
        {"automatic", nullptr, nullptr, "111.100000 mV", "90.900000 mV"},
        {"manual", "0.2", "0.0909", "200.000000 mV", "90.900000 mV"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.scale);
        adapter.reset();
        appendSeries(20, [](int) { return 0.101; });
        if (row.typedMaximum != nullptr) {
            ASSERT_EQ(analyze.setTrendScaleType(AnalyzeOperation::TREND_SCALE_MANUAL), MR_OK);
            ASSERT_TRUE(limits->setData(limits->index(AnalyzeTrendSetupAdapter::ROW_VERTICAL_MAX, 1),
                                        QString::fromLatin1(row.typedMaximum)));
            ASSERT_TRUE(limits->setData(limits->index(AnalyzeTrendSetupAdapter::ROW_VERTICAL_MIN, 1),
                                        QString::fromLatin1(row.typedMinimum)));
        }
        const QString maximum = QString::fromLatin1(row.maximum);
        const QString minimum = QString::fromLatin1(row.minimum);
        EXPECT_EQ(adapter.getVerticalMaxAsString(), maximum);
        EXPECT_EQ(adapter.getVerticalMinAsString(), minimum);
        // Guards the test's purpose: a label of at most 83 pixels would fit at the usual edge, and
        // the checks below would pass without the plot having moved.
        ASSERT_GT(QFontMetrics(FontRepository::chartFont()).size(0, maximum).width(), plot.left() - 7)
            << "the label would fit beside the plot's usual edge";

        const QImage image = grab();
        // Read after the grab, as the plot's left edge now depends on the width of the labels.
        const QRect area = chart.plotRect();
        // The search compares all of the label's ink, so a label that is cut off or drawn over is
        // not found and comes back null.
        const QRect top = findLabel(image, maximum);
        const QRect bottom = findLabel(image, minimum);
        ASSERT_FALSE(top.isNull()) << "the top label is not drawn whole";
        ASSERT_FALSE(bottom.isNull()) << "the bottom label is not drawn whole";
        // The ticks reach from 5 to 2 pixels left of the plot.
        EXPECT_LT(top.right(), area.left() - 5);
        EXPECT_LT(bottom.right(), area.left() - 5);
        // The label's ink must reach across the edge it names, from at or above it to at or below
        // it.
        EXPECT_TRUE(top.top() <= area.top() && area.top() <= top.bottom());
        EXPECT_TRUE(bottom.top() <= area.bottom() && area.bottom() <= bottom.bottom());
        // The plot keeps its right edge and height, and the trace spans it.
        EXPECT_EQ(area.right(), plot.right());
        EXPECT_EQ(area.height(), plot.height());
        // As many yellow pixels as the plot has columns: the flat trace fills the moved plot's
        // full width with a line one pixel thick.
        EXPECT_EQ(countPixels(image, area, isYellowish), area.width());
        ASSERT_EQ(analyze.setTrendScaleType(AnalyzeOperation::TREND_SCALE_AUTO), MR_OK);
    }
}
