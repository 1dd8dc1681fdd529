/*
 * Translates the text after a command's header into typed strParam values and converts those to C
 * types on request. SCPI_ScanParam finds where one parameter ends; SCPI_CommandLength uses it to
 * cut commands, and TranslateParameters uses it to give each slot its text, which translateByType
 * passes to the translator for the slot's type. Numbers are held as a decimal mantissa and
 * exponent, not as a double, until a SCPI_ParamTo function converts them. String and block values
 * are pointers into the command text, not copies, so that text has to stay in place while they are
 * used.
 */
#include "scpi_params.h"

#include "scpi_keyword_index.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const enUnits eAltDegCAndF[] = {UNITS_CELSIUS, UNITS_FAHRENHEIT, UNITS_END};

constexpr int MAX_EXPONENT = 43;
// The cap keeps the exponent loop in TranslateNumber from overflowing and still lies far beyond
// MAX_EXPONENT.
constexpr int64_t EXPONENT_DIGITS_LIMIT = 1000000; // exponent digits saturate here

struct UnitSuffix {
    const char* suffix;
    enUnits unit;
    signed char power;
};

// A leading M is milli for most units but mega for ohms and hertz; MA before
// a unit is always mega.
const UnitSuffix sSpecUnits[] = {
    {"NV", UNITS_VOLT, -9},       {"UV", UNITS_VOLT, -6},        {"MV", UNITS_VOLT, -3},
    {"V", UNITS_VOLT, 0},         {"KV", UNITS_VOLT, 3},         {"MAV", UNITS_VOLT, 6},
    {"NA", UNITS_AMPERE, -9},     {"UA", UNITS_AMPERE, -6},      {"MA", UNITS_AMPERE, -3},
    {"A", UNITS_AMPERE, 0},       {"UR", UNITS_OHM, -6},         {"UOHM", UNITS_OHM, -6},
    {"UZ", UNITS_OHM, -6},        {"R", UNITS_OHM, 0},           {"OHM", UNITS_OHM, 0},
    {"Z", UNITS_OHM, 0},          {"KR", UNITS_OHM, 3},          {"KOHM", UNITS_OHM, 3},
    {"KZ", UNITS_OHM, 3},         {"MR", UNITS_OHM, 6},          {"MAR", UNITS_OHM, 6},
    {"MOHM", UNITS_OHM, 6},       {"MAOHM", UNITS_OHM, 6},       {"MZ", UNITS_OHM, 6},
    {"GR", UNITS_OHM, 9},         {"GOHM", UNITS_OHM, 9},        {"GZ", UNITS_OHM, 9},
    {"NW", UNITS_WATT, -9},       {"UW", UNITS_WATT, -6},        {"MW", UNITS_WATT, -3},
    {"W", UNITS_WATT, 0},         {"KW", UNITS_WATT, 3},         {"MAW", UNITS_WATT, 6},
    {"GW", UNITS_WATT, 9},        {"DBNW", UNITS_DB_POWER, -9},  {"DBUW", UNITS_DB_POWER, -6},
    {"DBM", UNITS_DB_POWER, -3},  {"DBMW", UNITS_DB_POWER, -3},  {"DBW", UNITS_DB_POWER, 0},
    {"UJ", UNITS_JOULE, -6},      {"MJ", UNITS_JOULE, -3},       {"J", UNITS_JOULE, 0},
    {"KJ", UNITS_JOULE, 3},       {"PF", UNITS_FARAD, -12},      {"NF", UNITS_FARAD, -9},
    {"UF", UNITS_FARAD, -6},      {"MF", UNITS_FARAD, -3},       {"UH", UNITS_HENRY, -6},
    {"MH", UNITS_HENRY, -3},      {"H", UNITS_HENRY, 0},         {"HZ", UNITS_HERTZ, 0},
    {"KHZ", UNITS_HERTZ, 3},      {"MHZ", UNITS_HERTZ, 6},       {"MAHZ", UNITS_HERTZ, 6},
    {"GHZ", UNITS_HERTZ, 9},      {"PS", UNITS_SECOND, -12},     {"NS", UNITS_SECOND, -9},
    {"US", UNITS_SECOND, -6},     {"MS", UNITS_SECOND, -3},      {"S", UNITS_SECOND, 0},
    {"K", UNITS_KELVIN, 0},       {"C", UNITS_CELSIUS, 0},       {"F", UNITS_FAHRENHEIT, 0},
};
static_assert(sizeof(sSpecUnits) / sizeof(sSpecUnits[0]) == 63, "the unit table has 63 rows");

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char toUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }

