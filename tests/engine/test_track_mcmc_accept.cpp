// The sampler's scoring and decision: the log prior of a proposal, the log
// acceptance ratio of every move, the Metropolis-Hastings rule, and the
// bookkeeping that makes a proposal the chain's state or puts the stored
// state back. Proposals marked as failed are never scored, so the decision
// runs here without data sets to score.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "random.h"
#include "he_zoning.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_summary.h"

namespace {

// Everything written to a temporary stream so far.
std::string Contents(FILE* fp)
{
    std::string text;
    if (fp == nullptr) return text;
    fflush(fp);
    long end = ftell(fp);
    rewind(fp);
    text.resize(end > 0 ? (size_t)end : 0);
    if (end > 0) text.resize(fread(&text[0], 1, (size_t)end, fp));
    fseek(fp, 0, SEEK_END);
    return text;
}

float PeekUniform()
{
    int x = IX, y = IY, z = IZ;
    float u;
    UNIF(&u, &x, &y, &z);
    return u;
}

class DecisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AllocatePriorArrays(PRIOR_BASE_POINTS);
        IX = 20012;
        IY = 7982;
        IZ = 563;
        BURN = 10;
        M = 100;
        ITHIN = 1;
        JTHIN = 5;
        FixTt = 0;
        GEN_SYNTHETIC = 0;
        IRV = 0;
        RejectComplex = 0;
        ndata_sets = 1;
        SINGLE = 1;
        DeltaT = 0.0f;
        FixPresTemp = 1;
        ConstrainStratAge = 0;
        HaveDetrital = 0;
        PrintHeZoning = 0;
        SampleFT = SampleHe = SampleVR = SampleHe43 = SampleLLo = SampleHeZoning = 0;
        HIERACHICAL = 0;
        eUvary = Ebvary = 0;
        rnfixed = 0;
        ptimemin = 0.0f;
        ptimemax = 100.0f;
        ptempmin = 0.0f;
        ptempmax = 150.0f;
        offprior = poffprior = 1.0f;
        HeMinIn = 1.0f;
        HeMaxIn = 100.0f;
        for (int s = 0; s < MAXSETS; s++) {
            MNHe[s] = MNHe43[s] = MNAr[s] = NumberOSL[s] = 0;
            MySampleFT[s] = MySampleVR[s] = MySampleHe43[s] = MySampleHeZoning[s] = lengthredperturb[s] = 0;
            MVRScaleSampled[s] = 0;
            kinpar[s] = -1;
            Detrital[s] = OnlyVR[s] = IGNORE_PREDEP[s] = 0;
            for (int a = 0; a < MAXHE; a++) MySampleHe[a][s] = 0;
        }
        std::fill(icount, icount + MCMC_NMOVES, 0);
        std::fill(iaccept, iaccept + MCMC_NMOVES, 0);
        std::fill(NForwardSkip, NForwardSkip + MCMC_NSKIP, 0);
        NBIRTH = NDEATH = 0;
        nmoves = DICcount = 0;
        DICMEAN = 0.0;
        lik = -50.0;
        logpost = -20.0;
        nlik = -40.0;
        SetHistory({{90, 120}, {50, 80}, {20, 40}, {0, 10}});
        stream = tmpfile();
        OldestTrackStream = tmpfile();
    }

    void TearDown() override
    {
        CloseRunFile(&stream);
        CloseRunFile(&OldestTrackStream);
        OUTPUT3 = 0;
        FreeStoredHistory();
        if (!MemorySet) ReleasePriorArrays();  // else the run state's, for the next suite
    }

    void SetHistory(const std::vector<std::pair<double, double>>& points)
    {
        N = ntime = (int)points.size() - 1;
        for (int k = 0; k <= N; k++) {
            timee[k] = points[k].first;
            temp[k] = points[k].second;
            offset[k] = 0.0f;
            ttfixed[k] = -1;
        }
        NFIX = NFIXS = N;
        EnsureStoredHistoryCapacity();
    }

    // A proposal that ran out of draws: scored by nothing, always rejected.
    void DecideFailedProposal(int i, int move)
    {
        SaveChainState();
        iru = move;
        likattempt = LIKATTEMPT_FAILED;
        ScoreAndDecide(i);
    }
};

// ---- Log prior ----------------------------------------------------------------------------

