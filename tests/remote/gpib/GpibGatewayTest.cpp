// tools/gpib-controller's gateway between a TCP client and the instrument:
// the board's controller side reached over the bus socket, as the program
// reaches it.
#include "GpibFixture.h"

#include "GpibBus.h"
#include "GpibGateway.h"
#include "uoutput.h"

#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <vector>

namespace {

std::atomic<int> s_readings{0};
std::atomic<int> s_asked{0};
std::atomic<bool> s_slowAnswerDue{false};
std::atomic<bool> s_holdReleased{false};
std::atomic<unsigned long> s_echoLooks{0};

// Lets a held stub command go at the end of a test, should the test fail
// before a device clear does.
struct HoldRelease
{
    ~HoldRelease() { s_holdReleased = true; }
};

// The next reading of the count, as the 3458A writes it.
std::string nextReadingLine()
{
    return "+" + std::to_string(++s_readings) + ".000000000E+00\r\n";
}

int countedReading(bool send)
{
    if (!send)
        return -1;
    const std::string reading = nextReadingLine();
    Iprint_eoi(reinterpret_cast<const unsigned char*>(reading.data()), static_cast<unsigned int>(reading.size()));
    return 0;
}

// Continuous triggering with END off: a new reading each time one is to be
// sent; every time the instrument asks, sent or only prepared, is counted.
int continuousReading(bool send)
{
    ++s_asked;
    if (!send)
        return -1;
    const std::string reading = nextReadingLine();
    Iprint_raw(reinterpret_cast<const unsigned char*>(reading.data()), static_cast<unsigned int>(reading.size()));
    return 0;
}

// The same as binary items of four bytes, none of them the last.
int continuousItems(bool send)
{
    ++s_asked;
    if (!send)
        return -1;
    const unsigned char item[4] = {0x41, 0x20, 0x00, static_cast<unsigned char>(++s_readings)};
    Iprint_raw(item, sizeof item);
    return 0;
}

// The instrument asks for a reading to send, or to prepare, many times more.
bool askedManyTimesMore()
{
    const int asked = s_asked;
    return eventually([asked] { return s_asked >= asked + 10; });
}

} // namespace

class GpibGatewayTest : public GpibFixture
{
protected:
    void SetUp() override
    {
        GpibFixture::SetUp();
        m_server = std::make_unique<gpibio::GpibBusServer>(m_board, gpibio::busSocketPath());
        ASSERT_TRUE(m_server->listening());
        m_bus = std::make_unique<gpibio::GpibBusClient>(gpibio::busSocketPath());
        m_gateway = std::make_unique<GpibGateway>(*m_bus, 0);
        ASSERT_TRUE(m_gateway->listening());
        m_gateway->readWaitMs = 500;
        m_thread = std::thread([this] { m_gateway->run(); });
    }

    void TearDown() override
    {
        m_client.close();
        m_gateway->stop();
        m_thread.join();
        m_gateway.reset();
        m_bus.reset();
        m_server.reset();
        GpibFixture::TearDown();
    }

    void connect()
    {
        startHub();
        ASSERT_TRUE(eventually([this] { return m_client.connect(m_gateway->port()); }));
    }

    // SLOW? answers "1" once s_slowAnswerDue is set (or the command is cancelled).
    static void addSlowQuery()
    {
        s_slowAnswerDue = false;
        stub::setExtraCommand("SLOW?", [](const std::string&) -> short {
            if (short refused = stub::queryPreamble())
                return refused;
            Uwait_until([] { return s_slowAnswerDue.load() || Ucommand_cancelled(); });
            Ustart_response();
            Uprint_aard("1");
            Uend_aard_response();
            return 0;
        });
    }

    std::string ask(const std::string& line)
    {
        m_client.send(line);
        return m_client.readThrough();
    }

