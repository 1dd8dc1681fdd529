#include "queue/QueryResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace Kestrune;

namespace {

template <std::size_t N>
std::vector<uint8_t> bytes(std::array<uint8_t, N> const& item)
{
    return std::vector<uint8_t>(item.begin(), item.end());
}

std::string nr3(double value, Resolution const& resolution)
{
    QueryResponse response;
    response.setResolution(resolution);
    return response.toNR3(value);
}

} // namespace

TEST(QueryResponse, NR3WithDigits)
{
    struct Case
    {
        double value;
        uint8_t digits;
        const char* text;
    };
    const Case cases[] = {
        {9.9e37, 6, "+9.90E+37"},
        {-9.9e37, 6, "-9.90E+37"},
        {2e100, 6, "+9.91E+37"},
        {3e100, 2, "+9.91E+37"},
        {9.91e37, 2, "+9.91E+37"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "+9.91E+37"},
        {std::numeric_limits<double>::infinity(), 2, "+9.91E+37"},
        {-0.5, 3, "-5.000E-1"},
        {100000.0, 2, "+1.00E+5"},
        {1234.5, 4, "+1.2345E+3"},
        {0.0, 3, "+0.000E+0"},
        {5.0, 0, "+5E+0"},
        {1.5e20, 2, "+1.50E+20"},
        {1e-300, 2, "+1.00E-300"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(QueryResponse::toNR3(c.value, c.digits), c.text) << c.value;
    EXPECT_EQ(QueryResponse::toNR3(1.0, 255).size(), 261u);
}

TEST(QueryResponse, NR3FollowsTheResolution)
{
    struct Case
    {
        double value;
        Resolution resolution;
        const char* text;
    };
    const Case cases[] = {
        {0.0012345, Resolution(5, NumericUnit::MILLI), "+1.23450E-3"},
        {0.0123, Resolution(6), "+1.2300E-2"},
        {12.345678, Resolution(6), "+1.2345678E+1"},
        {-12.345678, Resolution(6), "-1.2345678E+1"},
        {0.0, Resolution(3), "+0.000E+0"},
        {0.0, Resolution(0), "+0.0E+0"},
        {-1.0, Resolution(0), "-1.0E+0"},
        {1234.0, Resolution(2, NumericUnit::KILO), "+1.23E+3"},
        {9.9999996, Resolution(6), "+1.0000000E+1"},
        {1e-9, Resolution(6), "+0.000000E+0"},
        {9.9e37, Resolution(6), "+9.90E+37"},
        {-9.9e37, Resolution(6), "-9.90E+37"},
        {2e100, Resolution(6), "+9.91E+37"},
        {3e100, Resolution(6), "+9.91E+37"},
        {std::numeric_limits<double>::quiet_NaN(), Resolution(6), "+9.91E+37"},
        // Counts beyond 64 bits keep the places, up to the digits a double has.
        {9.8e37, Resolution(6), "+9.800000E+37"},
        {2e37, Resolution(5), "+2.00000E+37"},
        {1.0, Resolution(255), "+1.0000000000000000E+0"},
        {0.0, Resolution(255), "+0.0000000000000000000E+0"},
        {std::numeric_limits<double>::denorm_min(), Resolution(8), "+0.00000000E+0"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(nr3(c.value, c.resolution), c.text) << c.value;
}

// Any magnitude a reading can have gives a short text that reads back as
// the value to the shown digits.
TEST(QueryResponse, NR3OfAnyMagnitudeReadsBack)
{
    QueryResponse response;
    for (unsigned places : {0u, 3u, 8u, 40u}) {
        for (NumericUnit::UNIT_PREFIX prefix : {NumericUnit::FEMTO, NumericUnit::NO_PREFIX, NumericUnit::PETA}) {
            response.setResolution(Resolution(uint8_t(places), prefix));
            for (int exponent = -40; exponent <= 37; ++exponent) {
                for (double mantissa : {1.0, -3.7, 9.87654321}) {
                    const double value = mantissa * std::pow(10.0, exponent);
                    const std::string text = response.toNR3(value);
                    ASSERT_LE(text.size(), 27u) << text;
                    const double back = std::strtod(text.c_str(), nullptr);
                    const int shown = std::clamp(int(places) - NumericUnit::asExponent(prefix), -37, 37);
                    const double step = std::pow(10.0, -shown);
                    // Beyond a 64-bit count the places count from the first digit.
                    const bool isHuge = std::fabs(value) / step >= 1.8e19;
                    const double relative = std::pow(10.0, -int(std::min(places, 16u)));
                    const double tolerance = isHuge ? std::fabs(value) * relative : step;
                    EXPECT_LE(std::fabs(back - value), std::max(tolerance, std::fabs(value) * 1e-15)) << text;
                }
            }
        }
    }
}

TEST(QueryResponse, ScientificKeepsTwoExponentDigits)
{
    EXPECT_EQ(QueryResponse::toScientific(1.0), "+1.0000000E+00");
    EXPECT_EQ(QueryResponse::toScientific(-123.456), "-1.2345600E+02");
    EXPECT_EQ(QueryResponse::toScientific(2e35), "+2.0000000E+35");
}

TEST(QueryResponse, BinaryItems)
{
    const double reserved = 9.9e37;
    struct Case
    {
        std::vector<uint8_t> item;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {bytes(QueryResponse::to16Bit(1.0, 1.0 / 32767, true)), {0xFF, 0x7F}},
        {bytes(QueryResponse::to16Bit(1.0, 1.0 / 32767, false)), {0x7F, 0xFF}},
        {bytes(QueryResponse::to16Bit(reserved, 1.0, false)), {0x7F, 0xFF}},
        {bytes(QueryResponse::to16Bit(2e100, 1.0, false)), {0x7F, 0xFF}},
        {bytes(QueryResponse::to16Bit(2.5, 1.0, false)), {0x00, 0x03}},
        {bytes(QueryResponse::to16Bit(-2.0, 1.0, false)), {0xFF, 0xFE}},
        // Beyond full scale an item saturates; it never wraps to the other sign.
        {bytes(QueryResponse::to16Bit(40000.0, 1.0, false)), {0x7F, 0xFF}},
        {bytes(QueryResponse::to16Bit(-40000.0, 1.0, false)), {0x80, 0x00}},
        {bytes(QueryResponse::to16Bit(3e9, 1.0, false)), {0x7F, 0xFF}},
        {bytes(QueryResponse::to16Bit(-1e30, 1.0, false)), {0x80, 0x00}},
        {bytes(QueryResponse::to16Bit(1.0, 0.0, false)), {0x7F, 0xFF}},
        {bytes(QueryResponse::to16Bit(0.0, 0.0, false)), {0x7F, 0xFF}},
        {bytes(QueryResponse::to32Bit(-1.0, 1.0, false)), {0xFF, 0xFF, 0xFF, 0xFF}},
        {bytes(QueryResponse::to32Bit(258.0, 1.0, true)), {0x02, 0x01, 0x00, 0x00}},
        {bytes(QueryResponse::to32Bit(reserved, 1.0, false)), {0x7F, 0xFF, 0xFF, 0xFF}},
        {bytes(QueryResponse::to32Bit(3e9, 1.0, false)), {0x7F, 0xFF, 0xFF, 0xFF}},
        {bytes(QueryResponse::to32Bit(-3e9, 1.0, false)), {0x80, 0x00, 0x00, 0x00}},
        {bytes(QueryResponse::toSReal(2.0, 1.0, false)), {0x40, 0x00, 0x00, 0x00}},
        {bytes(QueryResponse::toSReal(reserved, 1.0, false)), {0x7F, 0x7F, 0xFF, 0xFF}},
        {bytes(QueryResponse::toSReal(1e30, 1e-30, false)), {0x7F, 0x7F, 0xFF, 0xFF}},
        {bytes(QueryResponse::toSReal(-1e30, 1e-30, false)), {0xFF, 0x7F, 0xFF, 0xFF}},
        {bytes(QueryResponse::toDReal(1.0, 1.0, true)), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {bytes(QueryResponse::toDReal(reserved, 1.0, false)), {0x7F, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {bytes(QueryResponse::toDReal(-3.0, 0.5, false)), {0xC0, 0x18, 0, 0, 0, 0, 0, 0}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].item, cases[i].expected) << "case " << i;
}

TEST(QueryResponse, DigitsInInteger)
{
    EXPECT_EQ(QueryResponse::digitsInInteger(0), 1u);
    EXPECT_EQ(QueryResponse::digitsInInteger(9), 1u);
    EXPECT_EQ(QueryResponse::digitsInInteger(10), 2u);
    EXPECT_EQ(QueryResponse::digitsInInteger(std::numeric_limits<uint64_t>::max()), 20u);
}
