#include "RemoteControlFixture.h"

#include <regex>

namespace {

using namespace Testing;

// One reading in NR3, the whole answer.
const std::regex ONE_READING("[+-][0-9]\\.[0-9]+E[+-][0-9]+\n");
const char* const NOT_A_NUMBER = "+9.91E+37\n";
const char* const NO_ERROR = "+0,\"No error\"\n";

// The program under remote control of a socket client.
class MeasurementCommands : public NativeCommandSet
{
protected:
    void SetUp() override
    {
        NativeCommandSet::SetUp();
        if (HasFatalFailure())
            return;
        m_client.send("SYST:REM\n");
    }

    void expectError(const std::string& line, const std::string& error)
    {
        m_client.send(line);
        EXPECT_EQ(query("SYST:ERR?\n"), error) << line;
        EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR) << line;
    }
};

TEST_F(MeasurementCommands, ConfigureSetsRangeAndResolutionThatTheQueryReports)
{
    const std::string tenVolts = "\"VOLT +1.0E+1,+1.0E-7\"\n";
    EXPECT_EQ(query("CONF:VOLT 10,1E-7;:CONF?\n"), tenVolts);
    // A negative DC range is taken by its magnitude.
    EXPECT_EQ(query("CONF:VOLT 100,1E-5;:CONF?\n"), "\"VOLT +1.0E+2,+1.0E-5\"\n");
    EXPECT_EQ(query("CONF:VOLT -10,1E-7;:CONF?\n"), tenVolts);
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);

    // An AC range has no sign: refused, nothing changes.
    expectError("CONF:VOLT:AC -10\n", "-224,\"Illegal parameter value\"\n");
    EXPECT_EQ(query("CONF?\n"), tenVolts);
}

TEST_F(MeasurementCommands, ReadTakesOneReadingOfTheInguard)
{
    const std::string reading = query("READ?\n");
    EXPECT_TRUE(std::regex_match(reading, ONE_READING)) << reading;
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);

    // The source selector runs from 1 to 5; the query still answers.
    EXPECT_EQ(query("READ? 6\n"), NOT_A_NUMBER);
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range;Parameter suffix out of range\"\n");
}

TEST_F(MeasurementCommands, MeasureWithDefaultRangeAndResolutionAnswersOneReading)
{
    // As generic SCPI meter drivers send it.
    const std::string reading = query("MEAS:VOLT:DC? DEF,DEF\n");
    EXPECT_TRUE(std::regex_match(reading, ONE_READING)) << reading;
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    const std::string configuration = query("CONF?\n");
    EXPECT_EQ(configuration.rfind("\"VOLT ", 0), 0u) << configuration;
}

TEST_F(MeasurementCommands, ReadingQueriesInLocalAnswerTheUndefinedValue)
{
    m_client.send("SYST:LOC\n");
    for (const char* line : {"READ?\n", "TALK?\n", "MEAS:VOLT:DC?\n"}) {
        EXPECT_EQ(query(line), NOT_A_NUMBER) << line;
        EXPECT_EQ(query("SYST:ERR?\n"), "-201,\"Invalid while in local\"\n") << line;
    }
}

} // namespace