    // A stub command the parser holds on to until a device clear ends it
    // (or the test's end, should it fail).
    void holdUntilCleared(const std::string& header)
    {
        const int clears = m_listener.count("aborted");
        s_holdReleased = false;
        const bool isQuery = header.back() == '?';
        stub::setExtraCommand(header, [this, clears, isQuery](const std::string&) -> short {
            if (short refused = isQuery ? stub::queryPreamble() : 0)
                return refused;
            while (m_listener.count("aborted") == clears && !s_holdReleased)
                Uwait_until_for([] { return false; }, 10);
            return 0;
        });
    }

    std::unique_ptr<gpibio::GpibBusClient> m_bus;
    std::unique_ptr<gpibio::GpibBusServer> m_server;
    std::unique_ptr<GpibGateway> m_gateway;
    std::thread m_thread;
    TcpClient m_client;
};

TEST_F(GpibGatewayTest, LinesGoOutWithEoiAndAnswersComeBack)
{
    connect();
    EXPECT_EQ(ask("*IDN?\r\n"), "QUARL,STUB,0,0\n");
    // A command is not followed by a read: no query error.
    m_client.send("*ESE 0\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), "0,\"No error\"\n");
    EXPECT_TRUE(logged("*ESE 0"));

    // A long answer arrives whole, in as many pieces as it takes.
    const std::string block = ask("BIG? 100000\n");
    EXPECT_EQ(block, "#6100000" + stub::bigBlockData(100000) + "\n");
}

TEST_F(GpibGatewayTest, GatewayCommands)
{
    connect();
    // An error sets the event summary, which the enables turn into a request;
    // the error queue's bit (4) shows beside it.
    m_client.send("*ESE 60;*SRE 32;ERR -32668\n");
    ASSERT_TRUE(eventually([this] { return logged("ERR -32668"); }));
    EXPECT_TRUE(eventually([this] { return m_board.statusByte() == 100; }));
    EXPECT_EQ(ask("++spoll\n"), "100\n");
    EXPECT_EQ(ask("++SPOLL\n"), "36\n");

    m_client.send("++trg\n");
    EXPECT_TRUE(eventually([this] { return logged("*TRG"); }));
    const int aborted = m_listener.count("aborted");
    m_client.send("++clr\n");
    EXPECT_TRUE(eventually([&] { return m_listener.count("aborted") == aborted + 1; }));
    m_client.send("++ifc\n");
    EXPECT_TRUE(eventually([&] { return m_listener.count("aborted") == aborted + 2; }));

    // The gateway holds remote enable: a line makes the instrument remote.
    m_client.send("*ESE 0\n++llo\n");
    EXPECT_TRUE(eventually([] { return RemoteStatus::instance().remoteAndLockoutState() == std::make_pair(true, true); }));
    m_client.send("++loc\n");
    EXPECT_TRUE(eventually([] { return RemoteStatus::instance().remoteAndLockoutState() == std::make_pair(false, true); }));
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\n");
}

// In every language a line that is not a query brings nothing back, so a
// script that writes and then queries reads its query's own answer; ++auto 1
// reads after every line, ++read reads once; ++auto is each client's own,
// and every client starts with it off.
TEST_F(GpibGatewayTest, OnlyQueriesAreReadUnlessTheClientAsksForMore)
{
    // The 3458A command set, which ends its answers in CR LF.
    m_settings.setValue(nv::REM_LANG, REMLANG_3458, false);
    gpib::GPIBsetUnqueriedResponse(countedReading);
    s_readings = 0;
    connect();
    EXPECT_EQ(ask("++auto\n"), "0\n");
    m_client.send("TRIG SGL\n");
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\r\n");
    m_client.send("TRIG SGL\n++read\n");
    EXPECT_EQ(m_client.readThrough(), "+1.000000000E+00\r\n");

    m_client.send("++auto 1\n");
    EXPECT_EQ(ask("++auto\n"), "1\n");
    m_client.send("TRIG SGL\n");
    EXPECT_EQ(m_client.readThrough(), "+2.000000000E+00\r\n");
    m_client.close();

    ASSERT_TRUE(eventually([this] { return m_client.connect(m_gateway->port()); }));
    EXPECT_EQ(ask("++auto\n"), "0\n");
    m_client.send("TRIG SGL\n");
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\r\n");
}

