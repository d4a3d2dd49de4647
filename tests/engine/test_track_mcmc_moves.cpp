// The sampler's move table, the choice of a move and the history moves.
// Every test sets the globals it needs directly on a small history; the run
// seeds make every sequence of draws repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "random.h"
#include "he_zoning.h"
#include "track_mcmc_moves.h"

namespace {

struct Point {
    double time;
    double temperature;
    float offset;
    int fixed;  // -1 free, else the fixed constraint point
};

const int SEED_X = 20012, SEED_Y = 7982, SEED_Z = 563;

// Number of UNIF draws that take the seeds (x, y, z) to the run's current seeds.
int DrawsSince(int x, int y, int z)
{
    for (int n = 0; n < 100000; n++) {
        if (x == IX && y == IY && z == IZ) return n;
        float u;
        UNIF(&u, &x, &y, &z);
    }
    return -1;
}

// The next uniform the run seeds would give, without advancing them.
float PeekUniform(int ahead = 0)
{
    int x = IX, y = IY, z = IZ;
    float u = 0.0f;
    for (int n = 0; n <= ahead; n++)
        UNIF(&u, &x, &y, &z);
    return u;
}

class MoveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AllocatePriorArrays(PRIOR_BASE_POINTS);
        IX = SEED_X;
        IY = SEED_Y;
        IZ = SEED_Z;
        BURN = 1000000;  // burn-in: nothing is counted unless a test says so
        M = 100;
        ITHIN = 1;
        FixTt = 0;
        predepflag = 0;
        tempflag = 0;
        GEN_SYNTHETIC = 0;
        IRV = 0;
        NTIME_MIN = 1;
        rnfixed = 0;
        ndata_sets = 1;
        SINGLE = 1;
        DeltaT = 0.0f;
        ElevationDiffModel = 0.0f;
        FixPresTemp = 1;
        NoReheat = 0;
        MaxdTdt = 1000.0;
        ptimemin = 0.0f;
        ptimemax = 100.0f;
        ptempmin = 0.0f;
        ptempmax = 150.0f;
        ptempminpresent = 0.0f;
        ptempmaxpresent = 30.0f;
        sigtemp_present = 3.0f;
        t_llimit = 0.0f;
        t_ulimit = 100.0f;
        stimemax = 100.0f;
        sigtemp = 10.0f;
        betatime = 10.0f;
        sigoffset = 5.0f;
        offmin = offmin1 = -20.0f;
        offmax = offmax1 = 20.0f;
        poffmin = -20.0f;
        poffmax = 20.0f;
        offprior = poffprior = 1.0f;
        iattemptMax = 100;
        iattemptMaxBirth = 100;
        ConstrainStratAge = 0;
        idatasingle = 1;
        SampleFT = SampleHe = SampleVR = SampleHe43 = SampleLLo = SampleHeZoning = 0;
        std::fill(NForwardSkip, NForwardSkip + MCMC_NSKIP, 0);
        for (int s = 0; s < MAXSETS; s++) {
            MNHe[s] = MNHe43[s] = MNAr[s] = NumberOSL[s] = 0;
            MySampleFT[s] = MySampleVR[s] = MySampleHeZoning[s] = lengthredperturb[s] = 0;
            kinpar[s] = -1;
            Detrital[s] = OnlyVR[s] = IGNORE_PREDEP[s] = 0;
            for (int k = 0; k < 3; k++) Ipre_dep[k][s] = 0;
        }
        HaveDetrital = 0;
        PrintHeZoning = 0;
        SetHistory({{90, 120, 0, -1}, {50, 80, 0, -1}, {20, 40, 0, -1}, {0, 10, 0, -1}});
        BuildMoveTableRows();
        CompleteMoveTable();
    }

    void TearDown() override
    {
        FreeStoredHistory();
        if (!MemorySet) ReleasePriorArrays();  // else the run state's, for the next suite
    }

    void SetHistory(const std::vector<Point>& points)
    {
        N = ntime = (int)points.size() - 1;
        for (int k = 0; k <= N; k++) {
            timee[k] = points[k].time;
            temp[k] = points[k].temperature;
            offset[k] = points[k].offset;
            ttfixed[k] = points[k].fixed;
        }
        NFIX = N;
        EnsureStoredHistoryCapacity();
    }

    // Two sets of a profile with a temperature offset between them; the
    // births draw offsets when their elevations differ.
    void UseProfile(float elevationDifference = 0.0f)
    {
        SINGLE = 0;
        ndata_sets = 2;
        DeltaT = 5.0f;
        ElevationDiffModel = elevationDifference;
    }

    void SetTable(const float rows[MOVE_CASES][MOVE_COLUMNS])
    {
        for (int r = 0; r < MOVE_CASES; r++) {
            float sum = 0.0f;
            for (int k = 0; k < MOVE_COLUMNS; k++) {
                jumptype[r][k] = rows[r][k];
                sum += rows[r][k];
                cumjumptype[r][k] = sum;
            }
        }
    }

    // Every row of the table proposes only move `code`.
    void OnlyMove(int code)
    {
        for (int r = 0; r < MOVE_CASES; r++)
            for (int k = 0; k < MOVE_COLUMNS; k++) {
                jumptype[r][k] = (k == code - 1) ? 1.0f : 0.0f;
                cumjumptype[r][k] = (k >= code - 1) ? 1.0f : 0.0f;
            }
    }

    // One iteration as the chain makes it: the stored state, the move, and the
    // proposal kept when the move found a value (put back otherwise).
    void Iterate(int i)
    {
        SaveChainState();
        ChooseAndProposeMove(i);
        if (likattempt >= 1.0) {
            RejectProposal(i);
        } else {
            OrderHistoryPoints();
            if (NFIX > 0) NFIX = NFIXS;
        }
    }

    // The history is ordered, ends at the present, and every point lies in
    // its part of the prior; with checkRates the rate and reheating rules hold.
    void ExpectHistoryInPrior(bool checkRates, const std::string& where)
    {
        ASSERT_GE(N, NTIME_MIN) << where;
        ASSERT_LE(N, MOVE_MAX_LAST_POINT) << where;
        EXPECT_EQ(timee[N], 0.0) << where;
        for (int k = 0; k < N; k++) {
            EXPECT_GT(timee[k], timee[k + 1]) << where << " point " << k;
            if (ttfixed[k] >= 0) continue;
            EXPECT_GE(timee[k], ptimemin) << where << " point " << k;
            EXPECT_LE(timee[k], ptimemax) << where << " point " << k;
            EXPECT_GE(temp[k], ptempmin) << where << " point " << k;
            EXPECT_LE(temp[k], ptempmax) << where << " point " << k;
        }
        EXPECT_GE(temp[N], ptempminpresent) << where;
        EXPECT_LE(temp[N], ptempmaxpresent) << where;
        if (!checkRates) return;
        for (int k = 0; k < N; k++) {
            double rate = (temp[k + 1] - temp[k]) / (timee[k + 1] - timee[k]);
            EXPECT_LE(std::fabs(rate), MaxdTdt * (1 + 1e-6)) << where << " segment " << k;
            if (NoReheat) {
                EXPECT_GE(temp[k], temp[k + 1]) << where << " segment " << k;
            }
        }
    }
};