// Only the text is raised to upper case, so word must be given in capitals. Both must end
// together: neither O nor ONE passes for ON.
bool equalsWord(const char* text, unsigned length, const char* word)
{
    unsigned i = 0;
    for (; i < length && word[i]; ++i) {
        if (toUpper(text[i]) != word[i])
            return false;
    }
    return i == length && !word[i];
}

unsigned skipBlanks(const char* text, unsigned length, unsigned pos)
{
    while (pos < length && SCPI_IsWhitespace(text[pos]))
        ++pos;
    return pos;
}

// Where the data of a block that starts at `pos` end: "#0" runs to the end,
// "#" d and d digits give the byte count. `pos` when no block starts there.
// The text ends at `length` or at a NUL byte.
unsigned blockDataEnd(const char* text, unsigned length, unsigned pos)
{
    // Testing for '#' before reading the next character keeps that read inside the text when pos
    // stands on the NUL and length is UINT_MAX.
    if (pos + 1 >= length || text[pos] != '#')
        return pos;
    const char d = text[pos + 1];
    unsigned i = pos + 2;
    if (d == '0') {
        while (i < length && text[i])
            ++i;
        return i;
    }
    if (d < '1' || d > '9')
        return pos;
    uint64_t count = 0;
    // For "#15hello" at position 0, d is 1, the one digit gives count 5, and the result is 8, just
    // after the o.
    for (unsigned n = d - '0'; n > 0; --n, ++i) {
        if (i >= length || !isDigit(text[i]))
            return pos;
        count = count * 10 + unsigned(text[i] - '0');
    }
    for (; count > 0 && i < length && text[i]; --count)
        ++i;
    return i;
}

void setZero(strAttrNumericVal* value)
{
    value->mantissa = 0;
    value->exponent = 0;
    value->exponentNegative = false;
}

// Applies a power of ten to a translated number: beyond 43 is an overflow,
// below -43 the value is 0.
short applyExponent(strAttrNumericVal* value, int64_t exponent)
{
    // Zero is settled first, so 0E99 is 0 and not an overflow. The sign is left alone.
    if (value->mantissa == 0) {
        setZero(value);
        return SCPI_OK;
    }
    if (exponent > MAX_EXPONENT)
        return SCPI_ERR_OVERFLOW;
    if (exponent < -MAX_EXPONENT) {
        setZero(value);
        return SCPI_OK;
    }
    value->exponentNegative = exponent < 0;
    value->exponent = static_cast<unsigned char>(exponent < 0 ? -exponent : exponent);
    return SCPI_OK;
}

// The attributes pointer is cast by type alone, so a table row must pair each type with its own
// attribute structure. TranslateCharDataParam comes back here for a record's alternative type.
short translateByType(enParamType type, const void* attributes, char* text, unsigned length,
                      strParam* param, unsigned int* suffixes, unsigned char* suffixCount,
                      SCPI_ChoiceMatcher matchChoice)
{
    switch (type) {
    case PARAM_NUMERIC:
        return TranslateNumericValueParam(text, length, static_cast<const strSpecAttrNumericVal*>(attributes),
                                          param);
    case PARAM_BOOLEAN:
        return TranslateBooleanParam(text, length, static_cast<const strSpecAttrBoolean*>(attributes), param);
    case PARAM_CHAR_DATA:
        return TranslateCharDataParam(text, length, static_cast<const strSpecParam*>(attributes), param,
                                      suffixes, suffixCount, matchChoice);
    case PARAM_QUOTED_STRING:
    case PARAM_UNQUOTED_STRING:
        return TranslateStringParam(text, length, type, param);
    case PARAM_BLOCK:
        return TranslateArbitaryBlockParam(text, length, param);
    default:
        return SCPI_ERR_WRONG_TYPE;
    }
}

