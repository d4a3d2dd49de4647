// The run report and the files the end of a run leaves: "MCMC_run.txt" read
// back the way the settings dialogs read it, the monitoring block's move
// lines and acc, the histogram of the number of points, the marginals and
// the hypsometry estimate of "Detrital.txt".
#include "track_mcmc_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdlib.h>
#include <cstring>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "detrital.h"
#include "globals_guard.h"
#include "set_up_fix.h"
#include "temp_dir.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The settings dialogs' reading of a line: split at "|", blanks removed,
// empty parts kept.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (c == '|') {
            fields.push_back(field);
            field.clear();
        } else if (c != ' ') {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

// ---- "MCMC_run.txt" -------------------------------------------------------------------

TEST(RunSettingsFile, ThreeLinesInTheLayoutTheDialogsRead)
{
    RunDirectory dir("sc2_settings");
    std::string path = dir.path("MCMC_run.txt");
    const float scales[8] = {8.0f, 12.5f, 1.0f, -20.0f, 1.0f, 0.5f, 0.75f, 0.1f};
    const float rates[10] = {0.25f, 0.5f, 0.0f, 0.125f, 0.0625f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const int proposed[10] = {40, 30, 1, 16, 0, 1, 1, 1, 1, 1};
    ASSERT_EQ(WriteRunSettingsFile(path.c_str(), 1000, 5000, 10, 1, 0, scales, rates, proposed), 0);
    std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1000 5000 10 1 0");
    EXPECT_EQ(lines[1], " 8.000|12.500| 1.000|-20.000| 1.000| 0.500| 0.750| 0.100|");
    EXPECT_EQ(lines[2], "0.2500|0.5000|0.0000|0.1250|0.000|0.0000|0.0000|0.0000|0.0000|0.0000|");
    // Read back: the first rate is the temperature move's, the fourth death,
    // the fifth birth (never proposed: three decimals).
    std::vector<std::string> rateFields = SplitFields(lines[2]);
    ASSERT_GE(rateFields.size(), 8u);
    EXPECT_EQ(rateFields[0], "0.2500");
    EXPECT_EQ(rateFields[3], "0.1250");
    EXPECT_EQ(rateFields[4], "0.000");
    std::vector<std::string> scaleFields = SplitFields(lines[1]);
    EXPECT_EQ(scaleFields[0], "8.000");
    EXPECT_EQ(scaleFields[3], "-20.000");
    EXPECT_FALSE(std::ifstream(path + ".tmp").good()) << "temporary file left behind";
}

TEST(RunSettingsFile, AFileThatCannotBeWrittenLeavesTheOldOneWhole)
{
    RunDirectory dir("sc2_settings_fail");
    const float scales[8] = {};
    const float rates[10] = {};
    const int proposed[10] = {};
    std::string missing = dir.path("no_such_dir/MCMC_run.txt");
    testing::internal::CaptureStdout();
    EXPECT_EQ(WriteRunSettingsFile(missing.c_str(), 1, 1, 1, 0, 0, scales, rates, proposed), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("MCMC_run.txt"), std::string::npos);

    // A directory in the file's place cannot be replaced: the old entry stays.
    std::string blocked = dir.path("MCMC_run.txt");
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(WriteRunSettingsFile(blocked.c_str(), 1, 1, 1, 0, 0, scales, rates, proposed), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::ifstream(blocked + ".tmp").good());
}

// ---- Monitoring block ---------------------------------------------------------------------

// Sets the counters and settings a finished chain leaves, and puts them back.
class RunReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::copy(icount, icount + MCMC_NMOVES, savedIcount_);
        std::copy(iaccept, iaccept + MCMC_NMOVES, savedIaccept_);
        savedSets_ = ndata_sets;
        savedSingle_ = SINGLE;
        savedNjumps_ = Njumps;
        savedNmoves_ = nmoves;
        savedTscale_ = TSCALE;
        savedIdatasingle_ = idatasingle;
        savedFlags_[0] = SampleFT;
        savedFlags_[1] = SampleHe;
        savedFlags_[2] = SampleVR;
        savedFlags_[3] = SampleHe43;
        savedFlags_[4] = SampleLLo;
        savedFlags_[5] = SampleHeZoning;
        savedFlags_[6] = ConstrainStratAge;
        savedBurn_ = BURN;
        savedM_ = M;
        savedIthin_ = ITHIN;
        savedPolicy_[0] = GaussianProposal;
        savedPolicy_[1] = RejectComplex;
        const float scales[8] = {sigtime, sigtemp, sigoffset, TSCALE, OFFSCALE, FTscale, MHescale, VRscale};
        std::copy(scales, scales + 8, savedScales_);
        GaussianProposal = 0;
        RejectComplex = 0;
        std::copy(jcount, jcount + MCMC_MAXPOINTS_COUNT, savedJcount_);
        for (auto* counter : {&Niter, &BurnInRun, &PostBurnInRun, &SampleHeZoning}) guard_.Keep(*counter);
        guard_.Keep(NForwardSkip);
        guard_.Keep(Ipre_dep);
        guard_.Keep(Iaccpre_dep);
        guard_.Keep(zoneCount);
        guard_.Keep(CountZones);

        ndata_sets = 1;
        SINGLE = 1;
        Njumps = 5;
        SampleFT = SampleHe = SampleVR = SampleHe43 = SampleLLo = SampleHeZoning = 0;
        ConstrainStratAge = 0;
        BURN = 100;
        M = 1000;
        ITHIN = 10;
        // The chain ran its course: 100 kept samples.
        BurnInRun = 100;
        PostBurnInRun = 1000;
        Niter = 100;
        std::fill(NForwardSkip, NForwardSkip + MCMC_NSKIP, 0);
        sigtime = 5.0f;
        sigtemp = 10.0f;
        sigoffset = 1.0f;
        TSCALE = 20.0f;
        OFFSCALE = 1.0f;
        FTscale = MHescale = VRscale = 0.5f;
        idatasingle = 1;
        std::fill(icount, icount + MCMC_NMOVES, 0);
        std::fill(iaccept, iaccept + MCMC_NMOVES, 0);
        // Temperature 40 of 160, time 30 of 120, death 10 of 80, birth never.
        icount[1] = 160;
        iaccept[1] = 40;
        icount[2] = 120;
        iaccept[2] = 30;
        icount[3] = 7;  // an offset move count a single-set run must not report
        iaccept[3] = 3;
        icount[4] = 80;
        iaccept[4] = 10;
        nmoves = 367;
    }
    void TearDown() override
    {
        std::copy(savedIcount_, savedIcount_ + MCMC_NMOVES, icount);
        std::copy(savedIaccept_, savedIaccept_ + MCMC_NMOVES, iaccept);
        ndata_sets = savedSets_;
        SINGLE = savedSingle_;
        Njumps = savedNjumps_;
        nmoves = savedNmoves_;
        TSCALE = savedTscale_;
        idatasingle = savedIdatasingle_;
        SampleFT = savedFlags_[0];
        SampleHe = savedFlags_[1];
        SampleVR = savedFlags_[2];
        SampleHe43 = savedFlags_[3];
        SampleLLo = savedFlags_[4];
        SampleHeZoning = savedFlags_[5];
        ConstrainStratAge = savedFlags_[6];
        BURN = savedBurn_;
        M = savedM_;
        ITHIN = savedIthin_;
        GaussianProposal = savedPolicy_[0];
        RejectComplex = savedPolicy_[1];
        sigtime = savedScales_[0];
        sigtemp = savedScales_[1];
        sigoffset = savedScales_[2];
        OFFSCALE = savedScales_[4];
        FTscale = savedScales_[5];
        MHescale = savedScales_[6];
        VRscale = savedScales_[7];
        std::copy(savedJcount_, savedJcount_ + MCMC_MAXPOINTS_COUNT, jcount);
    }
    // Runs the monitoring block into a summary file of dir; returns its text.
    std::string Monitor(RunDirectory& dir)
    {
        std::string path = dir.path("CorvaneSummary.txt");
        FILE* out = fopen(path.c_str(), "w+");
        EXPECT_NE(out, nullptr);
        testing::internal::CaptureStdout();
        WriteMonitoringBlock(out);
        testing::internal::GetCapturedStdout();
        fclose(out);
        return ReadAll(path);
    }

private:
    int savedIcount_[MCMC_NMOVES]{}, savedIaccept_[MCMC_NMOVES]{};
    int savedSets_ = 0, savedSingle_ = 0, savedNjumps_ = 0, savedNmoves_ = 0;
    float savedTscale_ = 0.0f;
    int savedIdatasingle_ = 1;
    int savedFlags_[7]{};
    int savedBurn_ = 0, savedM_ = 0, savedIthin_ = 0;
    int savedJcount_[MCMC_MAXPOINTS_COUNT]{};
    int savedPolicy_[2]{};
    float savedScales_[8]{};
    GlobalsGuard guard_;
};

