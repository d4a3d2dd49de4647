// The fission-track kernels run several cohorts at a time, with an AVX2
// build chosen at run time. Both builds must give the same bits (a run
// repeats exactly on any machine), and must agree with the same quantities
// worked one at a time from the standard library's logarithms, powers and
// exponentials.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "track_kernels.h"

namespace {

// The step's map from g to the ln-time and its inverse.
CohortStep stepOf(double lnTime0, double lnTimePerG, double lnDt)
{
    return {lnTime0, lnTimePerG, -lnTime0 / lnTimePerG, 1.0 / lnTimePerG, lnDt};
}

// Maps like those of a fanning law at a moderate temperature over 0.5 Myr,
// and at a hot one over a short step whose own time dominates.
const CohortStep kSteps[] = {stepOf(-40.0, 6.5, 33.39), stepOf(-52.0, 4.2, 29.0)};

std::vector<double> cohortStates(int n)
{
    std::vector<double> g(n + kCohortScratch);
    for (int i = 0; i < n; ++i) g[i] = 9.0 + 0.37 * i - 0.004 * i * i;
    return g;
}

double directStep(const CohortStep& s, double g)
{
    const double lnTime = std::log(std::exp(s.lnTime0 + s.lnTimePerG * g) + std::exp(double(s.lnDt)));
    return s.gPerLnTime * lnTime + s.g0;
}

TEST(TrackKernels, AgreesWithTheStepWorkedInDoublePrecision)
{
    for (const CohortStep& step : kSteps)
        for (int n : {1, 7, 8, 9, 31, 32, 33, 70}) {
            std::vector<double> g = cohortStates(n);
            const std::vector<double> before = g;
            ActiveTrackKernels().advanceCohorts(step, g.data(), n);
            for (int i = 0; i < n; ++i) {
                const double expected = directStep(step, before[i]);
                // The ln-time to 1e-7 (the single-precision table of what the
                // step adds), mapped to g by 1/6.5 or 1/4.2.
                EXPECT_NEAR(g[i], expected, 5e-8) << "cohort " << i << " of " << n;
            }
        }
}

TEST(TrackKernels, BothBuildsGiveTheSameBits)
{
    const TrackKernels* avx2Build = Avx2TrackKernels();
    if (avx2Build == nullptr) GTEST_SKIP() << "this processor has no AVX2";
    for (const CohortStep& step : kSteps)
        for (int n : {1, 5, 8, 13, 32, 45, 160}) {
            std::vector<double> baseline = cohortStates(n), avx2 = cohortStates(n);
            for (int repeat = 0; repeat < 20; ++repeat) {
                BaselineTrackKernels().advanceCohorts(step, baseline.data(), n);
                avx2Build->advanceCohorts(step, avx2.data(), n);
            }
            for (int i = 0; i < n; ++i) EXPECT_EQ(baseline[i], avx2[i]) << "cohort " << i << " of " << n;
        }
}

TEST(TrackKernels, CohortsDoNotDependOnTheirNeighbours)
{
    // The same cohort gives the same state whether it is alone, first, in the
    // middle of a vector or in the padded last one.
    const CohortStep& step = kSteps[0];
    std::vector<double> many = cohortStates(45);
    const double cohort = many[20];
    ActiveTrackKernels().advanceCohorts(step, many.data(), 45);
    std::vector<double> alone(1 + kCohortScratch, 0.0);
    alone[0] = cohort;
    ActiveTrackKernels().advanceCohorts(step, alone.data(), 1);
    EXPECT_EQ(alone[0], many[20]);
}

TEST(TrackKernels, AFarShorterStepLeavesTheStateAlmostUnchanged)
{
    // The step's time far below the equivalent time (a gap past the table):
    // the state moves by no more than the rounding of its maps.
    const CohortStep step = stepOf(-40.0, 6.5, -10.0);
    std::vector<double> g = cohortStates(9);
    const std::vector<double> before = g;
    ActiveTrackKernels().advanceCohorts(step, g.data(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(g[i], before[i], 1e-13) << "cohort " << i;
}

TEST(TrackKernels, AStepFarShorterThanTheEquivalentTimeAddsNothingToIt)
{
    // The model skips the cohorts whose ln-time exceeds the step's by
    // kLogAddCut or more: the step must add nothing to their ln-time, so
    // that the kernel would only map them to it and back.
    const CohortStep law = stepOf(-40.0, 6.5, 0.0);
    for (double lnTime : {1.0, 16.0, 16.4, 21.7, 31.9, 32.0, 47.3})
        for (double gap : {double(kLogAddCut), 24.5, 30.0, 60.0}) {
            std::vector<double> g(1 + kCohortScratch, (lnTime + 40.0) / 6.5);
            const double mapped = law.lnTime0 + law.lnTimePerG * g[0];
            CohortStep step = law;
            step.lnDt = mapped - gap;
            ActiveTrackKernels().advanceCohorts(step, g.data(), 1);
            EXPECT_EQ(g[0], step.g0 + step.gPerLnTime * mapped) << "ln-time " << lnTime << ", gap " << gap;
        }
}

// ---- Reduced lengths and exponentials --------------------------------------------

// The cohorts followed by the scratch the kernels may read.
std::vector<double> withScratch(const std::vector<float>& g)
{
    std::vector<double> states(g.begin(), g.end());
    states.resize(g.size() + kCohortScratch, 0.0);
    return states;
}

struct TransformCase {
    LengthTransform law;
    std::vector<float> g;  // through the law's edges
};

// The laws' own constants: Ketcham et al. (1999) and (2007) in the apatite's
// frame, Laslett et al. (1987), Guenthner et al. (2013), Tagami et al. (1998),
// Yamada et al. (2007).
const TransformCase kTransforms[] = {
        {{TRANSFORM_BOXCOX, -0.12327, -11.988, true, 0.83, 0.17}, {-30.0f, -8.2f, -3.0f, -1.0f, -0.1f, 0.0f, 0.3f, 1.0f}},
        {{TRANSFORM_INV_POWER, 0.04672, 0.0, true, 0.84, 0.2}, {-1.0f, 0.0f, 1e-30f, 1e-3f, 0.2f, 0.6f, 0.9f, 1.2f, 2.0f}},
        {{TRANSFORM_INV_POWER, 0.04672, 0.0, true, 0.0, 1.0}, {0.0f, 0.05f, 0.5f, 0.8f, 1.0f, 1.5f}},
        {{TRANSFORM_BOXCOX, 0.35, 2.7, false, 0.0, 1.0}, {-3.5f, -2.857f, -2.0f, -0.5f, 0.0f, 0.4f, 2.0f}},
        {{TRANSFORM_NEG_INV_POWER, -0.057206897, 0.0, false, 0.0, 1.0}, {-2.0f, -1.0f, -0.5f, -1e-3f, 0.0f, 0.5f}},
        {{TRANSFORM_LOG, 0.0, 0.0, false, 0.0, 1.0}, {-20.0f, -3.0f, -0.7f, -1e-6f, 0.0f, 0.3f}},
        {{TRANSFORM_LOGLOG, 0.0, 0.0, false, 0.0, 1.0}, {-9.0f, -2.0f, 0.0f, 1.0f, 3.0f, 7.0f}},
};

TEST(TrackKernels, ReducedLengthsAgreeWithTheLawsWorkedDirectly)
{
    for (const TransformCase& c : kTransforms) {
        const int n = static_cast<int>(c.g.size());
        const std::vector<double> g = withScratch(c.g);
        std::vector<double> r(n + 1, -1.0);
        ActiveTrackKernels().reducedLengths(c.law, g.data(), r.data(), n);
        for (int i = 0; i < n; ++i) {
            const double expected = CohortReducedLength(c.law, c.g[i]);
            // Single precision: some six digits.
            EXPECT_NEAR(r[i], expected, 1e-7 + 2e-6 * expected) << "transform " << c.law.transform << " g " << c.g[i];
        }
        EXPECT_EQ(r[n], -1.0) << "nothing is written past the last cohort";
    }
}

TEST(TrackKernels, ExponentialsAgreeWithTheStandardLibrary)
{
    const std::vector<double> x = {-745.0, -700.5, -699.9, -300.0, -50.0, -1.0, -1e-300, 0.0,
                                   1e-12, 0.3465, 0.5, 1.0, 2.5, 10.0, 100.0, 700.0, 709.0};
    std::vector<double> y(x.size(), -1.0);
    ActiveTrackKernels().exponentials(x.data(), y.data(), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] < -700.0)
            EXPECT_EQ(y[i], 0.0) << "exp(" << x[i] << ") is held at 0";
        else
            EXPECT_NEAR(y[i], std::exp(x[i]), 4.0 * std::numeric_limits<double>::epsilon() * std::exp(x[i]))
                    << "exp(" << x[i] << ")";
    }
}

TEST(TrackKernels, LogarithmsAgreeWithTheStandardLibrary)
{
    // Steps' durations in seconds and temperatures in kelvin, and the edges
    // of the mantissa's reduction.
    const std::vector<double> x = {3.16e7, 1.0e10, 4.7e15, 1.4e17, 273.15, 283.15, 1273.0, 1.0,
                                   0.70710678, 0.70710679, 1.41421356, 1.41421357, 2.0, 0.5, 1e-300, 1e300};
    std::vector<double> y(x.size(), 0.0);
    ActiveTrackKernels().logarithms(x.data(), y.data(), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double expected = std::log(x[i]);
        EXPECT_NEAR(y[i], expected, 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(expected) + 1e-16)
                << "ln(" << x[i] << ")";
    }
}

TEST(TrackKernels, LengthsExponentialsAndLogarithmsGiveTheSameBitsInBothBuilds)
{
    const TrackKernels* avx2Build = Avx2TrackKernels();
    if (avx2Build == nullptr) GTEST_SKIP() << "this processor has no AVX2";
    for (const TransformCase& c : kTransforms) {
        const int n = static_cast<int>(c.g.size());
        const std::vector<double> g = withScratch(c.g);
        std::vector<double> baseline(n), avx2(n);
        BaselineTrackKernels().reducedLengths(c.law, g.data(), baseline.data(), n);
        avx2Build->reducedLengths(c.law, g.data(), avx2.data(), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(baseline[i], avx2[i]) << "transform " << c.law.transform << " g " << c.g[i];
    }
    std::vector<double> x;
    for (int i = 0; i < 37; ++i) x.push_back(-40.0 + 1.37 * i);
    std::vector<double> baseline(x.size()), avx2(x.size());
    BaselineTrackKernels().exponentials(x.data(), baseline.data(), static_cast<int>(x.size()));
    avx2Build->exponentials(x.data(), avx2.data(), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(baseline[i], avx2[i]) << "exp(" << x[i] << ")";
    for (double& v : x) v = std::exp(v);
    BaselineTrackKernels().logarithms(x.data(), baseline.data(), static_cast<int>(x.size()));
    avx2Build->logarithms(x.data(), avx2.data(), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(baseline[i], avx2[i]) << "ln(" << x[i] << ")";
}

// ---- Gaussians over the length bins -----------------------------------------------

// A unit-height Gaussian of the given centre and width (in bins) over the
// bins first..last, as the kernel takes it.
BinnedGaussian gaussianOver(int first, int last, double centre, double width)
{
    const double z0 = (first - centre) / width, h = 1.0 / width;
    return {first, last, std::exp(-0.5 * z0 * z0), std::exp(-z0 * h - 0.5 * h * h), std::exp(-h * h)};
}

TEST(TrackKernels, GaussiansAddTheirValueToEveryBinTheyReach)
{
    struct Case {
        int first, last;
        double centre, width;
    };
    // One bin, fewer than a vector, exactly one, one more, a whole wide one,
    // and ones that end too near the array's end to rewrite eight bins whole.
    const Case cases[] = {{50, 50, 50.3, 7.0},   {10, 12, 11.0, 3.0},    {20, 23, 21.0, 0.9},
                          {100, 104, 103.0, 2.0}, {60, 140, 100.0, 10.0}, {1, 200, 120.0, 30.0},
                          {196, 201, 199.0, 2.0}, {150, 199, 180.0, 9.0}};
    for (const Case& c : cases) {
        std::vector<double> bins(202, 1.0);
        ActiveTrackKernels().addGaussian(gaussianOver(c.first, c.last, c.centre, c.width), bins.data(), 201);
        for (int b = 0; b < 202; ++b) {
            const double z = (b - c.centre) / c.width;
            const double expected = 1.0 + (b >= c.first && b <= c.last ? std::exp(-0.5 * z * z) : 0.0);
            // Recurrences over 200 bins drift by some hundred roundings.
            EXPECT_NEAR(bins[b], expected, 1e-12) << "bin " << b << " of " << c.first << ".." << c.last;
        }
    }
}

// ---- Planned Gaussians ----------------------------------------------------------------

constexpr LengthBins kBins = {0.1, 200};

struct PlannedCase {
    double mean, sd;
};
// Inside the bins, cut at either end, past them, and without a usable sd.
const PlannedCase kPlannedCases[] = {
        {12.0, 1.2},  {14.37, 0.81}, {9.95, 2.5},   {0.2, 0.3},    {19.9, 0.5},  {-3.0, 0.5},
        {40.0, 1.0},  {10.0, 0.02},  {5.55, 0.004}, {11.0, 0.0},   {11.0, -1.0}, {std::nan(""), 1.0},
        {11.0, std::numeric_limits<double>::infinity()}, {std::numeric_limits<double>::infinity(), 1.0}};

std::vector<BinnedGaussian> planned(const TrackKernels& kernels, int n)
{
    std::vector<double> mean, sd;
    for (int i = 0; i < n; ++i) {
        const PlannedCase& c = kPlannedCases[i % (sizeof kPlannedCases / sizeof kPlannedCases[0])];
        mean.push_back(c.mean);
        sd.push_back(c.sd);
    }
    std::vector<BinnedGaussian> plans(n);
    kernels.planGaussians(kBins, mean.data(), sd.data(), n, plans.data());
    return plans;
}

TEST(TrackKernels, PlannedGaussiansAreTheDensityAtEveryBinWithinFourDeviations)
{
    const int n = sizeof kPlannedCases / sizeof kPlannedCases[0];
    const std::vector<BinnedGaussian> plans = planned(ActiveTrackKernels(), n);
    for (int i = 0; i < n; ++i) {
        const PlannedCase& c = kPlannedCases[i];
        std::vector<double> bins(kBins.bins + 2, 0.0);
        if (plans[i].firstBin <= plans[i].lastBin) ActiveTrackKernels().addGaussian(plans[i], bins.data(), kBins.bins);
        for (int b = 1; b <= kBins.bins; ++b) {
            const double x = (b - 0.5) * kBins.width;
            // Bins whose centre lies within 4 sd, give or take the bin the cut falls in.
            const bool inside = c.sd > 0.0 && std::isfinite(c.sd) && std::fabs(x - c.mean) < 4.0 * c.sd - 0.5 * kBins.width;
            const bool outside = !(c.sd > 0.0 && std::isfinite(c.sd) && std::isfinite(c.mean)) ||
                                 std::fabs(x - c.mean) > 4.0 * c.sd + kBins.width;
            const double z = (x - c.mean) / c.sd;
            const double density = kBins.width / (c.sd * std::sqrt(2.0 * M_PI)) * std::exp(-0.5 * z * z);
            // The recurrence from bin to bin drifts by some hundred roundings.
            if (inside) {
                EXPECT_NEAR(bins[b], density, 1e-11 * density) << "case " << i << ", bin " << b;
            }
            if (outside) {
                EXPECT_EQ(bins[b], 0.0) << "case " << i << ", bin " << b;
            }
        }
        EXPECT_EQ(bins[0], 0.0);
        EXPECT_EQ(bins[kBins.bins + 1], 0.0) << "case " << i;
    }
}

TEST(TrackKernels, PlannedGaussiansGiveTheSameBitsInBothBuildsForAnyCount)
{
    const TrackKernels* avx2Build = Avx2TrackKernels();
    if (avx2Build == nullptr) GTEST_SKIP() << "this processor has no AVX2";
    for (int n : {1, 3, 4, 5, 14, 37}) {
        const std::vector<BinnedGaussian> baseline = planned(BaselineTrackKernels(), n), avx2 = planned(*avx2Build, n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(baseline[i].firstBin, avx2[i].firstBin) << i << " of " << n;
            EXPECT_EQ(baseline[i].lastBin, avx2[i].lastBin) << i << " of " << n;
            EXPECT_EQ(baseline[i].first, avx2[i].first) << i << " of " << n;
            EXPECT_EQ(baseline[i].ratio, avx2[i].ratio) << i << " of " << n;
            EXPECT_EQ(baseline[i].ratioStep, avx2[i].ratioStep) << i << " of " << n;
        }
    }
}

TEST(TrackKernels, GaussiansGiveTheSameBitsInBothBuilds)
{
    const TrackKernels* avx2Build = Avx2TrackKernels();
    if (avx2Build == nullptr) GTEST_SKIP() << "this processor has no AVX2";
    std::vector<double> baseline(202, 0.0), avx2(202, 0.0);
    for (int i = 0; i < 40; ++i) {
        const BinnedGaussian g = gaussianOver(30 + i, 70 + 3 * i, 50.0 + 2.1 * i, 4.0 + 0.3 * i);
        BaselineTrackKernels().addGaussian(g, baseline.data(), 201);
        avx2Build->addGaussian(g, avx2.data(), 201);
    }
    for (int b = 0; b < 202; ++b) EXPECT_EQ(baseline[b], avx2[b]) << "bin " << b;
}

}  // namespace
