/*
 * Drives the USB port from the host's side and checks what comes back on the control, bulk and
 * interrupt endpoints, together with the gadget commands and the status the instrument keeps. Most
 * tests start the task, send a message under a tag and read the answer under the next tag. An
 * answered query also serves as a barrier: messages run in order, so what was sent before it has
 * been handled by then. Tests that need a moment inside an exchange wait on the rings or on the
 * exchange state instead.
 */
#include "UsbFixture.h"
#include "../../support/Deadline.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Compared byte for byte with the first write to the control endpoint, so order and padding count
// as well as values.
const Bytes DESCRIPTORS = {
    0x03, 0, 0, 0, 84, 0, 0, 0, 0x07, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,
    0x09, 0x04, 0x00, 0x00, 0x03, 0xFE, 0x03, 0x01, 0x05, 0x07, 0x05, 0x81, 0x02, 0x40, 0x00, 0x00,
    0x07, 0x05, 0x02, 0x02, 0x40, 0x00, 0x00, 0x07, 0x05, 0x83, 0x03, 0x02, 0x00, 0x02,
    0x09, 0x04, 0x00, 0x00, 0x03, 0xFE, 0x03, 0x01, 0x05, 0x07, 0x05, 0x81, 0x02, 0x00, 0x02, 0x00,
    0x07, 0x05, 0x02, 0x02, 0x00, 0x02, 0x00, 0x07, 0x05, 0x83, 0x03, 0x02, 0x00, 0x02,
};

} // namespace

TEST_F(UsbFixture, EnableLoadsTheGadgetAndWritesDescriptorsAndStrings)
{
    // The host stays out of it: the gadget commands and both writes are made before any host
    // configures the function.
    startTask(false);
    const auto commands = m_gadget.commands();
    // The second command is counted here but its words are not compared.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0], (std::vector<std::string>{"modprobe", "g_ffs", "idVendor=0x1234", "idProduct=0xABCD",
                                                     "bcdDevice=0x0100", "iManufacturer=\"Quarl\"",
                                                     "iProduct=\"K9000\"", "iSerialNumber=\"SN 42\"",
                                                     "functions=tmc"}));
    EXPECT_EQ(commands[2], (std::vector<std::string>{"mount", "-t", "functionfs", "tmc", m_root + "/dev/gadget"}));

    const auto writes = m_functionFs.initWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], DESCRIPTORS);
    // Each NUL is appended as a character, because a string literal would be cut at it.
    const std::string strings = std::string("Quarl") + '\0' + "K9000" + '\0' + "SN 42" + '\0' + "Standard" + '\0'
                                + "USBTMC-USB488" + '\0';
    // 23 is the 18 bytes placed ahead of the strings plus their five terminators; with the text
    // lengths the total is 59.
    const std::size_t total = 23 + 5 + 5 + 5 + 8 + 13;
    Bytes expected = {2, 0, 0, 0, static_cast<std::uint8_t>(total), 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0x09, 0x04};
    expected.insert(expected.end(), strings.begin(), strings.end());
    EXPECT_EQ(writes[1], expected);

    stopTask();
    // Stopping the task unloads the modules, and nothing is run after that.
    EXPECT_EQ(m_gadget.commands().back(), (std::vector<std::string>{"rmmod", "g_ffs", "usb_f_fs"}));
}

TEST_F(UsbFixture, SerialWithABlankIsOneValueAndADoubleQuoteRefusesEnable)
{
    usb::Identity identity;
    identity.vendorId = 0x1234;
    identity.productId = 0x0001;
    identity.serialNumber = "A B";
    usb::USBportRem.setIdentity(identity);
    // init() is called directly, without the task, so the recorded commands can be checked as soon
    // as it returns.
    ASSERT_EQ(usb::USBportRem.init(usb::gadget_callback), USBTMC488_SUCCESS);
    const auto loaded = m_gadget.commands().front();
    // The whole assignment has to be a single argument; had it been split at the blank, no element
    // would equal this text.
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "iSerialNumber=\"A B\""), 1);
    usb::USBportRem.closeUsb();

    // Emptied so that the checks below prove that a refused start runs no command, not even
    // modprobe.
    m_gadget.clear();
    // The value is passed between double quotes, and one inside it would end it early.
    identity.serialNumber = "A\" B";
    usb::USBportRem.setIdentity(identity);
    EXPECT_EQ(usb::USBportRem.init(usb::gadget_callback), USBTMC488_INTERFACE_NOT_ENABLED);
    EXPECT_FALSE(usb::USBportRem.getUsbState());
    EXPECT_TRUE(m_gadget.commands().empty());

    // No ids configured: the port stays off.
    usb::USBportRem.setIdentity(usb::Identity{});
    EXPECT_EQ(usb::USBportRem.init(usb::gadget_callback), USBTMC488_INTERFACE_NOT_ENABLED);
    EXPECT_TRUE(m_gadget.commands().empty());
}

