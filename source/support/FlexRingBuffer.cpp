#include "FlexRingBuffer.h"

#include <algorithm>
#include <cstring>

namespace Quarl {

void FlexRingBuffer::create(unsigned size)
{
    m_pBuffer.reset(new uint8_t[size]);
    m_capacity = size;
}

void FlexRingBuffer::destroy()
{
    m_pBuffer.reset();
    m_capacity = 0;
    reset();
}

void FlexRingBuffer::reset()
{
    m_full = false;
    m_read = 0;
    m_write = 0;
}

void FlexRingBuffer::resetRead()
{
    m_read = 0;
}

void FlexRingBuffer::commit(unsigned n)
{
    if (m_capacity - m_write < n)
        wrapAndLatchFull();
    else
        m_write += n;
}

void FlexRingBuffer::push(uint8_t const* data, unsigned len)
{
    while (len > 0) {
        const unsigned write = m_write;
        const unsigned part = std::min(len, m_capacity - write);
        std::memcpy(m_pBuffer.get() + write, data, part);
        if (part < len) {
            data += part;
            len -= part;
            wrapAndLatchFull();
        } else {
            m_write = write + part;
            len = 0;
        }
    }
}

void FlexRingBuffer::peek(uint8_t** data, unsigned& len)
{
    const unsigned read = m_read;
    len = std::min(len, available(read));
    *data = m_pBuffer.get() + read;
    // A wrap on the writer's thread moves the reader too; never undo that.
    unsigned expected = read;
    if (len > 0 && !m_read.compare_exchange_strong(expected, read + len))
        len = 0;
}

unsigned FlexRingBuffer::bytesAvailable() const
{
    return available(m_read);
}

void FlexRingBuffer::doWrapAround()
{
    // The writer first: a reader that sees the reader at 0 also sees the writer there.
    m_write = 0;
    m_read = 0;
}

// Read before the writer, so a wrap in between shows as nothing to read.
unsigned FlexRingBuffer::available(unsigned read) const
{
    const unsigned write = m_write;
    return write > read ? write - read : 0;
}

void FlexRingBuffer::wrapAndLatchFull()
{
    doWrapAround();
    m_full = true;
}

} // namespace Quarl
