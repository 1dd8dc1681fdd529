// The trend chart's vertical axis texts, as the chart data writes them.
#include "charts/AnalyzeChartAdapter.h"

#include "AnalyzeOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

using namespace Kestrune;

namespace {

// Checks how the trend chart's adapter writes its axis limits, scales the axis to the readings,
// and rounds to steps and decades. The fixture passes a DevorizeRanges to the adapter, whose texts
// then follow its unit and decimals; readings go in through appendPoint() and come back as limits
// or curve data. The number format follows QLocale's default, which is global, so LocaleScope
// changes it for one block. Its destructor sets English, whatever the default was before, even
// when a failed assertion leaves the block early.
class LocaleScope
{
public:
    explicit LocaleScope(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
    ~LocaleScope() { QLocale::setDefault(QLocale(QLocale::English)); }
};

class AnalyzeChartAxisTest : public testing::Test
{
protected:
    AnalyzeChartAxisTest()
    {
        ranges->initialize(false);
        ranges->setRangeFromValue(0.1);
    }

    // Owns the object the factory returns. The adapter is given its plain pointer, and since
    // members are destroyed in reverse order, the ranges outlive the operation that holds the
    // adapter.
    std::unique_ptr<DevorizeRanges> ranges{dcvRangeFactory()};
    AnalyzeOperation analyze;
    // Refers to the chart model obtained from analyze, so it has to be declared after it.
    AnalyzeChartAdapter& adapter = analyze.getTrendChartModel();
};

} // namespace

// On the 0.1 V range with five digits the texts are in mV with three decimals: 0.0123456 V is
// 12.3456 mV and is written as 12.346. German changes the decimal separator, not the unit or the
// rounding.
TEST_F(AnalyzeChartAxisTest, LimitsAreWrittenInTheRangesUnitAndDecimals)
{
    ranges->setResolutionAsDigits(5);
    adapter.setRanges(ranges.get());
    adapter.updateTrendScaleType(false);
    adapter.setVerticalMax(0.0123456);
    adapter.setVerticalMin(-0.05);
    const struct
    {
        QLocale::Language language;
        char const* maximum;
        char const* minimum;
    } rows[] = {
        {QLocale::English, "12.346 mV", "-50.000 mV"},
        {QLocale::German, "12,346 mV", "-50,000 mV"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.maximum);
        LocaleScope locale(row.language);
        EXPECT_EQ(adapter.getVerticalMaxAsString(), QString::fromUtf8(row.maximum));
        EXPECT_EQ(adapter.getVerticalMinAsString(), QString::fromUtf8(row.minimum));
    }
}

// The readings span 0.010, so a tenth, 0.001, is added at each end: 0.009 to 0.021. With the
// automatic scale off, the limits that were set apply unchanged, although the readings are still
// there.
TEST_F(AnalyzeChartAxisTest, AutomaticScaleWidensTheDataByATenthEachWay)
{
    adapter.setRanges(ranges.get());
    for (double value : {0.010, 0.020})
        adapter.appendPoint(value);
    const auto limits = adapter.getVerticalLimits();
    EXPECT_NEAR(limits.first, 0.009, 1e-12);
    EXPECT_NEAR(limits.second, 0.021, 1e-12);
    adapter.updateTrendScaleType(false);
    adapter.setVerticalMin(-1.0);
    adapter.setVerticalMax(1.0);
    EXPECT_EQ(adapter.getVerticalLimits(), std::make_pair(-1.0, 1.0));
}

TEST_F(AnalyzeChartAxisTest, AxisTextsDoNotMoveTheFunctionsRange)
{
    // Auto ranging is switched on, and the index is noted before any text is made, so a range
    // moved by the formatting would show in the comparison at the end.
    ranges->initialize(true);
    ASSERT_TRUE(ranges->isInguardAutoRangingActive());
    const uint8_t before = ranges->devorizeIndex();
    adapter.setRanges(ranges.get());
    adapter.updateTrendScaleType(false);
    // 500 V lies far above the 0.1 V range set in the constructor, so the text needs V instead of
    // mV.
    adapter.setVerticalMax(500.0);
    EXPECT_TRUE(adapter.getVerticalMaxAsString().endsWith(QStringLiteral(" V")));
    EXPECT_EQ(ranges->devorizeIndex(), before);
}

// The stored reading is 0.012346, the 12.346 mV the display would show. It must come out the same
// under German, where a number passed through localised text would carry a comma.
TEST_F(AnalyzeChartAxisTest, ReadingsAreRoundedAsDisplayedWhateverTheNumberFormat)
{
    ranges->setResolutionAsDigits(5);
    adapter.setRanges(ranges.get());
    for (QLocale::Language language : {QLocale::English, QLocale::German}) {
        SCOPED_TRACE(language);
        LocaleScope locale(language);
        adapter.reset();
        adapter.appendPoint(0.0123456);
        EXPECT_NEAR(adapter.getPrimaryData().back(), 0.012346, 1e-15);
    }
}

// Equal readings have no span to widen, so a tenth of the value is used: 1.0 gives 0.9 to 1.1, and
// -0.5 gives -0.55 to -0.45. For zero that tenth would be zero too, so a tenth of the range value
// steps in.
TEST_F(AnalyzeChartAxisTest, AFlatSeriesGetsASpanAroundItsValue)
{
    ranges->setRangeFromValue(1.0);
    adapter.setRanges(ranges.get());
    adapter.setRangeValue(ranges->rangeUpperLimit());
    const struct {
        double value;
        double minimum;
        double maximum;
    } rows[] = {
        {1.0, 0.9, 1.1},
        {-0.5, -0.55, -0.45},
        // Zero spans a tenth of the range.
        {0.0, -ranges->rangeUpperLimit() / 10.0, ranges->rangeUpperLimit() / 10.0},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.value);
        adapter.reset();
        for (int i = 0; i < 3; ++i)
            adapter.appendPoint(row.value);
        const auto limits = adapter.getVerticalLimits();
        EXPECT_NEAR(limits.first, row.minimum, 1e-12);
        EXPECT_NEAR(limits.second, row.maximum, 1e-12);
        // The two axis texts must differ even though the readings are all equal.
        EXPECT_NE(adapter.getVerticalMaxAsString(), adapter.getVerticalMinAsString());
    }
}

