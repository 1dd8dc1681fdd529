#include "HubFixture.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <random>
#include <thread>

namespace {

class EthernetTest : public HubFixture
{
};

TEST_F(EthernetTest, IdentityQueryAnswersOneLine)
{
    startAndConnect();
    EXPECT_EQ(query("*IDN?\r\n"), "QUARL,STUB,0,0\n");
    EXPECT_EQ(query("*STB?\n"), "0\n");
}

// socat sends and half-closes at once: both answers still come, each with
// its terminator, and the second *ESR? reads no query error.
TEST_F(EthernetTest, HalfClosedClientGetsEveryAnswerThenTheLinkCloses)
{
    startAndConnect();
    m_client.send("*ESR?\n*ESR?\n");
    m_client.shutdownWrite();
    EXPECT_EQ(m_client.readToEnd(), "128\n0\n");
    EXPECT_TRUE(m_client.closedByPeer());
    TcpClient next;
    ASSERT_TRUE(connectClient(next));
    next.send("*ESR?\n");
    EXPECT_EQ(next.readThrough(), "0\n");
}

// The port accepts a second client while the first is served, sends it
// nothing and closes it; once the first leaves, the next one is served.
TEST_F(EthernetTest, SecondClientIsAcceptedAndClosedUnansweredUntilTheFirstLeaves)
{
    startAndConnect();
    EXPECT_EQ(query("*STB?\n"), "0\n");
    TcpClient second;
    ASSERT_TRUE(second.connect(m_port));
    second.send("*IDN?\n");
    EXPECT_EQ(second.readToEnd(), "");
    EXPECT_TRUE(second.closedByPeer());
    EXPECT_EQ(query("*STB?\n"), "0\n");
    m_client.close();
    ASSERT_TRUE(connectClient(second));
    second.send("*ESR?\n");
    EXPECT_EQ(second.readThrough(), "128\n");
}

TEST_F(EthernetTest, EndOfTextDropsAnUnfinishedLineAndClears)
{
    startAndConnect();
    m_client.send(std::string("*ES\x03", 4));
    EXPECT_EQ(query("*ESR?\n"), "128\n");
    EXPECT_EQ(m_listener.count("aborted"), 1);
    m_client.send(std::string("A\x14", 2));
    ASSERT_TRUE(eventually([] { return stub::commandLog().size() >= 3; }));
    EXPECT_EQ(stub::commandLog(), (std::vector<std::string>{"*ESR?", "A", "*TRG"}));
}

TEST_F(EthernetTest, LineEndFollowsTheControlWord)
{
    struct Case
    {
        int control;
        const char* answer;
    };
    for (const Case& c : {Case{0x2000, "128\r\n"}, Case{0x0000, "128\r"}, Case{0x1000, "128\n"}}) {
        m_settings.setValue(nv::ENET_CONTROL, c.control, true);
        startAndConnect();
        m_client.send("*ESR?\n");
        EXPECT_EQ(m_client.readBytes(std::string(c.answer).size()), c.answer) << c.control;
        m_client.close();
        REMstopTask();
    }
}

TEST_F(EthernetTest, VerboseModeGreetsAndPrompts)
{
    m_settings.setValue(nv::REM_ENET_VERBOSE, 1, true);
    startAndConnect();
    EXPECT_EQ(m_client.readThrough("1> "), "\nKestrune Remote Ethernet Interface\n1> ");
    EXPECT_EQ(query("*ESR?\n"), "128\n");
    EXPECT_EQ(m_client.readThrough("> "), "2> ");
}

// The rest of an overlong line is data, never a command: it is dropped
// through the line's end, whether it comes with the line or later, and the
// next line runs.
TEST_F(EthernetTest, OverlongLineIsDroppedThroughItsEndAndLaterLinesWork)
{
    startAndConnect();
    const std::string overlong(ENET_LINE_SIZE + 1, 'A');
    for (const bool restLater : {false, true}) {
        SCOPED_TRACE(restLater);
        stub::clearCommandLog();
        if (restLater) {
            m_client.send(overlong);
            // The error is queued once the head has been dropped.
            ASSERT_TRUE(eventually([] { return (RemoteStatus::instance().stb() & 4) != 0; }));
            m_client.send("*ESE 16\n");
        } else {
            m_client.send(overlong + "*ESE 16\n");
        }
        EXPECT_EQ(query("SYST:ERR?\n"), "-223,\"Too much data;Line too long (greater than 350 characters)\"\n");
        EXPECT_EQ(query("*ESE?\n"), "0\n");
        EXPECT_EQ(stub::commandLog(), (std::vector<std::string>{"SYST:ERR?", "*ESE?"}));
    }
}

// A line end ends the line however long it was: only a line past the limit
// is lost, and the line after it runs.
TEST_F(EthernetTest, LineEndEndsALineOfAnyLength)
{
    struct Case
    {
        std::size_t length;
        const char* errors;
    };
    startAndConnect();
    for (const Case& c : {Case{ENET_LINE_SIZE - 1, "0,\"No error\"\n"},
                          Case{ENET_LINE_SIZE, "-223,\"Too much data;Line too long (greater than 350 characters)\"\n"},
                          Case{ENET_LINE_SIZE + 6, "-223,\"Too much data;Line too long (greater than 350 characters)\"\n"}}) {
        SCOPED_TRACE(c.length);
        m_client.send("*ESE 0\n" + std::string(c.length, 'A') + "\n*ESE 8\n");
        EXPECT_EQ(query("*ESE?\n"), "8\n");
        EXPECT_EQ(query("SYST:ERR?\n"), c.errors);
        EXPECT_EQ(query("SYST:ERR?\n"), "0,\"No error\"\n");
    }
}

// CR LF, LF CR, CR CR end one line each; a CR or LF that follows a line end
// is swallowed however late it comes.
TEST_F(EthernetTest, LineEndPairsEndOneLine)
{
    startAndConnect();
    EXPECT_EQ(query("*ESR?\r"), "128\n");
    EXPECT_EQ(query("\n*ESR?\n\r"), "0\n");
    m_client.send("*STB?\r\r*STB?\r\n");
    EXPECT_EQ(m_client.readBytes(4), "0\n0\n");
    ASSERT_TRUE(eventually([] { return stub::commandLog().size() == 4; }));
}

TEST_F(EthernetTest, DefiniteLengthBlockBytesAreData)
{
    startAndConnect();
    m_client.send(std::string("DATA #16\x03\x14\r\n'\n;A\n", 17));
    EXPECT_EQ(query("*STB?\n"), "0\n");
    EXPECT_EQ(stub::commandLog(),
              (std::vector<std::string>{std::string("DATA #16\x03\x14\r\n'\n", 14), "A", "*STB?"}));
    EXPECT_EQ(m_listener.count("aborted"), 0);
}

// The test's port is held from the start: no other socket binds it (so no
// parallel test is handed it), yet the hub takes it and answers there.
TEST_F(EthernetTest, TheTestsPortIsHeldForTheHubAlone)
{
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback::address(m_port);
    const int bound = ::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(other);
    ASSERT_NE(bound, 0);
    EXPECT_EQ(error, EADDRINUSE);
    startAndConnect();
    EXPECT_EQ(query("*STB?\n"), "0\n");
}

TEST_F(EthernetTest, PortInUseIsReportedAndTakenOnceFreed)
{
    // Another server listening there, bound as servers bind.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ASSERT_EQ(::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), 0);
    sockaddr_in address = loopback::address(m_port);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    startHub();
    RemoteError error;
    ASSERT_TRUE(eventually([&] {
        error = RemoteStatus::instance().popError();
        return error.code() != 0;
    }));
    EXPECT_EQ(error.code(), -300);
    ::close(holder);
    ASSERT_TRUE(connectClient(m_client));
    EXPECT_EQ(query("SYST:ERR?\n"), "0,\"No error\"\n");
}

TEST_F(EthernetTest, ListeningPortFollowsTheSetting)
{
    startAndConnect();
    m_client.close();
    const loopback::ReservedPort next;
    m_settings.setValue(nv::REM_ENET_PORT, next.number(), true);
    m_port = next.number();
    ASSERT_TRUE(connectClient(m_client));
    EXPECT_EQ(query("*STB?\n"), "0\n");
}

// While the parser is busy the ring fills; the task stops reading instead of
// dropping lines, and every line is run once room comes back.
TEST_F(EthernetTest, FullInputRingHoldsTheClient)
{
    startAndConnect();
    std::string many;
    for (int i = 0; i < 2000; ++i)
        many += "*STB?\n";
    m_client.send(many);
    std::string answers = m_client.readBytes(2 * 2000);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), 2000);
    EXPECT_EQ(query("SYST:ERR?\n"), "0,\"No error\"\n");
}

