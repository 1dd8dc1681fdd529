#include "calculations/MathCalculation.h"

#include "MeasurementStatus.h"

#include <gtest/gtest.h>

#include <vector>

using Kestrune::MathCalculation;
using Kestrune::MeasurementStatus;

namespace {

struct Conversion
{
    MathCalculation::REFERENCE_TYPE reference;
    double reading;
    double expected;
    double tolerance;
};

class MathCalculationTest : public ::testing::Test
{
protected:
    void SetUp() override { m_math.setMathActivated(true); }

    // The result of each reading, and whether it would be queued.
    std::vector<std::pair<double, bool>> feed(std::vector<double> const& readings)
    {
        std::vector<std::pair<double, bool>> results;
        for (double reading : readings) {
            double const result = m_math.applyMath(reading);
            results.emplace_back(result, m_math.addToQueue());
        }
        return results;
    }

    MathCalculation m_math;
};

} // namespace

TEST_F(MathCalculationTest, InactiveMathPassesReadingsThrough)
{
    m_math.setMathActivated(false);
    m_math.setScaling(2.0, 1.0, 4.0, true);
    m_math.setAveraging(MathCalculation::BLOCK_AVERAGING, 4);
    EXPECT_EQ(m_math.applyMath(3.0), 3.0);
    EXPECT_TRUE(m_math.addToQueue());
}

TEST_F(MathCalculationTest, Scaling)
{
    m_math.setScaling(2.0, 1.0, 4.0, true);
    EXPECT_DOUBLE_EQ(m_math.applyMath(3.0), 1.25);
    // Reserved readings pass unchanged; a result beyond the reading range is no reading.
    EXPECT_EQ(m_math.applyMath(-MeasurementStatus::scpiOverRange()), -MeasurementStatus::scpiOverRange());
    m_math.setScaling(1e30, 0.0, 1e-30, true);
    EXPECT_EQ(m_math.applyMath(1.0), MeasurementStatus::scpiNan());
    m_math.setScaling(1.0, 0.0, 0.0, true);
    EXPECT_EQ(m_math.applyMath(1.0), MeasurementStatus::scpiNan());
}

TEST_F(MathCalculationTest, UnitConversions)
{
    std::vector<Conversion> const cases = {
        {MathCalculation::DBM_50_OHM, 0.2236068, 0.0, 1e-6},
        {MathCalculation::DBM_75_OHM, 0.2738613, 0.0, 1e-6},
        {MathCalculation::DBM_600_OHM, 0.7745967, 0.0, 1e-6},
        {MathCalculation::DBM_50_OHM, 2.236068, 20.0, 1e-6},
        {MathCalculation::DB_UNITY, 10.0, 20.0, 1e-12},
        {MathCalculation::DB_UNITY, -0.1, -20.0, 1e-12},
        {MathCalculation::PERCENT, 0.5, 50.0, 0.0},
        {MathCalculation::NO_REFERENCE, 0.5, 0.5, 0.0},
        // The logarithm of zero is no reading.
        {MathCalculation::DB_UNITY, 0.0, MeasurementStatus::scpiNan(), 0.0},
        {MathCalculation::DBM_600_OHM, 0.0, MeasurementStatus::scpiNan(), 0.0},
        {MathCalculation::DB_UNITY, MeasurementStatus::underRange(), MeasurementStatus::underRange(), 0.0},
    };
    m_math.setUnitConversionActivated(true);
    for (Conversion const& conversion : cases) {
        m_math.setReferenceType(conversion.reference);
        EXPECT_NEAR(m_math.applyMath(conversion.reading), conversion.expected, conversion.tolerance)
            << "reference " << int(conversion.reference) << ", reading " << conversion.reading;
    }
}

TEST_F(MathCalculationTest, ScalingComesBeforeConversion)
{
    m_math.setScaling(10.0, 0.0, 1.0, true);
    m_math.setUnitConversionActivated(true);
    m_math.setReferenceType(MathCalculation::DB_UNITY);
    EXPECT_NEAR(m_math.applyMath(10.0), 40.0, 1e-12);
}