TEST_F(DecisionTest, LogPriorClosedForms)
{
    const double box = std::log(100.0) + std::log(150.0);
    // Births draw their times from ptimemin to ptimemax: a prior from 20 to
    // 100 Ma has a time density of 1/80 per point.
    const double laterBox = std::log(80.0) + std::log(150.0);
    struct {
        const char* name;
        int single, fixPresTemp, nfix;
        int fixedAt;  // point that stands for fixed point 0, -1 none
        float youngest;  // ptimemin
        double expected;
    } cases[] = {
        {"one set", 1, 1, 3, -1, 0, std::log(2.0) + std::log(3.0) - 4 * box},
        {"own present-day temperatures", 1, 0, 3, -1, 0, std::log(2.0) + std::log(3.0) - 3 * box},
        {"shared offset", 0, 1, -1, -1, 0, std::log(0.1) + std::log(0.05) + std::log(2.0) + std::log(3.0) - 4 * box},
        {"offset per point", 0, 1, 3, -1, 0, 3 * std::log(0.1) + std::log(0.05) + std::log(2.0) + std::log(3.0) - 4 * box},
        {"a fixed point", 1, 1, 3, 1, 0, std::log(2.0) - 3 * box - std::log(8.0) - std::log(10.0)},
        {"prior from 20 Ma", 1, 1, 3, -1, 20, std::log(2.0) + std::log(3.0) - 4 * laterBox},
    };
    for (const auto& c : cases) {
        ptimemin = c.youngest;
        SINGLE = c.single;
        FixPresTemp = c.fixPresTemp;
        NFIX = c.nfix;
        offprior = 0.1f;
        poffprior = 0.05f;
        rnfixed = c.fixedAt >= 0 ? 1 : 0;
        for (int k = 0; k <= N; k++) ttfixed[k] = (k == c.fixedAt) ? 0 : -1;
        rtime_err_fixed[0] = 4.0f;
        rtemp_err_fixed[0] = 5.0f;
        EXPECT_NEAR(ProposalLogPrior(), c.expected, 1e-5) << c.name;
    }
}

// ---- Log acceptance ratio ----------------------------------------------------------------------

TEST_F(DecisionTest, AcceptanceRatioByMove)
{
    struct {
        const char* name;
        int move, movedPoint;
        double zNorm;
        float jr, dataFactor;
        double proposalLik;
        int rejectComplex;
        float expected;
        int movedPointAfter, births, deaths;
    } cases[] = {
        {"temperature", MOVE_TEMPERATURE, 2, 2.0, 1, 0, -40, 0, (float)(std::log(2.0) + 10), 2, 0, 0},
        {"offset without correction", MOVE_OFFSET, 2, 1.0, 1, 0, -60, 0, -10.0f, 2, 0, 0},
        {"death of the oldest point", MOVE_DEATH, 0, 1.0, 0.625f, 0, -40, 0, (float)(std::log(0.625) + 10), 0, 0, 0},
        // The move-chance ratio holds wherever the point is.
        {"death inside", MOVE_DEATH, 3, 1.0, 0.625f, 0, -40, 0, (float)(std::log(0.625) + 10), 3, 0, 0},
        {"birth of the oldest point", MOVE_BIRTH, -1, 1.0, 0.5f, 0, -40, 0, (float)(std::log(0.5) + 10), 0, 0, 0},
        {"birth inside", MOVE_BIRTH, 2, 1.0, 0.5f, 0, -40, 0, (float)(std::log(0.5) + 10), 2, 0, 0},
        // ... and so does the weight of the bounded temperature draw.
        {"birth with a narrowed temperature draw", MOVE_BIRTH, 2, 0.4, 1, 0, -40, 0, (float)(std::log(0.4) + 10), 2, 0, 0},
        {"death with a narrowed temperature draw", MOVE_DEATH, 2, 2.5, 0.625f, 0, -40, 0,
         (float)(std::log(0.625 * 2.5) + 10), 2, 0, 0},
        {"data parameter", MOVE_DATA, 2, 3.0, 1, 1.5f, -40, 0, 11.5f, 2, 0, 0},
        {"near-equal death", MOVE_DEATH, 3, 1.0, 1, 0, -49.95, 0, 0.05f, 3, 0, 1},
        {"near-equal death, simpler model kept", MOVE_DEATH, 3, 1.0, 1, 0, -49.95, 1, 10.0f, 3, 0, 1},
        {"near-equal birth", MOVE_BIRTH, 3, 1.0, 1, 0, -50.05, 0, -0.05f, 3, 1, 0},
        {"near-equal birth, complex model refused", MOVE_BIRTH, 3, 1.0, 1, 0, -49.95, 1, -100.0f, 3, 1, 0},
        {"birth that changes the fit", MOVE_BIRTH, 3, 1.0, 1, 0, -49.8, 1, 0.2f, 3, 0, 0},
    };
    for (const auto& c : cases) {
        NBIRTH = NDEATH = 0;
        iru = c.move;
        kmove = c.movedPoint;
        ZNorm = c.zNorm;
        JR = c.jr;
        factor = c.dataFactor;
        lik = -50.0;
        nlik = c.proposalLik;
        RejectComplex = c.rejectComplex;
        EXPECT_NEAR(AcceptanceLogRatio(), c.expected, 1e-5) << c.name;
        EXPECT_EQ(kmove, c.movedPointAfter) << c.name;
        EXPECT_EQ(NBIRTH, c.births) << c.name;
        EXPECT_EQ(NDEATH, c.deaths) << c.name;
    }
}

