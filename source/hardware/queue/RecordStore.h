#pragma once

#include "FlexRingBuffer.h"
#include "queue/MeasurementRecords.h"

#include <atomic>

namespace Kestrune {

// The readings of one run as typed records in the byte ring, read back in
// order. A run holds items of one size only, so every read stays aligned: a
// reading with fields the run's records lack widens every record of the run
// to hold them, a narrower one is written in the run's type (fields it lacks
// as "no reading"), and a raw item of another type is refused.
// The store never runs past its end: once an item no longer fits it is full
// and keeps what it holds readable until the next reset.
//
// No lock of its own: the measurement queue calls it under its mutex; only
// the stored count is read without one.
class RecordStore
{
public:
    static constexpr unsigned CAPACITY = 135000000;

    enum APPEND_RESULT {
        STORED,
        BECAME_FULL,
        NOT_STORED,
    };

    explicit RecordStore(unsigned capacity = CAPACITY);
    ~RecordStore();
    RecordStore(RecordStore const&) = delete;
    RecordStore& operator=(RecordStore const&) = delete;

    // A new run: empty, not full, no record type yet.
    void reset();
    // Reading starts again from the first item of the run.
    void rewind();

    unsigned capacity() const { return m_capacity; }
    RECORD_TYPE recordType() const { return m_type; }
    unsigned itemSize() const { return records::itemSize(m_type); }
    unsigned storedCount() const { return m_storedCount; }
    bool isFull() const { return m_isFull; }
    bool hasUnread() const { return m_ring.bytesAvailable() > 0; }
    bool accepts(RECORD_TYPE type) const;

    APPEND_RESULT append(RECORD_TYPE type, RECORD_FIELDS const& fields);
    // Whole items only; a block that does not fit is stored as far as it fits.
    APPEND_RESULT appendItems(RECORD_TYPE type, uint8_t const* data, unsigned bytes);

    // Consumes the next item and returns it in place when the run's type has
    // the field; otherwise consumes nothing and returns null.
    uint8_t const* take(READING_FIELD field);
    // Hands out up to bytes stored bytes in place and consumes them.
    unsigned takeBytes(uint8_t** data, unsigned bytes);

    // The run's items lie from the start of the store in order, so they can
    // also be copied out by position without consuming them. The layout
    // changes with every reset or widening; positions taken before are void.
    unsigned usedBytes() const { return m_storedCount * itemSize(); }
    unsigned readPosition() const { return usedBytes() - m_ring.bytesAvailable(); }
    unsigned layout() const { return m_layout; }
    unsigned copy(unsigned position, uint8_t* out, unsigned bytes);

private:
    unsigned freeItems(unsigned size) const;
    APPEND_RESULT widen(RECORD_TYPE wider);
    void fixType(RECORD_TYPE type);

    Quarl::FlexRingBuffer m_ring;
    const unsigned m_capacity;
    RECORD_TYPE m_type = SINGLE;
    bool m_hasType = false;
    bool m_isFull = false;
    unsigned m_layout = 0;
    // Read by other threads without the queue's mutex.
    std::atomic<unsigned> m_storedCount{0};
};

} // namespace Kestrune
