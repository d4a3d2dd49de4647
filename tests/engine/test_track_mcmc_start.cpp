// The start of a sampler run, phase by phase: run modes, the signs of the
// scales, the prior's bounds, offsets and starting history, the
// stratigraphic start, the length envelopes, the resampling flags, the
// order of the history points and the output files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data_free_run.h"
#include "set_up_fix.h"
#include "temp_dir.h"
#include "track_mcmc_fix.h"

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool fileExists(const std::string& path)
{
    std::ifstream in(path);
    return in.good();
}

// ---- Run modes -------------------------------------------------------------------------

struct ModeCase {
    int burn, m, ithin;
    int synthetic, mOut, ithinOut, irv, jthin, forwardOnly;
};

TEST(TrackMcmcModes, ThinningDecidesModeCountsAndBranch)
{
    const ModeCase cases[] = {
        {100, 1000, 10, 0, 1000, 10, 0, 50, 0},  // ordinary run
        {5, 1000, 0, 1, 1, 1, 1, 5, 0},          // thinning 0: one model after the burn-in
        {0, 1000, 0, 1, 1, 1, 1, 5, 1},          // ... with no burn-in: one forward evaluation
        {100, 1000, -1, 2, 1000, 1, 0, 5, 1},    // thinning -1: forward calculation with synthetic data
        {0, 1, 5, 0, 1, 5, 0, 25, 1},            // one iteration in all
        {10, 100, -4, 0, 100, 4, 0, 20, 0},      // no mode code: used as its magnitude
        {0, 0, 3, 0, 0, 3, 0, 15, 1},            // no iteration: its one history is evaluated
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "BURN " << c.burn << " M " << c.m << " thinning " << c.ithin);
        DecodeRunModes(c.burn, c.m, c.ithin);
        EXPECT_EQ(GEN_SYNTHETIC, c.synthetic);
        EXPECT_EQ(M, c.mOut);
        EXPECT_EQ(ITHIN, c.ithinOut);
        EXPECT_EQ(IRV, c.irv);
        EXPECT_EQ(JTHIN, c.jthin);
        EXPECT_EQ(IsForwardOnlyRun(), c.forwardOnly);
        EXPECT_EQ(ForwardOnlyRun, c.forwardOnly);
    }
    GEN_SYNTHETIC = 0;
}

TEST(TrackMcmcModes, DecodingClearsBoundsAndFlagsOfTheRunBefore)
{
    offmin = offmax = poffmin = poffmax = 7;
    stimemax = 300;
    stempmin = stempmax = 9;
    SampleFT = SampleHe = SampleVR = SampleHe43 = SampleLLo = SampleHeZoning = 1;
    OSLwrite = 1;
    jcount[4] = 3;
    DecodeRunModes(10, 10, 1);
    EXPECT_EQ(offmin + offmax + poffmin + poffmax, 0.0f);
    EXPECT_FLOAT_EQ(stimemax, 40.0f);
    EXPECT_EQ(stempmin + stempmax, 0.0f);
    EXPECT_EQ(SampleFT + SampleHe + SampleVR + SampleHe43 + SampleLLo + SampleHeZoning + OSLwrite, 0);
    EXPECT_EQ(jcount[4], 0);
    EXPECT_FLOAT_EQ(kinpar_limits[0][0], 0.5f);
    EXPECT_FLOAT_EQ(kinpar_limits[1][0], 6.0f);
    EXPECT_FLOAT_EQ(kinpar_limits[0][3], -6.0f);
    EXPECT_FLOAT_EQ(kinpar_limits[1][5], 1.0f);
}

struct SignCase {
    float sigtimeIn, sigtempIn;
    int predep, uniformTemp;
};

TEST(TrackMcmcModes, NegativeScalesSwitchModesAndLoseTheirSign)
{
    const SignCase cases[] = {{3.0f, 2.0f, 0, 0}, {-3.0f, 2.0f, 1, 0}, {3.0f, -2.0f, 0, 1}, {-3.0f, -2.0f, 1, 1}};
    for (const SignCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sigtimeIn << " " << c.sigtempIn);
        icount[2] = iaccept[5] = NForwardSkip[3] = NBIRTH = NFT_sample = 4;
        OUTPUT3 = postburnin = 1;
        time_taken_burn = 2.0;
        MinHeErrorScale = 0.5f;
        MaxHeErrorScale = 50.0f;
        ResetRunState(c.sigtimeIn, c.sigtempIn);
        EXPECT_EQ(predepflag, c.predep);
        EXPECT_EQ(tempflag, c.uniformTemp);
        EXPECT_FLOAT_EQ(sigtime, 3.0f);
        EXPECT_FLOAT_EQ(sigtemp, 2.0f);
        EXPECT_FLOAT_EQ(betatime, 3.0f);
        EXPECT_DOUBLE_EQ(sigtime_predep, 3.0);
        EXPECT_DOUBLE_EQ(sigtemp_predep, 2.0);
        EXPECT_EQ(icount[2] + iaccept[5] + NForwardSkip[3] + NBIRTH + NFT_sample, 0);
        EXPECT_EQ(OUTPUT3 + postburnin, 0);
        EXPECT_EQ(time_taken_burn, 0.0);
        EXPECT_FLOAT_EQ(HeMinIn, 0.5f);
        EXPECT_FLOAT_EQ(HeMaxIn, 50.0f);
        EXPECT_EQ(KTHIN, 1);
        EXPECT_FLOAT_EQ(nav_prop, 0.5f);
    }
    MinHeErrorScale = 1.0f;
    MaxHeErrorScale = 100.0f;
}

