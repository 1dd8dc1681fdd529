// The counter, temperature and external-shunt settings of the native command
// set, through the running program on a 6170A.
#include "RemoteControlFixture.h"

using Testing::NativeCommandSet;

namespace {

const std::string NO_ERROR = "+0,\"No error\"\n";

class FunctionSettingsCommands : public NativeCommandSet
{
protected:
    void SetUp() override
    {
        NativeCommandSet::SetUp();
        m_client.send("SYST:REM\n");
    }
};

TEST_F(FunctionSettingsCommands, ThermocoupleTypeAndCounterThresholdReadBack)
{
    EXPECT_EQ(query("TEMP:TC:TYPE K;TYPE?\n"), "K\n");
    EXPECT_EQ(query("TEMP:TC:TYPE J;TYPE?\n"), "J\n");
    // Frequency and period name one counter.
    EXPECT_EQ(query("FREQ:ROUT:VOLT:THR 50;:PER:ROUT:VOLT:THR?\n"), "+5.0E+1\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(FunctionSettingsCommands, ShuntCoefficientRoundsAndDifferenceIsCutTowardZero)
{
    m_client.send("XCUR:SHUN:ADD \"A1\",\"M\",\"X\",\"S1\",0.1,10,1,2.5E-6\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    EXPECT_EQ(query("XCUR:SHUN:COUN?\n"), "2\n");
    EXPECT_EQ(query("XCUR:SHUN? 1\n"),
              "\"A1\",\"M\",\"X\",\"S1\",+1.0E-1,+1.00000000E+1,+1.0E+0,+3.00000000E-6\n");

    m_client.send("XCUR:AC:SHUN:PICK 1;DIFF:ADD 1000,-0.0000125\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    EXPECT_EQ(query("XCUR:AC:SHUN:DIFF?\n"), "0,+1.00000000E+3,-1.20000000E-5\n");
}

} // namespace
