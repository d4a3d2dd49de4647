// The shared random stream and log densities of the mixture samplers.

#include <gtest/gtest.h>

#include <cmath>

#include "mix_random.h"

namespace {

// Puts the generator back in its start-up state: never seeded, no spare.
void reset_stream()
{
    mti = 625;
    iset = 0;
    gset = 0.0f;
}

TEST(MixRandomStream, FirstDrawsAfterStartUpMatchTheSeed4357Stream)
{
    reset_stream();
    EXPECT_DOUBLE_EQ(genrand(), 0.8173300600610666);
    EXPECT_DOUBLE_EQ(genrand(), 0.9990608997177323);
    EXPECT_DOUBLE_EQ(genrand(), 0.5103543726727361);
}

TEST(MixRandomStream, ReseedingRepeatsTheStreamAcrossBlockRefills)
{
    reset_stream();
    std::vector<double> first(1500);
    for (double& v : first)
        v = genrand();
    sgenrand(4357);
    for (size_t i = 0; i < first.size(); i++)
        ASSERT_EQ(genrand(), first[i]) << "draw " << i;
}

TEST(MixRandomStream, DrawsStayStrictlyInsideTheUnitInterval)
{
    reset_stream();
    double lo = 1.0, hi = 0.0;
    for (int i = 0; i < 200000; i++) {
        const double u = genrand();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_GT(lo, 0.0);
    EXPECT_LT(hi, 1.0);
    // The extreme tempered words map to the ends of the range, never onto them.
    EXPECT_LT((4294967295.0 + 1.0) * 2.328306436538694e-10, 1.0);
}

TEST(MixRandomGasdev, SecondDeviateIsTheStoredSpareAndDrawsNothing)
{
    reset_stream();
    const double a = gasdev();
    ASSERT_EQ(iset, 1);
    const int words_used = mti;
    const double b = gasdev();
    EXPECT_EQ(mti, words_used);
    EXPECT_EQ(iset, 0);
    EXPECT_EQ(b, static_cast<double>(gset));
    EXPECT_NE(a, b);
}

TEST(MixRandomGasdev, MomentsAreThoseOfAStandardNormal)
{
    reset_stream();
    const int N = 200000;
    double s = 0, s2 = 0;
    for (int i = 0; i < N; i++) {
        const double v = gasdev();
        s += v;
        s2 += v * v;
    }
    EXPECT_NEAR(s / N, 0.0, 0.01);
    EXPECT_NEAR(s2 / N, 1.0, 0.02);
}

struct GammaCase {
    double a, b;
};

class MixRandomGamma : public ::testing::TestWithParam<GammaCase> {};

// Covers the small-shape method (a <= 1, including a = 1) and both branches
// of the ratio-of-uniforms method (a <= 2.5 and a > 2.5).
TEST_P(MixRandomGamma, SampleMeanAndVarianceMatchShapeOverRate)
{
    reset_stream();
    const GammaCase c = GetParam();
    const int N = 100000;
    double s = 0, s2 = 0;
    for (int i = 0; i < N; i++) {
        const double v = rgamma(c.a, c.b);
        ASSERT_GT(v, 0.0);
        s += v;
        s2 += v * v;
    }
    const double mean = s / N;
    const double var = s2 / N - mean * mean;
    EXPECT_NEAR(mean, c.a / c.b, 0.02 * c.a / c.b + 0.002);
    EXPECT_NEAR(var, c.a / (c.b * c.b), 0.05 * c.a / (c.b * c.b) + 0.002);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MixRandomGamma,
                         ::testing::Values(GammaCase{0.3, 1.0}, GammaCase{1.0, 1.0}, GammaCase{1.7, 2.0},
                                           GammaCase{2.5, 0.5}, GammaCase{7.0, 3.0}, GammaCase{40.0, 10.0}));

TEST(MixRandomGammaGuard, NonPositiveShapeOrRateGivesZeroWithoutDrawing)
{
    reset_stream();
    genrand();
    const int before = mti;
    EXPECT_EQ(rgamma(0.0, 1.0), 0.0);
    EXPECT_EQ(rgamma(-1.0, 1.0), 0.0);
    EXPECT_EQ(rgamma(2.0, 0.0), 0.0);
    EXPECT_EQ(mti, before);
}

struct ClosedForm {
    const char* what;
    double got;
    double expected;
    double tol;
};

TEST(MixRandomDensities, ClosedFormsAndClamps)
{
    const double ln2 = std::log(2.0);
    const ClosedForm cases[] = {
        {"exponen(302)", exponen(302.0), std::exp(302.0), std::exp(302.0) * 1e-15},
        {"exponen(302.5)", exponen(302.5), 1e300, 0.0},
        {"exponen(-302)", exponen(-302.0), std::exp(-302.0), 1e-140},
        {"exponen(-302.5)", exponen(-302.5), 0.0, 0.0},
        {"gammaln(1)", gammaln(1.0), 0.0, 1e-10},
        {"gammaln(0.5)", gammaln(0.5), 0.5723649429247, 1e-9},
        {"gammaln(10)", gammaln(10.0), std::log(362880.0), 1e-9},
        {"betafn(1,1)", betafn(1.0, 1.0), 0.0, 1e-10},
        {"betafn(2,3)", betafn(2.0, 3.0), std::log(12.0), 1e-9},
        {"betapdf(0.5,2,2)", betapdf(0.5, 2.0, 2.0), std::log(1.5), 1e-9},
        {"betapdf(0.3,1,1)", betapdf(0.3, 1.0, 1.0), 0.0, 1e-10},
        {"norma(0,0,1)", norma(0.0, 0.0, 1.0), -0.918938533, 0.0},
        {"norma(1,3,4)", norma(1.0, 3.0, 4.0), -0.918938533 + 0.5 * std::log(4.0) - 8.0, 1e-12},
        {"norma1(1,3,4)", norma1(1.0, 3.0, 4.0), norma(1.0, 3.0, 4.0), 0.0},
        {"gammadens(1,2,2)", gammadens(1.0, 2.0, 2.0), 2 * ln2 - 2, 1e-9},
        {"gammadens1(1,2,2)", gammadens1(1.0, 2.0, 2.0), -2.0, 0.0},
        {"gammadens(3,1,0.5)", gammadens(3.0, 1.0, 0.5), std::log(0.5) - 1.5, 1e-9},
    };
    for (const ClosedForm& c : cases)
        EXPECT_NEAR(c.got, c.expected, c.tol) << c.what;
}

TEST(MixRandomDensities, NormalDensityIntegratesToOneWithTheTruncatedConstant)
{
    // The constant is 0.918938533, so the integral is 1 to about nine digits.
    double s = 0.0;
    const double h = 1e-3;
    for (double x = -10.0; x <= 10.0; x += h)
        s += std::exp(norma(x, 0.5, 2.0)) * h;
    EXPECT_NEAR(s, 1.0, 1e-6);
}

} // namespace
