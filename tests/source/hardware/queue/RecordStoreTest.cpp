/*
 * Checks the byte layout of measurement records and the bounded store that queues them. The record
 * tests build the expected bytes by hand and compare them with what the records functions write,
 * size and read back. The store tests append readings or raw blocks and then take them out oldest
 * first, checking the returned status and the count along the way. One record type governs a whole
 * run, so readings with different fields make the store rewrite what it already holds. The
 * fixture's store is tiny, which lets a handful of appends reach the full state.
 */
#include "queue/MeasurementRecords.h"
#include "queue/RecordStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Kestrune;

namespace {

// Builds one 9-byte field by hand: the double's 8 bytes in host order, then the range index. Doing
// this without the records functions keeps the expected bytes independent of the code under test.
std::vector<uint8_t> fieldBytes(double value, uint8_t rangeIndex)
{
    std::vector<uint8_t> bytes(9);
    std::memcpy(bytes.data(), &value, 8);
    bytes[8] = rangeIndex;
    return bytes;
}

// A time stamp also occupies 9 bytes: the word in its first four, lowest byte first, and five zero
// bytes after it.
std::vector<uint8_t> timestampBytes(uint32_t word)
{
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24), 0, 0, 0, 0, 0};
}

RECORD_FIELDS sampleFields()
{
    RECORD_FIELDS fields;
    fields.primary = {1.5, 3};
    fields.secondary = {-2.25, 4};
    fields.front = {10.0, 5};
    fields.rear = {-20.0, 6};
    // All four bytes differ, so a wrong byte order cannot pass unnoticed.
    fields.timestampWord = 0xA1B2C3D4;
    return fields;
}

struct LayoutCase
{
    RECORD_TYPE type;
    unsigned size;
    // Field order of the record; 'p' primary, 's' secondary, 'f' front, 'r' rear, 't' time stamp.
    const char* fields;
};

// Each size is 9 bytes times the number of letters, for example "pst" gives 27.
const LayoutCase s_layouts[] = {
    {SINGLE, 9, "p"},
    {TIMESTAMPED_SINGLE, 18, "pt"},
    {DUAL, 18, "ps"},
    {TIMESTAMPED_DUAL, 27, "pst"},
    {TRIPLE, 27, "pfr"},
    {TIMESTAMPED_TRIPLE, 36, "pfrt"},
    {QUAD, 36, "psfr"},
    {TIMESTAMPED_QUAD, 45, "psfrt"},
};

} // namespace

TEST(MeasurementRecords, ReadingRecordsByteForByte)
{
    const RECORD_FIELDS fields = sampleFields();
    for (LayoutCase const& layout : s_layouts) {
        SCOPED_TRACE(layout.type);
        std::vector<uint8_t> expected;
        for (const char* field = layout.fields; *field; ++field) {
            std::vector<uint8_t> part;
            switch (*field) {
            case 'p': part = fieldBytes(1.5, 3); break;
            case 's': part = fieldBytes(-2.25, 4); break;
            case 'f': part = fieldBytes(10.0, 5); break;
            case 'r': part = fieldBytes(-20.0, 6); break;
            default: part = timestampBytes(0xA1B2C3D4); break;
            }
            expected.insert(expected.end(), part.begin(), part.end());
        }
        ASSERT_EQ(records::itemSize(layout.type), layout.size);
        ASSERT_EQ(expected.size(), layout.size);
        // One spare byte filled with 0xEE follows the record; it must survive the write, and the
        // comparison below leaves it out.
        std::vector<uint8_t> written(layout.size + 1, 0xEE);
        records::write(written.data(), layout.type, fields);
        EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end() - 1), expected);
        EXPECT_EQ(written.back(), 0xEE) << "wrote past the record";

        EXPECT_EQ(records::hasField(layout.type, SECONDARY_FIELD), std::strchr(layout.fields, 's') != nullptr);
        EXPECT_EQ(records::hasField(layout.type, FRONT_FIELD), std::strchr(layout.fields, 'f') != nullptr);
        EXPECT_EQ(records::hasField(layout.type, TIMESTAMP_FIELD), std::strchr(layout.fields, 't') != nullptr);
        EXPECT_EQ(records::readValue(written.data(), layout.type, PRIMARY_FIELD, 1.0), 1.5);
        if (records::hasField(layout.type, REAR_FIELD)) {
            EXPECT_EQ(records::readValue(written.data(), layout.type, REAR_FIELD, 1.0), -20.0);
        }
        if (records::hasField(layout.type, TIMESTAMP_FIELD)) {
            EXPECT_EQ(records::readTimestampWord(written.data(), layout.type), 0xA1B2C3D4u);
        }
    }
}

