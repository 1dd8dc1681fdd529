#pragma once

#include "MeasurementStatus.h"

#include <cstdint>

namespace Kestrune {

// The record types of the reading store. A run holds records of one type;
// the codes are also written into record files.
enum RECORD_TYPE : uint16_t {
    SINGLE = 0,
    TIMESTAMPED_SINGLE = 1,
    DUAL = 2,
    TIMESTAMPED_DUAL = 3,
    TRIPLE = 4,
    TIMESTAMPED_TRIPLE = 5,
    QUAD = 6,
    TIMESTAMPED_QUAD = 7,
    BULK_16 = 8,
    TIMESTAMPED_BULK_16 = 9,
    BULK_AC_16 = 10,
    BULK_32 = 11,
    TIMESTAMPED_BULK_32 = 12,
    BULK_AC_32 = 13,
};

// The fields a read can take from a record; the values are the reading
// sources the remote side asks for.
enum READING_FIELD : unsigned {
    PRIMARY_FIELD = 1,
    SECONDARY_FIELD = 2,
    FRONT_FIELD = 3,
    REAR_FIELD = 4,
    TIMESTAMP_FIELD = 5,
};

// Records are stored little-endian without gaps, exactly as these structs lay
// them out on the little-endian targets.
#pragma pack(push, 1)

struct SINGLE_MEASUREMENT
{
    double value;
    uint8_t rangeIndex;
};

// The inguard's 32-bit time-stamp word padded to the size of a reading field.
struct TIMESTAMP
{
    uint32_t word;
    uint8_t zero[5];
};

struct TIMESTAMPED_SINGLE_MEASUREMENT
{
    SINGLE_MEASUREMENT primary;
    TIMESTAMP timestamp;
};

struct DUAL_MEASUREMENT
{
    SINGLE_MEASUREMENT primary;
    SINGLE_MEASUREMENT secondary;
};

struct TIMESTAMPED_DUAL_MEASUREMENT
{
    SINGLE_MEASUREMENT primary;
    SINGLE_MEASUREMENT secondary;
    TIMESTAMP timestamp;
};

struct TRIPLE_MEASUREMENT
{
    SINGLE_MEASUREMENT primary;
    SINGLE_MEASUREMENT front;
    SINGLE_MEASUREMENT rear;
};

struct TIMESTAMPED_TRIPLE_MEASUREMENT
{
    SINGLE_MEASUREMENT primary;
    SINGLE_MEASUREMENT front;
    SINGLE_MEASUREMENT rear;
    TIMESTAMP timestamp;
};

struct QUAD_MEASUREMENT
{
    SINGLE_MEASUREMENT primary;
    SINGLE_MEASUREMENT secondary;
    SINGLE_MEASUREMENT front;
    SINGLE_MEASUREMENT rear;
};

struct TIMESTAMPED_QUAD_MEASUREMENT
{
    SINGLE_MEASUREMENT primary;
    SINGLE_MEASUREMENT secondary;
    SINGLE_MEASUREMENT front;
    SINGLE_MEASUREMENT rear;
    TIMESTAMP timestamp;
};

#pragma pack(pop)

// The values one reading record is built from; a record type takes the
// fields it has and leaves the others.
struct RECORD_FIELDS
{
    SINGLE_MEASUREMENT primary{MeasurementStatus::scpiNan(), 0};
    SINGLE_MEASUREMENT secondary{MeasurementStatus::scpiNan(), 0};
    SINGLE_MEASUREMENT front{MeasurementStatus::scpiNan(), 0};
    SINGLE_MEASUREMENT rear{MeasurementStatus::scpiNan(), 0};
    uint32_t timestampWord = 0;
};

namespace records {

constexpr unsigned RECORD_TYPE_COUNT = 14;

bool isValidType(unsigned type);
// Reading records (types 0 to 7) are built from fields; the others are raw
// inguard items stored as received.
bool isReadingRecord(RECORD_TYPE type);
// The reading-record type with these parts.
RECORD_TYPE readingRecordType(bool hasSecondary, bool isScan, bool isTimestamped);

// Bytes per record or raw item; 0 for a code outside the table.
unsigned itemSize(unsigned type);
bool hasField(RECORD_TYPE type, READING_FIELD field);

// Builds a reading record at out; fields the type lacks are left out.
void write(uint8_t* out, RECORD_TYPE type, RECORD_FIELDS const& fields);
// The fields of a reading record; those its type lacks are "no reading".
RECORD_FIELDS readFields(uint8_t const* record, RECORD_TYPE type);
// The reading-record type that has the fields of both.
RECORD_TYPE widerReadingType(RECORD_TYPE first, RECORD_TYPE second);
// A reading field's value; a raw item's count is multiplied by scale.
double readValue(uint8_t const* record, RECORD_TYPE type, READING_FIELD field, double scale);
uint32_t readTimestampWord(uint8_t const* record, RECORD_TYPE type);

// Seconds since the start of the run: bits 28 to 0 count in units of
// 10^(e - 8) s, e being bits 31 to 29.
double timestampToSeconds(uint32_t word);
uint8_t timestampExponent(uint32_t word);

} // namespace records

} // namespace Kestrune