TEST_F(UsbFixture, ControlRequestsAnswerAsTheClassDefines)
{
    startTask();
    // A stalled request returns no data, so those rows expect an empty reply.
    struct Case
    {
        std::uint8_t type, request;
        std::uint16_t value, length;
        bool stalled;
        Bytes reply;
    } cases[] = {
        {0xA1, 7, 0, 24, false, {0x01, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x07, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0xA1, 64, 0, 1, false, {0x80}},
        {0xA1, 6, 0, 2, false, {0x01, 0x00}},
        {0xA1, 2, 0, 8, false, {0x01, 0, 0, 0, 0, 0, 0, 0}},
        {0xA1, 99, 0, 1, true, {}},
        {0x00, 9, 2, 0, true, {}},
        {0x81, 10, 0, 1, false, {0x00}},
        {0x80, 6, 0x0100, 18, true, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(int(test.request));
        const auto result = m_host.control(test.type, test.request, test.value, 0, test.length);
        // Ends the test if the request got no answer, since the checks after it would compare a
        // result that never came.
        ASSERT_TRUE(result.answered);
        EXPECT_EQ(result.stalled, test.stalled);
        EXPECT_EQ(result.data, test.reply);
    }
}

TEST_F(UsbFixture, IdnQueryIsAnsweredWithTheBulkInHeader)
{
    startTask();
    ASSERT_TRUE(m_host.sendOut("*IDN?\n", 1));
    ASSERT_TRUE(m_host.requestIn(2, 16384));
    const auto transfer = m_host.readTransfer();
    ASSERT_TRUE(transfer.received);
    // The second byte is the tag of the read, 2, and the third its complement, 0xFD. 0x0F is the
    // payload length: "QUARL,STUB,0,0" and its line feed make 15 bytes.
    EXPECT_EQ(transfer.header, (Bytes{0x02, 0x02, 0xFD, 0x00, 0x0F, 0, 0, 0, 0x01, 0, 0, 0}));
    EXPECT_EQ(transfer.payload, "QUARL,STUB,0,0\n");
}

TEST_F(UsbFixture, ReadStatusByteRepliesAndNotifiesTheInterruptEndpoint)
{
    startTask();
    ASSERT_TRUE(m_host.sendOut("ERR -100\n", 1));
    // Besides checking the value, this makes sure the ERR command has run before the status byte
    // is requested over the control endpoint.
    EXPECT_EQ(answer("*STB?\n", 2), "4\n");
    const auto reply = m_host.classRequest(128, 5, 3);
    // The reply repeats tag 5 but leaves the status byte at zero; the value itself arrives on the
    // interrupt endpoint.
    EXPECT_EQ(reply.data, (Bytes{0x01, 0x05, 0x00}));
    const Bytes notification = m_host.readInterrupt();
    ASSERT_EQ(notification.size(), 2u);
    // 0x80 with the request's tag 5 in the low bits, which ties the notification to its request.
    EXPECT_EQ(notification[0], 0x85);
    // Error available; message available may still show for the answer just read.
    EXPECT_EQ(notification[1] & ~0x10, 0x04);
}

TEST_F(UsbFixture, ServiceRequestGoesOutOnTheInterruptEndpoint)
{
    startTask();
    EXPECT_EQ(answer("*SRE 4;*SRE?\n"), "4\n");
    // Tag 3, because answer() has used 1 and 2.
    ASSERT_TRUE(m_host.sendOut("ERR -100\n", 3));
    // The status is 0x44: the error bit 4 enabled by *SRE, plus 0x40 for the service request
    // itself.
    EXPECT_EQ(m_host.readInterrupt(), (Bytes{0x81, 0x44}));
}

TEST_F(UsbFixture, InitiateClearEmptiesTheRings)
{
    startTask();
    // Sent without an end of message, so the text has no line end and stays in the input ring.
    ASSERT_TRUE(m_host.sendOut("BIG? 3000;*ES", 1, false));
    // "BIG? 3000;*ES" is 13 characters; clearing before they have all arrived would leave some to
    // come in afterwards.
    Uwait_until([] { return Iinput.used() == 13; });
    const auto reply = m_host.classRequest(5, 0, 1);
    EXPECT_EQ(reply.data, (Bytes{0x01}));
    EXPECT_TRUE(Iinput.empty());
    EXPECT_TRUE(Ioutput.empty());
    EXPECT_EQ(m_host.classRequest(6, 0, 2).data, (Bytes{0x01, 0x00}));
    // Had the fragment survived, this query would have been joined to its "*ES" and not
    // understood.
    EXPECT_EQ(answer("*ESR?\n", 2), "0\n");
}

TEST_F(UsbFixture, AbortBulkInWithoutResponseFailsWithTheLastTag)
{
    startTask();
    EXPECT_EQ(answer("*STB?\n", 1), "0\n");
    const auto reply = m_host.classRequest(3, 7, 2);
    // Tag 7 was never used. The reply names 2, the tag under which answer() read after sending
    // with 1.
    EXPECT_EQ(reply.data, (Bytes{0x80, 0x02}));
    // The refused abort must not put a transfer on bulk-in, which the next read would take for its
    // answer.
    EXPECT_FALSE(m_host.bulkInPending(std::chrono::milliseconds(50)));
}

// A new message ends a response the host left unread, in whole or in part
// (down to its last line feed), with or without aborting its transfer: the
// rest is dropped, -410 reports it, and every later query gets its own answer.
TEST_F(UsbFixture, ResponseLeftUnreadEndsWithTheNextMessage)
{
    struct Case
    {
        const char* name;
        std::string message;
        unsigned int read;   // bytes the host reads of the answer
        bool answerMade;     // the whole answer is made before the next message
        bool abortBulkIn;
    };
    // The second case reads 14 of the 15 bytes of the identification, which leaves just the line
    // feed. The 50000-byte blocks are used where the answer should still be in the making when the
    // next message arrives.
    const Case cases[] = {
        {"never read", "*ESE 16;*ESE?\n", 0, true, false},
        {"read but for its line feed", "*IDN?\n", 14, true, false},
        {"still being written", "BIG? 50000\n", 1000, false, false},
        {"written in full", "BIG? 1500\n", 1000, true, false},
        {"abort after the transfer", "BIG? 50000\n", 1000, false, true},
    };
    startTask();
    // Each round uses eight tags, two for the interrupted exchange and six for the three queries,
    // so five rounds stay well within a byte.
    std::uint8_t tag = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_host.sendOut(c.message, tag++));
        if (c.read > 0) {
            // tag was advanced by the send, so the read has the tag after the message's; the abort
            // below names the same one.
            ASSERT_TRUE(m_host.requestIn(tag, c.read));
            EXPECT_EQ(m_host.readTransfer().payload.size(), c.read);
        }
        if (c.answerMade) {
            // Unread, the answer waits in RESPONSE; a read takes the exchange
            // on to DONE once the answer is out of the ring (a DONE before the
            // read is the previous message's).
            const bool read = c.read > 0;
            const auto limit = std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS);
            const auto made = [read] { return Umx_state == UMX_RESPONSE || (read && Umx_state == UMX_DONE); };
            ASSERT_TRUE(Uwait_until_for(made, static_cast<unsigned int>(limit.count())));
        }
        if (c.abortBulkIn) {
            // The 1000-byte transfer has ended although the answer has not, so there is nothing to
            // abort and the reply gives the last tag.
            EXPECT_EQ(m_host.classRequest(3, tag, 2).data, (Bytes{0x80, tag})) << "no transfer in progress";
        }
        // Skips the read's tag even in the case that reads nothing, which keeps the count the same
        // in each round.
        ++tag;
        EXPECT_EQ(answer("*IDN?\n", tag), "QUARL,STUB,0,0\n");
        tag += 2;
        // Reading the error also removes it from the queue, which is why the status byte below is
        // 0 again.
        EXPECT_EQ(answer("SYST:ERR?\n", tag), "-410,\"Query INTERRUPTED\"\n");
        tag += 2;
        EXPECT_EQ(answer("*STB?\n", tag), "0\n");
        tag += 2;
    }
}

