// The typed reads handlers make of their parameters.
#include "parser_extract.h"
#include "scpi_params.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds parameters one at a time and hands them to the typed readers, which return 0 or a
// negative code that tells why the value was refused. The number helper runs real text through the
// translator, while boolean and choice fill in the fields by hand. Destinations start with a
// marker value, so the tests also see that a refusal leaves them untouched.
strParam number(const char* text)
{
    strParam p{};
    // ASSERT_EQ needs a function returning void, so a text that fails to translate is reported and
    // the test runs on.
    EXPECT_EQ(TranslateNumericValueParam(text, unsigned(std::strlen(text)), &sNoUnits, &p), SCPI_OK) << text;
    return p;
}

strParam boolean(bool on)
{
    strParam p{};
    p.type = PARAM_BOOLEAN;
    p.boolean = on ? 1 : 0;
    return p;
}

strParam choice(unsigned char index)
{
    strParam p{};
    p.type = PARAM_CHAR_DATA;
    // Only the position is set, not the word, as the readers under test go by position.
    p.charData.index = index;
    return p;
}

TEST(ParserExtract, WholeNumbersAreReadOrRefusedWithTheReason)
{
    struct Case {
        const char* text;
        short unsignedCode;
        unsigned unsignedValue;
        short intCode;
        int intValue;
    };
    // The value decides, not the spelling: 2.50E1 is 25 and accepted, 25E-1 is 2.5 and refused.
    // -32648 stands for a fraction, -32649 for a negative value read as unsigned, -32661 for one
    // too large. For -2.5 read as unsigned, the sign is reported rather than the fraction.
    const Case cases[] = {
        {"5", 0, 5, 0, 5},
        {"2.0", 0, 2, 0, 2},
        {"2.50E1", 0, 25, 0, 25},
        {"1E3", 0, 1000, 0, 1000},
        {"2.5", -32648, 0, -32648, 0},
        {"25E-1", -32648, 0, -32648, 0},
        {"-1", -32649, 0, 0, -1},
        {"-2.5", -32649, 0, -32648, 0},
        {"4294967295", 0, 4294967295u, -32661, 0},
        {"4294967296", -32661, 0, -32661, 0},
        {"2147483647", 0, 2147483647u, 0, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The number sits at index 1 behind a boolean, so a reader that ignored its index would
        // fail.
        strParam params[2] = {boolean(true), number(c.text)};
        unsigned u = 7;
        EXPECT_EQ(Parser::extractValue(params, &u, 1), c.unsignedCode);
        // On a refusal the 7 must still be there.
        EXPECT_EQ(u, c.unsignedCode == 0 ? c.unsignedValue : 7u);
        int i = 7;
        EXPECT_EQ(Parser::extractValue(params, &i, 1), c.intCode);
        EXPECT_EQ(i, c.intCode == 0 ? c.intValue : 7);
    }
}

TEST(ParserExtract, EachReaderRefusesOtherTypes)
{
    strParam params[2] = {boolean(true), number("2.5")};
    unsigned u = 0;
    int i = 0;
    double d = 0;
    bool b = false;
    EXPECT_EQ(Parser::extractValue(params, &u, 0), -32664);
    EXPECT_EQ(Parser::extractValue(params, &i, 0), -32664);
    EXPECT_EQ(Parser::extractValue(params, &d, 0), -32664);
    // A boolean reader has its own code for a wrong type, apart from the one the number readers
    // share.
    EXPECT_EQ(Parser::extractValue(params, &b, 1), -32643);
    EXPECT_EQ(Parser::extractValue(params, &d, 1), 0);
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_EQ(Parser::extractValue(params, &b, 0), 0);
    EXPECT_TRUE(b);
}

TEST(ParserExtract, AnAbsentOptionalValueLeavesItsDefault)
{
    // Zeroed parameters count as absent.
    strParam params[2] = {};
    unsigned u = 9;
    EXPECT_EQ(Parser::extractOptionalValue(params, &u, 0), 0);
    EXPECT_EQ(u, 9u);
    params[1] = number("-3");
    // Only absence is forgiven; a value that is present is checked as strictly as a required one.
    EXPECT_EQ(Parser::extractOptionalValue(params, &u, 1), -32649);
    params[1] = number("3");
    EXPECT_EQ(Parser::extractOptionalValue(params, &u, 1), 0);
    EXPECT_EQ(u, 3u);
}

TEST(ParserExtract, MinimumMaximumAndDefaultComeFromTheChoicePosition)
{
    const char* const words[] = {"MIN", "MAX", "DEF"};
    for (unsigned char index = 0; index < 3; ++index) {
        strParam params[1] = {choice(index)};
        const char* which = nullptr;
        double value = -1;
        EXPECT_EQ(Parser::extractNumberOrMinMixDef(params, &value, which), 0);
        EXPECT_STREQ(which, words[index]);
        // A word sets which and leaves value alone, so the caller must look at which first.
        EXPECT_EQ(value, -1);
        which = nullptr;
        EXPECT_EQ(Parser::extractOptionalMinMaxDef(params, which), 0);
        EXPECT_STREQ(which, words[index]);
    }

    strParam params[1] = {number("1.5E-3")};
    const char* which = nullptr;
    double value = 0;
    EXPECT_EQ(Parser::extractNumberOrMinMixDef(params, &value, which), 0);
    EXPECT_DOUBLE_EQ(value, 1.5e-3);
    // After a plain number which stays null, and that tells the two cases apart.
    EXPECT_EQ(which, nullptr);

    params[0] = boolean(true);
    EXPECT_EQ(Parser::extractNumberOrMinMixDef(params, &value, which), -32660);
    // The optional readers refuse a wrong type too.
    EXPECT_EQ(Parser::extractOptionalNumberOrMinMixDef(params, &value, which), -32660);
    EXPECT_EQ(Parser::extractOptionalMinMaxDef(params, which), -32660);

    // With the parameter absent, both optional readers succeed and change neither value nor which.
    params[0] = strParam{};
    value = 4;
    EXPECT_EQ(Parser::extractOptionalNumberOrMinMixDef(params, &value, which), 0);
    EXPECT_EQ(Parser::extractOptionalMinMaxDef(params, which), 0);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(which, nullptr);
}

TEST(ParserExtract, QuotedStringsAreCopiedUpToTheirLimit)
{
    struct Case {
        const char* text;
        enParamType type;
        short code;
        const char* copied;
    };
    // A doubled quote inside the string becomes one. Twelve characters just fit; thirteen are
    // refused whole, not cut short, and unquoted text is refused for its type.
    const Case cases[] = {
        {"'abc'", PARAM_QUOTED_STRING, 0, "abc"},
        {"\"it\"\"s\"", PARAM_QUOTED_STRING, 0, "it\"s"},
        {"'abcdefghijkl'", PARAM_QUOTED_STRING, 0, "abcdefghijkl"},
        {"'abcdefghijklm'", PARAM_QUOTED_STRING, -32662, ""},
        {"abc", PARAM_UNQUOTED_STRING, -32645, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        strParam params[1] = {};
        ASSERT_EQ(TranslateStringParam(&text[0], unsigned(text.size()), c.type, &params[0]), SCPI_OK);
        // Twelve characters and the terminating null.
        char destination[13] = "";
        EXPECT_EQ(Parser::extractQuotedString(params, destination, 12), c.code);
        EXPECT_STREQ(destination, c.copied);
    }
}

} // namespace