// ---- Prior, bounds and the starting history ---------------------------------------------

// A run state of one or two fission-track-free sets in a run directory of
// its own, with the prior file written by the test.
class TrackMcmcStart : public ::testing::Test {
protected:
    RunDirectory dir{"corvane_mcmc_start"};

    void SetUp() override
    {
        StartDataFreeRunState();
        ResetRunState(1.0f, 1.0f);
        DecodeRunModes(10, 10, 1);
        RERUN = 0;
        sigoffset = OFFSCALE = 5.0f;
    }

    void TearDown() override { EndDataFreeRunState(); }

    void writePrior(const std::string& text) { writeFile(dir.path("MTdata.txt"), text); }
};

// General box 100 +- 20 Ma, 100 +- 50 C; a fixed point at 60 Ma, 200 C; a
// free box 30 +- 10 Ma, 40 +- 20 C; present day 10 +- 5 C.
const char* kThreeBoxPrior = "4\n100 20 100 50 0 0 0\n60 10 200 -0\n30 10 40 20\n10 5\n";

TEST_F(TrackMcmcStart, BoundsComeFromTheFreeBoxesAndFixedPointsOnlyWidenThePlot)
{
    writePrior(kThreeBoxPrior);
    ASSERT_EQ(ReadPriorAndBounds(), 0) << PriorFileMessage;
    EXPECT_EQ(N, 3);
    EXPECT_FLOAT_EQ(ptimemax, 120.0f);
    EXPECT_FLOAT_EQ(ptimemin, 20.0f);
    EXPECT_FLOAT_EQ(ptempmax, 150.0f);   // the fixed point at 200 C takes no part
    EXPECT_FLOAT_EQ(ptempmin, 20.0f);
    EXPECT_FLOAT_EQ(t_llimit, 20.0f);    // the last free box before the present
    EXPECT_FLOAT_EQ(t_ulimit, 40.0f);
    EXPECT_FLOAT_EQ(stempmax, 200.0f);   // ... but it does widen these
    EXPECT_FLOAT_EQ(stempmaxplot, 200.0f);
    EXPECT_FLOAT_EQ(stempmin, 20.0f);
    EXPECT_FLOAT_EQ(stempminplot, 5.0f);  // the present day counts for the plot only
    EXPECT_EQ(TOFFSET, 5);
    EXPECT_FLOAT_EQ(stimemax, 120.0f);
    EXPECT_FLOAT_EQ(ptempminpresent, 5.0f);
    EXPECT_FLOAT_EQ(ptempmaxpresent, 15.0f);
    EXPECT_FLOAT_EQ(sigtemp_present, 1.0f);
    EXPECT_FLOAT_EQ(temperature_prior, 1.0f / 130.0f);
}

TEST_F(TrackMcmcStart, ABoxLyingOlderThanTheFirstChangesPlaceBeforeTheBounds)
{
    writePrior("3\n50 5 60 10 0 0 0\n100 10 80 10\n10 5\n");
    ASSERT_EQ(ReadPriorAndBounds(), 0) << PriorFileMessage;
    EXPECT_DOUBLE_EQ(timee[0], 100.0);
    EXPECT_DOUBLE_EQ(temp[0], 80.0);
    EXPECT_DOUBLE_EQ(timee[1], 50.0);
    EXPECT_DOUBLE_EQ(etime[1], 5.0);
    EXPECT_FLOAT_EQ(stimemax, 110.0f);
}

TEST_F(TrackMcmcStart, PresentDayTemperatureOfASampleRaisesThePlotExtent)
{
    Present_temp[0] = 20.0f;
    Present_temp_err[0] = 5.0f;
    writePrior("2\n100 20 20 5 0 0 0\n10 5\n");
    ASSERT_EQ(ReadPriorAndBounds(), 0) << PriorFileMessage;
    EXPECT_FLOAT_EQ(stempmaxplot, 30.2f);
    EXPECT_FLOAT_EQ(stempmax, 25.0f);
}

