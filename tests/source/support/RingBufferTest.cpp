#include "RingBuffer.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <thread>

TEST(RingBuffer, HoldsOneLessThanItsSlotsInOrder)
{
    Quarl::RingBuffer<QByteArray, 64> ring;
    EXPECT_TRUE(ring.isEmpty());
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE(ring.push(QByteArray::number(i))) << i;
    EXPECT_EQ(ring.count(), 63u);
    EXPECT_FALSE(ring.push("full"));
    EXPECT_EQ(ring.count(), 63u);

    QByteArray item;
    for (int i = 0; i < 63; ++i) {
        ASSERT_TRUE(ring.pop(item));
        EXPECT_EQ(item, QByteArray::number(i));
    }
    EXPECT_FALSE(ring.pop(item));
    EXPECT_TRUE(ring.isEmpty());
}

TEST(RingBuffer, WrapsAroundTheEnd)
{
    Quarl::RingBuffer<int, 4> ring;
    int item = 0;
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(ring.push(round));
        ASSERT_TRUE(ring.push(round + 100));
        ASSERT_TRUE(ring.pop(item));
        EXPECT_EQ(item, round);
        ASSERT_TRUE(ring.pop(item));
        EXPECT_EQ(item, round + 100);
    }
    EXPECT_EQ(ring.count(), 0u);
}

TEST(RingBuffer, OneProducerOneConsumerLoseNothing)
{
    Quarl::RingBuffer<int, 8> ring;
    constexpr int TOTAL = 20000;
    std::thread producer([&ring] {
        for (int i = 0; i < TOTAL;) {
            if (ring.push(i))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    int expected = 0;
    int outOfOrder = 0;
    int item = -1;
    while (expected < TOTAL) {
        if (ring.pop(item)) {
            outOfOrder += item != expected;
            ++expected;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_TRUE(ring.isEmpty());
}
