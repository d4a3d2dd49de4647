#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "numerics.h"

namespace {

const double XS[] = {0.1, 1.0, 5.0, 20.0};

TEST(NumericsGammq, ExponentialCase)
{
    for (double x : XS)
        EXPECT_NEAR(gammq(1.0, x), std::exp(-x), 1e-12 * std::exp(-x) + 1e-15) << "x = " << x;
}

TEST(NumericsGammq, HalfIntegerIsComplementaryErrorFunction)
{
    for (double x : XS) {
        const double want = std::erfc(std::sqrt(x));
        EXPECT_NEAR(gammq(0.5, x), want, 1e-11 * want) << "x = " << x;
    }
}

TEST(NumericsGammq, ChiSquareWithSixDegreesOfFreedom)
{
    // Q(3, x) = e^-x (1 + x + x^2 / 2), on both sides of the switch at x = a + 1.
    for (double x : {0.5, 2.0, 3.9, 4.1, 9.0, 40.0}) {
        const double want = std::exp(-x) * (1.0 + x + 0.5 * x * x);
        EXPECT_NEAR(gammq(3.0, x), want, 1e-12 * want) << "x = " << x;
    }
}

TEST(NumericsGammq, SeriesAndFractionAgree)
{
    double p, q, glnp, glnq;
    gser(&p, 4.0, 4.5, &glnp);
    gcf(&q, 4.0, 4.5, &glnq);
    EXPECT_NEAR(p + q, 1.0, 1e-12);
    EXPECT_NEAR(glnp, std::log(6.0), 1e-9);
    EXPECT_EQ(glnp, glnq);
}

TEST(NumericsGammq, EdgeArguments)
{
    EXPECT_EQ(gammq(2.5, 0.0), 1.0);
    EXPECT_EQ(gammq(2.5, std::numeric_limits<double>::infinity()), 0.0);
    double p, gln;
    gser(&p, 2.5, 0.0, &gln);
    EXPECT_EQ(p, 0.0);
}

TEST(NumericsGammq, ManyDegreesOfFreedomStillConverge)
{
    // Near x = a the expansions need about sqrt(a) terms; a few thousand
    // grains must not end the program. Q(a, a) -> 1/2 - 1/(3 sqrt(2 pi a)).
    for (double a : {500.0, 20000.0}) {
        const double want = 0.5 - 1.0 / (3.0 * std::sqrt(2.0 * M_PI * a));
        EXPECT_NEAR(gammq(a, a), want, 1e-4) << "a = " << a;
        EXPECT_NEAR(gammq(a, a + 1.0 - 1e-9), gammq(a, a + 1.0 + 1e-9), 1e-9) << "a = " << a;
    }
}

struct BadGammaArgs {
    double a, x;
};

class NumericsGammqInvalid : public ::testing::TestWithParam<BadGammaArgs> {};

// A library routine never ends the program: arguments outside the domain
// (a grain set whose chi-square cannot be had) come back as NaN.
TEST_P(NumericsGammqInvalid, InvalidArgumentsGiveNaN)
{
    const BadGammaArgs args = GetParam();
    EXPECT_TRUE(std::isnan(gammq(args.a, args.x)));
}

INSTANTIATE_TEST_SUITE_P(NumericsInvalidArguments, NumericsGammqInvalid,
                         ::testing::Values(BadGammaArgs{0.0, 1.0}, BadGammaArgs{-1.0, 1.0},
                                           BadGammaArgs{1.0, -1e-12},
                                           BadGammaArgs{std::numeric_limits<double>::quiet_NaN(), 1.0},
                                           BadGammaArgs{1.0, std::numeric_limits<double>::quiet_NaN()}));

TEST(NumericsNormcdfK, KnownValuesAndSymmetry)
{
    struct Case {
        double x, want;
    };
    const Case cases[] = {{0.0, 0.5},
                          {1.0, 0.8413447460685429},
                          {1.959963984540054, 0.975},
                          {-2.0, 0.022750131948179195},
                          {-4.0, 3.167124183311998e-05}};
    // sqrt(2) is taken to ten digits, which costs about x^2 * 3e-10 relative.
    for (const Case& c : cases)
        EXPECT_NEAR(normcdfK(c.x), c.want, 1e-8 * c.want) << c.x;
    for (double x : {0.3, 1.7, 4.2})
        EXPECT_NEAR(normcdfK(x) + normcdfK(-x), 1.0, 1e-15) << x;
}

// The table against the direct ln(exp a + exp b): both orders, differences
// from 0 across every piece to past the table's end, at small and large
// magnitudes; infinities and NaN pass through.
TEST(NumericsLogAddExp, MatchesTheDirectSumWithin1em9)
{
    for (double base : {-700.0, -35.0, 0.0, 12.5, 40.0, 700.0}) {
        for (double d = 0.0; d < 45.0; d += 0.0137) {
            const double a = base, b = base - d;
            const double direct = base + std::log1p(std::exp(-d));
            EXPECT_NEAR(LogAddExp(a, b), direct, 1e-9) << base << " " << d;
            EXPECT_EQ(LogAddExp(a, b), LogAddExp(b, a)) << base << " " << d;
        }
    }
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(LogAddExp(inf, 3.0), inf);
    EXPECT_EQ(LogAddExp(-inf, 3.0), 3.0);
    EXPECT_TRUE(std::isnan(LogAddExp(std::nan(""), 3.0)));
    EXPECT_TRUE(std::isnan(LogAddExp(3.0, std::nan(""))));
}

} // namespace
