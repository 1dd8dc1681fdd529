// The input and output rings on their own.
#include "RemoteFixture.h"

#include "event.h"
#include "remmain.h"
#include "uoutput.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Works on the rings without a port or parser thread, so nothing drains them between two checks.
// Every byte count below is therefore exact, and a test that needs room has to call Iinput_consume
// or Iclear_obuf itself.
class RingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RemoteSettings::install(&m_settings);
        Uinit_msgx();
        Iclear_ibuf();
        Iclear_obuf();
        // The line buffer lies outside the rings and needs its own reset; several tests below fill
        // it by hand.
        IsetLineBufferCount(0);
    }
    void TearDown() override { RemoteSettings::install(nullptr); }

    MemoryRemoteSettings m_settings;
};

} // namespace

TEST_F(RingsTest, OutputTakesExactlyItsFreeSpaceAndRefusesMoreWhole)
{
    const std::string first(1000, 'x');
    ASSERT_TRUE(Iprint(first.c_str(), false));
    const std::string rest(Ioqspace(), 'y');
    // A ring holds one byte less than its size, so 1000 bytes leave IOUTPUT_SIZE - 1001 free.
    EXPECT_EQ(rest.size(), IOUTPUT_SIZE - 1 - 1000);
    ASSERT_TRUE(Iprint_raw(reinterpret_cast<const unsigned char*>(rest.data()),
                           static_cast<unsigned int>(rest.size())));
    EXPECT_EQ(Ioqspace(), 0u);
    EXPECT_FALSE(Iprint("z", false));
    EXPECT_EQ(Ioutput.used(), IOUTPUT_SIZE - 1);

    Iclear_obuf();
    // One byte more than an empty ring can hold: it is refused whole, with no part of it stored.
    EXPECT_FALSE(Iprint(std::string(IOUTPUT_SIZE, 'x').c_str(), false));
    EXPECT_TRUE(Ioutput.empty());
}