// A client that read readings without a query and leaves leaves the
// instrument cleared: readings it armed and did not read are not the next
// client's. One whose last line went out after its last read is not cleared
// for that: the clear could drop the line before the instrument takes it in.
TEST_F(GpibGatewayTest, AClientThatReadReadingsLeavesTheInstrumentCleared)
{
    m_settings.setValue(nv::REM_LANG, REMLANG_3458, false);
    gpib::GPIBsetUnqueriedResponse(countedReading);
    s_readings = 0;
    connect();
    const int clears = m_listener.count("aborted");
    m_client.send("TRIG SGL\n");
    EXPECT_EQ(ask("++read\n"), "+1.000000000E+00\r\n");
    m_client.close();
    EXPECT_TRUE(eventually([&] { return m_listener.count("aborted") == clears + 1; }));

    ASSERT_TRUE(eventually([this] { return m_client.connect(m_gateway->port()); }));
    EXPECT_EQ(ask("++read\n"), "+2.000000000E+00\r\n");
    m_client.send("*CLS\n");
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\r\n");
    m_client.send("*ESE 0\n");
    ASSERT_TRUE(eventually([this] { return logged("*ESE 0"); }));
    m_client.close();
    ASSERT_TRUE(eventually([this] { return m_client.connect(m_gateway->port()); }));
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\r\n");
    EXPECT_EQ(m_listener.count("aborted"), clears + 1);
}

// Lines that arrive together go out one by one: each once the read before
// it has ended, at the answer's end or, for a line with no answer, when the
// client's read time-out has run out.
TEST_F(GpibGatewayTest, LinesSentTogetherGoOutOnceTheReadBeforeHasEnded)
{
    connect();
    EXPECT_EQ(ask("++read_tmo_ms 200\n++auto 1\n++auto\n"), "1\n");
    EXPECT_EQ(ask("*ESE 0\n*ESE 0\n*IDN?\n"), "QUARL,STUB,0,0\n");
}

// A script sent in one piece, longer than one receive, gets every answer
// whole and in order, whether the instrument answers at once or only once
// the gateway has waited through several silent slices of the read: the
// lines the client sent before a read began never end it, however many
// receives they take. The whole script waits in the gateway's socket before
// the gateway takes any of it (it serves another client meanwhile), as a
// script piped in one piece does, whatever the machine's load.
TEST_F(GpibGatewayTest, AScriptSentInOnePieceGetsEveryAnswerInOrder)
{
    m_gateway->readWaitMs = 600000;
    HoldRelease release;
    // ECHO? n answers n once the gateway has looked at its client that many
    // more times while it waits for the answer.
    stub::setExtraCommand("ECHO?", [this](const std::string& number) -> short {
        if (short refused = stub::queryPreamble())
            return refused;
        const unsigned long until = m_board.timedOutReads() + s_echoLooks;
        while (m_board.timedOutReads() < until && !s_holdReleased && !Ucommand_cancelled())
            Uwait_until_for([] { return false; }, 10);
        Ustart_response();
        Uprint_aard(number.c_str());
        Uend_aard_response();
        return 0;
    });
    const struct {
        std::size_t size; // bytes of the script, about
        unsigned long looks;
    } rows[] = {
        {200, 0}, {200, 3}, {5000, 0}, {5000, 3}, {17000, 0}, {17000, 3},
    };
    startHub();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.size) + " bytes, answers after " + std::to_string(row.looks) + " looks");
        s_echoLooks = row.looks;
        // A query every kilobyte, commands between, and the error queue last.
        std::string script;
        std::string answers;
        for (int n = 0; script.size() < row.size; ++n) {
            script += "ECHO? " + std::to_string(n) + "\n";
            answers += std::to_string(n) + "\n";
            while (script.size() < std::min<std::size_t>(row.size, (n + 1) * 1000u))
                script += "*ESE 0\n";
        }
        script += "SYST:ERR?\n";
        answers += "0,\"No error\"\n";

        TcpClient served;
        ASSERT_TRUE(eventually([&] { return served.connect(m_gateway->port()); }));
        TcpClient client;
        ASSERT_TRUE(client.connect(m_gateway->port()));
        client.send(script);
        ASSERT_TRUE(eventually([&] { return client.allSentArrived(); }));
        served.close();
        EXPECT_EQ(client.readUntil([&](const std::string& got) { return got.size() >= answers.size(); }), answers);
    }
    stub::setExtraCommand("ECHO?", nullptr);
}

