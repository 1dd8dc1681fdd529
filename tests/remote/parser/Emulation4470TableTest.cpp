// The 4470A table: the commands and options a 4470A program sends, the
// function codes and languages its entries pass, and the handlers that wait
// for the views.
#include "SingleCommandCases.h"
#include "RemoteTypes.h"
#include "par_4470_exec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Matches one line against the 4470 table with a new matcher. The line goes in as written, without
// the formatting step that the 3458 lines pass through. If nothing is found, the count check fails
// and a default ParsedCommand is returned instead of reading an empty vector.
ParsedCommand parsedAlone(const char* line)
{
    SCPI_Matcher matcher;
    SCPI_MatcherInit(&matcher, &SCPI_4470Table);
    std::string message = line;
    const std::vector<ParsedCommand> parsed = parseMessage(&matcher, message);
    EXPECT_EQ(parsed.size(), 1u);
    return parsed.empty() ? ParsedCommand() : parsed[0];
}

double number(const strParam& param)
{
    // Starting from 0 gives the caller a defined value when the conversion fails; the failure
    // itself is recorded by the check on the next line.
    double value = 0;
    EXPECT_EQ(SCPI_ParamToDouble(&param, &value), SCPI_OK);
    return value;
}

// Returns the choice number as unsigned rather than unsigned char, so that it compares with
// literals such as 5u and a failure message shows a number, not a character.
unsigned choice(const strParam& param)
{
    unsigned char index = 0;
    EXPECT_EQ(SCPI_ParamToCharDataItem(&param, &index), SCPI_OK);
    return index;
}

} // namespace

TEST(Emulation4470Table, FlatMnemonicsWithTheirOptionsMatchTheirEntries)
{
    // Each row holds a line, the expected code and the expected table position. The rows come in
    // contrasts: five options after DCV match but six do not, RESL without its digit is refused,
    // and the M command and its query have separate entries, 60 and 61. CAL? matches entry 26 with
    // or without a number, while BLOCK? needs both of its numbers. A row expecting a syntax error
    // carries 0 as its position.
    expectSingleCommands(&SCPI_4470Table, {
                                              {"*OPT?", 0, 7},
                                              {"DCV", 0, 35},
                                              {"dcv fast_on", 0, 35},
                                              {"DCV 15, RESL7", 0, 35},
                                              {"DCV -1", 0, 35},
                                              {"DCV AUTO,RESL5,FILT_ON,FAST_OFF,10", 0, 35},
                                              {"DCV 1,2,3,4,5,6", SCPI_ERR_SYNTAX, 0},
                                              {"DCV RESL", SCPI_ERR_SYNTAX, 0},
                                              {"DCVX", SCPI_ERR_SYNTAX, 0},
                                              {"ACV SPOT_ON", 0, 20},
                                              {"ACI ACCP, 1", 0, 19},
                                              {"OHMS FOUR_WR, 1000", 0, 71},
                                              {"HIV_OHMS TWR", 0, 49},
                                              {"TRUE_OHMS LOI_ON", 0, 85},
                                              {"TRUE_OHMS TWO_WR", SCPI_ERR_SYNTAX, 0},
                                              {"PRT \"PT100\", DEG_C, RESL6", 0, 73},
                                              {"PRT DEG_C", SCPI_ERR_SYNTAX, 0},
                                              {"PRT_CHR \"P\", CVD, FOUR_WR", 0, 75},
                                              {"AVG AV16", 0, 21},
                                              {"AVG 16", SCPI_ERR_SYNTAX, 0},
                                              {"M LAST_RDG", 0, 60},
                                              {"M 2.5", 0, 60},
                                              {"M?", 0, 61},
                                              {"MAX?", 0, 62},
                                              {"BLOCK? 5,3", 0, 23},
                                              {"BLOCK? 5", SCPI_ERR_SYNTAX, 0},
                                              {"SELSPOT 1, SET, 2", 0, 80},
                                              {"HV_LIN? ZERO", 0, 50},
                                              {"DEVTN? READING", 0, 38},
                                              {"LINEF 55", 0, 56},
                                              {"MESE 256", 0, 63},
                                              {"CAL?", 0, 26},
                                              {"CAL? 72", 0, 26},
                                              {"EXITCAL", 0, 41},
                                              {"L2", 0, 53},
                                              {"RDG?", 0, 79},
                                              {"ZERO?", 0, 89},
                                              {"VOLT:RANG 1", SCPI_ERR_SYNTAX, 0},
                                          });
}

TEST(Emulation4470Table, FunctionOptionsArriveInOrderAsChoicesOrNumbers)
{
    // Options keep the order in which they were written: 15 lands in params[0] as a number and
    // RESL7 in params[1] as choice 5, and the place after the last option is absent.
    const ParsedCommand dcv = parsedAlone("DCV 15, RESL7");
    EXPECT_EQ(number(dcv.params[0]), 15);
    EXPECT_EQ(choice(dcv.params[1]), 5u);
    EXPECT_EQ(dcv.params[2].type, PARAM_ABSENT);

    // Here the word comes first and the number second, so a handler cannot expect the range in a
    // fixed place and has to look at what each parameter holds.
    const ParsedCommand ohms = parsedAlone("OHMS FOUR_WR, 1000");
    EXPECT_EQ(choice(ohms.params[0]), 11u);
    EXPECT_EQ(number(ohms.params[1]), 1000);

    // Seven options fill params[0] to params[6]. They are written out of numbering order (16, 12,
    // 7, 4, 6, 9), which shows that matching does not sort them, and the closing 1E-1 is read as
    // the number 0.1.
    const ParsedCommand acv = parsedAlone("ACV FWR,SPOT_OFF,TFER_ON,FILT1HZ,RESL6,DCCP,1E-1");
    EXPECT_EQ(choice(acv.params[0]), 16u);
    EXPECT_EQ(choice(acv.params[1]), 12u);
    EXPECT_EQ(choice(acv.params[2]), 7u);
    EXPECT_EQ(choice(acv.params[3]), 4u);
    EXPECT_EQ(choice(acv.params[4]), 6u);
    EXPECT_EQ(choice(acv.params[5]), 9u);
    EXPECT_DOUBLE_EQ(number(acv.params[6]), 0.1);

    // Single quotes must give a quoted string just as the double quotes in the table test above
    // do, and the space inside them must not end the parameter.
    const ParsedCommand prt = parsedAlone("PRT 'Probe 1', DEG_F");
    EXPECT_EQ(prt.params[0].type, PARAM_QUOTED_STRING);
    EXPECT_EQ(choice(prt.params[1]), 2u);
}