TEST_F(TrackMcmcStart, OneDataSetSamplesNoOffsets)
{
    writePrior(kThreeBoxPrior);
    ASSERT_EQ(ReadPriorAndBounds(), 0);
    SetStartingHistory();
    StartPresentDayOffsetAndNFIX();
    EXPECT_EQ(SINGLE, 1);
    EXPECT_FLOAT_EQ(sigoffset, 1.0f);
    EXPECT_FLOAT_EQ(OFFSCALE, 1.0f);
    EXPECT_FLOAT_EQ(offprior, 1.0f);
    EXPECT_FLOAT_EQ(poffprior, 1.0f);
    for (int k = 0; k <= N; ++k) EXPECT_FLOAT_EQ(offset[k], 0.0f) << k;
}

TEST_F(TrackMcmcStart, TwoDataSetsStartMidRangeWithTheirOffsetPriors)
{
    ndata_sets = 2;
    nzr1 = 1;
    Depth[0] = 1000.0f;
    Depth[1] = 0.0f;
    writePrior(std::string(kThreeBoxPrior) + "0 20 10 5 2\n1\n");
    ASSERT_EQ(ReadPriorAndBounds(), 0) << PriorFileMessage;
    SetStartingHistory();
    StartPresentDayOffsetAndNFIX();
    EXPECT_EQ(SINGLE, 0);
    EXPECT_FLOAT_EQ(sigoffset, 5.0f);
    EXPECT_FLOAT_EQ(offprior, 1.0f / 20.0f);
    EXPECT_FLOAT_EQ(poffprior, 1.0f / 4.0f);
    EXPECT_FLOAT_EQ(offset[0], 20.0f);
    EXPECT_FLOAT_EQ(offset[N - 1], 20.0f);
    EXPECT_FLOAT_EQ(offset[N], 5.0f);
    EXPECT_EQ(NFIX, N);          // offset switch 0: every point its own offset
    EXPECT_FLOAT_EQ(offmax1, 30.0f);
    for (int k = 0; k <= N; ++k) {
        EXPECT_DOUBLE_EQ(rtime[k], timee[k]);
        EXPECT_DOUBLE_EQ(rtemp_store[k], temp[k]);
    }
}

TEST_F(TrackMcmcStart, AMissingPriorFileIsReportedWithItsName)
{
    EXPECT_EQ(ReadPriorAndBounds(), 1);
    EXPECT_NE(std::string(PriorFileMessage).find("MTdata.txt"), std::string::npos) << PriorFileMessage;
}

TEST_F(TrackMcmcStart, AHistoryLongerThanTheForwardModelsTakeIsRefusedWithItsFileAndTheLimit)
{
    DecodeRunModes(0, 1, 1);  // a forward run of one given history
    const auto path = [](int points) {
        std::string text = std::to_string(points) + "\n";
        for (int k = 0; k < points; ++k)
            text += std::to_string(120.0 * (points - 1 - k) / (points - 1)) + " " + std::to_string(20 + k % 50) + "\n";
        return text;
    };
    struct Case {
        int points, constrained, status;
        const char* limit;
    };
    for (const Case c : {Case{12001, 0, 1, "at most 5002"}, Case{5002, 0, 0, ""}, Case{5002, 1, 1, "at most 5000"},
                         Case{5000, 1, 0, ""}}) {
        ConstrainStratAge = c.constrained;
        writePrior(path(c.points));
        EXPECT_EQ(ReadPriorAndBounds(), c.status) << c.points << " points";
        if (c.status == 0) continue;
        const std::string message = PriorFileMessage;
        EXPECT_NE(message.find(dir.path("MTdata.txt")), std::string::npos) << message;
        EXPECT_NE(message.find(std::to_string(c.points) + " points"), std::string::npos) << message;
        EXPECT_NE(message.find(c.limit), std::string::npos) << message;
    }
    ConstrainStratAge = 0;
}

