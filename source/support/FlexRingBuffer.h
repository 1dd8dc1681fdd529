#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Quarl {

// One large byte store for records of varying size, written by one thread and
// read back in order by others. It keeps a whole run from its first byte so a
// reader can start over. Running past the end wraps both cursors to the start
// and latches "full"; the writer is expected to stop there, so the writer can
// never fall behind the reader.
class FlexRingBuffer
{
public:
    FlexRingBuffer() = default;
    FlexRingBuffer(FlexRingBuffer const&) = delete;
    FlexRingBuffer& operator=(FlexRingBuffer const&) = delete;

    void create(unsigned size);
    void destroy();
    void reset();
    // Reading starts again from the first byte; the write side is untouched.
    void resetRead();

    bool isFull() const { return m_full; }

    // For a record built in place: only when that many bytes remain before
    // the end. Otherwise commit without writing, which latches full.
    uint8_t* writeBuffer() { return m_pBuffer.get() + m_write.load(); }
    void commit(unsigned n);
    void push(uint8_t const* data, unsigned len);

    // Hands out up to len readable bytes in place and consumes them.
    void peek(uint8_t** data, unsigned& len);
    uint8_t* readBuffer() { return m_pBuffer.get() + m_read.load(); }
    unsigned bytesAvailable() const;

    // Data stored before the wrap is no longer readable.
    void doWrapAround();

private:
    unsigned available(unsigned read) const;
    void wrapAndLatchFull();

    std::unique_ptr<uint8_t[]> m_pBuffer;
    unsigned m_capacity = 0;
    // Atomic so that readers see the writer's progress without a lock.
    std::atomic<unsigned> m_write{0};
    std::atomic<unsigned> m_read{0};
    // Written by the writer only and read by its own caller.
    bool m_full = false;
};

} // namespace Quarl