// A device clear that takes its time: the bytes after ETX wait for its end
// instead of being wiped by it.
TEST_F(EthernetTest, BytesDuringADeviceClearWaitForItsEnd)
{
    Udcas_settle_ms = 50;
    startAndConnect();
    m_client.send(std::string("*ES\x03*ESR?\n", 10));
    EXPECT_EQ(m_client.readThrough(), "128\n");
    EXPECT_EQ(stub::commandLog(), (std::vector<std::string>{"*ESR?"}));
}

// Every ETX asks for a device clear; clears asked for back to back, or with
// nothing running, take no settling time. A client that floods the port
// with bytes full of them and leaves holds the next client for no longer
// than its bytes take to read.
TEST_F(EthernetTest, ClientThatFloodsThePortWithClearsAndLeavesHoldsNobody)
{
    Udcas_settle_ms = 100;
    startAndConnect();
    m_client.send(std::string(10, '\x03') + "*IDN?\n");
    EXPECT_EQ(m_client.readUntil([](const std::string& got) { return got.find('\n') != std::string::npos; },
                                 Testing::deadline(30000ms)),
              "QUARL,STUB,0,0\n");

    std::string flood(1u << 20, '\0');
    std::mt19937 random(87);
    std::generate(flood.begin(), flood.end(), [&random] { return static_cast<char>(random() & 0xFF); });
    // The send waits while the port reads: the next client comes meanwhile.
    std::thread sender([this, &flood] {
        m_client.send(flood);
        m_client.close();
    });
    TcpClient next;
    const bool answered = eventually(
        [&] {
            if (!next.connect(m_port))
                return false;
            next.send("*IDN?\n");
            return next.readThrough() == "QUARL,STUB,0,0\n";
        },
        Testing::deadline(60000ms));
    // A port still busy with the flood must let the sender end.
    if (!answered)
        REMstopTask();
    sender.join();
    EXPECT_TRUE(answered);
}

