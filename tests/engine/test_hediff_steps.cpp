// One sub-step of each solution path on a prepared grid: the series step
// with its finite-difference fall-back and cylinder companion, and the
// finite-volume step with its inner-step control and zoned production.
#include "hediff.h"
#include "hediff_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kR = 60e-6;
constexpr int kSample = 13;

// A 50-interval sphere with its own eigenfunction tables.
class HeStepGrid : public ::testing::Test {
protected:
    double sin2[HE_SERIES_TERMS][52], sinr[HE_SERIES_TERMS][52];
    void SetUp() override
    {
        Nn = 50;
        dr = kR / Nn;
        pd = 2.0;
        ipd = 2;
        for (int j = 0; j <= Nn; j++) {
            rA[j] = j * dr;
            HeInitial[j] = HeA[j] = HeBC[j] = 0.0;
            splace[j] = 1.0f;
        }
        fill_he_series_table50(kR, sin2, sinr);
        he_series_reset();
    }
    void series(double D, double dt, double P, int broken = 0) { he_series_step(D, dt, P, kR, sin2, sinr, broken); }
};

TEST_F(HeStepGrid, ProductionWithoutDiffusionFillsTheInnerNodes)
{
    for (int j = 0; j <= Nn; j++) splace[j] = (j > 40) ? 0.6f : 1.0f;
    series(1e-30, 1.0, 5.0);  // the fall-back path (no term has decayed)
    for (int j = 0; j < Nn; j++) EXPECT_NEAR(HeA[j], 5.0 * splace[j], 1e-6) << j;
    EXPECT_EQ(HeA[Nn], 0.0) << "a profile falling towards the rim keeps its zero rim";

    for (int j = 0; j <= Nn; j++) {
        splace[j] = 1.0f;
        HeInitial[j] = 0.0;
    }
    he_series_reset();
    series(1e-30, 1.0, 5.0);
    EXPECT_EQ(HeA[Nn], HeA[Nn - 1]) << "a level profile: the rim follows its neighbour for the averages";
    EXPECT_EQ(HeInitial[Nn], 0.0) << "but the profile carried on keeps a zero rim";
}

TEST_F(HeStepGrid, FallBackAndSeriesAgreeAcrossTheSwitch)
{
    // Just below the switch (term 49 not yet decayed to 1e-4 of the first)
    // the step runs on finite differences, just above on the series; from
    // the same uniform profile both lose nearly the same share.
    const double a2 = kR * kR / (M_PI * M_PI);
    double e[HE_SERIES_TERMS];
    double mean[2];
    const double bases[2] = {3.7e-3, 4.0e-3};
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(he_series_terms(bases[i] * a2, 1.0, kR, e) > 47, i == 0);
        for (int j = 0; j <= Nn; j++) HeInitial[j] = (j < Nn) ? 1.0 : 0.0;
        series(bases[i] * a2, 1.0, 0.0);
        mean[i] = he_series_average(kR);
    }
    EXPECT_LT(mean[1], mean[0]) << "the longer step loses more";
    EXPECT_NEAR(mean[1], mean[0], 0.005);
}

TEST_F(HeStepGrid, HotStepsKeepOnlyWhatTheStepMakesNearSteadyState)
{
    // D dt pi^2/a^2 = 40: one term; retention near the steady state
    // a^2/(15 D) of the step's production.
    const double D = 40.0 * kR * kR / (M_PI * M_PI), dt = 1.0;
    for (int i = 0; i < 3; i++) series(D, dt, 1.0);
    const double retained = he_series_average(kR);
    EXPECT_NEAR(retained, kR * kR / (15.0 * D) / dt, 0.1 * kR * kR / (15.0 * D) / dt);
}

TEST_F(HeStepGrid, BrokenCrystalCarriesACylinderProfile)
{
    BrokenCrystal[kSample][0] = 1;
    const double D = 1e-3 * kR * kR, dt = 1.0;
    for (int i = 0; i < 5; i++) series(D, dt, 1.0, 1);
    EXPECT_GT(HeBC[0], 0.0);
    EXPECT_EQ(HeBC[Nn], 0.0);
    // Same production and diffusivity in cylinder geometry by hand.
    std::vector<double> w(Nn + 3, 0.0), r(Nn + 3);
    for (int j = 0; j <= Nn; j++) r[j + 1] = rA[j];
    for (int i = 0; i < 5; i++) FiniteDiff(w.data(), D, dt, r.data(), Nn + 1, 1.0, splace, 1.0, 1);
    for (int j = 0; j <= Nn; j++) EXPECT_DOUBLE_EQ(HeBC[j], w[j + 1]) << j;
    BrokenCrystal[kSample][0] = 0;
}

TEST_F(HeStepGrid, ProfileProductionIntegralIsTwiceTheFinalOneForAFlatProfile)
{
    const double running = he_series_production(kR, 3.0, 1, 0);
    const double final = he_series_production(kR, 3.0, 1, 1);
    EXPECT_NEAR(running, 2.0 * final, 1e-12);
    EXPECT_NEAR(he_series_production(kR, 3.0, 0, 0), final, 1e-12);
}

// ---- finite-volume step ----------------------------------------------------------