TEST(MeasurementRecords, TypeCodesFollowTheirParts)
{
    // The flags stand for a secondary field, the front and rear pair, and a time stamp, in that
    // order. The primary is present in all four results.
    EXPECT_EQ(records::readingRecordType(false, false, false), SINGLE);
    EXPECT_EQ(records::readingRecordType(true, false, true), TIMESTAMPED_DUAL);
    EXPECT_EQ(records::readingRecordType(false, true, false), TRIPLE);
    EXPECT_EQ(records::readingRecordType(true, true, true), TIMESTAMPED_QUAD);
}

TEST(MeasurementRecords, RawItemSizesAndFields)
{
    struct RawCase
    {
        RECORD_TYPE type;
        unsigned size;
        bool hasPrimary;
        bool hasTimestamp;
    };
    // Raw items are packed integers without range bytes. A stamped item is 4 bytes longer than its
    // plain form: 2 becomes 6 and 4 becomes 8.
    const RawCase cases[] = {
        {BULK_16, 2, true, false},
        {TIMESTAMPED_BULK_16, 6, true, true},
        {BULK_AC_16, 12, false, false},
        {BULK_32, 4, true, false},
        {TIMESTAMPED_BULK_32, 8, true, true},
        {BULK_AC_32, 20, false, false},
    };
    for (RawCase const& raw : cases) {
        SCOPED_TRACE(raw.type);
        EXPECT_EQ(records::itemSize(raw.type), raw.size);
        EXPECT_EQ(records::hasField(raw.type, PRIMARY_FIELD), raw.hasPrimary);
        EXPECT_EQ(records::hasField(raw.type, TIMESTAMP_FIELD), raw.hasTimestamp);
        EXPECT_FALSE(records::hasField(raw.type, SECONDARY_FIELD));
    }
    // Codes that name no record type have size 0, so a caller must check before dividing by the
    // size.
    EXPECT_EQ(records::itemSize(14), 0u);
    EXPECT_EQ(records::itemSize(0xFFFF), 0u);

    const uint8_t item16[] = {0xFE, 0xFF, 0x64, 0, 0, 0x40};
    // The last argument scales raw integers: bytes FE FF are the signed value -2, and -2 * 0.5
    // gives -1.0. The time stamp word follows directly at offset 2.
    EXPECT_EQ(records::readValue(item16, TIMESTAMPED_BULK_16, PRIMARY_FIELD, 0.5), -1.0);
    EXPECT_EQ(records::readTimestampWord(item16, TIMESTAMPED_BULK_16), 0x40000064u);
    // Only the sign bit is set, giving the lowest 32-bit value; an unsigned read would return
    // +2147483648.
    const uint8_t item32[] = {0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(records::readValue(item32, BULK_32, PRIMARY_FIELD, 1.0), -2147483648.0);
}

TEST(MeasurementRecords, TimestampWordsBecomeSeconds)
{
    struct Case
    {
        uint32_t word;
        double seconds;
    };
    // The top 3 bits hold an exponent and the low 29 bits a count; seconds are count *
    // 10^(exponent - 8). Exponent 2 with count 100 is 100 * 1e-6 = 0.0001. The fourth case has the
    // largest count and exponent.
    const Case cases[] = {
        {(2u << 29) | 100u, 0.0001},
        {(0u << 29) | 1u, 1e-8},
        {(7u << 29) | 25u, 2.5},
        {(7u << 29) | 0x1FFFFFFFu, 53687091.1},
        {0u, 0.0},
    };
    for (Case const& c : cases) {
        EXPECT_DOUBLE_EQ(records::timestampToSeconds(c.word), c.seconds) << std::hex << c.word;
    }
    // The exponent comes back as stored, 5, without the offset of 8 applied.
    EXPECT_EQ(records::timestampExponent((5u << 29) | 3u), 5);
}

// A small store stands in for the 135 MB one.
class RecordStoreTest : public testing::Test
{
protected:
    static RECORD_FIELDS primaryOnly(double value)
    {
        RECORD_FIELDS fields;
        fields.primary = {value, 1};
        return fields;
    }

    // Returns -1.0 when nothing can be taken, so tests using this helper store only values of zero
    // or more.
    double takePrimary()
    {
        uint8_t const* record = m_store.take(PRIMARY_FIELD);
        return record ? records::readValue(record, m_store.recordType(), PRIMARY_FIELD, 1.0) : -1.0;
    }

    // Room for exactly five 9-byte SINGLE records.
    RecordStore m_store{45};
};

TEST_F(RecordStoreTest, FillsToTheEndAndReadsBackEveryRecordAfterTheOverflow)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_store.append(SINGLE, primaryOnly(i)), RecordStore::STORED);
    // The fifth record ends exactly at byte 45 and still counts as STORED. Only the append that
    // finds no room reports BECAME_FULL, and later ones report NOT_STORED, so the transition is
    // signalled once.
    EXPECT_EQ(m_store.append(SINGLE, primaryOnly(5)), RecordStore::BECAME_FULL);
    EXPECT_EQ(m_store.append(SINGLE, primaryOnly(6)), RecordStore::NOT_STORED);
    EXPECT_TRUE(m_store.isFull());
    EXPECT_EQ(m_store.storedCount(), 5u);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(takePrimary(), i);
    EXPECT_EQ(m_store.take(PRIMARY_FIELD), nullptr);
    // Rewinding moves reading back to the oldest record without discarding anything, even when the
    // store is full.
    m_store.rewind();
    EXPECT_EQ(takePrimary(), 0);

    // The next run starts again at the front of the ring.
    m_store.reset();
    EXPECT_FALSE(m_store.isFull());
    EXPECT_EQ(m_store.take(PRIMARY_FIELD), nullptr);
    for (int i = 10; i < 15; ++i)
        EXPECT_EQ(m_store.append(SINGLE, primaryOnly(i)), RecordStore::STORED);
    for (int i = 10; i < 15; ++i)
        EXPECT_EQ(takePrimary(), i);
}

