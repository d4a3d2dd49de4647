// Move 6 of the sampler: the choice of the data kind by the shares of the
// resampled items, and the proposal of each kind's parameter inside its
// bounds, leaving every other parameter alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "he_zoning.h"
#include "hediff_models.h"
#include "hediff_stepheat.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"

namespace {

constexpr int kSets = 3;

// Every parameter a data move may change, by name.
std::map<std::string, double> parameters()
{
    std::map<std::string, double> p;
    for (int s = 0; s < kSets; s++) {
        const std::string at = "[" + std::to_string(s) + "]";
        p["kinetic_par" + at] = kinetic_par[s];
        p["MFTalpha" + at] = MFTalpha[s];
        p["MVR" + at] = MVR[s];
        p["MVRalpha" + at] = MVRalpha[s];
        p["MHe43alpha" + at] = MHe43alpha[s];
        p["lengthred" + at] = lengthred[s];
        for (int a = 0; a < 2; a++) {
            const std::string sa = "[" + std::to_string(a) + "]" + at;
            p["MHe_obs" + sa] = MHe_obs[a][3][s];
            p["MHealpha" + sa] = MHealpha[a][s];
            p["MHeVaryeU_P" + sa] = MHeVaryeU_P[s][a];
        }
    }
    return p;
}

std::vector<std::string> changed(const std::map<std::string, double>& before)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : parameters())
        if (value != before.at(name)) names.push_back(name);
    return names;
}