TEST_F(TrackMcmcStart, SummaryEchoesThePriorInItsThreeListings)
{
    stream = OpenRunFile("CorvaneSummary.txt", "w+");
    ASSERT_NE(stream, nullptr);
    writePrior(kThreeBoxPrior);
    ASSERT_EQ(ReadPriorAndBounds(), 0);
    CloseRunFile(&stream);
    const std::string text = readFile(dir.path("CorvaneSummary.txt"));
    EXPECT_EQ(text.rfind("HIERACHICAL ", 0), 0u) << text;
    for (const char* line : {"Setting tt points 1 = 3\n", "60.000000 10.000000 200.000000 0.000000 0.000000\n",
                             "Setting tt points 2 = 3 TOFFSET 5\n", "Setting tt points 3 = 3 \n",
                             "Initial model no of tt points = 3 \n", "3\t0.000000\t0.000000\t10.000000\t5.000000\t-1\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// ---- Stratigraphic start -----------------------------------------------------------------------

class TrackMcmcStrat : public TrackMcmcStart {
protected:
    void SetUp() override
    {
        TrackMcmcStart::SetUp();
        ndata_sets = 2;
        nzr1 = 1;
        ConstrainStratAge = 1;
        const float centre[2] = {30.0f, 15.0f};
        for (int s = 0; s < 2; ++s) {
            time_cen_fixed[s][0] = time_fixed[s][0] = centre[s];
            time_err_fixed[s][0] = 4.0f;
            temp_cen_fixed[s][0] = temp_fixed[s][0] = 20.0f;
            temp_err_fixed[s][0] = 10.0f;
        }
        StratTimeMax = 34.0;
        writePrior(std::string(kThreeBoxPrior) + "0 20 10 5 2\n1\n");
        ASSERT_EQ(ReadPriorAndBounds(), 0);
        SetStartingHistory();
    }
};

// Set 0 lies above set 1 and is deposited after it: the drawn times are
// put in that order, and each stays inside its own box (centre +- error),
// also where the sorted time of the other set would leave it. Boxes that no
// order satisfies (the upper one wholly older) leave the times as drawn,
// for the start check to refuse; a set without a box keeps no time.
struct DepositionCase {
    const char* what;
    float centre[2], error[2];
    bool ordered;
};

TEST_F(TrackMcmcStrat, DrawsLieInTheirRangesAndDepositionTimesAreOrdered)
{
    const DepositionCase cases[] = {{"apart", {15, 30}, {4, 4}, true},
                                    {"overlapping", {20, 17}, {4, 4}, true},
                                    {"the lower box inside the upper", {20, 16}, {8, 1}, true},
                                    {"the upper box inside the lower", {16, 20}, {1, 8}, true},
                                    {"only the upper set boxed", {15, 0}, {5, 0}, true},
                                    {"only the lower set boxed", {0, 15}, {0, 5}, true},
                                    {"against the elevations", {30, 15}, {4, 4}, false}};
    Depth[0] = 1000.0f;
    Depth[1] = 0.0f;
    for (const DepositionCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (int s = 0; s < 2; ++s) {
            time_cen_fixed[s][0] = time_fixed[s][0] = c.centre[s];
            time_err_fixed[s][0] = c.error[s];
        }
        IX = 20012, IY = 7982, IZ = 563;
        StratigraphicStart();
        EXPECT_EQ(NO_STRATAGE, 0);
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(s);
            if (c.error[s] == 0) {
                EXPECT_EQ(time_fixed[s][0], 0.0f) << "a set without a box is given no time";
                continue;
            }
            EXPECT_GE(time_fixed[s][0], c.centre[s] - c.error[s]);
            EXPECT_LE(time_fixed[s][0], c.centre[s] + c.error[s]);
            EXPECT_NEAR(temp_fixed[s][0], 20.0f, 5.0f);
            EXPECT_LE(pre_depn[s][0], PreDepUpperlimit);
            EXPECT_NEAR(pre_depn[s][1], temp[0], std::fabs(etemp[0]));
            EXPECT_FLOAT_EQ(pre_depn[s][0], pre_depn_store[s][0]);
        }
        if (c.ordered && c.error[0] > 0 && c.error[1] > 0) {
            EXPECT_LE(time_fixed[0][0], time_fixed[1][0]);
        }
        EXPECT_FALSE(IX == 20012 && IY == 7982 && IZ == 563);
    }
}

TEST_F(TrackMcmcStrat, DataSetsAtOneElevationShareTheirDepositionValues)
{
    Depth[0] = Depth[1] = 500.0f;
    Present_temp[0] = 12.0f;
    StratigraphicStart();
    EXPECT_FLOAT_EQ(time_fixed[1][0], time_fixed[0][0]);
    EXPECT_FLOAT_EQ(temp_fixed[1][0], temp_fixed[0][0]);
    EXPECT_FLOAT_EQ(Present_temp[1], 12.0f);
}

TEST_F(TrackMcmcStrat, ARestartedRunKeepsItsValuesAndDrawsNothing)
{
    RERUN = 1;
    pre_depn[0][0] = 77.0f;
    time_fixed[0][0] = 31.0f;
    IX = 11, IY = 22, IZ = 33;
    StratigraphicStart();
    EXPECT_EQ(IX, 11);
    EXPECT_EQ(IY, 22);
    EXPECT_EQ(IZ, 33);
    EXPECT_FLOAT_EQ(pre_depn[0][0], 77.0f);
    EXPECT_FLOAT_EQ(time_fixed[0][0], 31.0f);
}

TEST_F(TrackMcmcStrat, OnlyVitriniteSetsPutThePreDepositionalPointAtDeposition)
{
    OnlyVR[1] = 1;
    Depth[1] = 100.0f;
    StratigraphicStart();
    EXPECT_FLOAT_EQ(pre_depn[1][0], time_fixed_store[1][0] + 0.01f);
    EXPECT_FLOAT_EQ(pre_depn[1][1], temp_fixed_store[1][0]);
}

TEST_F(TrackMcmcStrat, PreDepositionalHeadIsTextOrBinary)
{
    Depth[1] = 100.0f;
    for (int binary = 0; binary <= 1; ++binary) {
        SCOPED_TRACE(binary);
        BinaryOutput = binary;
        stream5 = OpenRunFile("Corvane_predep.txt", RunFileMode("w+", "wb+"));
        ASSERT_NE(stream5, nullptr);
        StratigraphicStart();
        CloseRunFile(&stream5);
        const std::string head = readFile(dir.path("Corvane_predep.txt"));
        if (binary) {
            ASSERT_EQ(head.size(), 4u + 2u * 12u * 4u);  // count, then 2 x 6 floats per set
            int32_t count = 0;
            std::memcpy(&count, head.data(), 4);
            EXPECT_EQ(count, 2);
            float centre = 0;
            std::memcpy(&centre, head.data() + 4 + 6 * 4, 4);  // group 2 of set 0 starts with the centre
            EXPECT_FLOAT_EQ(centre, 30.0f);
        } else {
            std::istringstream lines(head);
            std::string line;
            std::vector<std::string> all;
            while (std::getline(lines, line)) all.push_back(line);
            ASSERT_EQ(all.size(), 5u);
            EXPECT_EQ(all[0], "2");
            EXPECT_EQ(all[2].rfind("30.000000\t4.000000\t20.000000\t10.000000\t", 0), 0u) << all[2];
        }
    }
}

TEST_F(TrackMcmcStrat, WithoutConstraintsThePreDepositionalFileStaysEmpty)
{
    ConstrainStratAge = 0;
    stream5 = OpenRunFile("Corvane_predep.txt", "w+");
    StratigraphicStart();
    CloseRunFile(&stream5);
    EXPECT_EQ(NO_STRATAGE, 1);
    EXPECT_TRUE(readFile(dir.path("Corvane_predep.txt")).empty());
}

// ---- Length envelopes, flags and the order of the points ------------------------------------------

TEST_F(TrackMcmcStart, LengthEnvelopesHoldTheTwoAndAHalfPercentTails)
{
    const int cases[][3] = {{10000, 10, 25}, {10, 10, 1}, {100000, 1, 2500}, {0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c[0] << "/" << c[1]);
        M = c[0];
        ITHIN = c[1];
        AllocateLengthEnvelopes();
        EXPECT_EQ(lenlimit, c[2]);
        ASSERT_NE(length_tails[0], nullptr);
        EXPECT_EQ(length_tails[0][200].count() + length_tails[0][0].count(), 0);  // bins 0 to 200 exist, empty
        EXPECT_EQ(length_tails[1], nullptr);
    }
    FreeLengthEnvelopes();
    EXPECT_EQ(length_tails[0], nullptr);
    FreeLengthEnvelopes();  // a second release finds nothing to free
}

struct FlagCase {
    const char* what;
    int sampleFT, kind, sampleVR, vrConstrain, perturb;
    int SampleFT_, NFT, SampleVR_, NVR, SampleLLo_, NLLo;
};

TEST_F(TrackMcmcStart, ResampledDataKindsSetTheirFlagsAndCounts)
{
    const FlagCase cases[] = {
        {"nothing resampled", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"kinetic value", 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0},
        {"kinetic value of no kind", 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"vitrinite used as constraint", 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0},
        {"initial length", 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1},
    };
    writePrior(kThreeBoxPrior);
    ASSERT_EQ(ReadPriorAndBounds(), 0);
    NOVITRINITE = 0;
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.what);
        SampleFT = SampleHe = SampleVR = SampleHe43 = SampleLLo = SampleHeZoning = 0;
        MySampleFT[0] = c.sampleFT;
        kinpar[0] = c.kind;
        kinetic_par[0] = 1.7;
        MySampleVR[0] = c.sampleVR;
        MVRconstrain[0] = c.vrConstrain;
        lengthredperturb[0] = c.perturb;
        PrepareDataParameterStores();
        EXPECT_EQ(SampleFT, c.SampleFT_);
        EXPECT_EQ(NFT_data, c.NFT);
        EXPECT_EQ(SampleVR, c.SampleVR_);
        EXPECT_EQ(NVR_data, c.NVR);
        EXPECT_EQ(SampleLLo, c.SampleLLo_);
        EXPECT_EQ(NLLo_data, c.NLLo);
        EXPECT_EQ(SampleHe + SampleHe43 + SampleHeZoning, 0);
        if (c.NFT) {
            EXPECT_DOUBLE_EQ(kinetic_par_store[0], 1.7);
        }
    }
    NOVITRINITE = 1;
    MySampleFT[0] = MySampleVR[0] = MVRconstrain[0] = lengthredperturb[0] = 0;
}