TEST_F(RunReport, SingleSetRunWritesZeroRatesForMovesThatCannotOccur)
{
    RunDirectory dir("sc2_monitor");
    std::string summary = Monitor(dir);
    std::vector<std::string> settings = Lines(ReadAll(dir.path("MCMC_run.txt")));
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0], "100 1000 10 0 0");
    // Offset (3) and the data moves (6-10) are 0 of 1; birth (5) was never proposed.
    EXPECT_EQ(settings[2], "0.2500|0.2500|0.0000|0.1250|0.000|0.0000|0.0000|0.0000|0.0000|0.0000|");
    EXPECT_EQ(Njumps, 6);
    EXPECT_FLOAT_EQ(acc[0], 0.25f);
    EXPECT_FLOAT_EQ(acc[2], 0.0f);
    EXPECT_FLOAT_EQ(acc[3], 0.125f);
    EXPECT_TRUE(std::isnan(acc[4]));  // 0 / 0 for a move never proposed
    // The summary lists all ten moves.
    for (int k = 1; k <= 10; k++) {
        char head[32];
        snprintf(head, sizeof head, "Move %d : Proposed ", k);
        EXPECT_NE(summary.find(head), std::string::npos) << k;
    }
    EXPECT_NE(summary.find("Move 1 : Proposed 160 0.435967 accepted 40 0.250000\n"), std::string::npos);
    // In the summary a move never proposed has the rate 0, not "nan".
    EXPECT_NE(summary.find("Move 5 : Proposed 0 0.000000 accepted 0 0.000000\n"), std::string::npos);
    // A move the run cannot make was proposed never, not once, whatever its counters held.
    for (int k : {3, 6, 7, 8, 9, 10}) {
        const std::string line = "Move " + std::to_string(k) + " : Proposed 0 0.000000 accepted 0 0.000000\n";
        EXPECT_NE(summary.find(line), std::string::npos) << k;
    }
    EXPECT_NE(summary.find("Burn = 100 Total = 1000 Thinning = 10 "), std::string::npos);
    // The timing line closes the summary without a newline.
    EXPECT_EQ(summary.rfind(" seconds for total"), summary.size() - strlen(" seconds for total"));
}

TEST_F(RunReport, NegativeBirthScaleKeepsItsSignInFileAndSummary)
{
    idatasingle = 0;  // what a negative TSCALE given to the run leaves
    RunDirectory dir("sc2_tscale");
    std::string summary = Monitor(dir);
    std::vector<std::string> settings = Lines(ReadAll(dir.path("MCMC_run.txt")));
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(SplitFields(settings[1])[3], "-20.000");
    EXPECT_NE(summary.find("TScale (birth temp) = -20.000"), std::string::npos);
    EXPECT_NE(summary.find("Birth TSCALE = -20.000000"), std::string::npos);
}

TEST_F(RunReport, SampledDataMovesKeepTheirMeasuredRates)
{
    ndata_sets = 3;
    SINGLE = 0;
    SampleFT = 1;
    icount[6] = 50;
    iaccept[6] = 20;
    RunDirectory dir("sc2_datamoves");
    Monitor(dir);
    std::vector<std::string> rates = SplitFields(Lines(ReadAll(dir.path("MCMC_run.txt")))[2]);
    EXPECT_EQ(rates[2], "0.4286");  // offset 3 of 7
    EXPECT_EQ(rates[5], "0.4000");  // FT 20 of 50
    EXPECT_EQ(rates[6], "0.0000");  // He not resampled
}