// ---- Bounded proposal normaliser --------------------------------------------------------

struct KernelCase {
    const char* name;
    double xc, xp, upper, lower, sigma;
    int gaussian;
    double expected;
    bool exact;
};

double Phi(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

TEST(TrackMcmcGetZ, ClosedForms)
{
    const KernelCase cases[] = {
        // Both kernels wholly inside: each mass is exactly 1.
        {"far from both bounds", 50, 51, 100, 0, 1, 1, 1.0, true},
        // Beta exactly 3: the upper term is exactly 1 (Phi(3) would give 0.99865).
        {"upper cut-off at +3", 50, 20, 53, 0, 1, 1, 1.0, true},
        // Alpha exactly -3: the lower term is exactly 0.
        {"lower cut-off at -3", 47, 500, 1000, 44, 1, 1, 1.0, true},
        {"upper term just below the cut-off", 50, 20, 52.999, 0, 1, 1, Phi(2.999), false},
        {"lower term just above the cut-off", 47, 500, 1000, 44.001, 1, 1, 1.0 - Phi(-2.999), false},
        {"proposal near the upper bound", 50, 51, 53, 0, 1, 1, 1.0 / Phi(2.0), false},
        {"current value on the lower bound", 0, 50, 100, 0, 10, 1, 0.5, false},
        {"uniform kernel 2 above the lower bound", 2, 50, 100, 0, 10, 0, 7.0 / 10.0, true},
        {"uniform kernel near the upper bound", 97, 50, 100, 0, 10, 0, 8.0 / 10.0, true},
    };
    for (const KernelCase& c : cases) {
        double z = Get_Z(c.xc, c.xp, c.upper, c.lower, c.sigma, c.gaussian);
        if (c.exact)
            EXPECT_EQ(z, c.expected) << c.name;
        else
            EXPECT_NEAR(z, c.expected, 1e-6) << c.name;
    }
}

// ---- Move table -------------------------------------------------------------------------

struct TableCase {
    const char* name;
    int single;
    float deltaT;
    bool resampled;
    float rows[MOVE_CASES][MOVE_COLUMNS];
};

TEST_F(MoveTest, TableRowsByOffsetsAndResampling)
{
    const TableCase cases[] = {
        {"one set", 1, 5.0f, false,
         {{0.25f, 0.25f, 0, 0.25f, 0.25f, 0}, {0.25f, 0.25f, 0, 0, 0.5f, 0}, {0.3f, 0.3f, 0, 0.4f, 0, 0}}},
        {"profile", 0, 5.0f, false,
         {{0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0}, {0.2f, 0.2f, 0.2f, 0, 0.4f, 0}, {0.25f, 0.25f, 0.2f, 0.3f, 0, 0}}},
        {"profile without offset", 0, 0.0f, false,
         {{0.25f, 0.25f, 0, 0.25f, 0.25f, 0}, {0.25f, 0.25f, 0, 0, 0.5f, 0}, {0.3f, 0.3f, 0, 0.4f, 0, 0}}},
        {"profile with resampling", 0, 5.0f, true,
         {{0.16f, 0.16f, 0.16f, 0.16f, 0.16f, 0.2f},
          {0.16f, 0.16f, 0.16f, 0, 0.32f, 0.2f},
          {0.2f, 0.2f, 0.16f, 0.24f, 0, 0.2f}}},
    };
    for (const TableCase& c : cases) {
        SINGLE = c.single;
        ndata_sets = c.single ? 1 : 2;
        DeltaT = c.deltaT;
        SampleVR = c.resampled ? 1 : 0;
        BuildMoveTableRows();
        CompleteMoveTable();
        EXPECT_EQ(Njumps, c.resampled ? 6 : 5) << c.name;
        for (int r = 0; r < MOVE_CASES; r++)
            for (int k = 0; k < MOVE_COLUMNS; k++)
                EXPECT_FLOAT_EQ(jumptype[r][k], c.rows[r][k]) << c.name << " row " << r << " column " << k;
    }
}

TEST_F(MoveTest, SingleValuedOffsetRangesRemoveTheOffsetMove)
{
    UseProfile();
    offmin = offmax = 3.0f;
    poffmin = poffmax = 7.0f;
    BuildMoveTableRows();
    EXPECT_EQ(DeltaT, 0.0f);
    EXPECT_EQ(MoveTableHasOffsets(), 0);
    for (int r = 0; r < MOVE_CASES; r++) EXPECT_EQ(jumptype[r][2], 0.0f);
}

TEST_F(MoveTest, RunningSumsEndJustBelowOneAndTheLastColumnIsReachable)
{
    UseProfile();
    SampleFT = 1;
    BuildMoveTableRows();
    CompleteMoveTable();
    EXPECT_EQ(cumjumptype[0][5], 0.99999994f);
    EXPECT_EQ(cumjumptype[1][5], 0.99999994f);
    EXPECT_EQ(WalkMoveRow(0, 0.99999994f), MOVE_DATA);
    // A draw of exactly 1 (UNIF can give it) still stops in the row.
    EXPECT_EQ(WalkMoveRow(0, 1.0f), MOVE_DATA);
}

TEST_F(MoveTest, WalkNeverChoosesAColumnOfProbabilityZero)
{
    for (int single = 0; single <= 1; single++) {
        SINGLE = single;
        ndata_sets = single ? 1 : 2;
        DeltaT = 5.0f;
        BuildMoveTableRows();
        CompleteMoveTable();
        for (int r = 0; r < MOVE_CASES; r++)
            for (int step = 0; step <= 1000; step++) {
                float u = std::max(1e-10f, step / 1000.0f);
                int move = WalkMoveRow(r, u);
                ASSERT_GE(move, 1);
                ASSERT_LE(move, MOVE_COLUMNS);
                EXPECT_GT(jumptype[r][move - 1], 0.0f) << "row " << r << " u " << u;
            }
    }
}

// ---- Case and move choice ------------------------------------------------------------------

TEST_F(MoveTest, CaseByNumberOfPoints)
{
    struct {
        int n, fixedPoints, minimum, expected;
    } cases[] = {
        {1, 0, 1, MOVE_CASE_MINIMUM},   // one point before the present
        {3, 0, 3, MOVE_CASE_MINIMUM},   // N = NTIME_MIN
        {4, 2, 3, MOVE_CASE_MINIMUM},   // free points at their minimum
        {2, 2, 1, MOVE_CASE_MINIMUM},   // only fixed points before the present
        {49, 0, 1, MOVE_CASE_MAXIMUM},  // 50 points
        {10, 0, 1, MOVE_CASE_INTERIOR},
        {48, 5, 1, MOVE_CASE_INTERIOR},
    };
    for (const auto& c : cases) {
        N = c.n;
        rnfixed = c.fixedPoints;
        NTIME_MIN = c.minimum;
        EXPECT_EQ(ChooseMoveCase(), c.expected) << "N " << c.n << " fixed " << c.fixedPoints;
    }
}

struct ChoiceCase {
    const char* name;
    int n;
    int fixTt, predep, synthetic, heZoning, offsets;
    std::set<int> allowed;
};

TEST_F(MoveTest, MovesOfferedByCaseAndMode)
{
    const ChoiceCase cases[] = {
        {"interior", 10, 0, 0, 0, 0, 0, {1, 2, 4, 5}},
        {"interior with offsets", 10, 0, 0, 0, 0, 1, {1, 2, 3, 4, 5}},
        {"minimum", 1, 0, 0, 0, 0, 0, {1, 2, 5}},
        {"maximum", 49, 0, 0, 0, 0, 0, {1, 2, 4}},
        {"fixed history", 10, 1, 0, 0, 0, 0, {6}},
        {"constraint only", 10, 0, 1, 0, 0, 0, {1, 2, 6}},
        {"constraint only, fixed history", 10, 1, 1, 0, 0, 0, {1, 2, 6}},
        {"synthetic data", 10, 0, 0, 1, 0, 0, {10}},
        // A drawn move 6 may give way to a history move; a death at the
        // minimum becomes a birth.
        {"zoning redraw at the minimum", 1, 0, 0, 0, 1, 0, {1, 2, 5}},
    };
    for (const ChoiceCase& c : cases) {
        SINGLE = c.offsets ? 0 : 1;
        ndata_sets = c.offsets ? 2 : 1;
        DeltaT = c.offsets ? 5.0f : 0.0f;
        SampleHeZoning = c.heZoning;
        BuildMoveTableRows();
        CompleteMoveTable();
        N = c.n;
        FixTt = c.fixTt;
        predepflag = c.predep;
        GEN_SYNTHETIC = c.synthetic ? 1 : 0;
        std::map<int, int> seen;
        for (int i = 1; i <= 4000; i++) seen[ChooseMove(i)]++;
        std::set<int> chosen;
        for (const auto& entry : seen) chosen.insert(entry.first);
        EXPECT_EQ(chosen, c.allowed) << c.name;
    }
}

TEST_F(MoveTest, ConstraintOnlyProportions)
{
    predepflag = 1;
    N = 10;
    const int draws = 20000;
    std::map<int, int> seen;
    for (int i = 1; i <= draws; i++) seen[ChooseMove(i)]++;
    EXPECT_NEAR(seen[1] / (double)draws, 0.4, 0.015);
    EXPECT_NEAR(seen[2] / (double)draws, 0.4, 0.015);
    EXPECT_NEAR(seen[6] / (double)draws, 0.2, 0.015);
}

TEST_F(MoveTest, DrawsOfTheMoveChoice)
{
    struct {
        const char* name;
        int predep, heZoning, offsets;
        int draws;
    } cases[] = {
        {"plain", 0, 0, 0, 1},
        {"constraint only", 1, 0, 0, 2},
    };
    N = 10;
    for (const auto& c : cases) {
        predepflag = c.predep;
        int x = IX, y = IY, z = IZ;
        ChooseMove(1);
        EXPECT_EQ(DrawsSince(x, y, z), c.draws) << c.name;
    }
}

TEST_F(MoveTest, ZoningRedrawReplacesMoveSix)
{
    // Only move 6 in the table, zoning sampled and no other He resampling.
    SampleHeZoning = 1;
    N = 10;
    for (int offsets = 0; offsets <= 1; offsets++) {
        SINGLE = offsets ? 0 : 1;
        ndata_sets = offsets ? 2 : 1;
        DeltaT = offsets ? 5.0f : 0.0f;
        OnlyMove(MOVE_DATA);
        for (int i = 1; i <= 200; i++) {
            float second = PeekUniform(1), third = PeekUniform(2);
            int expected = (int)std::floor(5.0f * second) + 1;
            int draws = 2;
            if (!offsets) {
                expected = (int)std::floor(2.0f * third) + (third > 0.5f ? 2 : 0) + 1;
                draws = 3;
            }
            int x = IX, y = IY, z = IZ;
            EXPECT_EQ(ChooseMove(i), expected) << "offsets " << offsets;
            EXPECT_EQ(DrawsSince(x, y, z), draws);
        }
    }
}

TEST_F(MoveTest, PickIndexStaysBelowItsCount)
{
    EXPECT_EQ(PickIndex(5, 1.0f), 4);
    EXPECT_EQ(PickIndex(5, 0.999f), 4);
    EXPECT_EQ(PickIndex(5, 1e-10f), 0);
    EXPECT_EQ(PickIndex(0, 0.5f), 0);
}

// ---- Each move keeps the history inside the prior ----------------------------------------------

TEST_F(MoveTest, EveryMoveKeepsTheHistoryInsideThePriorAndOrdered)
{
    typedef float Rows[MOVE_CASES][MOVE_COLUMNS];
    struct {
        const char* name;
        Rows rows;  // interior, minimum, maximum
        int noReheat;
        double maxRate;
        bool checkRates;  // a death joins two segments without a rate test
    } cases[] = {
        {"temperature", {{1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}, 0, 1000, true},
        {"temperature, no reheating, rate limit",
         {{1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}, 1, 4.0, true},
        {"time", {{0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}}, 0, 1000, true},
        {"time, rate limit", {{0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}}, 0, 4.0, true},
        {"birth up to the full history", {{0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 0}}, 0, 1000,
         true},
        {"birth, no reheating, rate limit", {{0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 0}}, 1,
         4.0, true},
        {"birth and death", {{0, 0, 0, 0.5f, 0.5f, 0}, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0}}, 0, 1000, false},
        {"all history moves", {{0.25f, 0.25f, 0, 0.25f, 0.25f, 0}, {0.25f, 0.25f, 0, 0, 0.5f, 0},
                               {0.3f, 0.3f, 0, 0.4f, 0, 0}}, 1, 1000, false},
    };
    for (const auto& c : cases) {
        SetHistory({{90, 120, 0, -1}, {50, 80, 0, -1}, {20, 40, 0, -1}, {0, 10, 0, -1}});
        NoReheat = c.noReheat;
        MaxdTdt = c.maxRate;
        SetTable(c.rows);
        for (int i = 1; i <= 3000; i++) {
            Iterate(i);
            ExpectHistoryInPrior(c.checkRates, std::string(c.name) + " iteration " + std::to_string(i));
            if (HasFailure()) return;
        }
    }
}

TEST_F(MoveTest, ProfileChainKeepsHistoryOffsetsAndPresentTemperaturesInThePrior)
{
    // Two sets with their own present-day temperatures, offsets per point.
    UseProfile(1.0f);
    FixPresTemp = 0;
    NoReheat = 1;
    MaxdTdt = 10.0;
    offmin = offmin1 = 0.0f;
    offmax = offmax1 = 10.0f;
    poffmin = 0.0f;
    poffmax = 30.0f;
    for (int s = 0; s < 2; s++) {
        Present_temp[s] = Present_temp_cen[s] = 10.0f + 10.0f * s;
        Present_temp_err[s] = 4.0f;
        Depth[s] = 1000.0f - 500.0f * s;
    }
    SetHistory({{90, 120, 5, -1}, {50, 80, 5, -1}, {20, 40, 5, -1}, {0, 10, 10, -1}});
    BuildMoveTableRows();
    CompleteMoveTable();
    for (int i = 1; i <= 3000; i++) {
        Iterate(i);
        if (likattempt < 1.0) temp[N] = Present_temp[0];  // as the scoring installs it
        std::string where = "iteration " + std::to_string(i);
        ExpectHistoryInPrior(false, where);
        for (int k = 0; k < N; k++) {
            EXPECT_GE(offset[k], offmin) << where;
            EXPECT_LE(offset[k], offmax) << where;
        }
        EXPECT_LE(Present_temp[0], Present_temp[1]) << where;
        EXPECT_EQ(offset[N], std::fabs(Present_temp[0] - Present_temp[1])) << where;
        if (HasFailure()) return;
    }
}

TEST_F(MoveTest, OffsetMoveKeepsOffsetsInTheirRanges)
{
    UseProfile(1.0f);
    offmin = -5.0f;
    offmax = 5.0f;
    poffmin = 0.0f;
    poffmax = 10.0f;
    SetHistory({{90, 120, 1, -1}, {50, 80, 2, -1}, {20, 40, -1, -1}, {0, 10, 4, -1}});
    OnlyMove(MOVE_OFFSET);
    for (int i = 1; i <= 2000; i++) {
        Iterate(i);
        for (int k = 0; k < N; k++) {
            EXPECT_GE(offset[k], offmin);
            EXPECT_LE(offset[k], offmax);
        }
        EXPECT_GE(offset[N], poffmin);
        EXPECT_LE(offset[N], poffmax);
    }
}

// ---- Temperature move details -------------------------------------------------------------------

TEST_F(MoveTest, RetryLimitAndItsDraws)
{
    // Every point far outside the prior: no draw can pass.
    SetHistory({{90, 900, 0, -1}, {50, 800, 0, -1}, {0, 700, 0, -1}});
    struct {
        int limit;
        int draws;  // one for the point, two per normal deviate
    } cases[] = {{2, 1 + 2 * 2}, {100, 1 + 2 * 100}};
    for (const auto& c : cases) {
        iattemptMax = c.limit;
        SaveChainState();
        int x = IX, y = IY, z = IZ;
        TemperatureMove(1);
        EXPECT_EQ(DrawsSince(x, y, z), c.draws) << "limit " << c.limit;
        EXPECT_EQ(likattempt, LIKATTEMPT_FAILED);
        EXPECT_EQ(ZNorm, 1.0);
        RejectProposal(1);
    }
    EXPECT_EQ(NForwardSkip[1], 0) << "failures during the burn-in are not counted";
    BURN = 0;
    SaveChainState();
    TemperatureMove(1);
    EXPECT_EQ(NForwardSkip[1], 1);
}

// Weight of a value drawn again until it passes, one draw passing with
// chance `pass`, the move failing at draw `limit`: the sum over the draws
// that can find it of the chance that the ones before did not.
double RetriedWeight(double pass, int limit)
{
    double weight = 0.0, missed = 1.0;
    for (int j = 0; j < limit - 1; j++) {
        weight += missed;
        missed *= 1.0 - pass;
    }
    return weight;
}

double NormalMassIn(double x, double lo, double hi, double sigma)
{
    return Phi((hi - x) / sigma) - Phi((lo - x) / sigma);
}

TEST_F(MoveTest, EveryBoundedStepCarriesTheCorrectionOfItsWindow)
{
    // Rate limit 1.5 C/Ma, no reheating, one offset per point on a profile.
    // The windows below are what the prior box, the neighbours, the rate
    // limit and the order of the temperatures leave each point.
    UseProfile(1.0f);
    NoReheat = 1;
    MaxdTdt = 1.5;
    offmin = -20.0f;
    offmax = 60.0f;
    SetHistory({{90, 70, 0, -1}, {50, 30, 0, -1}, {0, 5, 0, -1}});
    struct {
        const char* name;
        int move, point;
        double lo, hi, sigma;
    } cases[] = {
        // rate to the younger point (|T - 30| <= 60) and not below it
        {"oldest temperature", MOVE_TEMPERATURE, 0, 30, 90, 10},
        // rate to the older point (T >= 10), no warmer than it (T <= 70)
        {"middle temperature", MOVE_TEMPERATURE, 1, 10, 70, 10},
        // the present-day range, no warmer than the point before
        {"present-day temperature", MOVE_TEMPERATURE, 2, 0, 30, 3},
        // 40 C from the older point and 25 C from the younger take 26.7 and 16.7 Ma
        {"middle time", MOVE_TIME, 1, 0 + 25 / 1.5, 90 - 40 / 1.5, 10},
        {"oldest time", MOVE_TIME, 0, 50 + 40 / 1.5, 100, 10},
        // the lower sample's path no warmer than the older point's (o <= 40)
        {"middle offset", MOVE_OFFSET, 1, -20, 40, 5},
    };
    for (int limit : {2, 100}) {
        iattemptMax = limit;
        for (const auto& c : cases) {
            int compared = 0, corrected = 0;
            for (int i = 1; i <= 600; i++) {
                offmin1 = offmin;
                offmax1 = offmax;
                SaveChainState();
                double before = c.move == MOVE_TEMPERATURE ? temp[c.point]
                                : c.move == MOVE_TIME      ? timee[c.point]
                                                           : offset[c.point];
                if (c.move == MOVE_TEMPERATURE) TemperatureMove(i);
                if (c.move == MOVE_TIME) TimeMove(i);
                if (c.move == MOVE_OFFSET) OffsetMove(i);
                if (kmove == c.point && likattempt == 0.0) {
                    double after = c.move == MOVE_TEMPERATURE ? temp[c.point]
                                   : c.move == MOVE_TIME      ? timee[c.point]
                                                              : offset[c.point];
                    ASSERT_GE(after, c.lo - 1e-4) << c.name;
                    ASSERT_LE(after, c.hi + 1e-4) << c.name;
                    double expected = RetriedWeight(NormalMassIn(after, c.lo, c.hi, c.sigma), limit) /
                                      RetriedWeight(NormalMassIn(before, c.lo, c.hi, c.sigma), limit);
                    EXPECT_NEAR(ZNorm, expected, 1e-6 * expected) << c.name << " limit " << limit;
                    compared++;
                    corrected += ZNorm != 1.0;
                }
                RejectProposal(i);
            }
            EXPECT_GT(compared, 20) << c.name << " limit " << limit;
            // Only the first draw counts when the limit is 2: the step is symmetric.
            if (limit == 2) EXPECT_EQ(corrected, 0) << c.name;
            else EXPECT_EQ(corrected, compared) << c.name;
        }
    }
}

TEST_F(MoveTest, TimeMovesReachTheWholeTimeRangeOfThePrior)
{
    // The example prior's boxes: 100-140 Ma and a last free box of 10-70 Ma;
    // births reach 10-140 Ma, and so must the time moves.
    ptimemin = 10.0f;
    ptimemax = 140.0f;
    t_llimit = 10.0f;
    t_ulimit = 70.0f;
    stimemax = 140.0f;
    betatime = 20.0f;
    SetHistory({{120, 100, 0, -1}, {40, 60, 0, -1}, {0, 10, 0, -1}});
    OnlyMove(MOVE_TIME);
    bool wentBelow = false, cameBack = false;
    for (int i = 1; i <= 4000 && !cameBack; i++) {
        Iterate(i);
        ExpectHistoryInPrior(true, "iteration " + std::to_string(i));
        if (timee[0] < 70.0) wentBelow = true;
        else if (wentBelow) cameBack = true;
    }
    EXPECT_TRUE(wentBelow);
    EXPECT_TRUE(cameBack) << "a point moved below 70 Ma never moved back above it";
}

TEST_F(MoveTest, TimeMoveThatRunsOutOfDrawsFailsWithoutStartingAgain)
{
    // No time keeps the rate limit, and a wide step mostly ends outside the
    // prior: the move fails after its limit, around the time it started from.
    ptimemin = 90.0f;
    ptimemax = 100.0f;
    MaxdTdt = 1e-6;
    betatime = 1000.0f;
    SetHistory({{95, 100, 0, -1}, {0, 10, 0, -1}});
    for (int limit : {2, 100}) {
        iattemptMax = limit;
        for (int i = 1; i <= 20; i++) {
            SaveChainState();
            int x = IX, y = IY, z = IZ;
            TimeMove(i);
            EXPECT_EQ(DrawsSince(x, y, z), 1 + 2 * limit) << "limit " << limit;
            EXPECT_EQ(likattempt, LIKATTEMPT_FAILED);
            RejectProposal(i);
            EXPECT_EQ(timee[0], 95.0);
        }
    }
}

TEST_F(MoveTest, BirthAndDeathWeighTheirNarrowedTemperatureDraw)
{
    // A new point's temperature is drawn over the prior's 0-150 C again until
    // it fits between its neighbours; its proposal density is the prior's
    // times the weight of that window's share. A death brings in the weight
    // of the birth that would undo it.
    NoReheat = 1;
    struct {
        const char* name;
        double maxRate;
        int move;
        float bornAt;  // birth time; for a death the point removed
        double lo, hi;
    } cases[] = {
        {"oldest birth", 1000, MOVE_BIRTH, 95, 120, 150},
        {"birth between 120 and 90 C", 1000, MOVE_BIRTH, 80, 90, 120},
        {"birth next to the present", 1000, MOVE_BIRTH, 30, 10, 60},
        {"birth within the rate limit", 2, MOVE_BIRTH, 30, 20, 60},
        {"death of the oldest point", 1000, MOVE_DEATH, 0, 90, 150},
        {"death of a middle point", 1000, MOVE_DEATH, 1, 60, 120},
        {"death next to the present", 1000, MOVE_DEATH, 2, 10, 90},
    };
    for (const auto& c : cases) {
        MaxdTdt = c.maxRate;
        SetHistory({{90, 120, 0, -1}, {70, 90, 0, -1}, {50, 60, 0, -1}, {0, 10, 0, -1}});
        double weight = RetriedWeight((c.hi - c.lo) / 150.0, 100);
        jumpcase = MOVE_CASE_INTERIOR;
        bool seen = false;
        for (int i = 1; i <= 200 && !seen; i++) {
            SaveChainState();
            ZNorm = 1.0;
            if (c.move == MOVE_BIRTH) {
                ptimemin = ptimemax = c.bornAt;
                BirthMove(i);
                seen = true;
                EXPECT_EQ(likattempt, 0.0) << c.name;
                EXPECT_NEAR(ZNorm, 1.0 / weight, 1e-9) << c.name;
            } else {
                DeathMove(i);
                if (kmove == (int)c.bornAt) {
                    seen = true;
                    EXPECT_NEAR(ZNorm, weight, 1e-9 * weight) << c.name;
                }
            }
            RejectProposal(i);
        }
        EXPECT_TRUE(seen) << c.name;
    }
}

TEST_F(MoveTest, FixedConstraintPointStaysInItsBox)
{
    rnfixed = 1;
    rtemp_fixed[0] = 60.0f;
    rtemp_err_fixed[0] = 5.0f;
    rtime_fixed[0] = 50.0f;
    rtime_err_fixed[0] = 4.0f;
    SetHistory({{90, 120, 0, -1}, {50, 60, 0, 0}, {20, 40, 0, -1}, {0, 10, 0, -1}});
    int fixedMoves = 0;
    for (int i = 1; i <= 300; i++) {
        SaveChainState();
        bool temperature = i % 2;
        if (temperature)
            TemperatureMove(i);
        else
            TimeMove(i);
        if (kmove == 1) {
            fixedMoves++;
            EXPECT_EQ(ibool, 0);
            EXPECT_GE(temp[1], 55.0f);
            EXPECT_LE(temp[1], 65.0f);
            EXPECT_GE(timee[1], 46.0f);
            EXPECT_LE(timee[1], 54.0f);
            EXPECT_EQ(ZNorm, 1.0);
        } else {
            EXPECT_EQ(ibool, 1);
        }
        OrderHistoryPoints();
    }
    EXPECT_GT(fixedMoves, 20);
}

TEST_F(MoveTest, TimeMoveNeverMovesThePresent)
{
    for (int i = 1; i <= 500; i++) {
        SaveChainState();
        TimeMove(i);
        EXPECT_LT(kmove, N);
        EXPECT_EQ(timee[N], 0.0);
        RejectProposal(i);
    }
}

// ---- Offsets ---------------------------------------------------------------------------------------

TEST_F(MoveTest, SharedOffsetIsCopiedToEveryPointButThePresent)
{
    UseProfile();
    FixPresTemp = 0;
    SetHistory({{90, 120, 2, -1}, {50, 80, 2, -1}, {20, 40, 2, -1}, {0, 10, 7, -1}});
    NFIX = -1;
    for (int i = 1; i <= 50; i++) {
        SaveChainState();
        OffsetMove(i);
        EXPECT_EQ(kmove, 0);
        for (int k = 1; k < N; k++) EXPECT_EQ(offset[k], offset[0]);
        EXPECT_EQ(offset[N], 7.0f);
    }
}

TEST_F(MoveTest, OffsetMoveLeavesADerivedPresentDayOffsetAlone)
{
    UseProfile();
    FixPresTemp = 0;  // the present-day offset follows the sets' present-day temperatures
    SetHistory({{90, 120, 2, -1}, {50, 80, 2, -1}, {20, 40, 2, -1}, {0, 10, 7, -1}});
    NFIX = 10;  // more offsets than points (a count the history outgrew)
    for (int i = 1; i <= 200; i++) {
        SaveChainState();
        OffsetMove(i);
        EXPECT_LT(kmove, N);
        EXPECT_EQ(offset[N], 7.0f);
        RejectProposal(i);
    }
}

// ---- Birth and death ---------------------------------------------------------------------------------

TEST_F(MoveTest, BirthAtTheOldestTimeBecomesTheOldestPoint)
{
    ptimemin = ptimemax = 90.0f;  // tn = timee[0]
    SetHistory({{90, 120, 3, -1}, {50, 80, 5, -1}, {0, 10, 9, -1}});
    SaveChainState();
    jumpcase = MOVE_CASE_INTERIOR;
    BirthMove(1);
    EXPECT_EQ(kmove, -1);
    EXPECT_EQ(N, 3);
    EXPECT_EQ(timee[0], 90.0);
    EXPECT_EQ(timee[1], 90.0);
    EXPECT_EQ(ttfixed[0], -1);
    // One set: offsets only move with their points.
    EXPECT_EQ(offset[1], 3.0f);
    EXPECT_EQ(offset[2], 5.0f);
    EXPECT_EQ(offset[3], 9.0f);
}

TEST_F(MoveTest, BirthThatCannotMeetTheRateLimitFails)
{
    MaxdTdt = 1e-6;
    for (int burnIn = 1; burnIn >= 0; burnIn--) {
        BURN = burnIn ? 10 : 0;
        SetHistory({{90, 120, 0, -1}, {50, 80, 0, -1}, {0, 10, 0, -1}});
        SaveChainState();
        jumpcase = MOVE_CASE_INTERIOR;
        BirthMove(5);
        EXPECT_EQ(likattempt, LIKATTEMPT_FAILED);
        EXPECT_EQ(N, 3) << "the history is still completed";
        EXPECT_EQ(NForwardSkip[5], burnIn ? 0 : 1);
    }
}

TEST_F(MoveTest, BirthWithSharedOffsetCopiesANeighbour)
{
    SINGLE = 0;
    ndata_sets = 2;
    ElevationDiffModel = 1.0f;
    SetHistory({{90, 120, 3, -1}, {50, 80, 5, -1}, {0, 10, 9, -1}});
    NFIX = NFIXS = -1;
    // Interior birth between points 0 and 1: the older neighbour's offset.
    ptimemin = 60.0f;
    ptimemax = 80.0f;
    SaveChainState();
    jumpcase = MOVE_CASE_INTERIOR;
    BirthMove(1);
    EXPECT_EQ(kmove, 0);
    EXPECT_EQ(offset[1], 3.0f);
    EXPECT_EQ(NFIXS, NFIX);
    RejectProposal(1);
    // Oldest birth: the younger neighbour's offset.
    ptimemin = ptimemax = 95.0f;
    SaveChainState();
    BirthMove(2);
    EXPECT_EQ(kmove, -1);
    EXPECT_EQ(offset[0], 3.0f);
}

TEST_F(MoveTest, DeathRemovesOnlyFreePointsBeforeThePresent)
{
    rnfixed = 2;
    SetHistory({{95, 130, 0, -1}, {90, 120, 0, 0}, {70, 100, 0, -1}, {50, 80, 0, 1},
                {30, 50, 0, -1}, {20, 40, 0, -1}, {0, 10, 0, -1}});
    for (int i = 1; i <= 500; i++) {
        SaveChainState();
        jumpcase = MOVE_CASE_INTERIOR;
        DeathMove(i);
        ASSERT_EQ(N, 5);
        EXPECT_EQ(likattempt, 0.0);
        EXPECT_LT(kmove, 6);
        EXPECT_EQ(sttfixed[kmove], -1);
        EXPECT_EQ(timee[N], 0.0);
        int fixedLeft = 0;
        for (int k = 0; k <= N; k++) fixedLeft += ttfixed[k] >= 0;
        EXPECT_EQ(fixedLeft, 2);
        RejectProposal(i);
    }
}

TEST_F(MoveTest, DeathWithoutAFreePointChangesNothing)
{
    SetHistory({{90, 120, 0, 0}, {50, 80, 0, 1}, {0, 10, 0, -1}});
    SaveChainState();
    DeathMove(1);
    EXPECT_EQ(likattempt, LIKATTEMPT_FAILED);
    EXPECT_EQ(N, 2);
}

TEST_F(MoveTest, MoveProbabilityRatios)
{
    // The chance of the reverse move from the proposed history over that of
    // the move: it differs from 1 wherever either history is at its fewest
    // or most points, and wherever the He-zoning redraw adds deaths.
    struct {
        const char* name;
        int offsets, zoning;
        int move;
        int n;
        float expected;
    } cases[] = {
        {"birth at the minimum", 0, 0, MOVE_BIRTH, 1, 0.5f},
        {"birth at the minimum with offsets", 1, 0, MOVE_BIRTH, 1, 0.5f},
        {"death at the maximum", 0, 0, MOVE_DEATH, 49, 0.625f},
        {"death at the maximum with offsets", 1, 0, MOVE_DEATH, 49, 2.0f / 3.0f},
        {"birth into the full history", 0, 0, MOVE_BIRTH, 48, 1.6f},
        {"birth into the full history with offsets", 1, 0, MOVE_BIRTH, 48, 1.5f},
        {"death into the fewest points", 0, 0, MOVE_DEATH, 2, 2.0f},
        {"death into the fewest points with offsets", 1, 0, MOVE_DEATH, 2, 2.0f},
        {"birth inside", 0, 0, MOVE_BIRTH, 5, 1.0f},
        {"death inside", 0, 0, MOVE_DEATH, 5, 1.0f},
        // Half of the drawn move 6 (0.2) become deaths: 0.2 births, 0.3 deaths.
        {"birth inside, zoning sampled", 0, 1, MOVE_BIRTH, 5, 1.5f},
        {"death inside, zoning sampled", 0, 1, MOVE_DEATH, 5, 0.2f / 0.3f},
        {"birth at the minimum, zoning sampled", 0, 1, MOVE_BIRTH, 1, 0.3f / 0.5f},
        // With an offset move the redraw gives births and deaths alike.
        {"birth inside with offsets, zoning sampled", 1, 1, MOVE_BIRTH, 5, 1.0f},
    };
    for (const auto& c : cases) {
        SINGLE = c.offsets ? 0 : 1;
        ndata_sets = c.offsets ? 2 : 1;
        DeltaT = c.offsets ? 5.0f : 0.0f;
        SampleHeZoning = c.zoning;
        BuildMoveTableRows();
        CompleteMoveTable();
        std::vector<Point> points;
        for (int k = 0; k <= c.n; k++) points.push_back({90.0 - 90.0 * k / c.n, 100.0 - 90.0 * k / c.n, 0, -1});
        SetHistory(points);
        SaveChainState();
        JR = 1.0f;
        jumpcase = ChooseMoveCase();
        if (c.move == MOVE_BIRTH)
            BirthMove(1);
        else
            DeathMove(1);
        EXPECT_FLOAT_EQ(JR, c.expected) << c.name;
        RejectProposal(1);
    }
}

// ---- Present-day temperature and constraint redraws ----------------------------------------------------

TEST_F(MoveTest, PresentTemperatureOfOneSetPassesAtOnce)
{
    FixPresTemp = 0;
    Present_temp[0] = Present_temp_cen[0] = 10.0f;
    Present_temp_err[0] = 4.0f;
    for (int i = 1; i <= 100; i++) {
        int x = IX, y = IY, z = IZ;
        RedrawPresentTemperature(i);
        EXPECT_EQ(DrawsSince(x, y, z), 2);
        EXPECT_EQ(iattempt, 1);
        EXPECT_GE(Present_temp[0], 8.0f);
        EXPECT_LE(Present_temp[0], 12.0f);
    }
}

TEST_F(MoveTest, PresentTemperaturesKeepTheirOrderAndShareADepth)
{
    FixPresTemp = 0;
    SINGLE = 0;
    ndata_sets = 4;
    const float start[] = {5, 10, 10, 15};
    const float depth[] = {300, 200, 200, 100};
    for (int s = 0; s < 4; s++) {
        Present_temp[s] = Present_temp_cen[s] = start[s];
        Present_temp_err[s] = 30.0f;
        Depth[s] = depth[s];
    }
    int passed = 0;
    for (int i = 1; i <= 500; i++) {
        float before[4];
        std::copy(Present_temp, Present_temp + 4, before);
        likattempt = 0.0;
        RedrawPresentTemperature(i);
        if (likattempt > 0.0) {
            std::copy(before, before + 4, Present_temp);
            continue;
        }
        passed++;
        for (int s = 0; s + 1 < 4; s++) EXPECT_LE(Present_temp[s], Present_temp[s + 1]);
        EXPECT_EQ(Present_temp[1], Present_temp[2]) << "sets at one depth move together";
        EXPECT_EQ(offset[N], std::fabs(Present_temp[0] - Present_temp[3]));
    }
    EXPECT_GT(passed, 50);
}

TEST_F(MoveTest, PresentTemperatureWithoutRoomFailsTheMove)
{
    FixPresTemp = 0;
    SINGLE = 0;
    ndata_sets = 3;
    const float start[] = {5, 10, 10.001f};
    for (int s = 0; s < 3; s++) {
        Present_temp[s] = start[s];
        Present_temp_cen[s] = 50.0f;  // every draw lands far above the neighbours
        Present_temp_err[s] = 1.0f;
        Depth[s] = 100.0f * s;
    }
    BURN = 0;
    int failed = 0;
    for (int i = 1; i <= 20; i++) {
        likattempt = 0.0;
        RedrawPresentTemperature(i);
        failed += likattempt == LIKATTEMPT_FAILED;
        for (int s = 0; s < 3; s++) Present_temp[s] = start[s];
    }
    EXPECT_GT(failed, 0);
    EXPECT_EQ(NForwardSkip[1], failed);
}

class ConstraintTest : public MoveTest {
protected:
    void SetUp() override
    {
        MoveTest::SetUp();
        ConstrainStratAge = 1;
        ndata_sets = 3;
        SINGLE = 0;
        tempmin1 = 20.0f;
        tempmax1 = 140.0f;
        PreDepUpperlimit = 300.0f;
        for (int s = 0; s < 3; s++) {
            Depth[s] = 100.0f * s;
            time_cen_fixed[s][0] = time_fixed[s][0] = 20.0f + 10.0f * s;
            time_err_fixed[s][0] = 4.0f;
            temp_cen_fixed[s][0] = temp_fixed[s][0] = 15.0f;
            temp_err_fixed[s][0] = 10.0f;
            pre_depn[s][0] = 150.0f;
            pre_depn[s][1] = 80.0f;
        }
    }
};

TEST_F(ConstraintTest, AllSetsOrOneSet)
{
    struct {
        int single;
        int expectedProposals;  // per set, over 30 temperature-side redraws
    } cases[] = {{0, 30}, {1, -1}};
    for (const auto& c : cases) {
        for (int s = 0; s < 3; s++) Ipre_dep[1][s] = 0;
        idatasingle = c.single;
        idataset1 = 0;
        idataset2 = ndata_sets;
        for (int n = 0; n < 30; n++) RedrawConstraintTemperatures();
        int total = 0;
        for (int s = 0; s < 3; s++) {
            if (c.expectedProposals >= 0) {
                EXPECT_EQ(Ipre_dep[1][s], c.expectedProposals);
            }
            total += Ipre_dep[1][s];
        }
        EXPECT_EQ(total, 30 * (c.single ? 1 : 3));
    }
}

TEST_F(ConstraintTest, ValuesStayInTheirRangesAndOrder)
{
    temp_fixed[0][0] = temp_cen_fixed[0][0] = 1.0f;  // steps below 0 turn upwards
    for (int n = 0; n < 2000; n++) {
        jumpcase = n % 3;
        RedrawConstraintTemperatures();
        RedrawConstraintTimes();
        for (int s = 0; s < 3; s++) {
            EXPECT_GE(temp_fixed[s][0], 0.0f);
            EXPECT_LE(std::fabs(temp_fixed[s][0] - temp_cen_fixed[s][0]), std::fabs(temp_err_fixed[s][0]));
            EXPECT_GE(pre_depn[s][1], tempmin1);
            EXPECT_LE(pre_depn[s][1], tempmax1);
            EXPECT_GE(pre_depn[s][0], time_cen_fixed[s][0] + time_err_fixed[s][0]);
            EXPECT_LE(pre_depn[s][0], PreDepUpperlimit);
            if (s > 0) {
                EXPECT_LE(time_fixed[s - 1][0], time_fixed[s][0]);
            }
        }
        if (HasFailure()) return;
    }
}

// A set without a deposition box (wherever it lies, and also at the depth
// of a boxed set) keeps no time and bounds no other set's: the boxed sets'
// times move over their boxes and stay in order.
TEST_F(ConstraintTest, ASetWithoutABoxNeitherTakesNorBoundsATime)
{
    struct {
        int unboxed;
        float unboxedDepth;
    } cases[] = {{0, 0.0f}, {1, 100.0f}, {2, 200.0f}, {1, 0.0f}};
    idatasingle = 0;
    idataset1 = 0;
    idataset2 = ndata_sets;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "set " << c.unboxed << " without a box at " << c.unboxedDepth << " m");
        SetUp();
        idatasingle = 0;
        idataset1 = 0;
        idataset2 = ndata_sets;
        const int u = c.unboxed;
        Depth[u] = c.unboxedDepth;
        time_cen_fixed[u][0] = time_fixed[u][0] = time_err_fixed[u][0] = 0.0f;
        temp_cen_fixed[u][0] = temp_fixed[u][0] = temp_err_fixed[u][0] = 0.0f;
        float lowest[3] = {1e9f, 1e9f, 1e9f}, highest[3] = {-1e9f, -1e9f, -1e9f};
        for (int n = 0; n < 600; n++) {
            jumpcase = MOVE_CASE_INTERIOR;
            RedrawConstraintTemperatures();
            RedrawConstraintTimes();
            float above = 0.0f;
            for (int s = 0; s < 3; s++) {
                if (s == u) {
                    ASSERT_EQ(time_fixed[s][0], 0.0f) << "after redraw " << n;
                    continue;
                }
                ASSERT_GE(time_fixed[s][0], above) << "after redraw " << n;
                above = time_fixed[s][0];
                lowest[s] = std::min(lowest[s], time_fixed[s][0]);
                highest[s] = std::max(highest[s], time_fixed[s][0]);
            }
        }
        for (int s = 0; s < 3; s++)
            if (s != u) EXPECT_GT(highest[s] - lowest[s], 4.0f) << "set " << s << " hardly moves";
    }
}

