// The parameter translator and the accessors handlers read parameters with.
#include "ScpiTestSupport.h"
#include "native_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Parses one native command and hands back its parameters; the reference must agree.
struct Parsed {
    std::string text;
    short code = 0;
    unsigned short index = 0;
    strParam params[SCPI_MAX_PARAMS];
};

// Runs one line from the root of the command tree and keeps the code instead of asserting on it,
// so that callers can also test lines that must fail.
Parsed parse(const std::string& line)
{
    Parsed p;
    // SCPI_Parse takes a char**, so it runs over this copy and not over the caller's const line.
    p.text = line;
    SCPI_Matcher matcher;
    // The detailed table is needed for the error cases: SCPI_NativeTable itself reports every
    // parse failure as a syntax error, which would hide the codes the tests compare.
    SCPI_MatcherInit(&matcher, detailedNativeTable());
    char* cursor = &p.text[0];
    unsigned int suffixes[SCPI_MAX_SUFFIXES];
    unsigned char count = 0;
    p.code = SCPI_Parse(&matcher, &cursor, 1, &p.index, p.params, &count, suffixes);
    EXPECT_EQ(differencesOnMessage(detailedNativeTable(), line), "");
    return p;
}

// Calls the translator directly, without a header or the cutting of parameters around it. Blanks,
// an empty text and attributes that no command uses can thus be tested. The result means something
// only when the code is SCPI_OK.
strParam numeric(const char* text, const strSpecAttrNumericVal& attributes, short* code)
{
    strParam p{};
    *code = TranslateNumericValueParam(text, unsigned(strlen(text)), &attributes, &p);
    return p;
}

double toDouble(const strParam& p)
{
    // A failed accessor is reported by the EXPECT, which does not stop the test; the preset -1 is
    // then what the caller compares.
    double v = -1;
    EXPECT_EQ(SCPI_ParamToDouble(&p, &v), SCPI_OK);
    return v;
}

// The expected value is mantissa times ten to the exponent, with the sign kept apart. That is why
// -0 can still be told from 0.
struct NumberCase {
    const char* text;
    short code;
    uint64_t mantissa;
    int exponent;
    bool negative;
};