// A host that stops sending a message and aborts it: the rest of the
// announced payload never comes, and what came of it is no command. The next
// message is read as a message of its own.
TEST_F(UsbFixture, AbortedBulkOutTransferLeavesThePortInStep)
{
    struct Case
    {
        const char* name;
        // The steps differ in kind, so each case brings its own function; it receives the tag of
        // the message being aborted.
        std::function<void(std::uint8_t tag)> abort;
    };
    const Case cases[] = {
        {"initiate and check abort", [this](std::uint8_t tag) {
             // The transfer is still open, so the abort is accepted, unlike in the last case,
             // where the short packet has already ended it.
             EXPECT_EQ(m_host.classRequest(1, tag, 2).data, (Bytes{0x01, tag}));
             EXPECT_EQ(m_host.classRequest(2, 0, 8).data, (Bytes{0x01, 0, 0, 0, 0, 0, 0, 0}));
             EXPECT_TRUE(m_host.control(0x02, 1, 0, 0x02, 0).answered) << "clear halt of bulk-out";
         }},
        {"clear halt alone", [this](std::uint8_t) {
             // No abort request is made here: clearing the halt has to be enough to drop the
             // unfinished transfer.
             EXPECT_TRUE(m_host.control(0x02, 1, 0, 0x02, 0).answered);
         }},
        {"cut short by a zero-length packet, then aborted", [this](std::uint8_t tag) {
             ASSERT_TRUE(m_host.sendZeroLengthPacket());
             const auto limit = std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS);
             // The abort has to wait for this, as its expected reply depends on the port having
             // seen the transfer end.
             EXPECT_TRUE(Uwait_until_for([] { return Iinput.empty(); }, static_cast<unsigned int>(limit.count())))
                 << "what came of a transfer cut short is dropped";
             EXPECT_EQ(m_host.classRequest(1, tag, 2).data, (Bytes{0x80, tag})) << "bulk-out halted";
             EXPECT_TRUE(m_host.control(0x02, 1, 0, 0x02, 0).answered) << "clear halt of bulk-out";
         }},
    };
    startTask();
    std::uint8_t tag = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, because the log is compared as a whole at the end of the round.
        stub::clearCommandLog();
        // Announces 200 bytes and sends 13, so the port goes on waiting for 187 that never come.
        ASSERT_TRUE(m_host.sendOutStart("*ESE 4;*ESE?;", tag, 200));
        // The part that came is with the instrument: the rest is awaited.
        const auto limit = std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS);
        ASSERT_TRUE(Uwait_until_for([] { return !Iinput.empty(); }, static_cast<unsigned int>(limit.count())));
        c.abort(tag);
        ++tag;
        EXPECT_EQ(answer("*IDN?\n", tag), "QUARL,STUB,0,0\n");
        tag += 2;
        // A 4 here would mean that the "*ESE 4" of the aborted message had run.
        EXPECT_EQ(answer("*ESE?\n", tag), "0\n") << "the aborted message ran nothing";
        tag += 2;
        EXPECT_EQ(stub::commandLog(), (std::vector<std::string>{"*IDN?", "*ESE?"}));
    }
}

