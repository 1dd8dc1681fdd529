#include "GpibFixture.h"

#include <algorithm>
#include <future>
#include <thread>

using gpibio::BoardCall;

namespace {

std::vector<std::pair<std::string, int>> remoteCalls(const RecordingHubListener& listener)
{
    std::vector<std::pair<std::string, int>> calls;
    for (const auto& call : listener.calls())
        if (call.first == "remote")
            calls.push_back(call);
    return calls;
}

// The last remote/lockout report (remote 2 + lockout 1), -1 for none.
int lastRemote(const RecordingHubListener& listener)
{
    const auto calls = remoteCalls(listener);
    return calls.empty() ? -1 : calls.back().second;
}

std::string ringText()
{
    std::string text;
    for (unsigned int i = 0; i < Iinput_count(); ++i)
        text += static_cast<char>(Iinput_byte(i));
    return text;
}

std::vector<int> ringFlags()
{
    std::vector<int> flags;
    for (unsigned int i = 0; i < Iinput_count(); ++i)
        flags.push_back(Iinput_flags(i));
    return flags;
}

} // namespace

TEST_F(GpibFixture, IdnQueryIsAnsweredWithEoiAndTheHardwareFollowsThePort)
{
    startHub();
    write("*IDN?\n");
    const gpibio::BusRead answer = read();
    EXPECT_EQ(answer.bytes, "QUARL,STUB,0,0\n");
    EXPECT_TRUE(answer.end);
    EXPECT_EQ(hardwareSwitchByte(), 0);

    // Leaving GPIB switches the interface hardware off.
    m_settings.setValue(nv::REM_PORT, REMPORT_USBTMC, false);
    EXPECT_TRUE(eventually([this] { return hardwareSwitchByte() == 1; }));
}

TEST_F(GpibFixture, EoiWithoutNewlineAddsOneFlaggedDataAndEnd)
{
    struct Case
    {
        std::string bytes;
        std::string ring;
        std::vector<int> flags;
    };
    const Case cases[] = {
        {"ABCDE", "ABCDE\n", {1, 1, 1, 1, 1, 5}},
        {"AB\n", "AB\n", {1, 1, 5}},
    };
    startTaskAlone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        write(c.bytes);
        EXPECT_TRUE(eventually([&] { return Iinput_count() == c.ring.size(); }));
        EXPECT_EQ(ringText(), c.ring);
        EXPECT_EQ(ringFlags(), c.flags);
        EXPECT_TRUE(Umx_flags & UMX_PARSER_WANTED);
        Iclear_ibuf();
    }
}

TEST_F(GpibFixture, ServiceRequestIsPolledAndRearmed)
{
    startHub();
    write("*SRE 16\n");
    write("*IDN?\n");
    ASSERT_TRUE(eventually([this] { return m_board.statusByte() == 0x50; }));
    EXPECT_EQ(m_board.serialPoll(), 0x50);
    // The task re-arms the status byte without the request.
    EXPECT_TRUE(eventually([] { return RemoteStatus::instance().stb() == 0x10; }));
    EXPECT_EQ(m_board.statusByte(), 0x10);
    EXPECT_EQ(m_board.serialPoll(), 0x10);
    EXPECT_EQ(read().bytes, "QUARL,STUB,0,0\n");
}

// A new address stored through the hub reaches the board and is kept.
TEST_F(GpibFixture, AStoredAddressReachesTheBoard)
{
    startHub();
    EXPECT_EQ(REMsetInfo(REM_GS_GPIB_ADDRESS, 7), 1);
    // The port keeps the address once the board has it.
    EXPECT_TRUE(eventually([] { return gpib::GPIBportRem.address() == 7; }));
    EXPECT_EQ(m_board.primaryAddress(), 7);
    EXPECT_EQ(REMsetInfo(REM_GS_GPIB_ADDRESS, 31), 0) << "outside 1-30";
    EXPECT_EQ(m_board.primaryAddress(), 7);
    write("*IDN?\n");
    EXPECT_EQ(read().bytes, "QUARL,STUB,0,0\n");
}

