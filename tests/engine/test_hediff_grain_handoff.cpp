// What the grain model hands on after its last sub-step: the age range of
// broken crystals (one or no termination) and the 4He/3He step-heating
// prediction of the first analysis of a step-heated sample, all driven
// through get_he as the forward-model driver calls it.
#include "he_grain_fixture.h"
#include "he43_rows.h"
#include "hediff_stepheat.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSample = 6;
constexpr double kRadius = 60e-6;
constexpr double kDo = 5e-3;       // Durango apatite, m2/s
constexpr double kEa = 138000.0;   // J/mol
constexpr float kFarAbove = 1e6f;  // an observed age above every range

// Partially reset, then cooled: a broad profile, so that terminations and
// prism differ clearly.
const History kTwoStage{{100.0, 60.0, 0.0}, {110.0, 60.0, 15.0}};

struct Range {
    float bottom, top;
};

class GrainHandOff : public HeSampleTest<kSample, 3> {
protected:
    void SetUp() override
    {
        HeSampleTest::SetUp();
        for (int a = 0; a < MAXHE; a++) {
            BrokenCrystalSize[kSample][a][3] = 0.0f;
            MHe_obs[a][3][kSample] = MHe_obs[a][4][kSample] = 0.0f;
        }
        NoPlotData = 0;
        savedBroken_ = HaveBrokenCrystals;
        HaveBrokenCrystals = 1;
        IX = 101, IY = 202, IZ = 303;
    }
    void TearDown() override
    {
        HeSampleTest::TearDown();
        HaveBrokenCrystals = savedBroken_;
        for (int a = 0; a < MAXHE; a++) BrokenCrystal[kSample][a] = 0;
    }

    // Predicted age of analysis a; lengthInRadii > 0 is the fragment length
    // (handed over negative, as the analysis record holds it).
    float age(const History& h, int a = 0, double lengthInRadii = 0.0, float* slot = nullptr)
    {
        std::vector<double> t = h.t, T = h.T;
        const double U = 100.0;
        return get_he(a, h.last(), t.data(), T.data(), static_cast<float>(kRadius), 0.0f, static_cast<float>(kDo),
                      static_cast<float>(kEa), kSample, a, 0, U, 0.0, 0.0, U, 0.0, 0.0, U, 0.83, 0.21,
                      -lengthInRadii * kRadius, slot);
    }
    float fragment(int kind, double lengthInRadii, float observed, float error = 1.0f, int a = 0,
                   const History& h = kTwoStage)
    {
        BrokenCrystal[kSample][a] = kind;
        MHe_obs[a][3][kSample] = observed;
        MHe_obs[a][4][kSample] = error;
        float slot = 0.0f;
        const float got = age(h, a, lengthInRadii, &slot);
        BrokenCrystal[kSample][a] = 0;
        return got;
    }
    // An observed age above the range gives its top, 0 its bottom.
    Range range(int kind, double lengthInRadii, int a = 0)
    {
        return {fragment(kind, lengthInRadii, 0.0f, 1.0f, a), fragment(kind, lengthInRadii, kFarAbove, 1.0f, a)};
    }
    float whole(int geometry, int a = 0)
    {
        const int saved = HeMineralP[a][kSample];
        HeMineralP[a][kSample] = geometry;
        const float got = age(kTwoStage, a);
        HeMineralP[a][kSample] = saved;
        return got;
    }

    int savedBroken_ = 0;
};

// ---- Broken crystals on the series path ------------------------------------------

TEST_F(GrainHandOff, FragmentOfOneRadiusWithItsTerminationIsAHemisphere)
{
    const float sphere = whole(2);
    const Range r = range(1, 1.0);
    EXPECT_NEAR(r.bottom, sphere, 2e-4 * sphere) << "hemisphere age = whole-sphere age";
    EXPECT_GT(r.top, r.bottom);
}

