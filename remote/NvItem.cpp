/*
 * Holds the values of the store's items and turns them into text and back. Setters go through
 * store, which shifts the current value into the previous one, while copy goes through copyTo,
 * which overwrites only the target set. scan parses the form that print writes and hands the
 * result to the item's own setter, so loading a current value shifts the old one too. Nothing here
 * locks, so callers must serialise access to an item.
 */
#include "NvItem.h"

#include "NvFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nv {

Item::Item(NV_ITEM id, const char* name, NV_GROUP group)
    : m_id(id)
    , m_name(name)
    , m_group(group)
{
}

IntItem::IntItem(NV_ITEM id, const char* name, NV_GROUP group, int defaultValue, int minimum, int maximum)
    : Item(id, name, group)
    , m_default(defaultValue)
    , m_current(defaultValue)
    , m_previous(defaultValue)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
}

int IntItem::getInt(NV_SET set) const
{
    return set == CURRENT ? m_current : set == PREVIOUS ? m_previous : m_default;
}

bool IntItem::setInt(int value, NV_SET set)
{
    // No range check happens here; m_minimum and m_maximum apply only to text read by scan.
    store(m_current, m_previous, value, set);
    return true;
}

double IntItem::getDouble(NV_SET set) const
{
    return getInt(set);
}

bool IntItem::setDouble(double value, NV_SET set)
{
    // Casting NaN or an out-of-range double to int is undefined, so both are dealt with before the
    // cast. The cast drops the fraction: 2.9 gives 2, while 3e9 is clamped to 2147483647.
    if (std::isnan(value))
        value = 0.0;
    return setInt(static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX))), set);
}

void IntItem::flipValue()
{
    // A second flip restores the first state; the default flag is not touched.
    std::swap(m_current, m_previous);
}

std::string IntItem::print(NV_SET set) const
{
    return std::to_string(getInt(set));
}

bool IntItem::scan(const char* text, NV_SET set)
{
    int value = 0;
    if (std::sscanf(text, "%d", &value) != 1)
        return false;
    // An out-of-range number is reported and replaced by the default, but the result is still that
    // of setInt, because the text did hold a value.
    if (value < m_minimum || value > m_maximum) {
        noteFault(OUT_OF_RANGE_ERROR, "Non-volatile store: " + std::string(getName()) + " " + std::to_string(value)
                                          + " is out of range; " + std::to_string(m_default) + " in use");
        value = m_default;
    }
    return setInt(value, set);
}

void IntItem::copy(NV_SET from, NV_SET to)
{
    copyTo(m_current, m_previous, getInt(from), to);
}

NV_BINARY_BLOCK makeBlock(const char* data, unsigned int length)
{
    NV_BINARY_BLOCK block;
    // Longer data is cut to BLOCK_SIZE. With length 0 the data pointer is not read.
    block.length = std::min(length, BLOCK_SIZE);
    if (block.length > 0)
        std::memcpy(block.data, data, block.length);
    return block;
}

BinaryBlockItem::BinaryBlockItem(NV_ITEM id, const char* name, NV_GROUP group, const char* defaultText)
    : Item(id, name, group)
{
    setDefault(defaultText);
}

// Overwrites the current and previous values as well, so it must run before values are loaded.
void BinaryBlockItem::setDefault(const std::string& text)
{
    m_default = makeBlock(text.data(), static_cast<unsigned int>(text.size()));
    m_current = m_default;
    m_previous = m_default;
}

const NV_BINARY_BLOCK* BinaryBlockItem::getBinaryBlock(NV_SET set) const
{
    return set == CURRENT ? &m_current : set == PREVIOUS ? &m_previous : &m_default;
}

bool BinaryBlockItem::setBinaryBlock(const NV_BINARY_BLOCK* block, NV_SET set)
{
    if (block == nullptr || (set != CURRENT && set != PREVIOUS))
        return false;
    // makeBlock copies the bytes first, so block may point at this item's own m_previous, which
    // store overwrites before it sets the current value.
    store(m_current, m_previous, makeBlock(reinterpret_cast<const char*>(block->data), block->length), set);
    return true;
}