// The magnitude of a number truncated to an integer, or false beyond `limit`.
bool integerMagnitude(const strAttrNumericVal& value, uint64_t limit, uint64_t* magnitude)
{
    uint64_t v = value.mantissa;
    // Dividing drops the fraction: 2.9 is held as 29 with exponent -1 and gives 2. In the other
    // direction the test before each multiplication keeps v within limit, so it cannot wrap.
    for (unsigned e = value.exponent; e > 0 && v != 0; --e) {
        if (value.exponentNegative) {
            v /= 10;
        } else {
            if (v > limit / 10)
                return false;
            v *= 10;
        }
    }
    if (v > limit)
        return false;
    *magnitude = v;
    return true;
}

} // namespace

// No row of the unit table has UNITS_NONE, so with these attributes TranslateUnits refuses
// whatever follows the number.
const strSpecAttrNumericVal sNoUnits = {UNITS_NONE, nullptr, 0};
const strSpecAttrNumericVal sVolts = {UNITS_VOLT, nullptr, 0};
const strSpecAttrNumericVal sAmps = {UNITS_AMPERE, nullptr, 0};
const strSpecAttrNumericVal sOhms = {UNITS_OHM, nullptr, 0};
const strSpecAttrNumericVal sFarads = {UNITS_FARAD, nullptr, 0};
const strSpecAttrNumericVal sHertz = {UNITS_HERTZ, nullptr, 0};
const strSpecAttrNumericVal sSecs = {UNITS_SECOND, nullptr, 0};
// Kelvin when no unit is written. C and F are accepted too and stored as written, with no
// conversion.
const strSpecAttrNumericVal sTemp = {UNITS_KELVIN, eAltDegCAndF, 0};
const strSpecAttrBoolean sBNoDef = {0};

// Finds one parameter from pos: start lies after leading blanks, stop on the separator or the end
// of the text, end before trailing blanks. Quotes hide commas, semicolons and brackets; brackets
// hide only commas. Errors are flagged rather than returned, so callers that only measure can
// still use stop.
void SCPI_ScanParam(const char* text, unsigned length, unsigned pos, SCPI_ParamScan* scan)
{
    pos = skipBlanks(text, length, pos);
    scan->start = pos;
    const unsigned dataEnd = blockDataEnd(text, length, pos);
    char quote = 0;
    int depth = 0;
    bool bracketError = false;
    // Scanning begins after any block data, so a comma, semicolon or quote among those bytes is
    // not taken for syntax.
    unsigned i = dataEnd;
    for (; i < length && text[i]; ++i) {
        const char c = text[i];
        // A doubled quote closes the quoted text and at once reopens it, which leaves the state
        // right without a special case.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0)
                bracketError = true;
            else
                --depth;
        } else if (c == ';' || (c == ',' && depth == 0)) {
            break;
        }
    }
    scan->stop = i;
    scan->openQuote = quote != 0;
    scan->bracketError = bracketError || depth > 0;
    unsigned end = i;
    // Stopping at dataEnd keeps blanks that belong to block data.
    while (end > dataEnd && SCPI_IsWhitespace(text[end - 1]))
        --end;
    scan->end = end;
}

// Returns the offset of the ';' or NUL that ends the command, so DISP "a;b";*RST gives 10. After
// the header the parameters are scanned one by one, because block data are recognised only at a
// parameter's start.
unsigned SCPI_CommandLength(const char* line)
{
    // The header runs to the first blank; quoted text may hide a ';' there too.
    unsigned i = 0;
    char quote = 0;
    for (; line[i]; ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            return i;
        } else if (SCPI_IsWhitespace(c)) {
            break;
        }
    }
    while (line[i]) {
        SCPI_ParamScan scan;
        SCPI_ScanParam(line, UINT_MAX, i, &scan);
        if (line[scan.stop] != ',')
            return scan.stop;
        i = scan.stop + 1;
    }
    return i;
}

