// The He-zonation sampler: its inner-step proposals (zone boundary moves,
// concentration changes, zone births and deaths), the choice of the step
// kind under the zone-count limits, and the inner chain scored by the
// forward-model driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "he43_rows.h"
#include "he_zoning.h"
#include "hediff_models.h"
#include "hediff_stepheat.h"
#include "prior_file.h"
#include "set_up_fix.h"
#include "track.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"

namespace {

constexpr int kSet = 0;
constexpr double kOuter = 60e-6;

// Seeds of a run start.
void resetSeeds(int x = 20012, int y = 7982, int z = 563)
{
    IX = x;
    IY = y;
    IZ = z;
}

double cube(double x) { return x * x * x; }

// Amount of one element over the izn zones of a zonation (volume units
// without 4 pi / 3).
double amount(const double* r, const double* c, int izn)
{
    double sum = 0.0;
    for (int k = 0; k < izn; k++) sum += c[k] * (cube(r[k + 1]) - cube(r[k]));
    return sum;
}

struct Zones {
    std::vector<double> r, u, th, sm;  // radii in m
};

// Core rich in U, rim rich in Th, four zones of a 60 um sphere.
Zones fourZones()
{
    return {{0.0, 15e-6, 30e-6, 45e-6, kOuter},
            {80.0, 40.0, 25.0, 12.0, 12.0},
            {10.0, 20.0, 30.0, 50.0, 50.0},
            {5.0, 6.0, 7.0, 8.0, 8.0}};
}

// The zoned grain of set 0 in the run state, with its S and P stores and the
// bulk values the zonation implies.
class ZonedGrain : public ::testing::Test {
protected:
    void SetUp() override
    {
        allocateRunState();
        // The history arrays too, which another suite may have released alone.
        AllocatePriorArrays(PRIOR_BASE_POINTS);
        // No data set an earlier set-up read: only the grain the tests install.
        ForgetAllDataSets();
        savedTrace_ = HeZonestream;
        HeZonestream = nullptr;
        install(fourZones(), 1);
    }
    void TearDown() override
    {
        HeZonestream = savedTrace_;
        M_IsZoned[kSet] = M_IsZonedInput[kSet] = 0;
        He43Moves[kSet] = 5;
        He43MovesMin[kSet] = He43MovesMax[kSet] = 0;
        PrintHeZoning = 0;
    }

    // Puts zonation z (sign gives the profile form) into the grain and S = P.
    void install(const Zones& z, int sign)
    {
        const int n = static_cast<int>(z.r.size());
        M_IsZoned[kSet] = M_IsZonedS[kSet] = M_IsZonedP[kSet] = sign * n;
        for (int k = 0; k < n; k++) {
            Z_R_zoned[kSet][k] = R_zonedS[kSet][k] = R_zonedP[kSet][k] = z.r[k];
            Z_USpatial[kSet][k] = USpatialS[kSet][k] = USpatialP[kSet][k] = z.u[k];
            Z_ThSpatial[kSet][k] = ThSpatialS[kSet][k] = ThSpatialP[kSet][k] = z.th[k];
            Z_SmSpatial[kSet][k] = SmSpatialS[kSet][k] = SmSpatialP[kSet][k] = z.sm[k];
        }
        MHe_obs[0][1][kSet] = static_cast<float>(amount(z.r.data(), z.u.data(), n - 1) / cube(z.r[n - 1]));
        MHe_obs[0][2][kSet] = static_cast<float>(amount(z.r.data(), z.th.data(), n - 1) / cube(z.r[n - 1]));
        He43Moves[kSet] = 0;
        He43MovesMin[kSet] = 1;
        He43MovesMax[kSet] = 11;
    }

    // The proposal becomes the accepted state (S and the grain take P).
    void acceptProposal(int izn)
    {
        M_IsZonedS[kSet] = M_IsZoned[kSet] = M_IsZonedP[kSet];
        for (int k = 0; k <= izn; k++) {
            Z_R_zoned[kSet][k] = R_zonedS[kSet][k] = R_zonedP[kSet][k];
            Z_USpatial[kSet][k] = USpatialS[kSet][k] = USpatialP[kSet][k];
            Z_ThSpatial[kSet][k] = ThSpatialS[kSet][k] = ThSpatialP[kSet][k];
            Z_SmSpatial[kSet][k] = SmSpatialS[kSet][k] = SmSpatialP[kSet][k];
        }
    }