// A cancelled chain ran 100 burn-in and 40 post-burn-in iterations of the
// 100 + 1000 planned, and kept 4 samples: the report gives what ran, and the
// settings file keeps what was asked for.
TEST_F(RunReport, CancelledChainReportsTheIterationsItRan)
{
    PostBurnInRun = 40;
    Niter = 4;
    NForwardSkip[0] = 10;
    std::fill(jcount, jcount + MCMC_MAXPOINTS_COUNT, 0);
    jcount[2] = 3;
    jcount[3] = 1;
    RunDirectory dir("sc2_cancelled");
    std::string summary = Monitor(dir);
    EXPECT_NE(summary.find("Burn = 100 Total = 40 Thinning = 10 "), std::string::npos) << summary;
    EXPECT_NE(summary.find("outside prior range = 10 ratio = 0.250000\n"), std::string::npos) << summary;
    EXPECT_EQ(Lines(ReadAll(dir.path("MCMC_run.txt")))[0], "100 1000 10 0 0");

    std::string path = dir.path("histogram.txt");
    FILE* out = fopen(path.c_str(), "w+");
    ASSERT_NE(out, nullptr);
    WriteHistogramOfN(out);
    fclose(out);
    EXPECT_NE(ReadAll(path).find("N =\t3\tNcount\t3\tP(N) = \t0.750000\n"), std::string::npos) << ReadAll(path);
}

// A thinning-0 run makes no history or pre-depositional moves: the report's
// quotients of zero counts are 0, never "nan".
TEST_F(RunReport, ZeroCountsGiveZeroRatesNotNotANumber)
{
    std::fill(icount, icount + MCMC_NMOVES, 0);
    std::fill(iaccept, iaccept + MCMC_NMOVES, 0);
    ConstrainStratAge = 1;
    SampleHeZoning = 1;
    for (auto& row : Ipre_dep) std::fill(row, row + MAXSETS, 0);
    for (auto& row : Iaccpre_dep) std::fill(row, row + MAXSETS, 0);
    for (auto& row : zoneCount) std::fill(row, row + ZONE_COUNT_COLUMNS, 0);
    PostBurnInRun = 0;
    Niter = 0;
    RunDirectory dir("sc2_zero_counts");
    std::string summary = Monitor(dir);
    EXPECT_NE(summary.find("Pred Depx Sample 0 0 0 0.000000 0 0 0.000000 "), std::string::npos) << summary;
    EXPECT_NE(summary.find("He Zoning Move 0 Accepted= 0 Proposed= 0 Ratio= 0.000000 "), std::string::npos);
    EXPECT_NE(summary.find("ratio = 0.000000\n"), std::string::npos);
    EXPECT_EQ(summary.find("nan"), std::string::npos) << summary;
}

TEST_F(RunReport, HistogramListsPointCountsUpToTheLastOneKeptMoreThanOnce)
{
    std::fill(jcount, jcount + MCMC_MAXPOINTS_COUNT, 0);
    jcount[1] = 0;
    jcount[2] = 30;
    jcount[3] = 1;
    jcount[4] = 2;
    jcount[5] = 1;  // kept once at the top: not listed
    RunDirectory dir("sc2_hist");
    std::string path = dir.path("s.txt");
    FILE* out = fopen(path.c_str(), "w+");
    ASSERT_NE(out, nullptr);
    WriteHistogramOfN(out);
    fclose(out);
    const std::string expected =
        "\nHISTOGRAM\n"
        "No. of time temperature points N =\t2\tNcount\t0\tP(N) = \t0.000000\n"
        "No. of time temperature points N =\t3\tNcount\t30\tP(N) = \t0.300000\n"
        "No. of time temperature points N =\t4\tNcount\t1\tP(N) = \t0.010000\n"
        "No. of time temperature points N =\t5\tNcount\t2\tP(N) = \t0.020000\n"
        "HISTOGRAM\n\n";
    EXPECT_EQ(ReadAll(path), expected);

    std::fill(jcount, jcount + MCMC_MAXPOINTS_COUNT, 1);
    out = fopen(path.c_str(), "w+");
    WriteHistogramOfN(out);
    fclose(out);
    EXPECT_EQ(ReadAll(path), "\nHISTOGRAM\nHISTOGRAM\n\n");
}

TEST(RunMarginals, SharesOfTheCountsWithTheirLabels)
{
    double time[5] = {7, 1, 3, 0, 0};   // bin 0 is neither summed nor printed
    double temp[6] = {0, 2, 2, 0, 0, 0};
    double toff[6] = {0, 0, 0, 0, 0, 0};  // no counts: a sum of 1, shares 0
    double* saved[3] = {TimePDF, TempPDF, TempOffsetPDF};
    const int savedSizes[4] = {IAV, NTEMP, NTEMPOFF, TOFFSET};
    TimePDF = time;
    TempPDF = temp;
    TempOffsetPDF = toff;
    IAV = 2;
    NTEMP = 2;
    NTEMPOFF = 2;
    TOFFSET = 1;
    RunDirectory dir("sc2_marg");
    std::string path = dir.path("s.txt");
    FILE* out = fopen(path.c_str(), "w+");
    ASSERT_NE(out, nullptr);
    WriteMarginals(out);
    fclose(out);
    TimePDF = saved[0];
    TempPDF = saved[1];
    TempOffsetPDF = saved[2];
    IAV = savedSizes[0];
    NTEMP = savedSizes[1];
    NTEMPOFF = savedSizes[2];
    TOFFSET = savedSizes[3];
    const std::string expected =
        "MARGINAL TIME 4.000000\n1.000000\t0.250000\n2.000000\t0.750000\n3.000000\t0.000000\n4.000000\t0.000000\n"
        "MARGINAL TEMP 4.000000\n-1.000000\t0.000000\n0.000000\t0.500000\n1.000000\t0.500000\n"
        "2.000000\t0.000000\n3.000000\t0.000000\n4.000000\t0.000000\n"
        "MARGINAL TOFF 1.000000\n-1.000000\t0.000000\n0.000000\t0.000000\n1.000000\t0.000000\n"
        "2.000000\t0.000000\n3.000000\t0.000000\n4.000000\t0.000000\n";
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_DOUBLE_EQ(time[2], 0.75);  // the shares stay in the array
}

