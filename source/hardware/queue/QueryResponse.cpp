#include "queue/QueryResponse.h"

#include "MathHelpers.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Kestrune {

namespace {

// The power-of-ten table ends here; a wider scale would print wrong digits.
constexpr int LARGEST_SCALE = 37;
// A count must stay below 2^64 to be held as an integer; a value whose count
// would not is written with the resolution's places, at most the 17 digits
// that a double holds.
constexpr double COUNT_LIMIT = 18446744073709551616.0;
constexpr int SIGNIFICANT_DIGITS = 17;
// Keeps the zero text inside the buffer.
constexpr unsigned MOST_ZERO_PLACES = 19;

std::string scientific(double value, int digits)
{
    char text[320];
    const int length = std::snprintf(text, sizeof(text), "%+.*E", digits, value);
    return std::string(text, std::size_t(std::clamp(length, 0, int(sizeof(text)) - 1)));
}

// The quotient as the item, saturated at the item's limits; a reserved
// reading, or a quotient that is no number, gives the largest item.
template <typename Item>
Item toItem(double value, double scale)
{
    constexpr Item largest = std::numeric_limits<Item>::max();
    constexpr Item lowest = std::numeric_limits<Item>::lowest();
    if (!MeasurementStatus::isNotInfinite(value))
        return largest;
    const double quotient = std::round(value / scale);
    if (std::isnan(quotient) || quotient >= double(largest))
        return largest;
    if (quotient <= double(lowest))
        return lowest;
    return Item(quotient);
}

template <typename Bits, typename Item>
std::array<uint8_t, sizeof(Item)> toBytes(Item item, bool littleEndian)
{
    static_assert(sizeof(Bits) == sizeof(Item), "one bit pattern per item");
    Bits bits;
    std::memcpy(&bits, &item, sizeof(bits));
    std::array<uint8_t, sizeof(Item)> bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t position = littleEndian ? i : bytes.size() - 1 - i;
        bytes[position] = uint8_t(bits >> (8 * i));
    }
    return bytes;
}

} // namespace

std::string QueryResponse::toNR3(double value, uint8_t digits)
{
    const MeasurementStatus status(value);
    if (!status.isValid())
        return status.translateToRemoteString();
    std::string text = scientific(value, digits);
    // Exponents below 10 have one digit.
    const std::size_t exponent = text.find('E') + 2;
    if (exponent + 1 < text.size() && text[exponent] == '0')
        text.erase(exponent, 1);
    return text;
}

std::string QueryResponse::toNR3(double value) const
{
    const MeasurementStatus status(value);
    if (!status.isValid())
        return status.translateToRemoteString();

    const int scale = std::clamp(
        int(m_resolution.decimalPlaces()) - NumericUnit::asExponent(m_resolution.unitPrefix()),
        -LARGEST_SCALE, LARGEST_SCALE);
    // Dividing by an exact power of ten rounds once, where multiplying by an
    // inexact reciprocal would not.
    const double scaled = scale < 0 ? std::fabs(value) / MathHelpers::powerOfTen(int8_t(-scale))
                                    : std::fabs(value) * MathHelpers::powerOfTen(int8_t(scale));
    if (0.5 + scaled >= COUNT_LIMIT)
        return toNR3(value, uint8_t(std::min(int(m_resolution.decimalPlaces()), SIGNIFICANT_DIGITS - 1)));
    const uint64_t count = uint64_t(0.5 + scaled);

    Cursor end = m_text.data() + m_text.size() - 1;
    *end = '\0';
    if (count == 0)
        return std::string(zeroToString(end), end);
    const int exponent = int(digitsInInteger(count)) - 1 - scale;
    return std::string(valueToString(end, value, count, exponent), end);
}

std::string QueryResponse::toScientific(double value)
{
    return scientific(value, 7);
}

std::array<uint8_t, 2> QueryResponse::to16Bit(double value, double scale, bool littleEndian)
{
    return toBytes<uint16_t>(toItem<int16_t>(value, scale), littleEndian);
}

std::array<uint8_t, 4> QueryResponse::to32Bit(double value, double scale, bool littleEndian)
{
    return toBytes<uint32_t>(toItem<int32_t>(value, scale), littleEndian);
}

std::array<uint8_t, 4> QueryResponse::toSReal(double value, double scale, bool littleEndian)
{
    return toBytes<uint32_t>(toItem<float>(value, scale), littleEndian);
}

std::array<uint8_t, 8> QueryResponse::toDReal(double value, double scale, bool littleEndian)
{
    return toBytes<uint64_t>(toItem<double>(value, scale), littleEndian);
}

unsigned QueryResponse::digitsInInteger(uint64_t value)
{
    unsigned digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

QueryResponse::Cursor QueryResponse::zeroToString(Cursor end) const
{
    static const char exponent[] = "E+0";
    end -= sizeof(exponent) - 1;
    std::memcpy(end, exponent, sizeof(exponent) - 1);
    const unsigned places = std::clamp(unsigned(m_resolution.decimalPlaces()), 1u, MOST_ZERO_PLACES);
    end -= places;
    std::memset(end, '0', places);
    *--end = '.';
    *--end = '0';
    *--end = '+';
    return end;
}

QueryResponse::Cursor QueryResponse::integerToString(Cursor end, uint64_t value)
{
    do {
        *--end = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

QueryResponse::Cursor QueryResponse::fixedPointIntegerToString(
    Cursor end, uint64_t value, uint8_t digits, uint8_t pointPosition)
{
    // A point with nothing after it gets one zero.
    if (digits <= pointPosition) {
        *--end = '0';
        *--end = '.';
    }
    for (unsigned written = 0; written < digits; ++written) {
        if (written != 0 && written == unsigned(digits - pointPosition))
            *--end = '.';
        *--end = char('0' + value % 10);
        value /= 10;
    }
    return end;
}

QueryResponse::Cursor QueryResponse::valueToString(Cursor end, double value, uint64_t count, int exponent) const
{
    end = integerToString(end, uint64_t(std::abs(exponent)));
    *--end = exponent < 0 ? '-' : '+';
    *--end = 'E';
    end = fixedPointIntegerToString(end, count, uint8_t(digitsInInteger(count)), 1);
    *--end = value < 0.0 ? '-' : '+';
    return end;
}

} // namespace Kestrune