    // Checks the proposal P of izn zones: ordered radii inside the grain,
    // zones at least drz wide where a step placed a boundary, bounded
    // concentrations, the last entry repeating the outer zone.
    void expectSoundProposal(int izn, const std::string& where)
    {
        const double* r = R_zonedP[kSet];
        const double drz = ZoningMinimumWidth();
        EXPECT_DOUBLE_EQ(r[0], R_zonedS[kSet][0]) << where << ": the innermost radius never moves";
        EXPECT_DOUBLE_EQ(r[izn], kOuter) << where << ": the outer radius never moves";
        for (int k = 1; k <= izn; k++) {
            EXPECT_GT(r[k], r[k - 1]) << where << " entry " << k;
            if (k < izn) {
                EXPECT_GT(r[k], drz) << where << " entry " << k;
            }
        }
        for (int k = 0; k < izn; k++) {
            EXPECT_GE(USpatialP[kSet][k], CminU) << where << " zone " << k;
            EXPECT_LE(USpatialP[kSet][k], CmaxU) << where << " zone " << k;
            EXPECT_GE(ThSpatialP[kSet][k], CminTh) << where << " zone " << k;
            EXPECT_LE(ThSpatialP[kSet][k], CmaxTh) << where << " zone " << k;
            EXPECT_GT(USpatialP[kSet][k], 0.0) << where << " zone " << k;
        }
        EXPECT_DOUBLE_EQ(USpatialP[kSet][izn], USpatialP[kSet][izn - 1]) << where;
        EXPECT_DOUBLE_EQ(ThSpatialP[kSet][izn], ThSpatialP[kSet][izn - 1]) << where;
    }

