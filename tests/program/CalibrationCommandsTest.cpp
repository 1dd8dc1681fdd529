// The calibration commands of the native set against the whole program.
#include "RemoteControlFixture.h"
#include "support/Passcodes.h"

namespace {

using namespace Testing;

const char* const NO_ERROR = "+0,\"No error\"\n";

// The program knows the test passcodes and is under remote control.
class CalibrationCommands : public NativeCommandSet
{
protected:
    void SetUp() override
    {
        root.write(QStringLiteral("/home/Kestrune/nv/Passwords.txt"), passwordFile());
        NativeCommandSet::SetUp();
        if (!HasFatalFailure())
            m_client.send("SYST:REM\n");
    }
};

TEST_F(CalibrationCommands, AccessLevelFollowsTheUserPasscodeAndTheExit)
{
    EXPECT_EQ(query("CAL:SEC?\n"), "NONE\n");
    m_client.send("CAL:SEC:PASS \"" + USER_PASSCODE.toStdString() + "\"\n");
    EXPECT_EQ(query("CAL:SEC?\n"), "USER\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    m_client.send("CAL:SEC:EXIT\n");
    EXPECT_EQ(query("CAL:SEC?\n"), "NONE\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(CalibrationCommands, PasscodeMustBeAQuotedTextThatIsNotEmpty)
{
    m_client.send("CAL:SEC:PASS \"\"\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-151,\"Invalid string data\"\n");
    m_client.send("CAL:SEC:PASS 2718\n");
    EXPECT_EQ(query("SYST:ERR?\n").substr(0, 5), "-150,");
    EXPECT_EQ(query("CAL:SEC?\n"), "NONE\n");
}

TEST_F(CalibrationCommands, WrongPasscodeIsRefusedAndTheRightOneAtOnceAfterIsToo)
{
    m_client.send("CAL:SEC:PASS \"wrong\"\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-224,\"Illegal parameter value;Invalid secure code\"\n");
    // Within the back-off even the right passcode does not reach the model.
    m_client.send("CAL:SEC:PASS \"" + USER_PASSCODE.toStdString() + "\"\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-224,\"Illegal parameter value;Invalid secure code\"\n");
    EXPECT_EQ(query("CAL:SEC?\n"), "NONE\n");
}

TEST_F(CalibrationCommands, DumpOfItemZeroAnswersEmptyAndQueuesOutOfRange)
{
    EXPECT_EQ(query("CAL:STOR:DUMP? 0\n"), "\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range\"\n");
    EXPECT_EQ(query("CAL:STOR:COUN?\n"), "0\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(CalibrationCommands, AdjustmentCommandsWithoutAccessAreRefused)
{
    const std::string securityLevel = "-221,\"Settings conflict;Security level invalid for calibration operation\"\n";
    EXPECT_EQ(query("CAL:TRIG?\n"), "1\n");
    EXPECT_EQ(query("SYST:ERR?\n"), securityLevel);
    EXPECT_EQ(query("CAL:TARG:VAL?\n"), "+9.91E+37\n");
    EXPECT_EQ(query("SYST:ERR?\n"), securityLevel);
    m_client.send("CAL:STOR:USE BAS\n");
    EXPECT_EQ(query("SYST:ERR?\n"), securityLevel);
    m_client.send("CAL:CLE\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-221,\"Settings conflict;Factory settings unavailable\"\n");
    EXPECT_EQ(query("CAL:STOR:USE?\n"), "CERT\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(CalibrationCommands, ZeroQueries)
{
    EXPECT_EQ(query("ZERO? RANG\n"), "0\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    EXPECT_EQ(query("ZCL? ALL\n"), "0\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

} // namespace