class HeFVGrid : public HeStepGrid {
protected:
    double dmean[HE_GRID_CAP];
    char* trace = nullptr;
    size_t traceSize = 0;
    void SetUp() override
    {
        HeStepGrid::SetUp();
        Dmean_FD = dmean;
        for (int p = 0; p <= Nn + 1; p++) {
            U238FD[p] = 100.0;
            U235FD[p] = 100.0 / 137.88;
            T232FD[p] = 50.0;
            Sm147FD[p] = 0.0;
        }
        HeTraceStream = open_memstream(&trace, &traceSize);
        he_fv_reset();
    }
    void TearDown() override
    {
        fclose(HeTraceStream);
        HeTraceStream = nullptr;
        free(trace);
    }
    void uniformD(double D)
    {
        for (int k = 0; k <= Nn; k++) dmean[k] = D;
    }
    std::vector<int> innerSteps()
    {
        fflush(HeTraceStream);
        std::vector<int> counts;
        const char* p = trace;
        while ((p = strstr(p, "nstep ")) != nullptr) {
            counts.push_back(atoi(p + 6));
            p += 6;
        }
        return counts;
    }
};

// The explicit-limit step count is logged and decides the broken-crystal
// approximation; it follows the hottest diffusivity met in the call.
TEST_F(HeFVGrid, LoggedStepCountFollowsTheHottestDiffusivity)
{
    const double dthUnit = dr * dr * 0.5;  // dth at D = 1
    uniformD(1.0);
    he_fv_step(0.3 * dthUnit, 300.0, 300.0, 300.0, 0.0, 1, kSample, 0, 0, kR);
    uniformD(1.0);
    he_fv_step(1000.0 * dthUnit, 300.0, 300.0, 300.0, 0.0, 1, kSample, 0, 0, kR);
    uniformD(1e-3);  // colder: the count stays with the hottest met
    he_fv_step(10.0 * dthUnit, 300.0, 300.0, 300.0, 0.0, 1, kSample, 0, 0, kR);
    const std::vector<int> n = innerSteps();
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0], 0);
    EXPECT_EQ(n[1], 1000);
    EXPECT_EQ(n[2], 10);
}

// A sub-step at constant diffusivity is solved exactly in time: one long
// step, far beyond dr^2/D, and ten short ones give the same profile, in each
// geometry, while the He diffuses well into the grain (up to the parents'
// decay within the long step, which the short ones follow: 1e-4).
TEST_F(HeFVGrid, OneLongSubStepEqualsTenShortOnes)
{
    for (int geometry : {0, 1, 2}) {
        ipd = geometry;
        pd = geometry;
        const double D = 30.0 * dr * dr / secmy;  // 30 explicit-limit steps per Myr
        auto run = [&](int steps) {
            he_fv_reset();
            for (int p = 0; p <= Nn + 1; p++) U238FD[p] = 100.0, U235FD[p] = 100.0 / 137.88, T232FD[p] = 50.0;
            uniformD(D);
            HeFVResult r{};
            for (int k = 0; k < steps; k++)
                r = he_fv_step(2.0 * secmy / steps, 300.0, 300.0, 300.0, 0.0, 1, kSample, 0, 0, kR);
            he_fv_final(0, kR, 2.0 * secmy);
            return std::make_pair(r.Hetot, std::vector<double>(HeA, HeA + Nn + 1));
        };
        const auto one = run(1), ten = run(10);
        ASSERT_GT(one.first, 0.0);
        EXPECT_NEAR(one.first, ten.first, 1e-4 * one.first) << "geometry " << geometry;
        EXPECT_LT(one.second[Nn - 1], 0.5 * one.second[0]) << "the rim is depleted";
        for (int k = 0; k <= Nn; k++) EXPECT_NEAR(one.second[k], ten.second[k], 1e-4 * one.second[0]) << k;
    }
    ipd = 2;
    pd = 2.0;
}

TEST_F(HeFVGrid, RimStaysEmptyAndItsNodeAgeIsZero)
{
    uniformD(1e-30);
    for (int i = 0; i < 4; i++) he_fv_step(secmy, 300.0, 300.0, 300.0, 0.0, 1, kSample, 0, 0, kR);
    EXPECT_EQ(HeA[Nn], 0.0);
    const double age = he_fv_final(0, kR, 4 * secmy);
    EXPECT_EQ(HeA[Nn], 0.0);
    EXPECT_EQ(HeProfile_age[0][Nn], 0.0);
    EXPECT_NEAR(HeProfile_age[0][0], 4.0, 0.01) << "closed centre: all its production";
    EXPECT_GT(age, 0.0);
    EXPECT_EQ(Rhe[0][0], 50.0f);
}

TEST_F(HeFVGrid, ZonedAnalysisProducesWithEachParentsFactor)
{
    SplaceU[kSample] = new double[HE_GRID_CAP];
    SplaceTh[kSample] = new double[HE_GRID_CAP];
    SplaceSm[kSample] = new double[HE_GRID_CAP];
    for (int k = 0; k < HE_GRID_CAP; k++) {
        SplaceU[kSample][k] = 1.0;
        SplaceTh[kSample][k] = 0.0;  // all thorium alphas leave
        SplaceSm[kSample][k] = 1.0;
    }
    uniformD(1e-30);
    const double zoned = he_fv_step(10 * secmy, 300.0, 300.0, 300.0, 0.0, 1, kSample, 0, 1, kR).Hetot;
    he_fv_reset();
    for (int p = 0; p <= Nn + 1; p++) {
        U238FD[p] = 100.0;
        U235FD[p] = 100.0 / 137.88;
        T232FD[p] = 50.0;
    }
    const double plain = he_fv_step(10 * secmy, 300.0, 300.0, 300.0, 0.0, 1, kSample, 0, 0, kR).Hetot;
    const double thShare = 6 * 50 * l232 / (6 * 50 * l232 + 8 * 100 * l238 + 7 * 100 / 137.88 * l235);
    EXPECT_NEAR(zoned / plain, 1.0 - thShare, 0.01);
    for (double** p : {&SplaceU[kSample], &SplaceTh[kSample], &SplaceSm[kSample]}) {
        delete[] *p;
        *p = nullptr;
    }
}

}  // namespace