    FILE* savedTrace_ = nullptr;
};

// ---- Inner-step proposals --------------------------------------------------------------------

TEST_F(ZonedGrain, BoundsAndScalesComeFromTheBulkValues)
{
    ASSERT_EQ(SetZoningBounds(kSet, 0), 0);
    EXPECT_NEAR(CminU, 0.1 * MHe_obs[0][1][kSet], 1e-9);
    EXPECT_NEAR(CmaxU, 10.0 * MHe_obs[0][1][kSet], 1e-6);
    EXPECT_NEAR(CminTh, 0.1 * MHe_obs[0][2][kSet], 1e-9);
    EXPECT_NEAR(ZoningMinimumWidth(), kOuter / 40.0, 1e-18);

    // A grain without Th: bounds [0, 0].
    Zones z = fourZones();
    for (double& t : z.th) t = 0.0;
    install(z, 1);
    ASSERT_EQ(SetZoningBounds(kSet, 0), 0);
    EXPECT_EQ(CminTh, 0.0);
    EXPECT_EQ(CmaxTh, 0.0);

    // A count outside 2..14 or missing rows cannot be sampled.
    M_IsZoned[kSet] = 1;
    EXPECT_EQ(SetZoningBounds(kSet, 0), 1);
    M_IsZoned[kSet] = 15;
    EXPECT_EQ(SetZoningBounds(kSet, 0), 1);
    EXPECT_EQ(SetZoningBounds(-1, 0), 1);
    EXPECT_EQ(SetZoningBounds(MAXSETS, 0), 1);
}

// A random walk of accepted proposals of each kind, for both profile forms
// and both step sizes: every proposal keeps the radii ordered inside the
// grain, the concentrations within bounds, the sign of the count, and each
// element's amount in the grain (births and boundary moves re-share it,
// concentration changes move it between zones, deaths merge by volume).
TEST_F(ZonedGrain, ProposalsKeepTheZonationSoundAndTheAmountsUnchanged)
{
    struct Case {
        int kind;
        int sign;
        int fixTt;
        int zoneChange;  // zone count change of a made proposal
    };
    const Case cases[] = {
        {ZONE_BOUNDARY, 1, 0, 0},      {ZONE_BOUNDARY, -1, 1, 0},    {ZONE_CONCENTRATION, 1, 0, 0},
        {ZONE_CONCENTRATION, -1, 1, 0}, {ZONE_BIRTH, 1, 0, +1},       {ZONE_BIRTH, -1, 1, +1},
        {ZONE_DEATH, 1, 0, -1},        {ZONE_DEATH, -1, 0, -1},
    };
    for (const Case& c : cases) {
        install(fourZones(), c.sign);
        resetSeeds();
        ASSERT_EQ(SetZoningBounds(kSet, c.fixTt), 0);
        int made = 0;
        for (int step = 0; step < 60; step++) {
            int izn = std::abs(M_IsZoned[kSet]) - 1;
            // Births and deaths alternate with their opposite so that the
            // count stays inside 2..12 zones.
            int kind = c.kind;
            if (kind == ZONE_BIRTH && izn >= 8) kind = ZONE_DEATH;
            if (kind == ZONE_DEATH && izn <= 2) kind = ZONE_BIRTH;
            const double uBefore = amount(R_zonedS[kSet], USpatialS[kSet], izn);
            const double thBefore = amount(R_zonedS[kSet], ThSpatialS[kSet], izn);
            const std::string where = "kind " + std::to_string(kind) + " sign " + std::to_string(c.sign) +
                                      " step " + std::to_string(step);
            double jacobian = 0.0;
            int code = -1;
            const int before = izn;
            const std::vector<double> u(USpatialS[kSet], USpatialS[kSet] + izn + 1);
            const std::vector<double> th(ThSpatialS[kSet], ThSpatialS[kSet] + izn + 1);
            const std::vector<double> r(R_zonedS[kSet], R_zonedS[kSet] + izn + 1);
            if (ProposeZoneStep(kSet, kind, &izn, &jacobian, &code) != 0) continue;
            made++;
            const int expectedChange = kind == c.kind ? c.zoneChange : -c.zoneChange;
            EXPECT_EQ(izn, before + expectedChange) << where;
            EXPECT_EQ(M_IsZonedP[kSet], c.sign * (izn + 1)) << where << ": the profile form is kept";
            if (kind == ZONE_CONCENTRATION) {
                // One element changes; radii and the other element stay.
                EXPECT_EQ(jacobian, 1.0) << where;
                ASSERT_TRUE(code == 1 || code == 2) << where;
                for (int k = 0; k <= izn; k++) {
                    EXPECT_EQ(R_zonedP[kSet][k], r[k]) << where;
                    EXPECT_EQ(code == 1 ? ThSpatialP[kSet][k] : USpatialP[kSet][k], code == 1 ? th[k] : u[k])
                        << where;
                }
            } else {
                EXPECT_EQ(code, 0) << where;
            }
            expectSoundProposal(izn, where);
            EXPECT_NEAR(amount(R_zonedP[kSet], USpatialP[kSet], izn), uBefore, 1e-9 * uBefore) << where;
            EXPECT_NEAR(amount(R_zonedP[kSet], ThSpatialP[kSet], izn), thBefore, 1e-9 * thBefore) << where;
            acceptProposal(izn);
        }
        EXPECT_GT(made, 40) << "kind " << c.kind;
    }
}

TEST_F(ZonedGrain, BirthSplitsOneZoneAndDeathMergesItBack)
{
    ASSERT_EQ(SetZoningBounds(kSet, 0), 0);
    resetSeeds();
    int izn = 4;
    double jacobian = 0.0;
    int code = 0;
    ASSERT_EQ(ProposeZoneStep(kSet, ZONE_BIRTH, &izn, &jacobian, &code), 0);
    ASSERT_EQ(izn, 5);
    EXPECT_GT(jacobian, 0.0);
    // Exactly one new radius; every old radius survives.
    int fresh = -1;
    for (int k = 0, old = 0; k <= izn; k++) {
        if (old <= 4 && R_zonedP[kSet][k] == R_zonedS[kSet][old]) {
            old++;
        } else {
            EXPECT_EQ(fresh, -1) << "a second new radius at " << k;
            fresh = k;
        }
    }
    ASSERT_GT(fresh, 0);
    // Sm is not sampled: both parts of the split zone keep its value.
    EXPECT_EQ(SmSpatialP[kSet][fresh - 1], SmSpatialS[kSet][fresh - 1]);
    EXPECT_EQ(SmSpatialP[kSet][fresh], SmSpatialS[kSet][fresh - 1]);

    // The death of that boundary returns the merged zone to a volume mean
    // of the two parts, which is the split zone's content.
    acceptProposal(izn);
    const double beforeU = amount(R_zonedS[kSet], USpatialS[kSet], izn);
    ASSERT_EQ(SetZoningBounds(kSet, 0), 0);
    double deathJacobian = 0.0;
    int n = izn;
    int tries = 0;
    // The death's boundary is drawn; keep drawing until it is the new one.
    while (true) {
        ASSERT_LT(++tries, 200);
        n = izn;
        const std::vector<double> r(R_zonedS[kSet], R_zonedS[kSet] + izn + 1);
        ASSERT_EQ(ProposeZoneStep(kSet, ZONE_DEATH, &n, &deathJacobian, &code), 0);
        bool removedFresh = true;
        for (int k = 0; k <= n; k++)
            if (R_zonedP[kSet][k] == r[fresh]) removedFresh = false;
        if (removedFresh) break;
        for (int k = 0; k <= izn; k++) {  // back to S for the next draw
            R_zonedP[kSet][k] = R_zonedS[kSet][k];
            USpatialP[kSet][k] = USpatialS[kSet][k];
            ThSpatialP[kSet][k] = ThSpatialS[kSet][k];
            SmSpatialP[kSet][k] = SmSpatialS[kSet][k];
        }
        M_IsZonedP[kSet] = M_IsZonedS[kSet];
    }
    EXPECT_EQ(n, 4);
    const Zones start = fourZones();
    for (int k = 0; k <= 4; k++) EXPECT_DOUBLE_EQ(R_zonedP[kSet][k], start.r[k]) << k;
    EXPECT_NEAR(amount(R_zonedP[kSet], USpatialP[kSet], 4), beforeU, 1e-9 * beforeU);
}

// Proposals that cannot be made are skipped: P stays S and nothing hangs.
TEST_F(ZonedGrain, ImpossibleProposalsAreSkipped)
{
    struct Case {
        const char* what;
        Zones zones;
        int kind;
    };
    Zones single{{0.0, kOuter}, {20.0, 20.0}, {10.0, 10.0}, {1.0, 1.0}};
    // Zones narrower than twice the minimum width leave no room to move a
    // boundary or to split a zone.
    Zones narrow{{55.8e-6, 57.2e-6, 58.6e-6, kOuter}, {20, 20, 20, 20}, {10, 10, 10, 10}, {1, 1, 1, 1}};
    Zones full;
    for (int k = 0; k < MAXZONES; k++) {
        full.r.push_back(kOuter * (k + 1) / MAXZONES);
        full.u.push_back(20.0);
        full.th.push_back(10.0);
        full.sm.push_back(1.0);
    }
    const Case cases[] = {
        {"boundary move of a single zone", single, ZONE_BOUNDARY},
        {"concentration change of a single zone", single, ZONE_CONCENTRATION},
        {"death of a single zone", single, ZONE_DEATH},
        {"boundary move between narrow zones", narrow, ZONE_BOUNDARY},
        {"birth in narrow zones", narrow, ZONE_BIRTH},
        {"birth at 13 zones", full, ZONE_BIRTH},
    };
    for (const Case& c : cases) {
        install(c.zones, 1);
        ASSERT_EQ(SetZoningBounds(kSet, 0), 0) << c.what;
        const int n = static_cast<int>(c.zones.r.size()) - 1;
        int izn = n;
        double jacobian = 0.0;
        int code = -1;
        EXPECT_EQ(ProposeZoneStep(kSet, c.kind, &izn, &jacobian, &code), 1) << c.what;
        EXPECT_EQ(izn, n) << c.what;
        EXPECT_EQ(M_IsZonedP[kSet], n + 1) << c.what;
        for (int k = 0; k <= n; k++) EXPECT_EQ(R_zonedP[kSet][k], c.zones.r[k]) << c.what;
    }
}

// A death next to a zone narrower than the minimum width (possible only in
// a zonation as read) gets a factor the inner chain rejects.
TEST_F(ZonedGrain, DeathNextToANarrowZoneHasNoPositiveFactor)
{
    install({{0.0, 1e-6, kOuter}, {20, 30, 30}, {10, 10, 10}, {1, 1, 1}}, 1);
    ASSERT_EQ(SetZoningBounds(kSet, 0), 0);
    int izn = 2;
    double jacobian = 1.0;
    int code = 0;
    ASSERT_EQ(ProposeZoneStep(kSet, ZONE_DEATH, &izn, &jacobian, &code), 0);
    EXPECT_FALSE(jacobian > 0.0 && std::isfinite(jacobian));
}

// ---- Choice of the step kind -----------------------------------------------------------------

TEST_F(ZonedGrain, StepKindFollowsTheMoveSetAndTheZoneLimits)
{
    struct Case {
        const char* what;
        int code, least, most, izn;
        std::vector<int> allowed;  // kinds that may come out
    };
    const Case cases[] = {
        {"code 0, one zone: birth", 0, 1, 8, 1, {ZONE_BIRTH}},
        {"code 0, at the maximum: death", 0, 1, 5, 4, {ZONE_DEATH}},
        {"code 0, above the maximum: death", 0, 1, 5, 7, {ZONE_DEATH}},
        {"code 0, at the minimum: no death", 0, 3, 9, 3, {ZONE_BOUNDARY, ZONE_CONCENTRATION, ZONE_BIRTH}},
        {"code 0, interior: all", 0, 1, 9, 4, {ZONE_BOUNDARY, ZONE_CONCENTRATION, ZONE_BIRTH, ZONE_DEATH}},
        {"code 0, negative limits by magnitude", 0, -1, -5, 4, {ZONE_DEATH}},
        {"code 1", 1, 4, 4, 3, {ZONE_BOUNDARY, ZONE_CONCENTRATION}},
        {"code 2", 2, 4, 4, 3, {ZONE_BOUNDARY}},
        {"code 3", 3, 4, 4, 3, {ZONE_CONCENTRATION}},
        {"code 4, interior", 4, 1, 9, 4, {ZONE_BIRTH, ZONE_DEATH}},
        {"code 4, one zone", 4, 1, 9, 1, {ZONE_BIRTH}},
        {"code 4, at the minimum", 4, 3, 9, 3, {ZONE_BIRTH}},
        {"code 4, at the maximum", 4, 1, 6, 5, {ZONE_DEATH}},
    };
    resetSeeds();
    for (const Case& c : cases) {
        He43Moves[kSet] = c.code;
        He43MovesMin[kSet] = c.least;
        He43MovesMax[kSet] = c.most;
        std::vector<int> seen(5, 0);
        for (int k = 0; k < 400; k++) {
            const int kind = ChooseZoneStepKind(kSet, c.izn);
            ASSERT_GE(kind, 1);
            ASSERT_LE(kind, 4);
            seen[kind]++;
        }
        for (int kind = 1; kind <= 4; kind++) {
            const bool allowed = std::find(c.allowed.begin(), c.allowed.end(), kind) != c.allowed.end();
            if (allowed) {
                EXPECT_GT(seen[kind], 0) << c.what << ": kind " << kind << " never chosen";
            } else {
                EXPECT_EQ(seen[kind], 0) << c.what << ": kind " << kind;
            }
        }
    }
}

// ---- The inner chain ---------------------------------------------------------------------------

// The zoned grain as analysis 0 of a He-only data set scored by the driver
// on a cooling history; the trace goes to a temporary file.
class ZoningChain : public ZonedGrain {
protected:
    void SetUp() override
    {
        ZonedGrain::SetUp();
        for (int s = 0; s < MAXSETS; s++) IGNORE_ALL[s] = DummySample[s] = 0;
        NOTRACKS[kSet] = 1;
        ndata_sets = 1;
        nzr1 = nzr2 = 0;
        GEN_SYNTHETIC = 0;
        OUTPUT3 = 0;
        ConstrainStratAge = 0;
        FixPresTemp = 1;
        NoReheat = 0;
        MaxdTdt = 0.0;
        NO_STRATAGE = 1;
        TrackSummaryStream = nullptr;
        eUvary = Ebvary = Arbel = 0;
        savedClosure_ = HeClosureTime[kSet];
        HeClosureTime[kSet] = closure_;

        MNHe[kSet] = 1;
        for (int f = 0; f < NHEFIELDS; f++) MHe_obs[0][f][kSet] = 0.0f;
        MHe_obs[0][3][kSet] = 9.0f;  // observed age and error (Ma)
        MHe_obs[0][4][kSet] = 0.5f;
        MHe_obs[0][5][kSet] = 60.0f;  // radius (um)
        HeMineral[0][kSet] = 0;
        HeMineralP[0][kSet] = 2;
        MRaddam[0][kSet] = 0;
        MDo[0][kSet] = 5.0e-3f;
        MEa[0][kSet] = 138000.0f;
        MHe_eject[0][kSet] = 20.0e-6f;
        MHealpha[0][kSet] = 1.0f;
        MySampleHe[0][kSet] = 0;
        BrokenCrystal[kSet][0] = 0;
        MHeVaryeU_P[kSet][0] = 0.0f;

        installZoned(fourZones(), 1);
        // A short cool history keeps each driver evaluation cheap.
        const double t[] = {12.0, 6.0, 0.0}, T[] = {36.0, 22.0, 10.0};
        ntime = 2;
        for (int k = 0; k <= ntime; k++) {
            rtime[k] = t[k];
            rtemp[k] = T[k];
            offset[k] = 0.0f;
        }
        HeZonestream = trace_ = std::tmpfile();
        ASSERT_NE(trace_, nullptr);
        std::memset(zoneCount, 0, sizeof zoneCount);
        PrintHeZoning = 0;
        resetSeeds();
    }
    void TearDown() override
    {
        if (trace_) std::fclose(trace_);
        HeZonestream = nullptr;
        HeClosureTime[kSet] = savedClosure_;
        MNHe[kSet] = 0;
        NOTRACKS[kSet] = 0;
        ndata_sets = 0;
        ZonedGrain::TearDown();
    }

