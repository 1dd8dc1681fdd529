#include "calculations/StatisticsCalculation.h"

#include "MeasurementStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Kestrune::MeasurementStatus;
using Kestrune::StatisticsCalculation;

namespace {

constexpr double LARGEST = std::numeric_limits<double>::max();

void addAll(StatisticsCalculation& statistics, std::vector<double> const& values)
{
    for (double value : values)
        statistics.addMeasurement(value);
}

// The NIST StRD univariate sets whose large offset defeats a naive sum of squares.
std::vector<double> numAcc(double offset, double first, double low, double high, int pairs)
{
    std::vector<double> values{offset + first};
    for (int i = 0; i < pairs; ++i) {
        values.push_back(offset + low);
        values.push_back(offset + high);
    }
    return values;
}

} // namespace

TEST(StatisticsCalculation, NistNumAcc1)
{
    StatisticsCalculation statistics;
    addAll(statistics, {10000001, 10000003, 10000002});
    EXPECT_DOUBLE_EQ(statistics.mean(), 10000002.0);
    EXPECT_NEAR(statistics.standardDeviation(), 1.0, 1e-12);
    EXPECT_EQ(statistics.numberOfMeasurements(), 3u);
    EXPECT_EQ(statistics.minimum(), 10000001.0);
    EXPECT_EQ(statistics.maximum(), 10000003.0);
}

TEST(StatisticsCalculation, NistNumAcc4)
{
    StatisticsCalculation statistics;
    addAll(statistics, numAcc(10000000.0, 0.2, 0.1, 0.3, 500));
    ASSERT_EQ(statistics.numberOfMeasurements(), 1001u);
    EXPECT_NEAR(statistics.mean(), 10000000.2, 1e-8);
    // Certified 0.1; the data themselves are only stored to about 2e-9 at this offset.
    EXPECT_NEAR(statistics.standardDeviation(), 0.1, 1e-8);
}

TEST(StatisticsCalculation, SmallSetsAndSingleReading)
{
    StatisticsCalculation statistics;
    addAll(statistics, {1, 2, 3, 4});
    EXPECT_DOUBLE_EQ(statistics.mean(), 2.5);
    EXPECT_DOUBLE_EQ(statistics.variance(), 1.6666666666666667);
    EXPECT_EQ(statistics.numberOfMeasurements(), 4u);

    statistics.reset();
    EXPECT_TRUE(statistics.addMeasurement(7.0));
    EXPECT_EQ(statistics.standardDeviation(), 0.0);
    EXPECT_EQ(statistics.variance(), 0.0);
    EXPECT_EQ(statistics.mean(), 7.0);
}

TEST(StatisticsCalculation, PpmDeviation)
{
    StatisticsCalculation statistics;
    addAll(statistics, {-1.0, 1.0});
    EXPECT_EQ(statistics.mean(), 0.0);
    EXPECT_EQ(statistics.standardDeviationAsPpm(), 0.0);

    statistics.reset();
    addAll(statistics, {9.0, 11.0});
    EXPECT_NEAR(statistics.standardDeviationAsPpm(), std::sqrt(2.0) / 10.0 * 1e6, 1e-6);
    StatisticsCalculation::STATISTICS_SUMMARY const summary = statistics.dataSet(true);
    EXPECT_TRUE(summary.isPpm);
    EXPECT_EQ(summary.standardDeviation, statistics.standardDeviationAsPpm());
    EXPECT_EQ(summary.count, 2u);
    EXPECT_EQ(summary.minimum, 9.0);
    EXPECT_EQ(summary.maximum, 11.0);
    EXPECT_EQ(summary.mean, 10.0);
    EXPECT_EQ(statistics.dataSet(false).standardDeviation, statistics.standardDeviation());
}

TEST(StatisticsCalculation, ReservedReadingInvalidatesUntilReset)
{
    StatisticsCalculation statistics;
    addAll(statistics, {1.0, 2.0});
    EXPECT_FALSE(statistics.addMeasurement(MeasurementStatus::scpiOverRange()));
    EXPECT_FALSE(statistics.isValid());
    EXPECT_EQ(statistics.standardDeviation(), MeasurementStatus::scpiNan());
    EXPECT_EQ(statistics.variance(), MeasurementStatus::scpiNan());
    EXPECT_EQ(statistics.standardDeviationAsPpm(), MeasurementStatus::scpiNan());
    EXPECT_EQ(statistics.maximum(), MeasurementStatus::scpiOverRange());
    EXPECT_EQ(statistics.mean(), 0.0);

    EXPECT_FALSE(statistics.addMeasurement(5.0));
    EXPECT_EQ(statistics.numberOfMeasurements(), 4u);
    EXPECT_EQ(statistics.minimum(), 1.0);

    statistics.reset();
    EXPECT_TRUE(statistics.isValid());
    EXPECT_TRUE(statistics.addMeasurement(5.0));
    EXPECT_EQ(statistics.numberOfMeasurements(), 1u);
}

TEST(StatisticsCalculation, ExtremesAndTheirFlags)
{
    StatisticsCalculation statistics;
    EXPECT_EQ(statistics.minimum(), LARGEST);
    EXPECT_EQ(statistics.maximum(), -LARGEST);

    statistics.addMeasurement(5.0);
    EXPECT_TRUE(statistics.isNewMinimum());
    EXPECT_TRUE(statistics.isNewMaximum());
    statistics.addMeasurement(3.0);
    EXPECT_TRUE(statistics.isNewMinimum());
    EXPECT_FALSE(statistics.isNewMaximum());
    statistics.addMeasurement(4.0);
    EXPECT_FALSE(statistics.isNewMinimum());
    EXPECT_FALSE(statistics.isNewMaximum());

    statistics.resetMinimum();
    EXPECT_EQ(statistics.minimum(), LARGEST);
    EXPECT_FALSE(statistics.isNewMinimum());
    statistics.resetMaximum();
    EXPECT_EQ(statistics.maximum(), -LARGEST);
    statistics.addMeasurement(4.5);
    EXPECT_EQ(statistics.minimum(), 4.5);
    EXPECT_EQ(statistics.maximum(), 4.5);
    EXPECT_EQ(statistics.numberOfMeasurements(), 4u);
}

TEST(StatisticsCalculation, SummaryDefaults)
{
    StatisticsCalculation::STATISTICS_SUMMARY summary;
    EXPECT_EQ(summary.maximum, -LARGEST);
    EXPECT_EQ(summary.minimum, LARGEST);
    EXPECT_EQ(summary.mean, 0.0);
    EXPECT_EQ(summary.standardDeviation, 0.0);
    EXPECT_EQ(summary.count, 0u);
    EXPECT_FALSE(summary.isPpm);
}