TEST_F(ConstraintTest, ConstraintOnlyModeRedrawsDepositionOnlyAtTheMinimum)
{
    predepflag = 1;
    idatasingle = 0;
    idataset1 = 0;
    idataset2 = ndata_sets;
    for (int c = 0; c < MOVE_CASES; c++) {
        jumpcase = c;
        float before = temp_fixed[1][0], beforeAge = time_fixed[1][0], beforePre = pre_depn[1][1];
        for (int n = 0; n < 20; n++) {
            RedrawConstraintTemperatures();
            RedrawConstraintTimes();
        }
        bool moved = temp_fixed[1][0] != before || time_fixed[1][0] != beforeAge;
        EXPECT_EQ(moved, c == MOVE_CASE_MINIMUM) << "case " << c;
        EXPECT_NE(pre_depn[1][1], beforePre) << "case " << c;
    }
}

TEST_F(ConstraintTest, MaximumCaseMakesOneSpareDrawBeforeTheTimeSide)
{
    // One set: the maximum case is the interior case one draw later.
    ndata_sets = 1;
    idatasingle = 0;
    idataset1 = 0;
    idataset2 = 1;
    float values[2][2];
    int draws[2];
    for (int c = 0; c < 2; c++) {
        IX = SEED_X;
        IY = SEED_Y;
        IZ = SEED_Z;
        if (c == 0) {
            float spare;
            UNIF(&spare, &IX, &IY, &IZ);
        }
        int x = IX, y = IY, z = IZ;
        time_fixed[0][0] = time_cen_fixed[0][0];
        pre_depn[0][0] = 150.0f;
        jumpcase = (c == 0) ? MOVE_CASE_INTERIOR : MOVE_CASE_MAXIMUM;
        RedrawConstraintTimes();
        values[c][0] = time_fixed[0][0];
        values[c][1] = pre_depn[0][0];
        draws[c] = DrawsSince(x, y, z);
    }
    EXPECT_EQ(values[1][0], values[0][0]);
    EXPECT_EQ(values[1][1], values[0][1]);
    EXPECT_EQ(draws[1], draws[0] + 1);
}

TEST_F(ConstraintTest, EmptyPredepositionalIntervalEnds)
{
    PreDepUpperlimit = 10.0f;  // below every constraint age: no time fits
    idatasingle = 0;
    idataset1 = 0;
    idataset2 = ndata_sets;
    RedrawConstraintTimes();
    for (int s = 0; s < 3; s++) {
        EXPECT_EQ(pre_depn[s][0], 150.0f);
        EXPECT_EQ(Ipre_dep[0][s], 1);
    }
}

}  // namespace
