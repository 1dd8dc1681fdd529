/*
 * Keeps one run's items packed from the start of the ring, so the stored count times the item size
 * gives the bytes in use, and free space and copy positions follow from that. The first item fixes
 * the type, and a later reading may widen it, which rewrites everything held. Once something did
 * not fit, both append methods refuse further items until reset, while reading goes on.
 */
#include "queue/RecordStore.h"

#include <algorithm>

namespace Kestrune {

RecordStore::RecordStore(unsigned capacity)
    : m_capacity(capacity)
{
    m_ring.create(capacity);
    reset();
}

RecordStore::~RecordStore()
{
    m_ring.destroy();
}

void RecordStore::reset()
{
    m_ring.reset();
    // Tells holders of copy positions that these are void; rewind leaves the layout alone because
    // no item moves.
    ++m_layout;
    m_hasType = false;
    m_isFull = false;
    m_storedCount = 0;
}

void RecordStore::rewind()
{
    m_ring.resetRead();
}

bool RecordStore::accepts(RECORD_TYPE type) const
{
    return !m_hasType || type == m_type || (records::isReadingRecord(type) && records::isReadingRecord(m_type));
}

RecordStore::APPEND_RESULT RecordStore::append(RECORD_TYPE type, RECORD_FIELDS const& fields)
{
    if (m_isFull || !accepts(type))
        return NOT_STORED;
    // Must come before the comparison below, since m_type still holds the previous run's type
    // after a reset.
    fixType(type);
    const RECORD_TYPE wider = records::widerReadingType(m_type, type);
    // If widening had to drop records, the new reading is not stored either.
    if (wider != m_type && widen(wider) == BECAME_FULL)
        return BECAME_FULL;
    if (freeItems(itemSize()) == 0) {
        m_isFull = true;
        return BECAME_FULL;
    }
    records::write(m_ring.writeBuffer(), m_type, fields);
    m_ring.commit(itemSize());
    ++m_storedCount;
    return STORED;
}

RecordStore::APPEND_RESULT RecordStore::appendItems(RECORD_TYPE type, uint8_t const* data, unsigned bytes)
{
    if (m_isFull || !accepts(type))
        return NOT_STORED;
    fixType(type);
    const unsigned size = itemSize();
    const unsigned items = bytes / size;
    // With 16-byte items, a block of 100 bytes holds 6 whole items; if only 4 fit, 64 bytes are
    // stored and the store becomes full.
    const unsigned fitting = std::min(items, freeItems(size));
    m_ring.push(data, fitting * size);
    m_storedCount += fitting;
    if (fitting < items) {
        m_isFull = true;
        return BECAME_FULL;
    }
    return STORED;
}

uint8_t const* RecordStore::take(READING_FIELD field)
{
    const unsigned size = itemSize();
    if (!records::hasField(m_type, field) || m_ring.bytesAvailable() < size)
        return nullptr;
    uint8_t* record = nullptr;
    unsigned length = size;
    m_ring.peek(&record, length);
    return length == size ? record : nullptr;
}

unsigned RecordStore::takeBytes(uint8_t** data, unsigned bytes)
{
    // The ring lowers bytes to what it hands out, so the result can be less than was asked for.
    m_ring.peek(data, bytes);
    return bytes;
}

unsigned RecordStore::copy(unsigned position, uint8_t* out, unsigned bytes)
{
    const unsigned used = usedBytes();
    if (position >= used)
        return 0;
    bytes = std::min(bytes, used - position);
    // Stepping back from the read pointer by what was consumed gives the start of the run: with
    // 100 bytes used and 40 unread, that is 60 bytes back.
    uint8_t const* base = m_ring.readBuffer() - readPosition();
    std::copy(base + position, base + position + bytes, out);
    return bytes;
}

// Rewrites the run's records in the wider type in place, from the last one
// back so that none is overwritten before it has moved; what was read stays
// read. Records that no longer fit are dropped from the newest end.
RecordStore::APPEND_RESULT RecordStore::widen(RECORD_TYPE wider)
{
    const RECORD_TYPE narrow = m_type;
    const unsigned oldSize = records::itemSize(narrow);
    const unsigned newSize = records::itemSize(wider);
    const unsigned count = m_storedCount;
    // Counted in items, because byte positions change with the size: 10 records of 8 bytes with 24
    // bytes unread make 7 read, which at 16 bytes become 112 bytes to skip.
    const unsigned read = count - m_ring.bytesAvailable() / oldSize;
    const unsigned kept = std::min(count, m_capacity / newSize);

    m_ring.reset();
    ++m_layout;
    uint8_t* base = m_ring.writeBuffer();
    for (unsigned i = kept; i-- > 0;)
        records::write(base + i * newSize, wider, records::readFields(base + i * oldSize, narrow));
    m_ring.commit(kept * newSize);
    uint8_t* skipped = nullptr;
    unsigned readBytes = std::min(read, kept) * newSize;
    m_ring.peek(&skipped, readBytes);
    m_type = wider;
    m_storedCount = kept;
    if (kept < count) {
        m_isFull = true;
        return BECAME_FULL;
    }
    return STORED;
}

// Items of one size from the start, so the bytes in use follow from the count.
unsigned RecordStore::freeItems(unsigned size) const
{
    // With a capacity of 100 and 5 items of 16 bytes, 20 bytes remain, room for 1 more.
    return (m_capacity - m_storedCount * size) / size;
}

void RecordStore::fixType(RECORD_TYPE type)
{
    if (!m_hasType) {
        m_type = type;
        m_hasType = true;
    }
}

} // namespace Kestrune
