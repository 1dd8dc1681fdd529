#include "queue/MeasurementRecords.h"

#include "MathHelpers.h"

#include <cstddef>
#include <cstring>

namespace Kestrune {
namespace records {

namespace {

static_assert(sizeof(SINGLE_MEASUREMENT) == 9 && sizeof(TIMESTAMP) == 9, "reading fields are 9 bytes");
static_assert(sizeof(double) == 8, "readings are IEEE-754 doubles");

// How the primary field of a record is held.
enum ENCODING : uint8_t { NO_VALUE, READING, RAW_16, RAW_32 };

constexpr int NONE = -1;

struct LAYOUT
{
    uint8_t size;
    ENCODING primaryEncoding;
    // Offsets by READING_FIELD - 1: primary, secondary, front, rear, time stamp.
    int offsets[5];
};

#define READING_LAYOUT(Struct, secondary, front, rear, timestamp) \
    { sizeof(Struct), READING, { offsetof(Struct, primary), secondary, front, rear, timestamp } }

const LAYOUT s_layouts[RECORD_TYPE_COUNT] = {
    {sizeof(SINGLE_MEASUREMENT), READING, {0, NONE, NONE, NONE, NONE}},
    READING_LAYOUT(TIMESTAMPED_SINGLE_MEASUREMENT, NONE, NONE, NONE,
        offsetof(TIMESTAMPED_SINGLE_MEASUREMENT, timestamp)),
    READING_LAYOUT(DUAL_MEASUREMENT, offsetof(DUAL_MEASUREMENT, secondary), NONE, NONE, NONE),
    READING_LAYOUT(TIMESTAMPED_DUAL_MEASUREMENT, offsetof(TIMESTAMPED_DUAL_MEASUREMENT, secondary), NONE, NONE,
        offsetof(TIMESTAMPED_DUAL_MEASUREMENT, timestamp)),
    READING_LAYOUT(TRIPLE_MEASUREMENT, NONE, offsetof(TRIPLE_MEASUREMENT, front), offsetof(TRIPLE_MEASUREMENT, rear),
        NONE),
    READING_LAYOUT(TIMESTAMPED_TRIPLE_MEASUREMENT, NONE, offsetof(TIMESTAMPED_TRIPLE_MEASUREMENT, front),
        offsetof(TIMESTAMPED_TRIPLE_MEASUREMENT, rear), offsetof(TIMESTAMPED_TRIPLE_MEASUREMENT, timestamp)),
    READING_LAYOUT(QUAD_MEASUREMENT, offsetof(QUAD_MEASUREMENT, secondary), offsetof(QUAD_MEASUREMENT, front),
        offsetof(QUAD_MEASUREMENT, rear), NONE),
    READING_LAYOUT(TIMESTAMPED_QUAD_MEASUREMENT, offsetof(TIMESTAMPED_QUAD_MEASUREMENT, secondary),
        offsetof(TIMESTAMPED_QUAD_MEASUREMENT, front), offsetof(TIMESTAMPED_QUAD_MEASUREMENT, rear),
        offsetof(TIMESTAMPED_QUAD_MEASUREMENT, timestamp)),
    {2, RAW_16, {0, NONE, NONE, NONE, NONE}},
    {6, RAW_16, {0, NONE, NONE, NONE, 2}},
    {12, NO_VALUE, {NONE, NONE, NONE, NONE, NONE}},
    {4, RAW_32, {0, NONE, NONE, NONE, NONE}},
    {8, RAW_32, {0, NONE, NONE, NONE, 4}},
    {20, NO_VALUE, {NONE, NONE, NONE, NONE, NONE}},
};

#undef READING_LAYOUT

int offsetOf(RECORD_TYPE type, READING_FIELD field)
{
    return s_layouts[type].offsets[field - PRIMARY_FIELD];
}

template <typename T>
T load(uint8_t const* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

} // namespace

bool isValidType(unsigned type)
{
    return type < RECORD_TYPE_COUNT;
}

bool isReadingRecord(RECORD_TYPE type)
{
    return type <= TIMESTAMPED_QUAD;
}

RECORD_TYPE readingRecordType(bool hasSecondary, bool isScan, bool isTimestamped)
{
    // The codes 0 to 7 are these three bits.
    return RECORD_TYPE((isScan ? 4 : 0) | (hasSecondary ? 2 : 0) | (isTimestamped ? 1 : 0));
}

unsigned itemSize(unsigned type)
{
    return isValidType(type) ? s_layouts[type].size : 0;
}

bool hasField(RECORD_TYPE type, READING_FIELD field)
{
    return isValidType(type) && field >= PRIMARY_FIELD && field <= TIMESTAMP_FIELD && offsetOf(type, field) != NONE;
}

void write(uint8_t* out, RECORD_TYPE type, RECORD_FIELDS const& fields)
{
    SINGLE_MEASUREMENT const* values[] = {&fields.primary, &fields.secondary, &fields.front, &fields.rear};
    for (unsigned field = PRIMARY_FIELD; field < TIMESTAMP_FIELD; ++field) {
        const int offset = offsetOf(type, READING_FIELD(field));
        if (offset != NONE)
            std::memcpy(out + offset, values[field - PRIMARY_FIELD], sizeof(SINGLE_MEASUREMENT));
    }
    const int offset = offsetOf(type, TIMESTAMP_FIELD);
    if (offset != NONE) {
        const TIMESTAMP timestamp = {fields.timestampWord, {0, 0, 0, 0, 0}};
        std::memcpy(out + offset, &timestamp, sizeof(timestamp));
    }
}

RECORD_FIELDS readFields(uint8_t const* record, RECORD_TYPE type)
{
    RECORD_FIELDS fields;
    SINGLE_MEASUREMENT* values[] = {&fields.primary, &fields.secondary, &fields.front, &fields.rear};
    for (unsigned field = PRIMARY_FIELD; field < TIMESTAMP_FIELD; ++field) {
        const int offset = offsetOf(type, READING_FIELD(field));
        if (offset != NONE)
            std::memcpy(values[field - PRIMARY_FIELD], record + offset, sizeof(SINGLE_MEASUREMENT));
    }
    if (offsetOf(type, TIMESTAMP_FIELD) != NONE)
        fields.timestampWord = readTimestampWord(record, type);
    return fields;
}

RECORD_TYPE widerReadingType(RECORD_TYPE first, RECORD_TYPE second)
{
    // The reading-record codes are their parts' bits.
    return RECORD_TYPE(first | second);
}

double readValue(uint8_t const* record, RECORD_TYPE type, READING_FIELD field, double scale)
{
    uint8_t const* bytes = record + offsetOf(type, field);
    if (field != PRIMARY_FIELD)
        return load<double>(bytes);
    switch (s_layouts[type].primaryEncoding) {
    case RAW_16:
        return double(load<int16_t>(bytes)) * scale;
    case RAW_32:
        return double(load<int32_t>(bytes)) * scale;
    default:
        return load<double>(bytes);
    }
}

uint32_t readTimestampWord(uint8_t const* record, RECORD_TYPE type)
{
    return load<uint32_t>(record + offsetOf(type, TIMESTAMP_FIELD));
}

uint8_t timestampExponent(uint32_t word)
{
    return uint8_t(word >> 29);
}

double timestampToSeconds(uint32_t word)
{
    const uint32_t count = word & 0x1FFFFFFFu;
    return double(count) * MathHelpers::powerOfTen(int8_t(timestampExponent(word) - 8));
}

} // namespace records
} // namespace Kestrune
