#ifndef SCPI_TYPES_H
#define SCPI_TYPES_H

// Types shared by the SCPI matcher, the parameter translator and the command
// tables of the three languages.

#include <cstdint>

// Internal error codes the parser returns; the error tables of each language
// turn them into what the remote user sees (native SCPI number in brackets).
enum : short {
    SCPI_OK = 0,
    SCPI_END_OF_MESSAGE = -32758,        // no command left in the line, never reported
    SCPI_ERR_SYNTAX = -32668,            // -102
    SCPI_ERR_WRONG_TYPE = -32660,        // -104 wrong type of parameter
    SCPI_ERR_NOT_NUMERIC = -32664,       // -104
    SCPI_ERR_NOT_BOOLEAN = -32643,       // -104
    SCPI_ERR_PARAM_COUNT = -32659,       // -115
    SCPI_ERR_NUMERIC_FORMAT = -32658,    // -120
    SCPI_ERR_NEGATIVE = -32649,          // -120
    SCPI_ERR_OVERFLOW = -32661,          // -120
    SCPI_ERR_SUFFIX = -32656,            // -130 numeric suffix beyond 32 bits
    SCPI_ERR_TOO_MANY_SUFFIXES = -32655, // -131
    SCPI_ERR_INVALID_UNIT = -32654,      // -131
    SCPI_ERR_UNMATCHED_QUOTE = -32653,   // -150
    SCPI_ERR_NOT_QUOTED = -32645,        // -150
    SCPI_ERR_NOT_UNQUOTED = -32644,      // -150
    SCPI_ERR_UNMATCHED_BRACKET = -32652, // -171
};

enum enParamType : uint32_t {
    PARAM_ABSENT = 0,
    PARAM_NUMERIC = 1,
    PARAM_BOOLEAN = 2,
    PARAM_CHAR_DATA = 3,
    PARAM_QUOTED_STRING = 4,
    PARAM_UNQUOTED_STRING = 5,
    PARAM_BLOCK = 6,
};

enum enUnits : uint32_t {
    UNITS_NONE = 0,
    UNITS_VOLT = 1,
    UNITS_AMPERE = 2,
    UNITS_OHM = 3,
    UNITS_WATT = 4,
    UNITS_DB_POWER = 5,
    UNITS_JOULE = 6,
    UNITS_FARAD = 7,
    UNITS_HENRY = 8,
    UNITS_HERTZ = 9,
    UNITS_SECOND = 10,
    UNITS_KELVIN = 11,
    UNITS_CELSIUS = 12,
    UNITS_FAHRENHEIT = 13,
    UNITS_END = 14, // ends a list of allowed units
};

enum { SCPI_MAX_PARAMS = 9, SCPI_MAX_SUFFIXES = 10, SCPI_NO_DEFAULT = 255 };

struct SCPI_KeywordIndex;

// Attributes of a numeric slot.
struct strSpecAttrNumericVal {
    enUnits defaultUnit;
    const enUnits* otherUnits; // ended by UNITS_END, or null
    signed char defaultPower;  // applied when no suffix is given
};

// Attributes of a boolean slot: bit 0 an empty text takes a default, bit 1 that default.
struct strSpecAttrBoolean {
    unsigned char flags;
};

// Attributes of a character-data slot.
struct strSpecParam {
    const char* choices;         // alternatives in keyword notation joined by '|'
    unsigned int defaultIndex;   // taken for an empty text; SCPI_NO_DEFAULT = none
    enParamType alternativeType; // what an unmatched text is read as; PARAM_ABSENT = fail
    const void* alternativeAttributes;
    SCPI_KeywordIndex* index;    // built from the choices on first use, shared by records
};

struct strSpecSlot {
    unsigned char optional; // bit 0: may be omitted
    enParamType type;
    const void* attributes;
};

// The parameter slots of one command; they end at the first absent slot.
struct strSpecCommand {
    strSpecSlot slots[SCPI_MAX_PARAMS];
};

// A number as read from the text: mantissa x 10^(+-exponent), negated when negative.
struct strAttrNumericVal {
    uint64_t mantissa;
    enUnits unit;
    unsigned char exponent; // magnitude, at most 43
    bool negative;
    bool exponentNegative;
};

// One parsed parameter.
struct strParam {
    enParamType type;
    union {
        strAttrNumericVal numeric;
        unsigned char boolean;
        struct {
            unsigned char index;
            const char* choices;
        } charData;
        struct {
            char* text;            // after the opening quote for quoted strings
            unsigned short length;
            char delimiter;        // the quote, or 0 for an unquoted string
            bool doubledQuotes;    // a doubled delimiter is still in the text
        } string;
        struct {
            unsigned char* data;
            unsigned short length;
        } block;
    };
};

#endif
