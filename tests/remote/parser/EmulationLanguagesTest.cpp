// The two emulations as languages of the message exchange: the 4470A
// commands that answer without the views, and the 3458A line formatter and
// response style around handlers installed the way the views install theirs.
#include "NativeFixture.h"
#include "par_3458_exec.h"
#include "par_3458_helpers.h"
#include "par_4470_exec.h"
#include "parser_query.h"
#include "uoutput.h"

#include <string>

namespace {

// Sends complete messages to the parser under an emulated language and compares the answer text,
// the error numbers read back with EXQ? and *ESR?, and the languages recorded by m_services. Both
// fixtures run the base setup first, then register their language before selecting it. The 3458A
// fixture also installs three small query handlers and a reader for s_queryFormat, which its
// TearDown takes out again. Checks inside a test depend on their order, because reading EXQ? or
// *ESR? also clears what it reports.
class Emulation4470Commands : public NativeFixture
{
protected:
    void SetUp() override
    {
        NativeFixture::SetUp();
        Parser::registerEmulation4470Language();
        setLanguage(REMLANG_4470);
        RemoteStatus::instance().refreshRemoteAndLockoutState(true, false);
    }
};

// PRT? and PRT_DATA? send an answer and raise 1026 besides. An EXQ? therefore covers just the
// queries sent since the EXQ? before it.
TEST_F(Emulation4470Commands, FixedAnswersAndTheirErrors)
{
    EXPECT_EQ(query("*OPT?\n"), "4470A/01\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    EXPECT_EQ(query("PRT?\n"), "\"Default probe    \"\n");
    EXPECT_EQ(query("EXQ?\n"), "1026\n");
    EXPECT_EQ(query("PRT_DATA? \"PT100\"\n"), "+1.99999999E+37\n");
    EXPECT_EQ(query("EXQ?\n"), "1026\n");
    EXPECT_EQ(query("DEVTN? READING\n"), "+1.99999999E+37\n");
    EXPECT_EQ(query("CAL?;DDQ?\n"), "0;0\n");
    EXPECT_EQ(query("CAL? 72\n"), "0\n");
    EXPECT_EQ(query("CHSE? ADC\n"), "0.0\n");
    EXPECT_EQ(query("HV_LIN? SRC_P1K\n"), "0.0\n");
    // DEVTN? gives the same +1.99999999E+37 as PRT_DATA? but raises no error, and neither do the
    // CAL?, DDQ?, CHSE? and HV_LIN? queries after it.
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    // The missing probe data are execution errors.
    EXPECT_EQ(query("*ESR?\n"), "16\n");
}

TEST_F(Emulation4470Commands, AMaskOutsideItsLimitsAlsoRaisesTheOutOfRangeEvent)
{
    EXPECT_EQ(query("MESE 255;MESE?\n"), "255\n");
    // Bit 32 is seen clear first, so finding it set at the end ties it to MESE 256. The masking
    // leaves the other bits of the register out of the test.
    EXPECT_EQ(std::stoi(query("MESR?\n")) & 32, 0);
    command("MESE 256\n");
    EXPECT_EQ(query("EXQ?\n"), "1013\n");
    EXPECT_EQ(query("MESE?\n"), "255\n");
    EXPECT_EQ(std::stoi(query("MESR?\n")) & 32, 32);
}

// The texts sit at their length limits: EXITCAL takes 8 characters and refuses 9, SERIAL takes 12
// and refuses 13. SELSPOT is refused without its third parameter, and ENBCAL when a number
// replaces the word.
TEST_F(Emulation4470Commands, CalibrationAndProbeTextsAreCheckedAndNotStored)
{
    const struct {
        const char* message;
        bool accepted;
    } cases[] = {
        {"ENBCAL SPECIAL\n", true},
        {"CLRMEM HFTRIM\n", true},
        {"EXITCAL\n", true},
        {"EXITCAL \"12345678\"\n", true},
        {"EXITCAL \"123456789\"\n", false},
        {"SERIAL \"123456789012\"\n", true},
        {"SERIAL \"1234567890123\"\n", false},
        {"PRT_COEF \"12345678901234567\"\n", true},
        {"PRT_DEL \"123456789012345678\"\n", false},
        {"SELSPOT 1, SET, 1000\n", true},
        {"SELSPOT 1, SET\n", false},
        {"ENBCAL 1\n", false},
    };
    // Reading *ESR? clears it, so the 32 left by one refused command does not reach the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        command(c.message);
        // A refused command is a command error: bit 32 of the event status register.
        EXPECT_EQ(query("*ESR?\n"), c.accepted ? "0\n" : "32\n");
    }
}

TEST_F(Emulation4470Commands, CommonCommandsAndLanguageSwitchesAreTheNativeOnes)
{
    EXPECT_EQ(query("*ESE 4;*ESE?\n"), "4\n");
    command("L1\n");
    command("L3\n");
    // Requests are recorded in the order sent: L1 asks for the native language, L3 for the 3458A.
    EXPECT_EQ(m_services.languages, (std::vector<int>{REMLANG_NATIVE, REMLANG_3458}));
}