// A client that sends line by line, a few milliseconds apart and without
// waiting for answers, gets every answer it receives whole, on a line of its
// own: a read its next line ended short of the answer ends with a line end,
// and a query that a later line interrupted (-410) sends no part of its
// answer, which would run into the next. A slow line holds the instrument
// until all the lines have gone out and the gateway waits in a later read.
TEST_F(GpibGatewayTest, AClientSendingLineByLineGetsEachAnswerWholeOnALineOfItsOwn)
{
    m_gateway->readWaitMs = 600000;
    HoldRelease release;
    stub::setExtraCommand("SLOW", [](const std::string&) -> short {
        Uwait_until([] { return s_holdReleased.load() || Ucommand_cancelled(); });
        return 0;
    });
    const std::vector<std::string> script = {"*CLS",  "*ESE 1", "*ESE?", "SLOW",  "++auto 1", "*IDN?",
                                             "*ESE 2", "*ESE?", "++auto 0", "*ESE 3", "*ESE?", "SYST:ERR?"};
    // The answers of the queries, and an entry of the error queue (-410
    // for an interrupted query, -420 for an auto read that found nothing).
    const std::regex whole("1|QUARL,STUB,0,0|2|3|-?[0-9]+,\"[A-Za-z ]+\"");
    startHub();
    for (const auto spacing : {1ms, 10ms}) {
        SCOPED_TRACE(std::to_string(spacing.count()) + " ms apart");
        s_holdReleased = false;
        TcpClient client;
        ASSERT_TRUE(eventually([&] { return client.connect(m_gateway->port()); }));
        for (const std::string& line : script) {
            client.send(line + "\n");
            std::this_thread::sleep_for(spacing);
        }
        const unsigned long looks = m_board.timedOutReads();
        ASSERT_TRUE(eventually([&] { return m_board.timedOutReads() >= looks + 3; }));
        s_holdReleased = true;
        Uwake();
        // The error queue's answer comes last.
        const std::string received = client.readUntil([](const std::string& got) {
            return got.find(",\"") != std::string::npos && got.back() == '\n';
        });
        ASSERT_FALSE(received.empty());
        std::istringstream lines(received);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(std::regex_match(line, whole)) << line;
    }
    stub::setExtraCommand("SLOW", nullptr);
}

// The controller's triggers and clears act once each, in the order it sent
// them, however many of them the instrument finds queued when it next looks
// at the board (here the board holds the instrument's calls meanwhile): a
// trigger after a clear acts after it, two triggers are two, and a trigger
// before a clear acts before it.
TEST_F(GpibGatewayTest, BusEventsQueuedTogetherActEachInTheOrderSent)
{
    std::mutex seenMutex;
    std::vector<int> clearsSeen; // by each trigger, when it acted
    stub::setExtraCommand("*TRG", [&](const std::string&) -> short {
        std::lock_guard<std::mutex> lock(seenMutex);
        clearsSeen.push_back(m_listener.count("aborted"));
        return 0;
    });
    const struct {
        const char* lines;
        std::vector<int> clearsSeen; // by each trigger, counted from the row's start
        int clears;
    } rows[] = {
        {"++clr\n++trg\n", {1}, 1},
        {"++trg\n++trg\n", {0, 0}, 0},
        {"++trg\n++clr\n", {0}, 1},
        {"++trg\n++clr\n++trg\n++trg\n", {0, 1, 1}, 1},
    };
    connect();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lines);
        const int clears = m_listener.count("aborted");
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            clearsSeen.clear();
        }
        m_board.holdDeviceCalls(true);
        // The gateway's answer shows it has passed every event to the bus.
        const std::string handled = ask(std::string(row.lines) + "++auto\n");
        m_board.holdDeviceCalls(false);
        ASSERT_EQ(handled, "0\n");
        // The instrument serves the events before it takes the next line.
        EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\n");
        std::vector<int> seen;
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            for (const int count : clearsSeen)
                seen.push_back(count - clears);
        }
        EXPECT_EQ(seen, row.clearsSeen);
        EXPECT_EQ(m_listener.count("aborted") - clears, row.clears);
    }
    stub::setExtraCommand("*TRG", nullptr);
}