TEST_F(TrackMcmcStart, ExcludedSampleKeepsItsFlagOnlyForPredictions)
{
    for (int keep = 0; keep <= 1; ++keep) {
        SCOPED_TRACE(keep);
        IGNORE_ALL[0] = 1;
        MVRconstrain[0] = 1;
        PredictIgnoredAtEnd = keep;
        writePrior(kThreeBoxPrior);
        ASSERT_EQ(ReadPriorAndBounds(), 0);
        EXPECT_EQ(IGNORE_ALL[0], keep);
        EXPECT_EQ(MFTIgnore[0], 1);
        EXPECT_EQ(MHeIgnore[MAXHE - 1][0], 1);
        EXPECT_EQ(MVRconstrain[0], 0);
    }
    PredictIgnoredAtEnd = 0;
    IGNORE_ALL[0] = 0;
}

TEST_F(TrackMcmcStart, PointsAreOrderedOldestFirstWithTheirValues)
{
    N = 3;
    const double t[] = {10.0, 80.0, 0.0, 40.0};
    const double T[] = {20.0, 110.0, 5.0, 60.0};
    for (int k = 0; k <= N; ++k) {
        timee[k] = t[k];
        temp[k] = T[k];
        offset[k] = static_cast<float>(k);
        ttfixed[k] = -1 - k;
    }
    OrderHistoryPoints();
    const double tSorted[] = {80.0, 40.0, 10.0, 0.0};
    const double TSorted[] = {110.0, 60.0, 20.0, 5.0};
    const float offSorted[] = {1.0f, 3.0f, 0.0f, 2.0f};
    for (int k = 0; k <= N; ++k) {
        EXPECT_DOUBLE_EQ(timee[k], tSorted[k]) << k;
        EXPECT_DOUBLE_EQ(temp[k], TSorted[k]) << k;
        EXPECT_FLOAT_EQ(offset[k], offSorted[k]) << k;
        EXPECT_EQ(ttfixed[k], -1 - static_cast<int>(offSorted[k])) << k;
    }
    StoreCurrentHistory();
    EXPECT_EQ(sN, 3);
    EXPECT_DOUBLE_EQ(stime[1], 40.0);
    EXPECT_FLOAT_EQ(soffset[1], 3.0f);
}

