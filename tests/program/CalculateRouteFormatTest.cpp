// The CALCulate, DISPlay, DUMMY?, FORMat and LAN commands of the native set
// against the whole program.
#include "RemoteControlFixture.h"

namespace {

using namespace Testing;

class CalculateRouteFormat : public NativeCommandSet
{
protected:
    void SetUp() override
    {
        NativeCommandSet::SetUp();
        if (HasFatalFailure())
            return;
        m_client.send("SYST:REM\n");
        ASSERT_EQ(nextError(), "+0,\"No error\"\n");
    }

    std::string nextError() { return query("SYST:ERR?\n"); }
};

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
        EXPECT_EQ(nextError(), "+0,\"No error\"\n");
    }
}

TEST_F(CalculateRouteFormat, RefusedSettingsQueueTheirErrorAndKeepTheOldValue)
{
    const struct {
        const char* line;
        const char* error;
        const char* check;
        const char* kept;
    } rows[] = {
        {"CALC:LIM:UPP 2E15\n", "-222,\"Data out of range\"\n", "CALC:LIM:UPP?\n", nullptr},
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
        const std::string before = query(row.check);
        m_client.send(row.line);
        EXPECT_EQ(nextError(), row.error);
        EXPECT_EQ(query(row.check), row.kept ? std::string(row.kept) : before);
    }
}

} // namespace