// ---- Hypsometry estimate --------------------------------------------------------------------

// A detrital run with three hypsometric elevations whose weights were sampled.
class HypsometryEstimate : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {HaveDetrital, DoHyp, NHypsometry, NlinesHyp, Niter, KDetritalComp};
        savedElev_ = HypsoElev;
        savedProb_ = HypsoProb;
        savedInitial_ = HypsoPPoInitial;
        savedMax_ = DetritalWProbMax;
        savedDist_[0] = HypsometricDist;
        savedDist_[1] = HypsometricDistCum;
        savedDist_[2] = HypsometricDistEstimate;
        HaveDetrital = 2;
        DoHyp = 1;
        NHypsometry = 3;
        KDetritalComp = 1;
        HypsoElev = elev_;
        HypsoProb = prob_;
        HypsoPPoInitial = initial_;
        for (int j = 0; j < 3; j++) DetritalWElev[j] = elev_[j];
        for (float*** table : {&HypsometricDist, &HypsometricDistCum, &HypsometricDistEstimate}) {
            rows_.emplace_back(4, std::vector<float>(NHypsometricDist, 0.0f));
            pointers_.emplace_back();
            for (auto& row : rows_.back()) pointers_.back().push_back(row.data());
            *table = pointers_.back().data();
        }
    }
    void TearDown() override
    {
        HaveDetrital = saved_[0];
        DoHyp = saved_[1];
        NHypsometry = saved_[2];
        NlinesHyp = saved_[3];
        Niter = saved_[4];
        KDetritalComp = saved_[5];
        HypsoElev = savedElev_;
        HypsoProb = savedProb_;
        HypsoPPoInitial = savedInitial_;
        DetritalWProbMax = savedMax_;
        HypsometricDist = savedDist_[0];
        HypsometricDistCum = savedDist_[1];
        HypsometricDistEstimate = savedDist_[2];
        if (DetritalStream) fclose(DetritalStream);
        DetritalStream = nullptr;
        if (streamHyp) fclose(streamHyp);
        streamHyp = nullptr;
    }
    // Writes the samples file as the run does and runs the estimate; returns
    // the text appended to "Detrital.txt".
    std::string Estimate(RunDirectory& dir, const std::vector<std::vector<double>>& samples)
    {
        FILE* f = fopen(dir.path("DetritalHypsoSamples.txt").c_str(), "w");
        fprintf(f, "%d %d\n", DoHyp, NHypsometry);
        double largest = 0.0;
        for (const auto& line : samples) {
            for (double w : line) {
                fprintf(f, "%lf ", w);
                largest = std::max(largest, w);
            }
            fprintf(f, "\n");
        }
        fclose(f);
        NlinesHyp = static_cast<int>(samples.size());
        Niter = NlinesHyp;
        DetritalWProbMax = largest;
        std::string path = dir.path("Detrital.txt");
        DetritalStream = fopen(path.c_str(), "w+");
        testing::internal::CaptureStdout();
        WriteHypsometryEstimate();
        testing::internal::GetCapturedStdout();
        fclose(DetritalStream);
        DetritalStream = nullptr;
        return ReadAll(path);
    }

    // Runs the estimate on the samples file already in dir, `announced`
    // lines of it promised; returns what it said. Its table is in dir's
    // "Detrital.txt".
    std::string EstimateFromWrittenSamples(RunDirectory& dir, int announced)
    {
        NlinesHyp = announced;
        Niter = 2;
        DetritalWProbMax = 0.5;
        DetritalStream = fopen(dir.path("Detrital.txt").c_str(), "w+");
        testing::internal::CaptureStdout();
        WriteHypsometryEstimate();
        std::string out = testing::internal::GetCapturedStdout();
        fclose(DetritalStream);
        DetritalStream = nullptr;
        return out;
    }

    double elev_[3] = {500.0, 1000.0, 1500.0};
    double prob_[3] = {0.0, 0.4, 1.0};
    double initial_[3] = {0.3, 0.4, 0.3};

private:
    std::vector<int> saved_;
    double* savedElev_ = nullptr;
    double* savedProb_ = nullptr;
    double* savedInitial_ = nullptr;
    double savedMax_ = 0.0;
    float** savedDist_[3] = {};
    std::vector<std::vector<std::vector<float>>> rows_;
    std::vector<std::vector<float*>> pointers_;
};

TEST(HypsometryQuantiles, PositionsOfTheSortedSamples)
{
    const struct {
        int n, iL, iE, iU;
    } cases[] = {{40, 1, 20, 39}, {39, 0, 19, 38}, {1, 0, 0, 0}, {200, 5, 100, 195}};
    for (const auto& c : cases) {
        int iL, iE, iU;
        HypsometryQuantilePositions(c.n, &iL, &iE, &iU);
        EXPECT_EQ(iL, c.iL) << c.n;
        EXPECT_EQ(iE, c.iE) << c.n;
        EXPECT_EQ(iU, c.iU) << c.n;
    }
}

