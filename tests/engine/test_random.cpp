#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "numerics.h"
#include "random.h"

namespace {

struct Seeds {
    int x, y, z;
};

// ---------------------------------------------------------------------------
// UNIF and NORMAL

TEST(RandomUnif, FirstDrawsFromSeedsMatchTheRecurrence)
{
    // Worked out separately: each seed times its multiplier modulo its
    // modulus, then the sum of the three quotients rounded step by step to
    // single precision and reduced modulo 1. Draws 2 and 3 of the first
    // triple differ in the last bit when the sum is formed in double.
    struct Case {
        Seeds start;
        float u[3];
        Seeds after[3];
    };
    const Case cases[] = {
        {{20012, 7982, 563},
         {0.5109241008758545f, 0.5115654468536377f, 0.48061156272888184f},
         {{1655, 9089, 4741}, {10584, 17651, 17572}, {23993, 5272, 15586}}},
        {{1, 1, 1},
         {0.01693090610206127f, 0.8952541351318359f, 0.11149108409881592f},
         {{171, 172, 170}, {29241, 29584, 28900}, {5826, 27179, 674}}},
    };
    for (const Case& c : cases) {
        Seeds s = c.start;
        for (int k = 0; k < 3; k++) {
            float u = -1.0f;
            UNIF(&u, &s.x, &s.y, &s.z);
            EXPECT_EQ(u, c.u[k]) << "draw " << k << " from " << c.start.x;
            EXPECT_EQ(s.x, c.after[k].x);
            EXPECT_EQ(s.y, c.after[k].y);
            EXPECT_EQ(s.z, c.after[k].z);
        }
    }
}

TEST(RandomUnif, DrawsStayInsideClosedRange)
{
    Seeds s{20012, 7982, 563};
    for (int k = 0; k < 200000; k++) {
        float u;
        UNIF(&u, &s.x, &s.y, &s.z);
        ASSERT_GE(u, 1.0e-10f);
        ASSERT_LE(u, 1.0f);
        ASSERT_TRUE(std::isfinite(std::log(u)));
    }
}

TEST(RandomUnif, ZeroSeedsGetTheirModulusAndGiveTheFloor)
{
    // Seeds of 0 come out as the moduli, the quotients sum to exactly 3 and
    // the fractional part 0 is raised to the floor.
    Seeds s{0, 0, 0};
    float u;
    UNIF(&u, &s.x, &s.y, &s.z);
    EXPECT_EQ(u, 1.0e-10f);
    EXPECT_EQ(s.x, 30269);
    EXPECT_EQ(s.y, 30307);
    EXPECT_EQ(s.z, 30323);
}

TEST(RandomUnif, EqualSeedsGiveEqualSequences)
{
    Seeds a{123, 4567, 8910};
    Seeds b = a;
    for (int k = 0; k < 1000; k++) {
        float ua, ub;
        UNIF(&ua, &a.x, &a.y, &a.z);
        UNIF(&ub, &b.x, &b.y, &b.z);
        ASSERT_EQ(ua, ub) << k;
    }
}

TEST(RandomNormal, OneDeviateUsesExactlyTwoUniformSteps)
{
    Seeds viaNormal{20012, 7982, 563};
    Seeds viaUnif = viaNormal;
    for (int k = 0; k < 50; k++) {
        float z[2] = {0.0f, 99.0f};
        NORMAL(1, &viaNormal.x, &viaNormal.y, &viaNormal.z, z);
        float u1, u2;
        UNIF(&u1, &viaUnif.x, &viaUnif.y, &viaUnif.z);
        UNIF(&u2, &viaUnif.x, &viaUnif.y, &viaUnif.z);
        ASSERT_EQ(viaNormal.x, viaUnif.x);
        ASSERT_EQ(viaNormal.y, viaUnif.y);
        ASSERT_EQ(viaNormal.z, viaUnif.z);
        const double r = std::sqrt(-2.0 * std::log(u1));
        const double want = (u1 <= 0.5f) ? r * std::cos(2 * M_PI * u2) : r * std::sin(2 * M_PI * u2);
        EXPECT_NEAR(z[0], want, 1e-5) << k;
        EXPECT_EQ(z[1], 99.0f) << "wrote past the count";
    }
}

TEST(RandomNormal, FirstDeviateFromTheRunSeeds)
{
    // u1 = 0.51092410, u2 = 0.51156545: u1 > 0.5, so the sine branch.
    Seeds s{20012, 7982, 563};
    float z;
    NORMAL(1, &s.x, &s.y, &s.z, &z);
    EXPECT_NEAR(z, -0.0841413, 1e-6);
}

TEST(RandomNormal, CountFillsThatManyAndAdvancesTwoStepsEach)
{
    Seeds a{5, 6, 7};
    Seeds b = a;
    float z[4] = {0, 0, 0, 42.0f};
    NORMAL(3, &a.x, &a.y, &a.z, z);
    for (int k = 0; k < 3; k++) {
        float one;
        NORMAL(1, &b.x, &b.y, &b.z, &one);
        EXPECT_EQ(z[k], one) << k;
    }
    EXPECT_EQ(z[3], 42.0f);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

TEST(RandomNormal, MomentsOfStandardNormal)
{
    Seeds s{20012, 7982, 563};
    const int n = 20000;
    double sum = 0.0, sum2 = 0.0;
    for (int k = 0; k < n; k++) {
        float z;
        NORMAL(1, &s.x, &s.y, &s.z, &z);
        sum += z;
        sum2 += double(z) * z;
    }
    const double mean = sum / n;
    const double var = sum2 / n - mean * mean;
    EXPECT_NEAR(mean, 0.0, 3.0 / std::sqrt(double(n)));
    EXPECT_NEAR(var, 1.0, 3.0 * std::sqrt(2.0 / n));
}

// ---------------------------------------------------------------------------
// ran3 and bnldev

std::vector<double> draw_ran3(long* idum, int count)
{
    std::vector<double> v;
    for (int k = 0; k < count; k++)
        v.push_back(ran3(idum));
    return v;
}

TEST(RandomRan3, NegativeSeedRestartsTheSequence)
{
    long idum = -7;
    const std::vector<double> first = draw_ran3(&idum, 100);
    EXPECT_EQ(idum, 1);
    long again = -7;
    EXPECT_EQ(draw_ran3(&again, 100), first);
    long other = -8;
    EXPECT_NE(draw_ran3(&other, 100), first);
}

TEST(RandomRan3, PositiveSeedContinuesTheSharedTable)
{
    long idum = -31;
    const std::vector<double> whole = draw_ran3(&idum, 20);
    idum = -31;
    std::vector<double> split = draw_ran3(&idum, 10);
    // Another caller's positive seed carries on where the table stands.
    long another = 12345;
    const std::vector<double> rest = draw_ran3(&another, 10);
    split.insert(split.end(), rest.begin(), rest.end());
    EXPECT_EQ(split, whole);
    EXPECT_EQ(another, 12345);
}

TEST(RandomRan3, DrawsAreWholeBillionthsInUnitInterval)
{
    const long seeds[] = {-1, -161803398, -999999999, -1700000000L, LONG_MIN, LONG_MAX};
    for (long seed : seeds) {
        long idum = seed;
        for (int k = 0; k < 5000; k++) {
            const double u = ran3(&idum);
            ASSERT_GE(u, 0.0) << seed;
            ASSERT_LT(u, 1.0) << seed;
            const double units = u * 1e9;
            ASSERT_NEAR(units, std::round(units), 1e-5) << seed;
        }
    }
}

TEST(RandomBnldev, MomentsMatchTheBinomial)
{
    struct Case {
        float p;
        int n;
    };
    // Direct method, Poisson-type method, rejection, and rejection on 1 - p.
    const Case cases[] = {{0.3f, 10}, {0.01f, 50}, {0.4f, 200}, {0.85f, 120}};
    const int draws = 20000;
    long idum = -2024;
    for (const Case& c : cases) {
        double sum = 0.0, sum2 = 0.0;
        for (int k = 0; k < draws; k++) {
            const float x = bnldev(c.p, c.n, &idum);
            ASSERT_EQ(x, std::floor(x));
            ASSERT_GE(x, 0.0f);
            ASSERT_LE(x, float(c.n));
            sum += x;
            sum2 += double(x) * x;
        }
        const double p = c.p, n = c.n, pq = p * (1.0 - p);
        const double mu = n * p, sigma2 = n * pq;
        const double mu4 = n * pq * (1.0 + 3.0 * (n - 2.0) * pq);
        const double mean = sum / draws;
        const double var = sum2 / draws - mean * mean;
        EXPECT_NEAR(mean, mu, 3.0 * std::sqrt(sigma2 / draws)) << "p=" << c.p << " n=" << c.n;
        EXPECT_NEAR(var, sigma2, 3.0 * std::sqrt((mu4 - sigma2 * sigma2) / draws)) << "p=" << c.p << " n=" << c.n;
    }
}

TEST(RandomBnldev, CertainAndImpossibleTrials)
{
    long idum = -5;
    for (int n : {0, 10, 40, 300}) {
        EXPECT_EQ(bnldev(0.0f, n, &idum), 0.0f) << n;
        EXPECT_EQ(bnldev(1.0f, n, &idum), float(n)) << n;
    }
}

// ---------------------------------------------------------------------------
// Random and Normal

TEST(RandomStreams, DefaultStreamAndSecondStreamStartValues)
{
    // MRG32k3a from the seed 12345 in all six words; the second stream starts
    // 2^127 steps later.
    ResetRandom();
    EXPECT_NEAR(Random(), 0.12701112204657714, 1e-15);
    EXPECT_NEAR(Random(), 0.3185275653967945, 1e-15);
    EXPECT_NEAR(Random(), 0.3091860155832701, 1e-15);
    ASSERT_EQ(SelectStream(1), 1);
    EXPECT_NEAR(Random(), 0.7595818622487195, 1e-15);
    EXPECT_NEAR(Random(), 0.9783105732613707, 1e-15);
    // Back on stream 0 the sequence carries on where it was.
    ASSERT_EQ(SelectStream(0), 1);
    const double fourth = Random();
    ResetRandom();
    for (int k = 0; k < 3; k++)
        Random();
    EXPECT_EQ(Random(), fourth);
}

TEST(RandomStreams, OutOfRangeStreamIsRefused)
{
    ResetRandom();
    const double first = Random();
    ResetRandom();
    EXPECT_EQ(SelectStream(-1), 0);
    EXPECT_EQ(SelectStream(RANDOM_STREAMS), 0);
    EXPECT_EQ(Random(), first);
    EXPECT_EQ(SelectStream(RANDOM_STREAMS - 1), 1);
    const double last = Random();
    EXPECT_GT(last, 0.0);
    EXPECT_LT(last, 1.0);
    ResetRandom();
}

TEST(RandomNormalDeviate, InvertsTheDistributionFunctionAtEachDraw)
{
    ResetRandom();
    std::vector<double> u;
    for (int k = 0; k < 5000; k++)
        u.push_back(Random());
    ResetRandom();
    for (int k = 0; k < 5000; k++) {
        const double z = Normal(0.0, 1.0);
        ASSERT_NEAR(normcdfK(z), u[k], 1e-8 * std::fmin(u[k], 1.0 - u[k]) + 1e-15) << k;
    }
    ResetRandom();
    EXPECT_NEAR(Normal(0.0, 1.0), -1.140634043722238, 1e-13);
    ResetRandom();
    EXPECT_NEAR(Normal(3.0, 2.0), 3.0 + 2.0 * -1.140634043722238, 1e-12);
    ResetRandom();
}

TEST(RandomNormalDeviate, MeanAndSpread)
{
    ResetRandom();
    const int n = 20000;
    double sum = 0.0, sum2 = 0.0;
    for (int k = 0; k < n; k++) {
        const double d = Normal(0.0, 0.017);
        sum += d;
        sum2 += d * d;
    }
    const double mean = sum / n;
    const double var = sum2 / n - mean * mean;
    const double s2 = 0.017 * 0.017;
    EXPECT_NEAR(mean, 0.0, 3.0 * 0.017 / std::sqrt(double(n)));
    EXPECT_NEAR(var, s2, 3.0 * s2 * std::sqrt(2.0 / n));
    ResetRandom();
}

} // namespace
