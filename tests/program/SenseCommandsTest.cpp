// The SENSe commands of the native set against the whole program.
#include "RemoteControlFixture.h"

namespace {

using namespace Testing;

// Both texts end in the newline because query returns the answer with its line end.
const std::string NO_ERROR = "+0,\"No error\"\n";
const std::string NOT_SUPPORTED = "-221,\"Settings conflict;The selected function does not support this operation\"\n";

// Without the optional functions of the larger model.
class SenseCommandsOn6130A : public NativeCommandSet
{
protected:
    // The constructor runs before the fixture's SetUp, so the model is already chosen when that
    // begins.
    SenseCommandsOn6130A() { simulatorOptions = QStringList{QStringLiteral("--model"), QStringLiteral("1")}; }
};

TEST_F(NativeCommandSet, RangeAndIntegrationOfTheVoltageFunction)
{
    m_client.send("SYST:REM\n");
    EXPECT_EQ(query("VOLT:RANG 10;RANG?\n"), "+1.0E+1\n");
    EXPECT_EQ(query("VOLT:NPLC 10;NPLC?\n"), "+1.00E+1\n");
    // Asking for the maximum changes nothing.
    const std::string maximum = query("VOLT:RANG? MAX\n");
    // The maximum has to differ from the range set, or the next check could not tell whether
    // asking had changed it.
    EXPECT_NE(maximum, "+1.0E+1\n");
    EXPECT_EQ(query("VOLT:RANG?\n"), "+1.0E+1\n");
    // A value between two ranges takes the larger one, by its magnitude.
    EXPECT_EQ(query("VOLT:RANG -15;RANG?\n"), query("VOLT:RANG 15;RANG?\n"));
    EXPECT_EQ(query("VOLT:RANG MAX;RANG?\n"), maximum);
    // Errors stay queued until read, so this one query covers all the commands above.
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(NativeCommandSet, FunctionSelectionAndItsName)
{
    m_client.send("SYST:REM\n");
    // The name is set in single quotes but answered in double quotes.
    EXPECT_EQ(query("FUNC 'VOLT:AC';FUNC?\n"), "\"VOLT:AC\"\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(NativeCommandSet, ParameterErrors)
{
    m_client.send("SYST:REM\n");
    m_client.send("VOLT:AC:FILT\n");
    // The filter command was sent without its parameter, which counts as a wrong type and not as a
    // syntax error.
    EXPECT_EQ(query("SYST:ERR?\n"), "-104,\"Data type error;Wrong type of parameter(s)\"\n");
    // A choice that fails to parse is a syntax error.
    m_client.send("RES:FILT MAYBE\n");
    EXPECT_EQ(query("SYST:ERR?\n").substr(0, 5), "-102,");
    // A query after an arbitrary response answers nothing.
    m_client.send("*IDN?;:VOLT:RANG?\n");
    // Takes the identity off the connection; otherwise the next query would read it as its own
    // answer.
    m_client.readThrough();
    EXPECT_EQ(query("SYST:ERR?\n"), "-440,\"Query UNTERMINATED after indefinite response\"\n");
}

TEST_F(NativeCommandSet, ChoicesAnswerTheirMnemonics)
{
    m_client.send("SYST:REM\n");
    struct Case {
        const char* set;
        const char* query;
        const char* answer;
    } const cases[] = {
        {"VOLT:AC:SEC PPE", "VOLT:AC:SEC?", "PPE"},
        {"CURR:AC:COUP DC", "CURR:AC:COUP?", "DC"},
        {"FRES:MODE TRUE", "FRES:MODE?", "TRUE"},
        {"VOLT:APER:MODE FAST", "VOLT:APER:MODE?", "FAST"},
        {"DIG:FILT 100K", "DIG:FILT?", "100K"},
        {"VOLT:AC:COUP:SIGN AC1M", "VOLT:AC:COUP:SIGN?", "AC1M"},
        {"XCUR:DC:SEC PUNC", "XCUR:DC:SEC?", "PUNC"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.set);
        // The colon after the semicolon starts again from the root, as the query is a full path:
        // "VOLT:AC:SEC PPE;:VOLT:AC:SEC?" answers PPE.
        EXPECT_EQ(query(std::string(c.set) + ";:" + c.query + "\n"), std::string(c.answer) + "\n");
        EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    }
    // A switch set with ON answers as a number.
    EXPECT_EQ(query("RES:FILT ON;FILT?\n"), "1\n");
    EXPECT_EQ(query("VOLT:AC:FILT? DEF\n"), "+4.0E+1\n");
}

TEST_F(SenseCommandsOn6130A, FunctionsOfTheLargerModelAreRefused)
{
    m_client.send("SYST:REM\n");
    const std::string function = query("FUNC?\n");
    m_client.send("CAP:RANG 1e-6\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NOT_SUPPORTED);
    // A refused query still answers, so the client is not left waiting: 9.91E+37 is SCPI's
    // not-a-number, and a choice answers NONE. Each also queues the error, which is read before
    // the next step.
    EXPECT_EQ(query("CAP:RANG?\n"), "+9.91E+37\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NOT_SUPPORTED);
    EXPECT_EQ(query("XCUR:DC:SEC?\n"), "NONE\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NOT_SUPPORTED);
    m_client.send("FUNC \"CAP\"\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-221,\"Settings conflict;Unsupported or invalid context for operation\"\n");
    // The refused selection must leave the function as it was at the start.
    EXPECT_EQ(query("FUNC?\n"), function);
}

} // namespace