// The number of parameters is not checked here: text beyond the last slot is ignored, so
// MatchesParamsCount has to pass first, as it does in SCPI_TryCandidate.
short TranslateParameters(const strSpecCommand* spec, char* text, unsigned length, strParam* params,
                          unsigned int* suffixes, unsigned char* suffixCount,
                          SCPI_ChoiceMatcher matchChoice, unsigned* failedSlot)
{
    // All entries are cleared first, so slots the command does not have read as absent and no type
    // remains from a candidate tried before.
    for (unsigned i = 0; i < SCPI_MAX_PARAMS; ++i)
        params[i].type = PARAM_ABSENT;
    unsigned pos = 0;
    bool textLeft = true;
    for (unsigned slot = 0; slot < SCPI_MAX_PARAMS && spec->slots[slot].type != PARAM_ABSENT; ++slot) {
        const strSpecSlot& spot = spec->slots[slot];
        // With no text left the slot gets an empty range at the end, which lets a translator with
        // a default still supply it.
        unsigned start = length;
        unsigned end = length;
        short code = SCPI_OK;
        if (textLeft) {
            SCPI_ParamScan scan;
            SCPI_ScanParam(text, length, pos, &scan);
            start = scan.start;
            end = scan.end;
            if (scan.openQuote)
                code = SCPI_ERR_UNMATCHED_QUOTE;
            else if (scan.bracketError)
                code = SCPI_ERR_UNMATCHED_BRACKET;
            // After a final comma pos equals length and textLeft stays true, so the next scan
            // yields an empty parameter.
            if (scan.stop < length && text[scan.stop] == ',')
                pos = scan.stop + 1;
            else
                textLeft = false;
        }
        if (code == SCPI_OK)
            code = translateByType(spot.type, spot.attributes, text + start, end - start, &params[slot],
                                   suffixes, suffixCount, matchChoice);
        if (code != SCPI_OK) {
            // Reached with empty text when the translator has no default for it. Boolean and
            // character data slots with a default succeed above and are filled instead.
            if (start == end && (spot.optional & 1)) {
                params[slot].type = PARAM_ABSENT; // an empty optional parameter is left out
                continue;
            }
            if (failedSlot)
                *failedSlot = slot;
            return code;
        }
    }
    return SCPI_OK;
}