// A zero-length packet on bulk-out is not the end of the host's session.
TEST_F(UsbFixture, ZeroLengthPacketIsIgnored)
{
    startTask();
    // Sent once before the first message and once between two, so the port has to carry on from
    // both positions.
    ASSERT_TRUE(m_host.sendZeroLengthPacket());
    EXPECT_EQ(answer("*IDN?\n", 1), "QUARL,STUB,0,0\n");
    ASSERT_TRUE(m_host.sendZeroLengthPacket());
    EXPECT_EQ(answer("*STB?\n", 3), "0\n");
}

TEST_F(UsbFixture, ReadWithNothingQueuedIsUnterminated)
{
    startTask();
    // No query came before this read, so it gets no answer; the error it causes is fetched by the
    // query that follows.
    ASSERT_TRUE(m_host.requestIn(1, 100));
    EXPECT_EQ(answer("SYST:ERR?\n", 2), "-420,\"Query UNTERMINATED\"\n");
}

TEST_F(UsbFixture, TriggerMessageRunsADeviceTrigger)
{
    startTask();
    ASSERT_TRUE(m_host.trigger(1));
    // The trigger gives no answer of its own; once this query is answered, the trigger ahead of it
    // has been handled and the log can be read.
    EXPECT_EQ(answer("*STB?\n", 2), "0\n");
    EXPECT_EQ(stub::commandLog(), (std::vector<std::string>{"*TRG", "*STB?"}));
}