// Selects the response style through the reader installed in SetUp. SetUp puts it back to NORM, so
// a test that ends in ALPHA does not change the next one.
Parser::QUERY_FORMAT_3458 s_queryFormat = Parser::QUERY_FORMAT_NORM;

// A query in the 3458A style with two values, as the views' handlers answer.
short acbandQuery(const NativeCall&)
{
    // The refusal returns before Ustart_response, so a refused query begins no answer.
    if (const short refused = Parser::queryPreamble())
        return refused;
    Ustart_response();
    Parser::Uprint_3458_header("ACBAND");
    Parser::Uprint_3458(1u);
    Parser::Uprint_3458(1000000u);
    Uend_response();
    return 0;
}

// The header text here ends in a blank and the one for ACBAND does not, yet both appear with a
// single blank: "ARANGE ON" and "ACBAND 1,1000000".
short arangeQuery(const NativeCall&)
{
    if (const short refused = Parser::queryPreamble())
        return refused;
    Ustart_response();
    Parser::Uprint_3458_header("ARANGE ");
    Parser::Uprint_3458(true, "ON", "OFF");
    Uend_response();
    return 0;
}

// RMATH? answers the register it was asked for by its word, and a word past
// the list as nothing.
short rmathQuery(const NativeCall& call)
{
    unsigned char index = 0;
    if (const short error = SCPI_ParamToCharDataItem(&call.params[0], &index))
        return error;
    if (const short refused = Parser::queryPreamble())
        return refused;
    Ustart_response();
    Parser::Uprint_3458_header("RMATH");
    // The index counts from zero, so MAX is 2 and MEAN is 3. NORM prints that number, ALPHA the
    // word at that place.
    Parser::Uprint_3458_index(index, "DEGREE|LOWER|MAX|MEAN");
    Parser::Uprint_3458_range(1000);
    // The %s must come out unchanged, which shows that the text is not used as a format.
    Parser::Uprint_3458_quotes("a%sb");
    Uend_response();
    return 0;
}

class Emulation3458Language : public NativeFixture
{
protected:
    void SetUp() override
    {
        NativeFixture::SetUp();
        Parser::registerEmulation3458Language();
        Parser::install3458Handlers(
            {{H3458_ACBANDQRY, acbandQuery}, {H3458_ARANGEQRY, arangeQuery}, {H3458_RMATH, rmathQuery}});
        Parser::set3458QueryFormatReader([] { return s_queryFormat; });
        s_queryFormat = Parser::QUERY_FORMAT_NORM;
        setLanguage(REMLANG_3458);
    }

    void TearDown() override
    {
        // Puts the placeholder back under the same three ids, so that these test handlers do not
        // answer in a later test.
        Parser::install3458Handlers({{H3458_ACBANDQRY, Parser::command_handle_unavailable},
                                     {H3458_ARANGEQRY, Parser::command_handle_unavailable},
                                     {H3458_RMATH, Parser::command_handle_unavailable}});
        Parser::set3458QueryFormatReader(nullptr);
        NativeFixture::TearDown();
    }
};

// The fixture answers on GPIB, where the 3458A language ends every answer in CR LF.
TEST_F(Emulation3458Language, ValuesAreSeparatedByCommasAndTheHeaderLeadsOnlyInAlpha)
{
    EXPECT_EQ(query("ACBAND?\n"), "1,1000000\r\n");
    EXPECT_EQ(query("arange?\n"), "1\r\n");
    // Two queries on one line share one ending, with a semicolon between their answers.
    EXPECT_EQ(query("ACBAND?;ARANGE?\n"), "1,1000000;1\r\n");
    s_queryFormat = Parser::QUERY_FORMAT_ALPHA;
    EXPECT_EQ(query("ACBAND?\n"), "ACBAND 1,1000000\r\n");
    EXPECT_EQ(query("ARANGE?;ACBAND?\n"), "ARANGE ON;ACBAND 1,1000000\r\n");
}

TEST_F(Emulation3458Language, TheFormatterGivesEveryRmathItsQuestionMark)
{
    // The comma after the second rmath acts as the blank, and both commands reach the query
    // handler although neither was sent with a question mark.
    EXPECT_EQ(query("rmath mean;rmath,max\n"), "3,1.0E3,\"a%sb\";2,1.0E3,\"a%sb\"\r\n");
    s_queryFormat = Parser::QUERY_FORMAT_ALPHA;
    EXPECT_EQ(query("RMATH MEAN\n"), "RMATH MEAN,1.0E3,\"a%sb\"\r\n");
    // NSAMP is a valid parameter whose index lies past the four words. Its place stays empty but
    // keeps its comma, so the later values do not move.
    EXPECT_EQ(query("RMATH NSAMP\n"), "RMATH ,1.0E3,\"a%sb\"\r\n");
}

TEST_F(Emulation3458Language, TheLanguageCommandsRunWithoutTheViews)
{
    command("L2\n");
    EXPECT_EQ(m_services.languages, (std::vector<int>{REMLANG_4470}));
}

} // namespace