TEST_F(RingsTest, EndMarksFollowTheRule)
{
    ASSERT_TRUE(Iprint("a\nb\n", true));
    ASSERT_TRUE(Iprint("c\n", false));
    const unsigned char bytes[] = {1, 2, 3};
    ASSERT_TRUE(Iprint_eoi(bytes, 3));
    // 1 is plain data and 5 is data with the end mark. With true, each newline is marked (1 5 1
    // 5); with false, none is (1 1); Iprint_eoi marks just its last byte (1 1 5).
    const unsigned char expected[] = {1, 5, 1, 5, 1, 1, 1, 1, 5};
    for (unsigned int i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(Ioutput.flags[i], expected[i]) << i;
}

TEST_F(RingsTest, InputHoldsSizeLessOneAndNeverOverwrites)
{
    // Data without a line end waits for it, unless it fills the ring: only
    // the parser empties a full ring.
    const std::string part(IINPUT_SIZE - 2, 'a');
    ASSERT_TRUE(Iput_input(reinterpret_cast<const unsigned char*>(part.data()),
                           static_cast<unsigned int>(part.size()), false));
    EXPECT_EQ(Umx_flags & UMX_PARSER_WANTED, 0);
    const unsigned char more = 'b';
    ASSERT_TRUE(Iput_input(&more, 1, false));
    EXPECT_EQ(Iiqspace(), 0u);
    EXPECT_NE(Umx_flags & UMX_PARSER_WANTED, 0);
    EXPECT_FALSE(Iput_input(&more, 1, false));
    // A trigger needs a slot too, so a full ring refuses it just like data.
    EXPECT_FALSE(Iput_trigger());
    EXPECT_EQ(Iinput_count(), IINPUT_SIZE - 1);

    Iinput_consume(1);
    // Cleared by hand so that the last check proves the new byte set it again. The consumed byte
    // freed one slot, and the new byte is now the newest, at offset IINPUT_SIZE - 2 from the
    // oldest.
    Uunset_bits_in_Umx_flags(UMX_PARSER_WANTED);
    EXPECT_TRUE(Iput_input(&more, 1, true));
    EXPECT_EQ(Iinput_flags(IINPUT_SIZE - 2), IFLAG_DATA | IFLAG_END);
    EXPECT_NE(Umx_flags & UMX_PARSER_WANTED, 0);
}

TEST_F(RingsTest, PendingInputMovesWholeWithTheTriggerInASlotOfItsOwn)
{
    std::memcpy(pointerToLineBuffer(), "AB", 2);
    IsetLineBufferCount(2);
    Uset_bits_in_Umx_flags(UMX_INPUT_PENDING | UMX_TRIGGER_PENDING);
    Ipending_input();
    ASSERT_EQ(Iinput_count(), 3u);
    EXPECT_EQ(Iinput_byte(0), 'A');
    EXPECT_EQ(Iinput_flags(1), IFLAG_DATA);
    EXPECT_EQ(Iinput_flags(2), IFLAG_TRIGGER);
    EXPECT_EQ(Umx_flags & (UMX_INPUT_PENDING | UMX_TRIGGER_PENDING), 0);

    // A trigger alone takes one slot marked 2.
    Uset_bits_in_Umx_flags(UMX_TRIGGER_PENDING);
    Ipending_input();
    EXPECT_EQ(Iinput_count(), 4u);
    EXPECT_EQ(Iinput_flags(3), IFLAG_TRIGGER);
    // The ring now holds A, B, trigger, trigger. A trigger is reported only when it is the oldest
    // entry, which takes the removal of A and B, so triggers keep their place among the data.
    EXPECT_EQ(Uget_pending(), 0);
    Iinput_consume(2);
    EXPECT_EQ(Uget_pending(), 1);
}

TEST_F(RingsTest, PendingInputThatDoesNotFitStaysOutside)
{
    const std::string almost(IINPUT_SIZE - 3, 'a');
    ASSERT_TRUE(Iput_input(reinterpret_cast<const unsigned char*>(almost.data()),
                           static_cast<unsigned int>(almost.size()), false));
    std::memcpy(pointerToLineBuffer(), "XYZ", 3);
    IsetLineBufferCount(3);
    Uset_bits_in_Umx_flags(UMX_INPUT_PENDING);
    Ipending_input();
    // Two slots are free and three bytes are waiting. Nothing is moved, not even the part that
    // would fit, and the pending flag stays set so that a later call can try again.
    EXPECT_EQ(Iinput_count(), IINPUT_SIZE - 3);
    EXPECT_NE(Umx_flags & UMX_INPUT_PENDING, 0);
    EXPECT_FALSE(Imove_pending_input());
    // One more free slot makes three, just enough for "XYZ".
    Iinput_consume(1);
    Ipending_input();
    EXPECT_EQ(Iinput_count(), IINPUT_SIZE - 1);
    EXPECT_EQ(Iinput_byte(IINPUT_SIZE - 2), 'Z');
}

// A transport that runs the exchange itself moves held input without waking
// the hub; Ipending_input (the deadlock handler) asks the hub.
TEST_F(RingsTest, OnlyPendingInputAsksTheHubToRunTheExchange)
{
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    EVT events[EVT_COUNT];
    EVTGROUP hub{"HUB", &mutex, &cond, events};
    hub.setPref(REM_EVENT_WORD, REM_EVENT_MSGX);
    EVTnotifier.regGroup(&hub);
    for (const bool post : {false, true}) {
        std::memcpy(pointerToLineBuffer(), "A\n", 2);
        IsetLineBufferCount(2);
        Uset_bits_in_Umx_flags(UMX_INPUT_PENDING);
        if (post) {
            Ipending_input();
        } else {
            EXPECT_TRUE(Imove_pending_input());
        }
        EXPECT_NE(Umx_flags & UMX_PARSER_WANTED, 0);
        EXPECT_EQ(hub.accept(REM_EVENT_WORD), post);
    }
    // Nothing consumes input here, so two passes of two bytes leave four.
    EXPECT_EQ(Iinput_count(), 4u);
    // The hub is a local object, so it must leave the notifier before the test returns.
    EVTnotifier.unRegGroup(&hub);
}

TEST_F(RingsTest, NewlinesOf3458ResponsesBecomeCrLfWithEndOnTheLf)
{
    m_settings.setValue(nv::REM_LANG, REMLANG_3458, false);
    Umx_state = UMX_QUERY;
    Uprint("a\n");
    // Two bytes in, three out: the carriage return takes a slot of its own. The end mark belongs
    // on the line feed, since a GPIB read that stopped at the carriage return would leave the line
    // feed for the next one.
    ASSERT_EQ(Ioutput.used(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Ioutput.data), 3), "a\r\n");
    EXPECT_EQ(Ioutput.flags[1], IFLAG_DATA);
    EXPECT_EQ(Ioutput.flags[2], IFLAG_DATA | IFLAG_END);
}

// A port task removes its driver when it ends while the parser thread may
// still be looking it up to write (the race shows under ThreadSanitizer).
TEST_F(RingsTest, PortDriverChangesWhileAWriterLooksItUp)
{
    static const PortDriver driver{};
    std::atomic<bool> ended{false};
    std::thread task([&] {
        for (int i = 0; i < 1000; ++i) {
            Iset_port_driver(REMPORT_ETHERNET, &driver);
            // Each round ends with no driver, so none stays registered after the task.
            Iset_port_driver(REMPORT_ETHERNET, nullptr);
        }
        ended = true;
    });
    int strangers = 0;
    while (!ended) {
        const PortDriver* seen = Iport_driver(REMPORT_ETHERNET);
        // The writer may see no driver or this one, depending on timing; any other pointer is
        // counted as a stranger. The count is checked once, after the join.
        strangers += seen != nullptr && seen != &driver;
    }
    task.join();
    EXPECT_EQ(strangers, 0);
}
