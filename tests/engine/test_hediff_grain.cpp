// The (U-Th-Sm)/He grain model against analytic ages and its own rules:
// isothermal production-diffusion, quench ages with alpha ejection, the
// conditioning of hot histories, the series and finite-volume solutions.
#include "he_grain_fixture.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSample = 3;

class HeGrain : public HeSampleTest<kSample, 2> {
protected:
    // Age of one analysis with U (ppm) only.
    float age(const History& h, double rmax, double eject, double Do, double Ea, int a = 0, int code = 0,
              double U = 100.0, double Th = 0.0)
    {
        std::vector<double> t = h.t, T = h.T;
        const double eU = U + 0.235 * Th;
        return get_he(a, h.last(), t.data(), T.data(), static_cast<float>(rmax), static_cast<float>(eject),
                      static_cast<float>(Do), static_cast<float>(Ea), kSample, a, code, U, Th, 0.0, U, Th, 0.0,
                      eU, 0.83, 0.21, 100e-6, nullptr);
    }
};

// Retained over produced He of a sphere with uniform D, production decaying
// with each chain's constant (Wolf, Farley & Kass 1998, with decay).
double analytic_fraction(double tau_total, double duration)
{
    const double U8 = 1.0, U5 = 1.0 / 137.88;
    const double chains[2][2] = {{8 * U8, l238}, {7 * U5, l235}};
    double retained = 0.0, produced = 0.0;
    for (const auto& c : chains) {
        const double w = c[0], lam = c[1];
        produced += w * (1 - std::exp(-lam * duration));
        for (int n = 1; n < 2000; n++) {
            const double kn = n * n * M_PI * M_PI * tau_total / duration;
            retained += w * lam * 6 / (M_PI * M_PI * n * n) * (std::exp(-lam * duration) - std::exp(-kn * duration)) / (kn - lam);
        }
    }
    return retained / produced;
}

