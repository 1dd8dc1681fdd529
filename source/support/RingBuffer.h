#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace Quarl {

// Fixed ring of N slots for one producer and one consumer. One slot always
// stays empty to tell full from empty, so at most N - 1 items wait.
template <class T, std::size_t N>
class RingBuffer
{
public:
    // False, storing nothing, when the ring is full.
    bool push(T const& item)
    {
        const std::size_t write = m_write.load(std::memory_order_relaxed);
        const std::size_t next = (write + 1) % N;
        if (next == m_read.load(std::memory_order_acquire))
            return false;
        m_slots[write] = item;
        m_count.fetch_add(1, std::memory_order_relaxed);
        m_write.store(next, std::memory_order_release);
        return true;
    }

    // False when nothing waits.
    bool pop(T& item)
    {
        const std::size_t read = m_read.load(std::memory_order_relaxed);
        if (read == m_write.load(std::memory_order_acquire))
            return false;
        item = m_slots[read];
        m_slots[read] = T();
        m_count.fetch_sub(1, std::memory_order_relaxed);
        m_read.store((read + 1) % N, std::memory_order_release);
        return true;
    }

    bool isEmpty() const { return m_read.load(std::memory_order_acquire) == m_write.load(std::memory_order_acquire); }
    std::size_t count() const { return m_count.load(std::memory_order_relaxed); }
    static constexpr std::size_t capacity() { return N - 1; }

private:
    std::array<T, N> m_slots{};
    std::atomic<std::size_t> m_write{0};
    std::atomic<std::size_t> m_read{0};
    std::atomic<std::size_t> m_count{0};
};

} // namespace Quarl