TEST_F(GpibFixture, TriggerRunsTrgOnceEvenWhileAResponseWaits)
{
    startHub();
    write("*IDN?\n");
    ASSERT_TRUE(eventually([] { return !Ioutput.empty(); }));
    m_board.trigger();
    ASSERT_TRUE(eventually([this] { return logged("*TRG"); }));
    const auto log = stub::commandLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "*TRG"), 1);
    // The trigger interrupted the unread response.
    EXPECT_EQ(nextError().substr(0, 5), "-410,");
}

TEST_F(GpibFixture, DeviceClearEmptiesBothRings)
{
    startHub();
    write("*IDN?\n");
    ASSERT_TRUE(eventually([] { return !Ioutput.empty(); }));
    m_board.clear();
    EXPECT_TRUE(eventually([] { return Ioutput.empty() && !Udcas_pending; }));
    EXPECT_TRUE(read(50).timedOut);

    write("*ESE 1", false);
    ASSERT_TRUE(eventually([] { return !Iinput.empty(); }));
    m_board.clear();
    EXPECT_TRUE(eventually([] { return Iinput.empty() && !Udcas_pending; }));
    EXPECT_GE(m_listener.count("aborted"), 2);

    EXPECT_EQ(query("*IDN?\n"), "QUARL,STUB,0,0\n");
    EXPECT_FALSE(logged("*ESE 1"));
}

TEST_F(GpibFixture, RemoteAndLockoutFollowTheBus)
{
    startHub();
    m_board.setRen(true);
    write("*ESE 0\n");
    // Remote first; the lockout that follows adds to it.
    ASSERT_TRUE(eventually([this] { return lastRemote(m_listener) == 2; }));
    EXPECT_EQ(remoteCalls(m_listener).front(), std::make_pair(std::string("remote"), 2));
    m_board.localLockout();
    ASSERT_TRUE(eventually([this] { return lastRemote(m_listener) == 3; }));

    m_board.goToLocal();
    EXPECT_TRUE(eventually([this] { return lastRemote(m_listener) == 1; }));
    m_board.setRen(false);
    EXPECT_TRUE(eventually([this] { return lastRemote(m_listener) == 0; }));
}

// The ways the controller takes the instrument out of remote, each followed
// at once by a line that makes it remote again.
struct LeavingRemote
{
    const char* name;
    void (*leave)(gpibio::FakeGpibBoard& board);
};

class GpibLeavesRemote : public GpibFixture, public testing::WithParamInterface<LeavingRemote>
{
};

// Both changes reach the hub, the local first, however soon the line comes:
// the instrument looks at the board only once the controller is done.
TEST_P(GpibLeavesRemote, AndALineAtOnceAfterIsSeenAsBothChanges)
{
    startHub();
    m_board.setRen(true);
    write("*ESE 0\n");
    ASSERT_TRUE(eventually([this] { return lastRemote(m_listener) == 2; }));
    const std::size_t before = remoteCalls(m_listener).size();

    m_board.holdDeviceCalls(true);
    GetParam().leave(m_board);
    auto line = std::async(std::launch::async, [this] { return m_board.write("*ESE 1\n", true, READ_WAIT_MS); });
    const bool addressed = eventually([this] { return !(m_board.lines() & gpibio::BUS_ATN); });
    m_board.holdDeviceCalls(false);
    ASSERT_TRUE(addressed);
    EXPECT_EQ(line.get(), 7);

    EXPECT_TRUE(eventually([this] { return logged("*ESE 1"); }));
    EXPECT_TRUE(eventually([&] { return remoteCalls(m_listener).size() >= before + 2; }));
    const auto calls = remoteCalls(m_listener);
    const std::vector<std::pair<std::string, int>> changes(calls.begin() + long(std::min(before, calls.size())),
                                                          calls.end());
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, int>>{{"remote", 0}, {"remote", 2}}));
}