TEST_F(MathCalculationTest, BlockAverage)
{
    m_math.setAveraging(MathCalculation::BLOCK_AVERAGING, 4);
    auto const results = feed({1, 2, 3, 6, 10, 20});
    EXPECT_FALSE(results[0].second);
    EXPECT_FALSE(results[1].second);
    EXPECT_FALSE(results[2].second);
    EXPECT_TRUE(results[3].second);
    EXPECT_EQ(results[3].first, 3.0);
    EXPECT_FALSE(results[4].second);
    EXPECT_FALSE(results[5].second);
}

TEST_F(MathCalculationTest, BlockAveragePassesAnOverloadAndRestarts)
{
    m_math.setAveraging(MathCalculation::BLOCK_AVERAGING, 2);
    auto const results = feed({100, 1e39, 1, 3});
    EXPECT_FALSE(results[0].second);
    EXPECT_TRUE(results[1].second);
    EXPECT_EQ(results[1].first, MeasurementStatus::scpiOverRange());
    EXPECT_FALSE(results[2].second);
    EXPECT_TRUE(results[3].second);
    EXPECT_EQ(results[3].first, 2.0);
}

TEST_F(MathCalculationTest, RollingAverage)
{
    m_math.setAveraging(MathCalculation::ROLLING_AVERAGING, 3);
    auto const results = feed({1, 2, 3, 4, -MeasurementStatus::scpiOverRange(), 7, 9});
    std::vector<double> const expected = {1, 1.5, 2, 3, -MeasurementStatus::scpiOverRange(), 7, 8};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(results[i].first, expected[i]) << "reading " << i;
        EXPECT_TRUE(results[i].second);
    }
}

TEST_F(MathCalculationTest, RollingAverageForgetsAHugeReadingCompletely)
{
    // However many huge readings went before, and wherever the window stands.
    for (int huge : {3, 4, 5, 7}) {
        SCOPED_TRACE(huge);
        m_math.setAveraging(MathCalculation::ROLLING_AVERAGING, 3);
        feed(std::vector<double>(std::size_t(huge), 1e16));
        auto const results = feed({1, 2, 3, 4});
        EXPECT_EQ(results[2].first, 2.0);
        EXPECT_EQ(results[3].first, 3.0);
    }
    // Readings of mixed sign and size leave nothing behind in a long run.
    m_math.setAveraging(MathCalculation::ROLLING_AVERAGING, 4);
    for (int i = 0; i < 10000; ++i)
        m_math.applyMath((i % 2 ? -1.0 : 1.0) * (i % 7 == 0 ? 3.3e15 : 0.1 * i));
    auto const results = feed({0.5, 0.25, 0.125, 0.125});
    EXPECT_EQ(results[3].first, 0.25);
}

TEST_F(MathCalculationTest, ResetStartsAFreshAverage)
{
    m_math.setAveraging(MathCalculation::ROLLING_AVERAGING, 4);
    feed({100, 100});
    m_math.reset();
    EXPECT_EQ(m_math.applyMath(1.0), 1.0);

    m_math.setAveraging(MathCalculation::BLOCK_AVERAGING, 2);
    feed({100});
    m_math.clear();
    auto const results = feed({1, 3});
    EXPECT_TRUE(results[1].second);
    EXPECT_EQ(results[1].first, 2.0);
}

TEST_F(MathCalculationTest, AddToQueueIsSetByEachReading)
{
    m_math.setAveraging(MathCalculation::BLOCK_AVERAGING, 2);
    m_math.applyMath(1.0);
    EXPECT_FALSE(m_math.addToQueue());
    m_math.setAddToQueue(true);
    EXPECT_TRUE(m_math.addToQueue());
    m_math.setMathActivated(false);
    m_math.setAddToQueue(false);
    m_math.applyMath(1.0);
    EXPECT_TRUE(m_math.addToQueue());
}