// Three data sets with data of every kind, none of it resampled until a
// test enables it; the chain's current values are in their stores.
class DataMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        allocateRunState();
        ndata_sets = kSets;
        SampleFT = SampleHe = SampleVR = SampleHe43 = SampleLLo = SampleHeZoning = 0;
        NFT_data = NHe_data = NVR_data = NHe43_data = NLLo_data = 0;
        NFT_sample = NHe_sample = NVR_sample = NHe43_sample = NLLo_sample = 0;
        HIERACHICAL = eUvary = Ebvary = 0;
        FTscale = MHescale = VRscale = 1.0f;
        HeMinIn = 1.0f;
        HeMaxIn = 100.0f;
        const float limits[2][6] = {{0.5f, 0.0f, 0.0f, -6.0f, 0.0f, -6.0f}, {6.0f, 2.0f, 2.0f, 6.0f, 1.0f, 1.0f}};
        std::memcpy(kinpar_limits, limits, sizeof limits);
        BURN = 10;
        M = 100;
        FixTt = 0;
        iru = 6;
        jumpcase = MOVE_CASE_INTERIOR;
        idatamove = 0;
        likattempt = 0.0;
        std::memset(NForwardSkip, 0, sizeof NForwardSkip);
        for (int s = 0; s < kSets; s++) {
            Detrital[s] = 0;
            MySampleFT[s] = 0;
            kinpar[s] = 0;
            kinetic_par[s] = kinetic_par_prior[s] = 1.8 + 0.1 * s;
            kinetic_par_error[s] = 0.2;
            MFTalpha[s] = 1.0f;
            MVRconstrain[s] = 1;
            MySampleVR[s] = MVRScaleSampled[s] = 0;
            MVR[s] = MVR_obs_prior[s] = 0.8f;
            MVRErr[s] = 0.05f;
            MVRalpha[s] = 1.0f;
            MNHe[s] = 2;
            MNHe43[s] = 0;
            MySampleHe43[s] = MySampleHeZoning[s] = 0;
            MHe43alpha[s] = 1.0f;
            He43ErrorMin[s] = 0.5;
            He43ErrorMax[s] = 5.0;
            lengthredperturb[s] = 0;
            lengthred[s] = 0.893;
            for (int a = 0; a < 2; a++) {
                MySampleHe[a][s] = 0;
                MHe_obs[a][3][s] = MHe_obs_prior[a][s] = 40.0f + 10.0f * a;
                MHe_obs[a][4][s] = 2.0f;
                MHealpha[a][s] = 1.0f;
                MHeVaryeU[s][a] = 0.0f;
                MRaddam[a][s] = 0;
                MG2015EbMin[a][s] = 20000.0f;
                MG2015EbMax[a][s] = 40000.0f;
                MHeVaryeU_C[s][a] = MHeVaryeU_P[s][a] = 0.0f;
            }
        }
        keepCurrentValues();
        IX = 20012;
        IY = 7982;
        IZ = 563;
    }
    void TearDown() override
    {
        for (int s = 0; s < kSets; s++) {
            MNHe[s] = MNHe43[s] = 0;
            MySampleFT[s] = MySampleVR[s] = MVRScaleSampled[s] = MVRconstrain[s] = lengthredperturb[s] = 0;
            for (int a = 0; a < 2; a++) {
                MySampleHe[a][s] = MRaddam[a][s] = 0;
                MHeVaryeU[s][a] = 0.0f;
            }
        }
        ndata_sets = 0;
        HIERACHICAL = eUvary = Ebvary = 0;
    }

    // The values in use become the chain's current state (an acceptance).
    static void keepCurrentValues()
    {
        for (int s = 0; s < kSets; s++) {
            kinetic_par_store[s] = kinetic_par[s];
            MFTalpha_store[s] = MFTalpha[s];
            MVR_obs_store[s] = MVR[s];
            MVRalpha_store[s] = MVRalpha[s];
            MHe43alpha_store[s] = MHe43alpha[s];
            lengthredstore[s] = lengthred[s];
            for (int a = 0; a < 2; a++) {
                MHe_obs_store[a][s] = MHe_obs[a][3][s];
                MHealpha_store[a][s] = MHealpha[a][s];
                MHeVaryeU_C[s][a] = MHeVaryeU_P[s][a];
            }
        }
    }

    // Item enablers: the per-set switch, the kind's count and flag.
    static void sampleFT(int s)
    {
        MySampleFT[s] = 1;
        NFT_data++;
        SampleFT = 1;
    }
    static void sampleHe(int a, int s)
    {
        MySampleHe[a][s] = 1;
        NHe_data++;
        SampleHe = 1;
    }
    static void sampleVR(int s)
    {
        MySampleVR[s] = 1;
        NVR_data++;
        SampleVR = 1;
    }
    // Items whose error is marked: their error scale is resampled.
    static void sampleHeScale(int a, int s)
    {
        sampleHe(a, s);
        MySampleHe[a][s] = 2;
    }
    static void sampleVRScale(int s)
    {
        sampleVR(s);
        MVRScaleSampled[s] = 1;
    }
    static void sampleHe43(int s)
    {
        MNHe43[s] = 1;
        MySampleHe43[s] = 1;
        NHe43_data++;
        SampleHe43 = 1;
    }
    static void sampleLLo(int s)
    {
        lengthredperturb[s] = 1;
        NLLo_data++;
        SampleLLo = 1;
    }

    // Runs `moves` accepted moves; returns how many changed exactly the
    // parameter `name` and fails on any other change or an out-of-bounds
    // value.
    int walk(int moves, const std::string& name, const std::function<double()>& value, double lo, double hi)
    {
        int changes = 0;
        for (int k = 0; k < moves; k++) {
            const auto before = parameters();
            likattempt = 0.0;
            ProposeDataParameterMove(BURN + 1 + k);
            const std::vector<std::string> names = changed(before);
            EXPECT_LE(names.size(), 1u) << name << " move " << k;
            for (const std::string& n : names) EXPECT_EQ(n, name) << "move " << k;
            changes += names.size() == 1 ? 1 : 0;
            EXPECT_GE(value(), lo) << name << " move " << k;
            EXPECT_LE(value(), hi) << name << " move " << k;
            EXPECT_EQ(likattempt, 0.0) << name << " move " << k;
            keepCurrentValues();
        }
        return changes;
    }
};