void BinaryBlockItem::flipValue()
{
    std::swap(m_current, m_previous);
}

// Printable bytes other than the quote and the backslash stand for
// themselves; every other byte is a backslash and three octal digits.
std::string BinaryBlockItem::print(NV_SET set) const
{
    const NV_BINARY_BLOCK* block = getBinaryBlock(set);
    std::string text = "\"";
    for (unsigned int i = 0; i < block->length; ++i) {
        const unsigned char byte = block->data[i];
        if (byte >= 32 && byte <= 126 && byte != '"' && byte != '\\') {
            text += char(byte);
        } else {
            // Always three digits, so a digit that follows is not taken into the escape: a quote
            // (34) becomes \042. The buffer holds these four characters and the terminator.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            text += escape;
        }
    }
    return text + "\"";
}

namespace {

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

} // namespace

bool BinaryBlockItem::scan(const char* text, NV_SET set)
{
    NV_BINARY_BLOCK block;
    const char* p = std::strchr(text, '"');
    if (p == nullptr) {
        // Text without an opening quote still replaces the set's value, with the unfilled block,
        // before false is returned.
        setBinaryBlock(&block, set);
        return false;
    }
    for (++p; *p != '\0' && *p != '"' && block.length < BLOCK_SIZE; ++p) {
        // The tests run left to right and stop at the terminator, so they never read past the
        // text. \101 gives 64 + 0 + 1 = 65; a backslash without three octal digits is kept as a
        // plain byte.
        if (p[0] == '\\' && isOctal(p[1]) && isOctal(p[2]) && isOctal(p[3])) {
            block.data[block.length++] =
                static_cast<unsigned char>(((p[1] - '0') << 6) | ((p[2] - '0') << 3) | (p[3] - '0'));
            p += 3;
        } else {
            block.data[block.length++] = static_cast<unsigned char>(*p);
        }
    }
    return setBinaryBlock(&block, set);
}

void BinaryBlockItem::copy(NV_SET from, NV_SET to)
{
    copyTo(m_current, m_previous, *getBinaryBlock(from), to);
}

TimestampItem::TimestampItem(NV_ITEM id, const char* name, NV_GROUP group)
    : Item(id, name, group)
{
}

DATE TimestampItem::getTimestamp(NV_SET set) const
{
    return set == PREVIOUS ? m_previous : m_current;
}

bool TimestampItem::setTimestamp(const DATE& value, NV_SET set)
{
    store(m_current, m_previous, value, set);
    return true;
}

void TimestampItem::flipValue()
{
    std::swap(m_current, m_previous);
}

std::string TimestampItem::print(NV_SET set) const
{
    const DATE date = getTimestamp(set);
    char text[40];
    std::snprintf(text, sizeof text, "%d/%d/%d %02d:%02d:%02d", date.month, date.day, date.year + 1900, date.hour,
                  date.minute, date.second);
    return text;
}

bool TimestampItem::scan(const char* text, NV_SET set)
{
    DATE date;
    int year = 0;
    // The year is read into an int because the field holds only an offset from 1900: 2024 is kept
    // as 124, and print adds 1900 again.
    if (std::sscanf(text, "%hhu/%hhu/%d %hhu:%hhu:%hhu", &date.month, &date.day, &year, &date.hour, &date.minute,
                    &date.second) != 6)
        return false;
    // Dates past 2037 are kept at the last year the field holds.
    date.year = static_cast<unsigned char>(year < 1900 ? 0 : year >= 2038 ? 255 : year - 1900);
    return setTimestamp(date, set);
}

void TimestampItem::copy(NV_SET from, NV_SET to)
{
    // A timestamp stores no default, so any other source set copies a fresh DATE().
    copyTo(m_current, m_previous, from == CURRENT || from == PREVIOUS ? getTimestamp(from) : DATE(), to);
}

} // namespace nv