TEST_F(GrainHandOff, RangesLieBetweenSphereAndCylinder)
{
    const float sphere = whole(2);
    const float cylinder = whole(1);  // an unbroken infinite cylinder (finite volumes)
    ASSERT_GT(cylinder, 1.05f * sphere) << "the fixture must tell the shapes apart";

    const Range oneT = range(1, 2.0);
    const Range noT = range(2, 2.0);
    EXPECT_GT(oneT.bottom, sphere);
    EXPECT_GT(oneT.top, oneT.bottom);
    EXPECT_GT(noT.top, oneT.top);
    // The top of a fragment without terminations is the prism itself: the
    // cylinder that the series path carries beside the sphere. That cylinder
    // lies on nodes whose rim node holds no He, and the fragment routines
    // integrate it so: on this history, which ends cold with a thin depleted
    // rim, it keeps about 0.6 % less than the whole cylinder's shells.
    EXPECT_NEAR(noT.top, cylinder, 0.008 * cylinder);
    EXPECT_LT(noT.top, cylinder);
    // An unplaced fragment sits at the crystal's end: same piece as 1T.
    EXPECT_NEAR(noT.bottom, oneT.bottom, 1e-5 * oneT.bottom);

    // Placed with both ends in the prism: a single age, the cylinder's.
    BrokenCrystalSize[kSample][0][3] = static_cast<float>(2.0 * kRadius * 1e6);
    const Range placed = range(2, 2.0);
    EXPECT_FLOAT_EQ(placed.bottom, noT.top);
    EXPECT_FLOAT_EQ(placed.top, noT.top);
}

TEST_F(GrainHandOff, ObservedAgeChoosesBoundOrItselfAndCallsRepeat)
{
    const Range r = range(1, 0.6);  // shorter than a radius: a Monte Carlo cap
    ASSERT_GT(r.top, r.bottom);
    struct Case {
        float observed;
        float expected;
    } cases[] = {
        {r.top * 1.5f, r.top},
        {r.bottom * 0.5f, r.bottom},
    };
    for (const Case& c : cases) {
        const float first = fragment(1, 0.6, c.observed);
        const float second = fragment(1, 0.6, c.observed);
        EXPECT_EQ(first, c.expected) << c.observed;
        EXPECT_EQ(first, second) << "the cap integral restarts its generator";
    }
    // Inside the range: the observed age moved by half its error times a
    // normal draw, the same draw for the same seeds.
    const float inside = 0.5f * (r.bottom + r.top);
    const float error = 0.01f * inside;
    IX = 7, IY = 8, IZ = 9;
    const float first = fragment(1, 0.6, inside, error);
    IX = 7, IY = 8, IZ = 9;
    const float second = fragment(1, 0.6, inside, error);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, inside);
    EXPECT_NEAR(first, inside, 2.5f * error);
}

TEST_F(GrainHandOff, ModelledCrystalLengthIsReportedAndWholeCrystalsUntouched)
{
    const float sphere = whole(2);
    BrokenCrystal[kSample][1] = 2;
    float slot = 0.0f;
    age(kTwoStage, 1, 2.0, &slot);
    EXPECT_NEAR(slot, 6.0 * kRadius, 1e-3 * kRadius) << "three fragment lengths";
    BrokenCrystal[kSample][1] = 0;
    // A broken analysis without a full-length slot still gets its range.
    BrokenCrystal[kSample][0] = 1;
    MHe_obs[0][3][kSample] = 0.0f;
    EXPECT_NEAR(age(kTwoStage, 0, 1.0, nullptr), sphere, 2e-4 * sphere);
    // No fragment length: the whole-grain age stays.
    EXPECT_EQ(age(kTwoStage, 0, 0.0, nullptr), sphere);
    BrokenCrystal[kSample][0] = 0;
    // A whole crystal next to a broken one keeps its own age.
    EXPECT_EQ(whole(2, 2), sphere);
}

TEST_F(GrainHandOff, MeasuredProfileKeepsTheHemisphereAtTheWholeGrainAge)
{
    const int s = kSample;
    HaveProfile[s] = 1;
    Nprofile[s] = 3;
    const double r[3] = {0.0, 30e-6, 60e-6}, v[3] = {1.0, 0.6, 0.2};  // core-rich
    for (int i = 0; i < 3; i++) {
        Rprofile[s][i] = r[i];
        UCa[s][i] = v[i];
    }
    const float profiled = whole(2);
    const Range hemi = range(1, 1.0);
    const Range noT = range(2, 2.0);
    HaveProfile[s] = 0;
    Nprofile[s] = 0;
    EXPECT_NEAR(hemi.bottom, profiled, 2e-4 * profiled);
    EXPECT_GT(hemi.top, hemi.bottom);
    EXPECT_GT(noT.top, hemi.top);
}

// ---- Broken crystals whose grain takes the finite volumes --------------------------