INSTANTIATE_TEST_SUITE_P(
    ControllerSide, GpibLeavesRemote,
    testing::Values(LeavingRemote{"GoToLocal", [](gpibio::FakeGpibBoard& board) { board.goToLocal(); }},
                    LeavingRemote{"RemoteEnableReleasedAndRaised",
                                  [](gpibio::FakeGpibBoard& board) {
                                      board.setRen(false);
                                      board.setRen(true);
                                  }}),
    [](const testing::TestParamInfo<LeavingRemote>& info) { return std::string(info.param.name); });

TEST_F(GpibFixture, ReturnToLocalHoldsUntilTheControllerTalksAgain)
{
    startHub();
    m_board.setRen(true);
    write("*ESE 0\n");
    ASSERT_TRUE(eventually([this] { return lastRemote(m_listener) == 2; }));
    RemoteStatus::instance().setRemote(false);
    EXPECT_TRUE(eventually([this] { return lastRemote(m_listener) == 0; }));
    // The bus still shows REM; the instrument stays local meanwhile.
    EXPECT_FALSE(RemoteStatus::instance().isRemote());
    write("*ESE 0\n");
    EXPECT_TRUE(eventually([this] { return lastRemote(m_listener) == 2; }));
}

TEST_F(GpibFixture, ReadWithoutQueryReportsUnterminatedOnce)
{
    startHub();
    write("*ESE 0\n");
    ASSERT_TRUE(eventually([this] { return logged("*ESE 0") && Umx_state == UMX_IDLE; }));
    EXPECT_TRUE(read(100).timedOut);
    EXPECT_TRUE(read(100).timedOut);
    EXPECT_EQ(nextError().substr(0, 5), "-420,");
    EXPECT_EQ(nextError(), "0,\"No error\"\n");
}

TEST_F(GpibFixture, ReadEndedByAnEventHandsItsBytesOver)
{
    startHub();
    m_board.endNextReadWithEvent(gpibio::BOARD_EVENT_TRIGGER);
    write("*CLS", true);
    ASSERT_TRUE(eventually([this] { return logged("*TRG"); }));
    const auto log = stub::commandLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "*CLS");
    EXPECT_EQ(log[1], "*TRG");
}

TEST_F(GpibFixture, FailingStatusByteInClsIsQueuedWithoutDeadlock)
{
    startHub();
    m_board.failNext(BoardCall::RSV, gpibio::ESRQ);
    write("*CLS\n");
    ASSERT_TRUE(eventually([this] { return logged("*CLS"); }));
    EXPECT_EQ(nextError(), "-300,\"Device-specific error;GPIB SRQ stuck in ON position\"\n");
}

TEST_F(GpibFixture, FailedReadIsReportedAndTheDataComesOnTheNextPass)
{
    startHub();
    m_board.failNext(BoardCall::READ, gpibio::EBUS);
    EXPECT_EQ(query("*IDN?\n"), "QUARL,STUB,0,0\n");
    EXPECT_EQ(nextError(), "-300,\"Device-specific error;GPIB command byte transfer error\"\n");
    EXPECT_EQ(nextError(), "-300,\"Device-specific error;Bad GPIB controller read operation\"\n");
}

TEST_F(GpibFixture, LanguageCommandsSwitchThroughTheHub)
{
    startHub();
    int count = 0;
    for (const char* command : {"L3\n", "L2\n", "L1\n"}) {
        write(command);
        ++count;
        ASSERT_TRUE(eventually([&] { return m_listener.count("language") == count; })) << command;
    }
    std::vector<int> languages;
    for (const auto& call : m_listener.calls())
        if (call.first == "language")
            languages.push_back(call.second);
    EXPECT_EQ(languages, (std::vector<int>{REMLANG_3458, REMLANG_4470, REMLANG_NATIVE}));
}

