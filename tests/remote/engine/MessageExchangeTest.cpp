// The message exchange driven through the fake port and the stub language.
#include "RemoteFixture.h"

#include "LanguageDispatcher.h"
#include "remmain.h"

#include <string>

namespace {

// The question goes through the port as an ordinary message, so it takes one error off the queue
// and also adds an entry to the stub's command log.
std::string nextError(RemoteFixture* fixture, FakePort& port)
{
    (void)fixture;
    port.write("SYST:ERR?\n");
    return port.read();
}

} // namespace

TEST_F(RemoteFixture, TwoQueriesAnswerInOneResponseWithEndOnTheTerminator)
{
    // *STB? runs while the *ESR? answer is already waiting, hence 16, the message available bit.
    EXPECT_EQ(query("*ESR?;*STB?\n"), "0;16\n");
    EXPECT_TRUE(m_port->lastByteHadEnd());
}

TEST_F(RemoteFixture, ReadWithoutQueryReportsUnterminatedOnceUntilClear)
{
    command("A\n");
    m_port->requestRead();
    // The second read is just as unanswered as the first, yet only one error may come out below.
    // *CLS then arms the report again.
    command("B\n");
    m_port->requestRead();
    EXPECT_EQ(nextError(this, *m_port), "-420,\"Query UNTERMINATED\"\n");
    EXPECT_EQ(nextError(this, *m_port), "0,\"No error\"\n");

    command("*CLS\n");
    m_port->requestRead();
    EXPECT_EQ(nextError(this, *m_port), "-420,\"Query UNTERMINATED\"\n");
}

TEST_F(RemoteFixture, ReadWithoutQueryIsNoErrorInTheEmulations)
{
    // A reported query error would set the query error event (4).
    for (ENUM_REMLANG language : {REMLANG_4470, REMLANG_3458}) {
        setLanguage(language);
        command("A\n");
        m_port->requestRead();
        EXPECT_EQ(RemoteStatus::instance().esr(), 0) << language;
        // The controller gives up its read.
        Uunset_bits_in_Umx_flags(UMX_READ_REQUEST);
    }
}

// A read that found nothing under an emulation is over unreported: it is no
// query error once the native language is back.
TEST_F(RemoteFixture, AReadLeftUnansweredInAnEmulationIsNoErrorAfterTheSwitchBack)
{
    for (ENUM_REMLANG language : {REMLANG_4470, REMLANG_3458}) {
        setLanguage(language);
        command("A\n");
        m_port->requestRead();
        // The read request is still open at the switch. B then runs under the native language,
        // where a request left over would be reported as -420.
        setLanguage(REMLANG_NATIVE);
        command("B\n");
        EXPECT_EQ(nextError(this, *m_port), "0,\"No error\"\n") << language;
    }
}

// 100000 bytes: the writer has queued all before the new message; 200000:
// the writer still waits for room and gives up when the new message comes.
class InterruptedResponse : public RemoteFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(InterruptedResponse, NewMessageInterruptsTheResponseAndIsAnswered)
{
    m_port->write("BIG? " + std::to_string(GetParam()) + "\n");
    // The head is "#6" because the length, 100000 or 200000, has six digits. Reading only 1000
    // bytes leaves the rest of the block unread when the next message arrives.
    const std::string head = m_port->read(1000);
    EXPECT_EQ(head.substr(0, 2), "#6");
    EXPECT_EQ(head.size(), 1000u);

    // Bit 4 of the status byte says an error is queued. Bit 16 is absent, as the remainder of the
    // block was discarded.
    EXPECT_EQ(query("*STB?\n"), "4\n");
    EXPECT_TRUE(m_port->lastByteHadEnd());
    EXPECT_EQ(nextError(this, *m_port), "-410,\"Query INTERRUPTED\"\n");
    // Fetching the error emptied the queue but not the event register, which still holds the query
    // error event.
    EXPECT_EQ(query("*ESR?\n"), "4\n");
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, InterruptedResponse, ::testing::Values(100000, 200000));

