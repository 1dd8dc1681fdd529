// Event groups, thread names, timing and the CRC step.
#include "event.h"
#include "utilities.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

// The group is given the addresses of its neighbours; being declared last, it is destroyed before
// them.
struct Group
{
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    EVT events[EVT_COUNT];
    EVTGROUP group{"TEST", &mutex, &cond, events};
};

} // namespace

TEST(EventGroupTest, MaskedBitsArePendingLowestEventFirst)
{
    Group test;
    test.group.setPref(0, 0x40000);
    test.group.setPref(4, 7);
    EVTnotifier.regGroup(&test.group);

    // 0x80000 shares no bit with the mask 0x40000, so nothing becomes pending, and next says so
    // with EVT_COUNT.
    EVTnotifier.notify(0, 0x80000).signal();
    EXPECT_EQ(test.group.next(), EVT_COUNT);

    // The masks leave 0xF2 & 7 = 2 for event 4 and 0x40000 for event 0. Event 0 comes first
    // although it was notified second.
    EVTnotifier.notify(4, 0xF2).notify(0, 0x40001).signal();
    EXPECT_EQ(test.group.next(), 0u);
    unsigned int bits = 0;
    EXPECT_TRUE(test.group.accept(0, &bits));
    EXPECT_EQ(bits, 0x40000u);
    EXPECT_EQ(test.group.next(), 4u);
    EXPECT_TRUE(test.group.accept(4, &bits));
    EXPECT_EQ(bits, 2u);
    // The accept above took the bits, so a second one finds nothing.
    EXPECT_FALSE(test.group.accept(4));
    EXPECT_EQ(test.group.next(), EVT_COUNT);

    // The notifier was given the address of a local group, which must be taken out before the test
    // returns.
    EVTnotifier.unRegGroup(&test.group);
    EVTnotifier.notify(0, 0x40000).signal();
    EXPECT_FALSE(test.group.poll(0));
}

TEST(EventGroupTest, WaitReturnsAtOnceWhenSomethingIsPending)
{
    Group test;
    test.group.setPref(1, 1);
    test.group.notify(1, 1);
    test.group.wait(0);  // would block without end if it did not return
    EXPECT_TRUE(test.group.poll(1));
}

TEST(ThreadNameTest, TableRefusesLongNamesAndTheThirtyThirdEntry)
{
    EXPECT_FALSE(SetThreadName(1, nullptr));
    EXPECT_FALSE(SetThreadName(1, "sixteen-chars-xx"));
    EXPECT_TRUE(SetThreadName(1, "fifteen-chars-x"));
    EXPECT_STREQ(GetThreadName(1), "fifteen-chars-x");
    // A name belongs to one thread id: giving it to 2 takes it from 1.
    EXPECT_TRUE(SetThreadName(2, "fifteen-chars-x"));
    EXPECT_EQ(GetThreadName(1), nullptr);
    EXPECT_STREQ(GetThreadName(2), "fifteen-chars-x");

    // Fill the table (other threads of this process may hold entries).
    int added = 0;
    // Each name has to be new, since a known one would only move to the new id and the loop would
    // never fill the table.
    while (SetThreadName(100 + added, ("T" + std::to_string(added)).c_str()))
        ++added;
    EXPECT_GE(added, THREAD_NAME_ENTRIES - 4);
    EXPECT_FALSE(SetThreadName(9998, "another"));
    EXPECT_TRUE(SetThreadName(9999, "T0"));  // a known name still takes a new id
    EXPECT_STREQ(GetThreadName(9999), "T0");
}

TEST(ThreadUtilitiesTest, PolicyNamesAndPriority)
{
    EXPECT_STREQ(SchedulingPolicyName(0), "SCHED_OTHER");
    EXPECT_STREQ(SchedulingPolicyName(1), "SCHED_FIFO");
    EXPECT_STREQ(SchedulingPolicyName(2), "SCHED_RR");
    EXPECT_STREQ(SchedulingPolicyName(7), "<unknown>");
    pthread_attr_t attributes;
    EXPECT_EQ(SetPriority(&attributes, 10, "X"), 0);
    // No scheduling policy is expected to be -1, so a read that wrote nothing would show.
    int policy = -1;
    pthread_attr_getschedpolicy(&attributes, &policy);
    EXPECT_EQ(policy, SCHED_OTHER);
    pthread_attr_destroy(&attributes);
}

TEST(ThreadUtilitiesTest, TimingMeasuresForwards)
{
    ASSERT_TRUE(StartTiming());
    ASSERT_TRUE(StopTiming());
    EXPECT_LT(ElapsedTime(), 10000000u);
}

TEST(CrcTest, ReflectedCcittOfTheCheckString)
{
    // The reflected CRC-16 of polynomial 0x1021 from 0 over "123456789".
    unsigned short crc = 0;
    // Each step takes one byte and returns the value to hand to the next.
    for (char c : std::string("123456789"))
        crc = UTcrccalc(crc, static_cast<unsigned char>(c));
    EXPECT_EQ(crc, 0x2189);
}

TEST(ThreadUtilitiesTest, QuitSignalIsCaughtUnlessIgnored)
{
    // Called directly with 0, the handler installs itself for SIGQUIT.
    SignalHandler(0);
    struct sigaction installed;
    sigaction(SIGQUIT, nullptr, &installed);
    EXPECT_EQ(installed.sa_handler, SignalHandler);
    raise(SIGQUIT);  // handled: the process goes on
    sigaction(SIGQUIT, nullptr, &installed);
    // The handler is still in place after a signal, so a second one would be caught too.
    EXPECT_EQ(installed.sa_handler, SignalHandler);

    // A process told to ignore the signal must keep ignoring it, so this call may not install the
    // handler.
    std::signal(SIGQUIT, SIG_IGN);
    SignalHandler(0);
    sigaction(SIGQUIT, nullptr, &installed);
    EXPECT_EQ(installed.sa_handler, SIG_IGN);
    // Signal actions are process-wide; later tests get the default back.
    std::signal(SIGQUIT, SIG_DFL);
}