namespace {

std::atomic<int> s_preparedOnly{0};

int produceReading(bool send)
{
    if (!send) {
        ++s_preparedOnly;
        return -1;
    }
    static const char READING[] = "1.234500000E+00\r\n";
    Iprint_eoi(reinterpret_cast<const unsigned char*>(READING), sizeof READING - 1);
    return 0;
}

} // namespace

TEST_F(GpibFixture, TalkWithoutQueryIn3458SendsAReadingWhenTheControllerTakesData)
{
    m_settings.setValue(nv::REM_LANG, REMLANG_3458, false);
    gpib::GPIBsetUnqueriedResponse(produceReading);
    s_preparedOnly = 0;
    startHub();
    // Without REN the controller is not taking data: a reading is only prepared.
    EXPECT_TRUE(read(100).timedOut);
    EXPECT_GT(s_preparedOnly.load(), 0);
    m_board.setRen(true);
    const gpibio::BusRead reading = read();
    EXPECT_EQ(reading.bytes, "1.234500000E+00\r\n");
    EXPECT_TRUE(reading.end);
    // No query error in the emulation.
    EXPECT_EQ(RemoteStatus::instance().popEmulated3458Error().code(), 0);
}

// The controller takes data only while a read of its waits with nothing
// queued for it: to the device, whose writes the board buffers, the bus shows
// NRFD between reads, while a byte waits to be taken and past an END byte, as
// the handshake would. What the device sent and no read took is gone once the
// controller addresses it to listen.
TEST(FakeGpibBoardLines, ReadyForDataOnlyWhileAReadWaitsForIt)
{
    gpibio::FakeGpibBoard board;
    const auto notReady = [&board] { return (board.lines() & gpibio::BUS_NRFD) != 0; };
    EXPECT_TRUE(notReady()); // not reading

    gpibio::BusRead waited;
    std::thread reader([&] { waited = board.read(16, Testing::EVENT_DEADLINE_MS); });
    EXPECT_TRUE(eventually([&] { return !notReady(); })); // a read waits
    ASSERT_EQ(board.write("a", 1).count, 1);
    reader.join();
    EXPECT_EQ(waited.bytes, "a");
    EXPECT_TRUE(notReady()); // still addressed to talk, the read over

    ASSERT_EQ(board.write("b", 1).count, 1);
    EXPECT_TRUE(notReady()); // a byte waits to be taken
    EXPECT_EQ(board.read(16, 1000).bytes, "b");

    board.setEot(true);
    ASSERT_EQ(board.write("1\n", 2).count, 2);
    EXPECT_EQ(board.read(1, 1000).bytes, "1");
    EXPECT_TRUE(notReady()); // the END byte queued
    const gpibio::BusRead rest = board.read(1, 1000);
    EXPECT_EQ(rest.bytes, "\n");
    EXPECT_TRUE(rest.end);
    EXPECT_TRUE(notReady()); // the read ended

    ASSERT_EQ(board.write("stale\n", 6).count, 6);
    EXPECT_EQ(board.write("*IDN?\n", true, 1), 0); // the device reads none of it
    EXPECT_TRUE(board.read(16, 1).timedOut);
}