TEST_F(DecisionTest, DataParameterPriorTerms)
{
    MNHe[0] = 2;
    MySampleHe[0][0] = 1;
    MySampleHe[1][0] = 0;
    MySampleFT[0] = 1;
    kinpar[0] = 0;
    MySampleVR[0] = 1;
    kinetic_par_prior[0] = 1.5;
    kinetic_par_error[0] = 0.5;
    kinetic_par_store[0] = 1.6;
    kinetic_par[0] = 1.8;
    MHe_obs_prior[0][0] = 30.0f;
    MHe_obs[0][4][0] = 2.0f;
    MHe_obs_store[0][0] = 31.0f;
    MHe_obs[0][3][0] = 33.0f;
    MHealpha_store[0][0] = 2.0f;
    MHealpha[0][0] = 4.0f;
    MVR_obs_prior[0] = 0.8f;
    MVRErr[0] = 0.1f;
    MVR_obs_store[0] = 0.8f;
    MVR[0] = 0.9f;
    MVRalpha_store[0] = 5.0f;
    MVRalpha[0] = 5.0f;
    // heMark: analysis 0's mark (1 its age, 2 its error); vrScale: the
    // vitrinite's error marked. A run that samples some error scale
    // (hierarchical) leaves each value's own prior to the value.
    struct {
        const char* name;
        int kind, hierarchical, heMark, vrScale;
        double expected;
    } cases[] = {
        {"kinetic value", 0, 0, 1, 0, -0.5 * (0.36 - 0.04)},
        {"kinetic value in a hierarchical run", 0, 1, 1, 0, -0.5 * (0.36 - 0.04)},
        {"He age", 1, 0, 1, 0, -0.5 * (2.25 - 0.25)},
        {"He age in a hierarchical run", 1, 1, 1, 1, -0.5 * (2.25 - 0.25)},
        {"He error scale", 1, 1, 2, 0, -std::log(2.0)},
        {"vitrinite value", 2, 0, 1, 0, -0.5 * 1.0},
        {"vitrinite value in a hierarchical run", 2, 1, 2, 0, -0.5 * 1.0},
        {"vitrinite scale left as it was", 2, 1, 1, 1, 0.0},
        {"initial length", 4, 0, 1, 0, 0.0},
    };
    for (const auto& c : cases) {
        idatamove = c.kind;
        HIERACHICAL = c.hierarchical;
        MySampleHe[0][0] = c.heMark;
        MVRScaleSampled[0] = c.vrScale;
        EXPECT_NEAR(DataMoveFactor(), c.expected, 1e-5) << c.name;
    }
}

// ---- Decision --------------------------------------------------------------------------------

TEST_F(DecisionTest, MetropolisRule)
{
    struct {
        const char* name;
        int move;
        double failed;
        int irv;
        float alphaOffset;  // alpha relative to ln u; NaN: alpha is not a number
        int expected;
    } cases[] = {
        {"alpha above ln u", MOVE_TEMPERATURE, 0, 0, 1e-3f, 1},
        {"alpha equal to ln u rejects", MOVE_TEMPERATURE, 0, 0, 0.0f, 0},
        {"alpha below ln u", MOVE_TEMPERATURE, 0, 0, -1e-3f, 0},
        {"not a number rejects", MOVE_TEMPERATURE, 0, 0, NAN, 0},
        {"failed proposal rejects", MOVE_BIRTH, LIKATTEMPT_FAILED, 0, 1e30f, 0},
        {"synthetic run rejects", MOVE_TEMPERATURE, 0, 1, 1e30f, 0},
        {"no move rejects", MOVE_NONE, 0, 0, 1e30f, 0},
    };
    for (const auto& c : cases) {
        iru = c.move;
        likattempt = c.failed;
        IRV = c.irv;
        float lnU = (float)std::log(PeekUniform());
        alpha = std::isnan(c.alphaOffset) ? NAN : (c.alphaOffset == 0.0f ? lnU : lnU + c.alphaOffset);
        int x = IX, y = IY, z = IZ;
        EXPECT_EQ(DecideAcceptance(), c.expected) << c.name;
        float u;
        UNIF(&u, &x, &y, &z);
        EXPECT_TRUE(x == IX && y == IY && z == IZ) << c.name << ": one draw per decision";
    }
}

// ---- Rejection and acceptance -------------------------------------------------------------------