TEST_F(UsbFixture, LongResponseGoesOutInTransfersOfTheHostsSize)
{
    startTask();
    ASSERT_TRUE(m_host.sendOut("BIG? 20000\n", 1));
    const auto transfers = m_host.readMessage(2, 16384);
    // The answer has 7 bytes of block header, 20000 of data and a line feed. These 20008 bytes are
    // too many for one transfer of 16384 and fit into two.
    ASSERT_EQ(transfers.size(), 2u);
    std::string payload;
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        EXPECT_TRUE(transfers[i].received);
        EXPECT_LE(transfers[i].payload.size(), 16384u);
        // Only the last transfer may carry the end-of-message mark; the host would otherwise stop
        // reading early.
        EXPECT_EQ(transfers[i].eom(), i + 1 == transfers.size());
        payload += transfers[i].payload;
    }
    EXPECT_EQ(payload, "#520000" + stub::bigBlockData(20000) + "\n");
}

// Response bytes the host did not read leave with the port: the next
// session's host gets its own answer only.
TEST_F(UsbFixture, ResponseLeftUnreadIsDroppedWhenThePortCloses)
{
    startTask();
    ASSERT_TRUE(m_host.sendOut("*IDN?\n", 1));
    // Takes 5 of the 15 bytes and leaves 10 behind for the port to drop when it closes.
    ASSERT_TRUE(m_host.requestIn(2, 5));
    EXPECT_EQ(m_host.readTransfer().payload, "QUARL");
    stopTask();
    // stopTask() has left the setting on GPIB, which would end the new task again.
    m_settings.setValue(nv::REM_PORT, REMPORT_USBTMC, false);
    startTask();
    EXPECT_EQ(answer("*STB?\n", 3), "0\n");
}

TEST_F(UsbFixture, LongMessageEntersTheInputRingInPieces)
{
    startTask();
    std::string lines;
    // 3000 lines of two bytes are 6000 bytes in a single message, more than the port hands over at
    // once.
    for (int i = 0; i < 3000; ++i)
        lines += "A\n";
    ASSERT_TRUE(m_host.sendOut(lines, 1));
    // Answered after the 3000 lines have run, so the log is complete when it is read.
    EXPECT_EQ(answer("*STB?\n", 2), "0\n");
    const auto log = stub::commandLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "A"), 3000);
}

// The parser is wanted once the ring is full, not only at a line end: a line
// longer than the ring is dropped with its error, and the port goes on.
TEST_F(UsbFixture, LineLongerThanTheInputRingIsDroppedWithAnOverflowError)
{
    startTask();
    ASSERT_TRUE(m_host.sendOut("ERR -100" + std::string(6000, ' ') + "\n", 1));
    // The error is -223 and not the -100 the line would have raised, so the start of the long line
    // was not run as a command.
    EXPECT_EQ(answer("SYST:ERR?\n", 2), "-223,\"Too much data;Command Buffer Overflow\"\n");
    EXPECT_EQ(answer("*IDN?\n", 4), "QUARL,STUB,0,0\n");
}

TEST_F(UsbFixture, RemoteLocalFollowsTheHostsRequests)
{
    startTask();
    using usb::LOCS;
    using usb::LWLS;
    using usb::REMS;
    using usb::RWLS;
    enum Step { REN_ON, REN_OFF, COMMAND, LOCKOUT, GO_TO_LOCAL, LOCAL_KEY };
    struct Case
    {
        Step step;
        usb::RemoteLocalState state;
        bool remote, lockout;
    } steps[] = {
        {LOCKOUT, LOCS, false, false},   // lockout with REN released: no change
        {REN_ON, LOCS, false, false},   {COMMAND, REMS, true, false},   {LOCKOUT, RWLS, true, true},
        {GO_TO_LOCAL, LWLS, false, true}, {COMMAND, RWLS, true, true},  {LOCAL_KEY, RWLS, true, true},
        {REN_OFF, LOCS, false, false},  {REN_ON, LOCS, false, false},   {COMMAND, REMS, true, false},
        {LOCAL_KEY, LOCS, false, false},
    };
    std::uint8_t tag = 1;
    for (const Case& test : steps) {
        // The row's position in the array, since the same step occurs several times.
        SCOPED_TRACE(int(&test - steps));
        switch (test.step) {
        case REN_ON:
        case REN_OFF:
            // The comparison yields 1 for REN_ON and 0 for REN_OFF, which is the value the request
            // carries.
            EXPECT_EQ(m_host.classRequest(160, test.step == REN_ON, 1).data, (Bytes{0x01}));
            break;
        case LOCKOUT:
            EXPECT_EQ(m_host.classRequest(162, 0, 1).data, (Bytes{0x01}));
            break;
        case GO_TO_LOCAL:
            EXPECT_EQ(m_host.classRequest(161, 0, 1).data, (Bytes{0x01}));
            break;
        case COMMAND:
            EXPECT_EQ(answer("*STB?\n", tag), "0\n");
            tag = static_cast<std::uint8_t>(tag + 2);
            break;
        case LOCAL_KEY:
            // Stands for the key on the front panel. Under lockout the call leaves the instrument
            // remote; without lockout it returns it to local.
            RemoteStatus::instance().setRemote(false);
            break;
        }
        EXPECT_EQ(usb::usbtmcRemoteLocalState(), test.state);
        EXPECT_EQ(RemoteStatus::instance().isRemote(), test.remote);
        EXPECT_EQ(RemoteStatus::instance().isLockedOut(), test.lockout);
    }
}

