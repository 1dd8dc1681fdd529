// The bar chart drawn over fixed bins, checked by probing the grab.
#include "charts/HistogramChart.h"

#include "UiHelpers.h"
#include "support/ui/GrabHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kestrune;
using Testing::countPixels;
using Testing::isYellowish;

namespace {

// Renders HistogramChart into an image and judges it by the colour of single pixels or by pixel
// counts in a rectangle. Tests hand their bins to draw(), which passes them to the chart and
// returns the grab; the chart's own figures, such as bar width and scale, are compared beside it.
// The background is black, so isLit() takes any pixel that is not blackish as drawn, be it frame,
// bar or label.
bool isLit(QColor const& c)
{
    return !Testing::isBlackish(c);
}

// A chart 480 x 101, so its plot is 410 x 70 at (60, 5).
class HistogramChartTest : public testing::Test
{
protected:
    // On the display's black, as the chart page shows it.
    HistogramChartTest()
    {
        chart.resize(480, 101);
        UiHelpers::setBackgroundColor(&chart, Qt::black);
    }

    QImage draw(std::vector<double> const& values, bool infinite = false)
    {
        // The chart is given the address of the vector, so the values are first copied into a
        // member that outlives this call and the caller's temporary.
        bins = values;
        chart.setPlotData(&bins, infinite);
        return Testing::grabImage(&chart);
    }

    // Declared before chart, so it is destroyed after the chart that was given its address.
    std::vector<double> bins;
    HistogramChart chart;
    const QRect plot{60, 5, 410, 70};
};

} // namespace

// Ten bars and eleven gaps share the 410 columns, with a gap a quarter of a bar: 410 / (10 * 4 +
// 11) is 8.04, and four times that is 32.16.
TEST_F(HistogramChartTest, TenBinsLeaveEqualGapsAndEndOneGapBeforeTheEdge)
{
    const QImage image = draw(std::vector<double>(10, 4.0));
    EXPECT_NEAR(chart.barWidth(), 32.16, 0.005);
    EXPECT_NEAR(chart.gap(), 8.04, 0.005);
    // Near the bottom of the plot, 60 rows down, where each of the equal bars is crossed.
    const int row = plot.top() + 60;
    for (int bar = 0; bar < 10; ++bar) {
        SCOPED_TRACE(bar);
        const double start = chart.gap() + bar * (chart.gap() + chart.barWidth());
        EXPECT_TRUE(isYellowish(image.pixelColor(plot.left() + int(start + chart.barWidth() / 2), row)));
        EXPECT_FALSE(isYellowish(image.pixelColor(plot.left() + int(start - chart.gap() / 2), row)));
    }
    // The last bar ends at 401.96: column 401 is lit, the 8 after it are not.
    EXPECT_TRUE(isYellowish(image.pixelColor(plot.left() + 401, row)));
    EXPECT_EQ(countPixels(image, QRect(plot.left() + 402, plot.top(), 8, 70), isYellowish), 0);
    // Equal bins fill the plot's height.
    EXPECT_TRUE(isYellowish(image.pixelColor(plot.left() + 20, plot.top() + 2)));
}

TEST_F(HistogramChartTest, NoBinsDrawOnlyTheFrame)
{
    chart.axisLabels() = {QStringLiteral("100 %"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    for (bool hasVector : {false, true}) {
        SCOPED_TRACE(hasVector);
        bins.clear();
        chart.setPlotData(hasVector ? &bins : nullptr, false);
        const QImage image = Testing::grabImage(&chart);
        const int lit = countPixels(image, image.rect(), isLit);
        // The outline of the 410 x 70 plot, with the four corners counted once: 956 pixels. The
        // count covers the whole image, so it also shows that the labels set above are not drawn.
        EXPECT_EQ(lit, 2 * (410 + 70) - 4);
        EXPECT_EQ(countPixels(image, plot.adjusted(1, 1, -1, -1), isLit), 0);
    }
}

// The largest real number is 2, so the scale is 70 / 2 = 35 pixels per unit. The middle slot stays
// empty, and the third bar, 2 * 35 = 70, still reaches the top.
TEST_F(HistogramChartTest, BinsThatAreNotNumbersStayOutOfTheScale)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QImage image = draw({1.0, nan, 2.0});
    EXPECT_FLOAT_EQ(chart.verticalScale(), 35.0F);
    EXPECT_EQ(chart.findMaximum(), 2.0);
    const double slot = chart.gap() + chart.barWidth();
    // Looks inside the second bar's slot, two pixels in from each side, so rounding at the edges
    // cannot bring in a neighbour.
    EXPECT_EQ(countPixels(image, QRect(plot.left() + int(slot + chart.gap()) + 2, plot.top(), int(chart.barWidth()) - 4, 70),
                          isYellowish),
              0);
    EXPECT_TRUE(isYellowish(image.pixelColor(plot.left() + int(2 * slot + chart.gap()) + 5, plot.top() + 2)));
}

// The first data give 70 / 7 = 10. A maximum of zero offers nothing to divide by, so the scale
// stays at 10 and no bar is drawn.
TEST_F(HistogramChartTest, AllZeroBinsKeepTheScaleOfTheDataBefore)
{
    draw({1.0, 7.0});
    EXPECT_FLOAT_EQ(chart.verticalScale(), 10.0F);
    const QImage image = draw({0.0, 0.0, 0.0});
    EXPECT_FLOAT_EQ(chart.verticalScale(), 10.0F);
    EXPECT_EQ(countPixels(image, plot.adjusted(1, 1, -1, -1), isYellowish), 0);
}

TEST_F(HistogramChartTest, AnEmptyMinimumLabelShowsZeroBesideAMaximumLabel)
{
    // Straddles the plot's left edge just below the frame, where the minimum label is centred.
    const QRect underLeftEdge(plot.left() - 20, plot.bottom() + 8, 40, 16);
    auto labelArea = [&](QString const& minimum, QString const& maximum) {
        chart.axisLabels() = {QString(), minimum, QString(), maximum};
        return draw({1.0, 2.0}).copy(underLeftEdge);
    };
    const QImage zero = labelArea(QStringLiteral("0"), QStringLiteral("12"));
    EXPECT_GT(countPixels(zero, zero.rect(), isLit), 0);
    // The images are compared pixel by pixel, so an empty minimum must draw exactly what "0"
    // draws. With the maximum empty as well, nothing appears there.
    EXPECT_EQ(labelArea(QString(), QStringLiteral("12")), zero);
    const QImage nothing = labelArea(QString(), QString());
    EXPECT_EQ(countPixels(nothing, nothing.rect(), isLit), 0);
}

TEST_F(HistogramChartTest, TheInfiniteFlagTurnsAllBarsRed)
{
    auto isRed = [](QColor const& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    const QImage normal = draw({1.0, 2.0, 3.0});
    EXPECT_EQ(countPixels(normal, plot, isRed), 0);
    const QImage overloaded = draw({1.0, 2.0, 3.0}, true);
    EXPECT_EQ(countPixels(overloaded, plot, isYellowish), 0);
    // The same number of red pixels as there were yellow ones: the flag changes the colour and not
    // the area of the bars.
    EXPECT_EQ(countPixels(overloaded, plot, isRed), countPixels(normal, plot, isYellowish));
}