    // Zonation z with its grid profiles; the as-read copy (radii in um) too.
    void installZoned(const Zones& z, int sign)
    {
        install(z, sign);
        const int n = static_cast<int>(z.r.size());
        M_IsZonedInput[kSet] = sign * n;
        for (int k = 0; k < n; k++) {
            Z_R_zonedInput[kSet][k] = z.r[k] * 1e6;
            Z_USpatialInput[kSet][k] = z.u[k];
            Z_ThSpatialInput[kSet][k] = z.th[k];
            Z_SmSpatialInput[kSet][k] = z.sm[k];
        }
        GetUThSmZoning(1, kSet, 0, M_IsZoned[kSet], 0, 0);
    }

    // The driver's score of the grain's zonation (iteration number as the
    // zonation calls below pass it).
    static double score()
    {
        GetUThSmZoning(-1, kSet, 0, M_IsZoned[kSet], 0, 0);
        closureReset();
        double lik = 0.0;
        tracks(&lik, 0, 0, ndata_sets, kIter);
        return lik;
    }
    static constexpr int kIter = -9;
    static void closureReset() { HeClosureTime[kSet][0] = 0.0f; }

    std::string traceText()
    {
        std::string text;
        std::fflush(trace_);
        std::rewind(trace_);
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, trace_)) > 0) text.append(buf, got);
        return text;
    }
    static int occurrences(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
        return n;
    }

    // Signed count and rows of the grain's zonation.
    struct Snapshot {
        int count;
        std::vector<double> rows;
        bool operator==(const Snapshot& o) const { return count == o.count && rows == o.rows; }
    };
    static Snapshot grain()
    {
        Snapshot s{M_IsZoned[kSet], {}};
        for (int k = 0; k < std::abs(s.count); k++)
            for (double* row : {Z_R_zoned[kSet], Z_USpatial[kSet], Z_ThSpatial[kSet], Z_SmSpatial[kSet]})
                s.rows.push_back(row[k]);
        return s;
    }

    FILE* trace_ = nullptr;
    float closure_[MAXHE + 1] = {};
    float* savedClosure_ = nullptr;
};

