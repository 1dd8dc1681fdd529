// The 3458A table: lines as 3458A programs send them, through the line
// formatter into the matcher; the choice lists and their numbering; and the
// entries that share a handler.
#include "RemoteTypes.h"
#include "SingleCommandCases.h"
#include "par_3458_exec.h"
#include "par_3458_lineformatter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The line as the parser thread hands it on: formatted, then matched command
// by command. Strings in the parameters point into `formatted`.
struct ParsedLine {
    std::string formatted;
    std::vector<ParsedCommand> commands;
};

// Formats one line and matches it against the 3458 table, giving one ParsedCommand for each
// command found. A formatter result other than 0 is recorded as a failure but does not stop the
// helper, since a function that returns a value cannot use ASSERT.
ParsedLine parsedLine(const char* line)
{
    ParsedLine parsed;
    EXPECT_EQ(parser::F3458_LineFormatter(line, parsed.formatted), 0);
    SCPI_Matcher matcher;
    // A fresh matcher for each line keeps anything left over from an earlier line out of the
    // result.
    SCPI_MatcherInit(&matcher, &SCPI_3458Table);
    parsed.commands = parseMessage(&matcher, parsed.formatted);
    return parsed;
}

// For lines that should hold exactly one command. With none, the count check fails and a default
// ParsedCommand comes back, so the caller never indexes an empty vector; with several, the first
// is returned after the failure is recorded.
ParsedCommand parsedAlone(const char* line)
{
    const ParsedLine parsed = parsedLine(line);
    EXPECT_EQ(parsed.commands.size(), 1u) << line;
    return parsed.commands.empty() ? ParsedCommand() : parsed.commands[0];
}

} // namespace

TEST(Emulation3458Table, DriverLinesReachTheirEntries)
{
    // Each row gives a line, the expected match code and the expected position in the command
    // table. Inserting or removing a table entry shifts the positions after it, so these numbers
    // must move with it.
    const struct {
        const char* line;
        short code;
        unsigned short index;
    } cases[] = {
        {"END ALWAYS", 0, 40},       {"end?", 0, 41},          {"NDIG 8", 0, 82},
        {"ID?", 0, 53},              {"PRESET NORM", 0, 98},   {"PRESET", 0, 98},
        {"DCV", 0, 25},              {"DCV,10", 0, 25},        {"DCV AUTO,0.001", 0, 25},
        {"RANGE AUTO", 0, 104},      {"R AUTO", 0, 102},       {"RANGE 10,0.001", 0, 104},
        {"R 10", 0, 102},            {"NPLC 10.000", 0, 84},   {"FIXEDZ OFF", 0, 46},
        {"TARM SGL,1", 0, 139},      {"PRESET DIG", 0, 98},    {"MEM FIFO", 0, 72},
        {"NRDGS 256,TIMER", 0, 86},  {"TARM SYN", 0, 139},     {"ISCALE?", 0, 56},
        {"FUNC 1", 0, 51},           {"OFORMAT 5", 0, 90},     {"TARM 3", 0, 139},
        {"RMATH MEAN", 0, 112},      {"RSTATE \"S1\"", 0, 116}, {"DELAY 0.5", 0, 30},
        {"SECURE 1,2,ON", 0, 119},   {"L1", 0, 57},            {"T SGL", 0, 137},
        {"CAL? 72", SCPI_ERR_SYNTAX, 0},
        {"TRIG ~", SCPI_ERR_SYNTAX, 0},
        {"FSOURCE DCV", SCPI_ERR_SYNTAX, 0},
        {"ACBAND AUTO", SCPI_ERR_SYNTAX, 0},
        {"SECURE 1", SCPI_ERR_SYNTAX, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedCommand parsed = parsedAlone(c.line);
        EXPECT_EQ(parsed.code, c.code);
        // A refused line has no entry to compare, so the 0 in the syntax error rows is only a
        // filler.
        if (c.code == SCPI_OK) {
            EXPECT_EQ(parsed.index, c.index);
        }
    }
}

TEST(Emulation3458Table, CompoundLinesRunEveryCommand)
{
    const std::vector<ParsedCommand> parsed = parsedLine("dcv 10;rmath mean;nrdgs 1,auto;tarm,sgl").commands;
    // The loop below reads four elements, so a wrong count has to end the test here.
    ASSERT_EQ(parsed.size(), 4u);
    const unsigned short indexes[] = {25, 112, 86, 139};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(parsed[i].code, 0) << i;
        EXPECT_EQ(parsed[i].index, indexes[i]) << i;
    }
}

