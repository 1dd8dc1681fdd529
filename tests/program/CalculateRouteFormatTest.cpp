// The CALCulate, DISPlay, DUMMY?, FORMat and LAN commands of the native set
// against the whole program.
#include "RemoteControlFixture.h"

namespace {

using namespace Testing;

// Puts the instrument under remote control and starts each test with an empty error queue, so that
// an error read later belongs to the test's own commands.
class CalculateRouteFormat : public NativeCommandSet
{
protected:
    void SetUp() override
    {
        NativeCommandSet::SetUp();
        // A fatal failure in the base set-up only returns from that function; without this check
        // the commands would go to a program that may not be there.
        if (HasFatalFailure())
            return;
        m_client.send("SYST:REM\n");
        ASSERT_EQ(nextError(), "+0,\"No error\"\n");
    }

    // Reading takes the entry out of the queue, so each call answers for the commands since the
    // last one.
    std::string nextError() { return query("SYST:ERR?\n"); }
};

// Each row sets and asks in one line. After a semicolon the header continues at the same level, so
// "CALC:MATH:MFAC 2;MFAC?" asks for CALC:MATH:MFAC; a leading colon goes back to the root. The
// answers are in the instrument's own form: 2 comes back as +2.00000000E+0, a count as a plain 12
// and PERC as the short PER.
TEST_F(CalculateRouteFormat, SettingsAnswerWhatWasSet)
{
    const struct {
        const char* line;
        const char* answer;
    } rows[] = {
        {"CALC:AVER:TCON MOV;TCON?\n", "MOV\n"},
        {"CALC:AVER:TCON REP;TCON?\n", "REP\n"},
        {"CALC:MATH:MFAC 2;MFAC?\n", "+2.00000000E+0\n"},
        {"CALC:MATH:MUN DB600;MUN?\n", "DB600\n"},
        {"CALC:MATH:CFAC 1.5;CFAC?\n", "+1.50000000E+0\n"},
        {"CALC:AVER:COUN 12;COUN?\n", "12\n"},
        {"CALC:LIM:LOW -3;LOW?\n", "-3.00000000E+0\n"},
        {"CALC:LIM:CLE;:CALC:LIM:FAIL?\n", "0\n"},
        {"CALC:MATH:MUN PERC;MUN?\n", "PER\n"},
        {"DISP:DTIM 30;DTIM?\n", "30\n"},
        {"DUMMY?\n", "1.0000\n"},
        {"FORM PACK,4;FORM?\n", "PACK,4\n"},
        {"FORM ASC;FORM?\n", "ASC\n"},
        {"SYST:COMM:LAN:CONT 50000;CONT?\n", "50000\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(query(row.line), row.answer);
        // The queue is read for every row, so an error is reported under the row that caused it
        // and does not spill into the next.
        EXPECT_EQ(nextError(), "+0,\"No error\"\n");
    }
}

TEST_F(CalculateRouteFormat, RefusedSettingsQueueTheirErrorAndKeepTheOldValue)
{
    // A null in kept means that the value read before the command must still be there; a text
    // fixes the answer itself. FORM shows both ways to get the parameters wrong: PACK without a
    // length and ASC with one.
    const struct {
        const char* line;
        const char* error;
        const char* check;
        const char* kept;
    } rows[] = {
        {"CALC:LIM:UPP 2E15\n", "-222,\"Data out of range\"\n", "CALC:LIM:UPP?\n", nullptr},
        {"CALC:MATH:ZFAC 0\n", "-222,\"Data out of range\"\n", "CALC:MATH:ZFAC?\n", nullptr},
        {"CALC:AVER:COUN 0\n", "-222,\"Data out of range\"\n", "CALC:AVER:COUN?\n", nullptr},
        {"FORM PACK\n", "-104,\"Data type error;Wrong type of parameter(s)\"\n", "FORM?\n", "ASC\n"},
        {"FORM ASC,4\n", "-104,\"Data type error;Wrong type of parameter(s)\"\n", "FORM?\n", "ASC\n"},
        {"DISP:DTIM 1441\n", "-222,\"Data out of range\"\n", "DISP:DTIM?\n", nullptr},
        {"SYST:COMM:LAN:CONT 70000\n", "-222,\"Data out of range;Port value is out of range (1024 to 65535)\"\n",
         "SYST:COMM:LAN:CONT?\n", nullptr},
        {"SYST:COMM:LAN:CONT 1023\n", "-222,\"Data out of range;Port value is out of range (1024 to 65535)\"\n",
         "SYST:COMM:LAN:CONT?\n", nullptr},
        {"SYST:COMM:LAN:IPAD 192.168.1.300\n", "-224,\"Illegal parameter value;Ethernet address not valid\"\n",
         "SYST:COMM:LAN:IPAD?\n", nullptr},
        {"SYST:COMM:LAN:GAT 1111111111222222222233333333334444444444\n",
         "-224,\"Illegal parameter value;Ethernet address not valid\"\n", "SYST:COMM:LAN:GAT?\n", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // This has to be read before the refused command is sent, or there would be nothing to
        // compare with.
        const std::string before = query(row.check);
        m_client.send(row.line);
        EXPECT_EQ(nextError(), row.error);
        EXPECT_EQ(query(row.check), row.kept ? std::string(row.kept) : before);
    }
}

TEST_F(CalculateRouteFormat, FastPresetSetsUpTheFastestReadings)
{
    // These settings start away from what the preset should leave, so the rows below show a real
    // change: the range goes from 100 to 10, the memory location from BINT to BUFF and the
    // switches from on to 0. The set-up is asserted, since the comparison would mean little
    // without it.
    m_client.send("CALC:MATH:MFAC:STAT ON;:CALC:SST ON;:SYST:TIME:TIM ON;:MEM:LOC BINT\n");
    ASSERT_EQ(nextError(), "+0,\"No error\"\n");
    ASSERT_EQ(query("VOLT:RANG 100;RANG?\n"), "+1.0E+2\n");
    m_client.send("SYST:PRES FAST\n");
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
    const struct {
        const char* line;
        const char* answer;
    } rows[] = {
        {"DISP?\n", "0\n"},
        {"CALC:MATH?\n", "0\n"},
        {"CALC:SST?\n", "0\n"},
        {"SYST:TIME:TIM?\n", "0\n"},
        {"MEM:LOC?\n", "BUFF\n"},
        {"FORM?\n", "PACK\n"},
        {"TRIG:COUN?\n", "100000\n"},
        {"ARM:LAY1:COUN?\n", "1\n"},
        {"VOLT:RANG?\n", "+1.0E+1\n"},
    };
    // The error queue was checked right after the preset; here only the answers count.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(query(row.line), row.answer);
    }
}

TEST_F(CalculateRouteFormat, SystemSettingsThroughTheGlobalView)
{
    const struct {
        const char* line;
        const char* answer;
    } rows[] = {
        {"SYST:TIME:TIM ON;TIM?\n", "1\n"},
        {"ROUT:INP:SCAN:CALC RAT;CALC?\n", "RAT\n"},
        {"ROUT:TOUT EVE;TOUT?\n", "EVE\n"},
        {"ROUT:TERM FRON;TERM?\n", "FRON\n"},
        {"ROUT:INP:GUAR ON;GUAR?\n", "1\n"},
        {"DISP:BRIG 70;BRIG?\n", "70\n"},
        {"SYST:LFR:AUTO 1;AUTO?\n", "1\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(query(row.line), row.answer);
        EXPECT_EQ(nextError(), "+0,\"No error\"\n");
    }
    // 2023 is not a leap year, so February 29 is refused as an invalid date. The two dates further
    // down exist in the calendar and fail on their year, with a different error.
    m_client.send("SYST:DATE 2023,2,29\n");
    EXPECT_EQ(nextError(), "-224,\"Illegal parameter value;RTC/System date format invalid\"\n");
    // The years the panel refuses are refused here too.
    const std::string date = query("SYST:DATE?\n");
    for (const char* line : {"SYST:DATE 2040,1,1\n", "SYST:DATE 2016,12,31\n"}) {
        m_client.send(line);
        EXPECT_EQ(nextError(), "-222,\"Data out of range\"\n") << line;
        // A refused date must leave the old one in place. The command is added to the message
        // because this loop has no trace.
        EXPECT_EQ(query("SYST:DATE?\n"), date) << line;
    }
    // The hour is valid; the 300 minutes are what is refused.
    m_client.send("SYST:TIME 12,300,0\n");
    EXPECT_EQ(nextError(), "-224,\"Illegal parameter value;RTC/System time format invalid\"\n");
    // Only 0, 1 and ONCE are choices.
    m_client.send("SYST:LFR:AUTO ON\n");
    // Any error will do here; its number and text are left open.
    EXPECT_NE(nextError(), "+0,\"No error\"\n");
}

} // namespace
