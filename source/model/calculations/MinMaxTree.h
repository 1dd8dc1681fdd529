#pragma once

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <vector>

// Smallest and largest of a set of samples; the default is the neutral
// element of combine().
template <typename T>
struct MinMax
{
    T min = std::numeric_limits<T>::max();
    T max = -std::numeric_limits<T>::max();

    // True when the value widened the range. NaN never does.
    bool include(T value)
    {
        bool changed = false;
        if (value < min) {
            min = value;
            changed = true;
        }
        if (value > max) {
            max = value;
            changed = true;
        }
        return changed;
    }

    void combine(MinMax const& other)
    {
        if (other.min < min)
            min = other.min;
        if (other.max > max)
            max = other.max;
    }
};

// Minimum and maximum of any index range of a growing series in logarithmic
// time, so that a chart can draw one min-to-max stroke per pixel column.
//
// The nodes are numbered in order: the number of trailing zero bits of an
// index is its level, odd indices are leaves, and leaf 2b+1 holds bucket b,
// the 16 samples from 16b. Doubling the capacity keeps every index valid; the
// old root becomes the left child of the new one.
template <typename T>
class MinMaxTree
{
public:
    MinMaxTree() { clear(); }

    void append(T value)
    {
        if (m_count + 1 >= sampleCapacity())
            expand();
        m_samples[m_count] = value;
        bubbleUp(value, leafOf(m_count));
        ++m_count;
    }

    // Samples first..last inclusive; an empty range (first > last) gives the
    // neutral MinMax.
    MinMax<T> getMinMaxInRange(unsigned int first, unsigned int last) const
    {
        if (m_count == 0)
            return MinMax<T>();
        if (last >= m_count)
            throw std::range_error("Index out of range");
        if (first > last)
            return MinMax<T>();
        std::size_t low = leafOf(first);
        std::size_t high = leafOf(last);
        while (low != high) {
            low = parentOf(low);
            high = parentOf(high);
        }
        return query(low, first, last);
    }

    void clear()
    {
        m_count = 0;
        m_nodeCapacity = 4;
        m_nodes.assign(m_nodeCapacity, MinMax<T>());
        m_samples.assign(sampleCapacity(), T());
    }

    unsigned int count() const { return m_count; }
    std::size_t nodeCapacity() const { return m_nodeCapacity; }
    std::size_t sampleCapacity() const { return m_nodeCapacity / 2 * BUCKET_SIZE; }

private:
    static constexpr std::size_t BUCKET_SIZE = 16;

    static unsigned int levelOf(std::size_t node)
    {
        unsigned int level = 0;
        while ((node & 1u) == 0) {
            node >>= 1;
            ++level;
        }
        return level;
    }

    static std::size_t bit(unsigned int level) { return std::size_t(1) << level; }

    static std::size_t parentOf(std::size_t node)
    {
        unsigned int const level = levelOf(node);
        return (node & ~bit(level)) | bit(level + 1);
    }

    static std::size_t leftChildOf(std::size_t node)
    {
        unsigned int const level = levelOf(node);
        return (node & ~bit(level)) | bit(level - 1);
    }

    static std::size_t rightChildOf(std::size_t node) { return node | bit(levelOf(node) - 1); }

    static std::size_t leafOf(std::size_t sample) { return ((sample >> 4) << 1) | 1; }

    static std::size_t firstSampleOf(std::size_t node)
    {
        return ((node - bit(levelOf(node)) + 1) >> 1) * BUCKET_SIZE;
    }

    static std::size_t lastSampleOf(std::size_t node)
    {
        return ((node | (bit(levelOf(node) + 1) - 1)) * 8) | 15;
    }

    std::size_t root() const { return m_nodeCapacity / 2; }

    void bubbleUp(T value, std::size_t node)
    {
        for (;;) {
            bool const changed = m_nodes[node].include(value);
            // No ancestor can change once a node did not.
            if (node == root() || !changed)
                return;
            node = parentOf(node);
        }
    }

    void expand()
    {
        std::size_t const oldRoot = root();
        m_nodeCapacity *= 2;
        m_nodes.resize(m_nodeCapacity);
        m_samples.resize(sampleCapacity());
        MinMax<T> const old = m_nodes[oldRoot];
        bubbleUp(old.min, parentOf(oldRoot));
        bubbleUp(old.max, parentOf(oldRoot));
    }

    MinMax<T> query(std::size_t node, std::size_t first, std::size_t last) const
    {
        std::size_t const start = firstSampleOf(node);
        std::size_t const end = lastSampleOf(node);
        if (end < first || start > last)
            return MinMax<T>();
        if (start >= first && end <= last)
            return m_nodes[node];
        MinMax<T> result;
        if (levelOf(node) == 0) {
            std::size_t const to = end < last ? end : last;
            for (std::size_t i = start > first ? start : first; i <= to; ++i)
                result.include(m_samples[i]);
            return result;
        }
        result = query(leftChildOf(node), first, last);
        result.combine(query(rightChildOf(node), first, last));
        return result;
    }

    std::vector<MinMax<T>> m_nodes;
    std::vector<T> m_samples;
    unsigned int m_count = 0;
    std::size_t m_nodeCapacity = 4;
};