TEST_F(GpibFixture, PortClassAddressAndStatusByte)
{
    ASSERT_TRUE(gpib::GPIBportRem.init());
    EXPECT_EQ(gpib::GPIBportRem.address(), 22);
    EXPECT_EQ(m_board.primaryAddress(), 22);

    // Address 0 reaches the board but is not kept.
    EXPECT_FALSE(gpib::GPIBportRem.setPad(0));
    EXPECT_EQ(m_board.primaryAddress(), 0);
    EXPECT_EQ(gpib::GPIBportRem.address(), 22);
    EXPECT_TRUE(gpib::GPIBportRem.setPad(5));
    EXPECT_EQ(gpib::GPIBportRem.address(), 5);
    EXPECT_FALSE(gpib::GPIBportRem.setPad(31));
    EXPECT_EQ(gpib::GPIBportRem.address(), 5);
    EXPECT_EQ(RemoteStatus::instance().popError().code(), -300);

    // A poll pending: the request-for-service bit is not raised again.
    m_board.serialPoll();
    EXPECT_EQ(gpib::GPIBportRem.setStatusByte(0x50), 0);
    EXPECT_EQ(m_board.statusByte(), 0x10);
    EXPECT_EQ(gpib::GPIBportRem.respondToServiceRequest(0x50), 0);
    EXPECT_EQ(m_board.statusByte(), 0x50);
    m_board.failNext(BoardCall::RSV, gpibio::ESTB);
    EXPECT_EQ(gpib::GPIBportRem.respondToServiceRequest(0x10), -32597);
    EXPECT_EQ(m_board.statusByte(), 0x50);

    // A board that cannot be opened leaves the port uninitialised.
    m_board.failNext(BoardCall::FIND, gpibio::ENEB);
    EXPECT_FALSE(gpib::GPIBportRem.init());
    EXPECT_FALSE(gpib::GPIBportRem.isInitialized());
}

TEST(GpibErrors, BoardErrorNumbersTranslate)
{
    const std::pair<int, short> cases[] = {
        {0, -32608}, {1, -32607}, {3, -32606}, {4, -32605}, {5, -32604}, {6, -32603}, {7, -32602},
        {10, -32601}, {11, -32600}, {12, -32599}, {14, -32598}, {15, -32597}, {16, -32596}, {20, -32595},
        {2, 0}, {8, 0}, {9, 0}, {13, 0}, {17, 0}, {18, 0}, {19, 0}, {21, 0}, {99, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gpib::GPIB::translateError(c.first), c.second) << c.first;
}

TEST_F(GpibFixture, ListenerWaitsForRoomUntilTheDeadlockIsResolved)
{
    startHub();
    // The answer fills the output ring while nobody reads, and the lines
    // after it fill the input ring: the listener's data waits outside it.
    write("BIG? 65200;*STB?\n");
    std::string lines;
    for (int i = 0; i < 2500; ++i)
        lines += "A\n";
    write(lines);
    ASSERT_TRUE(eventually([] {
        const auto log = stub::commandLog();
        return std::count(log.begin(), log.end(), "A") == 2500;
    }));
    EXPECT_EQ(nextError(), "-430,\"Query DEADLOCK\"\n");
    EXPECT_EQ(query("*IDN?\n"), "QUARL,STUB,0,0\n");
}

// A line longer than the input ring, NUL bytes or text, is taken apart by the
// parser as it comes: the port takes all of it and answers the next query.
TEST_F(GpibFixture, ALineLongerThanTheInputRingIsTakenAndTheNextQueryAnswered)
{
    startHub();
    for (const char filler : {'\0', 'A'}) {
        SCOPED_TRACE(int(filler));
        write(std::string(10000, filler) + "\n");
        EXPECT_EQ(query("*IDN?\n"), "QUARL,STUB,0,0\n");
        EXPECT_EQ(nextError(), "-223,\"Too much data;Command Buffer Overflow\"\n");
        while (nextError().rfind("0,", 0) != 0) {
        }
    }
}

TEST_F(GpibFixture, PortWithoutAnOpenBoardTakesNoStatusByte)
{
    gpib::GPIB port;
    const PortDriver& driver = port.driver();
    EXPECT_EQ(driver.setStatusByte(driver.context, 0x50), 0);
    EXPECT_EQ(driver.respondToServiceRequest(driver.context, 0x10), 0);
    EXPECT_FALSE(driver.talkerAddressed(driver.context));
    EXPECT_EQ(m_board.statusByte(), 0);
    EXPECT_EQ(RemoteStatus::instance().popError().code(), 0);

    ASSERT_TRUE(port.init());
    EXPECT_EQ(driver.setStatusByte(driver.context, 0x50), 0);
    EXPECT_EQ(m_board.statusByte(), 0x50);
}