// ---- Detrital set-up ----------------------------------------------------------------------------

// Two detrital fission-track ages, one length, one apatite He age and no
// zircon He age, from a catchment of three elevations.
class TrackMcmcDetrital : public TrackMcmcStart {
protected:
    double ages[2] = {10.0, 20.0}, ageErrors[2] = {1.0, 2.0}, lengths[1] = {12.5};
    int ageComp[2] = {1, 2}, lengthComp[1] = {1};
    // eU of the He grain: U 10 ppm and Th 20 ppm, 10 + 0.235 x 20.
    float heAges[1] = {15.0f}, heErrors[1] = {1.5f}, heRadii[1] = {60.0f}, heEU[1] = {14.7f};
    double weights[3] = {0.2, 0.3, 0.5}, elevations[3] = {100.0, 200.0, 300.0};

    void SetUp() override
    {
        TrackMcmcStart::SetUp();
        HaveDetrital = 1;
        NDetritalAFT = 2;
        DetritalAge = ages;
        DetritalAgeError = ageErrors;
        DetritalAgeComp = ageComp;
        NDetritalLength = 1;
        DetritalLength = lengths;
        DetritalLengthComp = lengthComp;
        NDetritalAHe = 1;
        NDetritalZHe = 0;
        DetritalHeAge = heAges;
        DetritalHeAgeError = heErrors;
        DetritalHeR = heRadii;
        DetritalHeeU = heEU;
        NDetritalAHeGrains = 1;
        NDetritalZHeGrains = 0;
        NDetritalComp = 2;
        NHypsometry = 3;
        HypsoPPoInitial = weights;
        HypsoElev = elevations;
        DoHyp = 1;
        Detrital_AgeMin_Obs = 5.0f;
        Detrital_AgeMax_Obs = 25.0f;
        DetritalAHe_AgeMin_Obs = 10.0f;
        DetritalAHe_AgeMax_Obs = 20.0f;
        DetritalZHe_AgeMin_Obs = DetritalZHe_AgeMax_Obs = 0.0f;
        ResetRunState(1.0f, 1.0f);
    }