TEST_F(RemoteFixture, ControllerThatSendsWithoutReadingDeadlocksAndLosesTheOutput)
{
    // Nobody reads this answer while 2500 more lines, 5000 bytes, are sent. The exchange has to
    // give up the output to go on taking input, and all the commands must still run.
    m_port->write("BIG? 65200;*STB?\n");
    std::string lines;
    for (int i = 0; i < 2500; ++i)
        lines += "A\n";
    m_port->write(lines);
    ASSERT_TRUE(m_port->waitQuiet());

    const auto log = stub::commandLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "A"), 2500);
    EXPECT_EQ(nextError(this, *m_port), "-430,\"Query DEADLOCK\"\n");
    // Nothing of the block or of the *STB? answer may show up here, only the reply to the error
    // query.
    EXPECT_EQ(m_port->sent(), "-430,\"Query DEADLOCK\"\n");
}

// A device trigger becomes the command the language gives it, *TRG unless
// it names one.
TEST_F(RemoteFixture, TriggerInsideALineSplitsIt)
{
    LanguageDispatcher singleReading = stub::language();
    singleReading.triggerCommand = "TRIG SGL";
    Uregister_language(REMLANG_3458, &singleReading);
    for (const ENUM_REMLANG language : {REMLANG_NATIVE, REMLANG_3458}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        stub::clearCommandLog();
        // No newline follows A, so the trigger arrives in mid-line. A must be logged as a finished
        // command before it, and B as a new one after it.
        m_port->write("A");
        m_port->trigger();
        m_port->write("B\n");
        ASSERT_TRUE(m_port->waitQuiet());
        const std::string trigger = language == REMLANG_3458 ? "TRIG SGL" : "*TRG";
        EXPECT_EQ(stub::commandLog(), (std::vector<std::string>{"A", trigger, "B"}));
    }
    setLanguage(REMLANG_NATIVE);
    // The registration above was given the address of a local, so the plain stub takes its place
    // back before singleReading goes out of scope.
    Uregister_language(REMLANG_3458, &stub::language());
}

// A newline among the bytes of a # definite-length block is data; a # in a
// string, #0 and a non-decimal number start no block; END ends the line
// wherever it comes.
TEST_F(RemoteFixture, NewlineInsideADefiniteLengthBlockIsData)
{
    struct Case
    {
        std::string message;
        bool end;
        std::vector<std::string> log;
    };
    // In "#15" one digit gives the length, 5, which covers "a\nb\nc", so the line ends at the
    // newline after c. In "#213" two digits give 13 newlines, and the semicolon after them
    // separates B. "#15ab" has only 2 of its 5 bytes, but END closes the line all the same.
    const Case cases[] = {
        {"DATA #15a\nb\nc\n", false, {"DATA #15a\nb\nc"}},
        {"DATA #213\n\n\n\n\n\n\n\n\n\n\n\n\n;B\n", false, {"DATA #213" + std::string(13, '\n'), "B"}},
        {"DATA #12\n\n", true, {"DATA #12\n\n"}},
        {"DATA #13a\nb", true, {"DATA #13a\nb"}},
        {"DATA #15ab", true, {"DATA #15ab"}},
        {"DISP '#15';A\nB\n", false, {"DISP '#15'", "A", "B"}},
        {"DISP \"#12\";A\nB\n", false, {"DISP \"#12\"", "A", "B"}},
        {"DATA #0a\nB\n", false, {"DATA #0a", "B"}},
        {"DATA #H12\nB\n", false, {"DATA #H12", "B"}},
    };
    for (const Case& c : cases) {
        stub::clearCommandLog();
        m_port->write(c.message, c.end);
        ASSERT_TRUE(m_port->waitQuiet()) << c.message;
        EXPECT_EQ(stub::commandLog(), c.log) << c.message;
    }
    // A block longer than what came so far keeps the line open.
    stub::clearCommandLog();
    // The block wants 6 bytes and has 3, "ab\n". The exchange therefore can't go quiet until
    // "cd\n" supplies the other 3; only then does the semicolon separate *STB?.
    m_port->write("DATA #16ab\n");
    EXPECT_FALSE(m_port->waitQuiet(std::chrono::milliseconds(20)));
    m_port->write("cd\n;*STB?\n");
    EXPECT_EQ(m_port->read(), "0\n");
    EXPECT_EQ(stub::commandLog(), (std::vector<std::string>{"DATA #16ab\ncd\n", "*STB?"}));
}

