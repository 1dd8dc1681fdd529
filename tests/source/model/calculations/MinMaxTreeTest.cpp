#include "calculations/MinMaxTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace {

template <typename T>
MinMax<T> bruteForce(std::vector<T> const& samples, unsigned int first, unsigned int last)
{
    MinMax<T> result;
    for (unsigned int i = first; i <= last; ++i) {
        result.min = std::min(result.min, samples[i]);
        result.max = std::max(result.max, samples[i]);
    }
    return result;
}

template <typename T>
void checkAgainstBruteForce(unsigned int seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<T> value(-1000, 1000);
    MinMaxTree<T> tree;
    std::vector<T> samples;
    // Past several powers of two of the capacity, with queries between appends.
    for (unsigned int length : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 64u, 100u, 513u, 4097u, 20000u}) {
        while (samples.size() < length) {
            samples.push_back(value(random));
            tree.append(samples.back());
        }
        ASSERT_EQ(tree.count(), length);
        for (int query = 0; query < 300; ++query) {
            std::uniform_int_distribution<unsigned int> index(0, length - 1);
            unsigned int first = index(random);
            unsigned int last = index(random);
            if (first > last)
                std::swap(first, last);
            MinMax<T> const expected = bruteForce(samples, first, last);
            MinMax<T> const actual = tree.getMinMaxInRange(first, last);
            ASSERT_EQ(actual.min, expected.min) << first << ".." << last << " of " << length;
            ASSERT_EQ(actual.max, expected.max) << first << ".." << last << " of " << length;
        }
    }
}

} // namespace

TEST(MinMaxTree, MatchesBruteForceOnRandomSeries)
{
    checkAgainstBruteForce<double>(1);
    checkAgainstBruteForce<double>(2);
    checkAgainstBruteForce<float>(3);
}

TEST(MinMaxTree, MonotonicSeriesKeepsAncestorsCurrent)
{
    // Every append widens the range, so each bubbles up to the root.
    MinMaxTree<double> rising;
    MinMaxTree<double> falling;
    for (int i = 0; i < 1000; ++i) {
        rising.append(i);
        falling.append(-i);
    }
    EXPECT_EQ(rising.getMinMaxInRange(0, 999).max, 999.0);
    EXPECT_EQ(rising.getMinMaxInRange(17, 500).min, 17.0);
    EXPECT_EQ(falling.getMinMaxInRange(0, 999).min, -999.0);
    EXPECT_EQ(falling.getMinMaxInRange(300, 301).max, -300.0);
}

TEST(MinMaxTree, EdgeCases)
{
    MinMaxTree<double> tree;
    MinMax<double> const empty = tree.getMinMaxInRange(0, 0);
    EXPECT_EQ(empty.min, 1.7976931348623157e308);
    EXPECT_EQ(empty.max, -1.7976931348623157e308);
    MinMax<float> const neutral;
    EXPECT_EQ(neutral.min, 3.4028234663852886e38f);

    tree.append(5);
    tree.append(3);
    tree.append(9);
    EXPECT_EQ(tree.getMinMaxInRange(0, 2).min, 3.0);
    EXPECT_EQ(tree.getMinMaxInRange(0, 2).max, 9.0);
    EXPECT_EQ(tree.getMinMaxInRange(1, 1).min, 3.0);
    EXPECT_EQ(tree.getMinMaxInRange(1, 1).max, 3.0);
    EXPECT_THROW(
        {
            try {
                tree.getMinMaxInRange(0, 3);
            } catch (std::range_error const& error) {
                EXPECT_STREQ(error.what(), "Index out of range");
                throw;
            }
        },
        std::range_error);
    // An empty range gives the neutral value rather than a stray sample.
    EXPECT_EQ(tree.getMinMaxInRange(2, 1).min, empty.min);
}

TEST(MinMaxTree, GrowsOnTheThirtySecondAppendAndClears)
{
    MinMaxTree<double> tree;
    EXPECT_EQ(tree.nodeCapacity(), 4u);
    EXPECT_EQ(tree.sampleCapacity(), 32u);
    for (int i = 0; i < 31; ++i)
        tree.append(i);
    EXPECT_EQ(tree.nodeCapacity(), 4u);
    tree.append(-7);
    EXPECT_EQ(tree.nodeCapacity(), 8u);
    EXPECT_EQ(tree.sampleCapacity(), 64u);
    EXPECT_EQ(tree.getMinMaxInRange(0, 31).min, -7.0);
    EXPECT_EQ(tree.getMinMaxInRange(0, 30).max, 30.0);

    // Bucket 0 in part (samples 10..15) and bucket 1 whole (16..31).
    EXPECT_EQ(tree.getMinMaxInRange(10, 31).min, -7.0);
    EXPECT_EQ(tree.getMinMaxInRange(10, 31).max, 30.0);
    EXPECT_EQ(tree.getMinMaxInRange(10, 30).min, 10.0);

    tree.clear();
    EXPECT_EQ(tree.count(), 0u);
    EXPECT_EQ(tree.nodeCapacity(), 4u);
    EXPECT_EQ(tree.sampleCapacity(), 32u);
    tree.append(2);
    EXPECT_EQ(tree.getMinMaxInRange(0, 0).max, 2.0);
}
