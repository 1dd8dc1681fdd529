#include "FlexRingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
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

// The store has no read-too-slow latch: a wrap takes the reader back to the
// start together with the writer, and the writer stops at the wrap as the
// measurement queue does. A reader slower than the writer therefore only
// misses what the wrap dropped; it never reads a record twice, nor one the
// writer was overwriting. Each call holds a mutex, as the queue's callers do.
TEST(FlexRingBuffer, SlowReaderNeverReadsARecordTwiceOrTorn)
{
    struct Record
    {
        uint32_t sequence;
        uint32_t check;
    };
    constexpr unsigned RECORDS = 8;
    FlexRingBuffer ring;
    ring.create(RECORDS * sizeof(Record));
    std::mutex mutex;
    unsigned read = 0;
    unsigned dropped = 0;
    for (int run = 0; run < 500; ++run) {
        ring.reset();
        std::atomic<bool> writing{true};
        uint32_t written = 0;
        std::thread writer([&] {
            bool full = false;
            while (!full) {
                std::lock_guard<std::mutex> lock(mutex);
                // Two records a turn, against the reader's one.
                for (int i = 0; i < 2 && !full; ++i) {
                    const Record record{written, ~written};
                    ring.push(reinterpret_cast<uint8_t const*>(&record), sizeof record);
                    ++written;
                    full = ring.isFull();
                }
            }
            writing = false;
        });
        std::vector<uint32_t> sequences;
        for (;;) {
            const bool writerDone = !writing;
            std::lock_guard<std::mutex> lock(mutex);
            uint8_t* data = nullptr;
            unsigned length = sizeof(Record);
            ring.peek(&data, length);
            if (length == 0) {
                if (writerDone)
                    break;
                continue;
            }
            ASSERT_EQ(length, sizeof(Record));
            Record record;
            std::memcpy(&record, data, sizeof record);
            ASSERT_EQ(record.check, ~record.sequence) << "torn record in run " << run;
            sequences.push_back(record.sequence);
        }
        writer.join();
        ASSERT_FALSE(sequences.empty());
        ASSERT_TRUE(std::is_sorted(sequences.begin(), sequences.end()));
        ASSERT_EQ(std::adjacent_find(sequences.begin(), sequences.end()), sequences.end()) << "read twice";
        // The record written after the wrap is always the last one read.
        EXPECT_EQ(sequences.back(), written - 1);
        read += unsigned(sequences.size());
        dropped += written - unsigned(sequences.size());
    }
    EXPECT_GT(dropped, 0u) << "the reader never fell behind";
    EXPECT_GT(read, 0u);
}