TEST_F(RemoteFixture, LineLimitIs1124Characters)
{
    // The newline doesn't count towards the limit: 1124 characters pass and 1125 are refused.
    command(std::string(1124, 'A') + "\n");
    EXPECT_EQ(nextError(this, *m_port), "0,\"No error\"\n");

    command(std::string(1125, 'A') + "\n");
    EXPECT_EQ(nextError(this, *m_port), "-223,\"Too much data;Command Buffer Overflow\"\n");
    // The three entries are the line of 1124 and the two error queries; the refused line never
    // reached the language.
    EXPECT_EQ(stub::commandLog().size(), 3u);
}

TEST_F(RemoteFixture, OverlongLineWithoutTerminatorIsDroppedUpToIt)
{
    // These bytes exceed the limit before any newline comes. "B;*STB?" still belongs to the same
    // line and is dropped with it, so the first answer read is the error, and its query is the
    // only command logged.
    m_port->write(std::string(3000, 'A'));
    m_port->write("B;*STB?\n");
    EXPECT_EQ(nextError(this, *m_port), "-223,\"Too much data;Command Buffer Overflow\"\n");
    EXPECT_TRUE(stub::commandLog().size() == 1);
}

TEST_F(RemoteFixture, PartialLineWaitsWholeForItsTerminator)
{
    m_port->write("*CLS\n*ES");
    // "*ES" is held back as an unfinished line, so the exchange isn't quiet. It must not run as a
    // command of its own, but join "R?" to make *ESR?.
    ASSERT_TRUE(m_port->waitQuiet(std::chrono::milliseconds(20)) == false);
    m_port->write("R?\n");
    EXPECT_EQ(m_port->read(), "0\n");
    EXPECT_EQ(stub::commandLog(), (std::vector<std::string>{"*CLS", "*ESR?"}));
}

TEST_F(RemoteFixture, QueryAfterIndefiniteResponseIsRefused)
{
    // An *IDN? answer has no mark of its own end other than the message terminator, so no further
    // answer can follow it in the same response.
    EXPECT_EQ(query("*IDN?;*STB?\n"), "QUARL,STUB,0,0\n");
    EXPECT_EQ(nextError(this, *m_port),
              "-440,\"Query UNTERMINATED after indefinite response\"\n");
    EXPECT_EQ(query("*IDN?\n"), "QUARL,STUB,0,0\n");
}

TEST_F(RemoteFixture, DeviceClearEmptiesRingsAndReturnsToIdle)
{
    m_port->write("BIG? 70000\n");
    // Ten bytes taken out of 70000 make sure the clear comes in the middle of a response. The
    // query afterwards must return its own answer with no stale block bytes before it.
    m_port->read(10);
    m_port->deviceClear();
    EXPECT_EQ(Umx_state, UMX_IDLE);
    EXPECT_TRUE(Ioutput.empty());
    EXPECT_EQ(query("*ESE?\n"), "0\n");
}

// The 3458A's GPIB line end, with END; its newline leaves as CR LF, as the
// newlines of its answers and readings do.
TEST_F(RemoteFixture, Terminator3458FollowsTheGpibLineEndWithEnd)
{
    struct Case
    {
        int control;
        const char* answer;
    };
    setLanguage(REMLANG_3458);
    // With both bits of 0x3000 clear the answer ends in CR alone, which then carries END. Either
    // bit, or both, adds a single LF, and END moves to it.
    for (const Case& c : {Case{0, "0\r"}, Case{0x2000, "0\r\n"}, Case{0x1000, "0\r\n"}, Case{0x3000, "0\r\n"}}) {
        SCOPED_TRACE(c.control);
        m_settings.setValue(nv::PORT_CONTROL, c.control, false);
        EXPECT_EQ(query("*STB?\n"), c.answer);
        EXPECT_TRUE(m_port->lastByteHadEnd());
    }
}