// A client that leaves a flood of blank lines behind holds up the next one no
// longer than its bytes take to pass: the gateway's work on a blank line is a
// few steps over its byte, without a look at the client or a move of what
// waits behind it. The flood's end reaches the gateway only behind its last
// bytes, so the gateway sees the client leave once it has passed them all.
TEST_F(GpibGatewayTest, AFloodOfBlankLinesHoldsUpNoOneAfterIt)
{
    clockid_t gatewayClock;
    ASSERT_EQ(pthread_getcpuclockid(m_thread.native_handle(), &gatewayClock), 0);
    const auto gatewayCpu = [gatewayClock] {
        timespec used{};
        clock_gettime(gatewayClock, &used);
        return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
    };
    connect();
    const auto before = gatewayCpu();
    std::thread flood([this] {
        m_client.send("++auto\n");
        const std::string blanks(1u << 20, '\n');
        for (int megabytes = 0; megabytes < 10; ++megabytes)
            m_client.send(blanks);
    });
    EXPECT_EQ(m_client.readThrough(), "0\n");
    flood.join();
    m_client.close();
    TcpClient next;
    ASSERT_TRUE(next.connect(m_gateway->port()));
    next.send("*IDN?\n");
    EXPECT_EQ(next.readThrough(), "QUARL,STUB,0,0\n");
    // A look at the client for each line and the pending text moved up for
    // each cost the gateway well over ten seconds for this flood.
    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(gatewayCpu() - before);
    EXPECT_LT(used, Testing::deadline(std::chrono::milliseconds(3000))) << used.count() << " ms";
}