TEST_F(HypsometryEstimate, SampledWeightsGiveHistogramsQuantilesAndAMonotoneEstimate)
{
    RunDirectory dir("sc2_hypso");
    std::vector<std::vector<double>> samples;
    for (int s = 0; s < 40; s++) {
        double a = 0.1 + 0.01 * s;
        samples.push_back({a, 0.5, 0.9 - a});
    }
    std::string text = Estimate(dir, samples);
    EXPECT_NE(text.find("L 1 E 20 U 39\n"), std::string::npos);
    // Weight quantiles of the lowest elevation: 0.11, 0.30, 0.49.
    // Positions 1, 20 and 39 of the sorted 0.10, 0.11, ... 0.49.
    EXPECT_NE(text.find("AAK 0\t500.000000\t0.100000\t0.290000\t0.480000\n"), std::string::npos) << text;
    // The largest weight (0.8) lands in the last bin, 0.8 * 20 / (0.8 * 1.001)
    // -> 19, with 0.79, 0.78 and 0.77 (0.76 gives 18.98, in bin 18 with 0.75
    // to 0.73); the rows are normalised in place: 4 of 40 samples each.
    EXPECT_FLOAT_EQ(HypsometricDist[2][19], 0.1f);
    EXPECT_FLOAT_EQ(HypsometricDist[2][18], 0.1f);
    // The lowest elevation has cumulative weight 0 in every sample.
    EXPECT_NE(text.find("500.000000\t1.000\t0.000\t"), std::string::npos);
    for (int j = 0; j < 3; j++) {
        for (int k = 1; k < NHypsometricDist; k++)
            EXPECT_LE(HypsometricDistEstimate[j][k - 1], HypsometricDistEstimate[j][k]) << j << " " << k;
        EXPECT_FLOAT_EQ(HypsometricDistEstimate[j][NHypsometricDist - 1], 1.0f) << j;
    }
    EXPECT_FLOAT_EQ(HypsometricDistEstimate[0][0], 1.0f);
    // Sections in file order.
    size_t weights = text.find("\nWeightings 3 ");
    size_t summary = text.find("Elevation\tInput \tMax. Like");
    size_t final = text.find("FINAL_THINGO HYPSO\n");
    size_t grains = text.find("ExpSamp ");
    EXPECT_LT(text.find("\nMax Like Detrital = "), weights);
    EXPECT_LT(weights, summary);
    EXPECT_LT(summary, final);
    EXPECT_LT(final, grains);
    // The distribution table has NHypsometry + 1 rows, the last all ones.
    EXPECT_NE(text.find("1500.000000\t1.000000\t1.000000\t1.000000\t1.000000\t1.000000\t1.000000\t1.000000\t"
                        "1.000000\t1.000000\n"),
              std::string::npos);
}

TEST_F(HypsometryEstimate, AShortSamplesFileIsReportedAndReadUpToItsLastWholeLine)
{
    RunDirectory dir("sc2_hypso_short");
    FILE* f = fopen(dir.path("DetritalHypsoSamples.txt").c_str(), "w");
    fprintf(f, "1 3\n0.2 0.5 0.3 \n0.25 0.45 \n");
    fclose(f);
    const std::string out = EstimateFromWrittenSamples(dir, 5);  // more announced than written
    EXPECT_NE(out.find("DetritalHypsoSamples.txt, line 3"), std::string::npos) << out;
    std::string text = ReadAll(dir.path("Detrital.txt"));
    EXPECT_NE(text.find("L 0 E 0 U 0\n"), std::string::npos);
    // One whole line: every quantile is that sample.
    EXPECT_NE(text.find("AAK 1\t1000.000000\t0.500000\t0.500000\t0.500000\n"), std::string::npos) << text;
}

// A line the run wrote damaged stops the reading at that line, said as such:
// strtod took "nan" and hexadecimal as weights, and a NUL cut a line short.
TEST_F(HypsometryEstimate, DamagedSamplesLinesStopTheReadingAtTheirLine)
{
    const struct {
        const char* name;
        std::string line;
        const char* said;
    } cases[] = {{"nan", "0.25 nan 0.3 \n", "line 3: 1 of 3 weights"},
                 {"hexadecimal", "0.25 0x1 0.3 \n", "line 3: 1 of 3 weights"},
                 {"NUL", std::string("0.25 0.4\0 0.3 \n", 15), "line 3: holds a NUL byte"}};
    for (const auto& c : cases) {
        RunDirectory dir("sc2_hypso_damaged");
        std::ofstream(dir.path("DetritalHypsoSamples.txt"), std::ios::binary) << "1 3\n0.2 0.5 0.3 \n" << c.line;
        const std::string out = EstimateFromWrittenSamples(dir, 2);
        EXPECT_NE(out.find(std::string("DetritalHypsoSamples.txt, ") + c.said), std::string::npos) << c.name << out;
        // Only the whole first line: every quantile is that sample.
        EXPECT_NE(ReadAll(dir.path("Detrital.txt")).find("AAK 1\t1000.000000\t0.500000\t0.500000\t0.500000\n"), std::string::npos)
            << c.name;
    }
}

// A pipe in the samples file's place is refused, not waited on.
TEST_F(HypsometryEstimate, APipeForTheSamplesFileIsRefusedAtOnce)
{
    RunDirectory dir("sc2_hypso_pipe");
    ASSERT_EQ(::mkfifo(dir.path("DetritalHypsoSamples.txt").c_str(), 0600), 0);
    const std::string out = EstimateFromWrittenSamples(dir, 2);
    EXPECT_NE(out.find("DetritalHypsoSamples.txt: is not a regular file"), std::string::npos) << out;
}

TEST_F(HypsometryEstimate, ElevationTablesHoldMinusOneWithoutObservedData)
{
    RunDirectory dir("sc2_elev");
    const int savedCounts[4] = {NDetritalAFT, NDetritalLength, NDetritalAHe, NDetritalZHe};
    float** savedLen = DetritalLenElev;
    std::vector<std::vector<float>> rows(3, std::vector<float>(NGRID, 0.5f));
    std::vector<float*> lengths = {rows[0].data(), rows[1].data(), rows[2].data()};
    NDetritalAFT = 0;
    NDetritalLength = 12;
    NDetritalAHe = NDetritalZHe = 0;
    DetritalLenElev = lengths.data();
    std::string path = dir.path("Detrital.txt");
    DetritalStream = fopen(path.c_str(), "w+");
    WriteDetritalElevationTables(-2);
    fclose(DetritalStream);
    DetritalStream = nullptr;
    NDetritalAFT = savedCounts[0];
    NDetritalLength = savedCounts[1];
    NDetritalAHe = savedCounts[2];
    NDetritalZHe = savedCounts[3];
    DetritalLenElev = savedLen;
    std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 4u * (2 + NGRID));
    EXPECT_EQ(lines[0], "AFTAgeElevDistributions -2");
    EXPECT_EQ(lines[1], "Elev(m)\t500.000000\t1000.000000\t1500.000000\t");
    EXPECT_EQ(lines[2].substr(lines[2].find('\t')), "\t-1.000000\t-1.000000\t-1.000000\t");
    const size_t length = 2 + NGRID;
    EXPECT_EQ(lines[length], "AFTLenElevDistributions -2");
    EXPECT_EQ(lines[length + 2 + 10], "1.000000\t0.500000\t0.500000\t0.500000\t");
    EXPECT_EQ(lines[2 * length], "AHeAgeElevDistributions -2");
    EXPECT_EQ(lines[3 * length], "ZHeAgeElevDistributions -2");
}