TEST_F(RemoteFixture, EthernetLineEndIsAppliedOnce)
{
    startPort(REMPORT_ETHERNET);
    m_settings.setValue(nv::ENET_CONTROL, 0x2000, false);
    // Two answers share one line end, placed after the second. Here *STB? shows no 16, unlike the
    // same message on the fixture's starting port.
    EXPECT_EQ(query("*ESR?;*STB?\n"), "0;0\r\n");
    m_settings.setValue(nv::ENET_CONTROL, 0x1000, false);
    EXPECT_EQ(query("*ESE?\n"), "0\n");
}

TEST_F(RemoteFixture, IdnAloneOnUsbtmcIsReportedToTheDriver)
{
    startPort(REMPORT_USBTMC);
    EXPECT_EQ(query("*IDN?\n"), "QUARL,STUB,0,0\n");
    EXPECT_EQ(query("*IDN?;*CLS\n"), "QUARL,STUB,0,0\n");
    // *CLS still follows the query in the second message, so the list is compared only after the
    // exchange has settled. It holds true for *IDN? alone and false for *IDN? with company.
    ASSERT_TRUE(m_port->waitQuiet());
    EXPECT_EQ(m_port->parsedMessages(), (std::vector<bool>{true, false}));
}

namespace {

// Makes "A;" into "A;A;", so the number of logged commands tells how often a line was rewritten.
short doubled(void*, const char* line, std::string* rewritten)
{
    *rewritten = std::string(line) + line;
    return 0;
}

} // namespace

TEST_F(RemoteFixture, LineIsRewrittenOnceAndRefusedWhenTheRewriteWouldOverflow)
{
    LanguageDispatcher rewriting = stub::language();
    rewriting.rewriteLine = doubled;
    Uregister_language(REMLANG_3458, &rewriting);
    setLanguage(REMLANG_3458);

    command("A;\n");
    EXPECT_EQ(stub::commandLog(), (std::vector<std::string>{"A", "A"}));
    // 1100 characters fit the line limit of 1124, but doubled they are 2200. The line is refused
    // whole, the log stays at two entries, and the next line works again.
    command(std::string(1100, 'B') + "\n");
    EXPECT_EQ(stub::commandLog().size(), 2u);
    command("C;\n");
    EXPECT_EQ(stub::commandLog().size(), 4u);
    Uregister_language(REMLANG_3458, &stub::language());
}

TEST_F(RemoteFixture, VerboseEthernetGreetsAfterAClearAndPromptsAfterEachMessage)
{
    startPort(REMPORT_ETHERNET);
    RemoteStatus::instance().setVerboseMode(REMPORT_ETHERNET, true);
    // The clear brings out the greeting. Its first newline is a read of its own, as read() stops
    // at a newline.
    m_port->deviceClear();
    EXPECT_EQ(m_port->read(), "\n");
    EXPECT_EQ(m_port->read(), "Kestrune Remote Ethernet Interface\n");
    // "1> " belongs to the greeting and is still unread here; "2> " follows this message.
    command("A\n");
    // Both prompts are out once the message has run; no newline ends them.
    EXPECT_EQ(m_port->read(SIZE_MAX, std::chrono::milliseconds(0)), "1> 2> ");
    // RemoteStatus is one shared instance, so the mode would otherwise carry over into later
    // tests.
    RemoteStatus::instance().setVerboseMode(REMPORT_ETHERNET, false);
}

TEST_F(RemoteFixture, UsbtmcTransferTakenInPartsContinuesWhereItStopped)
{
    startPort(REMPORT_USBTMC);
    // The answer is 15 bytes, so it needs at least four transfers, such as 4, 4, 4 and 3. END
    // belongs on the last byte only, and the message available bit must be gone once that part is
    // taken.
    m_port->limitTransfer(4);
    EXPECT_EQ(query("*IDN?\n"), "QUARL,STUB,0,0\n");
    EXPECT_TRUE(m_port->lastByteHadEnd());
    EXPECT_EQ(RemoteStatus::instance().stb() & 16, 0);
}