TEST_F(GrainHandOff, NonSphericalGrainsGetTheRangesOfTheSeriesPath)
{
    const Range seriesHemi = range(1, 1.0);
    const Range series1T = range(1, 2.0);
    const Range series0T = range(2, 2.0);
    const float cylinder = whole(1);
    for (const int geometry : {1, 0}) {
        HeMineralP[0][kSample] = geometry;
        const Range hemi = range(1, 1.0);
        const Range oneT = range(1, 2.0);
        const Range noT = range(2, 2.0);
        EXPECT_NEAR(hemi.bottom, seriesHemi.bottom, 0.003 * seriesHemi.bottom) << "geometry " << geometry;
        EXPECT_NEAR(oneT.bottom, series1T.bottom, 0.003 * series1T.bottom) << "geometry " << geometry;
        EXPECT_NEAR(oneT.top, series1T.top, 0.003 * series1T.top) << "geometry " << geometry;
        EXPECT_NEAR(noT.top, series0T.top, 0.005 * series0T.top) << "geometry " << geometry;
        // The prism of a cylindrical grain is the grain's own solution, as
        // the fragment routines integrate it on the nodes (see above).
        if (geometry == 1) {
            EXPECT_NEAR(noT.top, cylinder, 0.008 * cylinder);
        }
    }
    HeMineralP[0][kSample] = 2;
}

// Zoned first analysis (finite volumes with per-node zoning factors).
class ZonedGrainHandOff : public GrainHandOff, protected ZoneRows {
protected:
    void SetUp() override
    {
        GrainHandOff::SetUp();
        uniformTwoZones(kSample);
    }
    void TearDown() override
    {
        detachZones(kSample);
        GrainHandOff::TearDown();
    }
    void zone(double core, double rim)
    {
        zu[0] = core;
        zu[1] = rim;
        GetUThSmZoning(1, kSample, 0, 2, 0, 0);
        M_IsZoned[kSample] = 2;
    }
    // A zone point's value holds from it outwards: core inside 30 um, rim outside.
    void coreAndRim(double core, double rim)
    {
        zr[0] = 15e-6;
        zr[1] = 30e-6;
        zr[2] = 60e-6;
        zu[0] = core;
        zu[1] = zu[2] = rim;
        GetUThSmZoning(1, kSample, 0, 3, 0, 0);
        M_IsZoned[kSample] = 3;
    }
};

TEST_F(ZonedGrainHandOff, UniformZoningGivesTheRangesOfTheSeriesPath)
{
    const Range seriesHemi = range(1, 1.0);
    const Range series1T = range(1, 2.0);
    const Range series0T = range(2, 2.0);
    zone(100, 100);
    const float zonedWhole = whole(2);
    const Range hemi = range(1, 1.0);
    const Range oneT = range(1, 2.0);
    const Range noT = range(2, 2.0);
    EXPECT_NEAR(hemi.bottom, zonedWhole, 2e-3 * zonedWhole) << "the hemisphere is the zoned grain itself";
    EXPECT_NEAR(hemi.bottom, seriesHemi.bottom, 0.003 * seriesHemi.bottom);
    EXPECT_NEAR(oneT.bottom, series1T.bottom, 0.003 * series1T.bottom);
    EXPECT_NEAR(oneT.top, series1T.top, 0.003 * series1T.top);
    EXPECT_NEAR(noT.top, series0T.top, 0.005 * series0T.top);
}

TEST_F(ZonedGrainHandOff, RimRichGrainRangesBracketItsWholeGrainAge)
{
    coreAndRim(20, 180);  // uranium-rich rim
    const float zonedWhole = whole(2);
    const Range hemi = range(1, 1.0);
    const Range oneT = range(1, 2.0);
    const Range noT = range(2, 2.0);
    EXPECT_NEAR(hemi.bottom, zonedWhole, 2e-3 * zonedWhole);
    EXPECT_GT(oneT.bottom, zonedWhole);
    EXPECT_GT(oneT.top, oneT.bottom);
    EXPECT_GT(noT.top, oneT.top);
}

// ---- The fast approximation --------------------------------------------------------