class StoredStateTest : public DecisionTest {
protected:
    void SetUp() override
    {
        DecisionTest::SetUp();
        SetHistory({{90.123456789, 120.987654321}, {50.5, 80.25}, {12.3456789, 40.1}, {0, 10}});
        FixPresTemp = 0;
        ConstrainStratAge = 1;
        ndata_sets = 2;
        SINGLE = 0;
        for (int s = 0; s < 2; s++) {
            Present_temp[s] = 10.0f + s;
            time_fixed[s][0] = 30.0f + s;
            temp_fixed[s][0] = 12.0f + s;
            pre_depn[s][0] = 100.0f + s;
            pre_depn[s][1] = 60.0f + s;
            MySampleFT[s] = 1;
            kinpar[s] = 0;
            kinetic_par[s] = 1.7 + s;
            MFTalpha[s] = 1.0f;
            MySampleVR[s] = 1;
            MVR[s] = 0.7f;
            MVRalpha[s] = 2.0f;
            MNHe[s] = 2;
            MySampleHe[0][s] = 1;
            MySampleHe[1][s] = 2;  // error scale resampled
            for (int a = 0; a < 2; a++) {
                MHe_obs[a][3][s] = 40.0f + a;
                MHealpha[a][s] = 3.0f + a;
            }
            lengthredperturb[s] = 1;
            lengthred[s] = 0.9;
        }
    }

    // What a proposal may change, changed.
    void ChangeEverything()
    {
        temp[1] = 77.7;
        timee[2] = 13.0;
        offset[3] = 4.0f;
        N = 4;  // as after a birth
        timee[4] = 0.0;
        for (int s = 0; s < 2; s++) {
            Present_temp[s] += 1.5f;
            time_fixed[s][0] += 1.0f;
            temp_fixed[s][0] += 1.0f;
            pre_depn[s][0] += 5.0f;
            pre_depn[s][1] += 5.0f;
            kinetic_par[s] += 0.3;
            MFTalpha[s] = 7.0f;
            MVR[s] = 0.95f;
            MVRalpha[s] = 9.0f;
            for (int a = 0; a < 2; a++) {
                MHe_obs[a][3][s] += 2.0f;
                MHealpha[a][s] += 10.0f;
            }
            lengthred[s] = 0.85;
        }
    }

    void ExpectStartValues()
    {
        ASSERT_EQ(N, 3);
        const double times[] = {90.123456789, 50.5, 12.3456789, 0};
        const double temps[] = {120.987654321, 80.25, 40.1, 10};
        for (int k = 0; k <= N; k++) {
            EXPECT_EQ(timee[k], (double)(float)times[k]) << "point " << k;
            EXPECT_EQ(temp[k], (double)(float)temps[k]) << "point " << k;
            EXPECT_EQ(offset[k], 0.0f);
        }
        for (int s = 0; s < 2; s++) {
            EXPECT_EQ(Present_temp[s], 10.0f + s);
            EXPECT_EQ(time_fixed[s][0], 30.0f + s);
            EXPECT_EQ(temp_fixed[s][0], 12.0f + s);
            EXPECT_EQ(pre_depn[s][0], 100.0f + s);
            EXPECT_EQ(pre_depn[s][1], 60.0f + s);
            EXPECT_EQ(kinetic_par[s], 1.7 + s);
            EXPECT_EQ(MFTalpha[s], 1.0f);
            EXPECT_EQ(MVR[s], 0.7f);
            EXPECT_EQ(MVRalpha[s], 2.0f);
            for (int a = 0; a < 2; a++) {
                EXPECT_EQ(MHe_obs[a][3][s], 40.0f + a) << "analysis " << a;
                EXPECT_EQ(MHealpha[a][s], 3.0f + a) << "analysis " << a;
            }
            EXPECT_EQ(lengthred[s], 0.9);
        }
    }
};

TEST_F(StoredStateTest, RejectionRestoresTheStoredStateExactly)
{
    for (int i : {5, 11, 12}) {  // burn-in, first kept, later kept
        SaveChainState();
        ChangeEverything();
        iru = MOVE_TEMPERATURE;
        RejectProposal(i);
        ExpectStartValues();
    }
}

TEST_F(StoredStateTest, AcceptanceMakesTheProposalTheStoredState)
{
    SaveChainState();
    ChangeEverything();
    iru = MOVE_TEMPERATURE;
    nlogpost = -3.0;
    AcceptProposal(12);
    EXPECT_EQ(lik, nlik);
    EXPECT_EQ(logpost, -3.0);
    // The next rejection returns to the accepted proposal, in single precision.
    float changedTemp = (float)temp[1];
    float changedKinetic = (float)kinetic_par[0];
    SaveChainState();
    temp[1] = 5.0;
    kinetic_par[0] = 0.1;
    RejectProposal(13);
    EXPECT_EQ(N, 4);
    EXPECT_EQ(temp[1], changedTemp);
    EXPECT_EQ((float)kinetic_par[0], changedKinetic);
    EXPECT_EQ(MHealpha[1][0], 14.0f);
}