TEST_F(ZoningChain, FixedMoveSetScoresTheZonationOnce)
{
    He43Moves[kSet] = 5;
    const Snapshot before = grain();
    const double direct = score();
    resetSeeds();
    double lik = 0.0;
    EXPECT_EQ(HeZoningMoves(2, kSet, 3, kIter, 10, 0, &lik), 1.0);
    EXPECT_DOUBLE_EQ(lik, direct);
    EXPECT_TRUE(grain() == before);
    EXPECT_EQ(IX, 20012) << "no random draw";
    EXPECT_EQ(IY, 7982);
    EXPECT_EQ(IZ, 563);
    EXPECT_EQ(PrintHeZoning, 1) << "the fixed path leaves the trace on";
    const std::string text = traceText();
    EXPECT_EQ(occurrences(text, "Initial Model Like"), 1);
    EXPECT_EQ(occurrences(text, "Loop"), 0);
    for (const auto& row : zoneCount)
        for (int v : row) EXPECT_EQ(v, 0);

    // The next call sees the trace on and logs the history first.
    HeZoningMoves(2, kSet, 4, kIter, 10, 0, &lik);
    EXPECT_EQ(occurrences(traceText(), "In Current"), 1);
}

TEST_F(ZoningChain, InnerChainKeepsTheBestZonationAndIsRepeatable)
{
    const Snapshot entry = grain();
    const int entryCount = M_IsZoned[kSet];
    const double initial = score();
    double lik = 0.0;
    ASSERT_EQ(HeZoningMoves(3, kSet, 1, kIter, 10, 0, &lik), 1.0);

    EXPECT_GE(lik, initial) << "the entry zonation is the first best";
    EXPECT_EQ(PrintHeZoning, 0);
    // The best zonation is applied and scores the returned likelihood.
    const Snapshot best = grain();
    EXPECT_EQ(M_IsZonedP[kSet], M_IsZoned[kSet]);
    EXPECT_GT(M_IsZoned[kSet], 0) << "the profile form is kept";
    for (int k = 1; k < std::abs(M_IsZoned[kSet]); k++) EXPECT_GT(Z_R_zoned[kSet][k], Z_R_zoned[kSet][k - 1]);
    for (int k = 0; k < std::abs(M_IsZoned[kSet]); k++) {
        EXPECT_DOUBLE_EQ(R_zonedP[kSet][k], Z_R_zoned[kSet][k]);
        EXPECT_DOUBLE_EQ(USpatialP[kSet][k], Z_USpatial[kSet][k]);
    }
    EXPECT_NEAR(score(), lik, 1e-9 * std::fabs(lik));
    // S and its count are the entry zonation again.
    EXPECT_EQ(M_IsZonedS[kSet], entryCount);
    for (int k = 0; k < std::abs(entryCount); k++) EXPECT_DOUBLE_EQ(R_zonedS[kSet][k], entry.rows[4 * k]);

    // Counters: 200 inner steps, counted under outer move 3 (column 10).
    int proposed = 0, byMove = 0;
    for (int z = 0; z < ZONE_STEP_KINDS; z++) {
        proposed += zoneCount[z][0];
        byMove += zoneCount[z][3 + 7];
        for (int col = 8; col <= 12; col++) {
            if (col != 10) {
                EXPECT_EQ(zoneCount[z][col], 0);
            }
        }
    }
    EXPECT_EQ(proposed, ZONE_INNER_STEPS);
    EXPECT_EQ(byMove, ZONE_INNER_STEPS);
    EXPECT_GE(izone, 1);
    EXPECT_LE(izone, 4);
    const std::string text = traceText();
    EXPECT_EQ(text.rfind("Minimum and Maximum Radius = 1.500000 60.000000\n", 0), 0u)
        << "geometry lines first at iteration 1 (microns)";
    EXPECT_EQ(occurrences(text, "Minimum and Maximum Radius"), 1);
    EXPECT_EQ(occurrences(text, "Set Start 15.000000\t40.000000\t20.000000\n"), 1);
    EXPECT_EQ(occurrences(text, "Reset Current 5\n"), 1);
    EXPECT_EQ(occurrences(text, "Acceptance "), 4);
    int acceptedSteps = 0, proposedSteps = 0;
    for (size_t at = text.find("Acceptance "); at != std::string::npos; at = text.find("Acceptance ", at + 1)) {
        int a = 0, p = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + at, "Acceptance %d of %d", &a, &p), 2);
        acceptedSteps += a;
        proposedSteps += p;
    }
    EXPECT_EQ(proposedSteps, ZONE_INNER_STEPS);
    EXPECT_GT(acceptedSteps, 0) << "the chain moves";
    EXPECT_EQ(occurrences(text, "Best Like"), 2);  // "Best Like" and "Redo Best Like"

    // The same entry state and seeds give the same chain.
    const int ix = IX, iy = IY, iz = IZ;
    installZoned(fourZones(), 1);
    ASSERT_TRUE(grain() == entry);
    std::memset(zoneCount, 0, sizeof zoneCount);
    PrintHeZoning = 0;
    resetSeeds();
    double again = 0.0;
    HeZoningMoves(3, kSet, 1, kIter, 10, 0, &again);
    EXPECT_EQ(again, lik);
    EXPECT_TRUE(grain() == best);
    EXPECT_EQ(IX, ix);
    EXPECT_EQ(IY, iy);
    EXPECT_EQ(IZ, iz);
}