// Clients that connect together while another is served all get through:
// they wait in the listener's backlog for their turn.
TEST_F(GpibGatewayTest, ClientsConnectingTogetherWaitForTheirTurn)
{
    connect();
    EXPECT_EQ(ask("++auto\n"), "0\n");
    std::vector<int> waiting;
    for (int i = 0; i < 50; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        waiting.push_back(fd);
        sockaddr_in address = loopback::address(m_gateway->port());
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    const auto connected = [](int fd) {
        pollfd link{fd, POLLOUT, 0};
        int error = -1;
        socklen_t size = sizeof error;
        return ::poll(&link, 1, 0) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    };
    EXPECT_TRUE(eventually([&] { return std::all_of(waiting.begin(), waiting.end(), connected); }));
    for (int fd : waiting)
        ::close(fd);
    m_client.close();
    ASSERT_TRUE(eventually([this] { return m_client.connect(m_gateway->port()); }));
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\n");
}

// A client that leaves while its query is unanswered leaves the instrument
// free: the next client is answered at once, not after the read wait.
TEST_F(GpibGatewayTest, ClientLeavingDuringAReadLeavesTheInstrumentFree)
{
    m_gateway->readWaitMs = 600000;
    // Like a reading that never comes.
    HoldRelease release;
    holdUntilCleared("HOLD?");
    connect();
    m_client.send("HOLD?\n");
    ASSERT_TRUE(eventually([this] { return logged("HOLD?"); }));
    m_client.close();
    TcpClient next;
    ASSERT_TRUE(eventually([&] { return next.connect(m_gateway->port()); }));
    next.send("*IDN?\n");
    EXPECT_EQ(next.readThrough(), "QUARL,STUB,0,0\n");
    stub::setExtraCommand("HOLD?", nullptr);
}

// A client that ends its side once it has sent, as socat does, gets the
// answer of a query the instrument is slow to give, and then the link closes.
// A client waiting to be served ends the wait for an answer that never comes.
TEST_F(GpibGatewayTest, AClientThatEndsItsSideIsAnsweredUntilAnotherWaits)
{
    m_gateway->readWaitMs = 600000;
    addSlowQuery();
    stub::setExtraCommand("MUTE?", [](const std::string&) { return short(0); });
    connect();
    m_client.send("SLOW?\n");
    m_client.shutdownWrite();
    ASSERT_TRUE(eventually([this] { return logged("SLOW?"); }));
    // The gateway looks at the client after each read of the bus that timed
    // out: reads that go on after two looks since the end show it kept it.
    const unsigned long looks = m_board.timedOutReads();
    ASSERT_TRUE(eventually([&] { return m_board.timedOutReads() >= looks + 3; }));
    EXPECT_EQ(m_client.readUntil([](const std::string&) { return false; }, 1ms), "");
    EXPECT_FALSE(m_client.closedByPeer());
    s_slowAnswerDue = true;
    Uwake();
    EXPECT_EQ(m_client.readToEnd(), "1\n");
    EXPECT_TRUE(m_client.closedByPeer());

    TcpClient silent;
    ASSERT_TRUE(silent.connect(m_gateway->port()));
    silent.send("MUTE?\n");
    silent.shutdownWrite();
    ASSERT_TRUE(eventually([this] { return logged("MUTE?"); }));
    TcpClient next;
    ASSERT_TRUE(next.connect(m_gateway->port()));
    next.send("*IDN?\n");
    EXPECT_EQ(next.readThrough(), "QUARL,STUB,0,0\n");
    stub::setExtraCommand("SLOW?", nullptr);
    stub::setExtraCommand("MUTE?", nullptr);
}

// An instrument that talks on without EOI (the 3458A's readings): the line
// end ends the read.
TEST_F(GpibGatewayTest, ATalkWithoutAnEndEndsAtItsLineEnd)
{
    m_settings.setValue(nv::REM_LANG, REMLANG_3458, false);
    // One reading, then nothing.
    s_readings = 0;
    gpib::GPIBsetUnqueriedResponse([](bool send) {
        if (!send || ++s_readings > 1)
            return -1;
        const std::string reading = "+5.250000000E+02\r\n";
        Iprint_raw(reinterpret_cast<const unsigned char*>(reading.data()), static_cast<unsigned int>(reading.size()));
        return 0;
    });
    m_gateway->readWaitMs = 600000;
    connect();
    m_client.send("TRIG SGL\n++read\n");
    m_client.shutdownWrite();
    EXPECT_EQ(m_client.readToEnd(), "+5.250000000E+02\r\n");
    EXPECT_TRUE(m_client.closedByPeer());
}

// In continuous triggering the instrument has a reading to send whenever it
// is addressed to talk, and sends one only while a read waits for it: once a
// ++read has its reading, later answers come with no reading before them, in
// the same session and in the next client's.
TEST_F(GpibGatewayTest, ContinuousReadingsGoOutOnlyAsReadsTakeThem)
{
    m_settings.setValue(nv::REM_LANG, REMLANG_3458, false);
    gpib::GPIBsetUnqueriedResponse(continuousReading);
    s_readings = 0;
    connect();
    m_client.send("TRIG AUTO\n");
    EXPECT_EQ(ask("++read\n"), "+1.000000000E+00\r\n");
    ASSERT_TRUE(askedManyTimesMore());
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\r\n");
    EXPECT_EQ(ask("++read\n"), "+2.000000000E+00\r\n");
    m_client.close();
    ASSERT_TRUE(askedManyTimesMore());
    ASSERT_TRUE(eventually([this] { return m_client.connect(m_gateway->port()); }));
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\r\n");
}

// A client that leaves while ++read eoi passes on a run of binary items
// leaves none of them for the next client.
TEST_F(GpibGatewayTest, AClientLeavingDuringAReadEoiLeavesNoItemsForTheNext)
{
    m_settings.setValue(nv::REM_LANG, REMLANG_3458, false);
    gpib::GPIBsetUnqueriedResponse(continuousItems);
    s_readings = 0;
    connect();
    m_client.send("TRIG AUTO\n++read eoi\n");
    EXPECT_EQ(m_client.readBytes(8).substr(0, 4), std::string("\x41\x20\x00\x01", 4));
    m_client.close();
    ASSERT_TRUE(askedManyTimesMore());
    TcpClient next;
    ASSERT_TRUE(eventually([&] { return next.connect(m_gateway->port()); }));
    next.send("*IDN?\n");
    EXPECT_EQ(next.readThrough(), "QUARL,STUB,0,0\r\n");
}

// A client that sends a burst without reading and leaves holds up no one:
// what it sent that the instrument has not taken is dropped, and the next
// client's query is answered, whether the burst's first query gets no answer
// or the instrument is slow to take the burst's lines.
TEST_F(GpibGatewayTest, AClientLeavingDuringABurstHoldsUpNoOneAfterIt)
{
    m_gateway->readWaitMs = 600000;
    m_gateway->writeWaitMs = 600000;
    HoldRelease release;
    stub::setExtraCommand("MUTE?", [](const std::string&) { return short(0); });
    const struct {
        const char* first; // the line the burst is held up by
        std::string rest;  // repeated after it
    } rows[] = {
        {"MUTE?", std::string("MUTE?\n\0\xff*CLS\n", 13)},
        {"HOLD", "*CLS\n"},
    };
    startHub();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        holdUntilCleared("HOLD");
        std::string burst = std::string(row.first) + "\n";
        while (burst.size() < 27000)
            burst += row.rest;
        TcpClient client;
        ASSERT_TRUE(eventually([&] { return client.connect(m_gateway->port()); }));
        client.send(burst);
        ASSERT_TRUE(eventually([&] { return logged(row.first); }));
        client.close();
        TcpClient next;
        ASSERT_TRUE(eventually([&] { return next.connect(m_gateway->port()); }));
        next.send("*IDN?\n");
        EXPECT_EQ(next.readThrough(), "QUARL,STUB,0,0\n");
        stub::clearCommandLog();
    }
    stub::setExtraCommand("MUTE?", nullptr);
    stub::setExtraCommand("HOLD", nullptr);
}