TEST_F(StoredStateTest, VariationOfTheHeModelFollowsTheDecision)
{
    MHeVaryeU[0][0] = 10.0f;  // analysis 0 (its age marked) varies its eU
    MHeVaryeU_C[0][0] = 5.0f;
    MHeVaryeU_P[0][0] = 5.0f;
    SaveChainState();
    MHeVaryeU_P[0][0] = 8.0f;  // the proposal the He model scores
    iru = MOVE_DATA;
    RejectProposal(12);
    EXPECT_EQ(MHeVaryeU_P[0][0], 5.0f) << "a rejected variation is not scored again";
    EXPECT_EQ(MHeVaryeU_C[0][0], 5.0f);
    SaveChainState();
    MHeVaryeU_P[0][0] = 6.5f;
    AcceptProposal(13);
    EXPECT_EQ(MHeVaryeU_C[0][0], 6.5f);
    EXPECT_EQ(MHeVaryeU_P[0][0], 6.5f);
    MHeVaryeU[0][0] = 0.0f;
}

TEST_F(DecisionTest, AcceptanceKeepsAFiniteLogPriorAndTheOffsetCount)
{
    struct {
        double proposalPrior;
        double expected;
        int nfix, nfixProposed, nfixAfter;
    } cases[] = {
        {-3.0, -3.0, 3, 4, 4},
        {INFINITY, 0.0, 3, 2, 2},
        {NAN, 0.0, -1, 0, -1},
    };
    for (const auto& c : cases) {
        SaveChainState();
        iru = MOVE_BIRTH;
        nlogpost = c.proposalPrior;
        NFIX = c.nfix;
        NFIXS = c.nfixProposed;
        AcceptProposal(5);
        EXPECT_EQ(logpost, c.expected);
        EXPECT_EQ(NFIX, c.nfixAfter);
    }
}

TEST_F(DecisionTest, RejectionKeepsTheChainsLogPriorOnTheFirstKeptIterationToo)
{
    // The chain knows its model's log prior from the start; a rejected
    // proposal, whose own prior differs by a point, never replaces it, even
    // when the model's value is 0.
    ITHIN = 1;
    for (double current : {-20.0, 0.0}) {
        logpost = current;
        for (int i = BURN; i <= BURN + 2; i++) {
            DecideFailedProposal(i, MOVE_BIRTH);
            EXPECT_EQ(logpost, current) << "iteration " << i;
        }
    }
}

// ---- Bookkeeping -------------------------------------------------------------------------------