TEST_F(DataMoves, EachKindChangesItsOwnParameterInsideItsBounds)
{
    struct Case {
        const char* what;
        std::function<void()> enable;
        int hierarchical, asksEU, asksEb;  // the last two: analysis 0 of set 1 asks for its eU / Eb to vary
        int kind;
        std::string name;
        std::function<double()> value;
        double lo, hi;
    };
    const Case cases[] = {
        {"kinetic value", [] { sampleFT(1); }, 0, 0, 0, 0, "kinetic_par[1]", [] { return kinetic_par[1]; },
         1.9 - 0.6, 1.9 + 0.6},
        {"fission-track error scale", [] { sampleFT(1); }, -1, 0, 0, 0, "MFTalpha[1]",
         [] { return MFTalpha[1]; }, 1.0, 100.0},
        {"He age", [] { sampleHe(1, 2); }, 0, 0, 0, 1, "MHe_obs[1][2]", [] { return MHe_obs[1][3][2]; },
         50.0 - 6.0, 50.0 + 6.0},
        {"He age in a run that samples error scales", [] { sampleHe(1, 2); }, 1, 0, 0, 1, "MHe_obs[1][2]",
         [] { return MHe_obs[1][3][2]; }, 50.0 - 6.0, 50.0 + 6.0},
        {"He error scale", [] { sampleHeScale(1, 2); }, 1, 0, 0, 1, "MHealpha[1][2]", [] { return MHealpha[1][2]; },
         1.0, 100.0},
        {"He eU variation", [] { sampleHe(0, 1); }, 0, 1, 0, 1, "MHeVaryeU_P[0][1]",
         [] { return MHeVaryeU_P[1][0]; }, -20.0, 20.0},
        {"He damage energy", [] { sampleHe(0, 1); }, 0, 0, 1, 1, "MHeVaryeU_P[0][1]",
         [] { return MHeVaryeU_P[1][0]; }, 20000.0, 40000.0},
        {"vitrinite value", [] { sampleVR(0); }, 0, 0, 0, 2, "MVR[0]", [] { return MVR[0]; }, 0.8 - 0.15,
         0.8 + 0.15},
        {"vitrinite value in a run that samples error scales", [] { sampleVR(0); }, 1, 0, 0, 2, "MVR[0]",
         [] { return MVR[0]; }, 0.8 - 0.15, 0.8 + 0.15},
        {"vitrinite error scale", [] { sampleVRScale(0); }, 1, 0, 0, 2, "MVRalpha[0]", [] { return MVRalpha[0]; },
         1.0, 100.0},
        {"4He/3He error scale", [] { sampleHe43(2); }, 1, 0, 0, 3, "MHe43alpha[2]",
         [] { return MHe43alpha[2]; }, 0.5, 5.0},
        {"initial length", [] { sampleLLo(0); }, 0, 0, 0, 4, "lengthred[0]", [] { return lengthred[0]; }, 0.8, 1.0},
    };
    for (const Case& c : cases) {
        SetUp();
        c.enable();
        if (c.asksEU) MHeVaryeU[1][0] = 20.0f;
        if (c.asksEb) {
            MRaddam[0][1] = -4;
            MHeVaryeU_C[1][0] = MHeVaryeU_P[1][0] = 30000.0f;
        }
        HIERACHICAL = c.hierarchical;
        // Only one set has the initial length sampled, so its move must not
        // spread to the others in this table: the sharing is tested below.
        if (c.kind == 4) ndata_sets = 1;
        const int changes = walk(150, c.name, c.value, c.lo, c.hi);
        EXPECT_EQ(idatamove, c.kind) << c.what;
        EXPECT_GT(changes, 100) << c.what;
        TearDown();
    }
}

TEST_F(DataMoves, MoveCountersCountEveryMoveOfTheirKind)
{
    sampleFT(0);
    sampleVR(1);
    for (int k = 0; k < 100; k++) {
        ProposeDataParameterMove(1);
        keepCurrentValues();
    }
    EXPECT_EQ(NFT_sample + NVR_sample, 100);
    EXPECT_GT(NFT_sample, 25);
    EXPECT_GT(NVR_sample, 25);
    EXPECT_EQ(NHe_sample + NHe43_sample + NLLo_sample, 0);
}

