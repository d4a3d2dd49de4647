// U-Th-Sm zoning on the radial grid: node concentrations, volume averages
// and the alpha-redistribution factors of each parent.
#include "he_grain_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kSample = 11;
constexpr double kR = 60e-6;

class HeZoning : public ::testing::Test, protected ZoneRows {
protected:
    void SetUp() override
    {
        attachZones(kSample);
        MHe_obs[0][1][kSample] = 50;
        MHe_obs[0][2][kSample] = 20;
        MHe_obs[0][11][kSample] = 5;
        MHe_eject[0][kSample] = 20e-6f;
    }
    void TearDown() override { detachZones(kSample); }
    void zones(int n, const double* r, const double* u, const double* th, const double* sm)
    {
        for (int i = 0; i < n; i++) {
            zr[i] = r[i];
            zu[i] = u[i];
            zth[i] = th[i];
            zsm[i] = sm[i];
        }
    }
};

TEST_F(HeZoning, UniformGrainGivesItsValueAndTheEjectionFactors)
{
    const double r[3] = {20e-6, 40e-6, kR}, u[3] = {50, 50, 50}, th[3] = {20, 20, 20}, sm[3] = {5, 5, 5};
    zones(3, r, u, th, sm);
    for (int mz : {3, -3}) {
        GetUThSmZoning(1, kSample, 0, mz, 0, 0);
        rmaxsq = kR * kR;
        for (int k = 0; k <= 50; k++) {
            EXPECT_DOUBLE_EQ(M_USpatial[kSample][k], 50.0) << k;
            EXPECT_DOUBLE_EQ(M_ThSpatial[kSample][k], 20.0) << k;
            const double rk = M_R_zoned[kSample][k];
            EXPECT_NEAR(SplaceU[kSample][k + 1], alpha_eject(rk, kR, 1.881e-5), 2e-3) << k;
            EXPECT_NEAR(SplaceTh[kSample][k + 1], alpha_eject(rk, kR, 2.225e-5), 2e-3) << k;
            EXPECT_NEAR(SplaceSm[kSample][k + 1], alpha_eject(rk, kR, 5.93e-6), 2e-3) << k;
        }
        EXPECT_NEAR(SplaceU[kSample][1], 1.0, 1e-6) << "the stopping sphere of the centre reaches past it";
        EXPECT_NEAR(SplaceU[kSample][51], 0.5 - 1.881e-5 / (4 * kR), 1e-3);
        EXPECT_NEAR(Usum[kSample], 50.0, 0.01);
        EXPECT_NEAR(Thsum[kSample], 20.0, 0.01);
    }
}

TEST_F(HeZoning, ZonedBulkMatchesTheInputAndIsWrittenBackAtSetUp)
{
    // Each zone holds from its point outwards: core from 0 to 32 um at
    // 200 ppm U and 10 ppm Th, rim at 50 and 40.
    const double r[3] = {0.0, 32.0e-6, kR}, u[3] = {200, 50, 50}, th[3] = {10, 40, 40}, sm[3] = {0, 0, 0};
    zones(3, r, u, th, sm);
    const double coreShare = std::pow(32.0 / 60.0, 3);
    const double wantU = 200 * coreShare + 50 * (1 - coreShare);
    const double wantTh = 10 * coreShare + 40 * (1 - coreShare);
    GetUThSmZoning(100, kSample, 0, 3, 0, 0);
    EXPECT_NEAR(Usum[kSample], wantU, 0.005 * wantU);
    EXPECT_NEAR(Thsum[kSample], wantTh, 0.005 * wantTh);
    EXPECT_FLOAT_EQ(MHe_obs[0][1][kSample], static_cast<float>(Usum[kSample]));
    EXPECT_FLOAT_EQ(MHe_obs[0][2][kSample], static_cast<float>(Thsum[kSample]));
    EXPECT_DOUBLE_EQ(M_USpatial[kSample][10], 200.0);
    EXPECT_DOUBLE_EQ(M_USpatial[kSample][40], 50.0);
    // Nodes away from the zone point take their zone's value; the node whose
    // cell holds the point mixes the two zones by volume.
    EXPECT_DOUBLE_EQ(M_USpatial[kSample][26], 200.0);
    EXPECT_DOUBLE_EQ(M_USpatial[kSample][28], 50.0);
    EXPECT_GT(M_USpatial[kSample][27], 50.0);
    EXPECT_LT(M_USpatial[kSample][27], 200.0);
    // A U-rich core keeps more of its alphas than a U-rich rim would.
    EXPECT_GT(SplaceU[kSample][45], SplaceTh[kSample][45]);
}

