// The detrital forward model: observed distributions, the table search and
// displacement interpolation, and whole evaluations of SampleDetrital on a
// small catchment (three hypsometric points, four profile points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "detrital.h"
#include "random.h"
#include "test_detrital_fixture.h"

namespace {
using namespace detrital_test;

// ---- Observed distributions -------------------------------------------------------------

class DetritalObserved : public ::testing::Test {
protected:
    void SetUp() override
    {
        Detrital_AgeMin_Obs = DetritalAHe_AgeMin_Obs = DetritalZHe_AgeMin_Obs = 0.0f;
        setGrid(Detrital_pdfx, &Detrital_delta_age, 0.0f, 200.0f);
        setGrid(DetritalAHe_pdfx, &DetritalAHe_delta_age, 0.0f, 100.0f);
        setGrid(DetritalZHe_pdfx, &DetritalZHe_delta_age, 0.0f, 400.0f);
    }
};

TEST_F(DetritalObserved, AgeDensitiesSumToOneAndPeakAtTheGrains)
{
    std::vector<double> age = {40.0, 120.0}, err = {2.0, 3.0};
    get_AFTobs_PDF(2, age.data(), err.data());
    EXPECT_NEAR(sumOf(DetritalAFTHypObs, 0, 200), 1.0, 1e-5);
    // Two separated peaks of equal mass: the narrower is the higher one.
    EXPECT_EQ(argMax(DetritalAFTHypObs, NGRID), 40);
    EXPECT_GT(DetritalAFTHypObs[120], DetritalAFTHypObs[110]);
    EXPECT_GT(DetritalAFTHypObs[120], DetritalAFTHypObs[130]);
    EXPECT_EQ(DetritalAFTHypObs[80], 0.0f);  // outside both +-3 error windows

    std::vector<float> he = {10.0f, 20.0f, 30.0f, 300.0f, 310.0f}, heErr = {1, 1, 1, 5, 5};
    get_AHeobs_PDF(3, he.data(), heErr.data());
    EXPECT_NEAR(sumOf(DetritalAHeHypObs, 0, 200), 1.0, 1e-5);
    EXPECT_EQ(argMax(DetritalAHeHypObs, NGRID), 20);  // 10 Ma on a 0.5 Ma grid
    // The zircon grains are the entries after the three apatite grains.
    get_ZHeobs_PDF(3, 2, he.data(), heErr.data());
    EXPECT_NEAR(sumOf(DetritalZHeHypObs, 0, 200), 1.0, 1e-5);
    EXPECT_EQ(DetritalZHeHypObs[5], 0.0f);  // 10 Ma (an apatite grain) not counted
    EXPECT_GT(DetritalZHeHypObs[150], 0.0f);
    EXPECT_GT(DetritalZHeHypObs[155], 0.0f);
}

TEST_F(DetritalObserved, GrainsOutsideTheGridGoToTheEndPoints)
{
    // Windows wholly above (204..216 Ma) and below (-16..-4 Ma) the 0..200 Ma grid.
    std::vector<double> above = {210.0}, below = {-10.0}, err = {2.0};
    get_AFTobs_PDF(1, above.data(), err.data());
    EXPECT_FLOAT_EQ(DetritalAFTHypObs[200], 1.0f);
    get_AFTobs_PDF(1, below.data(), err.data());
    EXPECT_FLOAT_EQ(DetritalAFTHypObs[0], 1.0f);
}

TEST_F(DetritalObserved, GrainWithoutErrorAddsNothing)
{
    std::vector<double> age = {50.0, 100.0}, err = {0.0, 2.0};
    get_AFTobs_PDF(2, age.data(), err.data());
    EXPECT_EQ(DetritalAFTHypObs[50], 0.0f);
    EXPECT_EQ(argMax(DetritalAFTHypObs, NGRID), 100);
    EXPECT_NEAR(sumOf(DetritalAFTHypObs, 0, 200), 1.0, 1e-5);
}

struct LengthCase {
    const char* name;
    std::vector<double> lengths;
    std::vector<std::pair<int, float>> hist;  // non-zero bins
    int firstFine, lastFine;                  // non-zero 0.1 um entries
    float fine;
};

class DetritalObservedLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(DetritalObservedLengths, HistogramAndFineSpread)
{
    const LengthCase& c = GetParam();
    std::vector<double> l = c.lengths;
    get_Lenobs_PDF(static_cast<int>(l.size()), l.data());
    std::vector<float> expected(DETRITAL_NBINS, 0.0f);
    for (auto& b : c.hist) expected[b.first] = b.second;
    for (int k = 0; k < DETRITAL_NBINS; k++) EXPECT_FLOAT_EQ(HistObs[k], expected[k]) << "bin " << k;
    for (int j = 0; j < NGRID; j++) {
        const float want = (j >= c.firstFine && j <= c.lastFine) ? c.fine : 0.0f;
        EXPECT_NEAR(DetritalLenHypObs[j], want, 1e-6) << "entry " << j;
    }
    EXPECT_NEAR(sumOf(HistObs, 0, DETRITAL_NBINS - 1), 1.0, 1e-6);
    EXPECT_NEAR(sumOf(DetritalLenHypObs, 0, 200), 1.0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Detrital, DetritalObservedLengths,
    ::testing::Values(LengthCase{"One", {12.34}, {{12, 1.0f}}, 120, 129, 0.1f},
                      LengthCase{"Two", {12.34, 13.9}, {{12, 0.5f}, {13, 0.5f}}, 120, 139, 0.05f},
                      // Outside [0, 20) um: counted in the nearest bin, not past the arrays.
                      LengthCase{"TooLong", {25.0}, {{19, 1.0f}}, 190, 199, 0.1f},
                      LengthCase{"Negative", {-1.0}, {{0, 1.0f}}, 0, 9, 0.1f}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// ---- Table search ---------------------------------------------------------------------------

struct HuntCase {
    const char* name;
    std::vector<float> table;  // entries 1..n (entry 0 unused)
    float x;
    int expected;
};

class DetritalHunt : public ::testing::TestWithParam<HuntCase> {};

TEST_P(DetritalHunt, BracketsTheValue)
{
    const HuntCase& c = GetParam();
    std::vector<float> t = c.table;
    int jlo = 0;
    hunt(t.data(), static_cast<int>(t.size()) - 1, c.x, &jlo);
    EXPECT_EQ(jlo, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Detrital, DetritalHunt,
    ::testing::Values(HuntCase{"AscInside", {0, 10, 20, 30, 40}, 25.0f, 2},
                      HuntCase{"AscOnPoint", {0, 10, 20, 30, 40}, 20.0f, 1},  // xx[jlo] < x <= xx[jlo+1]
                      HuntCase{"AscBelow", {0, 10, 20, 30, 40}, 10.0f, 0},
                      HuntCase{"AscAbove", {0, 10, 20, 30, 40}, 41.0f, 4},
                      HuntCase{"DescInside", {0, 40, 30, 20, 10}, 25.0f, 2},
                      HuntCase{"DescOnPoint", {0, 40, 30, 20, 10}, 30.0f, 2},  // xx[jlo] >= x > xx[jlo+1]
                      HuntCase{"DescAbove", {0, 40, 30, 20, 10}, 41.0f, 0},
                      HuntCase{"DescBelow", {0, 40, 30, 20, 10}, 10.0f, 4}),
    [](const ::testing::TestParamInfo<HuntCase>& info) { return std::string(info.param.name); });

// ---- Displacement interpolation -----------------------------------------------------------

std::vector<float> boxOn(int from, int to, int n)
{
    std::vector<float> v(n + 1, 0.0f);
    for (int j = from; j < to; j++) v[j] = 1.0f / (to - from);
    return v;
}

struct Interpolated {
    std::vector<float> loc, pdf;
};

Interpolated interpolate(std::vector<float> top, float wTop, std::vector<float> bottom, float wBottom, int nx)
{
    std::vector<float> grid(nx + 1);
    for (int j = 0; j <= nx; j++) grid[j] = static_cast<float>(j);
    Interpolated r{std::vector<float>(nx + 1, 0.0f), std::vector<float>(nx + 1, 0.0f)};
    InterpolateCDF_to_PDF(0, nx, top.data(), wTop, bottom.data(), wBottom, grid.data(), r.loc.data(),
                          r.pdf.data());
    return r;
}

double weightedMeanLocation(const Interpolated& r)
{
    double s = 0.0, w = 0.0;
    for (size_t i = 0; i < r.pdf.size(); i++) {
        s += r.pdf[i] * r.loc[i];
        w += r.pdf[i];
    }
    return s / w;
}

TEST(DetritalInterpolation, MovesTheDistributionByTheWeights)
{
    const int nx = 200;
    // Top around 150, bottom around 50: a quarter of the way from the bottom.
    const auto r = interpolate(boxOn(140, 160, nx), 0.25f, boxOn(40, 60, nx), 0.75f, nx);
    EXPECT_NEAR(weightedMeanLocation(r), 74.5, 0.6);
}

TEST(DetritalInterpolation, WeightsAreNormalised)
{
    const int nx = 200;
    const auto a = interpolate(boxOn(120, 170, nx), 0.3f, boxOn(30, 60, nx), 0.9f, nx);
    const auto b = interpolate(boxOn(120, 170, nx), 0.25f, boxOn(30, 60, nx), 0.75f, nx);
    for (int i = 0; i <= nx; i++) {
        EXPECT_FLOAT_EQ(a.pdf[i], b.pdf[i]) << i;
        EXPECT_FLOAT_EQ(a.loc[i], b.loc[i]) << i;
    }
}

TEST(DetritalInterpolation, EqualInputsComeBackUnchangedAndUntouched)
{
    const int nx = 200;
    std::vector<float> top(nx + 1, 0.0f);
    for (int j = 0; j <= nx; j++) top[j] = static_cast<float>(std::exp(-0.5 * std::pow((j - 110) / 6.0, 2)));
    NormaliseDetrital(top.data(), 0, nx - 1);
    std::vector<float> bottom = top;
    std::vector<float> grid(nx + 1), loc(nx + 1, -1.0f), pdf(nx + 1, -1.0f);
    for (int j = 0; j <= nx; j++) grid[j] = static_cast<float>(j);
    const std::vector<float> keep = top;
    InterpolateCDF_to_PDF(0, nx, top.data(), 0.5f, bottom.data(), 0.5f, grid.data(), loc.data(), pdf.data());
    for (int i = 0; i < nx; i++) EXPECT_NEAR(pdf[i], keep[i], 1e-6) << i;
    EXPECT_EQ(pdf[nx], -1.0f);  // entry nx is never written
    EXPECT_EQ(top, keep);
    EXPECT_EQ(bottom, keep);
}

// ---- Whole evaluations on a small catchment --------------------------------------------------

TEST_F(DetritalModel, AgesAtTheHypsometricPointsFollowTheProfile)
{
    useAFT({30.0});
    useAHe({30.0f});
    evaluate();
    // The lowest profile point is lowered by 0.1 % (900 m to 899.1 m), which
    // moves the lowest interval's interpolation a little.
    EXPECT_NEAR(HypsoFTAge[0][0], 20.0 + 4.0 * (1000.0 - 899.1) / (1100.0 - 899.1), 1e-3);
    for (int i = 1; i < 3; i++) EXPECT_NEAR(HypsoFTAge[i][0], aftAgeAt(kHypsoElev[i]), 1e-3) << "point " << i;
    // A natural spline through points on a line is that line.
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(HypsoAHeAge[0][i], aheAgeAt(kHypsoElev[i]), 1e-6) << "point " << i;
}

TEST_F(DetritalModel, CatchmentDistributionsAreNormalised)
{
    useAFT({30.0, 35.0});
    useLengths({13.5, 14.2});
    useAHe({25.0f, 30.0f});
    evaluate();
    EXPECT_NEAR(sumOf(DetritalAFT_pdf, 0, 200), 1.0, 1e-4);
    EXPECT_NEAR(sumOf(DetritalAHe_pdf, 0, 200), 1.0, 1e-4);
    EXPECT_NEAR(sumOf(DetritalHypLenPDFSum, 1, 200), 1.0, 1e-4);
    EXPECT_NEAR(sumOf(DetritalHypPDFSum, 0, 200), 1.0, 1e-4);
    double group = 0.0;
    for (int j = 0; j < NGRID; j++) group += Detrital_pdf[j][0];
    EXPECT_NEAR(group, 1.0, 1e-4);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(sumOf(DetritalAFTElev[i], 0, 200), 1.0, 1e-4);
        EXPECT_NEAR(sumOf(DetritalAHeElev[i], 0, 200), 1.0, 1e-4);
        EXPECT_NEAR(sumOf(DetritalLenElev[i], 1, 200), 1.0, 1e-4);
        EXPECT_EQ(DetritalWElev[i], kHypsoElev[i]);
    }
    EXPECT_EQ(DetritalSampled, 3 * DETRITAL_AFT_GRAINS);
    EXPECT_EQ(DetritalAHeSampled, 3 * DETRITAL_HE_GRAINS);
}

TEST_F(DetritalModel, IdenticalProfileLengthsGiveThatDistributionEverywhere)
{
    useLengths({14.0});
    evaluate();
    double total = 0.0;
    for (int j = 1; j <= 200; j++) total += StoreLengths[0][0][j];
    for (int i = 0; i < 3; i++)
        for (int j = 1; j <= 200; j++)
            EXPECT_NEAR(DetritalLenElev[i][j], StoreLengths[0][0][j] / total, 1e-5) << i << " " << j;
    // The summed profile distribution and its cumulative form sit after the stored points.
    EXPECT_NEAR(StoreLengths[kPoints + 1][0][200], 1.0, 1e-9);
}

TEST_F(DetritalModel, AllWeightOnOnePointGivesThatPointsDistribution)
{
    ppoInitial_ = {0.0, 0.0, 1.0};
    HypsoPPoInitial = ppoInitial_.data();
    useAFT({40.0});
    useAHe({40.0f});
    evaluate();
    for (int j = 0; j < NGRID; j++) {
        EXPECT_NEAR(DetritalAHe_pdf[j], DetritalAHeElev[2][j], 1e-6) << j;
        EXPECT_NEAR(DetritalAFT_pdf[j], DetritalAFTElev[2][j], 1e-6) << j;
    }
}

// The likelihood of grains at the predicted catchment age against the same
// grains shifted away from it, with one source point (2000 m). The He
// generator is repeatable (ResetRandom), so small shifts are tested there;
// the fission-track generator draws from the clock, so only shifts well
// beyond its spread are.
struct PeakCase {
    const char* name;
    bool fissionTrack;
    double shift;
};

class DetritalLikelihoodPeak : public DetritalModel, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(DetritalLikelihoodPeak, HighestWhenObservedEqualsPredicted)
{
    const PeakCase& c = GetParam();
    ppoInitial_ = {0.0, 0.0, 1.0};
    HypsoPPoInitial = ppoInitial_.data();
    auto score = [&](double d) {
        if (c.fissionTrack) {
            const double a = aftAgeAt(2000.0) + d;
            useAFT({a - 1.0, a, a + 1.0});
        } else {
            const float a = static_cast<float>(aheAgeAt(2000.0) + d);
            useAHe({a - 1.0f, a, a + 1.0f});
        }
        return evaluate();
    };
    const double llTarget = score(0.0);
    const double llShifted = score(c.shift);
    EXPECT_TRUE(std::isfinite(llTarget));
    EXPECT_GT(llTarget, llShifted);
    EXPECT_EQ(DetritalLike, llShifted);
}

INSTANTIATE_TEST_SUITE_P(
    Detrital, DetritalLikelihoodPeak,
    ::testing::Values(PeakCase{"HeYounger", false, -6.0}, PeakCase{"HeOlder", false, 6.0},
                      PeakCase{"HeFarOlder", false, 25.0}, PeakCase{"FTYounger", true, -20.0},
                      PeakCase{"FTOlder", true, 20.0}, PeakCase{"FTFarOlder", true, 45.0}),
    [](const ::testing::TestParamInfo<PeakCase>& info) { return std::string(info.param.name); });

TEST_F(DetritalModel, LengthTermFavoursLengthsWherePredicted)
{
    useLengths({13.8, 14.1, 14.3});
    const double near = evaluate();
    useLengths({8.0, 8.3, 8.9});
    const double far = evaluate();
    EXPECT_GT(near, far);
    EXPECT_TRUE(std::isfinite(far));  // floored, never log(0)
}

TEST_F(DetritalModel, LengthScoredAtTheTwoGridPointsAboveIt)
{
    // 14.30 and 14.37 um both use grid points 143 and 144; 14.40 uses 144 and 145.
    useLengths({14.30});
    const double at1430 = evaluate();
    useLengths({14.37});
    const double at1437 = evaluate();
    useLengths({14.40});
    const double at1440 = evaluate();
    EXPECT_EQ(at1430, at1437);
    EXPECT_NE(at1437, at1440);
}

TEST_F(DetritalModel, ClassWalkResumesBelowThePreviousGrainsClass)
{
    FreeDetritalRunArrays();
    FreeDetritalStateArrays();
    NDetritalAHeGrains = 2;
    DetritalPropAHeR[0] = DetritalPropAHeR[1] = 0.5;
    ASSERT_EQ(AllocateDetritalStateArrays(), 0);
    ASSERT_EQ(AllocateDetritalRunArrays(), 0);
    for (int n = 0; n < kPoints; n++) {
        DetritalHeAgePredictedRadius[n][0] = 40.0;
        DetritalHeAgePredictedRadius[n][1] = 80.0;
        DetritalHeAgePredicted[n][1] = 2.0 * DetritalHeAgePredicted[n][0];
    }
    useAHe({20.0f, 30.0f, 40.0f});
    heR_ = {40.0f, 60.0f, 80.0f};
    DetritalHeR = heR_.data();
    const double ll = evaluate();
    EXPECT_TRUE(std::isfinite(ll));
    EXPECT_TRUE(std::isfinite(DetritalLikePAHe));
    EXPECT_NEAR(sumOf(DetritalAHe_pdfInterpSum, 0, 200), 1.0, 1e-4);
    // Walk steps: grain 0 stops at class 0; grain 1 passes class 0 to class 1;
    // grain 2 resumes at class 1 and never goes back to class 0.
    FILE* fp = std::fopen(dir_.path("DetritalResampler.txt").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    std::vector<std::string> steps;
    char line[256];
    while (std::fgets(line, sizeof line, fp))
        if (std::string(line).rfind("HHE ", 0) == 0) steps.push_back(line);
    std::fclose(fp);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].substr(0, 8), "HHE 0 0 ");
    EXPECT_EQ(steps[1].substr(0, 8), "HHE 1 0 ");
    EXPECT_EQ(steps[2].substr(0, 8), "HHE 1 1 ");
    EXPECT_EQ(steps[3].substr(0, 8), "HHE 2 1 ");
}

TEST_F(DetritalModel, CatchmentFitGivesNonNegativeWeightsSummingToOne)
{
    DoHyp = 1;
    NoDetritalLL = 12345.0;
    // Every observed grain comes from the top of the catchment.
    const float top = static_cast<float>(aheAgeAt(2000.0));
    useAHe({top, top + 1.0f, top - 1.0f});
    const double ll = evaluate();
    double sum = 0.0;
    for (int i = 0; i < 3; i++) {
        EXPECT_GE(DetritalWProb[i], 0.0);
        sum += DetritalWProb[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
    EXPECT_GT(DetritalWProb[2], DetritalWProb[0]);
    EXPECT_GT(DetritalWProb[2], DetritalWProb[1]);
    EXPECT_NE(NoDetritalLL, 12345.0);  // the score before the fit
    EXPECT_EQ(ll, DetritalLike);
    EXPECT_EQ(In_NdataDet, NGRID);  // AHe only: one block starting at row 0
    EXPECT_NEAR(sumOf(DetritalAHe_pdf, 0, 200), 1.0, 1e-4);
}

TEST_F(DetritalModel, FitFromZeroWeightsStillSumsToOne)
{
    DoHyp = 2;
    for (int i = 0; i < 3; i++) DetritalWProb[i] = 0.0;
    useAHe({30.0f});
    evaluate();
    double sum = 0.0;
    for (int i = 0; i < 3; i++) sum += DetritalWProb[i];
    EXPECT_NEAR(sum, 1.0, 1e-9);
}

TEST_F(DetritalModel, WithoutFitNoDetritalLLKeepsItsValue)
{
    NoDetritalLL = 777.0;
    useAHe({30.0f});
    const double ll = evaluate();
    EXPECT_EQ(NoDetritalLL, 777.0);
    EXPECT_EQ(ll, DetritalLike);
}

TEST_F(DetritalModel, StoredPointCounterRestoredOnlyInTheFinalRuns)
{
    useAHe({30.0f});
    evaluate();
    EXPECT_EQ(NDATAAFT_depth, kPoints);
    THIS_IS_EXPECTED = 1;
    evaluate(-10);
    EXPECT_EQ(NDATAAFT_depth, kPoints - 1);
}

TEST_F(DetritalModel, RefusesStateItCannotUse)
{
    useAHe({30.0f});
    HypsoElev = nullptr;
    EXPECT_EQ(evaluate(), 0.0);
    EXPECT_EQ(NDATAAFT_depth, kPoints - 1);  // nothing done
    HypsoElev = hypsoElev_.data();
    NHypsometry = MAXHYPSO + 1;
    EXPECT_EQ(evaluate(), 0.0);
    NHypsometry = 3;
    NDetritalAHeGrains = DETRITAL_MAXCLASSES + 1;
    EXPECT_EQ(evaluate(), 0.0);
    NDetritalAHeGrains = 2;  // more classes than the arrays were sized for
    EXPECT_EQ(evaluate(), 0.0);
    NDetritalAHeGrains = 1;
    EXPECT_TRUE(std::isfinite(evaluate()));
}

TEST_F(DetritalModel, WritesTheResamplerLog)
{
    useAHe({30.0f, 31.0f});
    evaluate();
    FILE* fp = std::fopen(dir_.path("DetritalResampler.txt").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char line[256];
    int hhe = 0;
    while (std::fgets(line, sizeof line, fp)) hhe += std::string(line).rfind("HHE ", 0) == 0;
    std::fclose(fp);
    EXPECT_EQ(hhe, 2);  // one walk step per grain with a single class
}

}  // namespace
