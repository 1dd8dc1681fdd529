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

    std::unique_ptr<DevorizeRanges> ranges{dcvRangeFactory()};
    AnalyzeOperation analyze;
    AnalyzeChartAdapter& adapter = analyze.getTrendChartModel();
};

} // namespace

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
    ranges->initialize(true);
    ASSERT_TRUE(ranges->isInguardAutoRangingActive());
    const uint8_t before = ranges->devorizeIndex();
    adapter.setRanges(ranges.get());
    adapter.updateTrendScaleType(false);
    adapter.setVerticalMax(500.0);
    EXPECT_TRUE(adapter.getVerticalMaxAsString().endsWith(QStringLiteral(" V")));
    EXPECT_EQ(ranges->devorizeIndex(), before);
}

TEST_F(AnalyzeChartAxisTest, ReadingsAreRoundedAsDisplayedWhateverTheNumberFormat)
{
    ranges->setResolutionAsDigits(5);
    adapter.setRanges(ranges.get());
    for (QLocale::Language language : {QLocale::English, QLocale::German}) {
        SCOPED_TRACE(language);
        LocaleScope locale(language);
        adapter.reset();
        adapter.appendPoint(0.0123456);
        EXPECT_NEAR(adapter.values().back(), 0.012346, 1e-15);
    }
}