// The age (Ma) whose ingrowth from today's uranium equals the fraction F of
// what that uranium made over `duration` seconds: the age equation, by
// bisection. Today's uranium is what is left of the amounts above (a young
// age is dated by today's production, whose share of 235U is lower).
double age_of_fraction(double F, double duration)
{
    const double U8 = std::exp(-l238 * duration), U5 = std::exp(-l235 * duration) / 137.88;
    auto ingrowth = [&](double t) { return 8 * U8 * std::expm1(l238 * t) + 7 * U5 * std::expm1(l235 * t); };
    const double target = F * ingrowth(duration);
    double lo = 0.0, hi = duration;
    for (int i = 0; i < 200; i++) {
        const double mid = 0.5 * (lo + hi);
        (ingrowth(mid) < target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi) / secmy;
}

// From a nearly closed grain to open ones whose ages are 10,000 and 1,000
// years: an open grain keeps only the He of its last few diffusion times,
// most of it in its lowest modes, and nothing that was made long ago.
TEST_F(HeGrain, IsothermalSphereMatchesTheAnalyticProductionDiffusionAge)
{
    const double a = 60e-6, duration = 100.0 * secmy;
    for (double tau : {0.002, 0.02, 0.2, 700.0, 7000.0}) {
        const double D = tau * a * a / duration;
        const float got = age({{100.0, 0.0}, {50.0, 50.0}}, a, 0.0, D, 0.0);
        const double want = age_of_fraction(analytic_fraction(tau, duration), duration);
        EXPECT_NEAR(got, want, 0.001 * want) << "tau " << tau;
    }
}

TEST_F(HeGrain, ModelAgeSolvesTheAgeEquation)
{
    // A zircon open until 10 Ma and closed after it keeps the He of the last
    // 10 Myr: its age is 10 Ma, not the retained fraction times the
    // history's length (which the history's higher early production lowers).
    const History h{{500.0, 10.0, 9.999, 0.0}, {400.0, 400.0, 0.0, 0.0}};
    const float got = age(h, 60e-6, 0.0, 4.6e-5, 169000.0, 0, 0, 100.0, 200.0);
    EXPECT_NEAR(got, 10.0, 0.002);
    // A closed grain is as old as its history.
    EXPECT_NEAR(age({{300.0, 0.0}, {0.0, 0.0}}, 60e-6, 0.0, 1e-30, 200000.0, 0, 0, 100.0, 200.0), 300.0, 0.01);
}

TEST_F(HeGrain, QuenchedGrainKeepsTheEjectionFraction)
{
    const double R = 60e-6, S = 20e-6;
    const double FT = 1 - 3 * S / (4 * R) + S * S * S / (16 * R * R * R);
    // Zircon kinetics (Reiners 2004): open at 350 C, closed at 10 C.
    const History h{{120.0, 100.0001, 100.0, 0.0}, {350.0, 350.0, 10.0, 10.0}};
    const float got = age(h, R, S, 4.6e-5, 169000.0);
    EXPECT_NEAR(got, 100.0 * FT, 0.02 * 100.0 * FT);
    // The first sub-step after the quench ends at 90 Ma.
    EXPECT_GE(closure[0], 90.0f);
    EXPECT_LE(closure[0], 100.0f);
    const float noEject = age(h, R, 0.0, 4.6e-5, 169000.0);
    EXPECT_NEAR(noEject, 100.0, 1.0);
}

TEST_F(HeGrain, HotPresentDayGivesAgeZeroAndHotPastIsCutAt150C)
{
    EXPECT_EQ(age({{100.0, 0.0}, {20.0, 1600.0}}, 60e-6, 0.0, 5e-3, 138000.0), 0.0f);

    // Cold kinetics: the grain is closed from the conditioned start on, so
    // the closure time keeps the first time of the conditioned history.
    const float got = age({{100.0, 90.0, 0.0}, {1600.0, 100.0, 10.0}}, 60e-6, 0.0, 1e-30, 200000.0);
    EXPECT_NEAR(closure[0], 90.0 + 50.0 * 10.0 / 1500.0, 1e-4);
    EXPECT_NEAR(got, 90.0 + 50.0 * 10.0 / 1500.0, 0.05);
}

TEST_F(HeGrain, OpenGrainClosesWhenItCools)
{
    // Hot enough to lose everything until 20 Ma, then a fast cooling.
    const History h{{100.0, 20.0, 19.5, 0.0}, {140.0, 140.0, 10.0, 10.0}};
    age(h, 60e-6, 0.0, 5e-3, 138000.0);
    EXPECT_NEAR(closure[0], 20.0, 0.7);
}

TEST_F(HeGrain, UnitProductionWithoutConcentrations)
{
    const History h{{100.0, 0.0}, {10.0, 10.0}};
    EXPECT_NEAR(age(h, 60e-6, 0.0, 1e-30, 200000.0, 0, 0, 0.0, 0.0), 100.0, 0.05);
}

TEST_F(HeGrain, PotassiumMineralDecaysWith40KAndRestoresTheUraniumConstant)
{
    HeMineral[0][kSample] = 3;
    const History h{{100.0, 0.0}, {10.0, 10.0}};
    const float got = age(h, 60e-6, 20e-6, 1e-30, 200000.0);
    EXPECT_NEAR(got, 100.0, 0.05) << "no ejection for mineral 3";
    EXPECT_EQ(l238, 4.91482242e-18);
}

TEST_F(HeGrain, DamageCodeTenRunsUndamagedAndFlagsTheRun)
{
    const History h{{100.0, 0.0}, {60.0, 20.0}};
    const float plain = age(h, 60e-6, 0.0, 5e-3, 138000.0, 0, 0);
    const float ten = age(h, 60e-6, 0.0, 5e-3, 138000.0, 0, 10);
    EXPECT_FLOAT_EQ(ten, plain);
    EXPECT_EQ(GEN_SYNTHETIC, -10);
}

TEST_F(HeGrain, MalformedCallsAreRefused)
{
    // Times must fall towards the present.
    EXPECT_EQ(age({{50.0, 60.0, 0.0}, {60.0, 60.0, 20.0}}, 60e-6, 0.0, 5e-3, 138000.0), 0.0f);
    // Sample or analysis beyond the run's capacity.
    std::vector<double> t = {100.0, 0.0}, T = {60.0, 20.0};
    EXPECT_EQ(get_he(0, 1, t.data(), T.data(), 60e-6f, 0.0f, 5e-3f, 138000.0f, MAXSETS, 0, 0, 10, 0, 0, 10, 0, 0, 10,
                     0.83, 0.21, 1e-4, nullptr),
              0.0f);
    EXPECT_EQ(get_he(0, 1, t.data(), T.data(), 60e-6f, 0.0f, 5e-3f, 138000.0f, kSample, MAXHE, 0, 10, 0, 0, 10, 0, 0,
                     10, 0.83, 0.21, 1e-4, nullptr),
              0.0f);
    // An undefined damage code runs undamaged.
    const History h{{100.0, 0.0}, {60.0, 20.0}};
    EXPECT_FLOAT_EQ(age(h, 60e-6, 0.0, 5e-3, 138000.0, 0, 8), age(h, 60e-6, 0.0, 5e-3, 138000.0, 0, 0));
}

TEST_F(HeGrain, CloseHistoryPointsAreSeparatedNotDividedByZero)
{
    const History h{{100.0, 50.0 + 1e-9, 50.0, 0.0}, {60.0, 60.0, 80.0, 20.0}};
    const float got = age(h, 60e-6, 0.0, 5e-3, 138000.0);
    EXPECT_TRUE(std::isfinite(got));
    EXPECT_GT(got, 0.0f);
}

// A zoned analysis 0 with uniform zoning runs the finite-volume path.
class HeGrainZoned : public HeGrain, protected ZoneRows {
protected:
    void SetUp() override
    {
        HeGrain::SetUp();
        uniformTwoZones(kSample);
        GetUThSmZoning(1, kSample, 0, 2, 0, 0);
    }
    void TearDown() override
    {
        detachZones(kSample);
        HeGrain::TearDown();
    }
    float seriesThenFiniteVolume(const History& h, double Do, double Ea, float* fv)
    {
        M_IsZoned[kSample] = 0;
        const float series = age(h, 60e-6, 0.0, Do, Ea);
        M_IsZoned[kSample] = 2;
        *fv = age(h, 60e-6, 0.0, Do, Ea);
        M_IsZoned[kSample] = 0;
        return series;
    }
};

TEST_F(HeGrainZoned, SeriesAndFiniteVolumeAgreeOnASphere)
{
    const double a = 60e-6, duration = 100.0 * secmy;
    struct Case {
        History h;
        double Do, Ea;
    } cases[] = {
        {{{100.0, 0.0}, {120.0, 20.0}}, 5e-3, 138000.0},              // slow linear cooling
        {{{100.0, 60.0, 0.0}, {110.0, 60.0, 15.0}}, 5e-3, 138000.0},  // two-stage cooling
        {{{60.0, 0.0}, {200.0, 10.0}}, 5e-3, 138000.0},               // fast cooling
        {{{100.0, 0.0}, {50.0, 50.0}}, 0.02 * a * a / duration, 0.0}, // isothermal, tau 0.02
        {{{100.0, 0.0}, {50.0, 50.0}}, 0.2 * a * a / duration, 0.0},  // isothermal, tau 0.2
        {{{100.0, 0.0}, {10.0, 10.0}}, 4.6e-5, 169000.0},             // closed zircon
    };
    for (const Case& c : cases) {
        float fv;
        const float series = seriesThenFiniteVolume(c.h, c.Do, c.Ea, &fv);
        EXPECT_NEAR(fv, series, 0.005 * series) << c.h.T[0];
    }
}

TEST_F(HeGrain, CylinderAndSlabTakeTheFiniteVolumesAndRetainMore)
{
    const History cooling{{100.0, 60.0, 0.0}, {110.0, 60.0, 15.0}};
    const float sphere = age(cooling, 60e-6, 0.0, 5e-3, 138000.0);
    HeMineralP[0][kSample] = 1;
    const float cylinder = age(cooling, 60e-6, 0.0, 5e-3, 138000.0);
    HeMineralP[0][kSample] = 0;
    const float slab = age(cooling, 60e-6, 0.0, 5e-3, 138000.0);
    // Less surface per volume at the same radius: the cylinder keeps more He
    // than the sphere, the slab more than the cylinder.
    EXPECT_GT(cylinder, sphere);
    EXPECT_GT(slab, cylinder);
}

TEST_F(HeGrain, MeasuredProfileWeightsProduction)
{
    const History h{{100.0, 60.0, 0.0}, {110.0, 60.0, 15.0}};
    const float plain = age(h, 60e-6, 0.0, 5e-3, 138000.0);
    const int s = kSample;
    HaveProfile[s] = 1;
    Nprofile[s] = 3;
    const double r[3] = {0.0, 30e-6, 60e-6};
    for (int i = 0; i < 3; i++) {
        Rprofile[s][i] = r[i];
        UCa[s][i] = 1.0;
    }
    // A flat profile changes nothing but the production integral, which is
    // then the grid's own (trapezoid) volume.
    EXPECT_NEAR(age(h, 60e-6, 0.0, 5e-3, 138000.0), plain, 5e-4 * plain);
    EXPECT_NEAR(Rprofile[s][3], 1.0001 * 60e-6, 1e-11) << "the appended point beyond the rim";
    EXPECT_DOUBLE_EQ(UCa[s][3], 1.0);

    UCa[s][0] = 0.1;  // uranium-rich rim: its He is lost first
    UCa[s][1] = 0.4;
    EXPECT_LT(age(h, 60e-6, 0.0, 5e-3, 138000.0), plain);

    Nprofile[s] = MAXPROFILE;  // no room for the appended point: refused
    EXPECT_NEAR(age(h, 60e-6, 0.0, 5e-3, 138000.0), plain, 5e-4 * plain);
    HaveProfile[s] = 0;
    Nprofile[s] = 0;
}

TEST_F(HeGrain, FineGridForStepHeatedGrainAgreesWithTheCoarseGrid)
{
    const History h{{100.0, 60.0, 0.0}, {110.0, 60.0, 15.0}};
    const float coarse = age(h, 60e-6, 20e-6, 5e-3, 138000.0);
    EXPECT_EQ(Nn, 50);
    MNHe43[kSample] = 1;
    const float fine = age(h, 60e-6, 20e-6, 5e-3, 138000.0);
    EXPECT_EQ(Nn, 200);
    EXPECT_NEAR(fine, coarse, 0.01 * coarse);
    EXPECT_EQ(Rhe[0][0], 200.0f) << "node count handed to the driver";
}

// A caller that reads no profile gets the same age, to the bit, and an
// unfilled profile slot; step heating and broken crystals read the grain's
// profile themselves, so theirs is worked out all the same.
TEST_F(HeGrain, AgeAloneIsTheAgeOfTheFullPrediction)
{
    // Burial, a hot residence that opens the zircon, and two coolings: the
    // sphere takes both its series and its finite-difference steps.
    const History h{{180.0, 150.0, 120.0, 100.0, 80.0, 60.0, 40.0, 20.0, 10.0, 0.0},
                    {20.0, 90.0, 130.0, 110.0, 85.0, 80.0, 60.0, 45.0, 30.0, 15.0}};
    struct Case {
        const char* name;
        int mineral, geometry, code, stepHeated, broken;
        double Do, Ea;
        float intervals;        // the grid's, which the profile slot carries
        float intervalsUnread;  // the slot after a call that reads no profile
    } cases[] = {
        {"plain apatite sphere", 0, 2, 0, 0, 0, 5e-3, 138000.0, 50.0f, -1.0f},
        {"RDAAM apatite sphere", 0, 2, 2, 0, 0, 5e-3, 138000.0, 50.0f, -1.0f},
        {"ZRDAAM zircon sphere", 1, 2, 3, 0, 0, 4.6e-5, 169000.0, 50.0f, -1.0f},
        {"RDAAM apatite cylinder", 0, 1, 2, 0, 0, 5e-3, 138000.0, 120.0f, -1.0f},
        {"step-heated apatite sphere", 0, 2, 2, 1, 0, 5e-3, 138000.0, 200.0f, 200.0f},
        {"broken apatite sphere", 0, 2, 2, 0, 1, 5e-3, 138000.0, 50.0f, 50.0f},
    };
    for (const Case& c : cases) {
        HeMineral[0][kSample] = c.mineral;
        HeMineralP[0][kSample] = c.geometry;
        MNHe43[kSample] = c.stepHeated;
        BrokenCrystal[kSample][0] = c.broken;
        Rhe[0][0] = -1.0f;
        const float full = age(h, 60e-6, 20e-6, c.Do, c.Ea, 0, c.code, 80.0, 40.0);
        const float nodes = Rhe[0][0];
        Rhe[0][0] = -1.0f;
        HeProfileWanted = 0;
        const float alone = age(h, 60e-6, 20e-6, c.Do, c.Ea, 0, c.code, 80.0, 40.0);
        HeProfileWanted = 1;
        EXPECT_GT(full, 0.0f) << c.name;
        EXPECT_EQ(alone, full) << c.name;
        EXPECT_EQ(nodes, c.intervals) << c.name;
        EXPECT_EQ(Rhe[0][0], c.intervalsUnread) << c.name;
    }
    MNHe43[kSample] = 0;
    BrokenCrystal[kSample][0] = 0;
}

TEST_F(HeGrain, RunningLogGetsOneBlockPerAnalysis)
{
    RunDirectory run("hegrain");
    ASSERT_TRUE(run.made());
    ForwardCalculation = 1;
    const History h{{100.0, 0.0}, {60.0, 20.0}};
    age(h, 60e-6, 0.0, 5e-3, 138000.0, 0);
    age(h, 60e-6, 0.0, 5e-3, 138000.0, 1);
    ForwardCalculation = 0;

    const std::string path = run.path("RunningHeAges.txt");
    FILE* f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[512];
    int blocks = 0, lines = 0;
    while (fgets(line, sizeof line, f)) {
        if (std::string(line) == "&\n") blocks++;
        else if (std::string(line).rfind("RunningAge\t", 0) == 0) lines++;
    }
    fclose(f);
    EXPECT_EQ(blocks, 2);
    // 100 Myr from 60 to 20 C changes ln D by 7.7 (Ea 138 kJ/mol at 20 C), 78
    // steps of 0.1; the last step is run as 1/2, 1/4 and 1/4 (a grain at
    // 20 C has a diffusion time far longer than a step).
    EXPECT_EQ(lines, 2 * (100 + 2))
        << "the 100 sub-steps a history gets at least plus the halvings of the last, twice";
}

TEST_F(HeGrain, LongHistoryOnTheFineGridRunsClean)
{
    // 300 points, first analysis of a step-heated sample (200 intervals),
    // with damage on both solution paths.
    History h;
    for (int i = 0; i <= 300; i++) {
        h.t.push_back(150.0 * (300 - i) / 300.0);
        h.T.push_back(20.0 + 60.0 * std::fabs(std::sin(i * 0.3)));
    }
    MNHe43[kSample] = 1;
    const float series = age(h, 60e-6, 20e-6, 5e-3, 138000.0, 0, 2);
    EXPECT_TRUE(std::isfinite(series));
    EXPECT_GT(series, 0.0f);
    // A zircon cylinder (ZRDAAM) on the finite volumes: retentive enough to
    // keep the inner steps few.
    HeMineralP[0][kSample] = 1;
    HeMineral[0][kSample] = 1;
    const float fv = age(h, 60e-6, 20e-6, 4.6e-5, 169000.0, 0, 3);
    EXPECT_TRUE(std::isfinite(fv));
    EXPECT_GT(fv, 0.0f);
}

}  // namespace