TEST_F(DataMoves, NegativeScaleResamplesEveryEligibleItem)
{
    for (int s = 0; s < 2; s++)
        for (int a = 0; a < 2; a++) sampleHe(a, s);
    MHescale = -1.0f;
    auto before = parameters();
    ProposeDataParameterMove(20);
    EXPECT_EQ(changed(before).size(), 4u);

    SetUp();
    sampleFT(0);
    sampleFT(2);
    FTscale = -1.0f;
    before = parameters();
    ProposeDataParameterMove(20);
    EXPECT_EQ(changed(before), (std::vector<std::string>{"kinetic_par[0]", "kinetic_par[2]"}));

    // A negative vitrinite scale is only a magnitude.
    SetUp();
    sampleVR(0);
    sampleVR(1);
    VRscale = -1.0f;
    before = parameters();
    ProposeDataParameterMove(20);
    EXPECT_EQ(changed(before).size(), 1u);
}

TEST_F(DataMoves, BoundsHoldWhateverTheErrors)
{
    // rmr0 lies in [0, 1] however wide its prior.
    sampleFT(0);
    kinpar[0] = 4;
    kinetic_par[0] = kinetic_par_prior[0] = 0.5;
    kinetic_par_error[0] = 5.0;
    keepCurrentValues();
    walk(100, "kinetic_par[0]", [] { return kinetic_par[0]; }, 0.0, 1.0);

    // A He age never goes below zero.
    SetUp();
    sampleHe(0, 0);
    MHe_obs[0][3][0] = MHe_obs_prior[0][0] = 1.0f;
    MHe_obs[0][4][0] = 2.0f;
    keepCurrentValues();
    walk(100, "MHe_obs[0][0]", [] { return MHe_obs[0][3][0]; }, 0.0, 7.0);
}

// Proposals that cannot land in their bounds are rejected unscored and leave
// the current value; none of them loops without end.
TEST_F(DataMoves, UnreachableBoundsMarkTheProposal)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<double()> value;
    };
    const Case cases[] = {
        {"kinetic prior outside the type's limits",
         [] {
             sampleFT(0);
             kinetic_par[0] = kinetic_par_prior[0] = 20.0;
             kinetic_par_error[0] = 1.0;
         },
         [] { return kinetic_par[0]; }},
        {"fission-track scale far from its range",
         [] {
             sampleFT(0);
             HIERACHICAL = -1;
             MFTalpha[0] = 1000.0f;
             FTscale = 1e-4f;
         },
         [] { return MFTalpha[0]; }},
        {"4He/3He scale far from its limits",
         [] {
             sampleHe43(0);
             HIERACHICAL = 1;
             MHe43alpha[0] = 1e4f;
         },
         [] { return MHe43alpha[0]; }},
        {"vitrinite value far from its prior",
         [] {
             sampleVR(0);
             MVR[0] = 5.0f;
         },
         [] { return MVR[0]; }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.arrange();
        keepCurrentValues();
        const double current = c.value();
        likattempt = 0.0;
        ProposeDataParameterMove(20);
        EXPECT_EQ(likattempt, LIKATTEMPT_FAILED) << c.what;
        EXPECT_EQ(c.value(), current) << c.what;
        TearDown();
    }
}

TEST_F(DataMoves, HeDrawLimitCountsOnlyAfterTheBurnIn)
{
    sampleHeScale(0, 0);
    HIERACHICAL = 1;
    HeMinIn = 50.0f;  // out of reach of a 1 % step around 1
    HeMaxIn = 60.0f;
    MHescale = 0.01f;
    for (int i : {BURN, BURN + 1}) {
        likattempt = 0.0;
        ProposeDataParameterMove(i);
        EXPECT_EQ(iattempt, DATAMOVE_HE_MAX_DRAWS);
        EXPECT_EQ(likattempt, LIKATTEMPT_FAILED);
        EXPECT_EQ(MHealpha[0][0], 1.0f);
    }
    EXPECT_EQ(NForwardSkip[7], 1);
}

// An earlier He analysis that ran out of draws keeps the proposal marked
// even when a later one of the same move finds a value.
TEST_F(DataMoves, EveryAnalysisOfANegativeScaleMoveDecides)
{
    sampleHe(0, 0);
    sampleHe(0, 1);
    MHe_obs[0][4][0] = 0.0f;  // no error: the age cannot move ...
    MHe_obs_prior[0][0] = 100.0f;  // ... and its current value is outside its bounds
    MHescale = -1.0f;
    ProposeDataParameterMove(20);
    EXPECT_EQ(likattempt, LIKATTEMPT_FAILED);
    EXPECT_NE(MHe_obs[0][3][1], 40.0f) << "the later analysis was still proposed";
}

