// The 3458A line formatter: what reaches the matcher for each line, the
// line it keeps for the error texts, and the line too long for the buffer.
#include "RemoteTypes.h"
#include "par_3458_lineformatter.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* line;
    const char* formatted;
};

std::string formatted(const char* line)
{
    std::string out;
    EXPECT_EQ(parser::F3458_LineFormatter(line, out), 0) << line;
    return out;
}

} // namespace

TEST(LineFormatter3458, EachCommandOfTheLineIsRewrittenOnItsOwn)
{
    const FormatCase cases[] = {
        // Every RMATH and RSTATE gets its question mark once.
        {"DCV 10;RMATH MEAN", "DCV 10;RMATH? MEAN;"},
        {"RMATH? MEAN", "RMATH?? MEAN;"},
        {"RMATH MEAN;RMATH SDEV;RSTATE \"A\"", "RMATH? MEAN;RMATH? SDEV;RSTATE? \"A\";"},
        {"RMATH,MEAN", "RMATH? MEAN;"},
        {"SMATH MEAN;RMATHX", "SMATH MEAN;RMATHX;"},
        // A comma right after the word stands for the blank, in each command.
        {"NRDGS 1,AUTO;TARM,SGL", "NRDGS 1,AUTO;TARM SGL;"},
        {"TARM,SGL,1", "TARM SGL,1;"},
        {"DCV 10; TARM,SGL", "DCV 10; TARM SGL;"},
        {",DCV,10", "DCV 10;"},
        // An empty parameter stays empty: the slot takes its default.
        {"FUNC DCV,,0.0001", "FUNC DCV,,0.0001;"},
        {"MATH,,", "MATH ,;"},
        // Quoted text is left as written.
        {"DISP MSG,\"a,b;c\"", "DISP MSG,\"a,b;c\";"},
        {"disp msg,'Rmath x;y'", "DISP MSG,'Rmath x;y';"},
        {"end 2", "END 2;"},
        {"", ";"},
        {"*idn?", "*IDN?;"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(formatted(c.line), c.formatted) << c.line;
}

TEST(LineFormatter3458, CaseIsFoldedInAsciiOnly)
{
    EXPECT_EQ(formatted("dcv \xe9\xc3\xa9"), "DCV \xe9\xc3\xa9;");
}

TEST(LineFormatter3458, TheLastLineIsKeptUpperCaseWithoutSurroundingBlanks)
{
    formatted("  nplc 10 \t");
    EXPECT_EQ(parser::F3458_lastCommand(), "NPLC 10");
    formatted("disp msg,\"Hi\"");
    EXPECT_EQ(parser::F3458_lastCommand(), "DISP MSG,\"Hi\"");
}

TEST(LineFormatter3458, ALineLongerThanTheLimitOnceRewrittenIsRefused)
{
    std::string out = "left over";
    // "RMATH MEAN" becomes "RMATH? MEAN;", two characters longer.
    EXPECT_EQ(parser::F3458_LineFormatter("RMATH MEAN", out, 11), UERR_COMMAND_BUFFER_OVERFLOW);
    EXPECT_EQ(out, "");
    EXPECT_EQ(parser::F3458_LineFormatter("RMATH MEAN", out, 12), 0);
    EXPECT_EQ(out, "RMATH? MEAN;");

    const std::string longest(parser::F3458_LINE_LIMIT - 1, 'A');
    EXPECT_EQ(parser::F3458_LineFormatter(longest.c_str(), out), 0);
    EXPECT_EQ(parser::F3458_LineFormatter((longest + "A").c_str(), out), UERR_COMMAND_BUFFER_OVERFLOW);
}
