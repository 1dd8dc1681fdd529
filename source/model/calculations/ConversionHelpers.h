#pragma once

// Shared by the temperature conversions, which report failures through
// optional 16-bit flags that are set and never cleared.
namespace Quarl {
namespace conversion {

// The temperature a failed conversion returns.
constexpr double FAILED_TEMPERATURE = -273.15;

inline void fail(short* error)
{
    if (error != nullptr)
        *error = 1;
}

// Written so that NaN lies outside every interval.
inline bool within(double value, double low, double high)
{
    return value >= low && value <= high;
}

} // namespace conversion
} // namespace Quarl