// A client that leaves after its answers leaves nothing to clear: the next
// client is served without a device clear, and sees no error it did not cause.
TEST_F(EthernetTest, ClientLeavingAfterItsAnswerLeavesNothingToClear)
{
    startAndConnect();
    EXPECT_EQ(query("*ESR?\n"), "128\n");
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        if (cycle % 2 == 0)
            m_client.close();
        else
            m_client.reset();
        ASSERT_TRUE(connectClient(m_client));
        EXPECT_EQ(query("*STB?\n"), "0\n");
    }
    EXPECT_EQ(query("SYST:ERR?\n"), "0,\"No error\"\n");
    EXPECT_EQ(m_listener.count("aborted"), 0);
}

// What a leaving client started and did not see to its end is cleared at
// once, and the next client starts afresh.
TEST_F(EthernetTest, ClientLeavingWithSomethingInFlightIsCleared)
{
    struct Case
    {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"answer not yet given", [this] {
             m_client.send("HOLD?\n");
             ASSERT_TRUE(eventually([] { return stub::commandLog().size() == 1; }));
             m_client.reset();
         }},
        {"reading awaited", [this] {
             EXPECT_EQ(query("*STB?\n"), "0\n");
             m_listener.setMeasurementPending(true);
             m_client.close();
         }},
    };
    // A query whose answer waits for something that only a clear ends. The
    // clear's pending mark can come and go before a busy parser thread looks
    // again; the cancellation it leaves behind stays.
    stub::setExtraCommand("HOLD?", [](const std::string&) {
        Uwait_until([] { return Udcas_pending || Ucommand_cancelled(); });
        return short(0);
    });
    startHub();
    int aborted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub::clearCommandLog();
        ASSERT_TRUE(connectClient(m_client));
        c.leave();
        ++aborted;
        ASSERT_TRUE(eventually([&] { return m_listener.count("aborted") == aborted; }));
        ASSERT_TRUE(connectClient(m_client));
        EXPECT_EQ(query("*STB?\n"), "0\n");
        m_client.close();
    }
    stub::setExtraCommand("HOLD?", nullptr);
}

// The clear a leaving client asks for while the hub is held up elsewhere:
// the port carries it out itself, what it ends ends then, and the hub, once
// it gets to the clear, finds it done rather than ending it again in the next
// client's session (in the program: a parser reset and an abort reported
// there).
TEST_F(EthernetTest, AClearThePortCarriedOutIsNotCarriedOutAgainInTheNextSession)
{
    ENET_clear_wait_ms = 20;
    startAndConnect();
    m_listener.holdHub(true);
    m_client.send("L2\n");
    ASSERT_TRUE(eventually([this] { return m_listener.isHubHeld(); }));
    m_listener.setMeasurementPending(true);
    m_client.close();

    ASSERT_TRUE(connectClient(m_client));
    EXPECT_EQ(query("*STB?\n"), "0\n");
    EXPECT_EQ(m_listener.count("aborted"), 1) << "the clear's waits end as the port carries it out";
    EXPECT_FALSE(m_listener.measurementPending());

    m_listener.holdHub(false);
    // The hub serves the clear's event before the next language change.
    m_client.send("L2\n");
    ASSERT_TRUE(eventually([this] { return m_listener.count("language") == 2; }));
    EXPECT_EQ(m_listener.count("aborted"), 1);
    EXPECT_EQ(query("*STB?\n"), "0\n");
}

// A controller that sends without reading: the answer fills the socket, the
// parser waits to write, the input ring fills and the task waits for room;
// only a wait longer than the limit drops the line.
TEST_F(EthernetTest, LineWithoutRoomForTheWholeWaitIsDropped)
{
    ENET_input_room_ms = 100;
    startAndConnect();
    const unsigned int big = 32u << 20;
    m_client.send("BIG? " + std::to_string(big) + "\n");
    std::string lines;
    for (int i = 0; i < 1000; ++i)
        lines += "*CLS\n";
    m_client.send(lines);
    RemoteError error;
    ASSERT_TRUE(eventually([&] {
        error = RemoteStatus::instance().popError();
        return error.code() != 0;
    }));
    EXPECT_EQ(error.code(), -223);
    EXPECT_EQ(error.text(), "Too much data;Input buffer full");
}
} // namespace
