#include "MathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace MathHelpers;

TEST(MathHelpers, PowerOfTenClampsOutsideTheTable)
{
    EXPECT_EQ(powerOfTen(0), 1.0);
    EXPECT_EQ(powerOfTen(-3), 1e-3);
    EXPECT_EQ(powerOfTen(37), 1e37);
    EXPECT_EQ(powerOfTen(-37), 1e-37);
    EXPECT_EQ(powerOfTen(40), 1e37);
    EXPECT_EQ(powerOfTen(-38), 0.0);
    EXPECT_EQ(powerOfTen(INT8_MIN), 0.0);
    EXPECT_EQ(powerOfTen(INT8_MAX), 1e37);
}

TEST(MathHelpers, PowerOfTenIsTheNearestDoubleForEveryExponent)
{
    for (int exponent = -37; exponent <= 37; ++exponent)
        EXPECT_EQ(powerOfTen(int8_t(exponent)), std::stod("1e" + std::to_string(exponent))) << exponent;
}

TEST(MathHelpers, ToleranceIsAbsolute)
{
    EXPECT_TRUE(approximatelyEqual(1.0, 1.0 + 1e-17));
    EXPECT_FALSE(approximatelyEqual(1.0, 1.0 + 1e-15));
    // Does not scale with the values.
    EXPECT_FALSE(approximatelyEqual(1e6, 1e6 + 1e-9));
    EXPECT_TRUE(approximatelyZero(1e-17));
    EXPECT_FALSE(approximatelyZero(1e-15));
    EXPECT_TRUE(approximatelyZero(1e-8f));
    EXPECT_FALSE(approximatelyZero(1e-6f));
}

TEST(MathHelpers, LimitResolution)
{
    struct Case
    {
        double value;
        double resolution;
        double expected;
    };
    const Case cases[] = {
        {1.23456, 0.001, 1.234},
        {-1.2349999, 0.001, -1.235},
        {1.2349999, 0.001, 1.235},
        {-1.23456, 0.001, -1.234},
        {0.0, 0.001, 0.0},
        {1.5, 0.0, 1.5},
        {123.456, 10.0, 120.0},
    };
    for (Case const& c : cases)
        EXPECT_DOUBLE_EQ(limitResolution(c.value, c.resolution), c.expected) << c.value << " / " << c.resolution;

    // Quotients no integer holds, and values that are no number.
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(limitResolution(std::nan(""), 0.001)));
    EXPECT_TRUE(std::isnan(limitResolution(1.0, std::nan(""))));
    EXPECT_EQ(limitResolution(infinity, 0.001), infinity);
    EXPECT_EQ(limitResolution(-infinity, 0.001), -infinity);
    EXPECT_DOUBLE_EQ(limitResolution(1e30, 1e-9), 1e30);
    EXPECT_DOUBLE_EQ(limitResolution(-4.2e22, 1e-3), -4.2e22);
}

TEST(MathHelpers, PowersOfTwo)
{
    struct Case
    {
        unsigned value;
        bool isPower;
        unsigned previous;
        unsigned bit;
    };
    const Case cases[] = {
        {0, false, 0, 0},
        {1, false, 1, 0},
        {2, true, 2, 1},
        {3, false, 2, 1},
        {8, true, 8, 3},
        {1000, false, 512, 9},
        {0x80000000u, true, 0x80000000u, 31},
        {0xFFFFFFFFu, false, 0x80000000u, 31},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(isPowerOfTwo(c.value), c.isPower) << c.value;
        EXPECT_EQ(previousPowerOfTwo(c.value), c.previous) << c.value;
        EXPECT_EQ(bitNumberFromBitWeight(c.value), c.bit) << c.value;
    }
}