TEST_F(RecordStoreTest, ReadsAlternateWithWritesAcrossTheRing)
{
    for (int i = 0; i < 5; ++i) {
        m_store.append(SINGLE, primaryOnly(i));
        EXPECT_EQ(takePrimary(), i);
        EXPECT_EQ(m_store.take(PRIMARY_FIELD), nullptr);
    }
}

// A reading with a field the run's records lack widens every record of the
// run: no field that arrived is dropped, and what was read stays read.
TEST_F(RecordStoreTest, ARunWidensToHoldEveryFieldThatArrived)
{
    RecordStore store{200};
    RECORD_FIELDS dual = primaryOnly(1.0);
    dual.secondary = {2.0, 7};
    RECORD_FIELDS stamped = primaryOnly(3.0);
    stamped.timestampWord = 0x1234;
    ASSERT_EQ(store.append(SINGLE, primaryOnly(0.5)), RecordStore::STORED);
    ASSERT_EQ(store.append(SINGLE, primaryOnly(0.75)), RecordStore::STORED);
    // Takes 0.5 before the run widens, so the loop below must start at 0.75 if the read position
    // survives the rewriting.
    ASSERT_NE(store.take(PRIMARY_FIELD), nullptr);
    ASSERT_EQ(store.append(DUAL, dual), RecordStore::STORED);
    ASSERT_EQ(store.append(TIMESTAMPED_SINGLE, stamped), RecordStore::STORED);
    // The type is the union of the fields seen: SINGLE plus DUAL plus TIMESTAMPED_SINGLE. The four
    // records now take 4 * 27 = 108 of the 200 bytes.
    EXPECT_EQ(store.recordType(), TIMESTAMPED_DUAL);
    EXPECT_EQ(store.storedCount(), 4u);

    struct
    {
        double primary;
        // Tells a real secondary from a filled-in one. A field the reading never had holds the
        // SCPI not-a-number marker, so the 0 in those rows is not compared; a time stamp it never
        // had reads as 0.
        bool hasSecondary;
        double secondary;
        uint32_t word;
    } const expected[] = {{0.75, false, 0, 0}, {1.0, true, 2.0, 0}, {3.0, false, 0, 0x1234}};
    for (auto const& row : expected) {
        uint8_t const* record = store.take(PRIMARY_FIELD);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(records::readValue(record, TIMESTAMPED_DUAL, PRIMARY_FIELD, 1.0), row.primary);
        const double secondary = records::readValue(record, TIMESTAMPED_DUAL, SECONDARY_FIELD, 1.0);
        if (row.hasSecondary) {
            EXPECT_EQ(secondary, row.secondary);
        } else {
            EXPECT_TRUE(MeasurementStatus::isScpiNan(secondary));
        }
        EXPECT_EQ(records::readTimestampWord(record, TIMESTAMPED_DUAL), row.word);
    }
    EXPECT_EQ(store.take(PRIMARY_FIELD), nullptr);
    store.rewind();
    // The record taken before widening was converted too, and is reachable again after the rewind.
    EXPECT_EQ(records::readValue(store.take(PRIMARY_FIELD), TIMESTAMPED_DUAL, PRIMARY_FIELD, 1.0), 0.5);

    // A narrower reading is stored in the run's type; raw items are refused.
    EXPECT_EQ(store.append(SINGLE, primaryOnly(4.0)), RecordStore::STORED);
    EXPECT_EQ(store.recordType(), TIMESTAMPED_DUAL);
    EXPECT_FALSE(store.accepts(BULK_16));
    EXPECT_EQ(store.appendItems(BULK_16, reinterpret_cast<uint8_t const*>("\1\0"), 2), RecordStore::NOT_STORED);
}

