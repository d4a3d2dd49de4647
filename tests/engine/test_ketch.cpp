// Fission-track annealing: the shared damage-annealing laws, the annealing
// models by code, equivalent-time stepping, initial lengths and the
// predicted length distribution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "forward_resolution.h"
#include "hediff.h"
#include "ketch.h"

namespace {

constexpr double kMyr = 3.15576e13;
const int kAllCodes[] = {1, 100, 102, 105, 106, 107, 108};
const int kApatiteCodes[] = {1, 100, 102, 105};

struct History {
    std::vector<double> time, temp;
};

History hold(double start, double temperature) { return {{start, 0.0}, {temperature, temperature}}; }

FTPrediction run(const FTKinetics& kin, const History& h) {
    FTPrediction p;
    EXPECT_EQ(ketch_main(static_cast<int>(h.time.size()), h.time.data(), h.temp.data(), &kin, &p), 0);
    return p;
}

FTKinetics kinetics(int code, int kinType = KIN_DPAR, double value = 1.75, int projected = -1) {
    FTKinetics k;
    const double given = IsZirconModel(code) ? 0.0 : 16.3;
    SetUpKinetics(&k, code, kinType, value, projected, 0, 0, 1, given, 1.0);
    return k;
}

double distributionSum(const FTPrediction& p) {
    double sum = 0.0;
    for (int b = 1; b <= FT_LENGTH_BINS; ++b) sum += p.fdist[b];
    return sum;
}

// ---- Damage annealing shared with the He model ------------------------------------

TEST(DamageAnneal, PublishedValuesThroughTheSharedLaw) {
    struct Case { double temp; int code; double expected; };
    const Case cases[] = {{373.15, 2, 0.8759898}, {333.15, 2, 0.9319900}, {473.15, 2, 0.5928200},
                          {523.15, 3, 0.799582},  {473.15, 3, 0.915681},  {373.15, 6, 0.704898}};
    for (const Case& c : cases)
        EXPECT_NEAR(FTanneal(kMyr, c.temp, c.code), c.expected, 2e-6) << "code " << c.code;
}

TEST(DamageAnneal, EquivTimeUndoesFTanneal) {
    c0G = -1.0;
    c1G = 0.1;
    c2G = -100.0;
    for (int code = 0; code <= 6; ++code) {
        for (double t : {0.1 * kMyr, kMyr, 20.0 * kMyr}) {
            const double temp = code == 3 ? 523.15 : 353.15;
            const double r = FTanneal(t, temp, code);
            ASSERT_GT(r, 0.0) << "code " << code;
            ASSERT_LT(r, 1.0) << "code " << code;
            EXPECT_NEAR(EquivTime(r, temp, code) / t, 1.0, 1e-6) << "code " << code << " t " << t;
        }
    }
}

TEST(DamageAnneal, ZeroOnceTheLawLeavesItsRange) {
    c0G = 5.0;  // p = 1 - exp(5 + ...) < 0
    c1G = 0.1;
    c2G = -100.0;
    EXPECT_EQ(FTanneal(kMyr, 3000.0, 2), 0.0);
    EXPECT_EQ(FTanneal(kMyr, 1000.0, 6), 0.0);
    EXPECT_EQ(FTanneal(kMyr, 353.15, 4), 0.0);
}

TEST(DamageAnneal, EndsAndUnknownCodes) {
    EXPECT_EQ(EquivTime(1.0, 373.15, 2), 0.0);
    EXPECT_TRUE(std::isinf(EquivTime(0.0, 373.15, 2)));
    EXPECT_EQ(FTanneal(kMyr, 373.15, 9), 1.0);
}

TEST(DamageAnneal, RcDensityPieces) {
    struct Case { double r; int code; double expected; double tol; };
    const Case cases[] = {
        {0.9, 2, 0.841, 1e-9},   {0.6, 2, 0.0886, 1e-3}, {0.5, 2, 0.0, 0.0},
        {0.757, 2, 0.6122, 1e-3}, {0.35, 3, 0.0, 0.0},   {0.36, 3, 0.2, 1e-12}, {0.6, 3, 0.5, 1e-12},
        {0.7, 6, 0.7, 1e-12},    {0.4, 6, 0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RcDensity(c.r, c.code), c.expected, c.tol) << c.r << " code " << c.code;
    // The two apatite pieces meet at 0.757.
    EXPECT_NEAR(1.6 * 0.757 - 0.599, 9.205 * 0.757 * 0.757 - 9.157 * 0.757 + 2.269, 1e-3);
    for (double r = 0.0; r <= 1.0; r += 0.01)
        for (int code : {2, 3, 6}) EXPECT_GE(RcDensity(r, code), 0.0);
}

// ---- Model codes ---------------------------------------------------------------------

TEST(KetchModels, KnownCodes) {
    for (int code : kAllCodes) EXPECT_TRUE(KnownAnnealingModel(code)) << code;
    for (int code : {0, 2, 101, 103, 104, 109, -1}) EXPECT_FALSE(KnownAnnealingModel(code)) << code;
}

TEST(KetchModels, IsothermalHoldsAgeAndShortenMonotonically) {
    for (int code : kAllCodes) {
        const FTKinetics kin = kinetics(code);
        double lastAge = 1e9, lastLength = 1e9;
        for (double T : {40.0, 60.0, 80.0, 100.0, 120.0}) {
            const FTPrediction p = run(kin, hold(50.0, T));
            EXPECT_LT(p.age, lastAge) << "code " << code << " at " << T;
            // Once the hold keeps only its last few per cent of tracks, their
            // spread of lengths no longer follows the temperature.
            if (p.age > 0.05 * 50.0) {
                EXPECT_LT(p.meanLength, lastLength) << "code " << code << " at " << T;
            }
            EXPECT_LE(p.age, 50.0 * 1.13) << "code " << code;
            lastAge = p.age;
            lastLength = p.meanLength;
        }
    }
}

TEST(KetchModels, HotHoldErasesTheTracks) {
    // 10 Myr at the end of the history hot enough to erase the tracks of the
    // mineral: 150 deg C for apatite, 400 deg C for zircon.
    for (int code : kAllCodes) {
        const double T = IsZirconModel(code) ? 400.0 : 150.0;
        const History h{{100.0, 10.0, 0.0}, {20.0, T, T}};
        const FTPrediction p = run(kinetics(code), h);
        EXPECT_LT(p.age, 0.5) << "code " << code;
    }
}

TEST(KetchModels, InstantCoolingKeepsAgeAndLength) {
    for (int code : kAllCodes) {
        const FTKinetics kin = kinetics(code);
        const FTPrediction p = run(kin, hold(100.0, 10.0));
        EXPECT_NEAR(p.age, 100.0, 10.0) << "code " << code;
        EXPECT_GT(p.meanLength, 0.9 * kin.l0) << "code " << code;
        EXPECT_LE(p.meanLength, kin.l0 + 0.5) << "code " << code;
        EXPECT_NEAR(p.oldestTrack, 100.0, 1e-9) << "code " << code;
    }
}

const History kHistories[] = {
    {{50.0, 0.0}, {80.0, 80.0}},
    {{120.0, 60.0, 20.0, 0.0}, {130.0, 90.0, 60.0, 15.0}},
    {{80.0, 50.0, 30.0, 0.0}, {20.0, 95.0, 40.0, 10.0}},   // burial and reheating
    {{200.0, 100.0, 99.0, 0.0}, {60.0, 60.0, 20.0, 20.0}}, // fast cooling
};

TEST(KetchModels, LessResistantApatiteNeverOlderOrLonger) {
    // Ages over the calibrated range (rmr0 up to 0.84). Mean lengths up to
    // rmr0 0.7: above it kappa = 1.04 - rmr0 (or 1 - rmr0) is so small that a
    // cohort goes from long to erased within a few hundredths of rmr, and on
    // a slow cooling the surviving (young, long) tracks lift the mean.
    for (int code : {100, 105}) {
        for (const History& h : kHistories) {
            double lastAge = 1e9, lastLength = 1e9;
            for (double rmr0 : {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.84}) {
                const FTPrediction p = run(kinetics(code, KIN_RMR0, rmr0), h);
                EXPECT_LE(p.age, lastAge + 1e-9) << "code " << code << " rmr0 " << rmr0;
                if (rmr0 <= 0.7) {
                    EXPECT_LE(p.meanLength, lastLength + 1e-9) << "code " << code << " rmr0 " << rmr0;
                }
                lastAge = p.age;
                lastLength = p.meanLength;
            }
        }
    }
}

TEST(KetchModels, LargerDparNeverYounger) {
    for (int code : {100, 105}) {
        for (const History& h : kHistories) {
            double lastAge = -1.0;
            for (double dpar = 1.0; dpar <= 4.5; dpar += 0.25) {
                const FTPrediction p = run(kinetics(code, KIN_DPAR, dpar), h);
                EXPECT_GE(p.age, lastAge - 1e-9) << "code " << code << " Dpar " << dpar;
                lastAge = p.age;
            }
        }
    }
}

TEST(KetchModels, KineticParameterTypesMapToRmr0) {
    struct Case { int type; double low, high; };  // a larger value is more resistant
    const Case cases[] = {{KIN_DPAR, 1.5, 3.0}, {KIN_CL_APFU, 0.0, 0.3}, {KIN_OH_APFU, 0.0, 0.3},
                          {KIN_CL_WT, 0.0, 1.5}, {KIN_ECL, 0.0, 0.3}};
    for (int code : {100, 105})
        for (const Case& c : cases)
            EXPECT_GT(KetchamRmr0(code, c.type, c.low, 0), KetchamRmr0(code, c.type, c.high, 0))
                << "code " << code << " type " << c.type;
    EXPECT_DOUBLE_EQ(KetchamRmr0(105, KIN_RMR0, 0.7, 0), 0.7);
    EXPECT_DOUBLE_EQ(KetchamRmr0(105, KIN_RMR0, 1.5, 0), 0.99);  // held inside the law's range
    EXPECT_NE(KetchamRmr0(105, KIN_DPAR, 2.0, 0), KetchamRmr0(105, KIN_DPAR, 2.0, 1));
    EXPECT_DOUBLE_EQ(KetchamKappa(105, 0.8), 0.24);
    EXPECT_DOUBLE_EQ(KetchamKappa(100, 0.8), 0.2);
}

// ---- Distribution and lengths ------------------------------------------------------------

TEST(KetchLengths, DistributionSumsToOneAndProjectedIsLonger) {
    for (int code : kApatiteCodes) {
        for (const History& h : kHistories) {
            const FTPrediction un = run(kinetics(code, KIN_DPAR, 2.0, -1), h);
            const FTPrediction pr = run(kinetics(code, KIN_DPAR, 2.0, 1), h);
            EXPECT_NEAR(distributionSum(un), 1.0, 1e-9) << "code " << code;
            EXPECT_NEAR(distributionSum(pr), 1.0, 1e-9) << "code " << code;
            EXPECT_GT(pr.meanLength, un.meanLength) << "code " << code;
            EXPECT_NEAR(pr.age, un.age, 1e-9) << "the age does not depend on the length frame";
        }
    }
    for (int code : {106, 107, 108})
        for (const History& h : kHistories) EXPECT_NEAR(distributionSum(run(kinetics(code), h)), 1.0, 1e-9);
}

TEST(KetchLengths, HotSampleKeepsOnlyItsYoungestTracks) {
    // Held at 160 deg C: only the tracks of the last few thousand years
    // survive, and they are long.
    const FTKinetics kin = kinetics(105);
    const FTPrediction p = run(kin, hold(30.0, 160.0));
    EXPECT_GT(p.age, 0.0);
    EXPECT_LT(p.age, 0.01);
    EXPECT_LT(p.oldestTrack, 0.02);
    EXPECT_GT(p.meanLength, 0.55 * kin.l0);
    EXPECT_NEAR(distributionSum(p), 1.0, 1e-9);
}

// A sample heated to today's 140-150 C keeps only tracks thousands of
// years old. The steps of the ramp before them decide nothing and keep the
// tenth of the age (a 28th throughout took over 200 steps), while the
// answers stay within 0.1 % and 0.02 um of those with 30 times finer steps.
struct StepCase {
    History history;
    int model, maxSteps;
};

// The case takes at most its steps, and its age and mean length stay within
// `ageShare` and `lengthUm` of those with 30 times finer steps.
void expectFewStepsKeepingTheAnswers(const StepCase& c, double ageShare, double lengthUm) {
    const FTKinetics kin = kinetics(c.model);
    const FTPrediction p = run(kin, c.history);
    const std::string what = "model " + std::to_string(c.model) + " from " + std::to_string(c.history.time[0]) +
                             " Ma, " + std::to_string(c.history.temp[1]) + " C";
    EXPECT_LE(p.nsteps, c.maxSteps) << what;
    ScopedForwardRefinement finer(30, 1);
    const FTPrediction fine = run(kin, c.history);
    EXPECT_NEAR(p.age, fine.age, ageShare * fine.age) << what;
    EXPECT_NEAR(p.meanLength, fine.meanLength, lengthUm) << what;
}

TEST(KetchSteps, TracksAllVanishedTakeNoFineSteps) {
    const StepCase cases[] = {{{{20.0, 0.0}, {60.0, 150.0}}, 105, 160},
                              {{{20.0, 0.0}, {60.0, 150.0}}, 100, 180},
                              {{{100.0, 0.0}, {20.0, 140.0}}, 105, 180},
                              {{{100.0, 0.0}, {20.0, 140.0}}, 100, 215}};
    for (const StepCase& c : cases) expectFewStepsKeepingTheAnswers(c, 1e-3, 0.02);
}

// Samples buried until today where every track still counts (or only the
// youngest vanish): the steps of the hot ramp take fine steps only where the
// tracks may vanish, and a step's tracks, counted by Simpson's rule, stay
// within 0.02 % of the age and 0.005 um of the mean length with 30 times
// finer steps (counted at the mean of the ends, a tenth of the age a step
// left up to 0.05 %).
TEST(KetchSteps, TracksThatAllSurviveTakeNoFineSteps) {
    const History buried = {{80.0, 30.0, 2.0, 0.0}, {20.0, 70.0, 95.0, 120.0}};
    const History heated = {{120.0, 2.0, 0.0}, {10.0, 95.0, 105.0}};
    const StepCase cases[] = {{buried, 100, 165}, {buried, 105, 185}, {heated, 100, 150}, {heated, 105, 155}};
    for (const StepCase& c : cases) expectFewStepsKeepingTheAnswers(c, 2e-4, 0.005);
}

TEST(KetchLengths, TracksTooShortToBeSeenAreLeftOut) {
    // Long at the edge of total annealing: the unprojected Gaussians of the
    // most annealed tracks are wide and reach below 2.15 um, where no track is
    // ever measured. The distribution and its mean hold only what is seen.
    const History annealed = {{100.0, 5.0, 0.0}, {102.0, 102.0, 20.0}};
    for (int code : kApatiteCodes) {
        const FTPrediction p = run(kinetics(code, KIN_DPAR, 2.0, -1), annealed);
        ASSERT_GT(p.age, 0.0) << "code " << code;
        double unseen = 0.0, mean = 0.0;
        for (int b = 1; b <= FT_LENGTH_BINS; ++b) {
            const double centre = (b - 0.5) * FT_BIN_WIDTH;
            if (centre < 2.15) unseen += p.fdist[b];
            mean += centre * p.fdist[b];
        }
        EXPECT_EQ(unseen, 0.0) << "code " << code;
        EXPECT_NEAR(distributionSum(p), 1.0, 1e-9) << "code " << code;
        EXPECT_NEAR(p.meanLength, mean, 1e-9) << "the mean is that of the lengths that are seen";
    }
}

TEST(KetchLengths, InitialLengthsFollowThePublishedRelations) {
    // Carlson, Donelick & Ketcham (1999) for 5.5 M lengths, the Ketcham et al.
    // (2007) relation for 5.0 M; x is the kinetic value.
    struct Case { int type; double x; int projected; int etchant; double expected; };
    const Case cases[] = {
        {KIN_DPAR, 2.0, 1, 0, 16.10 + 0.205 * 2.0},   {KIN_DPAR, 2.0, -1, 0, 15.63 + 0.283 * 2.0},
        {KIN_DPAR, 1.65, -1, 1, 15.8167},             {KIN_DPAR, 2.0, 1, 1, 15.582 + 0.287 * 2.0},
        {KIN_CL_APFU, 0.2, 1, 0, 16.49 + 0.407 * 0.2}, {KIN_CL_APFU, 0.2, -1, 0, 16.18 + 0.544 * 0.2},
        {KIN_OH_APFU, 0.5, 1, 0, 16.57},              {KIN_OH_APFU, 0.5, -1, 0, 16.18},
        {KIN_CL_WT, 1.0, 1, 0, 16.495 + 0.17317},     {KIN_CL_WT, 1.0, -1, 0, 16.288 + 0.13824},
    };
    for (int code : {100, 105})
        for (const Case& c : cases)
            EXPECT_NEAR(InitialTrackLength(code, c.type, c.x, c.projected, 0, c.etchant, 1, 0.0), c.expected, 1e-4)
                << "code " << code << " type " << c.type << " projected " << c.projected;
    // Cf irradiation changes the projection, not the initial length.
    EXPECT_EQ(InitialTrackLength(105, KIN_DPAR, 2.0, 1, 1, 0, 1, 0.0), InitialTrackLength(105, KIN_DPAR, 2.0, 1, 0, 0, 1, 0.0));
    // rmr0 as the kinetic value: the Dpar its model's relation gives.
    EXPECT_NEAR(InitialTrackLength(100, KIN_RMR0, 0.840227, 1, 0, 0, 1, 0.0), 16.10 + 0.205 * 1.75, 1e-3);
    EXPECT_NEAR(InitialTrackLength(105, KIN_RMR0, 0.84, -1, 0, 0, 1, 0.0), 15.63 + 0.283 * 1.60, 1e-9);
    // Given or fixed lengths for the others.
    EXPECT_DOUBLE_EQ(InitialTrackLength(102, KIN_DPAR, 2.0, -1, 0, 0, 0, 15.9), 15.9);
    EXPECT_DOUBLE_EQ(InitialTrackLength(105, KIN_DPAR, 2.0, -1, 0, 0, 0, 15.9), 15.9);
    EXPECT_DOUBLE_EQ(InitialTrackLength(106, KIN_DPAR, 0.0, -1, 0, 0, 0, 0.0), 11.35);
    EXPECT_DOUBLE_EQ(InitialTrackLength(107, KIN_DPAR, 0.0, -1, 0, 0, 0, 0.0), 11.63);
    EXPECT_DOUBLE_EQ(InitialTrackLength(108, KIN_DPAR, 0.0, -1, 0, 0, 0, 0.0), 11.17);
    FTKinetics k;
    SetUpKinetics(&k, 102, KIN_DPAR, 2.0, -1, 0, 0, 0, -16.0, 0.9);  // sampled: magnitude, scaled
    EXPECT_DOUBLE_EQ(k.l0, 16.0 * 0.9);
}

TEST(KetchLengths, ProjectionOfReducedLengths) {
    // Ketcham, Donelick & Donelick (2000) eqs. 8a (Cf) and 8b.
    struct Case { double rc; int cf; double rm; };
    const Case cases[] = {{1.0, 0, 0.995}, {0.8, 0, -1.499 * 0.64 + 4.150 * 0.8 - 1.656}, {0.4835, 0, 0.0},
                          {1.0, 1, 0.9943}, {0.8, 1, 1.396 * 0.8 - 0.4017},               {0.2, 1, 0.0}};
    for (const Case& c : cases) EXPECT_NEAR(ProjectedToMeanReduced(c.rc, c.cf), c.rm, 2e-4) << c.rc << " cf " << c.cf;
    for (int cf : {0, 1})
        for (double rc = 0.55; rc < 1.0; rc += 0.05) {
            EXPECT_LT(ProjectedToMeanReduced(rc, cf), rc);
            EXPECT_NEAR(MeanToProjectedReduced(ProjectedToMeanReduced(rc, cf), cf), rc, 1e-9);
        }
    // The published spreads of one cohort (fractions of the initial length).
    EXPECT_NEAR(ReducedLengthSD(1.0, 1), 0.1081 - 0.1642 + 0.1052, 1e-12);
    EXPECT_NEAR(ReducedLengthSD(0.8, -1), 0.4572 - 0.8815 * 0.8 + 0.4947 * 0.64, 1e-12);
}

// ---- Published laws -------------------------------------------------------------------

TEST(KetchLaws, PublishedCheckValues) {
    // Reduced lengths after 1 Myr (t in s; Tagami and Yamada in hours).
    struct Case { int code; double tempC; double expected; double tol; };
    const Case cases[] = {
        {100, 100.0, 0.8757101462, 1e-9}, {100, 0.0, 0.9697721478, 1e-9},                                   // Ketcham 1999
        {105, 100.0, 0.8759898, 1e-7},    {105, 60.0, 0.9319900, 1e-7},   {105, 200.0, 0.5928200, 1e-7},   // Ketcham 2007
        {107, 250.0, 0.799582, 1e-6},     {107, 200.0, 0.9156810748820664, 1e-9},                          // Guenthner 2013
        {1, 100.0, 0.704898, 1e-6},       {1, 50.0, 0.909006, 1e-6},      {1, 0.0, 0.981441, 1e-6},        // Laslett 1987
        {102, 100.0, 0.704898, 1e-6},
        {108, 100.0, 0.9892950, 1e-7},    {108, 300.0, 0.5837528, 1e-7},                                   // Yamada 2007 PC
        {106, 250.0, 0.8987, 1e-4},                                                                        // Tagami 1998
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AnnealedReducedLength(c.code, kMyr, c.tempC + 273.15), c.expected, c.tol)
            << "code " << c.code << " at " << c.tempC;
}

TEST(KetchLaws, ZirconLawsAtLaboratoryConditions) {
    // Tagami (t in hours) against Yamada's parallel curvilinear law: both
    // leave half-length tracks, where t in seconds would erase them all.
    struct Case { double tempC, seconds, tagami, yamada; };
    const Case cases[] = {{700.0, 3600.0, 0.544, 0.592}, {805.0, 100.6, 0.509, 0.536}, {912.0, 3.9, 0.510, 0.476}};
    for (const Case& c : cases) {
        EXPECT_NEAR(AnnealedReducedLength(106, c.seconds, c.tempC + 273.15), c.tagami, 1e-3) << c.tempC;
        EXPECT_NEAR(AnnealedReducedLength(108, c.seconds, c.tempC + 273.15), c.yamada, 1e-3) << c.tempC;
    }
}

TEST(KetchLaws, Rmr0FromKineticParameters) {
    struct Case { int code, type; double value; int etchant; double expected; };
    const Case cases[] = {
        {100, KIN_DPAR, 1.75, 0, 0.840227},  {100, KIN_DPAR, 1.2, 0, 0.840227},  // held at 1.75 um
        {100, KIN_DPAR, 3.0, 0, 1.0 - std::exp(0.647 * 1.25 - 1.834)}, {100, KIN_DPAR, 4.7, 0, 0.0},
        {105, KIN_DPAR, 1.75, 0, 0.830939},  {105, KIN_DPAR, 1.60, 0, 0.84},     {105, KIN_DPAR, 1.2, 0, 0.84},
        {105, KIN_DPAR, 4.58, 0, 0.0},
        {105, KIN_DPAR, 2.0, 1, 0.84 * std::pow((4.58 - (0.9231 * 2.0 + 0.2515)) / 2.98, 0.21)},
        {100, KIN_CL_APFU, 0.0, 0, 1.0 - std::exp(-1.834)}, {100, KIN_CL_APFU, 0.9, 0, 0.0},
        {105, KIN_CL_APFU, 0.0, 0, 0.83},    {105, KIN_CL_APFU, 1.1, 0, 0.0},
        {105, KIN_CL_APFU, 0.5, 0, 0.83 * std::pow(0.37 / 0.87, 0.23)},
        {100, KIN_CL_WT, 1.0, 0, 1.0 - std::exp(2.107 * 0.2978 - 1.834)},
        {100, KIN_OH_APFU, 0.5, 0, 0.84 * (1.0 - std::pow(0.5, 4.5))},
        {105, KIN_OH_APFU, 0.5, 0, 0.84 * (1.0 - std::pow(0.5, 4.5))},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(KetchamRmr0(c.code, c.type, c.value, c.etchant), c.expected, 1e-6)
            << "code " << c.code << " type " << c.type << " value " << c.value;
    EXPECT_DOUBLE_EQ(KetchamKappa(105, 0.0), 1.0) << "held at 1";
}

// ---- Time stepping ---------------------------------------------------------------------

// A ramping step's annealing is carried by the power mean of its
// temperature; narrow ramps take its logarithm from a series, which must
// agree with the closed form, worked in long double, out to the reach of the
// series (narrower ramps would lose the closed form its digits) and for rate
// exponents from barely above 1 to steep.
TEST(KetchStepping, NarrowRampPowerMeanFollowsItsClosedForm) {
    for (double n : {2.5, 10.0, 41.0, 80.0, 150.0})
        for (double nx : {0.05, 0.1, 0.2, 0.249}) {
            const long double x = nx / n;
            const long double exact =
                    std::log((std::pow(1.0L + x, n) - std::pow(1.0L - x, n)) / (2.0L * n * x));
            const double got = RampPowerMeanLn(static_cast<double>(x), n);
            EXPECT_NEAR(got, static_cast<double>(exact), 1e-9 * static_cast<double>(exact))
                    << "n " << n << ", n x " << nx;
        }
}

TEST(KetchStepping, ResultDoesNotDependOnHowThePathIsCut) {
    // The same linear cooling given as 2 or as 11 points, and the same hold
    // given as 1 or as 10 segments.
    History coarse{{100.0, 0.0}, {140.0, 10.0}};
    History fine;
    for (int i = 0; i <= 10; ++i) {
        fine.time.push_back(100.0 - 10.0 * i);
        fine.temp.push_back(140.0 - 13.0 * i);
    }
    History holdCut;
    for (int i = 0; i <= 10; ++i) {
        holdCut.time.push_back(50.0 - 5.0 * i);
        holdCut.temp.push_back(85.0);
    }
    for (int code : kAllCodes) {
        const FTKinetics kin = kinetics(code);
        EXPECT_NEAR(run(kin, coarse).age, run(kin, fine).age, 1e-3 * run(kin, fine).age + 1e-6) << code;
        // Cut into segments the steps fall a little differently: the same
        // age to well within the steps' own error.
        EXPECT_NEAR(run(kin, hold(50.0, 85.0)).age, run(kin, holdCut).age, 1e-4 * run(kin, holdCut).age) << code;
    }
}

TEST(KetchStepping, FastCoolingIsResolved) {
    // A drop of 100 deg C in 1 Myr after a long hot hold: the steps follow the
    // temperature, so the age is that of the cooling.
    const History h{{60.0, 20.0, 19.0, 0.0}, {130.0, 130.0, 20.0, 20.0}};
    const FTPrediction p = run(kinetics(105), h);
    EXPECT_NEAR(p.age, 20.0, 2.5);
    EXPECT_GE(p.nsteps, 100);
}

TEST(KetchStepping, LongHistoriesAreNeverRefused) {
    History saw;
    for (int i = 0; i <= 300; ++i) {  // a saw-tooth of 300 segments
        saw.time.push_back(600.0 - 2.0 * i);
        saw.temp.push_back(i % 2 ? 20.0 : 110.0);
    }
    History path;  // 1,201 points
    for (int i = 0; i <= 1200; ++i) {
        path.time.push_back(240.0 - 0.2 * i);
        path.temp.push_back(110.0 - 0.08 * i + 10.0 * std::sin(0.05 * i));
    }
    for (const History* h : {&saw, &path}) {
        const FTPrediction p = run(kinetics(105), *h);
        EXPECT_GT(p.nsteps, static_cast<int>(h->time.size()) - 1);
        EXPECT_GT(p.age, 0.0);
        EXPECT_NEAR(distributionSum(p), 1.0, 1e-9);
    }
    // A workspace sized for the run holds the steps such histories need.
    EXPECT_GE(AnnealingStepsBound(1201, 100.0), run(kinetics(105), path).nsteps);
    EXPECT_GE(AnnealingStepsBound(301, 90.0), run(kinetics(105), saw).nsteps);
}

// ---- Against a direct integration of the rate law ----------------------------------
// Ketcham, Donelick & Carlson (1999) fanning curvilinear law of the most
// resistant apatite, g(r) = c0 + c1 (ln t - c2) / (ln(1/T) - c3), read as the
// rate it implies at the present state and temperature:
// dg/dt = c1 / ((ln(1/T) - c3) t_eq), ln t_eq = c2 + (ln(1/T) - c3)(g - c0) / c1.
// Each cohort is integrated from its birth to the present along the history
// (temperatures linear between its points) by an adaptive Runge-Kutta
// (Cash-Karp) step; equivalent-time steps taken in any other order than the
// one the tracks lived them, or at a temperature that misstates a step's
// annealing, move the age by up to a few per cent on these histories.
struct RateLaw {
    double c0 = -19.844, c1 = 0.38951, c2 = -51.253, c3 = -7.6423, alpha = -0.12327, beta = -11.988;
    double term(double tempC) const { return -std::log(tempC + 273.15) - c3; }
    double rate(double g, double tempC) const {  // dg per Myr
        const double th = term(tempC);
        return c1 / th * std::exp(-(c2 + th * (g - c0) / c1)) * kMyr;
    }
    double g(double seconds, double tempC) const { return c0 + c1 * (std::log(seconds) - c2) / term(tempC); }
    double r(double g) const {
        const double y = 1.0 + alpha * g;
        const double base = y > 0.0 ? 1.0 - beta * std::pow(y, 1.0 / alpha) : -1.0;
        return base > 0.0 ? std::pow(base, 1.0 / beta) : 0.0;
    }
};

double temperatureAt(const History& h, double t) {
    for (size_t i = 0; i + 1 < h.time.size(); ++i)
        if (t <= h.time[i] && t >= h.time[i + 1])
            return h.temp[i] + (h.temp[i + 1] - h.temp[i]) * (h.time[i] - t) / (h.time[i] - h.time[i + 1]);
    return h.temp.back();
}

// The state at the present of the tracks born at `born` Ma.
double integratedState(const RateLaw& law, const History& h, double born) {
    const double first = 1e-9;  // Ma: the isothermal law starts the cohort
    double g = law.g(first * kMyr, temperatureAt(h, born)), t = born - first, step = first;
    const auto f = [&](double at, double state) { return law.rate(state, temperatureAt(h, at)); };
    std::vector<double> stops;
    for (double point : h.time)
        if (point < t) stops.push_back(point);
    for (double stop : stops) {
        while (t > stop) {
            step = std::fmin(step, t - stop);
            const double k1 = f(t, g);
            const double k2 = f(t - step / 5, g + step * (k1 / 5));
            const double k3 = f(t - 3 * step / 10, g + step * (3 * k1 / 40 + 9 * k2 / 40));
            const double k4 = f(t - 3 * step / 5, g + step * (3 * k1 / 10 - 9 * k2 / 10 + 6 * k3 / 5));
            const double k5 = f(t - step, g + step * (-11 * k1 / 54 + 5 * k2 / 2 - 70 * k3 / 27 + 35 * k4 / 27));
            const double k6 = f(t - 7 * step / 8, g + step * (1631 * k1 / 55296 + 175 * k2 / 512 + 575 * k3 / 13824 +
                                                                 44275 * k4 / 110592 + 253 * k5 / 4096));
            const double fifth = g + step * (37 * k1 / 378 + 250 * k3 / 621 + 125 * k4 / 594 + 512 * k6 / 1771);
            const double fourth = g + step * (2825 * k1 / 27648 + 18575 * k3 / 48384 + 13525 * k4 / 55296 +
                                              277 * k5 / 14336 + k6 / 4);
            const double error = std::fabs(fifth - fourth), tolerance = 1e-9 * (1.0 + std::fabs(g));
            if (error <= tolerance) {
                g = fifth;
                t -= step;
            }
            step *= std::fmin(4.0, std::fmax(0.1, 0.9 * std::pow(tolerance / (error + 1e-300), 0.2)));
        }
    }
    return g;
}

// The age of an apatite of rmr0 0.84 (kappa 0.16) from cohorts integrated
// directly, each counted by the density of its c-axis projected length
// (Ketcham, Donelick & Donelick 2000, eqs. 7a/7b, with the 0.55 cut-off).
double integratedAge(const History& h, int cohorts) {
    const RateLaw law;
    const double span = h.time.front() - h.time.back(), rmr0 = 0.84, kappa = 0.16;
    double densityTime = 0.0;
    for (int i = 0; i < cohorts; ++i) {
        const double born = h.time.front() - span * (i + 0.5) / cohorts;
        const double r = law.r(integratedState(law, h, born));
        const double rc = r > rmr0 ? std::pow((r - rmr0) / (1.0 - rmr0), kappa) : 0.0;
        const double density = rc > 0.757 ? 1.6 * rc - 0.599 : (rc >= 0.55 ? 9.205 * rc * rc - 9.157 * rc + 2.269 : 0.0);
        densityTime += density * span / cohorts;
    }
    return densityTime / FT_STANDARD_DENSITY;
}

TEST(KetchStepping, AgesFollowADirectIntegrationOfTheRateLaw) {
    struct Case {
        const char* name;
        History history;
    };
    const Case cases[] = {
            {"heating to 105 C at present", {{120.0, 20.0, 0.0}, {10.0, 70.0, 105.0}}},
            {"slow heating to 100 C, cooled in the last 5 Myr", {{100.0, 5.0, 0.0}, {18.0, 100.0, 10.0}}},
            {"cooling with a late reheating to 85 C", {{100.0, 60.0, 8.0, 3.0, 0.0}, {110.0, 20.0, 20.0, 85.0, 15.0}}},
    };
    for (const Case& c : cases) {
        const double expected = integratedAge(c.history, 600);
        const FTPrediction p = run(kinetics(ANNEAL_KETCHAM1999, KIN_RMR0, 0.84, 1), c.history);
        EXPECT_NEAR(p.age, expected, 1e-3 * expected) << c.name;
    }
}

// ---- Young ages at the default step -------------------------------------------------
// A young age is set by where its oldest surviving tracks were born, often
// a few steps into a late cooling or just after a late reheating. Each
// history is run as given, given with 100 times the points along the same
// path, and as given at 20 times finer steps (converged to 1e-5 on these).

History withMorePoints(const History& h, int factor) {
    History out;
    for (size_t i = 0; i + 1 < h.time.size(); ++i)
        for (int j = 0; j < factor; ++j) {
            const double a = static_cast<double>(j) / factor;
            out.time.push_back(h.time[i] + (h.time[i + 1] - h.time[i]) * a);
            out.temp.push_back(h.temp[i] + (h.temp[i + 1] - h.temp[i]) * a);
        }
    out.time.push_back(h.time.back());
    out.temp.push_back(h.temp.back());
    return out;
}

// A history of 20-150 Ma with two to six points, half of them in the last
// 15 Myr, at 10-140 deg C, ending at 0-25 deg C: late reheatings and ages
// from a few tenths of a Ma to tens of Ma. The draws are mapped by hand so
// that every standard library gives the same histories.
History randomYoungHistory(std::mt19937& draw) {
    const auto u = [&draw] { return static_cast<double>(draw()) / 4294967296.0; };
    History h;
    const double start = 20.0 + 130.0 * u();
    h.time.push_back(start);
    h.temp.push_back(10.0 + 130.0 * u());
    std::vector<double> times;
    const int inner = 2 + static_cast<int>(u() * 5.0);
    for (int i = 0; i < inner; ++i) times.push_back(u() < 0.5 ? 0.2 + 15.0 * u() : start * u());
    std::sort(times.rbegin(), times.rend());
    for (double t : times) {
        const double temp = 10.0 + 130.0 * u();
        if (t > 1e-3 && t < h.time.back() - 1e-3) {
            h.time.push_back(t);
            h.temp.push_back(temp);
        }
    }
    h.time.push_back(0.0);
    h.temp.push_back(25.0 * u());
    return h;
}

FTPrediction runRefined(const FTKinetics& kin, const History& h, int refinement) {
    ScopedForwardRefinement finer(refinement, 1);
    return run(kin, h);
}

TEST(KetchStepping, YoungAgesConvergeAtTheDefaultStep) {
    struct Case {
        std::string name;
        History history;
    };
    std::vector<Case> cases = {
            {"hot until 1.1 Ma, then fast cooling", {{37.7, 29.4, 4.37, 4.10, 1.14, 0.0}, {83.7, 130.5, 33.8, 119.2, 126.3, 9.7}}},
            {"reheated to 134 C, quenched at 5.4 Ma", {{42.05, 41.82, 5.61, 5.20, 0.0}, {57.3, 92.5, 134.3, 61.5, 23.9}}},
            {"late reheatings at 4.2 and 0.3 Ma", {{29.65, 23.97, 9.70, 6.40, 4.20, 2.19, 0.28, 0.0}, {123.3, 139.4, 120.2, 35.6, 112.5, 77.5, 86.4, 16.6}}},
            {"cooled from 133 C over the last 1.2 Myr", {{117.11, 84.54, 1.15, 0.0}, {96.7, 15.9, 132.7, 2.1}}},
            {"hot hold quenched at 11.8 Ma, reheated to 89 C", {{78.12, 11.82, 11.82, 8.56, 0.68, 0.0}, {44.0, 137.2, 29.6, 89.2, 19.3, 1.4}}},
            {"heated to 137 C at 5.8 Ma, quenched to 88 C", {{61.13, 22.66, 9.51, 5.83, 5.72, 0.0}, {33.1, 124.7, 97.9, 137.4, 87.7, 18.4}}},
    };
    std::mt19937 draw(20261215u);
    for (int i = 0; i < 30; ++i) cases.push_back({"random history " + std::to_string(i), randomYoungHistory(draw)});
    const FTKinetics models[] = {kinetics(ANNEAL_KETCHAM1999, KIN_DPAR, 2.0, 1), kinetics(ANNEAL_KETCHAM2007, KIN_RMR0, 0.84, 1)};
    for (const FTKinetics& kin : models)
        for (const Case& c : cases) {
            const FTPrediction given = run(kin, c.history);
            const FTPrediction dense = run(kin, withMorePoints(c.history, 100));
            const FTPrediction fine = runRefined(kin, c.history, 20);
            const std::string label = c.name + ", model " + std::to_string(kin.model);
            EXPECT_NEAR(given.age, dense.age, 1e-3 * dense.age) << label;
            EXPECT_NEAR(given.meanLength, dense.meanLength, 0.02) << label;
            EXPECT_NEAR(given.age, fine.age, 1e-3 * fine.age) << label;
            EXPECT_NEAR(given.meanLength, fine.meanLength, 0.02) << label;
        }
}

TEST(KetchStepping, UnusableHistoriesAreRefused) {
    const FTKinetics kin = kinetics(105);
    FTPrediction p;
    const double t1[] = {10.0};
    const double T1[] = {20.0};
    EXPECT_EQ(ketch_main(1, t1, T1, &kin, &p), 1);
    const double tUp[] = {0.0, 10.0};
    const double T2[] = {20.0, 20.0};
    EXPECT_EQ(ketch_main(2, tUp, T2, &kin, &p), 1);
    const double tOk[] = {10.0, 0.0};
    const double TNan[] = {NAN, 20.0};
    EXPECT_EQ(ketch_main(2, tOk, TNan, &kin, &p), 1);
    EXPECT_EQ(p.age, 0.0);
    EXPECT_EQ(distributionSum(p), 0.0);
    FTKinetics unknown = kin;
    unknown.model = 103;
    EXPECT_EQ(ketch_main(2, tOk, T2, &unknown, &p), 1);
    EXPECT_EQ(ketch_main(KETCH_MAX_POINTS + 1, tOk, T2, &kin, &p), 1);
}

}  // namespace

// A sample held far below 0 C anneals its tracks so little that the step
// ending today is not split: it still counts its whole span, so the default
// steps give the age of steps 30 times finer.
TEST(KetchSteps, UnsplitYoungestStepCountsItsWholeSpan) {
    for (int code : {100, 105})
        for (double T : {-60.0, -20.0}) {
            const FTPrediction p = run(kinetics(code), hold(10.0, T));
            ScopedForwardRefinement finer(30, 1);
            const FTPrediction fine = run(kinetics(code), hold(10.0, T));
            EXPECT_NEAR(p.age, fine.age, 1e-4 * fine.age) << "model " << code << " at " << T << " C";
        }
}