TEST_F(HypsometryEstimate, FixedHypsometryPrintsZerosAndRepeatsTheMean)
{
    DoHyp = 0;
    DetritalWElevMean[0] = 0.3;
    DetritalWElevSD[0] = 0.0;
    RunDirectory dir("sc2_hypso_fixed");
    NlinesHyp = 0;
    Niter = 10;
    DetritalWProbMax = 0.4;
    std::string path = dir.path("Detrital.txt");
    DetritalStream = fopen(path.c_str(), "w+");
    WriteHypsometryEstimate();
    fclose(DetritalStream);
    DetritalStream = nullptr;
    std::string text = ReadAll(path);
    EXPECT_EQ(text.find("L 0 E"), std::string::npos);
    EXPECT_NE(text.find("\n 500.00  0.000  0.000 "), std::string::npos) << text;
    // Lower, Central and Upper repeat the mean (columns 7 to 9).
    size_t row = text.find("500.000000\t0.300000\t");
    ASSERT_NE(row, std::string::npos);
    std::istringstream fields(text.substr(row, text.find('\n', row) - row));
    std::vector<double> v;
    for (double x; fields >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 11u);
    EXPECT_DOUBLE_EQ(v[6], 0.3);
    EXPECT_DOUBLE_EQ(v[7], 0.3);
    EXPECT_DOUBLE_EQ(v[8], 0.3);
}

TEST_F(HypsometryEstimate, ExpectedModelKeepsTheMixedDetritalDensities)
{
    // Two AFT composition groups of shares 0.25 / 0.75, one AHe class, no
    // ZHe; five sampled grains of which rows 2..4 are kept.
    const int savedInts[5] = {NDetritalComp, NDetritalAHeGrains, NDetritalZHeGrains, DetritalSampled, KDetritalComp};
    const double savedShares[3] = {DetritalPropAFTA[0], DetritalPropAFTA[1], DetritalPropAHeR[0]};
    float** savedAHe = DetritalAHe_pdfR;
    double** savedGrains = StoreGrains;
    double* savedExpGrains[3] = {StoreGrainsExp[0], StoreGrainsExp[1], StoreGrainsExp[2]};
    float* savedRows[NGRID];
    std::copy(Detrital_pdf, Detrital_pdf + NGRID, savedRows);

    NDetritalComp = 2;
    KDetritalComp = 2;
    NDetritalAHeGrains = 1;
    NDetritalZHeGrains = 0;
    DetritalPropAFTA[0] = 0.25;
    DetritalPropAFTA[1] = 0.75;
    DetritalPropAHeR[0] = 1.0;
    std::vector<std::vector<float>> groups(NGRID, std::vector<float>(3, 0.0f));
    for (int j = 0; j < NGRID; j++) {
        groups[j][0] = 1.0f;
        groups[j][1] = 3.0f;
        Detrital_pdf[j] = groups[j].data();
        DetritalHypLenPDFSum[j] = 0.01f * j;
    }
    std::vector<float> ahe(NGRID, 0.5f);
    float* aheRows[1] = {ahe.data()};
    DetritalAHe_pdfR = aheRows;
    std::vector<std::vector<double>> grains(5, std::vector<double>(10, 0.0));
    for (int r = 0; r < 5; r++)
        for (int g = 0; g < 10; g++) grains[r][g] = 10.0 * r + g;
    double* grainRows[5] = {grains[0].data(), grains[1].data(), grains[2].data(), grains[3].data(), grains[4].data()};
    StoreGrains = grainRows;
    std::vector<std::vector<double>> kept(3, std::vector<double>(10, -1.0));
    for (int r = 0; r < 3; r++) StoreGrainsExp[r] = kept[r].data();
    DetritalSampled = 5;
    DoHyp = 1;
    NoDetritalLL = -12.5;
    for (int e = 0; e < 3; e++) DetritalWProb[e] = 0.1 * (e + 1);

    KeepDetritalModel(-40.0, DETRITAL_EXPECTED_MODEL);

    EXPECT_DOUBLE_EQ(DetritalExp_Like, -40.0);
    EXPECT_DOUBLE_EQ(NoDetritalLL_Exp, -12.5);
    EXPECT_FLOAT_EQ(Detrital_pdf_Exp[7], 2.5f);      // 0.25 * 1 + 0.75 * 3
    EXPECT_FLOAT_EQ(Detrital_pdf_AHe_Exp[7], 0.5f);
    EXPECT_FLOAT_EQ(Detrital_pdf_ZHe_Exp[7], 0.0f);  // no ZHe classes
    EXPECT_FLOAT_EQ(Detrital_pdf_Length_Exp[100], 1.0f);
    EXPECT_EQ(DetritalSampledExp, 5);
    EXPECT_DOUBLE_EQ(DetritalWProbExp[2], 0.3);
    EXPECT_DOUBLE_EQ(kept[0][4], 24.0);  // row 2 of grain 4
    EXPECT_DOUBLE_EQ(kept[2][0], 40.0);  // row 4 of grain 0
    EXPECT_DOUBLE_EQ(kept[0][5], -1.0);  // nothing past the sampled grains

    NDetritalComp = savedInts[0];
    NDetritalAHeGrains = savedInts[1];
    NDetritalZHeGrains = savedInts[2];
    DetritalSampled = savedInts[3];
    KDetritalComp = savedInts[4];
    DetritalPropAFTA[0] = savedShares[0];
    DetritalPropAFTA[1] = savedShares[1];
    DetritalPropAHeR[0] = savedShares[2];
    DetritalAHe_pdfR = savedAHe;
    StoreGrains = savedGrains;
    for (int r = 0; r < 3; r++) StoreGrainsExp[r] = savedExpGrains[r];
    std::copy(savedRows, savedRows + NGRID, Detrital_pdf);
}