TEST_F(UsbFixture, IdnAloneKeepsLocalAndIdnWithAnotherCommandGoesRemote)
{
    startTask();
    // Remote enable has to be on, otherwise no command would take the port to remote and the first
    // half would prove nothing.
    m_host.classRequest(160, 1, 1);
    EXPECT_EQ(answer("*IDN?\n", 1), "QUARL,STUB,0,0\n");
    // The parser reports the message's end after the answer has gone out.
    waitQuiet();
    EXPECT_EQ(usb::usbtmcRemoteLocalState(), usb::LOCS);
    // *CLS gives no answer, so the reply is the same as before; only the state shows that a second
    // command was in the message.
    EXPECT_EQ(answer("*IDN?;*CLS\n", 3), "QUARL,STUB,0,0\n");
    waitQuiet();
    EXPECT_EQ(usb::usbtmcRemoteLocalState(), usb::REMS);
}

TEST_F(UsbFixture, UnpluggingInRemoteWithLockoutLeavesRemote)
{
    // The cable is present before the task starts, so the later change is a true unplugging.
    setCable(true);
    startTask();
    m_host.classRequest(160, 1, 1);
    EXPECT_EQ(answer("*STB?\n", 1), "0\n");
    m_host.classRequest(162, 0, 1);
    ASSERT_EQ(usb::usbtmcRemoteLocalState(), usb::RWLS);

    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    EVT events[EVT_COUNT];
    // The group works on the mutex, condition and event array given to it, so these locals have to
    // live until it is unregistered.
    EVTGROUP changes("TEST", &mutex, &condition, events);
    changes.setPref(0, 0x200000);
    // Registered before the cable is pulled, so that the change cannot slip by unnoticed.
    EVTnotifier.regGroup(&changes);
    setCable(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop tests the state itself and treats an event only as a reason to look again; the
    // deadline ends it after ten seconds if the state never comes.
    while (usb::usbtmcRemoteLocalState() != usb::LWLS && std::chrono::steady_clock::now() < deadline) {
        changes.wait(100);
        changes.accept(0);
    }
    EVTnotifier.unRegGroup(&changes);
    // Unplugging ends remote but keeps the lockout, hence LWLS and not LOCS.
    EXPECT_EQ(usb::usbtmcRemoteLocalState(), usb::LWLS);
    EXPECT_FALSE(RemoteStatus::instance().isRemote());
    EXPECT_TRUE(RemoteStatus::instance().isLockedOut());
}

// A status byte no host can read is nobody's error: a session that ends
// changes the status byte as its interface goes, and without a device
// controller the interface is never enabled, while the port's start and its
// clear change the status byte all the same.
TEST_F(UsbFixture, StatusByteNoHostCanReadQueuesNoError)
{
    startTask();
    EXPECT_EQ(answer("*STB?\n", 1), "0\n");
    stopTask();
    // Code 0 means that the error queue was empty.
    EXPECT_EQ(RemoteStatus::instance().popError().code(), 0);

    usb::USBportRem.setIdentity(usb::Identity{});
    // With no ids the port refuses to start and the task returns by itself, so it is joined
    // directly, without the change of port that stopTask() makes.
    m_task = std::thread([] { usb::USBTMCentry(); });
    m_task.join();
    EXPECT_EQ(Iport_driver(REMPORT_USBTMC), nullptr) << "the task gave up its driver";
    EXPECT_EQ(RemoteStatus::instance().popError().code(), 0);
}