TEST_F(ZoningChain, DataMoveCallCountsOnlyTheTotalColumn)
{
    He43Moves[kSet] = 3;  // concentration changes only
    double lik = 0.0;
    HeZoningMoves(6, kSet, 2, kIter, 10, 1, &lik);
    // U and Th changes alternate with rejections between them; each step is
    // scored with every parent's profile as the chain holds it, so the best
    // likelihood is that of the best zonation scored afresh.
    EXPECT_NEAR(score(), lik, 1e-9 * std::fabs(lik));
    EXPECT_EQ(zoneCount[ZONE_CONCENTRATION - 1][0], ZONE_INNER_STEPS);
    for (int z = 0; z < ZONE_STEP_KINDS; z++)
        for (int col = 1; col < ZONE_COUNT_COLUMNS; col++) EXPECT_EQ(zoneCount[z][col], 0) << z << " " << col;
    // Concentration changes leave the radii and the count alone.
    const Zones start = fourZones();
    EXPECT_EQ(M_IsZoned[kSet], 5);
    for (int k = 0; k < 5; k++) EXPECT_DOUBLE_EQ(Z_R_zoned[kSet][k], start.r[k]);
}

// A negative zone-count limit makes every call start from the zonation as
// read, whatever the chain holds; the sign of the count survives.
TEST_F(ZoningChain, NegativeLimitRestartsFromTheZonationAsRead)
{
    installZoned(fourZones(), -1);
    // The chain has moved on to a three-zone zonation meanwhile.
    install({{0.0, 20e-6, 40e-6, kOuter}, {60, 20, 10, 10}, {10, 30, 40, 40}, {5, 5, 5, 5}}, -1);
    GetUThSmZoning(-1, kSet, 0, M_IsZoned[kSet], 0, 0);
    He43Moves[kSet] = 5;
    He43MovesMin[kSet] = -1;
    He43MovesMax[kSet] = 8;
    double lik = 0.0;
    HeZoningMoves(1, kSet, 2, kIter, 10, 0, &lik);
    EXPECT_EQ(M_IsZoned[kSet], -5);
    EXPECT_EQ(M_IsZonedS[kSet], -5);
    const Zones read = fourZones();
    for (int k = 0; k < 5; k++) {
        EXPECT_NEAR(Z_R_zoned[kSet][k], read.r[k], 1e-18) << "radii as read are microns";
        EXPECT_EQ(Z_USpatial[kSet][k], read.u[k]);
        EXPECT_NEAR(R_zonedS[kSet][k], read.r[k], 1e-18);
    }
    EXPECT_EQ(occurrences(traceText(), "Reset Start"), 5);
    EXPECT_DOUBLE_EQ(lik, score());
}