TEST_F(ZonedGrainHandOff, FastApproximationEmptiesACylinderTooHotForItsSteps)
{
    // Held at 90 C up to the present: every sub-step needs more than 50
    // inner steps in the cylinder.
    const History hot{{20.0, 0.0}, {90.0, 90.0}};
    const History cold{{100.0, 99.0, 0.0}, {10.0, 10.0, 10.0}};
    for (const bool zoned : {false, true}) {
        if (zoned)
            zone(100, 100);
        else
            M_IsZoned[kSample] = 0;
        HaveBrokenCrystals = 1;
        const float fullHot = fragment(2, 2.0, kFarAbove, 1.0f, 0, hot);
        const float fullCold = fragment(2, 2.0, kFarAbove, 1.0f, 0, cold);
        HaveBrokenCrystals = 2;
        const float fastHot = fragment(2, 2.0, kFarAbove, 1.0f, 0, hot);
        const float fastCold = fragment(2, 2.0, kFarAbove, 1.0f, 0, cold);
        EXPECT_GT(fullHot, 0.05f) << "zoned " << zoned;
        EXPECT_EQ(fastHot, 0.0f) << "zoned " << zoned;
        EXPECT_EQ(fastCold, fullCold) << "a retentive cylinder never reaches the cap; zoned " << zoned;
        EXPECT_GT(fastCold, 90.0f);
    }
}

// ---- 4He/3He step heating -------------------------------------------------------------

class StepHeatedGrain : public GrainHandOff {
protected:
    void SetUp() override
    {
        GrainHandOff::SetUp();
        ASSERT_TRUE(run_.made());
        savedBinary_ = BinaryOutput;
        BinaryOutput = 0;
        Reload43[kSample] = 0;
        BeginHe43Setup();
        const std::string path = std::string(TEST_DATA_DIR) + "/he43/Rock43.txt";
        ASSERT_EQ(LoadHe43Sample(path.c_str(), kSample, kDo, kEa), 0) << SetupMessage;
        ASSERT_EQ(MNHe43[kSample], 1);
    }
    void TearDown() override
    {
        He43SyntheticStream = nullptr;
        GEN_SYNTHETIC = 0;
        ReleaseHe43Rows(kSample);
        Reload43[kSample] = 0;
        BinaryOutput = savedBinary_;
        GrainHandOff::TearDown();
    }
    RunDirectory run_{"hehandoff"};
    int savedBinary_ = 0;
};

TEST_F(StepHeatedGrain, FirstAnalysisPredictsTheRatiosFromItsFinalProfile)
{
    const int n = MNHensteps[kSample];
    for (int k = 1; k <= n; k++) RHe43total[kSample][k] = -1.0;
    He43Misfit[kSample] = 99.0;
    // Broken or not, the first analysis goes to the step heating.
    BrokenCrystal[kSample][0] = 1;
    const float got = age(kTwoStage, 0, 1.5);
    BrokenCrystal[kSample][0] = 0;
    EXPECT_EQ(Nn, HE43_INTERVALS);
    EXPECT_EQ(got, whole(2)) << "no fragment range for the step-heated analysis";
    for (int k = 1; k <= n; k++) EXPECT_GT(RHe43total[kSample][k], 0.0) << "step " << k;
    EXPECT_LT(He43Misfit[kSample], 0.0);
    EXPECT_EQ(He43Misfit[kSample], He43Misfit1);

    // The prediction is the one of the grain's final profile.
    std::vector<double> predicted(RHe43total[kSample] + 1, RHe43total[kSample] + n + 1);
    HeStepHeatProfile(kSample, HeA);
    for (int k = 1; k <= n; k++) EXPECT_EQ(RHe43total[kSample][k], predicted[k - 1]) << "step " << k;

    // Later analyses of the sample do not touch the prediction.
    for (int k = 1; k <= n; k++) RHe43total[kSample][k] = -1.0;
    age(kTwoStage, 1);
    EXPECT_EQ(Nn, 50);
    EXPECT_EQ(RHe43total[kSample][1], -1.0);
}

TEST_F(StepHeatedGrain, SyntheticBlockCarriesTheAgeOfThisCall)
{
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    He43SyntheticStream = out;
    GEN_SYNTHETIC = 2;
    const float got = age(kTwoStage, 0);
    std::rewind(out);
    char line[512];
    double values[8] = {};
    int found = 0;
    while (std::fgets(line, sizeof line, out)) {
        if (std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3],
                        &values[4], &values[5], &values[6], &values[7]) == 8) {
            found++;
            break;
        }
    }
    std::fclose(out);
    ASSERT_EQ(found, 1);
    EXPECT_NEAR(values[4], got, 1e-5 * got) << "age1 of the block";
    EXPECT_NEAR(values[5], 0.05 * got, 1e-5 * got);
}

}  // namespace
