// Damage-dependent Ea and Do tables of the Willett model and their look-ups.
#include "hediff_models.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Row {
    int p;
    double R, Ea, Do;
};
// The published rows, at their printed precision.
const Row kRows[] = {
    {1, 1, 122.2932366686, 9.7330000023},
    {100, 7.602892772, 122.2932367424, 9.7330000172},
    {300, 457.8615235, 122.2932417791, 9.7330010359},
    {500, 27573.3436, 122.2937892733, 9.7331097918},
    {600, 213976.9902, 122.4093541990, 9.7555625388},
    {650, 596081.8461, 124.5893908454, 10.1785750208},
    {700, 1660522.315, 142.7153889320, 13.5468716828},
    {726, 2828869.435, 152.1911789199, 14.6611767635},
    {750, 4625764.696, 155.2509975643, 14.0534193238},
    {800, 12886125.54, 156.2416818049, 11.2607950699},
    {850, 35897249.96, 156.2890551412, 8.2007049721},
    {900, 1e8, 156.2912532067, 5.1277995262},
};

TEST(HeArbelTable, ReproducesThePublishedRows)
{
    for (const Row& r : kRows) {
        double R, Ea, Do;
        ArbelTableRow(r.p, &R, &Ea, &Do);
        EXPECT_NEAR(R, r.R, 0.6e-9 * r.R + 1e-12) << r.p;
        EXPECT_NEAR(Ea, r.Ea, 0.6e-10) << r.p;
        EXPECT_NEAR(Do, r.Do, 0.6e-10) << r.p;
    }
}

TEST(HeArbelTable, EaStrictlyIncreasesAndDoPeaksAtRow726)
{
    double R0, Ea0, Do0, Rmax = 0, peakDo = -1;
    int peak = 0;
    ArbelTableRow(1, &R0, &Ea0, &Do0);
    for (int p = 2; p <= 900; p++) {
        double R, Ea, Do;
        ArbelTableRow(p, &R, &Ea, &Do);
        EXPECT_GT(Ea, Ea0) << p;
        EXPECT_GT(R, R0) << p;
        if (Do > peakDo) {
            peakDo = Do;
            peak = p;
        }
        R0 = R;
        Ea0 = Ea;
        Rmax = R;
    }
    EXPECT_EQ(peak, 726);
    EXPECT_DOUBLE_EQ(Rmax, 1e8);
}

TEST(HeArbelLookup, ModesAtTabulatedPointsAndRoundTrips)
{
    EXPECT_EQ(ArbelEaDo(0.0, 0), 0.0);
    EXPECT_NEAR(ArbelEaDo(1.0, 1), 122.2932366686, 1e-9);
    EXPECT_NEAR(ArbelEaDo(1e8, 1), 156.2912532067, 1e-9);
    for (const Row& r : kRows) {
        double R, Ea, Do;
        ArbelTableRow(r.p, &R, &Ea, &Do);
        EXPECT_NEAR(ArbelEaDo(R, 1), Ea, 1e-9) << r.p;
        EXPECT_NEAR(ArbelEaDo(R, 2), Do, 1e-9) << r.p;
        EXPECT_NEAR(ArbelEaDo(Ea, -1), R, 1e-6 * R) << r.p;
    }
    // Between rows where Ea rises measurably, mode -1 inverts mode 1.
    for (double R : {3.0e5, 1.0e6, 2.0e6, 5.0e6}) {
        EXPECT_NEAR(ArbelEaDo(ArbelEaDo(R, 1), -1), R, 0.01 * R) << R;
    }
    EXPECT_EQ(ArbelEaDo(5.0, 7), 0.0);
}

TEST(HeArbelLookup, ArgumentsBeyondTheTableAreHeldToItsEnds)
{
    // The fully annealed activation energy lies a hair below the first row;
    // it must map to the undamaged end, not to an extrapolated huge damage.
    EXPECT_DOUBLE_EQ(ArbelEaDo(122.29323666837568, -1), 1.0);
    EXPECT_DOUBLE_EQ(ArbelEaDo(100.0, -1), 1.0);
    EXPECT_DOUBLE_EQ(ArbelEaDo(200.0, -1), 1e8);
    EXPECT_NEAR(ArbelEaDo(0.0, 1), 122.2932366686, 1e-9);
    EXPECT_NEAR(ArbelEaDo(1e10, 1), 156.2912532067, 1e-9);
    EXPECT_NEAR(ArbelEaDo(1e10, 2), 5.1277995262, 1e-9);
}

TEST(HeArbelLookup, DoPeaksNearTwoPointEightMillion)
{
    double best = -1, bestR = 0;
    for (double lnR = std::log(1e6); lnR < std::log(1e7); lnR += 0.001) {
        const double v = ArbelEaDo(std::exp(lnR), 2);
        if (v > best) {
            best = v;
            bestR = std::exp(lnR);
        }
    }
    EXPECT_NEAR(bestR, 2.83e6, 0.05e6);
}

}  // namespace