TEST_F(DecisionTest, CountersOfFailedProposals)
{
    struct {
        const char* name;
        int i, countsToMoves, synthetic;
        int proposals, skipped, counted;
    } cases[] = {
        {"burn-in", 7, 1, 0, 0, 0, 0},
        {"last burn-in iteration", 10, 1, 0, 0, 0, 0},
        {"after the burn-in", 11, 1, 0, 1, 1, 1},
        {"fixed constraint point", 12, 0, 0, 0, 1, 0},
        {"synthetic run", 13, 1, 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        std::fill(icount, icount + MCMC_NMOVES, 0);
        NForwardSkip[0] = 0;
        nmoves = 0;
        DICcount = 0;
        GEN_SYNTHETIC = c.synthetic;
        SaveChainState();
        ibool = c.countsToMoves;
        iru = MOVE_TIME;
        likattempt = LIKATTEMPT_FAILED;
        ScoreAndDecide(c.i);
        EXPECT_EQ(icount[MOVE_TIME], c.proposals) << c.name;
        EXPECT_EQ(NForwardSkip[0], c.skipped) << c.name;
        EXPECT_EQ(nmoves, c.counted) << c.name;
        EXPECT_EQ(DICcount, c.i > BURN ? 1 : 0) << c.name;
        EXPECT_EQ(iaccept[MOVE_TIME], 0) << c.name;
    }
}

TEST_F(DecisionTest, AcceptanceCountsByMoveAndDataKind)
{
    struct {
        int move, kind, i, countsToMoves;
        int index, accepted, counted;
    } cases[] = {
        {MOVE_TEMPERATURE, 0, 11, 1, 1, 1, 1},
        {MOVE_DATA, 2, 11, 1, 8, 1, 1},
        {MOVE_DATA, 4, 12, 1, 10, 1, 1},
        {MOVE_TIME, 0, 12, 0, 2, 0, 0},
        {MOVE_BIRTH, 0, 9, 1, 5, 0, 0},
    };
    for (const auto& c : cases) {
        std::fill(iaccept, iaccept + MCMC_NMOVES, 0);
        nmoves = 0;
        SaveChainState();
        iru = c.move;
        idatamove = c.kind;
        ibool = c.countsToMoves;
        AcceptProposal(c.i);
        EXPECT_EQ(iaccept[c.index], c.accepted) << "move " << c.move << " kind " << c.kind;
        EXPECT_EQ(nmoves, c.counted) << "move " << c.move << " kind " << c.kind;
    }
}

TEST_F(DecisionTest, LikelihoodsGatheredAfterTheBurnIn)
{
    ITHIN = 2;
    lik = -50.0;
    logpost = -2.0;
    for (int i = 9; i <= 14; i++) DecideFailedProposal(i, MOVE_TEMPERATURE);
    EXPECT_EQ(DICcount, 4);
    EXPECT_DOUBLE_EQ(DICMEAN, 4 * -50.0);
    // Kept iterations 12 and 14 carry the chain line's likelihood piece.
    EXPECT_EQ(Contents(stream), "-50.000000 -52.000000 -50.000000 -52.000000 ");
}

// A proposal rejected at the last burn-in iteration leaves the chain's
// predictions those of the model it holds; the length envelopes start
// afresh from them. An accepted proposal's predictions become the chain's,
// in the burn-in as after it.
TEST_F(DecisionTest, PredictionsStayTheChainsAtTheLastBurnInIteration)
{
    MeanFTAPred_P[0] = 42.0;
    MeanMTLPred_P[0] = 13.5;
    Mfdist1[0][100] = 0.25;
    MeanFTAPred_C[0] = 30.0;
    MeanMTLPred_C[0] = 12.0;
    Mfdist1_C[0][100] = 0.125;
    std::vector<LengthTailSketch> tails(NGRID);
    tails[100].add(0.5f);  // left from an earlier run: the seeding starts afresh
    length_tails[0] = tails.data();
    DecideFailedProposal(BURN - 1, MOVE_TEMPERATURE);
    EXPECT_EQ(MeanFTAPred_C[0], 30.0);
    DecideFailedProposal(BURN, MOVE_TEMPERATURE);  // rejected: the chain keeps its model's predictions
    EXPECT_EQ(MeanFTAPred_C[0], 30.0);
    EXPECT_EQ(MeanMTLPred_C[0], 12.0);
    EXPECT_EQ(Mfdist1_C[0][100], 0.125);
    EXPECT_EQ(tails[100].count(), 1);
    EXPECT_EQ(tails[100].rankFromBottom(1), tails[100].rankFromTop(1));
    EXPECT_NEAR(tails[100].rankFromBottom(1), 0.125f, 0.125f * LengthTailSketch::kRelativeError);
    EXPECT_EQ(OUTPUT3, 1);
    AcceptProposal(BURN - 2);
    EXPECT_EQ(MeanFTAPred_C[0], 42.0) << "an accepted burn-in proposal's predictions are the chain's";
    EXPECT_EQ(MeanMTLPred_C[0], 13.5);
    EXPECT_EQ(Mfdist1_C[0][100], 0.25);
    length_tails[0] = nullptr;
}

TEST_F(DecisionTest, KeptIterationsCountFreePointsInTheHistograms)
{
    IAV = 100;
    NTEMP = 150;
    NTEMPOFF = 160;
    TOFFSET = 10;
    double timeCells[103] = {}, tempCells[163] = {}, offsetCells[173] = {};
    TimePDF = timeCells;
    TempPDF = tempCells;
    TempOffsetPDF = offsetCells;
    SetHistory({{90.5, 120.2}, {50, 80}, {20, 40}, {0, -3.5}});
    ttfixed[1] = 0;
    offset[2] = -2.5f;
    timee[0] = 500.0;  // past the time cells: not counted
    ITHIN = 2;
    DecideFailedProposal(11, MOVE_TEMPERATURE);  // not kept: nothing counted
    DecideFailedProposal(12, MOVE_TEMPERATURE);
    SaveChainState();
    iru = MOVE_TEMPERATURE;
    AcceptProposal(14);
    TimePDF = TempPDF = TempOffsetPDF = nullptr;
    double timeTotal = 0;
    for (double v : timeCells) timeTotal += v;
    EXPECT_EQ(timeTotal, 4.0);  // points 2 and 3, twice; point 0 outside, point 1 fixed
    EXPECT_EQ(timeCells[20], 2.0);
    EXPECT_EQ(timeCells[50], 0.0);
    EXPECT_EQ(tempCells[130], 2.0);   // 120.2 + 10
    EXPECT_EQ(tempCells[6], 2.0);     // -3.5 + 10
    EXPECT_EQ(offsetCells[7], 2.0);   // -2.5 + 10
    EXPECT_EQ(offsetCells[10], 4.0);  // points 0 and 3
}

TEST_F(DecisionTest, OldestTrackAndAcceptedKineticLines)
{
    ITHIN = 2;
    MeanFTOldestTrack[0] = 77.5;
    MeanFTOldestTrackStore[0] = 77.5;
    kinpar[0] = 0;
    MySampleFT[0] = 1;
    kinetic_par[0] = 1.75;
    kinetic_par_store[0] = 1.5;
    SaveChainState();
    kinetic_par_store[0] = 1.5;
    iru = MOVE_DATA;
    AcceptProposal(5);  // burn-in: the kinetic line only
    DecideFailedProposal(11, MOVE_TEMPERATURE);  // not kept: no line
    DecideFailedProposal(12, MOVE_TEMPERATURE);  // kept rejection
    SaveChainState();
    iru = MOVE_TEMPERATURE;
    AcceptProposal(13);  // accepted after the burn-in
    EXPECT_EQ(Contents(OldestTrackStream), "\n12\t77.5\n13\t77.5");
    std::string summary = Contents(stream);
    EXPECT_EQ(summary.find("ACc Ki 0 1.750000 1.500000\n"), 0u);
    EXPECT_NE(summary.find("ACc Ki 0 1.750000 1.750000\n"), std::string::npos);
}

// ---- Zoned grains ----------------------------------------------------------------------------

class ZoningBooksTest : public DecisionTest {
protected:
    double rows[4][MAXZONES] = {};
    double* saved[4] = {};

    void SetUp() override
    {
        DecisionTest::SetUp();
        double** zones[4] = {Z_R_zoned, Z_USpatial, Z_ThSpatial, Z_SmSpatial};
        for (int r = 0; r < 4; r++) {
            saved[r] = zones[r][0];
            zones[r][0] = rows[r];
        }
        MNHe[0] = 1;
        MNHe43[0] = 1;
        MNHensteps[0] = 0;
        MySampleHeZoning[0] = 1;
        He43Moves[0] = 0;
        SampleHeZoning = 1;
        M_IsZoned[0] = 3;
        for (int k = 0; k < 3; k++) {
            rows[0][k] = 1e-5 * (k + 1);
            rows[1][k] = 10.0 * (k + 1);
            rows[2][k] = 20.0 * (k + 1);
            rows[3][k] = 1.0;
        }
        He43Misfit[0] = 5.0;
        // The grain's bulk values and ejection, and its zonation on the grid
        // of a grain with 4He/3He data.
        MHe_obs[0][1][0] = 10.0f;
        MHe_obs[0][2][0] = 20.0f;
        MHe_obs[0][11][0] = 0.0f;
        MHe_eject[0][0] = 2e-6f;
        GetUThSmZoning(1, 0, 1, M_IsZoned[0], 0, 0);
        std::fill(&zoneCount[0][0], &zoneCount[0][0] + ZONE_STEP_KINDS * ZONE_COUNT_COLUMNS, 0);
        std::fill(&CountZones[0][0], &CountZones[0][0] + MAXZONES, 0);
        HeZonestream = tmpfile();
    }

    void TearDown() override
    {
        double** zones[4] = {Z_R_zoned, Z_USpatial, Z_ThSpatial, Z_SmSpatial};
        for (int r = 0; r < 4; r++) zones[r][0] = saved[r];
        MNHe[0] = MNHe43[0] = MySampleHeZoning[0] = 0;
        SampleHeZoning = 0;
        M_IsZoned[0] = 0;
        MHe_obs[0][1][0] = MHe_obs[0][2][0] = 0.0f;
        MHe_eject[0][0] = 0.0f;
        CloseRunFile(&HeZonestream);
        DecisionTest::TearDown();
    }

    // The zoning sampler's proposal: two zones with new values.
    void ProposeTwoZones()
    {
        M_IsZonedP[0] = 2;
        for (int k = 0; k < 2; k++) {
            R_zonedP[0][k] = 2e-5 * (k + 1);
            USpatialP[0][k] = 99.0;
            ThSpatialP[0][k] = 98.0;
            SmSpatialP[0][k] = 97.0;
        }
        He43Misfit[0] = 9.0;
        izone = 2;
    }
};

TEST_F(ZoningBooksTest, IterationStartCopiesTheZonationIntoBothStores)
{
    SaveChainState();
    EXPECT_EQ(M_IsZonedS[0], 3);
    EXPECT_EQ(M_IsZonedP[0], 3);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(USpatialS[0][k], rows[1][k]);
        EXPECT_EQ(USpatialP[0][k], rows[1][k]);
        EXPECT_EQ(R_zonedS[0][k], rows[0][k]);
    }
    EXPECT_EQ(He43MisfitStore[0], 5.0);
}

