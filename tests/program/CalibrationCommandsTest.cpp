// The calibration commands of the native set against the whole program.
#include "RemoteControlFixture.h"
#include "support/Passcodes.h"

namespace {

using namespace Testing;

// The answer to SYST:ERR? when the queue is empty.
const char* const NO_ERROR = "+0,\"No error\"\n";

// The program knows the test passcodes and is under remote control.
class CalibrationCommands : public NativeCommandSet
{
protected:
    void SetUp() override
    {
        // The passcode file is written ahead of the base set-up, so it is in place before the
        // first command.
        root.write(QStringLiteral("/home/Kestrune/nv/Passwords.txt"), passwordFile());
        NativeCommandSet::SetUp();
        // The instrument settles into remote control (it returns to its last
        // function) while the inguard acknowledges.
        if (!HasFatalFailure()) {
            // *OPC? answers 1 only once the pending operations are complete, so the tests begin
            // after the change to remote control.
            EXPECT_EQ(query("SYST:REM;*OPC?\n"), "1\n");
        }
    }
};

// The level is asked before the passcode, after it and after the exit, so both changes are seen
// and not only the final state.
TEST_F(CalibrationCommands, AccessLevelFollowsTheUserPasscodeAndTheExit)
{
    EXPECT_EQ(query("CAL:SEC?\n"), "NONE\n");
    m_client.send("CAL:SEC:PASS \"" + USER_PASSCODE.toStdString() + "\"\n");
    EXPECT_EQ(query("CAL:SEC?\n"), "USER\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    m_client.send("CAL:SEC:EXIT\n");
    EXPECT_EQ(query("CAL:SEC?\n"), "NONE\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    // The passcode is neither logged nor echoed.
    EXPECT_FALSE(instrument.readAll().contains(USER_PASSCODE.toUtf8()));
    // Standard error is searched separately, because a passcode could turn up in either output.
    EXPECT_FALSE(instrument.readAllStandardError().contains(USER_PASSCODE.toUtf8()));
}

TEST_F(CalibrationCommands, PasscodeMustBeAQuotedTextThatIsNotEmpty)
{
    // An empty quoted text parses, but is refused for its content; the unquoted one below already
    // fails in the parser.
    m_client.send("CAL:SEC:PASS \"\"\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-151,\"Invalid string data\"\n");
    // An unquoted passcode fails to parse: a syntax error.
    m_client.send("CAL:SEC:PASS 2718\n");
    // Only the error number is compared, so the message after the comma may vary.
    EXPECT_EQ(query("SYST:ERR?\n").substr(0, 5), "-102,");
    EXPECT_EQ(query("CAL:SEC?\n"), "NONE\n");
}

TEST_F(CalibrationCommands, WrongPasscodeIsRefusedAndTheRightOneAtOnceAfterIsTaken)
{
    // Each attempt is judged on its own, however soon it follows a wrong one.
    m_client.send("CAL:SEC:PASS \"wrong\"\nCAL:SEC:PASS \"" + USER_PASSCODE.toStdString() + "\"\n");
    // Both commands went out in one send. The first read gives the error of the wrong passcode,
    // and the empty queue after it shows that the right one added none.
    EXPECT_EQ(query("SYST:ERR?\n"), "-224,\"Illegal parameter value;Invalid secure code\"\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
    EXPECT_EQ(query("CAL:SEC?\n"), "USER\n");
}

TEST_F(CalibrationCommands, DumpOfItemZeroAnswersEmptyAndQueuesOutOfRange)
{
    // The query still answers, with an empty line, so a client waiting for a reply is not left
    // hanging; the reason is in the error queue.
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
    // +9.91E+37 is the SCPI value for not a number: a query without access answers, but gives no
    // target.
    EXPECT_EQ(query("CAL:TARG:VAL?\n"), "+9.91E+37\n");
    EXPECT_EQ(query("SYST:ERR?\n"), securityLevel);
    m_client.send("CAL:STOR:USE BAS\n");
    EXPECT_EQ(query("SYST:ERR?\n"), securityLevel);
    m_client.send("CAL:CLE\n");
    // This command is refused for a different reason from those above, so its error is written
    // out.
    EXPECT_EQ(query("SYST:ERR?\n"), "-221,\"Settings conflict;Factory settings unavailable\"\n");
    // The refused BAS had no effect. Asking for the store needs no access level, as the empty
    // queue afterwards confirms.
    EXPECT_EQ(query("CAL:STOR:USE?\n"), "CERT\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(CalibrationCommands, AdjustmentOfThePointTheUserStartsAt)
{
    // The point's information follows the entry: *OPC? waits for it.
    EXPECT_EQ(query("CAL:SEC:PASS \"" + USER_PASSCODE.toStdString() + "\";*OPC?\n"), "1\n");
    // The target starts at the nominal 10 V. The user may move it to 10.5, which is read back as
    // +1.0500000E+1, but 20 is too far away and is refused.
    EXPECT_EQ(query("CAL:TARG:VAL?\n"), "+1.0000000E+1\n");
    // Two queries in one line give one answer, with a semicolon between the parts.
    EXPECT_EQ(query("CAL:TARG:DES?;INP?\n"), "\"10 V DC\";\"Front HI-LO\"\n");
    m_client.send("CAL:TARG:VAL 10.5\n");
    EXPECT_EQ(query("CAL:TARG:VAL?\n"), "+1.0500000E+1\n");
    m_client.send("CAL:STOR:USE BAS\n");
    EXPECT_EQ(query("CAL:STOR:USE?\n"), "BAS\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    m_client.send("CAL:TARG:VAL 20\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range\"\n");
}

TEST_F(CalibrationCommands, StoreDateNeedsItsChoiceAndRecordIsAccepted)
{
    // Without its parameter the query answers an empty line and queues a type error. CAL:REC gives
    // no answer, so only the queue can show that it was accepted.
    EXPECT_EQ(query("CAL:STOR:DATE?\n"), "\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-104,\"Data type error;Wrong type of parameter(s)\"\n");
    m_client.send("CAL:REC\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
}

TEST_F(CalibrationCommands, ZeroQueriesAnswerOneWhereTheFunctionAllowsNoZero)
{
    // The function is changed first, because the refusal depends on it. Both queries still answer
    // 1, and each queues its own error, which is read before the next query.
    m_client.send("FUNC \"FREQ\"\n");
    EXPECT_EQ(query("ZERO? ALL\n"), "1\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-200,\"Execution Error;Operation unavailable in this context\"\n");
    EXPECT_EQ(query("ZCL? RANG\n"), "1\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-200,\"Execution Error;Operation unavailable in this context\"\n");
}

} // namespace
