// The histogram page's bars and axis texts over the analyze operation's
// binning, driven by the operation's own signals.
#include "overlays/ChartHistogramOverlay.h"

#include "AnalyzeOperation.h"
#include "charts/HistogramChart.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Kestrune;

namespace {

// The fixture needs no running instrument: it owns an operation and a page joined to it. A test
// feeds readings to the chart adapter, has them binned, emits the operation's signal and reads the
// result back through labels().
class ChartHistogramPageTest : public testing::Test
{
protected:
    ChartHistogramPageTest()
    {
        // The page has to be joined to the operation before a test emits, because the signals are
        // how it learns of new bins.
        page.initialize(&analyze);
        binning().setFunctionRange(-10.0, 10.0);
    }

    HistogramBinning& binning() { return *analyze.histogramSettings(); }
    HistogramChart::AxisLabels const& labels() const { return page.histogramChart()->axisLabels(); }

    // Readings 0.0, 0.5, ... spread over the range, one in four at 1.0.
    void chartReadings(int count)
    {
        AnalyzeChartAdapter& adapter = analyze.getTrendChartModel();
        // Eight readings repeat, 1.0, 0.5, 1.0, 1.5, 1.0, 2.5, 3.0 and 3.5, so 80 readings hold
        // the value 1.0 thirty times and the bars differ in height.
        for (int i = 0; i < count; ++i)
            adapter.appendPoint(i % 4 == 0 ? 1.0 : 0.5 * (i % 8));
        // Binning comes before the signal. The signal carries no data, so the page shows what the
        // binning holds when it arrives.
        adapter.calculateHistogram();
        emit analyze.updateHistogram();
    }

    // Declared before the page, which is given its address: members are destroyed in reverse
    // order, so the page goes first.
    AnalyzeOperation analyze;
    ChartHistogramOverlay page;
};

} // namespace

TEST_F(ChartHistogramPageTest, TheTextsFollowTheBinningMode)
{
    // A decimal comma in the expected texts shows that the limits are written by the default
    // locale and not in C notation.
    QLocale::setDefault(QLocale(QLocale::German));
    const struct
    {
        char const* name;
        bool automatic;
        HistogramBinning::HISTOGRAM_BINS limits;
        // Low and high, or centre and span, depending on limits. A span lies half on each side:
        // centre 1.5 with span 3.0 gives 1.5 - 1.5 = 0 on the left and 1.5 + 1.5 = 3 on the right.
        double first, second;
        char const* left;
        char const* centre;
        // Null means that the text is worked out after binning, since the number of automatic bars
        // is not known beforehand.
        char const* right;
    } rows[] = {
        // Automatic bins have no limits: the right text is the number of bars.
        {"automatic", true, HistogramBinning::HISTOGRAM_BINS_LOW_HIGH, 0, 0, "", "", nullptr},
        {"automatic in centre and span", true, HistogramBinning::HISTOGRAM_BINS_CENTRE_SPAN, 0, 0, "", "", nullptr},
        {"low and high", false, HistogramBinning::HISTOGRAM_BINS_LOW_HIGH, -2.5, 7.25, "-2,5", "", "7,25"},
        {"centre and span", false, HistogramBinning::HISTOGRAM_BINS_CENTRE_SPAN, 1.5, 3.0, "0", "1,5", "3"},
        // Limits as the store hands them, in single precision, are written
        // with the digits they hold, not those of their binary value
        // (0,20000000298023224).
        {"low and high in single precision", false, HistogramBinning::HISTOGRAM_BINS_LOW_HIGH, double(0.2F),
         double(0.7F), "0,2", "", "0,7"},
        {"centre and span in single precision", false, HistogramBinning::HISTOGRAM_BINS_CENTRE_SPAN, 0.5,
         double(0.2F), "0,4", "0,5", "0,6"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        analyze.getTrendChartModel().reset();
        binning().setAutoBinning(row.automatic ? HistogramBinning::AUTO_BINNING_ON : HistogramBinning::AUTO_BINNING_OFF);
        binning().setHistogramBins(row.limits);
        if (row.limits == HistogramBinning::HISTOGRAM_BINS_LOW_HIGH && !row.automatic) {
            ASSERT_GE(binning().setLowRange(row.first), 0);
            ASSERT_GE(binning().setHighRange(row.second), 0);
        } else if (!row.automatic) {
            ASSERT_GE(binning().setCentreRange(row.first), 0);
            ASSERT_GE(binning().setSpanRange(row.second), 0);
        }
        chartReadings(80);
        ASSERT_FALSE(binning().histogramData().empty());
        // The fraction is cut off, not rounded: 30 of 80 samples in the tallest bar would be 37.5
        // and read "37 %".
        const auto percent = int(binning().getMaxBinCount() * 100 / binning().getHistogramSampleCount());
        EXPECT_EQ(labels().verticalMax, QString::number(percent) + QStringLiteral(" %"));
        EXPECT_EQ(labels().horizontalMin, QString::fromUtf8(row.left));
        EXPECT_EQ(labels().horizontalMid, QString::fromUtf8(row.centre));
        const QString right = row.right != nullptr ? QString::fromUtf8(row.right)
                                                   : QString::number(binning().histogramData().size());
        EXPECT_EQ(labels().horizontalMax, right);
    }
    // The default locale belongs to the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale(QLocale::English));
}

TEST_F(ChartHistogramPageTest, WithoutSamplesTheEarlierTextsStay)
{
    chartReadings(80);
    const QString before = labels().verticalMax;
    // Two empty texts would also compare equal below, so there must be a text to keep.
    ASSERT_FALSE(before.isEmpty());
    analyze.getTrendChartModel().reset();
    analyze.getTrendChartModel().calculateHistogram();
    emit analyze.updateHistogram();
    EXPECT_EQ(labels().verticalMax, before);
}

TEST_F(ChartHistogramPageTest, TheHarmonicsPeakIsRoundedUpToAtMostAHundredPercent)
{
    // A windowed sine shares its peak with the neighbouring bars.
    AnalyzeChartAdapter& adapter = analyze.getTrendChartModel();
    // Eight whole periods fit into the 1024 samples.
    for (int i = 0; i < 1024; ++i)
        adapter.appendPoint(std::sin(2.0 * M_PI * 8.0 * i / 1024.0));
    adapter.calculateHarmonics();
    // A reference, read again after the second calculateHarmonics() below without being fetched
    // anew.
    std::vector<double> const& bars = binning().harmonicsData();
    ASSERT_FALSE(bars.empty());
    emit analyze.updateHarmonics();
    const double peak = *std::max_element(bars.begin(), bars.end());
    // Below 0.99 the rounded value is at most 99, so this half is checked without the cap.
    ASSERT_LT(peak, 0.99);
    // The percentage is cut and then raised by one: a peak of 0.665 gives 66 + 1 = 67. A peak of
    // exactly half would give 51.
    EXPECT_EQ(labels().verticalMax, QString::number(int(peak * 100) + 1) + QStringLiteral(" %"));
    EXPECT_EQ(labels().horizontalMax, QString::number(bars.size()));

    // Four samples leave a single bar holding everything: 101 is capped.
    adapter.reset();
    for (double value : {0.0, 1.0, 1.0, 0.0})
        adapter.appendPoint(value);
    adapter.calculateHarmonics();
    ASSERT_FALSE(bars.empty());
    ASSERT_GE(*std::max_element(bars.begin(), bars.end()), 0.99);
    emit analyze.updateHarmonics();
    EXPECT_EQ(labels().verticalMax, QStringLiteral("100 %"));
}