TEST_F(AnalyzeChartAxisTest, StoredRangesAndCounters)
{
    EXPECT_EQ(adapter.accumulatedDuration(), 0);
    adapter.setAccumulatedDuration(1234);
    EXPECT_EQ(adapter.accumulatedDuration(), 1234);
    adapter.reset();
    // After a reset the duration is -1, not the 0 of a new adapter.
    EXPECT_EQ(adapter.accumulatedDuration(), -1);

    adapter.setRangeValue(20.2);
    EXPECT_EQ(adapter.rangeValue(), 20.2);
    adapter.setVerticalRange(-3.0, 4.0);
    EXPECT_EQ(std::make_pair(adapter.getVerticalMin(), adapter.getVerticalMax()), std::make_pair(-3.0, 4.0));
    adapter.setHorizontalRange(1.0, 2.0);
    EXPECT_EQ(std::make_pair(adapter.getHorizontalMin(), adapter.getHorizontalMax()), std::make_pair(1.0, 2.0));
    adapter.setHorizontalMin(5.0);
    adapter.setHorizontalMax(6.0);
    EXPECT_EQ(std::make_pair(adapter.getHorizontalMin(), adapter.getHorizontalMax()), std::make_pair(5.0, 6.0));
    adapter.reset();
    EXPECT_EQ(std::make_pair(adapter.getHorizontalMin(), adapter.getHorizontalMax()), std::make_pair(0.0, 0.0));
    // A reset returns the vertical limits to plus and minus the stored range value, 20.2, and not
    // to zero like the horizontal ones.
    EXPECT_EQ(std::make_pair(adapter.getVerticalMin(), adapter.getVerticalMax()), std::make_pair(-20.2, 20.2));

    adapter.setCurrentResolutionAsDigits(7);
    EXPECT_EQ(adapter.currentResolutionAsDigits(), 7);
    adapter.appendPoint(0.5);
    EXPECT_EQ(adapter.curveData(), adapter.getPrimaryData());
    EXPECT_EQ(adapter.curveData().size(), 1U);
}

// Both functions take the whole number of steps in the value, cut toward zero; roundUp() then adds
// one step. A value already on a step still moves up: 1.0 by 0.5 gives 1.5. For -1.2 by 0.5 the
// quotient -2.4 becomes -2, so roundDown() gives -1.0, which lies above the value.
TEST(AnalyzeChartRounding, StepsAndDecades)
{
    const struct {
        double value;
        double step;
        double up;
        double down;
    } steps[] = {
        {1.2, 0.5, 1.5, 1.0},
        {1.0, 0.5, 1.5, 1.0},
        {0.0, 2.0, 2.0, 0.0},
        {7.0, 10.0, 10.0, 0.0},
        // The integer part goes toward zero.
        {-1.2, 0.5, -0.5, -1.0},
        {250.0, 100.0, 300.0, 200.0},
    };
    for (auto const& row : steps) {
        SCOPED_TRACE(testing::Message() << row.value << " by " << row.step);
        EXPECT_DOUBLE_EQ(AnalyzeChartAdapter::roundUp(row.value, row.step), row.up);
        EXPECT_DOUBLE_EQ(AnalyzeChartAdapter::roundDown(row.value, row.step), row.down);
    }

    // The result is the largest power of ten not above the magnitude, so -2500 gives 1000 and 9.99
    // gives 1. Values from 1e6 upward stay at 1e6. Below 1 the horizontal result stays at 1, while
    // the vertical one follows down to 1e-6; 5e-7 and zero give 1 again.
    const struct {
        double value;
        double vertical;
        double horizontal;
    } decades[] = {
        {5e7, 1e6, 1e6},
        {1e6, 1e6, 1e6},
        {999999.0, 1e5, 1e5},
        {-2500.0, 1000.0, 1000.0},
        {15.0, 10.0, 10.0},
        {9.99, 1.0, 1.0},
        {0.5, 0.1, 1.0},
        {-0.002, 0.001, 1.0},
        {3e-6, 1e-6, 1.0},
        {5e-7, 1.0, 1.0},
        {0.0, 1.0, 1.0},
    };
    for (auto const& row : decades) {
        SCOPED_TRACE(row.value);
        EXPECT_DOUBLE_EQ(AnalyzeChartAdapter::findVRange(row.value), row.vertical);
        EXPECT_DOUBLE_EQ(AnalyzeChartAdapter::findHRange(row.value), row.horizontal);
    }
}