TEST_F(HeZoning, ContinuousProfileIsLinearBetweenZonePoints)
{
    const double r[3] = {0.0, 30e-6, kR}, u[3] = {100, 40, 10}, th[3] = {1, 1, 1}, sm[3] = {0, 0, 0};
    zones(3, r, u, th, sm);
    GetUThSmZoning(1, kSample, 0, -3, 0, 0);
    EXPECT_NEAR(M_USpatial[kSample][10], 100 + (40 - 100) * (12e-6 / 30e-6), 1e-9);
    EXPECT_NEAR(M_USpatial[kSample][40], 40 + (10 - 40) * (18e-6 / 30e-6), 1e-9);
    EXPECT_NEAR(M_USpatial[kSample][50], 10.0, 1e-9);
}

TEST_F(HeZoning, ChangingUraniumLeavesThoriumUntouched)
{
    const double r[2] = {30e-6, kR}, u[2] = {200, 50}, th[2] = {10, 40}, sm[2] = {3, 3};
    zones(2, r, u, th, sm);
    GetUThSmZoning(1, kSample, 0, 2, 0, 0);
    double thNodes[52], thFactors[52];
    for (int k = 0; k <= 50; k++) {
        thNodes[k] = M_ThSpatial[kSample][k];
        thFactors[k] = SplaceTh[kSample][k + 1];
    }
    const double thAverage = Thsum[kSample], uAverage = Usum[kSample];
    zu[0] = 400;
    zth[0] = 999;  // not applied: only U changes
    GetUThSmZoning(-1, kSample, 0, 2, 0, 1);
    EXPECT_GT(Usum[kSample], uAverage);
    EXPECT_DOUBLE_EQ(Thsum[kSample], thAverage);
    for (int k = 0; k <= 50; k++) {
        EXPECT_DOUBLE_EQ(M_ThSpatial[kSample][k], thNodes[k]) << k;
        EXPECT_DOUBLE_EQ(SplaceTh[kSample][k + 1], thFactors[k]) << k;
    }
}

TEST_F(HeZoning, GridFollowsThe43HeFlagAndBadCountsAreRefused)
{
    const double r[2] = {30e-6, kR}, u[2] = {1, 1}, th[2] = {1, 1}, sm[2] = {1, 1};
    zones(2, r, u, th, sm);
    GetUThSmZoning(1, kSample, 1, 2, 0, 0);
    EXPECT_DOUBLE_EQ(M_R_zoned[kSample][200], kR);
    GetUThSmZoning(1, kSample, 0, 2, 0, 0);
    EXPECT_DOUBLE_EQ(M_R_zoned[kSample][50], kR);
    const double before = M_USpatial[kSample][3];
    GetUThSmZoning(1, kSample, 0, MAXZONES + 1, 0, 0);
    GetUThSmZoning(1, kSample, 0, 0, 0, 0);
    GetUThSmZoning(1, MAXSETS, 0, 2, 0, 0);
    EXPECT_EQ(M_USpatial[kSample][3], before);
}

TEST_F(HeZoning, NoEjectionKeepsTheFactorsAtOne)
{
    const double r[2] = {30e-6, kR}, u[2] = {200, 50}, th[2] = {10, 40}, sm[2] = {0, 0};
    zones(2, r, u, th, sm);
    MHe_eject[0][kSample] = 0.0f;
    GetUThSmZoning(1, kSample, 0, 2, 0, 0);
    for (int k = 1; k <= 51; k++) EXPECT_EQ(SplaceU[kSample][k], 1.0) << k;
}

}  // namespace