// ---- End of the loop and the hierarchical summary --------------------------------------------

// Two data sets with fission-track data; set 1 has two He analyses of which
// the first is resampled, with 4He/3He data; globals put back afterwards.
class PosteriorMeans : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedInts_ = {ndata_sets, Niter, BinaryOutput, ConstrainStratAge, OutOldestTrack, HIERACHICAL,
                      SampleHe43, SampleHe, eUvary, Ebvary};
        ndata_sets = 2;
        Niter = 4;
        BinaryOutput = 0;
        ConstrainStratAge = 0;
        OutOldestTrack = 0;
        HIERACHICAL = 1;
        SampleHe43 = 0;
        SampleHe = 1;
        eUvary = Ebvary = 0;
        for (int s = 0; s < 2; s++) {
            saved_[s] = {MySampleFT[s], lengthredperturb[s], MNHe[s], Detrital[s], MySampleVR[s], MySampleHe43[s],
                         MySampleHeZoning[s], NumberOSL[s], MySampleHe[0][s], MySampleHe[1][s]};
            MySampleFT[s] = 1;
            lengthredperturb[s] = 0;
            MNHe[s] = 0;
            Detrital[s] = 0;
            MySampleVR[s] = 0;
            MySampleHe43[s] = 0;
            MySampleHeZoning[s] = 0;
            NumberOSL[s] = 0;
            for (int row = 0; row < 2; row++) {
                MeanFTalpha[row][s] = MeanLLo[row][s] = MeanVRObs[row][s] = MeanVRalpha[row][s] = 0.0;
                MeanHe43alpha[row][s] = 0.0;
                for (int a = 0; a < 2; a++) MeanHeAObs[a][row][s] = MeanHealpha[a][row][s] = 0.0;
            }
            MeanKinPred[0][s] = 1.5 + s;
            MeanKinPred[1][s] = 0.16;  // sum of squares over 4 samples: spread 0.2
            MeanFTAPred[1][s] = 36.0;  // spread 3
        }
        MNHe[1] = 2;
        MySampleHe[0][1] = 1;
        MySampleHe[1][1] = 0;
        MySampleHe43[1] = 1;
        MeanHeAObs[0][0][1] = 42.0;
        MeanHealpha[0][0][1] = 3.0;
        MeanHe43alpha[0][1] = 0.0;  // a mean of exactly 0 is installed as 1
        MeanHeAPred[0][1][1] = 16.0;
    }
    void TearDown() override
    {
        ndata_sets = savedInts_[0];
        Niter = savedInts_[1];
        BinaryOutput = savedInts_[2];
        ConstrainStratAge = savedInts_[3];
        OutOldestTrack = savedInts_[4];
        HIERACHICAL = savedInts_[5];
        SampleHe43 = savedInts_[6];
        SampleHe = savedInts_[7];
        eUvary = savedInts_[8];
        Ebvary = savedInts_[9];
        for (int s = 0; s < 2; s++) {
            MySampleFT[s] = saved_[s][0];
            lengthredperturb[s] = saved_[s][1];
            MNHe[s] = saved_[s][2];
            Detrital[s] = saved_[s][3];
            MySampleVR[s] = saved_[s][4];
            MySampleHe43[s] = saved_[s][5];
            MySampleHeZoning[s] = saved_[s][6];
            NumberOSL[s] = saved_[s][7];
            MySampleHe[0][s] = saved_[s][8];
            MySampleHe[1][s] = saved_[s][9];
        }
        if (stream6) fclose(stream6);
        stream6 = nullptr;
    }

private:
    std::vector<int> savedInts_;
    std::vector<int> saved_[2];
};

TEST_F(PosteriorMeans, SecondMomentsBecomeSpreadsOverTheKeptSamples)
{
    FinishRunningMoments();
    for (int s = 0; s < 2; s++) {
        EXPECT_DOUBLE_EQ(MeanFTAPred[1][s], 3.0) << s;
        EXPECT_DOUBLE_EQ(MeanKinPred[1][s], 0.2) << s;
    }
    EXPECT_DOUBLE_EQ(MeanHeAPred[0][1][1], 2.0);
    EXPECT_EQ(stream3, nullptr);  // the predictions file is closed
}

TEST_F(PosteriorMeans, NoKeptSampleLeavesSpreadsOfZero)
{
    Niter = 0;
    FinishRunningMoments();
    EXPECT_DOUBLE_EQ(MeanFTAPred[1][0], 0.0);
    EXPECT_DOUBLE_EQ(MeanKinPred[1][1], 0.0);
}

TEST_F(PosteriorMeans, HierarchicalSummaryWritesAndInstallsTheMeans)
{
    RunDirectory dir("sc2_hier");
    std::string path = dir.path("Corvane_Hierachical.txt");
    stream6 = fopen(path.c_str(), "w+");
    ASSERT_NE(stream6, nullptr);
    MHe43alpha[1] = 7.0f;
    SummariseHierarchicalParameters();
    fclose(stream6);
    stream6 = nullptr;
    EXPECT_DOUBLE_EQ(kinetic_par[0], 1.5);
    EXPECT_DOUBLE_EQ(kinetic_par[1], 2.5);
    EXPECT_FLOAT_EQ(MHe_obs[0][3][1], 42.0f);
    EXPECT_FLOAT_EQ(MHealpha[0][1], 3.0f);
    EXPECT_FLOAT_EQ(MHe43alpha[1], 1.0f);
    std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 5u + 8u);  // set 1: two analyses and the 4He/3He line
    EXPECT_EQ(lines[0], "HIERACHICAL 1");
    EXPECT_EQ(lines[1], "Sample 0");
    EXPECT_EQ(lines[2], "1 1.500000 0.160000 0.000000 0.000000 0.000000 0.000000");
    EXPECT_EQ(lines[3], "0 0");  // a set without He analyses still gets its count line
    EXPECT_EQ(lines[4].rfind("0 ", 0), 0u);  // its vitrinite line
    EXPECT_EQ(lines[8], "1 2");
    // The analysis's age is marked, in a run that samples error scales too: the chain varied its age (1).
    EXPECT_EQ(lines[9], "0 1 42.000000 0.000000 3.000000 0.000000");
    EXPECT_EQ(lines[10], "-1 1 0.000000 0.000000");
}

