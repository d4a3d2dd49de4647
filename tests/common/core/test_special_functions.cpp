#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "special_functions.h"

namespace {

TEST(SpecialFunctionsGammln, MatchesLogGammaAcrossRange)
{
    const double xs[] = {0.1, 0.5, 1.0, 1.5, 2.0, 5.0, 10.5, 125.0, 1.0e4};
    for (double x : xs) {
        const double want = std::lgamma(x);
        EXPECT_NEAR(gammln(x), want, 1e-9 * std::fmax(1.0, std::fabs(want))) << "x = " << x;
    }
}

struct BetaCase {
    double a, b, x, want;
};

// Closed forms: I_x(1, b) = 1 - (1 - x)^b, I_x(a, 1) = x^a, I_1/2(a, a) = 1/2,
// I_x(2, 2) = 3x^2 - 2x^3. The Lanczos log-gamma is good to about 2e-10.
TEST(SpecialFunctionsBetai, ClosedForms)
{
    const BetaCase cases[] = {
        {1.0, 250.0, 0.01, 1.0 - std::pow(0.99, 250.0)},
        {1.0, 3.0, 0.7, 1.0 - std::pow(0.3, 3.0)},
        {4.5, 1.0, 0.2, std::pow(0.2, 4.5)},
        {0.3, 1.0, 0.9, std::pow(0.9, 0.3)},
        {7.0, 7.0, 0.5, 0.5},
        {0.5, 0.5, 0.5, 0.5},
        {2.0, 2.0, 0.25, 3 * 0.0625 - 2 * 0.015625},
        {2.0, 2.0, 0.9, 3 * 0.81 - 2 * 0.729},
    };
    for (const BetaCase& c : cases)
        EXPECT_NEAR(betai(c.a, c.b, c.x), c.want, 1e-9) << "a=" << c.a << " b=" << c.b << " x=" << c.x;
}

TEST(SpecialFunctionsBetai, ReflectionAndBounds)
{
    const double a = 3.7, b = 12.2;
    for (double x : {0.05, 0.2, 0.5, 0.8})
        EXPECT_NEAR(betai(a, b, x), 1.0 - betai(b, a, 1.0 - x), 1e-13) << x;
    EXPECT_EQ(betai(a, b, 0.0), 0.0);
    EXPECT_EQ(betai(a, b, 1.0), 1.0);
    // Outside [0, 1] the function stays at its end values.
    EXPECT_EQ(betai(a, b, -0.5), 0.0);
    EXPECT_EQ(betai(a, b, 1.5), 1.0);
}

TEST(SpecialFunctionsInvbetai, UpperLimitAfterZeroSuccesses)
{
    for (double n : {1.0, 10.0, 250.0}) {
        const double want = 1.0 - std::pow(0.05, 1.0 / n);
        EXPECT_NEAR(invbetai(0.95, 1.0, n), want, 1e-9 * want) << "N = " << n;
    }
}

TEST(SpecialFunctionsInvbetai, InvertsBetai)
{
    struct Case {
        double p, a, b;
    };
    // Both start-value branches (a, b >= 1 and not), both tails, skewed shapes.
    const Case cases[] = {
        {0.95, 1.0, 250.0}, {0.05, 2.0, 3.0},  {0.5, 0.5, 0.5},   {0.3, 5.0, 0.7},
        {0.99, 30.0, 40.0}, {0.01, 0.3, 8.0}, {0.999, 1.0, 1.0}, {0.2, 150.0, 2.0},
    };
    for (const Case& c : cases) {
        const double x = invbetai(c.p, c.a, c.b);
        ASSERT_GE(x, 0.0);
        ASSERT_LE(x, 1.0);
        EXPECT_NEAR(betai(c.a, c.b, x), c.p, 1e-8) << "p=" << c.p << " a=" << c.a << " b=" << c.b;
    }
}

TEST(SpecialFunctionsInvbetai, EndsAndDegenerateShapes)
{
    const double ps_low[] = {-1.0, -1e-300, 0.0};
    const double ps_high[] = {1.0, 1.0 + 1e-12, 7.0};
    for (double p : ps_low)
        EXPECT_EQ(invbetai(p, 1.0, 10.0), 0.0) << p;
    for (double p : ps_high)
        EXPECT_EQ(invbetai(p, 1.0, 10.0), 1.0) << p;
    // A grain without induced tracks: all mass at 1, not NaN.
    EXPECT_EQ(invbetai(0.95, 1.0, 0.0), 1.0);
    EXPECT_EQ(invbetai(0.95, 0.0, 5.0), 0.0);
}

} // namespace