// The data-parameter move's zonation branch: the chain's history becomes
// the model's path (ordered, with the present-day temperature) and the
// current log-likelihood is replaced by the zonation call's.
// One measured 4He/3He step of the grain, enough for the driver to score
// the ratio of a zonation.
void GiveOneStepHeatingStep()
{
    AllocateHe43Rows(kSet);
    MNHe43[kSet] = MNHensteps[kSet] = 1;
    He43R1[kSet] = 60.0;
    He3SumF[kSet] = 1.0;
    He43ti[kSet][1] = 3600.0;
    He43tem[kSet][1] = 600.0;
    He3diff[kSet][1] = 1e-14;
    del3HeF[kSet][1] = 0.1;
    He43use[kSet][1] = 1;
    He43[kSet][1] = 1.0;
    He43err[kSet][1] = 0.1;
    MHe43alpha[kSet] = 1.0f;
    He43ErrorScaling[kSet] = 1.0;
    // The zonation on the finer grid of a grain with 4He/3He data.
    GetUThSmZoning(1, kSet, 1, M_IsZoned[kSet], 0, 0);
}

// The data move runs the zonation sampler on the chain's history (sorted,
// with its present-day temperature) only for a set with 4He/3He data: the
// sampler's best zonation is left as the proposal on the grain, and the
// chain's log-likelihood stays that of the state it holds until the
// decision. Without 4He/3He data the grain keeps its zonation.
TEST_F(ZoningChain, DataMoveRunsTheZonationOnTheChainsHistory)
{
    for (const bool stepHeated : {true, false}) {
        SCOPED_TRACE(stepHeated ? "4He/3He data" : "no 4He/3He data");
        if (stepHeated) GiveOneStepHeatingStep();
        He43Moves[kSet] = 3;
        MySampleHeZoning[kSet] = 1;
        SampleFT = SampleHe = SampleVR = SampleHe43 = SampleLLo = 0;
        SampleHeZoning = 1;
        NFT_data = NHe_data = NVR_data = NLLo_data = 0;
        NHe43_data = 1;
        BURN = 5;
        M = 10;
        FixTt = 0;
        iru = 6;
        FixPresTemp = 0;
        Present_temp[0] = 12.0f;
        N = 2;
        const double t[] = {0.0, 12.0, 6.0}, T[] = {10.0, 36.0, 22.0};
        for (int k = 0; k <= N; k++) {
            timee[k] = t[k];
            temp[k] = T[k];
            offset[k] = 0.0f;
            ttfixed[k] = -1;
            rtime[k] = rtemp[k] = 0.0;
        }
        std::memset(zoneCount, 0, sizeof zoneCount);
        const Snapshot before = grain();
        lik = 1.0;
        ZonedJacobian = 0.0;
        ProposeDataParameterMove(7);
        EXPECT_EQ(idatamove, 3);
        EXPECT_EQ(lik, 1.0) << "the chain's likelihood is left to the decision";
        const double sortedT[] = {12.0, 6.0, 0.0}, sortedTemp[] = {36.0, 22.0, 12.0};
        if (stepHeated) {
            EXPECT_EQ(ZonedJacobian, 1.0);
            EXPECT_EQ(zoneCount[ZONE_CONCENTRATION - 1][0], ZONE_INNER_STEPS);
            for (int k = 0; k <= 2; k++) {
                EXPECT_EQ(rtime[k], sortedT[k]) << k;
                EXPECT_EQ(rtemp[k], sortedTemp[k]) << k;
            }
            for (int k = 0; k < std::abs(M_IsZoned[kSet]); k++)
                EXPECT_EQ(Z_USpatial[kSet][k], USpatialP[kSet][k]) << k;
        } else {
            EXPECT_EQ(ZonedJacobian, 0.0) << "no zonation pass";
            for (const auto& row : zoneCount)
                for (int v : row) EXPECT_EQ(v, 0);
            EXPECT_TRUE(grain() == before);
        }
        MySampleHeZoning[kSet] = 0;
        SampleHeZoning = 0;
        NHe43_data = 0;
        if (stepHeated) {
            ReleaseHe43Rows(kSet);
            GetUThSmZoning(1, kSet, 0, M_IsZoned[kSet], 0, 0);
        }
    }
}

TEST_F(ZoningChain, GrainThatCannotBeSampledIsOnlyScored)
{
    M_IsZoned[kSet] = 1;  // a single radius: no zone
    double lik = 1.0;
    HeZoningMoves(1, kSet, 2, kIter, 10, 0, &lik);
    EXPECT_NE(lik, 1.0) << "the caller still gets the history's score";
    EXPECT_TRUE(std::isfinite(lik));
    EXPECT_EQ(M_IsZoned[kSet], 1);
    for (const auto& row : zoneCount)
        for (int v : row) EXPECT_EQ(v, 0);
}

}  // namespace
