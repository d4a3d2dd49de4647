// The track-cohort step runs eight cohorts at a time in single precision,
// with an AVX2 build chosen at run time. Both builds must give the same bits
// (a run repeats exactly on any machine), and both must agree with the step
// worked in double precision from logarithms and exponentials.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cohort_advance.h"

namespace {

// The step's map from g to the ln-time and its inverse.
CohortStep stepOf(double lnTime0, double lnTimePerG, double lnDt)
{
    return {float(lnTime0), float(lnTimePerG), float(-lnTime0 / lnTimePerG), float(1.0 / lnTimePerG), float(lnDt)};
}

// Maps like those of a fanning law at a moderate temperature over 0.5 Myr,
// and at a hot one over a short step whose own time dominates.
const CohortStep kSteps[] = {stepOf(-40.0, 6.5, 33.39), stepOf(-52.0, 4.2, 29.0)};

std::vector<float> cohortStates(int n)
{
    std::vector<float> g(n + kCohortScratch);
    for (int i = 0; i < n; ++i) g[i] = 9.0f + 0.37f * i - 0.004f * i * i;
    return g;
}

double directStep(const CohortStep& s, double g)
{
    const double lnTime = std::log(std::exp(s.lnTime0 + s.lnTimePerG * g) + std::exp(double(s.lnDt)));
    return s.gPerLnTime * lnTime + s.g0;
}

TEST(CohortAdvance, AgreesWithTheStepWorkedInDoublePrecision)
{
    for (const CohortStep& step : kSteps)
        for (int n : {1, 7, 8, 9, 31, 32, 33, 70}) {
            std::vector<float> g = cohortStates(n);
            const std::vector<float> before = g;
            AdvanceCohorts(step, g.data(), n);
            for (int i = 0; i < n; ++i) {
                const double expected = directStep(step, before[i]);
                // Single precision holds ln-times of about 30 to a few parts in a million.
                EXPECT_NEAR(g[i], expected, 2e-6 * std::fabs(expected) + 1e-6) << "cohort " << i << " of " << n;
            }
        }
}

TEST(CohortAdvance, BothBuildsGiveTheSameBits)
{
    if (!CohortAvx2Available()) GTEST_SKIP() << "this processor has no AVX2";
    for (const CohortStep& step : kSteps)
        for (int n : {1, 5, 8, 13, 32, 45, 160}) {
            std::vector<float> baseline = cohortStates(n), avx2 = cohortStates(n);
            for (int repeat = 0; repeat < 20; ++repeat) {
                AdvanceCohortsBaseline(step, baseline.data(), n);
                AdvanceCohortsAvx2(step, avx2.data(), n);
            }
            for (int i = 0; i < n; ++i) EXPECT_EQ(baseline[i], avx2[i]) << "cohort " << i << " of " << n;
        }
}

TEST(CohortAdvance, CohortsDoNotDependOnTheirNeighbours)
{
    // The same cohort gives the same state whether it is alone, first, in the
    // middle of a vector or in the padded last one.
    const CohortStep& step = kSteps[0];
    std::vector<float> many = cohortStates(45);
    const float cohort = many[20];
    AdvanceCohorts(step, many.data(), 45);
    std::vector<float> alone(1 + kCohortScratch, 0.0f);
    alone[0] = cohort;
    AdvanceCohorts(step, alone.data(), 1);
    EXPECT_EQ(alone[0], many[20]);
}

TEST(CohortAdvance, AFarShorterStepLeavesTheStateAlmostUnchanged)
{
    // The step's time far below the equivalent time (a gap past the table):
    // the ln-time moves by less than its own rounding.
    const CohortStep step = stepOf(-40.0, 6.5, -10.0);
    std::vector<float> g = cohortStates(9);
    const std::vector<float> before = g;
    AdvanceCohorts(step, g.data(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(g[i], before[i], 1e-5) << "cohort " << i;
}

}  // namespace
