#include "FlexRingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

using Quarl::FlexRingBuffer;

namespace {

std::vector<uint8_t> record(uint8_t first, unsigned size)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

} // namespace

// A small store stands in for the 135 MB one of the measurement queue.
class FlexRingBufferTest : public testing::Test
{
protected:
    static constexpr unsigned CAPACITY = 40;

    void SetUp() override
    {
        m_ring.create(CAPACITY);
        m_ring.reset();
    }

    std::vector<uint8_t> peek(unsigned len)
    {
        uint8_t* data = nullptr;
        m_ring.peek(&data, len);
        return std::vector<uint8_t>(data, data + len);
    }

    void push(std::vector<uint8_t> const& bytes) { m_ring.push(bytes.data(), unsigned(bytes.size())); }

    FlexRingBuffer m_ring;
};

TEST_F(FlexRingBufferTest, EmptyAfterReset)
{
    push(record(1, 9));
    m_ring.reset();
    EXPECT_TRUE(peek(9).empty());
    EXPECT_TRUE(peek(CAPACITY).empty());
    EXPECT_EQ(m_ring.bytesAvailable(), 0u);
    EXPECT_FALSE(m_ring.isFull());
}

TEST_F(FlexRingBufferTest, RecordsComeBackInOrderAndAgainAfterResetRead)
{
    for (uint8_t first : {10, 20, 30})
        push(record(first, 9));
    EXPECT_EQ(m_ring.bytesAvailable(), 27u);
    for (uint8_t first : {10, 20, 30})
        EXPECT_EQ(peek(9), record(first, 9));
    EXPECT_TRUE(peek(9).empty());
    EXPECT_EQ(m_ring.bytesAvailable(), 0u);

    m_ring.resetRead();
    EXPECT_EQ(m_ring.bytesAvailable(), 27u);
    EXPECT_EQ(peek(9), record(10, 9));
    EXPECT_EQ(m_ring.readBuffer()[0], 20);
}

TEST_F(FlexRingBufferTest, ShortPeekReturnsWhatIsThere)
{
    push(record(1, 9));
    EXPECT_EQ(peek(18), record(1, 9));
    EXPECT_TRUE(peek(18).empty());
}

TEST_F(FlexRingBufferTest, PushPastTheEndWrapsAndLatchesFull)
{
    push(record(100, 28));
    EXPECT_EQ(peek(28), record(100, 28));
    // 12 bytes remain: they take the start of the record, the rest goes to offset 0.
    const std::vector<uint8_t> twenty = record(1, 20);
    push(twenty);
    EXPECT_TRUE(m_ring.isFull());
    uint8_t const* start = m_ring.readBuffer();
    EXPECT_TRUE(std::equal(twenty.begin(), twenty.begin() + 12, start + 28));
    EXPECT_EQ(peek(20), std::vector<uint8_t>(twenty.begin() + 12, twenty.end()));
    m_ring.resetRead();
    EXPECT_EQ(peek(8), std::vector<uint8_t>(twenty.begin() + 12, twenty.end()));

    push(record(50, 4));
    EXPECT_TRUE(m_ring.isFull());
    m_ring.resetRead();
    EXPECT_TRUE(m_ring.isFull());
    m_ring.reset();
    EXPECT_FALSE(m_ring.isFull());
}

TEST_F(FlexRingBufferTest, FillingExactlyToTheEndDoesNotWrap)
{
    push(record(0, CAPACITY));
    EXPECT_FALSE(m_ring.isFull());
    EXPECT_EQ(peek(CAPACITY), record(0, CAPACITY));
}

TEST_F(FlexRingBufferTest, RecordsBuiltInPlace)
{
    const std::vector<uint8_t> bytes = record(7, 9);
    std::copy(bytes.begin(), bytes.end(), m_ring.writeBuffer());
    m_ring.commit(9);
    EXPECT_EQ(peek(9), bytes);
    EXPECT_FALSE(m_ring.isFull());
}

TEST_F(FlexRingBufferTest, CommitThatDoesNotFitLatchesFullAndWrapsToZero)
{
    push(record(0, 30));
    // 10 bytes remain; the record is not counted.
    m_ring.commit(18);
    EXPECT_TRUE(m_ring.isFull());
    EXPECT_EQ(m_ring.writeBuffer(), m_ring.readBuffer());
    EXPECT_TRUE(peek(18).empty());
    push(record(1, 3));
    EXPECT_EQ(peek(3), record(1, 3));
}

TEST_F(FlexRingBufferTest, ReaderNeverRunsPastAWrappedWriter)
{
    push(record(0, 30));
    EXPECT_EQ(peek(30).size(), 30u);
    m_ring.doWrapAround();
    EXPECT_EQ(m_ring.bytesAvailable(), 0u);
    EXPECT_TRUE(peek(CAPACITY).empty());
    push(record(9, 5));
    EXPECT_EQ(peek(CAPACITY), record(9, 5));
}

TEST_F(FlexRingBufferTest, DestroyedStoreHasNothingToRead)
{
    push(record(0, 9));
    m_ring.destroy();
    EXPECT_EQ(m_ring.bytesAvailable(), 0u);
    EXPECT_TRUE(peek(9).empty());
}
