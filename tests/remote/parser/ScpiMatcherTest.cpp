// Header matching, the command tree and the error a failed command reports,
// on the native table.
#include "SingleCommandCases.h"
#include "native_table.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
    short code;
    int index;                      // the entry, for code 0
    std::vector<unsigned> suffixes; // checked for code 0
};

struct MessageCase {
    const char* message;
    std::vector<Expected> commands;
};

// Names the case by its message, bytes outside printable ASCII escaped.
std::ostream& operator<<(std::ostream& out, const MessageCase& c)
{
    out << '"';
    for (const char* p = c.message; *p; ++p) {
        const unsigned char u = static_cast<unsigned char>(*p);
        if (u < 32 || u > 126) {
            static const char hex[] = "0123456789ABCDEF";
            out << "\\x" << hex[u >> 4] << hex[u & 15];
        } else {
            out << *p;
        }
    }
    return out << '"';
}

class NativeMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(NativeMessages, GiveTheirEntriesOrErrors)
{
    const MessageCase& c = GetParam();
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, detailedNativeTable());
    std::string message = c.message;
    const std::vector<ParsedCommand> parsed = parseMessage(&matcher, message);
    ASSERT_EQ(parsed.size(), c.commands.size());
    for (size_t i = 0; i < parsed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parsed[i].code, c.commands[i].code);
        if (c.commands[i].code == SCPI_OK) {
            EXPECT_EQ(parsed[i].index, c.commands[i].index);
            EXPECT_EQ(parsed[i].suffixes, c.commands[i].suffixes);
        }
    }
    EXPECT_EQ(differencesOnMessage(detailedNativeTable(), c.message), "");
}

const std::vector<unsigned> none;