TEST_F(DataMoves, KindFollowsTheSharesOfTheSampledKinds)
{
    struct Case {
        const char* what;
        int ft, llo, he, vr, he43;       // item counts
        int flagFT, flagLLo, flagHe, flagVR, flagHe43;
        std::vector<int> kinds;           // kinds that occur
    };
    const Case cases[] = {
        {"all kinds", 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, {0, 1, 2, 3, 4}},
        {"unsampled He share passes to vitrinite", 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, {2}},
        {"4He/3He share without resampling falls back to fission track", 1, 0, 0, 0, 3, 1, 0, 0, 0, 0, {0}},
        {"nothing to resample", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0}},
    };
    for (const Case& c : cases) {
        NFT_data = c.ft;
        NLLo_data = c.llo;
        NHe_data = c.he;
        NVR_data = c.vr;
        NHe43_data = c.he43;
        SampleFT = c.flagFT;
        SampleLLo = c.flagLLo;
        SampleHe = c.flagHe;
        SampleVR = c.flagVR;
        SampleHe43 = c.flagHe43;
        std::vector<int> seen(5, 0);
        for (int k = 0; k < 500; k++) seen[ChooseDataKind()]++;
        for (int kind = 0; kind < 5; kind++) {
            const bool expected = std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
            EXPECT_EQ(seen[kind] > 0, expected) << c.what << ": kind " << kind;
        }
    }
}

TEST_F(DataMoves, NothingToResampleLeavesTheStateAlone)
{
    const auto before = parameters();
    ProposeDataParameterMove(20);
    EXPECT_TRUE(changed(before).empty());
    EXPECT_EQ(idatamove, 0);
    EXPECT_EQ(likattempt, 0.0);
}

// A set's 4He/3He error scale varies by its own mark, in a run where no
// other item varies an error scale too.
TEST_F(DataMoves, FourHeThreeHeMoveVariesTheScalesMarkedForIt)
{
    sampleHe43(1);
    ASSERT_EQ(HIERACHICAL, 0);
    for (int k = 0; k < 20; k++) {
        const auto before = parameters();
        ProposeDataParameterMove(20);
        EXPECT_EQ(changed(before), std::vector<std::string>{"MHe43alpha[1]"});
        keepCurrentValues();
    }
    EXPECT_EQ(NHe43_sample, 20);

    // Sets with 4He/3He data but without resampling count among the items:
    // a draw of such an item changes nothing, in a hierarchical run too.
    HIERACHICAL = 1;
    MNHe43[0] = 1;
    NHe43_data++;
    int unchanged = 0, moved = 0;
    for (int k = 0; k < 60; k++) {
        const auto b = parameters();
        ProposeDataParameterMove(20);
        const std::vector<std::string> names = changed(b);
        ASSERT_LE(names.size(), 1u);
        if (names.empty()) {
            unchanged++;
        } else {
            EXPECT_EQ(names[0], "MHe43alpha[1]");
            moved++;
        }
        keepCurrentValues();
    }
    EXPECT_GT(unchanged, 10);
    EXPECT_GT(moved, 10);
}

TEST_F(DataMoves, InitialLengthIsSharedAndEachSetKeepsItsCurrentValue)
{
    sampleLLo(0);
    sampleLLo(2);
    lengthred[0] = lengthred[2] = 0.9;
    lengthred[1] = 0.85;
    for (int k = 0; k < 20; k++) {
        const double old[kSets] = {lengthred[0], lengthred[1], lengthred[2]};
        ProposeDataParameterMove(20);
        EXPECT_GE(iLLocount, 1);
        EXPECT_EQ(lengthred[1], lengthred[0]) << "every set takes the new value";
        EXPECT_EQ(lengthred[2], lengthred[0]);
        // A rejection puts back what each perturbed set had.
        EXPECT_EQ(lengthredstore[0], old[0]);
        EXPECT_EQ(lengthredstore[2], old[2]);
        EXPECT_GE(lengthred[0], lengthredmin);
        EXPECT_LE(lengthred[0], lengthredmax);
    }
}

}  // namespace
