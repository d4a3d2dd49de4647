#include "length_tail_sketch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kShift = 23 - LengthTailSketch::kMantissaBits;
constexpr std::uint32_t kLowestKey = std::uint32_t(LengthTailSketch::kLowestExponent + 127)
                                     << LengthTailSketch::kMantissaBits;
constexpr int kSizedBuckets = (LengthTailSketch::kHighestExponent - LengthTailSketch::kLowestExponent)
                              << LengthTailSketch::kMantissaBits;
constexpr int kTopBucket = kSizedBuckets + 1;  // bucket 0 holds what is below kSmallest

std::uint32_t bitsOf(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace

const float LengthTailSketch::kSmallest = std::ldexp(1.0f, kLowestExponent);
const float LengthTailSketch::kLargest = std::ldexp(1.0f, kHighestExponent);
const double LengthTailSketch::kRelativeError = std::ldexp(1.0, -(kMantissaBits + 1));

LengthTailSketch::LengthTailSketch() = default;

int LengthTailSketch::bucketOf(float x) const
{
    if (!(x >= kSmallest)) return 0;  // NaN as well
    if (x >= kLargest) return kTopBucket;
    return static_cast<int>((bitsOf(x) >> kShift) - kLowestKey) + 1;
}

float LengthTailSketch::valueOf(int bucket) const
{
    if (bucket <= 0) return 0.0f;
    if (bucket >= kTopBucket) return kLargest;
    const std::uint32_t key = kLowestKey + std::uint32_t(bucket - 1);
    const double lower = floatOf(key << kShift), upper = floatOf((key + 1) << kShift);
    return static_cast<float>(0.5 * (lower + upper));  // exact: one bit finer than the bucket
}

void LengthTailSketch::add(float x)
{
    const int bucket = bucketOf(x);
    total_++;
    if (bucket == lastBucket_) {
        pending_++;
        return;
    }
    flush();
    lastBucket_ = bucket;
    pending_ = 1;
}

void LengthTailSketch::flush() const
{
    if (pending_ == 0) return;
    if (counts_.empty()) counts_.assign(kTopBucket + 1, 0);
    counts_[lastBucket_] += pending_;
    pending_ = 0;
}

float LengthTailSketch::valueAtRank(std::int64_t rank) const
{
    if (total_ <= 0) return 0.0f;
    flush();
    rank = std::clamp<std::int64_t>(rank, 1, total_);
    std::int64_t below = 0;
    for (int b = 0; b <= kTopBucket; b++) {
        below += counts_[b];
        if (below >= rank) return valueOf(b);
    }
    return kLargest;
}

float LengthTailSketch::rankFromBottom(std::int64_t rank) const { return valueAtRank(rank); }

float LengthTailSketch::rankFromTop(std::int64_t rank) const { return valueAtRank(total_ - rank + 1); }