TEST(Emulation4470Table, FunctionEntriesPassTheirCodeAndLanguageEntriesTheirLanguage)
{
    // For each table position, what the entry hands to its handler and the constant that goes with
    // it. The last row is an entry that passes nothing, whose constant stays 0.
    const struct {
        unsigned short index;
        CommandPass pass;
        short constant;
    } entries[] = {
        {19, PASS_FUNCTION, REMOTE_FN_ACI},         {20, PASS_FUNCTION, REMOTE_FN_ACV},
        {34, PASS_FUNCTION, REMOTE_FN_DCI},         {35, PASS_FUNCTION, REMOTE_FN_DCV},
        {49, PASS_FUNCTION, REMOTE_FN_HIV_OHMS},    {71, PASS_FUNCTION, REMOTE_FN_NORMAL_OHMS},
        {73, PASS_FUNCTION, REMOTE_FN_PRT},         {85, PASS_FUNCTION, REMOTE_FN_TRUE_OHMS},
        {52, PASS_LANGUAGE, REMLANG_NATIVE},        {53, PASS_LANGUAGE, REMLANG_4470},
        {54, PASS_LANGUAGE, REMLANG_3458},          {0, PASS_NOTHING, 0},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(SSpecCmdKeywords4470[e.index]);
        EXPECT_EQ(sDispatch4470[e.index].pass, e.pass);
        EXPECT_EQ(sDispatch4470[e.index].constant, e.constant);
    }
    // DCV and PRT run the same handler, so the constant checked above is the only thing in these
    // entries that tells it which function was asked for. A wrong constant would select another
    // function without any matching error.
    EXPECT_EQ(sDispatch4470[35].handler, sDispatch4470[73].handler);
}

TEST(Emulation4470Table, HandlersThatWorkThroughTheViewsAreRefusedUntilInstalled)
{
    // Built with the views; names without the command_handle_EM4470_ prefix.
    const std::set<std::string> waiting = {
        "command_handle_TSTQRY", "IDNQRY", "RST", "emulate4470Function", "AVG", "BLOCK", "BLOCKQRY", "C",
        "CQRY", "CLR", "COUNTQRY", "DB", "DB_REF", "DB_REFQRY", "DELAY", "DIV_Z", "EXT_DUEQRY", "FREQQRY",
        "GATE", "GUARD", "HILT", "HILTQRY", "INPUT", "LIMIT", "LINEF", "LINEFQRY", "LOLT", "LOLTQRY", "M",
        "MQRY", "MAXQRY", "MINQRY", "MUL_M", "MZEROQRY", "N", "NQRY", "PKPKQRY", "PRT_CHR", "RDGQRY",
        "SPOTQRY", "SUB_C", "TRG_SRCE", "XQRY", "Z", "ZQRY", "ZEROQRY",
    };
    // Names that begin with this prefix are compared without it. A name lacking it is left whole,
    // which is why command_handle_TSTQRY stands in the set in full.
    const std::string prefix = "command_handle_EM4470_";
    // The ids are walked from just after the NONE value up to, but not including, the count, so a
    // newly added handler is checked without any change to the loop.
    for (unsigned id = H4470_NONE + 1; id < EM4470_HANDLER_COUNT; ++id) {
        std::string name = Em4470HandlerNames[id];
        if (name.compare(0, prefix.size(), prefix) == 0)
            name.erase(0, prefix.size());
        SCOPED_TRACE(name);
        const bool refused = Parser::em4470Handler(Em4470HandlerId(id)) == Parser::command_handle_unavailable;
        // The check works in both directions: a handler in the set must still be refused, and one
        // outside it must already have a function of its own. Installing a handler therefore means
        // removing its name from the set.
        EXPECT_EQ(refused, waiting.count(name) == 1);
    }
    // The table's count lies just past its last entry. Dispatching that position must return 0,
    // and no parameters are supplied for it.
    EXPECT_EQ(dispatch_4470_commands(SCPI_4470Table.count, nullptr), 0);
}

TEST(Emulation4470Table, IndexAndReferenceAgreeOnRandomMessages)
{
    RandomMessages messages(&SCPI_4470Table, 4470);
    unsigned failures = 0;
    // Ten mismatches are enough to show a pattern, so the loop stops there; otherwise all 20000
    // messages are tried.
    for (int i = 0; i < 20000 && failures < 10; ++i) {
        const std::string message = messages.next();
        const std::string differences = differencesOnMessage(&SCPI_4470Table, message);
        // An empty result means no difference was found; otherwise the text is printed together
        // with the message that caused it, so the case can be repeated by itself.
        if (!differences.empty()) {
            ++failures;
            ADD_FAILURE() << "message \"" << message << "\"\n" << differences;
        }
    }
}
