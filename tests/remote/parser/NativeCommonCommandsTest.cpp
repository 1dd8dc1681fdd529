// The common commands of the native set, run through the engine: what they
// answer, what they change and which errors they queue.
#include "NativeFixture.h"

#include <string>

namespace {

// Each test writes message text to the engine and then reads the answer, the oldest queued error
// through nextError, or what m_services and m_settings recorded. Where a command depends on the
// instrument, the test first sets that condition in m_services, such as the identity text,
// adjustment access or a held serialization. Reading an error removes it from the queue, and
// reading *ESR? clears the register, so the order of the checks matters. The class itself adds
// nothing to NativeFixture.
class NativeCommonCommands : public NativeFixture
{
};

TEST_F(NativeCommonCommands, EnableMasksTakeWholeBytesOnly)
{
    command("*ESE 255\n");
    EXPECT_EQ(query("*ESE?\n"), "255\n");

    struct Case {
        const char* message;
        const char* error;
    };
    const Case refused[] = {
        {"*ESE 256\n", "-222,\"Data out of range\"\n"},
        {"*ESE -1\n", "-120,\"Numeric data error;Unexpected negative value\"\n"},
        {"*SRE 2.5\n", "-120,\"Numeric data error;Unexpected real value\"\n"},
        // A parameter that fails to parse is a syntax error.
        {"*SRE ON\n", "-102,\"Syntax error\"\n"},
    };
    // With *ESE at 255 and *SRE at 4, the check after each refused message shows that neither mask
    // moved.
    command("*SRE 4\n");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        command(c.message);
        EXPECT_EQ(nextError(), c.error);
        EXPECT_EQ(query("*ESE?;*SRE?\n"), "255;4\n");
    }
    // Each refusal queued one error and no more; a second one would still be waiting here.
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");

    // Real notation is accepted when the value is whole: 2.0 sets 2, while 2.5 was refused.
    command("*SRE 2.0\n");
    EXPECT_EQ(query("*SRE?\n"), "2\n");
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
}

// The identity has no length or end mark of its own, so nothing can follow it in the same
// response. The second query is dropped with -440 and the identity is still sent.
TEST_F(NativeCommonCommands, IdentityIsOneArbitraryAsciiUnitAfterWhichQueriesAreRefused)
{
    EXPECT_EQ(query("*IDN?\n"), "QUARL,6170A,0,0\n");
    EXPECT_EQ(query("*IDN?;*OPT?\n"), "QUARL,6170A,0,0\n");
    EXPECT_EQ(nextError(), "-440,\"Query UNTERMINATED after indefinite response\"\n");
    EXPECT_EQ(query("*IDN?;SYST:VERS?\n"), "QUARL,6170A,0,0\n");
    EXPECT_EQ(nextError(), "-440,\"Query UNTERMINATED after indefinite response\"\n");
    command("*CLS\n");
    // *OPT? does answer behind a query of another kind, so the refusals above came from *IDN?
    // going first.
    EXPECT_EQ(query("*ESR?;*OPT?\n"), "0;0\n");
}

// The identity comes from outside the parser: it is sent as it stands, never
// read as a format.
TEST_F(NativeCommonCommands, IdentityTextIsNeverAFormat)
{
    m_services.identityText = "ABC,%s%d%n,1,2";
    EXPECT_EQ(query("*IDN?\n"), "ABC,%s%d%n,1,2\n");
}

TEST_F(NativeCommonCommands, ProtectedUserDataNeedsAdjustmentAccess)
{
    command("*PUD #15hello\n");
    EXPECT_EQ(nextError(), "-203,\"Command protected;Security level invalid for PUD operation\"\n");
    // Reading needs no access. The answer is a block of 4 bytes, NONE, so the refused hello was
    // not stored.
    EXPECT_EQ(query("*PUD?\n"), "#14NONE\n");
}