TEST_F(ZoningBooksTest, HeldZonationSurvivesTheDecision)
{
    He43Moves[0] = 5;  // zonation evaluated, never proposed
    SampleHeZoning = 0;
    M_IsZonedP[0] = 0;  // whatever the zoning sampler last left there
    for (int accepted = 0; accepted <= 1; accepted++) {
        SaveChainState();
        iru = MOVE_TEMPERATURE;
        if (accepted)
            AcceptProposal(BURN + 2);
        else
            RejectProposal(BURN + 2);
        EXPECT_EQ(M_IsZoned[0], 3) << "accepted " << accepted;
        for (int k = 0; k < 3; k++) EXPECT_EQ(rows[1][k], 10.0 * (k + 1)) << "accepted " << accepted;
    }
}

TEST_F(ZoningBooksTest, AcceptanceTakesTheProposedZonesAndCountsThem)
{
    struct {
        const char* name;
        int move, kind;
        int byMove;  // zoneCount column of the outer move, -1 none
    } cases[] = {
        {"history move scored through the zoning sampler", MOVE_TIME, 0, MOVE_TIME + 2},
        {"zoning data move", MOVE_DATA, 3, -1},
    };
    for (const auto& c : cases) {
        std::fill(&zoneCount[0][0], &zoneCount[0][0] + ZONE_STEP_KINDS * ZONE_COUNT_COLUMNS, 0);
        std::fill(&CountZones[0][0], &CountZones[0][0] + MAXZONES, 0);
        M_IsZoned[0] = 3;
        SaveChainState();
        ProposeTwoZones();
        iru = c.move;
        idatamove = c.kind;
        AcceptProposal(BURN + 4);
        EXPECT_EQ(M_IsZoned[0], 2) << c.name;
        EXPECT_EQ(rows[1][0], 99.0) << c.name;
        EXPECT_EQ(rows[0][1], 4e-5) << c.name;
        EXPECT_EQ(rows[1][2], 0.0) << c.name << ": entries past the zone count are cleared";
        EXPECT_EQ(zoneCount[1][1], 1) << c.name;
        EXPECT_EQ(zoneCount[1][2], 4) << c.name;
        int byMove = 0;
        for (int m = 3; m <= 7; m++) byMove += zoneCount[1][m];
        EXPECT_EQ(byMove, c.byMove >= 0 ? 1 : 0) << c.name;
        if (c.byMove >= 0) {
            EXPECT_EQ(zoneCount[1][c.byMove], 1) << c.name;
        }
        EXPECT_EQ(CountZones[0][2], 1) << c.name;
        EXPECT_EQ(He43MisfitStore[0], 9.0) << c.name;
    }
    std::string log = Contents(HeZonestream);
    EXPECT_NE(log.find(" 9\t"), std::string::npos);
    EXPECT_NE(log.find("Acc 0\t20.000000\t99.000000\t98.000000\t97.000000\n"), std::string::npos);
}