// Trailing zeros move from the mantissa into the exponent: -2.50 is 250E-2 and is stored as 25 and
// -1. Of 23 digits the first 19 stay and the other four only raise the exponent by 4. An exponent
// above 43 after this step is an overflow, so 10E43 fails as 1E44 does, while one below -43 gives
// zero without an error. What follows a complete number is read as a unit, hence the unit error
// for the 2 in #B102.
TEST(ScpiParams, NumbersKeepMantissaAndPowerOfTen)
{
    const NumberCase cases[] = {
        {"10", 0, 1, 1, false},
        {"1.5E3", 0, 15, 2, false},
        {"1000", 0, 1, 3, false},
        {"  -2.50  ", 0, 25, -1, true},
        {"+.5", 0, 5, -1, false},
        {"1.", 0, 1, 0, false},
        {"1 E3", 0, 1, 3, false},
        {"1.23456789012", 0, 123456789012ull, -11, false},
        {"1.2E-42", 0, 12, -43, false},
        {"0.000000000000000000000000000000000000000000012", 0, 0, 0, false}, // 12E-45
        {"12345678901234567890123", 0, 1234567890123456789ull, 4, false},
        {"#HFF", 0, 255, 0, false},
        {"#hff", 0, 255, 0, false},
        {"#Q17", 0, 15, 0, false},
        {"#B101", 0, 5, 0, false},
        {"#HA", 0, 1, 1, false},
        {"1E-44", 0, 0, 0, false},
        {"1E-99999999999", 0, 0, 0, false},
        {"-0", 0, 0, 0, true},
        {"1E44", SCPI_ERR_OVERFLOW, 0, 0, false},
        {"10E43", SCPI_ERR_OVERFLOW, 0, 0, false},
        {"1E99999999999", SCPI_ERR_OVERFLOW, 0, 0, false},
        {"#HFFFFFFFFFFFFFFFFF", SCPI_ERR_OVERFLOW, 0, 0, false},
        {"#B102", SCPI_ERR_INVALID_UNIT, 0, 0, false},
        {"#H", SCPI_ERR_NUMERIC_FORMAT, 0, 0, false},
        {"#X1", SCPI_ERR_NUMERIC_FORMAT, 0, 0, false},
        {"-", SCPI_ERR_NUMERIC_FORMAT, 0, 0, false},
        {".", SCPI_ERR_NUMERIC_FORMAT, 0, 0, false},
        {"1E", SCPI_ERR_NUMERIC_FORMAT, 0, 0, false},
        {"1E+", SCPI_ERR_NUMERIC_FORMAT, 0, 0, false},
        {"", SCPI_ERR_NUMERIC_FORMAT, 0, 0, false},
        {"E5", SCPI_ERR_NOT_NUMERIC, 0, 0, false},
        {"1.2.3", SCPI_ERR_INVALID_UNIT, 0, 0, false},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        short code = 0;
        const strParam p = numeric(c.text, sNoUnits, &code);
        ASSERT_EQ(code, c.code);
        if (code != SCPI_OK)
            continue;
        EXPECT_EQ(p.type, PARAM_NUMERIC);
        EXPECT_EQ(p.numeric.mantissa, c.mantissa);
        // The exponent is stored as a magnitude and a sign flag; they are joined here to compare
        // with the signed number in the table.
        EXPECT_EQ(p.numeric.exponentNegative ? -int(p.numeric.exponent) : int(p.numeric.exponent), c.exponent);
        EXPECT_EQ(p.numeric.negative, c.negative);
    }
}

TEST(ScpiParams, DoublesAreTheCorrectlyRoundedValueOfTheText)
{
    short code = 0;
    EXPECT_EQ(toDouble(numeric("10mV", sVolts, &code)), strtod("0.01", nullptr));
    EXPECT_EQ(toDouble(numeric("1 MOHM", sOhms, &code)), 1e6);
    EXPECT_EQ(toDouble(numeric("1 MA", sAmps, &code)), 1e-3);
    EXPECT_EQ(toDouble(numeric("-1.5E-3", sNoUnits, &code)), -1.5e-3);
    // Any decimal text of up to 19 digits reads as strtod reads it.
    std::mt19937_64 random(24);
    for (int i = 0; i < 20000; ++i) {
        // Nineteen digits are the most that fit a 64-bit mantissa whatever their values; longer
        // texts lose digits and need not agree with strtod.
        const unsigned digits = 1 + random() % 19;
        std::string text = random() % 2 ? "-" : "";
        // Zero puts the point before the first digit, as in .5; a value equal to digits is never
        // reached in the loop, so the text has no point.
        const unsigned point = random() % (digits + 1);
        for (unsigned d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += char('0' + random() % 10);
        }
        // The exponent runs from -20 to 20. Even with 19 digits before or after the point the
        // value stays well inside the limits of 43, so no text overflows or is cut to zero. The
        // cast must come before the subtraction, as the generator's type is unsigned and would
        // wrap.
        text += "E" + std::to_string(int(random() % 41) - 20);
        SCOPED_TRACE(text);
        const strParam p = numeric(text.c_str(), sNoUnits, &code);
        ASSERT_EQ(code, SCPI_OK);
        ASSERT_EQ(toDouble(p), strtod(text.c_str(), nullptr));
    }
}

struct UnitCase {
    const char* text;
    const strSpecAttrNumericVal* attributes;
    short code;
    enUnits unit;
    int power; // of the value 1
};

