// The native STATus and SYSTem handlers on the remote status.
#include "NativeFixture.h"

namespace {

// Each test sends program messages as text and judges them by the query answers, the error queue,
// the flags of RemoteStatus or the counters in m_services. The fixture starts a test neither
// remote nor locked out, so a test that needs another state sets it first. nextError takes an
// entry off the queue, so a provoked error has to be read before the next one can be checked.
class NativeStatusSystem : public NativeFixture
{
};

TEST_F(NativeStatusSystem, EnableMasksTakeSixteenBits)
{
    for (const char* reg : {"OPER", "QUES"}) {
        SCOPED_TRACE(reg);
        const std::string enable = std::string("STAT:") + reg + ":ENAB";
        // ENAB? after the semicolon continues at the node of the header before it, so it reads the
        // mask just written.
        EXPECT_EQ(query(enable + " 65535;ENAB?\n"), "+65535\n");
        command(enable + " 65536\n");
        EXPECT_EQ(nextError(), "-222,\"Data out of range\"\n");
        // The refused 65536 must leave the earlier mask in place, neither wrapped to 0 nor cut.
        EXPECT_EQ(query(enable + "?\n"), "+65535\n");
        command(enable + " 1.5\n");
        EXPECT_EQ(nextError(), "-120,\"Numeric data error;Unexpected real value\"\n");
    }
}

TEST_F(NativeStatusSystem, EventRegistersClearWhenReadAndPresetOnlyZeroesTheMasks)
{
    RemoteStatus& status = RemoteStatus::instance();
    // The leading colon returns to the root; without it the second header would be sought below
    // STAT:OPER. Fully open masks let either event reach the status byte.
    command("STAT:OPER:ENAB 65535;:STAT:QUES:ENAB 65535\n");
    // Conditions are recorded while the instrument is remote.
    status.refreshRemoteAndLockoutState(true, false);
    status.setOperationalConditionBit(COND_MEASUREMENT_COMPLETE, true);
    status.setQuestionableConditionBit(COND_OVER_RANGE, true);
    const std::string operation = query("STAT:OPER:COND?\n");
    const std::string questionable = query("STAT:QUES:COND?\n");
    ASSERT_NE(operation, "+0\n");
    ASSERT_NE(questionable, "+0\n");
    // In the status byte 8 sums up the questionable register and 128 the operation register; one
    // of them is enough here.
    const int summaries = std::stoi(query("*STB?\n"));
    EXPECT_NE(summaries & (8 | 128), 0);

    command("STAT:PRES\n");
    EXPECT_EQ(query("STAT:OPER:ENAB?;:STAT:QUES:ENAB?\n"), "+0;+0\n");
    EXPECT_EQ(std::stoi(query("*STB?\n")) & (8 | 128), 0);
    EXPECT_EQ(query("STAT:OPER:COND?\n"), operation);
    EXPECT_EQ(query("STAT:QUES:COND?\n"), questionable);
    // The event survived the preset, and this read clears it. EVEN is the node left out here, so
    // the next query reads the same register and finds 0.
    EXPECT_NE(query("STAT:OPER?\n"), "+0\n");
    EXPECT_EQ(query("STAT:OPER:EVEN?\n"), "+0\n");
    EXPECT_NE(query("STAT:QUES:EVEN?\n"), "+0\n");
    EXPECT_EQ(query("STAT:QUES?\n"), "+0\n");
}

TEST_F(NativeStatusSystem, ErrorQueueAnswersCodeAndTextThenNoError)
{
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
    command("FOO\n");
    EXPECT_EQ(nextError(), "-102,\"Syntax error\"\n");
    EXPECT_EQ(query("SYSTEM:ERROR:NEXT?\n"), "+0,\"No error\"\n");
}

TEST_F(NativeStatusSystem, VersionAndQueriesAfterAnIdentityInOneMessage)
{
    EXPECT_EQ(query("SYST:VERS?\n"), "1999.0\n");
    // Nothing may follow the open-ended identity answer, so neither later query is answered, and
    // the two together leave a single -440.
    EXPECT_EQ(query("*IDN?;:STAT:OPER:COND?;:SYST:ERR?\n"), "QUARL,6170A,0,0\n");
    EXPECT_EQ(nextError(), "-440,\"Query UNTERMINATED after indefinite response\"\n");
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
}

TEST_F(NativeStatusSystem, RemoteControlCommandsAreRefusedOffEthernet)
{
    for (ENUM_REMPORT port : {REMPORT_GPIB, REMPORT_USBTMC}) {
        startPort(port);
        SCOPED_TRACE(port);
        for (const char* message : {"SYST:REM\n", "SYST:RWL\n", "SYST:LOC\n"}) {
            command(message);
            // Reading the error after each message ties it to that message.
            EXPECT_EQ(nextError(),
                      "-221,\"Settings conflict;Operation only available when using ethernet port\"\n");
        }
        EXPECT_FALSE(RemoteStatus::instance().isRemote());
        EXPECT_FALSE(RemoteStatus::instance().isLockedOut());
    }
}

TEST_F(NativeStatusSystem, RemoteControlCommandsSetRemoteAndLockoutOnEthernet)
{
    startPort(REMPORT_ETHERNET);
    RemoteStatus& status = RemoteStatus::instance();
    command("SYST:REM\n");
    EXPECT_TRUE(status.isRemote());
    EXPECT_FALSE(status.isLockedOut());
    command("SYST:RWL\n");
    EXPECT_TRUE(status.isRemote());
    EXPECT_TRUE(status.isLockedOut());
    command("SYST:LOC\n");
    EXPECT_FALSE(status.isRemote());
    EXPECT_FALSE(status.isLockedOut());
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
}

TEST_F(NativeStatusSystem, PresetResetsNormallyAndRefusesTheFastPresetForNow)
{
    command("SYST:PRES\n");
    command("SYST:PRES NORM\n");
    // A missing parameter counts as NORM, so both messages reset.
    EXPECT_EQ(m_services.resets, 2);
    command("SYST:PRES FAST\n");
    EXPECT_EQ(m_services.resets, 2);
    EXPECT_EQ(nextError(), "-200,\"Execution Error;Operation unavailable in this context\"\n");
}

TEST_F(NativeStatusSystem, CalibrationDateIsAcceptedAndDoesNothing)
{
    // The table has no handler for this header, so an empty error queue is all there is to see.
    command("CAL:DATE 2020,1,1\n");
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
}

} // namespace