TEST(Emulation3458Table, PlaceholdersKeepTheInstrumentsNumberingAndEmptyParametersTakeTheirDefault)
{
    unsigned char index = 0;
    const ParsedCommand fsource = parsedAlone("FSOURCE ACI");
    EXPECT_EQ(SCPI_ParamToCharDataItem(&fsource.params[0], &index), SCPI_OK);
    EXPECT_EQ(index, 7);
    const ParsedCommand func = parsedAlone("FUNC OHMF");
    EXPECT_EQ(SCPI_ParamToCharDataItem(&func.params[0], &index), SCPI_OK);
    EXPECT_EQ(index, 5);
    // Each parameter is converted on its own: NULL in the first place gives 9 and FRTD92 in the
    // second gives 23.
    const ParsedCommand math = parsedAlone("MATH NULL,FRTD92");
    EXPECT_EQ(SCPI_ParamToCharDataItem(&math.params[0], &index), SCPI_OK);
    EXPECT_EQ(index, 9);
    EXPECT_EQ(SCPI_ParamToCharDataItem(&math.params[1], &index), SCPI_OK);
    EXPECT_EQ(index, 23);

    // No range: the resolution is the third parameter.
    const ParsedCommand empty = parsedAlone("FUNC DCV,,0.0001");
    ASSERT_EQ(empty.code, 0);
    EXPECT_EQ(SCPI_ParamToCharDataItem(&empty.params[0], &index), SCPI_OK);
    EXPECT_EQ(index, 1);
    // The empty place between the two commas stays in the list as an absent parameter. Were it
    // dropped, 0.0001 would move from params[2] to params[1] and be taken for the range.
    EXPECT_EQ(empty.params[1].type, PARAM_ABSENT);
    double resolution = 0;
    EXPECT_EQ(SCPI_ParamToDouble(&empty.params[2], &resolution), SCPI_OK);
    EXPECT_DOUBLE_EQ(resolution, 0.0001);

    // The whole ParsedLine is kept here, not just its command, because the text checked below is a
    // pointer and a length into its formatted string. The comma and semicolon inside the quotes
    // must split neither the parameter nor the command.
    const ParsedLine display = parsedLine("DISP MSG,\"a,b;c\"");
    ASSERT_EQ(display.commands.size(), 1u);
    const strParam& text = display.commands[0].params[1];
    ASSERT_EQ(text.type, PARAM_QUOTED_STRING);
    EXPECT_EQ(std::string(text.string.text, text.string.length), "a,b;c");
}

TEST(Emulation3458Table, ThirtyFiveChoiceRecordsShareTwentySixLists)
{
    // Both sets hold addresses, so they count distinct objects: two lists with the same text at
    // different addresses would count as two, and a record used by several slots counts once.
    std::set<const strSpecParam*> records;
    std::set<const char*> lists;
    for (unsigned i = 0; i < SCPI_3458Table.count; ++i) {
        for (const strSpecSlot& slot : sSpecCommand3458[i].slots) {
            // The attributes may be read as a strSpecParam only for character data slots, so this
            // check has to come before the cast.
            if (slot.type != PARAM_CHAR_DATA)
                continue;
            const auto* record = static_cast<const strSpecParam*>(slot.attributes);
            records.insert(record);
            lists.insert(record->choices);
            EXPECT_EQ(record->defaultIndex, unsigned(SCPI_NO_DEFAULT));
            // A number is accepted in place of a choice word, which is what lets "FUNC 1" and
            // "TARM 3" match in the first test.
            EXPECT_EQ(record->alternativeType, PARAM_NUMERIC);
        }
    }
    EXPECT_EQ(records.size(), 35u);
    EXPECT_EQ(lists.size(), 26u);
}

TEST(Emulation3458Table, RAndTRunTheHandlersOfRangeAndTrig)
{
    // Pairs of table positions, short form first: 102 is R and 104 is RANGE, for instance.
    const struct {
        unsigned short shortForm;
        unsigned short longForm;
    } pairs[] = {{102, 104}, {103, 105}, {137, 150}, {138, 151}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(SSpecCmdKeywords3458[p.shortForm]);
        EXPECT_EQ(sDispatch3458[p.shortForm].handler, sDispatch3458[p.longForm].handler);
        for (unsigned slot = 0; slot < SCPI_MAX_PARAMS; ++slot) {
            EXPECT_EQ(sSpecCommand3458[p.shortForm].slots[slot].type, sSpecCommand3458[p.longForm].slots[slot].type);
            // This compares addresses, so both forms must point to the same attribute record; an
            // equal copy would fail.
            EXPECT_EQ(sSpecCommand3458[p.shortForm].slots[slot].attributes,
                      sSpecCommand3458[p.longForm].slots[slot].attributes);
        }
    }
    // RMATH and RSTATE also begin with R but must keep handlers of their own.
    EXPECT_STREQ(Em3458HandlerNames[sDispatch3458[112].handler], "command_handle_EM3458_RMATH");
    EXPECT_STREQ(Em3458HandlerNames[sDispatch3458[116].handler], "command_handle_EM3458_RSTATE");
    for (unsigned short language = 0; language < 3; ++language) {
        // Entries 57, 58 and 59 share one way of passing and differ only in the constant 0, 1 or
        // 2, so L1 at 57 passes 0.
        EXPECT_EQ(sDispatch3458[57 + language].pass, PASS_LANGUAGE);
        EXPECT_EQ(sDispatch3458[57 + language].constant, language);
    }
}

TEST(Emulation3458Table, OnlyTheLanguageCommandsRunUntilTheViewsInstallTheirHandlers)
{
    for (unsigned id = H3458_NONE + 1; id < EM3458_HANDLER_COUNT; ++id) {
        SCOPED_TRACE(Em3458HandlerNames[id]);
        const bool refused = Parser::em3458Handler(Em3458HandlerId(id)) == Parser::command_handle_unavailable;
        // Checked both ways: the language handler must not be the refusing one, and every other id
        // must be.
        EXPECT_EQ(refused, id != H3458_setRemoteEmulation);
    }
    // The count is one past the last valid position, so dispatching it must return 0, here even
    // with no parameters.
    EXPECT_EQ(dispatch_3458_commands(SCPI_3458Table.count, nullptr), 0);
}

TEST(Emulation3458Table, IndexAndReferenceAgreeOnRandomMessages)
{
    RandomMessages messages(&SCPI_3458Table, 3458);
    unsigned failures = 0;
    // A passing run goes through all 20000 messages; the loop ends early at the tenth mismatch so
    // that one broken entry does not flood the log.
    for (int i = 0; i < 20000 && failures < 10; ++i) {
        const std::string message = messages.next();
        const std::string differences = differencesOnMessage(&SCPI_3458Table, message);
        if (!differences.empty()) {
            ++failures;
            ADD_FAILURE() << "message \"" << message << "\"\n" << differences;
        }
    }
}