// A ++read that finds nothing ends after the client's read time-out, short
// of the time-outs clients give up after (pyvisa's default is 2 s), not
// after the read wait of a query: the lines after it are not held. A query's
// answer is still waited for whatever the time-out, so a script sent in one
// piece gets it whole. Each client starts with the default.
TEST_F(GpibGatewayTest, AReadThatFindsNothingEndsAfterTheClientsReadTimeout)
{
    m_gateway->readWaitMs = 600000;
    addSlowQuery();
    connect();
    m_client.send("++read\n++read\n");
    ASSERT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\n");
    const std::string byDefault = ask("++read_tmo_ms\n");
    EXPECT_LT(std::stoul(byDefault), 2000u) << byDefault;

    // Only a count of milliseconds from 1 up changes it.
    for (const char* setting : {"++read_tmo_ms 1", "++read_tmo_ms 0", "++read_tmo_ms x", "++read_tmo_ms -5", "++READ_TMO_MS 2x"})
        m_client.send(std::string(setting) + "\n");
    EXPECT_EQ(ask("++read_tmo_ms\n"), "1\n");
    m_client.send("SLOW?\n*IDN?\n");
    ASSERT_TRUE(eventually([this] { return logged("SLOW?"); }));
    const unsigned long looks = m_board.timedOutReads();
    ASSERT_TRUE(eventually([&] { return m_board.timedOutReads() >= looks + 3; }));
    s_slowAnswerDue = true;
    Uwake();
    EXPECT_EQ(m_client.readThrough(), "1\n");
    EXPECT_EQ(m_client.readThrough(), "QUARL,STUB,0,0\n");

    m_client.close();
    ASSERT_TRUE(eventually([this] { return m_client.connect(m_gateway->port()); }));
    EXPECT_EQ(ask("++read_tmo_ms\n"), byDefault);
    stub::setExtraCommand("SLOW?", nullptr);
}