    void TearDown() override
    {
        FreeDetritalRun();
        CloseRunOutputFiles();
        DetritalAge = DetritalAgeError = DetritalLength = nullptr;
        DetritalAgeComp = DetritalLengthComp = nullptr;
        DetritalHeAge = DetritalHeAgeError = DetritalHeR = DetritalHeeU = nullptr;
        HypsoPPoInitial = HypsoElev = nullptr;
        NDetritalAFT = NDetritalLength = NDetritalAHe = NDetritalZHe = 0;
        NDetritalAHeGrains = NDetritalZHeGrains = NDetritalComp = NHypsometry = 0;
        HaveDetrital = DoHyp = 0;
        TrackMcmcStart::TearDown();
    }
};

TEST_F(TrackMcmcDetrital, ObservedGrainsGridsAndWeightsAreSetUp)
{
    ::testing::internal::CaptureStdout();
    SetUpDetritalRun();
    const std::string out = ::testing::internal::GetCapturedStdout();
    CloseRunOutputFiles();
    EXPECT_EQ(KDetritalComp, 2);
    const std::string detrital = readFile(dir.path("Detrital.txt"));
    for (const char* block :
         {"Observed AFT ages\n2\nAge \t Error \t Comp\n10.000000\t1.000000\t1\n20.000000\t2.000000\t2\n-------------------\n",
          "Observed AFT Lengths\n1\nLength \t Comp \n12.500000\t1\n-------------------\n",
          "Observed AHe ages\n1\nAge \t Error \t eU \t Radius \n15.000000\t1.500000\t14.700000\t60.000000\n",
          "Observed ZHe ages\n0\nAge \t Error \t eU \t Radius \n-------------------\n"})
        EXPECT_NE(detrital.find(block), std::string::npos) << block;
    EXPECT_NE(out.find("10.000000\t1.000000\t1\n"), std::string::npos);
    EXPECT_FLOAT_EQ(Detrital_delta_age, 0.1f);
    EXPECT_FLOAT_EQ(Detrital_pdfx[0], 5.0f);
    EXPECT_FLOAT_EQ(Detrital_pdfx[200], 25.0f);
    EXPECT_FLOAT_EQ(DetritalAHe_pdfx[100], 15.0f);
    EXPECT_DOUBLE_EQ(DetritalWsumStore, 1.0);
    for (int e = 0; e < 3; ++e) {
        EXPECT_DOUBLE_EQ(DetritalWProb[e], weights[e]);
        EXPECT_DOUBLE_EQ(DetritalWProbS[e], weights[e]);
        EXPECT_DOUBLE_EQ(DetritalWElev[e], 1.0);
    }
    EXPECT_DOUBLE_EQ(DetritalWProbMax, -1.0e10);
    ASSERT_NE(Detrital_pdf_store[200], nullptr);
    ASSERT_NE(HypsometricDist, nullptr);
    EXPECT_EQ(HypsometricDist[3][NHypsometricDist - 1], 0.0f);
    double observed = 0;
    for (int j = 0; j < DETRITAL_NPDF; ++j) observed += DetritalAFTHypObs[j];
    EXPECT_NEAR(observed, 1.0, 1e-5);          // the observed density was built on the grid
    EXPECT_EQ(readFile(dir.path("DetritalHypPDF.txt")),
              "START DoHyp = 1 NHyp = 3\n100.000000\t200.000000\t300.000000\t\n");
    EXPECT_EQ(readFile(dir.path("DetritalHypsoSamples.txt")), "1 3\n");
    EXPECT_TRUE(fileExists(dir.path("DetritalResampler.txt")));
    EXPECT_TRUE(readFile(dir.path("DetritalResampler.txt")).empty());
}

struct DetritalCase {
    const char* what;
    int burn, m, ithin, doHyp;
    bool stores, hypFiles;
};

TEST_F(TrackMcmcDetrital, ForwardOnlyRunsKeepNoGrainStoresAndDoHypDecidesTheLogs)
{
    const DetritalCase cases[] = {
        {"chain with hypsometry", 10, 10, 1, 1, true, true},
        {"chain without hypsometry", 10, 10, 1, 0, true, false},
        {"forward only", 0, 1, 1, 1, false, true},
        {"thinning -1", 10, 10, -1, 0, false, false},
    };
    for (const DetritalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(dir.path("DetritalHypPDF.txt").c_str());
        std::remove(dir.path("DetritalHypsoSamples.txt").c_str());
        DoHyp = c.doHyp;
        DecodeRunModes(c.burn, c.m, c.ithin);
        ::testing::internal::CaptureStdout();
        SetUpDetritalRun();
        const std::string out = ::testing::internal::GetCapturedStdout();
        CloseRunOutputFiles();
        EXPECT_EQ(StoreGrainsML[0] != nullptr, c.stores);
        EXPECT_EQ(StoreGrainsMode[2] != nullptr, c.stores);
        EXPECT_EQ(out.find(" DETRITA = 3 100 2 1200 \n") != std::string::npos, c.stores);
        EXPECT_EQ(fileExists(dir.path("DetritalHypPDF.txt")), c.hypFiles);
        EXPECT_EQ(fileExists(dir.path("DetritalHypsoSamples.txt")), c.hypFiles);
    }
    GEN_SYNTHETIC = 0;
}

