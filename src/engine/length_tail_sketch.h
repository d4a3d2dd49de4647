#pragma once
// Tail quantiles of one predicted length-density bin over a chain's kept
// samples, in memory that does not grow with the chain's length.
//
// Keeping the exact 2.5 % tails needs 2.5 % of every kept value, which grew
// to tens of megabytes and a tenth of a long run's time. Instead the values
// are counted in buckets a fixed fraction of their size wide: the bucket of
// a positive float is its exponent and its leading kMantissaBits mantissa
// bits, so a bucket spans at most 2^-kMantissaBits of its lower edge, and a
// quantile is reported as its bucket's midpoint.
//
// Precision: for a quantile whose exact value q lies in [kSmallest, kLargest)
// the reported value is within kRelativeError * q of q. Values below
// kSmallest (zero and negatives included) count as 0 and are reported as 0,
// values at or above kLargest as kLargest. The predicted densities are
// fractions of the tracks per bin, well inside that range. Counting is
// exact and in arrival order, so a run repeats exactly. The counts, about
// 8.7 kB, are taken at the first change of value, so the bins of a set
// without tracks, only seeded, stay empty.
#include <cstdint>
#include <vector>

class LengthTailSketch {
public:
    static constexpr int kMantissaBits = 6;
    static constexpr int kLowestExponent = -26;  // kSmallest = 2^-26, about 1.5e-8
    static constexpr int kHighestExponent = 8;   // kLargest = 2^8
    static const float kSmallest;
    static const float kLargest;
    static const double kRelativeError;          // 2^-(kMantissaBits + 1)

    LengthTailSketch();

    void add(float x);
    // Number of values offered.
    std::int64_t count() const { return total_; }
    // The rank-th smallest (rank counted from 1) and rank-th largest values
    // offered, within the stated precision; rank is held to 1..count().
    // 0 before anything has been offered.
    float rankFromBottom(std::int64_t rank) const;
    float rankFromTop(std::int64_t rank) const;

private:
    int bucketOf(float x) const;
    float valueOf(int bucket) const;
    void flush() const;
    float valueAtRank(std::int64_t rank) const;

    // A chain repeats its predictions until a proposal is accepted: the
    // last bucket and its run of repeats are kept here, so a repeat does not
    // touch the counts (a kept sample offers 201 values, each to a table of
    // its own, and visiting them all each time missed the cache).
    mutable int lastBucket_ = -1;
    mutable std::uint32_t pending_ = 0;
    mutable std::vector<std::uint32_t> counts_;  // empty until the first flush
    std::int64_t total_ = 0;
};
