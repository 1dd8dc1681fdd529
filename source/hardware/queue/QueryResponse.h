#pragma once

#include "primary/ranges/Resolution.h"

#include <array>
#include <cstdint>
#include <string>

namespace Kestrune {

// Numbers as a remote client receives them: NR3 texts, scientific texts and
// binary items in either byte order. Reserved reading values become their
// remote texts or the largest item.
//
// toNR3(double) const writes into a member buffer, so one instance must not
// format on two threads at once; the static functions share nothing.
class QueryResponse
{
public:
    QueryResponse() = default;
    virtual ~QueryResponse() = default;

    static std::string toNR3(double value, uint8_t digits);
    // Digits as the resolution shows them, without heap allocation before the
    // returned text.
    std::string toNR3(double value) const;
    static std::string toScientific(double value);

    static std::array<uint8_t, 2> to16Bit(double value, double scale, bool littleEndian);
    static std::array<uint8_t, 4> to32Bit(double value, double scale, bool littleEndian);
    static std::array<uint8_t, 4> toSReal(double value, double scale, bool littleEndian);
    static std::array<uint8_t, 8> toDReal(double value, double scale, bool littleEndian);

    static unsigned digitsInInteger(uint64_t value);

    Resolution const& resolution() const { return m_resolution; }
    void setResolution(Resolution const& resolution) { m_resolution = resolution; }

private:
    using Cursor = char*;

    Cursor zeroToString(Cursor end) const;
    static Cursor integerToString(Cursor end, uint64_t value);
    static Cursor fixedPointIntegerToString(Cursor end, uint64_t value, uint8_t digits, uint8_t pointPosition);
    Cursor valueToString(Cursor end, double value, uint64_t count, int exponent) const;

    Resolution m_resolution;
    // Built from the end backwards; the last byte is the terminator.
    mutable std::array<char, 28> m_text{};
};

} // namespace Kestrune
