#include "MathHelpers.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace MathHelpers {

namespace {

constexpr int LOWEST_EXPONENT = -37;
constexpr int HIGHEST_EXPONENT = 37;
constexpr std::size_t TABLE_SIZE = HIGHEST_EXPONENT - LOWEST_EXPONENT + 1;

// Parsed from text so that every entry is the nearest double to its power,
// which repeated multiplication would not give.
std::array<double, TABLE_SIZE> const& expTab()
{
    static const std::array<double, TABLE_SIZE> s_expTab = [] {
        std::array<double, TABLE_SIZE> table{};
        for (std::size_t i = 0; i < TABLE_SIZE; ++i) {
            const std::string text = "1e" + std::to_string(int(i) + LOWEST_EXPONENT);
            table[i] = std::strtod(text.c_str(), nullptr);
        }
        return table;
    }();
    return s_expTab;
}

} // namespace

double powerOfTen(int8_t exponent)
{
    if (exponent > HIGHEST_EXPONENT)
        return expTab().back();
    if (exponent < LOWEST_EXPONENT)
        return 0.0;
    return expTab()[std::size_t(exponent - LOWEST_EXPONENT)];
}

bool approximatelyEqual(double a, double b)
{
    return std::fabs(a - b) < std::numeric_limits<double>::epsilon();
}

bool approximatelyZero(double value)
{
    return std::fabs(value) < std::numeric_limits<double>::epsilon();
}

bool approximatelyZero(float value)
{
    return std::fabs(value) < std::numeric_limits<float>::epsilon();
}

double limitResolution(double value, double resolution)
{
    if (value == 0.0 || resolution == 0.0)
        return value;
    const double nudge = resolution / 100.0;
    const double nudged = value < 0.0 ? value - nudge : value + nudge;
    // trunc, not a cast to an integer: a quotient no integer holds (or no
    // number at all) passes through unchanged.
    return std::trunc(nudged / resolution) * resolution;
}

bool isPowerOfTwo(unsigned value)
{
    return value > 1 && (value & (value - 1)) == 0;
}

unsigned previousPowerOfTwo(unsigned value)
{
    return value == 0 ? 0 : 1u << bitNumberFromBitWeight(value);
}

unsigned bitNumberFromBitWeight(unsigned weight)
{
    unsigned bit = 0;
    while (weight >>= 1)
        ++bit;
    return bit;
}

} // namespace MathHelpers