TEST_F(PosteriorMeans, AnalysisOfASetWithoutSampledScaleKeepsItsObservedAge)
{
    // 4He/3He scales sampled in the run, but not for set 0, whose analysis
    // is not resampled either: no mean was gathered for it.
    SampleHe43 = 1;
    MNHe[0] = 1;
    MySampleHe[0][0] = 0;
    const float kept = MHe_obs[0][3][0];
    MHe_obs[0][3][0] = 49.99f;
    SummariseHierarchicalParameters();
    EXPECT_FLOAT_EQ(MHe_obs[0][3][0], 49.99f);
    EXPECT_FLOAT_EQ(MHe_obs[0][3][1], 42.0f);  // set 1's sampled analysis takes its mean
    MHe_obs[0][3][0] = kept;
}

// ---- A whole run's end files ----------------------------------------------------------------

// One fission-track sample, a box prior, 20 + 200 iterations thinned by 2:
// 100 kept samples.
class RunEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The set-up owns the engine's path prefix (it replaces and frees
        // it), so this run directory is not a RunDirectory.
        char pattern[] = "/tmp/sc2_runendXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/";
        std::ofstream(dir_ + "TRACKMCMCFILES.txt") << TEST_DATA_DIR << "/set_up/hefty_Corvane.txt\n";
        std::ofstream(dir_ + "MTdata.txt") << "3\n120 20 100 50 100 0 0\n40 30 60 40\n10 5\n";
        double timeMax = 0.0;
        int hier = 0;
        std::string d = dir_;
        ASSERT_GE(setup(1, &timeMax, &hier, static_cast<int>(d.size()), &d[0]), 0.0f) << SetupMessage;
        fDialog = nullptr;
        BinaryOutput = 0;
        testing::internal::CaptureStdout();
        trackmcmc(0, 0, 20, 200, 2, 2.0f, 5.0f, 1.0f, 10.0f, 1.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        CloseRunOutputFiles();
        freeAllSetupMemory();
        GEN_SYNTHETIC = 0;
        OUTPUT3 = 0;
        ndata_sets = 0;
        ConstrainStratAge = 0;
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    std::string Text(const char* name) { return ReadAll(dir_ + name); }

    std::string dir_;
};

TEST_F(RunEnd, SummarySectionsComeInTheirOrderAndTheFilesAreClosed)
{
    const std::string summary = Text("CorvaneSummary.txt");
    const char* sections[] = {"CHAIN END\n", "\n\nMax Like\nLL = ", "\n\nMax Post\nLL = ",
                              "\nEXPECTED\nContinuous Expected Model conditioned on all models \n",
                              "\nSample ID = 0 Elevation ", "Like for expected = ", "\nMODE\n",
                              "Like for mode = ", "MODEEND\n", "\nOffset average\n", "Offset average end\n",
                              "\nHISTOGRAM\n", "MARGINAL TIME ", "MARGINAL TEMP ", "MARGINAL TOFF ",
                              "\n\nMonitoring \n", "Deviance, : ", " seconds for total"};
    size_t at = 0;
    for (const char* section : sections) {
        size_t found = summary.find(section, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << section;
        at = found;
    }
    EXPECT_EQ(summary.back(), 'l');  // "... seconds for total", no newline
    // One sample has no offset: the maximum-posterior points print offsets 0.
    size_t post = summary.find("\n\nMax Post\nLL = ");
    std::vector<std::string> postLines = Lines(summary.substr(post + 2));
    int points = std::stoi(postLines[2]);
    ASSERT_GE(points, 2);
    for (int k = 0; k < points; k++) {
        int index = -1;
        float t, T, off = -1.0f;
        ASSERT_EQ(sscanf(postLines[3 + k].c_str(), "%d %f %f %f", &index, &t, &T, &off), 4) << postLines[3 + k];
        EXPECT_EQ(index, k);
        EXPECT_EQ(off, 0.0f);
    }
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(stream2, nullptr);
    EXPECT_EQ(temphist, nullptr);
}

TEST_F(RunEnd, DensityGridBlockCountsEveryKeptSampleInThePresentColumn)
{
    std::vector<std::string> lines = Lines(Text("MCMC_tto_fix.txt"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Sample 0 Elevation ", 0), 0u);
    int last = -1, rows = 0, shift = -1;
    double scale = 0.0;
    ASSERT_EQ(sscanf(lines[1].c_str(), "%d %d %lf %d", &last, &rows, &scale, &shift), 4);
    ASSERT_EQ(lines.size(), static_cast<size_t>(2 + last + 1));
    for (int i = 0; i <= last; i++) {
        std::istringstream fields(lines[2 + i]);
        std::vector<long> v;
        for (long x; fields >> x;) v.push_back(x);
        ASSERT_EQ(v.size(), static_cast<size_t>(rows + 1)) << "column " << i;
        long sum = 0;
        for (int r = 0; r < rows; r++) sum += v[r];
        EXPECT_EQ(v[rows], sum) << "column " << i;
        EXPECT_LE(sum, 100) << "column " << i;
        if (i == 0) {
            EXPECT_EQ(sum, 100);  // every kept history ends in the present
        }
    }
}

TEST_F(RunEnd, SettingsFileCarriesTheRatesThatAccHolds)
{
    std::vector<std::string> lines = Lines(Text("MCMC_run.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "20 200 2 1 0");
    std::vector<std::string> rates = SplitFields(lines[2]);
    ASSERT_EQ(rates.size(), 11u);  // ten rates, each followed by "|"
    EXPECT_EQ(rates[10], "");
    for (int k = 0; k < 10; k++) {
        if (rates[k] == "0.000") {
            EXPECT_TRUE(std::isnan(acc[k])) << k;  // never proposed
        } else {
            EXPECT_NEAR(std::stod(rates[k]), acc[k], 5e-5) << k;
        }
    }
    EXPECT_EQ(rates[2], "0.0000");  // one sample: no offset move
}

}  // namespace