// Reads a number as a mantissa times a power of ten, with trailing zeros moved to the exponent:
// 1.50E3 collects 150 with exponent 1 and ends as 15 with exponent 2. end is left after any
// trailing blanks, where a unit may start, and is not written when the format is wrong.
short TranslateNumber(const char* text, unsigned length, strAttrNumericVal* value, unsigned* end)
{
    value->unit = UNITS_NONE;
    value->negative = false;
    setZero(value);
    unsigned i = skipBlanks(text, length, 0);
    uint64_t mantissa = 0;
    int64_t exponent = 0;
    if (i < length && text[i] == '#') {
        unsigned base = 0;
        if (i + 1 < length) {
            const char letter = toUpper(text[i + 1]);
            base = letter == 'H' ? 16 : letter == 'Q' ? 8 : letter == 'B' ? 2 : 0;
        }
        if (base == 0)
            return SCPI_ERR_NUMERIC_FORMAT;
        i += 2;
        unsigned digits = 0;
        for (; i < length; ++i, ++digits) {
            const char c = toUpper(text[i]);
            const unsigned digit = isDigit(c) ? unsigned(c - '0') : (c >= 'A' && c <= 'F') ? unsigned(c - 'A' + 10) : 99;
            if (digit >= base)
                break;
            // A base other than ten cannot spill digits into the decimal exponent as the branch
            // below does, so a value over 64 bits is refused.
            if (mantissa > (UINT64_MAX - digit) / base)
                return SCPI_ERR_OVERFLOW;
            mantissa = mantissa * base + digit;
        }
        if (digits == 0)
            return SCPI_ERR_NUMERIC_FORMAT;
    } else {
        if (i < length && (text[i] == '+' || text[i] == '-'))
            value->negative = text[i++] == '-';
        bool anyDigit = false;
        for (; i < length && isDigit(text[i]); ++i) {
            anyDigit = true;
            const unsigned digit = unsigned(text[i] - '0');
            if (mantissa <= (UINT64_MAX - digit) / 10)
                mantissa = mantissa * 10 + digit;
            else
                ++exponent; // a digit beyond the mantissa's room still counts
        }
        if (i < length && text[i] == '.') {
            for (++i; i < length && isDigit(text[i]); ++i) {
                anyDigit = true;
                const unsigned digit = unsigned(text[i] - '0');
                // Each fraction digit taken lowers the exponent by one. A digit the mantissa has
                // no room for is dropped, since it only affects precision.
                if (mantissa <= (UINT64_MAX - digit) / 10) {
                    mantissa = mantissa * 10 + digit;
                    --exponent;
                }
            }
        }
        if (!anyDigit)
            return SCPI_ERR_NUMERIC_FORMAT;
        // Blanks may stand before the E, as in 1 E3. No unit in the table begins with E, so the
        // letter cannot be the start of one.
        i = skipBlanks(text, length, i);
        if (i < length && toUpper(text[i]) == 'E') {
            ++i;
            bool negative = false;
            if (i < length && (text[i] == '+' || text[i] == '-'))
                negative = text[i++] == '-';
            int64_t digits = 0;
            bool anyExponentDigit = false;
            for (; i < length && isDigit(text[i]); ++i) {
                anyExponentDigit = true;
                digits = std::min<int64_t>(digits * 10 + (text[i] - '0'), EXPONENT_DIGITS_LIMIT);
            }
            if (!anyExponentDigit)
                return SCPI_ERR_NUMERIC_FORMAT;
            exponent += negative ? -digits : digits;
        }
    }
    i = skipBlanks(text, length, i);
    *end = i;
    // Short mantissas let more numbers take the exact path in SCPI_ParamToDouble. The exponent
    // limit applies after this step: 10E43 becomes 1 with exponent 44 and overflows.
    while (mantissa != 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    value->mantissa = mantissa;
    return applyExponent(value, exponent);
}

short TranslateUnits(const char* text, unsigned length, const strSpecAttrNumericVal* attributes,
                     enUnits* unit, signed char* power)
{
    for (const UnitSuffix& row : sSpecUnits) {
        unsigned i = 0;
        const char* s = row.suffix;
        // Blanks are skipped before each letter, so "m V" matches MV. A row fits only if text and
        // suffix run out together, so the row V does not accept VA.
        for (;; ++i) {
            i = skipBlanks(text, length, i);
            if (i == length || !*s || toUpper(text[i]) != *s)
                break;
            ++s;
        }
        if (i != length || *s)
            continue;
        bool allowed = row.unit == attributes->defaultUnit;
        for (const enUnits* other = attributes->otherUnits; !allowed && other && *other != UNITS_END; ++other)
            allowed = *other == row.unit;
        // Each spelling stands in one row only, so a unit the attributes do not admit ends the
        // search at once.
        if (!allowed)
            return SCPI_ERR_INVALID_UNIT;
        *unit = row.unit;
        *power = row.power;
        return SCPI_OK;
    }
    return SCPI_ERR_INVALID_UNIT;
}

// For 2.5 kV on a volt slot the number is 25 with exponent -1, the suffix adds 3, and the stored
// exponent is 2. param is written only on success.
short TranslateNumericValueParam(const char* text, unsigned length,
                                 const strSpecAttrNumericVal* attributes, strParam* param)
{
    const unsigned first = skipBlanks(text, length, 0);
    if (first == length)
        return SCPI_ERR_NUMERIC_FORMAT;
    const char c = text[first];
    if (!isDigit(c) && c != '+' && c != '-' && c != '.' && c != '#')
        return SCPI_ERR_NOT_NUMERIC;
    strAttrNumericVal value;
    unsigned end = 0;
    short code = TranslateNumber(text, length, &value, &end);
    if (code != SCPI_OK)
        return code;
    enUnits unit = attributes->defaultUnit;
    signed char power = attributes->defaultPower;
    if (end < length) {
        code = TranslateUnits(text + end, length - end, attributes, &unit, &power);
        if (code != SCPI_OK)
            return code;
    }
    // The limits are checked again because the power shifts the exponent: 1E42 with kV reaches 45
    // and overflows.
    code = applyExponent(&value, (value.exponentNegative ? -int64_t(value.exponent) : value.exponent) + power);
    if (code != SCPI_OK)
        return code;
    value.unit = unit;
    param->type = PARAM_NUMERIC;
    param->numeric = value;
    return SCPI_OK;
}

// In flags, bit 0 says that an empty parameter has a default and bit 1 is that default, so 3 means
// on and 1 means off. Besides ON and OFF a number is taken, rounded first: 0.4 is off, 0.5 and -2
// are on.
short TranslateBooleanParam(const char* text, unsigned length, const strSpecAttrBoolean* attributes,
                            strParam* param)
{
    unsigned start = skipBlanks(text, length, 0);
    while (length > start && SCPI_IsWhitespace(text[length - 1]))
        --length;
    text += start;
    length -= start;
    unsigned char value = 0;
    if (length == 0) {
        if (!(attributes->flags & 1))
            return SCPI_ERR_NOT_BOOLEAN;
        value = (attributes->flags >> 1) & 1;
    } else if (equalsWord(text, length, "ON")) {
        value = 1;
    } else if (!equalsWord(text, length, "OFF")) {
        strAttrNumericVal number;
        unsigned end = 0;
        if (TranslateNumber(text, length, &number, &end) != SCPI_OK || end != length)
            return SCPI_ERR_NOT_BOOLEAN;
        strParam numeric;
        numeric.type = PARAM_NUMERIC;
        numeric.numeric = number;
        double v = 0;
        SCPI_ParamToDouble(&numeric, &v);
        value = SCPI_Round(v) != 0;
    }
    param->type = PARAM_BOOLEAN;
    param->boolean = value;
    return SCPI_OK;
}

// The text is tried as a choice first and as the alternative type second. A suffix error is
// returned at once, because the word did match a choice and only its suffixes were at fault.
short TranslateCharDataParam(const char* text, unsigned length, const strSpecParam* record,
                             strParam* param, unsigned int* suffixes, unsigned char* suffixCount,
                             SCPI_ChoiceMatcher matchChoice)
{
    if (length == 0) {
        if (record->defaultIndex == SCPI_NO_DEFAULT)
            return SCPI_ERR_SYNTAX;
        param->type = PARAM_CHAR_DATA;
        param->charData.index = static_cast<unsigned char>(record->defaultIndex);
        param->charData.choices = record->choices;
        return SCPI_OK;
    }
    unsigned char index = 0;
    short code = matchChoice(record, text, length, &index, suffixes, suffixCount);
    if (code == SCPI_OK) {
        param->type = PARAM_CHAR_DATA;
        param->charData.index = index;
        param->charData.choices = record->choices;
        return SCPI_OK;
    }
    if (code != SCPI_ERR_SYNTAX || record->alternativeType == PARAM_ABSENT)
        return code;
    code = translateByType(record->alternativeType, record->alternativeAttributes, const_cast<char*>(text),
                           length, param, suffixes, suffixCount, matchChoice);
    // A word that is no choice stays a syntax error, whatever else the slot takes.
    return code != SCPI_OK && isLetter(text[0]) ? short(SCPI_ERR_SYNTAX) : code;
}

// Stores a pointer and a length that leave out the quotes; no NUL is added. The length is narrowed
// to 16 bits, which is enough for commands from SCPI_NextCommand, since longer ones are refused
// there.
short TranslateStringParam(char* text, unsigned length, enParamType type, strParam* param)
{
    if (type == PARAM_UNQUOTED_STRING) {
        if (length == 0)
            return SCPI_ERR_NOT_UNQUOTED;
        param->type = PARAM_UNQUOTED_STRING;
        param->string.text = text;
        param->string.length = static_cast<unsigned short>(length);
        param->string.delimiter = 0;
        param->string.doubledQuotes = false;
        return SCPI_OK;
    }
    if (length == 0 || (text[0] != '"' && text[0] != '\''))
        return SCPI_ERR_NOT_QUOTED;
    const char quote = text[0];
    if (length < 2 || text[length - 1] != quote)
        return SCPI_ERR_UNMATCHED_QUOTE;
    bool doubled = false;
    for (unsigned i = 1; i + 1 < length; ++i) {
        if (text[i] != quote)
            continue;
        // The test i + 2 >= length keeps the closing quote from counting as the second half of a
        // pair: "a"" is unmatched, while "a""b" is accepted.
        if (i + 2 >= length || text[i + 1] != quote)
            return SCPI_ERR_UNMATCHED_QUOTE;
        doubled = true;
        ++i;
    }
    param->type = PARAM_QUOTED_STRING;
    param->string.text = text + 1;
    param->string.length = static_cast<unsigned short>(length - 2);
    param->string.delimiter = quote;
    param->string.doubledQuotes = doubled;
    return SCPI_OK;
}

// Accepts text in double quotes, "#0" with the rest as data, or '#' and a digit d followed by d
// count digits. "#15hello" gives start 3 and count 5.
short TranslateArbitaryBlockParam(char* text, unsigned length, strParam* param)
{
    if (length < 2)
        return SCPI_ERR_WRONG_TYPE;
    unsigned start = 0;
    uint64_t count = 0;
    if (text[0] == '"') {
        if (text[length - 1] != '"')
            return SCPI_ERR_WRONG_TYPE;
        start = 1;
        count = length - 2;
    } else if (text[0] == '#' && text[1] == '0') {
        start = 2;
        count = length - 2;
    } else if (text[0] == '#' && text[1] >= '1' && text[1] <= '9') {
        const unsigned digits = unsigned(text[1] - '0');
        if (length < 2 + digits)
            return SCPI_ERR_WRONG_TYPE;
        for (unsigned i = 2; i < 2 + digits; ++i) {
            if (!isDigit(text[i]))
                return SCPI_ERR_WRONG_TYPE;
            count = count * 10 + unsigned(text[i] - '0');
        }
        start = 2 + digits;
        if (count > UINT32_MAX || count > length - start)
            return SCPI_ERR_WRONG_TYPE;
    } else {
        return SCPI_ERR_WRONG_TYPE;
    }
    if (count > USHRT_MAX)
        return SCPI_ERR_WRONG_TYPE;
    param->type = PARAM_BLOCK;
    param->block.data = reinterpret_cast<unsigned char*>(text + start);
    param->block.length = static_cast<unsigned short>(count);
    return SCPI_OK;
}

// Walks the text through the choice index as ParseSingleCommand does with a header, but takes the
// first candidate only. Suffixes are appended behind those already in the list, and on failure
// neither suffixes nor index is changed.
short SCPI_MatchChoice(const strSpecParam* record, const char* text, unsigned length,
                       unsigned char* index, unsigned int* suffixes, unsigned char* suffixCount)
{
    SCPI_IndexBuildChoices(record->index, record->choices);
    SCPI_IndexWalk walk;
    SCPI_IndexStart(&walk);
    for (unsigned i = 0; i < length && walk.count > 0; ++i)
        SCPI_IndexStep(record->index, &walk, static_cast<unsigned char>(text[i]));
    SCPI_IndexFinish(record->index, &walk);
    SCPI_IndexCandidates candidates;
    SCPI_IndexCandidatesBegin(&candidates, record->index, &walk);
    unsigned short entry = 0;
    const SCPI_IndexState* state = nullptr;
    if (!SCPI_IndexCandidatesNext(&candidates, &entry, &state))
        return SCPI_ERR_SYNTAX;
    if (state->suffixOverflow)
        return SCPI_ERR_SUFFIX;
    if (*suffixCount + state->suffixCount > SCPI_MAX_SUFFIXES)
        return SCPI_ERR_TOO_MANY_SUFFIXES;
    for (unsigned i = 0; i < state->suffixCount; ++i)
        suffixes[(*suffixCount)++] = state->suffixes[i];
    *index = static_cast<unsigned char>(entry);
    return SCPI_OK;
}

// Bit 0 of flags is the sign of the number and bit 1 the sign of its exponent; types other than
// numeric give 0.
short SCPI_ParamType(const strParam* param, enParamType* type, unsigned char* flags)
{
    *type = param->type;
    *flags = 0;
    if (param->type == PARAM_NUMERIC)
        *flags = (param->numeric.negative ? 1 : 0) | (param->numeric.exponentNegative ? 2 : 0);
    return SCPI_OK;
}

short SCPI_ParamUnits(const strParam* param, enUnits* units)
{
    if (param->type != PARAM_NUMERIC)
        return SCPI_ERR_WRONG_TYPE;
    *units = param->numeric.unit;
    return SCPI_OK;
}

short SCPI_ParamToDouble(const strParam* param, double* value)
{
    if (param->type != PARAM_NUMERIC)
        return SCPI_ERR_WRONG_TYPE;
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const strAttrNumericVal& n = param->numeric;
    double v = 0;
    // Doubles hold integers up to 2^53 and powers of ten up to 10^22 exactly. Negative exponents
    // divide, because 10^-1 has no exact double: 25 with exponent -1 is 25 / 10 = 2.5.
    if (n.mantissa <= (uint64_t(1) << 53) && n.exponent <= 22) {
        // Both operands are exact, so the one rounding is the correct one.
        v = n.exponentNegative ? double(n.mantissa) / powers[n.exponent] : double(n.mantissa) * powers[n.exponent];
    } else {
        char digits[48];
        // The text has no decimal point, so strtod does not depend on the locale's choice of one.
        // Twenty mantissa digits, the e, a sign and the exponent fit well within 48 bytes.
        snprintf(digits, sizeof digits, "%llue%s%u", static_cast<unsigned long long>(n.mantissa),
                 n.exponentNegative ? "-" : "", unsigned(n.exponent));
        v = strtod(digits, nullptr);
    }
    *value = n.negative ? -v : v;
    return SCPI_OK;
}

short SCPI_ParamToUnsignedLong(const strParam* param, unsigned long* value)
{
    if (param->type != PARAM_NUMERIC)
        return SCPI_ERR_WRONG_TYPE;
    // The sign is judged before truncation, so -0.5 is refused although it would truncate to 0,
    // while -0 passes.
    if (param->numeric.negative && param->numeric.mantissa != 0)
        return SCPI_ERR_NEGATIVE;
    uint64_t magnitude = 0;
    // The limit is 32 bits even where unsigned long is wider, which is why SCPI_ParamToUnsignedInt
    // can narrow the result.
    if (!integerMagnitude(param->numeric, UINT32_MAX, &magnitude))
        return SCPI_ERR_OVERFLOW;
    *value = static_cast<unsigned long>(magnitude);
    return SCPI_OK;
}

short SCPI_ParamToUnsignedInt(const strParam* param, unsigned int* value)
{
    unsigned long v = 0;
    const short code = SCPI_ParamToUnsignedLong(param, &v);
    if (code == SCPI_OK)
        *value = static_cast<unsigned int>(v);
    return code;
}

short SCPI_ParamToLong(const strParam* param, long* value)
{
    if (param->type != PARAM_NUMERIC)
        return SCPI_ERR_WRONG_TYPE;
    uint64_t magnitude = 0;
    // One limit serves both signs, so magnitudes run to 2147483647 and the negation below cannot
    // overflow.
    if (!integerMagnitude(param->numeric, INT32_MAX, &magnitude))
        return SCPI_ERR_OVERFLOW;
    *value = param->numeric.negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
    return SCPI_OK;
}

short SCPI_ParamToInt(const strParam* param, int* value)
{
    long v = 0;
    const short code = SCPI_ParamToLong(param, &v);
    if (code == SCPI_OK)
        *value = static_cast<int>(v);
    return code;
}

short SCPI_ParamToBool(const strParam* param, bool* value)
{
    if (param->type != PARAM_BOOLEAN)
        return SCPI_ERR_WRONG_TYPE;
    *value = param->boolean != 0;
    return SCPI_OK;
}

short SCPI_ParamToCharDataItem(const strParam* param, unsigned char* index)
{
    if (param->type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    *index = param->charData.index;
    return SCPI_OK;
}

short SCPI_ParamToCharDataSequence(const strParam* param, const char** choices)
{
    if (param->type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    *choices = param->charData.choices;
    return SCPI_OK;
}

// Undoubles quotes in place and only when asked: a""b with length 4 becomes a"b with length 3.
// This rewrites both the command text and the param, which is why param is not const.
short SCPI_ParamToString(strParam* param, char** text, unsigned short* length, char* delimiter)
{
    if (param->type != PARAM_QUOTED_STRING && param->type != PARAM_UNQUOTED_STRING)
        return SCPI_ERR_WRONG_TYPE;
    auto& s = param->string;
    if (s.doubledQuotes) {
        unsigned out = 0;
        for (unsigned i = 0; i < s.length; ++i, ++out) {
            s.text[out] = s.text[i];
            if (s.text[i] == s.delimiter)
                ++i; // keep one of the pair
        }
        s.length = static_cast<unsigned short>(out);
        // Cleared so that a second call does not collapse quotes that are now real content.
        s.doubledQuotes = false;
    }
    *text = s.text;
    *length = s.length;
    *delimiter = s.delimiter;
    return SCPI_OK;
}

short SCPI_ParamToArbitraryBlock(const strParam* param, unsigned char** data, unsigned short* length)
{
    if (param->type != PARAM_BLOCK)
        return SCPI_ERR_WRONG_TYPE;
    *data = param->block.data;
    *length = param->block.length;
    return SCPI_OK;
}

// NaN gives 0, 2.5 gives 3 and -2.5 gives -3. Values beyond int, infinities included, are clamped
// before the cast, since converting them would be undefined.
int SCPI_Round(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value); // half away from zero
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}
