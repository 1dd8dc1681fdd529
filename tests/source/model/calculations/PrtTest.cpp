#include "calculations/Prt.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarl::prt;

namespace {

constexpr double OUT_OF_RANGE = 9.9E37;
constexpr double A = 3.9083e-3;
constexpr double B = -5.775e-7;
constexpr double C = -4.183e-12;

} // namespace

TEST(Prt, Iec60751Points)
{
    struct Case
    {
        double ohms;
        double temperature;
    };
    const Case cases[] = {
        {100.0, 0.0},       {138.5055, 100.0},  {390.4811, 850.0}, {390.481, 850.0},
        {18.5201, -200.0},  {60.256, -100.0},   {313.708, 600.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.ohms);
        double temperature = 0.0;
        EXPECT_TRUE(temperatureFromResistance(temperature, c.ohms, 100.0, A, B, C));
        EXPECT_NEAR(temperature, c.temperature, 0.0005);
    }
}

TEST(Prt, RoundTripsOverTheValidRange)
{
    _CvdCoef_t const coef{25.0, A, B, C};
    int failures = 0;
    for (double t = -212.0; t <= 1225.0; t += 0.25) {
        short error = 0;
        double const ohms = coef.R0 * (1.0 + CvdYFromT(t, &coef, &error));
        double temperature = 0.0;
        bool const ok = temperatureFromResistance(temperature, ohms, coef.R0, A, B, C);
        if ((!ok || error != 0 || std::fabs(temperature - t) > 1e-6) && ++failures <= 5)
            ADD_FAILURE() << t << " degrees C came back as " << temperature;
    }
    EXPECT_EQ(failures, 0);
}

TEST(Prt, FailuresAndOutOfRange)
{
    struct Case
    {
        char const* what;
        double ohms;
        double r0;
        bool result;
        double temperature;
    };
    const Case cases[] = {
        // Far below -212 degrees C: the first Newton evaluation fails.
        {"0.5 ohm", 0.5, 100.0, false, OUT_OF_RANGE},
        {"R0 below its limit", 100.0, 0.05, false, OUT_OF_RANGE},
        {"resistance above its limit", 9901.0, 100.0, false, OUT_OF_RANGE},
        {"resistance NaN", NAN, 100.0, false, OUT_OF_RANGE},
        // y above 10.
        {"y above its limit", 1200.0, 100.0, false, OUT_OF_RANGE},
        // About 1300 degrees C: a temperature, but above the valid range.
        {"above 1225 degrees C", 100.0 * (1.0 + A * 1300.0 + B * 1300.0 * 1300.0), 100.0, true,
         OUT_OF_RANGE},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        double temperature = 0.0;
        EXPECT_EQ(temperatureFromResistance(temperature, c.ohms, c.r0, A, B, C), c.result);
        EXPECT_EQ(temperature, c.temperature);
    }
}

TEST(Prt, FirstGuessBelowTheRangeStillConverges)
{
    // Near -212 degrees C the quadratic first solution lies below the range;
    // the true temperature is inside it and must convert.
    _CvdCoef_t const coef{100.0, A, B, C};
    for (double t : {-212.0, -211.9, -211.0, -210.0}) {
        SCOPED_TRACE(t);
        double const ohms = 100.0 * (1.0 + CvdYFromT(t, &coef, nullptr));
        short inRange = 0;
        char sign = 1;
        short error = 0;
        EXPECT_NEAR(CvdTempFromRes(ohms, &coef, &inRange, &sign, &error), t, 1e-6);
        EXPECT_EQ(inRange, 1);
        EXPECT_EQ(error, 0);
    }
}

TEST(Prt, FirstSolutions)
{
    _CvdCoef_t const quadratic{100.0, A, B, 0.0};
    // y >= 0 is solved in closed form.
    double const y = CvdYFromT(400.0, &quadratic, nullptr);
    EXPECT_NEAR(CvdSolveTLargeB(y, &quadratic, nullptr), 400.0, 1e-9);
    EXPECT_NEAR(CvdTempFromY(y, &quadratic, nullptr), 400.0, 1e-9);

    _CvdCoef_t const linear{100.0, A, 0.0, 0.0};
    EXPECT_NEAR(CvdTempFromY(A * 250.0, &linear, nullptr), 250.0, 1e-9);
    short error = 0;
    CvdSolveTLargeB(0.1, &linear, &error);
    EXPECT_EQ(error, 1);

    // No real root: A^2 + 4By below 1e-8.
    error = 0;
    EXPECT_EQ(CvdSolveTLargeB(9.0, &quadratic, &error), -273.15);
    EXPECT_EQ(error, 1);
}

TEST(Prt, CoefficientAndResistanceLimits)
{
    struct Case
    {
        _CvdCoef_t coef;
        bool valid;
    };
    const Case cases[] = {
        {{100.0, A, B, C}, true},       {{0.09, 0.001, -1e-4, 1e-9}, true},
        {{1200.0, 0.0099, 1e-4, -1e-9}, true},
        {{1200.1, A, B, C}, false},     {{100.0, 0.0009, B, C}, false},
        {{100.0, A, 2e-4, C}, false},   {{100.0, A, B, 2e-9}, false},
        {{100.0, NAN, B, C}, false},
    };
    for (Case const& c : cases) {
        _CvdCoef_t copy{};
        short error = 0;
        EXPECT_EQ(CvdValidateCoef(&c.coef, &copy, &error), c.valid);
        EXPECT_EQ(error, c.valid ? 0 : 1);
    }
    short error = 0;
    EXPECT_FALSE(CvdValidateCoef(nullptr, nullptr, &error));
    EXPECT_EQ(error, 1);

    EXPECT_TRUE(CvdValidateRes(0.01, nullptr));
    EXPECT_TRUE(CvdValidateRes(9900.0, nullptr));
    EXPECT_FALSE(CvdValidateRes(0.009, nullptr));

    char sign = 0;
    EXPECT_FALSE(CvdTempIsInRange(-212.1, &sign));
    EXPECT_EQ(sign, -1);
    EXPECT_FALSE(CvdTempIsInRange(1225.1, &sign));
    EXPECT_EQ(sign, 1);
    EXPECT_TRUE(CvdTempIsInRange(-212.0, nullptr));

    error = 0;
    EXPECT_EQ(CvdYFromT(-212.5, &cases[0].coef, &error), 0.0);
    EXPECT_EQ(error, 1);
}