// The power of the prefix is added to that of the number, and the limits apply to the sum: 1E40
// MAV is 40 + 6 = 46 and overflows, 1E-40 NV is -40 - 9 = -49 and becomes zero but keeps its unit.
// A number without a suffix takes the unit of the attributes, kelvin for sTemp. DBM counts from a
// milliwatt, hence -3.
TEST(ScpiParams, UnitSuffixesShiftThePowerOfTen)
{
    const strSpecAttrNumericVal henries = {UNITS_HENRY, nullptr, 0};
    const strSpecAttrNumericVal watts = {UNITS_WATT, nullptr, 0};
    const strSpecAttrNumericVal decibels = {UNITS_DB_POWER, nullptr, 0};
    const UnitCase cases[] = {
        // A leading M is milli ...
        {"1MV", &sVolts, 0, UNITS_VOLT, -3},
        {"1 ma", &sAmps, 0, UNITS_AMPERE, -3},
        {"1 MW", &watts, 0, UNITS_WATT, -3},
        {"1 MS", &sSecs, 0, UNITS_SECOND, -3},
        {"1 MF", &sFarads, 0, UNITS_FARAD, -3},
        {"1 MH", &henries, 0, UNITS_HENRY, -3},
        // ... but mega for ohms and hertz, and MA before a unit is mega.
        {"1 MOHM", &sOhms, 0, UNITS_OHM, 6},
        {"1 MR", &sOhms, 0, UNITS_OHM, 6},
        {"1 MZ", &sOhms, 0, UNITS_OHM, 6},
        {"1 MHZ", &sHertz, 0, UNITS_HERTZ, 6},
        {"1 MAV", &sVolts, 0, UNITS_VOLT, 6},
        {"1 MAR", &sOhms, 0, UNITS_OHM, 6},
        {"1 MAHZ", &sHertz, 0, UNITS_HERTZ, 6},
        {"1 MAW", &watts, 0, UNITS_WATT, 6},
        {"1 m v", &sVolts, 0, UNITS_VOLT, -3},
        {"1 PF", &sFarads, 0, UNITS_FARAD, -12},
        {"1 GOHM", &sOhms, 0, UNITS_OHM, 9},
        {"1 DBM", &decibels, 0, UNITS_DB_POWER, -3},
        {"1 DBMW", &decibels, 0, UNITS_DB_POWER, -3},
        {"1", &sTemp, 0, UNITS_KELVIN, 0},
        {"1 C", &sTemp, 0, UNITS_CELSIUS, 0},
        {"1 F", &sTemp, 0, UNITS_FAHRENHEIT, 0},
        {"1 V", &sAmps, SCPI_ERR_INVALID_UNIT, UNITS_NONE, 0},
        {"1 F", &sVolts, SCPI_ERR_INVALID_UNIT, UNITS_NONE, 0},
        {"1 XV", &sVolts, SCPI_ERR_INVALID_UNIT, UNITS_NONE, 0},
        {"1 V", &sNoUnits, SCPI_ERR_INVALID_UNIT, UNITS_NONE, 0},
        {"1E40 MAV", &sVolts, SCPI_ERR_OVERFLOW, UNITS_NONE, 0},
        {"1E-40 NV", &sVolts, 0, UNITS_VOLT, 0}, // below 1E-43: 0
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.text);
        short code = 0;
        const strParam p = numeric(c.text, *c.attributes, &code);
        ASSERT_EQ(code, c.code);
        if (code != SCPI_OK)
            continue;
        enUnits unit = UNITS_END;
        EXPECT_EQ(SCPI_ParamUnits(&p, &unit), SCPI_OK);
        EXPECT_EQ(unit, c.unit);
        // A value cut to zero has no meaningful power, so only its unit is checked.
        if (p.numeric.mantissa != 0) {
            EXPECT_EQ(p.numeric.exponentNegative ? -int(p.numeric.exponent) : int(p.numeric.exponent), c.power);
        }
    }
}