// A client that gives up on an answer the instrument never gives (pyvisa
// after its time-out, 2.5 s here) goes on with its next query: the line ends
// the read, however long the read wait, so each later query gets its own
// answer, not the one before it. A ++clr after a reading that never comes
// reaches the bus at once the same way.
TEST_F(GpibGatewayTest, AClientThatGaveUpOnAnAnswerGetsItsNextQueriesOwnAnswers)
{
    m_gateway->readWaitMs = 600000;
    connect();
    m_client.send("*CLS\n");
    m_client.send("BOGUS?\n");
    EXPECT_EQ(m_client.readUntil([](const std::string& got) { return !got.empty(); }, 2500ms), "");
    const struct {
        const char* query;
        const char* answer;
    } rows[] = {
        {"*IDN?", "QUARL,STUB,0,0\n"},
        {"*STB?", "4\n"},
        {"*ESR?", "36\n"}, // the command error, and the query error of the read that found nothing
        {"SYST:ERR?", "-102,\"Syntax error\"\n"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ask(std::string(row.query) + "\n"), row.answer) << row.query;

    HoldRelease release;
    holdUntilCleared("HOLD?");
    const int aborted = m_listener.count("aborted");
    m_client.send("HOLD?\n");
    ASSERT_TRUE(eventually([this] { return logged("HOLD?"); }));
    m_client.send("++clr\n");
    EXPECT_TRUE(eventually([&] { return m_listener.count("aborted") == aborted + 1; }));
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\n");
    stub::setExtraCommand("HOLD?", nullptr);
}

// ++addr sends the client's lines, reads, polls, triggers and clears to the
// device at that address only; none is at 5 on this bus. Lines sent together
// still go out in turn. Every client starts at the instrument's own address.
TEST_F(GpibGatewayTest, AddressedLinesReachOnlyTheDeviceAtThatAddress)
{
    connect();
    EXPECT_EQ(ask("++addr\n"), "22\n");
    EXPECT_EQ(ask("++addr 5\n++addr 31\n++addr x\n++ADDR -1\n++addr\n"), "5\n");
    const int aborted = m_listener.count("aborted");
    m_client.send("*ESE 5\n*ESE?\n++spoll\n++trg\n++clr\n++addr 22\n");
    EXPECT_EQ(ask("*ESE?\n"), "0\n");
    EXPECT_FALSE(logged("*ESE 5"));
    EXPECT_FALSE(logged("*TRG"));
    EXPECT_EQ(m_listener.count("aborted"), aborted);

    m_client.send("++addr 5\n");
    m_client.close();
    ASSERT_TRUE(eventually([this] { return m_client.connect(m_gateway->port()); }));
    EXPECT_EQ(ask("++addr\n"), "22\n");
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\n");
}

TEST_F(GpibGatewayTest, BusThatComesUpLaterIsTakenWithRemoteEnable)
{
    m_server.reset();
    connect();
    // No bus yet: the line goes nowhere and nothing comes back.
    m_client.send("*IDN?\n");
    m_server = std::make_unique<gpibio::GpibBusServer>(m_board, gpibio::busSocketPath());
    ASSERT_TRUE(m_server->listening());
    EXPECT_EQ(ask("*IDN?\n"), "QUARL,STUB,0,0\n");
    EXPECT_TRUE(eventually([] { return RemoteStatus::instance().isRemote(); }));
}

TEST_F(GpibFixture, BusSocketReplacesOnlyASocketOfAnEarlierRun)
{
    const std::string path = m_root + "/dev/bus";
    std::ofstream(path) << "not a socket";
    {
        gpibio::GpibBusServer server(m_board, path);
        EXPECT_FALSE(server.listening());
    }
    std::ifstream kept(path);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "not a socket");

    // A socket left behind by a run that ended without cleaning up.
    std::remove(path.c_str());
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    {
        gpibio::GpibBusServer server(m_board, path);
        ASSERT_TRUE(server.listening());
    }
    struct stat left;
    EXPECT_NE(::lstat(path.c_str(), &left), 0);
}