INSTANTIATE_TEST_SUITE_P(
    Table, NativeMessages,
    ::testing::Values(
        // Short, long and optional nodes; a partial long form is no keyword.
        MessageCase{"CURR:RANG 1", {{0, 228, none}}},
        MessageCase{"SENSe:CURRent:DC:RANGe 1", {{0, 228, none}}},
        MessageCase{"sense:current:dc:range 1", {{0, 228, none}}},
        MessageCase{"CURRe:RANG 1", {{SCPI_ERR_SYNTAX, 0, none}}},
        MessageCase{"CURR:RANGE:AUTO ON", {{0, 230, none}}},
        MessageCase{"CURR:RANG:AUTO:STAT ON", {{0, 230, none}}},
        // The tree continues at the level of the previous command; a colon goes back to the root.
        MessageCase{"SENS:CURR:RANG 1;NPLC 10", {{0, 228, none}, {0, 226, none}}},
        MessageCase{"SENS:CURR:RANG 1;:NPLC 10", {{0, 228, none}, {SCPI_ERR_SYNTAX, 0, none}}},
        MessageCase{"CURR:RANG 1;AC:RANG 2", {{0, 228, none}, {0, 212, none}}},
        MessageCase{"VOLT:DC:RANG 1;NPLC 2;RANG 3", {{0, 417, none}, {0, 415, none}, {0, 417, none}}},
        MessageCase{"ARM:LAY2:COUN 5;DEL 1", {{0, 20, {2}}, {0, 24, {2}}}},
        MessageCase{"SENS:CURR:RANG 1;*CLS;NPLC 10", {{0, 228, none}, {0, 0, none}, {0, 226, none}}},
        MessageCase{"CURR:RANG 1;FOO;NPLC 10", {{0, 228, none}, {SCPI_ERR_SYNTAX, 0, none}, {0, 226, none}}},
        // Numeric suffixes: none gives 1, 0 is a suffix too, more than 32 bits is not.
        MessageCase{"ARM:LAY:COUN 5", {{0, 20, {1}}}},
        MessageCase{"ARM:LAY0:COUN 5", {{0, 20, {0}}}},
        MessageCase{"ARM:SEQ:LAYER4294967295:COUN 5", {{0, 20, {4294967295u}}}},
        MessageCase{"ARM:LAY4294967296:COUN 5", {{SCPI_ERR_SUFFIX, 0, none}}},
        // Empty commands end the message without an error.
        MessageCase{";;", {}},
        MessageCase{"   \t ", {}},
        MessageCase{"*CLS;;*CLS ;", {{0, 0, none}, {0, 0, none}}},
        MessageCase{"CAL:SER \"a;b\";*CLS", {{0, 97, none}, {0, 0, none}}},
        MessageCase{"*PUD #15a;b,c;*CLS", {{0, 10, none}, {0, 0, none}}},
        MessageCase{"*PUD #0a;b,c;*CLS", {{0, 10, none}}},
        // What a failure reports: the stage the closest candidate reached.
        MessageCase{"*ESE 1,2", {{SCPI_ERR_PARAM_COUNT, 0, none}}},
        MessageCase{"*ESE", {{SCPI_ERR_PARAM_COUNT, 0, none}}},
        MessageCase{"CURR:RANG 1 V", {{SCPI_ERR_INVALID_UNIT, 0, none}}},
        MessageCase{"TRIG:SOUR NOWHERE", {{SCPI_ERR_SYNTAX, 0, none}}},
        MessageCase{"CURR:RANG MAXI", {{SCPI_ERR_SYNTAX, 0, none}}},
        MessageCase{"*ESE 1E", {{SCPI_ERR_NUMERIC_FORMAT, 0, none}}},
        MessageCase{"*ESE 1E44", {{SCPI_ERR_OVERFLOW, 0, none}}},
        MessageCase{"*ESE ABC", {{SCPI_ERR_NOT_NUMERIC, 0, none}}},
        MessageCase{"*PSC MAYBE", {{SCPI_ERR_NOT_BOOLEAN, 0, none}}},
        MessageCase{"*ESE (1", {{SCPI_ERR_UNMATCHED_BRACKET, 0, none}}},
        MessageCase{"*ESE 1)", {{SCPI_ERR_UNMATCHED_BRACKET, 0, none}}},
        MessageCase{"CAL:SER \"abc", {{SCPI_ERR_UNMATCHED_QUOTE, 0, none}}},
        MessageCase{"CAL:SER abc", {{SCPI_ERR_NOT_QUOTED, 0, none}}},
        MessageCase{"*PUD #15ab", {{SCPI_ERR_WRONG_TYPE, 0, none}}},
        // Bytes outside ASCII never fold to a letter.
        MessageCase{"CURR\xFF:RANG 1", {{SCPI_ERR_SYNTAX, 0, none}}},
        MessageCase{"*CL\xD3", {{SCPI_ERR_SYNTAX, 0, none}}},
        // Queries, common commands and the accepted calibration date.
        MessageCase{"*IDN?", {{0, 4, none}}},
        MessageCase{"TRIG:SOUR BUS", {{0, 553, none}}},
        MessageCase{"MEAS:VOLT:DC? 10,0.001", {{0, 167, none}}},
        MessageCase{"SYST:ERR?", {{0, 511, none}}},
        MessageCase{"CAL:DATE 2020,1,1", {{0, 91, none}}},
        MessageCase{"FUNC 'VOLT'", {{0, 284, none}}}));

// The native language reports every parse failure as a syntax error, as the
// emulations do.
TEST(ScpiMatcher, NativeTableReportsEveryFailureAsASyntaxError)
{
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &SCPI_NativeTable);
    for (const char* line : {"*ESE 1,2", "CURR:RANG 1 V", "*ESE 1E44", "CAL:SER \"abc", "ARM:LAY4294967296:COUN 5"}) {
        std::string message = line;
        const std::vector<ParsedCommand> parsed = parseMessage(&matcher, message);
        ASSERT_EQ(parsed.size(), 1u) << line;
        EXPECT_EQ(parsed[0].code, SCPI_ERR_SYNTAX) << line;
    }
}

