// Tail quantiles in bounded memory: checked against the exact order
// statistics of known streams, long ones included.
#include "length_tail_sketch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Stream {
    std::string name;
    int length;
    std::function<float(int, std::mt19937&)> value;
};

// The 2.5 % rank of a stream as the sampler takes it, at least 1.
std::int64_t TailRank(std::int64_t n) { return std::max<std::int64_t>(1, n / 40); }

void ExpectWithinPrecision(float got, float exact, const std::string& what)
{
    EXPECT_LE(std::fabs(got - exact), LengthTailSketch::kRelativeError * exact) << what << ": exact " << exact;
}

TEST(LengthTailSketch, TailQuantilesAreWithinTheStatedPrecisionOfTheExactOnes)
{
    const std::vector<Stream> streams = {
        {"uniform densities", 100000, [](int, std::mt19937& g) { return std::uniform_real_distribution<float>(0.0f, 0.05f)(g); }},
        {"a chain that repeats until a move is accepted, 1.2 M long", 1200000,
         [](int k, std::mt19937& g) {
             static float held = 0.01f;
             if (k == 0 || std::uniform_real_distribution<double>(0, 1)(g) < 0.25)
                 held = 0.01f * std::exp(std::normal_distribution<float>(0.0f, 0.3f)(g));
             return held;
         }},
        {"values over ten decades, the whole range", 200000,
         [](int, std::mt19937& g) { return std::pow(10.0f, std::uniform_real_distribution<float>(-7.5f, 2.4f)(g)); }},
        {"a slow drift with new extremes to the end", 300000,
         [](int k, std::mt19937&) { return 0.02f + 1e-8f * k + 0.001f * std::sin(0.37f * k); }},
        {"heavy ties", 50000, [](int k, std::mt19937&) { return 0.001f * (1 + k % 7); }},
    };
    for (const Stream& s : streams) {
        std::mt19937 g(45);
        LengthTailSketch sketch;
        std::vector<float> seen;
        seen.reserve(s.length);
        for (int k = 0; k < s.length; k++) {
            seen.push_back(s.value(k, g));
            sketch.add(seen.back());
        }
        std::sort(seen.begin(), seen.end());
        const std::int64_t n = sketch.count();
        ASSERT_EQ(n, s.length) << s.name;
        for (std::int64_t rank : {std::int64_t(1), TailRank(n), n / 2}) {
            const std::string what = s.name + ", rank " + std::to_string(rank);
            ExpectWithinPrecision(sketch.rankFromBottom(rank), seen[rank - 1], what + " from the bottom");
            ExpectWithinPrecision(sketch.rankFromTop(rank), seen[n - rank], what + " from the top");
        }
    }
}

TEST(LengthTailSketch, ValuesOutsideTheRangeAreHeldToItsEnds)
{
    LengthTailSketch sketch;
    EXPECT_EQ(sketch.rankFromBottom(1), 0.0f) << "nothing offered yet";
    const float offered[] = {0.0f, -1.0f, LengthTailSketch::kSmallest / 2, 0.5f, 2 * LengthTailSketch::kLargest,
                             std::nanf("")};
    for (float x : offered) sketch.add(x);
    EXPECT_EQ(sketch.rankFromBottom(1), 0.0f);
    EXPECT_EQ(sketch.rankFromBottom(4), 0.0f) << "zero, negative, tiny and NaN count as 0";
    ExpectWithinPrecision(sketch.rankFromBottom(5), 0.5f, "inside the range");
    EXPECT_EQ(sketch.rankFromTop(1), LengthTailSketch::kLargest);
    EXPECT_EQ(sketch.rankFromTop(100), 0.0f) << "a rank beyond the count is held to the count";
    EXPECT_EQ(sketch.rankFromBottom(0), 0.0f) << "and below 1 to 1";
}

// Reading a quantile in the middle of a stream changes nothing that follows,
// and the same stream gives the same answers.
TEST(LengthTailSketch, ReadingMidwayAndRepeatingGiveTheSameAnswers)
{
    LengthTailSketch read, unread;
    std::mt19937 g(7);
    for (int k = 0; k < 20000; k++) {
        const float x = std::uniform_real_distribution<float>(0.0f, 1.0f)(g);
        read.add(x);
        read.add(x);  // repeats, as between accepted moves
        unread.add(x);
        unread.add(x);
        if (k % 999 == 0) read.rankFromBottom(TailRank(read.count()));
    }
    for (std::int64_t rank : {std::int64_t(1), std::int64_t(1000), std::int64_t(39999)})
        EXPECT_EQ(read.rankFromBottom(rank), unread.rankFromBottom(rank)) << rank;
}

}  // namespace