TEST_F(NativeCommonCommands, ProtectedUserDataIsStoredAndReturnedWhole)
{
    m_services.adjustmentAccess = true;
    command("*PUD #15hello\n");
    EXPECT_EQ(query("*PUD?\n"), "#15hello\n");

    // The store holds 140 bytes: all of them come back.
    const std::string full(140, 'x');
    // In #3140 the 3 says that three length digits follow, and these read 140.
    command("*PUD #3140" + full + "\n");
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
    EXPECT_EQ(query("*PUD?\n"), "#3140" + full + "\n");

    // One byte more is refused and the stored block stays.
    command("*PUD #3141" + full + "y\n");
    EXPECT_EQ(nextError(), "-222,\"Data out of range\"\n");
    EXPECT_EQ(query("*PUD?\n"), "#3140" + full + "\n");

    // Stored bytes are sent as they stand, never read as a format.
    command("*PUD #14%s%n\n");
    EXPECT_EQ(query("*PUD?\n"), "#14%s%n\n");

    // A quoted string is not a block. Only the error number is compared, which leaves the detail
    // text open.
    command("*PUD 'hello'\n");
    EXPECT_EQ(nextError().substr(0, 5), "-102,");
}

TEST_F(NativeCommonCommands, ProtectedUserDataQueryWithNothingStoredIsAnError)
{
    m_services.adjustmentAccess = true;
    // #10 announces a block of zero bytes. Storing it succeeds, and the error comes only when it
    // is read.
    command("*PUD #10\n");
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
    command("*PUD?\n");
    EXPECT_EQ(nextError(), "-250,\"Mass storage error;Empty NV constant\"\n");
}

TEST_F(NativeCommonCommands, OperationCompleteQueryAnswersOnlyOnceEarlierActionsHaveCompleted)
{
    m_services.holdSerialization = true;
    // Written straight to the port, because the answer cannot come while the serialization is
    // held.
    m_port->write("*OPC?\n");
    // Waits until the parser has reached the held step. Without this, the empty output below could
    // just mean that *OPC? had not started.
    ASSERT_TRUE(m_services.waitForSerializations(1));
    EXPECT_EQ(m_port->sent(), "");
    m_services.release();
    EXPECT_EQ(m_port->read(), "1\n");
}

TEST_F(NativeCommonCommands, OperationCompleteSetsItsEventBitAfterTheWait)
{
    // Clears what the register already holds, so that the 1 below is the bit set by *OPC alone.
    query("*ESR?\n");
    command("*OPC\n");
    EXPECT_EQ(query("*ESR?\n"), "1\n");
    EXPECT_EQ(query("*ESR?\n"), "0\n");
}

TEST_F(NativeCommonCommands, PowerOnStatusClearOffKeepsTheMasksInUse)
{
    command("*ESE 36;*SRE 16\n");
    command("*PSC 0\n");
    EXPECT_EQ(query("*PSC?\n"), "0\n");
    EXPECT_EQ(m_settings.value(nv::REM_PSC), 0);
    // *PSC 0 also leaves both masks in the settings, 36 and 16, beside its own flag.
    EXPECT_EQ(m_settings.value(nv::REM_ESE), 36);
    EXPECT_EQ(m_settings.value(nv::REM_SRE), 16);
    command("*PSC 1\n");
    EXPECT_EQ(query("*PSC?\n"), "1\n");
}

TEST_F(NativeCommonCommands, ClearEmptiesTheQueueAndTheEventRegister)
{
    // Puts an error in place first; on an empty queue the checks below would pass without *CLS
    // doing anything.
    command("FOO\n");
    command("*CLS\n");
    EXPECT_EQ(query("*ESR?\n"), "0\n");
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
}

TEST_F(NativeCommonCommands, ResetTriggerAndWaitGoToTheRemoteManager)
{
    command("*RST\n");
    EXPECT_EQ(m_services.resets, 1);
    command("*TRG;*WAI\n");
    EXPECT_EQ(m_services.triggers, 1);
    // A failed trigger returns this internal code, and the error queue shows it as -200 with its
    // text.
    m_services.triggerResult = -31746;
    command("*TRG\n");
    EXPECT_EQ(nextError(), "-200,\"Execution Error;Operation unavailable in this context\"\n");
}

TEST_F(NativeCommonCommands, StatusByteQueryShowsTheErrorQueue)
{
    EXPECT_EQ(query("*STB?\n"), "0\n");
    command("FOO\n");
    // Bit 2, value 4, tells that the error queue is not empty. *STB? leaves the error there, since
    // nextError still finds it.
    EXPECT_EQ(query("*STB?\n"), "4\n");
    EXPECT_EQ(nextError(), "-102,\"Syntax error\"\n");
    EXPECT_EQ(nextError(), "+0,\"No error\"\n");
}

} // namespace