TEST_F(ZoningBooksTest, RejectionPutsTheStoredZonesBackAndLogsTheRejectedMisfit)
{
    Usum[0] = 12.5;
    Thsum[0] = 30.25;
    SaveChainState();
    ProposeTwoZones();
    iru = MOVE_TEMPERATURE;
    RejectProposal(BURN + 1);
    EXPECT_EQ(M_IsZoned[0], 3);
    for (int k = 0; k < 3; k++) EXPECT_EQ(rows[1][k], 10.0 * (k + 1));
    EXPECT_EQ(He43Misfit[0], 5.0);
    EXPECT_EQ(CountZones[0][3], 1);
    EXPECT_EQ(zoneCount[1][1], 0);
    std::string log = Contents(HeZonestream);
    EXPECT_EQ(log.find(" 9\t12.500000\t30.250000\t3\n"), 0u) << log;
    EXPECT_NE(log.find("rej 2\t30.000000\t30.000000\t60.000000\t1.000000\n"), std::string::npos) << log;
}

// The grain's grid rows (node concentrations and redistribution factors).
std::vector<double> GridRows()
{
    std::vector<double> rows;
    for (const double* row : {M_USpatial[0], M_ThSpatial[0], SplaceU[0], SplaceTh[0]})
        rows.insert(rows.end(), row, row + ZoningGridEntries(0));
    return rows;
}

// The zoning sampler leaves its proposal on the grain and on its grid; after
// the decision the grid is that of the zonation the chain holds, the stored
// one after a rejection and the proposal after an acceptance.
TEST_F(ZoningBooksTest, DecisionLeavesTheGridOnTheChainsZonation)
{
    for (int accepted = 0; accepted <= 1; accepted++) {
        SCOPED_TRACE(accepted ? "accepted" : "rejected");
        M_IsZoned[0] = 3;
        for (int k = 0; k < 3; k++) {
            rows[0][k] = 1e-5 * (k + 1);
            rows[1][k] = 10.0 * (k + 1);
            rows[2][k] = 20.0 * (k + 1);
        }
        GetUThSmZoning(-1, 0, 1, M_IsZoned[0], 0, 0);
        const std::vector<double> stored = GridRows();
        SaveChainState();
        ProposeTwoZones();
        M_IsZoned[0] = M_IsZonedP[0];
        for (int k = 0; k < 2; k++) {
            rows[0][k] = R_zonedP[0][k];
            rows[1][k] = USpatialP[0][k];
            rows[2][k] = ThSpatialP[0][k];
            rows[3][k] = SmSpatialP[0][k];
        }
        GetUThSmZoning(-1, 0, 1, M_IsZoned[0], 0, 0);
        const std::vector<double> proposed = GridRows();
        ASSERT_NE(proposed, stored);
        iru = MOVE_TEMPERATURE;
        if (accepted)
            AcceptProposal(BURN + 1);
        else
            RejectProposal(BURN + 1);
        EXPECT_TRUE(GridRows() == (accepted ? proposed : stored));
    }
}

}  // namespace