TEST(ScpiMatcher, AdvancesPastEachCommandAndKeepsTheTreeUntilReset)
{
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &SCPI_NativeTable);
    std::string message = "ARM:LAY2:COUN 5; DEL 1";
    char* line = &message[0];
    unsigned short index = 0;
    strParam params[SCPI_MAX_PARAMS];
    unsigned int suffixes[SCPI_MAX_SUFFIXES];
    unsigned char count = 0;
    ASSERT_EQ(SCPI_Parse(&matcher, &line, 1, &index, params, &count, suffixes), SCPI_OK);
    EXPECT_EQ(line - message.data(), 15); // at the semicolon
    // Without a reset the next message continues in the same tree ...
    std::string next = "DEL 1";
    line = &next[0];
    ASSERT_EQ(SCPI_Parse(&matcher, &line, 0, &index, params, &count, suffixes), SCPI_OK);
    EXPECT_EQ(index, 24);
    EXPECT_EQ(SCPI_Parse(&matcher, &line, 0, &index, params, &count, suffixes), SCPI_END_OF_MESSAGE);
    // ... and a reset, or another table, starts from the root.
    line = &next[0];
    EXPECT_EQ(SCPI_Parse(&matcher, &line, 1, &index, params, &count, suffixes), SCPI_ERR_SYNTAX);
    line = &message[0];
    ASSERT_EQ(SCPI_Parse(&matcher, &line, 1, &index, params, &count, suffixes), SCPI_OK);
    SCPI_Table other = SCPI_NativeTable;
    SCPI_SelectTable(&matcher, &other);
    line = &next[0];
    EXPECT_EQ(SCPI_Parse(&matcher, &line, 0, &index, params, &count, suffixes), SCPI_ERR_SYNTAX);
}

TEST(ScpiMatcher, ACommandBeyond65535CharactersIsRefusedWhole)
{
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &SCPI_NativeTable);
    std::string message = "CAL:SER '" + std::string(65535, 'x') + "';*CLS";
    const std::vector<ParsedCommand> parsed = parseMessage(&matcher, message);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].code, SCPI_ERR_SYNTAX);
    EXPECT_EQ(parsed[1].code, SCPI_OK);
    EXPECT_EQ(parsed[1].index, 0);
}

} // namespace

namespace {

// Two entries share a header: the first that fits wins, and a failure names
// what the candidate that got furthest stumbled on.
const char* const overlapKeywords[] = {"OVERlap", "OVERlap", "SUFFix#:VALue", ""};
const strSpecCommand overlapCommands[] = {
    {{{0, PARAM_NUMERIC, &sVolts}}},
    {{{0, PARAM_NUMERIC, &sNoUnits}, {0, PARAM_NUMERIC, &sNoUnits}}},
    {{{0, PARAM_BOOLEAN, &sBNoDef}}},
    {},
};
SCPI_KeywordIndex overlapIndex;
const SCPI_Table overlapTable = {overlapKeywords, overlapCommands, 3, true, &overlapIndex};

TEST(ScpiMatcher, TheFirstFittingEntryWinsAndTheFurthestFailureIsReported)
{
    expectSingleCommands(&overlapTable,
                         {
                             {"OVER 1", 0, 0},
                             {"OVERLAP 1,2", 0, 1},
                             // The first got to its parameter, the second only to the count.
                             {"OVER 1 A", SCPI_ERR_INVALID_UNIT, 0},
                             // The second got to its second parameter.
                             {"OVER 1,2 V", SCPI_ERR_INVALID_UNIT, 0},
                             {"OVER 1,2,3", SCPI_ERR_PARAM_COUNT, 0},
                             {"OVER X", SCPI_ERR_NOT_NUMERIC, 0},
                             {"OVERL 1", SCPI_ERR_SYNTAX, 0},
                             // A suffix error comes before the parameters.
                             {"SUFF99999999999:VAL X", SCPI_ERR_SUFFIX, 0},
                             {"SUFF1:SUFF2:VAL ON", SCPI_ERR_SYNTAX, 0},
                         });
}

} // namespace