TEST_F(TrackMcmcDetrital, ForwardOnlySummaryLaysOutTheOneModelAsAnInversionsTables)
{
    DecodeRunModes(0, 1, 1);
    ::testing::internal::CaptureStdout();
    SetUpDetritalRun();
    ::testing::internal::GetCapturedStdout();
    for (int j = 0; j < DETRITAL_NPDF; ++j) {
        DetritalAFT_pdf[j] = 0.001f * j;
        DetritalHypLenPDFSum[j] = 0.5f;
    }
    DetritalLike = -5.0;
    NoDetritalLL = -6.0;
    lik = -7.0;
    WriteForwardDetritalSummary();
    CloseRunOutputFiles();
    EXPECT_FLOAT_EQ(Detrital_pdf_ML[100], 0.1f);
    EXPECT_FLOAT_EQ(Detrital_pdf_Length_ML[7], 0.5f);
    const std::string text = readFile(dir.path("Detrital.txt"));
    for (const char* part :
         {"\nMax Like Detrital = -5.000000 -6.000000\nMax Post Detrital = -5.000000 -6.000000\n",
          "FTA\t201\t2\nAge\tML\tMP\tMean\tSD\tMean+2SD\tMean-2SD\tExp\tMode\tObs\n5.000000\t0.000000\t",
          "\n25.000000\t0.200000\t", "FTL\t200\t1\nLength\tML\t", "\n0.100000\t0.500000\t",
          "\n20.100000\t0.500000\t", "AHe\t201\t1\n", "ZHe\t201\t0\n",
          "Hypsometric Distribution Estimate\nElevation\tInput \tMax. Like\t",
          "\nMaxLikeSamp -7.000000 -6.000000\nMaxPostSamp -5.000000 -6.000000\n", "AFTAgeElevDistributions -1\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The length table announces 200 lines but writes 201, as its readers expect.
    const size_t ftl = text.find("FTL\t");
    const size_t ahe = text.find("AHe\t");
    ASSERT_LT(ftl, ahe);
    const std::string table = text.substr(ftl, ahe - ftl);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2 + 201);
    GEN_SYNTHETIC = 0;
}

// ---- Output files -----------------------------------------------------------------------------------

TEST_F(TrackMcmcStart, RunFilesFollowTheDataKindsPresent)
{
    HaveLLo = 1;
    HaveAr = HaveOSLData = HaveHe43 = 0;
    OpenRunOutputFiles();
    EXPECT_EQ(TrackSummaryStream, stream);
    CloseRunOutputFiles();
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(TrackSummaryStream, nullptr);
    for (const char* name : {"CorvaneSummary.txt", "OldestTrack.txt", "MCMC_tto_fix.txt", "Corvane_predictions.txt",
                             "Corvane_predep.txt", "Corvane_Hierachical.txt", "Corvane_LLo.txt"})
        EXPECT_TRUE(fileExists(dir.path(name))) << name;
    for (const char* name : {"4039ArDiff.txt", "OSLSummary.txt", "43HeDiff.txt", "HeZoned.txt", "Detrital.txt"})
        EXPECT_FALSE(fileExists(dir.path(name))) << name;
    HaveLLo = 0;
}

TEST_F(TrackMcmcStart, FilesThatCannotOpenAreReportedAndNeverWritten)
{
    char missing[] = "/nonexistent-corvane-dir/";
    char* saved = myfoo;
    myfoo = missing;
    HaveLLo = 1;
    ::testing::internal::CaptureStdout();
    OpenRunOutputFiles();
    WriteSummary("nothing %d\n", 1);
    WriteBinaryI32(stream3, 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    myfoo = saved;
    HaveLLo = 0;
    for (const char* message : {" Stream = NULL ", " Stream2 = NULL ", " Stream3 = NULL ", " Stream5 = NULL ",
                                " Stream6 = NULL ", " Stream7 = NULL "})
        EXPECT_NE(out.find(message), std::string::npos) << message;
    EXPECT_NE(out.find("/nonexistent-corvane-dir/CorvaneSummary.txt"), std::string::npos);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(stream3, nullptr);
    CloseRunOutputFiles();
}

}  // namespace
