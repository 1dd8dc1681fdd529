// The number forms of the 3458A answers.
#include "par_3458_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Parser;

TEST(ResponseFormats3458, EngineeringFormLowersTheExponentToAMultipleOfThree)
{
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {12345.6, 8, "12.3456000E+03"},
        {0.0015, 8, "1.50000000E-03"},
        {0, 8, "0.00000000E+00"},
        {0.5, 8, "500.000000E-03"},
        {-123456, 8, "-123.456000E+03"},
        {1.5e-5, 4, "15.000E-06"},
        {1000000, 8, "1.00000000E+06"},
        {250, 1, "250E+00"},
        {25000, 1, "25E+03"},
        {30000, 0, "30E+03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format3458Eng(c.value, c.digits), c.text) << c.value;
}

// The short form cuts digits instead of rounding them: 199.99 gives 199, while 200 already takes
// the scientific form.
TEST(ResponseFormats3458, RangeFormIsShortBetweenTheLimitsAndScientificOutside)
{
    const struct {
        double range;
        const char* text;
    } cases[] = {
        {200, "2.0E2"},   {0.002, "2.0E-3"}, {1000, "1.0E3"},  {10, "10"},      {1, "1.0"},
        {0.1, ".1"},      {0.12, ".12"},     {100, "100"},     {1e6, "1.0E6"},  {1e-7, "1.0E-7"},
        {1e10, "1.0E10"}, {0.01, ".01"},     {199.99, "199"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format3458Range(c.range), c.text) << c.range;
    EXPECT_EQ(format3458Range(std::nan("")), "NAN");
}

TEST(ResponseFormats3458, ScientificAndFixedFormsKeepTheirDigits)
{
    EXPECT_EQ(format3458Sci(6, 8), "6.00000000E+00");
    EXPECT_EQ(format3458Sci(-0.000125, 2), "-1.25E-04");
    EXPECT_EQ(format3458Fixed(1.5, 3), "1.500");
}