// Widened records that no longer fit are dropped from the newest end, and the
// store says it became full.
TEST_F(RecordStoreTest, WideningAFullishRunKeepsTheOldestRecords)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(m_store.append(SINGLE, primaryOnly(i)), RecordStore::STORED);
    RECORD_FIELDS dual = primaryOnly(9.0);
    dual.secondary = {2.0, 7};
    // Widening doubles the record size to 18 bytes, so the four old records alone would need 72.
    // Only 45 / 18 = 2 remain, and the new reading 9.0 is dropped with the newer old ones.
    EXPECT_EQ(m_store.append(DUAL, dual), RecordStore::BECAME_FULL);
    EXPECT_TRUE(m_store.isFull());
    EXPECT_EQ(m_store.storedCount(), 2u) << "two 18-byte records fit in 45 bytes";
    EXPECT_EQ(takePrimary(), 0.0);
    EXPECT_EQ(takePrimary(), 1.0);
    EXPECT_EQ(m_store.take(PRIMARY_FIELD), nullptr);
}

TEST_F(RecordStoreTest, ReadsOfAFieldTheRunLacksConsumeNothing)
{
    m_store.append(SINGLE, primaryOnly(4.0));
    // A failed take must leave the read position alone, or the primary read at the end would miss
    // 4.0.
    EXPECT_EQ(m_store.take(SECONDARY_FIELD), nullptr);
    EXPECT_EQ(m_store.take(TIMESTAMP_FIELD), nullptr);
    EXPECT_EQ(takePrimary(), 4.0);
}

TEST_F(RecordStoreTest, BlocksStoreWholeItemsAsFarAsTheyFit)
{
    // Each byte equals its index, so a byte read back shows where in the block it came from.
    std::vector<uint8_t> block(60);
    for (unsigned i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i);
    EXPECT_EQ(m_store.appendItems(BULK_32, block.data(), 20), RecordStore::STORED);
    EXPECT_EQ(m_store.storedCount(), 5u);
    // 25 bytes left: six of the ten items fit, the rest is dropped whole.
    EXPECT_EQ(m_store.appendItems(BULK_32, block.data(), 40), RecordStore::BECAME_FULL);
    EXPECT_EQ(m_store.storedCount(), 11u);
    uint8_t* data = nullptr;
    // The request for 100 bytes yields the 44 stored: 11 items of 4, with the 45th byte of the
    // store left unused.
    EXPECT_EQ(m_store.takeBytes(&data, 100), 44u);
    // The second block starts at offset 20 with its byte 0, and offset 43 holds its byte 23, the
    // end of its sixth item.
    EXPECT_EQ(data[20], 0);
    EXPECT_EQ(data[43], 23);
}