// A number is rounded half away from zero first and is true unless that gives 0: 0.4 becomes 0 and
// is false, -0.5 becomes -1 and is true. A number with a unit is reported as no boolean, not as a
// unit error. An empty text is accepted only when the attributes carry a default.
TEST(ScpiParams, BooleansAreOnOffOrARoundedNumber)
{
    const strSpecAttrBoolean defaultTrue = {3};
    const struct {
        const char* text;
        const strSpecAttrBoolean* attributes;
        short code;
        bool value;
    } cases[] = {
        {"ON", &sBNoDef, 0, true},     {"on", &sBNoDef, 0, true},    {"1", &sBNoDef, 0, true},
        {"0.5", &sBNoDef, 0, true},    {"0.6", &sBNoDef, 0, true},   {"-1", &sBNoDef, 0, true},
        {"-0.5", &sBNoDef, 0, true},   {"OFF", &sBNoDef, 0, false},  {"Off", &sBNoDef, 0, false},
        {"0", &sBNoDef, 0, false},     {"0.4", &sBNoDef, 0, false},  {"-0.4", &sBNoDef, 0, false},
        {"", &defaultTrue, 0, true},   {"", &sBNoDef, SCPI_ERR_NOT_BOOLEAN, false},
        {"1 V", &sBNoDef, SCPI_ERR_NOT_BOOLEAN, false}, {"ONE", &sBNoDef, SCPI_ERR_NOT_BOOLEAN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        strParam p{};
        ASSERT_EQ(TranslateBooleanParam(c.text, unsigned(strlen(c.text)), c.attributes, &p), c.code);
        if (c.code != SCPI_OK)
            continue;
        // Starts as the opposite of the expected value, so an accessor that returns SCPI_OK
        // without writing fails the test.
        bool value = !c.value;
        EXPECT_EQ(SCPI_ParamToBool(&p, &value), SCPI_OK);
        EXPECT_EQ(value, c.value);
    }
}

// The quotes of FUNC belong to the choice text: either kind matches, but a bare VOLT does not.
// CURR:RANG also takes a number when no choice fits, and a failure there reports the number's own
// error, as 2.5 V does. TRIG:SOUR has no such way out, so TIMERS stays a syntax error.
TEST(ScpiParams, ChoicesGiveTheirIndexOrFallBackToANumber)
{
    const struct {
        const char* line;
        short code;
        enParamType type;
        // Counts the alternatives from 0 and is compared only for PARAM_CHAR_DATA.
        unsigned index;
    } cases[] = {
        {"FUNC 'VOLT'", 0, PARAM_CHAR_DATA, 0},
        {"FUNC \"volt:dc\"", 0, PARAM_CHAR_DATA, 0},
        {"FUNC \"VOLTAGE:AC\"", 0, PARAM_CHAR_DATA, 1},
        {"FUNC 'DIG'", 0, PARAM_CHAR_DATA, 8},
        {"FUNC 'TEMP:TC'", 0, PARAM_CHAR_DATA, 13},
        {"FUNC VOLT", SCPI_ERR_SYNTAX, PARAM_ABSENT, 0},
        {"CURR:RANG MAX", 0, PARAM_CHAR_DATA, 1},
        {"CURR:RANG minimum", 0, PARAM_CHAR_DATA, 0},
        {"CURR:RANG 2.5", 0, PARAM_NUMERIC, 0},
        {"CURR:RANG 2.5 V", SCPI_ERR_INVALID_UNIT, PARAM_ABSENT, 0},
        {"FREQ:ROUT:BNC:IMP 50R", 0, PARAM_CHAR_DATA, 0},
        {"SENS:ZERO? all", 0, PARAM_CHAR_DATA, 1},
        {"TRIG:SOUR TIM", 0, PARAM_CHAR_DATA, 8},
        {"TRIG:SOUR TIMERS", SCPI_ERR_SYNTAX, PARAM_ABSENT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Parsed p = parse(c.line);
        ASSERT_EQ(p.code, c.code);
        if (c.code != SCPI_OK)
            continue;
        EXPECT_EQ(p.params[0].type, c.type);
        unsigned char index = 99;
        if (c.type == PARAM_CHAR_DATA) {
            EXPECT_EQ(SCPI_ParamToCharDataItem(&p.params[0], &index), SCPI_OK);
            EXPECT_EQ(index, c.index);
        }
    }
}

// The place holder cannot be chosen but keeps its number, so DC is 1 and not 0. The 2 in the
// record is the default: an empty text selects AC. The accessor returns the whole list, place
// holder included.
TEST(ScpiParams, APlaceHolderAlternativeNeverMatchesAndDefaultsFillEmptyTexts)
{
    SCPI_KeywordIndex index;
    const strSpecParam record = {"~|DC|AC", 2, PARAM_ABSENT, nullptr, &index};
    unsigned int suffixes[SCPI_MAX_SUFFIXES];
    unsigned char count = 0;
    strParam p{};
    EXPECT_EQ(TranslateCharDataParam("~", 1, &record, &p, suffixes, &count), SCPI_ERR_SYNTAX);
    ASSERT_EQ(TranslateCharDataParam("dc", 2, &record, &p, suffixes, &count), SCPI_OK);
    EXPECT_EQ(p.charData.index, 1);
    ASSERT_EQ(TranslateCharDataParam("", 0, &record, &p, suffixes, &count), SCPI_OK);
    EXPECT_EQ(p.charData.index, 2);
    const char* choices = nullptr;
    EXPECT_EQ(SCPI_ParamToCharDataSequence(&p, &choices), SCPI_OK);
    EXPECT_STREQ(choices, "~|DC|AC");
}

TEST(ScpiParams, QuotedStringsCollapseDoubledQuotesWhenRead)
{
    const struct {
        const char* line;
        const char* value;
    } cases[] = {
        {"CAL:SER 'it''s'", "it's"},
        {"CAL:SER \"say \"\"hi\"\"\"", "say \"hi\""},
        {"CAL:SER \"it's\"", "it's"},
        {"CAL:SER ''", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Parsed p = parse(c.line);
        ASSERT_EQ(p.code, SCPI_OK);
        // The second read must give the same text and length as the first; collapsing the quotes
        // again would spoil a string that holds a doubled quote after the first pass.
        for (int read = 0; read < 2; ++read) {
            char* text = nullptr;
            unsigned short length = 0;
            char delimiter = 0;
            ASSERT_EQ(SCPI_ParamToString(&p.params[0], &text, &length, &delimiter), SCPI_OK);
            EXPECT_EQ(std::string(text, length), c.value);
            // CAL:SER and its blank take eight characters, so position 8 holds the opening quote.
            EXPECT_EQ(delimiter, c.line[8]);
        }
    }
    // The second quote ends the string after it, and the last one then opens another string that
    // never closes.
    EXPECT_EQ(parse("CAL:SER 'it's'").code, SCPI_ERR_UNMATCHED_QUOTE);
}

// After the # comes the number of length digits, then the length, then the data: #210 announces
// two digits and ten bytes. Separators, quotes and trailing blanks inside that length are data. #0
// has no length and takes the rest of the message, final blank included. Fewer bytes than
// announced, or a length that is no number, is a wrong type.
TEST(ScpiParams, BlocksAreOpaque)
{
    const struct {
        const char* line;
        short code;
        const char* data;
    } cases[] = {
        {"*PUD #15a;b,c", 0, "a;b,c"},
        {"*PUD #15'\"(),", 0, "'\"(),"},
        {"*PUD #13a  ", 0, "a  "},
        {"*PUD #0a;b ", 0, "a;b "},
        {"*PUD \"abc\"", 0, "abc"},
        {"*PUD #210abcdefghij", 0, "abcdefghij"},
        {"*PUD #15ab", SCPI_ERR_WRONG_TYPE, ""},
        {"*PUD #2x1", SCPI_ERR_WRONG_TYPE, ""},
        {"*PUD abc", SCPI_ERR_WRONG_TYPE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Parsed p = parse(c.line);
        ASSERT_EQ(p.code, c.code);
        if (c.code != SCPI_OK)
            continue;
        unsigned char* data = nullptr;
        unsigned short length = 0;
        ASSERT_EQ(SCPI_ParamToArbitraryBlock(&p.params[0], &data, &length), SCPI_OK);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), c.data);
    }
}

// An omitted parameter still holds its place, so in ",1" the number stays in params[1]. Handlers
// can therefore read by position and test for PARAM_ABSENT. A parameter of blanks alone counts as
// empty too.
TEST(ScpiParams, EmptyOptionalParametersAreLeftOut)
{
    Parsed p = parse("CONF:VOLT ,1");
    ASSERT_EQ(p.code, SCPI_OK);
    EXPECT_EQ(p.params[0].type, PARAM_ABSENT);
    EXPECT_EQ(p.params[1].type, PARAM_NUMERIC);
    p = parse("CONF:VOLT 1 , ");
    ASSERT_EQ(p.code, SCPI_OK);
    EXPECT_EQ(p.params[0].type, PARAM_NUMERIC);
    EXPECT_EQ(p.params[1].type, PARAM_ABSENT);
    p = parse("CAL:DATE 2020,1,1");
    ASSERT_EQ(p.code, SCPI_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.params[i].type, PARAM_UNQUOTED_STRING);
    // Parentheses hold their commas: one parameter, which is no number.
    EXPECT_EQ(parse("*ESE (1,2)").code, SCPI_ERR_NOT_NUMERIC);
}

// Fractions are cut towards zero, not rounded: 1.9 gives 1. The unsigned forms refuse a minus sign
// before cutting, so -0.5 is negative for them but 0 for the signed ones. The limits are those of
// 32 bits even where long is wider, and the signed range is symmetric: -2147483647 passes,
// -2147483648 overflows.
TEST(ScpiParams, IntegerAccessorsRefuseWhatDoesNotFit)
{
    const struct {
        const char* text;
        short unsignedCode;
        unsigned long unsignedValue;
        short signedCode;
        long signedValue;
    } cases[] = {
        {"16", 0, 16, 0, 16},
        {"1.9", 0, 1, 0, 1},
        {"5E-1", 0, 0, 0, 0},
        {"-16", SCPI_ERR_NEGATIVE, 0, 0, -16},
        {"-0.5", SCPI_ERR_NEGATIVE, 0, 0, 0},
        {"4294967295", 0, 4294967295ul, SCPI_ERR_OVERFLOW, 0},
        {"4294967296", SCPI_ERR_OVERFLOW, 0, SCPI_ERR_OVERFLOW, 0},
        {"42949672950E-1", 0, 4294967295ul, SCPI_ERR_OVERFLOW, 0},
        {"2147483647", 0, 2147483647ul, 0, 2147483647},
        {"-2147483647", SCPI_ERR_NEGATIVE, 0, 0, -2147483647},
        {"-2147483648", SCPI_ERR_NEGATIVE, 0, SCPI_ERR_OVERFLOW, 0},
        {"1E43", SCPI_ERR_OVERFLOW, 0, SCPI_ERR_OVERFLOW, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        short code = 0;
        const strParam p = numeric(c.text, sNoUnits, &code);
        ASSERT_EQ(code, SCPI_OK);
        unsigned long u = 7;
        unsigned int ui = 7;
        long l = 7;
        int i = 7;
        ASSERT_EQ(SCPI_ParamToUnsignedLong(&p, &u), c.unsignedCode);
        ASSERT_EQ(SCPI_ParamToUnsignedInt(&p, &ui), c.unsignedCode);
        ASSERT_EQ(SCPI_ParamToLong(&p, &l), c.signedCode);
        ASSERT_EQ(SCPI_ParamToInt(&p, &i), c.signedCode);
        if (c.unsignedCode == SCPI_OK) {
            EXPECT_EQ(u, c.unsignedValue);
            EXPECT_EQ(ui, c.unsignedValue);
        }
        if (c.signedCode == SCPI_OK) {
            EXPECT_EQ(l, c.signedValue);
            EXPECT_EQ(i, c.signedValue);
        }
    }
}

TEST(ScpiParams, ANegativeCountIsNotReadAsItsMagnitude)
{
    const Parsed p = parse("POW:AVER -16");
    ASSERT_EQ(p.code, SCPI_OK);
    ASSERT_EQ(p.params[0].type, PARAM_NUMERIC); // AUTO's numeric alternative
    unsigned int count = 7;
    EXPECT_EQ(SCPI_ParamToUnsignedInt(&p.params[0], &count), SCPI_ERR_NEGATIVE);
    // On an error the output keeps what the caller had in it, here the preset 7.
    EXPECT_EQ(count, 7u);
}

// Only the type is set, so each accessor has to check it before it reads any other field. The
// boolean accessor needs a parameter of another type, hence the switch to PARAM_NUMERIC further
// down.
TEST(ScpiParams, AccessorsRefuseOtherTypes)
{
    strParam p{};
    p.type = PARAM_BOOLEAN;
    double d = 0;
    unsigned long u = 0;
    long l = 0;
    enUnits unit = UNITS_NONE;
    unsigned char item = 0;
    char* text = nullptr;
    unsigned short length = 0;
    char delimiter = 0;
    unsigned char* data = nullptr;
    EXPECT_EQ(SCPI_ParamToDouble(&p, &d), SCPI_ERR_WRONG_TYPE);
    EXPECT_EQ(SCPI_ParamToUnsignedLong(&p, &u), SCPI_ERR_WRONG_TYPE);
    EXPECT_EQ(SCPI_ParamToLong(&p, &l), SCPI_ERR_WRONG_TYPE);
    EXPECT_EQ(SCPI_ParamUnits(&p, &unit), SCPI_ERR_WRONG_TYPE);
    EXPECT_EQ(SCPI_ParamToCharDataItem(&p, &item), SCPI_ERR_WRONG_TYPE);
    EXPECT_EQ(SCPI_ParamToString(&p, &text, &length, &delimiter), SCPI_ERR_WRONG_TYPE);
    EXPECT_EQ(SCPI_ParamToArbitraryBlock(&p, &data, &length), SCPI_ERR_WRONG_TYPE);
    bool b = false;
    p.type = PARAM_NUMERIC;
    EXPECT_EQ(SCPI_ParamToBool(&p, &b), SCPI_ERR_WRONG_TYPE);

    short code = 0;
    // Both the number and its power of ten are negative here, stored as 15 and -4, so the flags
    // show the two signs together.
    p = numeric("-1.5E-3", sNoUnits, &code);
    enParamType type = PARAM_ABSENT;
    unsigned char flags = 0;
    EXPECT_EQ(SCPI_ParamType(&p, &type, &flags), SCPI_OK);
    EXPECT_EQ(type, PARAM_NUMERIC);
    EXPECT_EQ(flags, 3);
}

// 0.49999999999999994 is the largest double below 0.5; adding 0.5 and cutting would give 1, since
// the sum itself rounds up to 1.0. Values beyond int must be limited before the conversion, which
// is undefined for them. The lowest int is written as a difference because 2147483648 is no int
// literal.
TEST(ScpiParams, RoundingIsHalfAwayFromZeroAndSaturates)
{
    const struct {
        double value;
        int rounded;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {0.49999999999999994, 0}, {-0.5, -1},
                 {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(SCPI_Round(c.value), c.rounded) << c.value;
}

} // namespace
