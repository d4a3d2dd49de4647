// Whole sampler runs on one fission-track sample: repeatability, a cancel
// from the progress hook, the forward-only branch, a single data set's
// offsets and the binary form of the sample files.
#include <array>
#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "osl_draws_file.h"
#include "sampler_run_end.h"
#include "set_up_fix.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"

namespace fs = std::filesystem;

namespace {

const std::string kSample = std::string(TEST_DATA_DIR) + "/set_up/hefty_Corvane.txt";

// A box prior around the sample's cooling: general box 120 +- 20 Ma,
// 100 +- 50 C; one free box; the present day at 10 +- 5 C.
const char* kBoxPrior = "3\n120 20 100 50 100 0 0\n40 30 60 40\n10 5\n";
// The single path of a forward-only run.
const char* kPathPrior = "3\n120 110\n50 60\n0 10\n";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The run summary without its lines of processor time, which differ between
// otherwise identical runs.
std::string withoutTimings(const std::string& text)
{
    std::istringstream lines(text);
    std::string line, kept;
    while (std::getline(lines, line))
        if (line.find("seconds") == std::string::npos) kept += line + "\n";
    return kept;
}

// The first line where two texts part, for the failure message.
std::string firstDifference(const std::string& a, const std::string& b)
{
    std::istringstream la(a), lb(b);
    std::string x, y;
    int line = 1;
    while (true) {
        const bool ha = static_cast<bool>(std::getline(la, x));
        const bool hb = static_cast<bool>(std::getline(lb, y));
        if (!ha && !hb) return "none";
        if (!ha || !hb || x != y) return "line " + std::to_string(line) + ": \"" + x + "\" / \"" + y + "\"";
        ++line;
    }
}

int hookCalls = 0;
int cancelAt = 0;
int countingHook(int i)
{
    ++hookCalls;
    return i == cancelAt ? 1 : 0;
}

struct RunSettings {
    int burn = 6, m = 12, thin = 2;
    float sigtime = 2.0f;
    float sigoffset = 5.0f, offscale = 3.0f;
    int binary = 0;
    int rerun = 0;
    const char* prior = kBoxPrior;
    std::string sample = kSample;
    std::string oslDraws;  // an earlier run's kept luminescence draws, when given
};

// A zoned grain's sample as it is when its chain is continued.
struct ZoningNow {
    const char* zoning;  // the sample's zoning line now
    const char* zones;   // its zone rows now
    int radii;           // radius entries the sample allows now
    double outerUm;
    double mostU = 1e9;            // the largest zone U the sample allows now (ppm)
    const char* grain = nullptr;   // the start of the zoned grain's line now, when changed
};

class TrackMcmcRun : public ::testing::Test {
protected:
    std::string dir;

    void TearDown() override
    {
        finishRun();
        fDialog = nullptr;
    }

    // Sets up the sample in a fresh run directory and runs the sampler.
    void run(const RunSettings& s)
    {
        finishRun();
        char pattern[] = "/tmp/corvane_mcmc_run_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        std::ofstream(dir + "TRACKMCMCFILES.txt") << s.sample << "\n";
        std::ofstream(dir + "MTdata.txt") << s.prior;
        if (!s.oslDraws.empty()) std::ofstream(dir + "OSLDraws.txt") << s.oslDraws;
        double timeMax = 0;
        int hier = 0;
        std::string d = dir;
        ASSERT_GE(setup(1, &timeMax, &hier, static_cast<int>(d.size()), d.data()), 0.0f) << SetupMessage;
        BinaryOutput = s.binary;
        trackmcmc(0, s.rerun, s.burn, s.m, s.thin, s.sigtime, 5.0f, s.sigoffset, 10.0f, s.offscale, 0.1f, 0.1f, 0.1f, 1, 0);
    }

    // Runs `burn` burn-in and `m` post-burn-in iterations on the sample
    // `sample` (the text of its file), kept in a folder of its own while it
    // is read, with its 4He/3He companion `he43` (a text) when given.
    void runSampleText(const std::string& sample, const std::string& he43 = "", int burn = 20, int m = 200)
    {
        char pattern[] = "/tmp/corvane_hevary_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        RunSettings s;
        s.burn = burn;
        s.m = m;
        s.sample = std::string(pattern) + "/he.txt";
        std::ofstream(s.sample) << sample;
        if (!he43.empty()) std::ofstream(std::string(pattern) + "/he43.txt") << he43;
        ::testing::internal::CaptureStdout();
        run(s);
        ::testing::internal::GetCapturedStdout();
        fs::remove_all(pattern);
    }

    // Continues the last run from its chain's last state, without burn-in,
    // on the sample `sample` (its text) as "now.txt" of the run's folder.
    void continueFromLastState(const std::string& sample, int m)
    {
        std::ofstream(dir + "now.txt") << sample;
        std::ofstream(dir + "TRACKMCMCFILES.txt") << dir + "now.txt\n";
        double timeMax = 0;
        int hier = 0;
        std::string d = dir;
        ASSERT_GE(setup(1, &timeMax, &hier, static_cast<int>(d.size()), d.data()), 0.0f) << SetupMessage;
        ::testing::internal::CaptureStdout();
        trackmcmc(0, 1, 0, m, 2, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        ::testing::internal::GetCapturedStdout();
    }

    void continueZonedGrain(const ZoningNow& c);

    void finishRun()
    {
        if (dir.empty()) return;
        EndSamplerRun();
        fs::remove_all(dir);
        dir.clear();
    }

    bool exists(const char* name) const { return fs::exists(dir + name); }
    std::string text(const char* name) const { return readFile(dir + name); }

    // Every file the run left, by name (the summary without its timings).
    std::map<std::string, std::string> outputs() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            const std::string content = readFile(entry.path());
            files[name] = name == "CorvaneSummary.txt" ? withoutTimings(content) : content;
        }
        return files;
    }
};

TEST_F(TrackMcmcRun, SameInputsWriteIdenticalFiles)
{
    RunSettings s;
    run(s);
    const auto first = outputs();
    run(s);
    const auto second = outputs();
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, content] : first) {
        ASSERT_TRUE(second.count(name)) << name;
        EXPECT_TRUE(content == second.at(name))
            << name << " differs between the two runs at " << firstDifference(content, second.at(name));
    }
    EXPECT_TRUE(first.count("MCMC_run.txt"));
    EXPECT_NE(first.at("CorvaneSummary.txt").find(" Initial LIKE = "), std::string::npos);
    EXPECT_NE(first.at("CorvaneSummary.txt").find("CHAIN 12 6 2\n"), std::string::npos);
}

// The rate limit of the prior decides whether the history can move at all:
// within a realistic limit every kind of history move is taken some of the
// time; with a limit of 0 C/Ma no temperature or time proposal can pass.
TEST_F(TrackMcmcRun, HistoryMovesFollowThePriorsRateLimit)
{
    RunSettings s;
    s.m = 400;
    run(s);
    for (int move : {1, 2, 4, 5}) EXPECT_GT(iaccept[move], 0) << "move " << move;

    s.prior = "3\n120 20 100 50 0 0 0\n40 30 60 40\n10 5\n";
    run(s);
    for (int move : {1, 2}) EXPECT_EQ(iaccept[move], 0) << "move " << move;
    EXPECT_GT(NForwardSkip[1] + NForwardSkip[2], 0);
}

// The sample's stratigraphic constraint and its pre-depositional point are
// redrawn inside the temperature and time moves and share their fate: taken
// with an accepted history move, and never when no history move can pass.
TEST_F(TrackMcmcRun, ConstraintRedrawsAreTakenWithTheirHistoryMove)
{
    RunSettings s;
    s.m = 400;
    struct Case {
        const char* prior;
        bool historyMoves;
    } cases[] = {{kBoxPrior, true}, {"3\n120 20 100 50 0 0 0\n40 30 60 40\n10 5\n", false}};
    for (const Case& c : cases) {
        s.prior = c.prior;
        run(s);
        ASSERT_EQ(ConstrainStratAge, 1);
        for (int kind = 0; kind < 2; kind++) {
            // Proposals per kind: [0] times, [1] temperatures; acceptances by move: [0] temperature, [1] time.
            const int proposed = Ipre_dep[1 - kind][0], accepted = Iaccpre_dep[kind][0];
            EXPECT_GT(proposed, 20) << "kind " << kind;
            EXPECT_LE(accepted, proposed) << "kind " << kind;
            if (c.historyMoves)
                EXPECT_GT(accepted, proposed / 4) << "kind " << kind;
            else
                EXPECT_EQ(accepted, 0) << "kind " << kind;
        }
    }
}

TEST_F(TrackMcmcRun, SummarySectionsFollowTheRunsPhases)
{
    run(RunSettings());
    const std::string summary = text("CorvaneSummary.txt");
    const char* sections[] = {"HIERACHICAL ",          "Setting tt points 1 = 2\n", "Setting tt points 2 = 2 TOFFSET ",
                              "Setting tt points 3 = 2 \n", "Initial model no of tt points = 2 \n", "EEK 0\t",
                              "EEK 1 2\t",             "Constrained points Sample 0 Z = ", "Strat age ",
                              " Initial LIKE = ",      "CHAIN 12 6 2\n",            "CHAIN END"};
    size_t at = 0;
    for (const char* section : sections) {
        const size_t found = summary.find(section, at);
        ASSERT_NE(found, std::string::npos) << section << " missing or out of order";
        at = found;
    }
}

TEST_F(TrackMcmcRun, CancelEndsTheChainAndStillWritesTheEndFiles)
{
    hookCalls = 0;
    cancelAt = 9;
    fDialog = countingHook;
    RunSettings s;
    s.burn = 4;
    s.m = 40;
    run(s);
    EXPECT_EQ(hookCalls, 9);                   // the cancelled iteration was the last
    EXPECT_EQ(icancel, 1);
    EXPECT_TRUE(exists("MCMC_run.txt"));
    const std::string summary = text("CorvaneSummary.txt");
    const size_t start = summary.find("CHAIN 40 4 2\n");
    const size_t end = summary.find("CHAIN END");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string chain = summary.substr(start, end - start);
    // The cancelled iteration 9 became the last, a kept sample, after the
    // kept samples 6 and 8; it keeps its own number, so the chain's records
    // end where the chain stopped, not at the 44 iterations planned.
    // (Each kept sample's entries start a line with its iteration number.)
    EXPECT_NE(chain.find("\n8 "), std::string::npos);
    EXPECT_NE(chain.find("\n9 "), std::string::npos);
    EXPECT_EQ(chain.find("\n10 "), std::string::npos);
    EXPECT_EQ(chain.find("\n44 "), std::string::npos);
    // The report gives what ran: 4 burn-in iterations, 5 after them (5 to 8
    // and the last), and the shares of the 3 kept samples (not of the 20 asked for).
    EXPECT_NE(summary.find("Burn = 4 Total = 5 Thinning = 2 "), std::string::npos);
    EXPECT_EQ(text("MCMC_run.txt").rfind("4 40 2 ", 0), 0u);  // the settings asked for
    const size_t histogram = summary.find("\nHISTOGRAM\n");
    ASSERT_NE(histogram, std::string::npos);
    std::istringstream rows(summary.substr(histogram + 11, summary.find("HISTOGRAM\n", histogram + 11) - histogram - 11));
    double total = 0;
    int kept = 0;
    for (std::string row; std::getline(rows, row);) {
        int points = 0, count = 0;
        double share = 0;
        ASSERT_EQ(std::sscanf(row.c_str(), "No. of time temperature points N =\t%d\tNcount\t%d\tP(N) = \t%lf",
                              &points, &count, &share), 3) << row;
        EXPECT_NEAR(share, count / 3.0, 1e-6) << row;
        total += share;
        kept += count;
    }
    // Rows stop at the largest N kept more than once, so some kept samples may
    // be left out, never more counted.
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 3);
    EXPECT_LE(total, 1.0 + 1e-6);
}

struct ForwardCase {
    const char* what;
    int burn, m, thin;
};

TEST_F(TrackMcmcRun, ForwardOnlyRunsEvaluateOnceAndWriteNoChainFiles)
{
    const ForwardCase cases[] = {{"thinning -1", 10, 10, -1},
                                 {"one iteration", 0, 1, 5},
                                 {"thinning 0, no burn-in", 0, 7, 0},
                                 {"no iteration", 0, 0, 5}};
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.what);
        hookCalls = 0;
        cancelAt = -1;
        fDialog = countingHook;
        RunSettings s;
        s.burn = c.burn;
        s.m = c.m;
        s.thin = c.thin;
        s.prior = kPathPrior;
        run(s);
        EXPECT_EQ(hookCalls, 0);
        EXPECT_FALSE(exists("MTReRun.txt"));
        EXPECT_FALSE(exists("MCMC_run.txt"));
        const std::string summary = text("CorvaneSummary.txt");
        EXPECT_NE(summary.find("CHAIN END\nMax Like\nLL = 1000.000000 Posterior 1000.000000\n3\n"), std::string::npos)
            << summary;
        EXPECT_NE(summary.find("0 120.000000 110.000000 0.000000\n"), std::string::npos);
        EXPECT_NE(summary.find("ActualLIKE = "), std::string::npos);
        EXPECT_EQ(summary.find(" Initial LIKE = 1000.000000 \nCHAIN "), summary.find(" Initial LIKE"));
        EXPECT_EQ(stream, nullptr);            // the branch closed its files
        EXPECT_FALSE(exists("Detrital.txt"));  // no detrital data, no detrital summary
    }
}

// The progress hook sees the proposal counts of the chain as it runs (the
// end of the run marks impossible moves as proposed once for its report).
int offsetMovesSeen = 0;
int historyMovesSeen = 0;
int watchingHook(int)
{
    offsetMovesSeen = icount[3];
    historyMovesSeen = icount[1] + icount[2] + icount[4] + icount[5];
    return 0;
}

TEST_F(TrackMcmcRun, ThinningZeroScoresTheUnchangedHistoryAfterTheBurnIn)
{
    hookCalls = 0;
    cancelAt = -1;
    fDialog = countingHook;
    RunSettings s;
    s.burn = 5;
    s.m = 50;
    s.thin = 0;
    s.prior = kPathPrior;  // a new run of thinning 0 reads the single-path form
    run(s);
    EXPECT_EQ(hookCalls, 6);                   // BURN + 1 iterations
    EXPECT_EQ(GEN_SYNTHETIC, 1);
    EXPECT_EQ(M, 1);
    EXPECT_EQ(ITHIN, 1);
    EXPECT_TRUE(exists("MCMC_run.txt"));
    EXPECT_FALSE(exists("SyntheticFT0.txt"));  // one model, no synthetic data
    const std::string summary = text("CorvaneSummary.txt");
    EXPECT_NE(summary.find("CHAIN 1 5 1\n"), std::string::npos);
    // The fixed history has no prior to speak of: its posterior is its
    // likelihood, and no quotient of zero counts is written as "nan".
    double ll = 0, posterior = 1;
    const size_t best = summary.find("\n\nMax Like\nLL = ");
    ASSERT_NE(best, std::string::npos);
    ASSERT_EQ(std::sscanf(summary.c_str() + best, "\n\nMax Like\nLL = %lf Posterior %lf", &ll, &posterior), 2);
    EXPECT_DOUBLE_EQ(posterior, ll);
    for (const auto& [name, content] : outputs())
        EXPECT_EQ(content.find("nan"), std::string::npos) << name;
}

TEST_F(TrackMcmcRun, ThinningMinusOneAlsoWritesSyntheticData)
{
    RunSettings s;
    s.thin = -1;
    s.prior = kPathPrior;
    run(s);
    EXPECT_EQ(GEN_SYNTHETIC, 2);
    EXPECT_TRUE(exists("SyntheticFT0.txt"));
    EXPECT_FALSE(exists("MCMC_run.txt"));
}

// The number of history points at each iteration, seen from the progress hook.
int smallestN = 0, largestN = 0;
int pointCountHook(int)
{
    if (N < smallestN) smallestN = N;
    if (N > largestN) largestN = N;
    return 0;
}

TEST_F(TrackMcmcRun, ConstraintOnlyModeNeverChangesTheNumberOfPoints)
{
    fDialog = pointCountHook;
    RunSettings s;
    s.m = 400;
    smallestN = 1000;
    largestN = -1;
    run(s);
    EXPECT_LT(smallestN, largestN);  // a free run of this length does change it
    smallestN = 1000;
    largestN = -1;
    s.sigtime = -2.0f;  // a negative time scale: only the constraint points move
    run(s);
    EXPECT_EQ(predepflag, 1);
    EXPECT_FLOAT_EQ(sigtime, 2.0f);
    EXPECT_EQ(smallestN, 2);
    EXPECT_EQ(largestN, 2);
}

// Continuing a chain whose restart file is missing or refused must not pass
// off a new chain from the prior as the continued one.
TEST_F(TrackMcmcRun, ARestartWithoutAReadableFileStopsBeforeItsChain)
{
    RunSettings s;
    s.rerun = 1;
    ::testing::internal::CaptureStdout();
    run(s);
    ::testing::internal::GetCapturedStdout();
    const std::string summary = text("CorvaneSummary.txt");
    EXPECT_NE(std::string(RestartFileMessage).find("MTReRun.txt"), std::string::npos) << RestartFileMessage;
    EXPECT_NE(summary.find(RestartFileMessage), std::string::npos);
    EXPECT_EQ(summary.find("CHAIN "), std::string::npos) << "no chain ran";

    run(RunSettings());
    ASSERT_TRUE(exists("MTReRun.txt"));
    std::string restart = text("MTReRun.txt");
    restart.replace(restart.find('\n') + 1, 0, " -1 1e30 1e30 0\n");
    restart.replace(0, restart.find('\n'), std::to_string(std::stoi(restart) + 1));
    std::ofstream(dir + "MTReRun.txt") << restart;
    const size_t firstRun = text("CorvaneSummary.txt").size();
    ::testing::internal::CaptureStdout();
    trackmcmc(0, 1, 6, 12, 2, 2.0f, 5.0f, 1.0f, 10.0f, 1.0f, 0.1f, 0.1f, 0.1f, 1, 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string(RestartFileMessage).find("MTReRun.txt, line 2: the time (Ma) of a history point is 1e+30"),
              std::string::npos)
        << RestartFileMessage;
    const std::string second = text("CorvaneSummary.txt").substr(firstRun);
    EXPECT_NE(second.find(RestartFileMessage), std::string::npos);
    EXPECT_EQ(second.find("CHAIN "), std::string::npos) << "no chain ran";
    EXPECT_TRUE(exists("MTReRun.txt")) << "a refused file stays for inspection";
}

TEST_F(TrackMcmcRun, ARestartContinuesFromTheLastModelAndRemovesItsFile)
{
    RunSettings s;
    run(s);
    ASSERT_TRUE(exists("MTReRun.txt"));
    std::istringstream restart(text("MTReRun.txt"));
    int lastPoint = -1, fixedMark = 0;
    double time0 = 0, temp0 = 0;
    restart >> lastPoint >> fixedMark >> time0 >> temp0;
    ASSERT_GE(lastPoint, 1);
    const size_t firstRun = text("CorvaneSummary.txt").size();

    trackmcmc(0, 1, 6, 12, 2, 2.0f, 5.0f, 1.0f, 10.0f, 1.0f, 0.1f, 0.1f, 0.1f, 1, 0);
    EXPECT_EQ(RERUN, 1);
    const std::string second = text("CorvaneSummary.txt").substr(firstRun);
    char expected[128];
    std::snprintf(expected, sizeof expected, "EEK 0\t%f\t", time0);
    const size_t eek = second.find("EEK 0\t");
    ASSERT_NE(eek, std::string::npos);
    EXPECT_EQ(second.compare(eek, std::strlen(expected), expected), 0) << second.substr(eek, 80);
    char point[64];
    std::snprintf(point, sizeof point, "\t%f\t", temp0);
    EXPECT_NE(second.substr(eek, second.find('\n', eek) - eek).find(point), std::string::npos);
    EXPECT_TRUE(exists("MTReRun.txt"));        // written again at the end of the run
}

// At the start of every iteration the chain's log prior is that of the
// model it holds, from the first iteration on: the posterior of the chain
// records (likelihood plus log prior) and the maximum-posterior store read it.
int priorMismatches = 0, firstPriorMismatch = 0;
int priorWatchingHook(int i)
{
    double current = ProposalLogPrior();
    if (!std::isfinite(current)) current = 0.0;
    if (std::fabs(logpost - current) > 1e-9 * std::fabs(current)) {
        if (priorMismatches++ == 0) firstPriorMismatch = i;
    }
    return 0;
}

TEST_F(TrackMcmcRun, ChainLogPriorIsThatOfItsModelFromTheFirstIteration)
{
    struct Case {
        const char* name;
        int burn, m, thin, rerun;
    } cases[] = {
        {"new run", 6, 60, 2, 0},
        {"restart from the last model", 0, 60, 1, 1},
        {"restart from the maximum-likelihood model", 0, 60, 1, 2},
    };
    RunSettings s;
    run(s);
    for (const Case& c : cases) {
        ASSERT_TRUE(exists("MTReRun.txt")) << c.name;
        priorMismatches = firstPriorMismatch = 0;
        fDialog = priorWatchingHook;
        trackmcmc(0, c.rerun, c.burn, c.m, c.thin, 2.0f, 5.0f, 1.0f, 10.0f, 1.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        fDialog = nullptr;
        EXPECT_EQ(RERUN, c.rerun) << c.name;
        EXPECT_EQ(priorMismatches, 0) << c.name << ": first at iteration " << firstPriorMismatch;
    }
}

TEST_F(TrackMcmcRun, AnUnreadablePriorEndsTheRunWithItsFileAndLine)
{
    hookCalls = 0;
    cancelAt = -1;
    fDialog = countingHook;
    RunSettings s;
    s.prior = "3\n120 20 100\n";
    run(s);
    EXPECT_EQ(hookCalls, 0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_NE(text("CorvaneSummary.txt").find("MTdata.txt, line 2: "), std::string::npos);
    EXPECT_FALSE(exists("MCMC_run.txt"));
}

TEST_F(TrackMcmcRun, OneDataSetSamplesNoOffsets)
{
    fDialog = watchingHook;
    RunSettings s;
    s.m = 60;
    s.sigoffset = 8.0f;
    s.offscale = 4.0f;
    run(s);
    EXPECT_EQ(SINGLE, 1);
    EXPECT_FLOAT_EQ(sigoffset, 1.0f);
    EXPECT_FLOAT_EQ(OFFSCALE, 1.0f);
    EXPECT_EQ(offsetMovesSeen, 0);             // no offset move proposed during the chain
    EXPECT_GT(historyMovesSeen, 0);
    for (int k = 0; k <= N; ++k) EXPECT_FLOAT_EQ(offset[k], 0.0f) << k;
}

TEST_F(TrackMcmcRun, BinaryOutputMakesBinarySampleFilesAndATextSummary)
{
    RunSettings s;
    run(s);
    const auto textRun = outputs();
    s.binary = 1;
    run(s);
    const auto binaryRun = outputs();
    EXPECT_EQ(binaryRun.at("CorvaneSummary.txt"), textRun.at("CorvaneSummary.txt"));
    const std::string& predictions = binaryRun.at("Corvane_predictions.txt");
    ASSERT_FALSE(predictions.empty());
    EXPECT_NE(predictions.find('\0'), std::string::npos);  // raw values, not text
    EXPECT_EQ(textRun.at("Corvane_predictions.txt").find('\0'), std::string::npos);
    EXPECT_NE(predictions, textRun.at("Corvane_predictions.txt"));
    // The sample's stratigraphic constraint gives a pre-depositional file
    // that starts with the set count: "1" as text, an int32 1 in binary.
    EXPECT_EQ(textRun.at("Corvane_predep.txt").rfind("1\n", 0), 0u);
    const std::string& predep = binaryRun.at("Corvane_predep.txt");
    ASSERT_GE(predep.size(), 4u);
    int32_t count = 0;
    std::memcpy(&count, predep.data(), 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(binaryRun.at("OldestTrack.txt").find('\0'), std::string::npos);  // stays text
}

// ---- A zoned He grain ---------------------------------------------------------------------

// The zone rows of the grain as read: U 10 and Th 20 ppm within 30 um of its
// 60 um radius, U 40 and Th 80 ppm outside; Sm none.
const char* kInputZones = "3\n0 10 20 0\n30 40 80 0\n60 40 80 0\n";

// A fission-track sample with one zoned apatite grain of the given zone rows,
// and `plainGrains` unzoned grains after it. The zoning line gives the
// sampler's setting: 5 holds the zones fixed, 0 to 4 ask for them to be
// sampled (which needs 4He/3He data, which this sample has not).
std::string zonedSample(const char* zoningLine, const std::string& zones = kInputZones, int plainGrains = 0)
{
    std::string text = "Zoned\n0 0 100\n0 2 2 350 1e6 2000\n105\n0 2 0.1\n1 16.3\n1\n0\n1\n"
                       "50 2\n14 1.4\n1.5 0.15\n10 20\n12 25\n14 30\n13 40\n" +
                       std::to_string(1 + plainGrains) + "\n0\n5 -10 -20 -0 50 2 60 0 0\n" + zones + zoningLine +
                       "\nA 20 0.005 138000 0 2 0\n";
    for (int g = 0; g < plainGrains; g++) text += "5 10 20 0 45 2 60 0 0\nA 20 0.005 138000 0 2 0\n";
    return text;
}

struct ZoningRow {
    double radius, u, th, eU;
};

// The rows of the expected model's "HeZoning" block of the run summary.
std::vector<ZoningRow> expectedZoning(const std::string& summary)
{
    std::vector<ZoningRow> rows;
    const size_t at = summary.find("HeZoning ");
    if (at == std::string::npos) return rows;
    std::istringstream in(summary.substr(at));
    std::string word, line;
    int count = 0;
    in >> word >> count;
    std::getline(in, line);
    for (int k = 0; k < count && std::getline(in, line); k++) {
        ZoningRow row{};
        double uSpread = 0, thSpread = 0, sm = 0, smSpread = 0;
        std::string label;
        std::istringstream fields(line);
        fields >> row.radius >> row.u >> uSpread >> row.th >> thSpread >> sm >> smSpread >> label >> row.eU;
        rows.push_back(row);
    }
    return rows;
}

// The expected model's zoning table gives the grain's profile on the
// model's radial grid (51 nodes, 0 to 60 um): held fixed, as without
// 4He/3He data whatever the setting, exactly the zones (10/20 ppm inside
// 30 um, 40/80 outside, eU = U + 0.235 Th), so the volume average over the
// grid is that of the zones, by hand (30^3 x 10 + (60^3 - 30^3) x 40) / 60^3
// = 36.25 ppm U and 72.5 ppm Th, up to the grid's trapezoid rule.
TEST_F(TrackMcmcRun, ExpectedModelsZoningTableHoldsTheGrainsProfile)
{
    struct Case {
        const char* name;
        const char* zoningLine;
    };
    const Case cases[] = {{"zones held fixed", "5 3 3"}, {"sampling asked without 4He/3He data", "1 3 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSettings s;
        char pattern[] = "/tmp/corvane_zoned_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s.sample = std::string(pattern) + "/zoned.txt";
        std::ofstream(s.sample) << zonedSample(c.zoningLine);
        run(s);
        fs::remove_all(pattern);
        const std::vector<ZoningRow> rows = expectedZoning(text("CorvaneSummary.txt"));
        ASSERT_EQ(rows.size(), 51u);
        EXPECT_DOUBLE_EQ(rows.back().radius, 60.0);
        double volume = 0, u = 0, th = 0;
        for (size_t k = 0; k < rows.size(); k++) {
            const ZoningRow& r = rows[k];
            EXPECT_NEAR(r.eU, r.u + 0.235 * r.th, 1e-5) << "row " << k;
            // Each node away from the zones' boundary has its zone's values.
            if (std::fabs(r.radius - 30.0) > 1.0) {
                const bool inner = r.radius < 30.0;
                EXPECT_NEAR(r.u, inner ? 10.0 : 40.0, 1e-6) << "row " << k << " at " << r.radius << " um";
                EXPECT_NEAR(r.th, inner ? 20.0 : 80.0, 1e-6) << "row " << k;
            }
            const double w = (k == 0 || k + 1 == rows.size() ? 0.5 : 1.0) * 3.0 * r.radius * r.radius;
            volume += w;
            u += w * r.u;
            th += w * r.th;
        }
        EXPECT_NEAR(u / volume, 36.25, 0.5);
        EXPECT_NEAR(th / volume, 72.5, 1.0);
    }
}

// A best model as the run summary reports it: the chain's log-likelihood of
// the header, the path, and the set's block re-run from them (its
// log-likelihood, predicted He ages and zone rows).
struct BestModel {
    double headerLL = NAN, blockLL = NAN;
    std::vector<std::pair<double, double>> path;  // time (Ma), temperature (C)
    std::vector<double> heAges;
    std::string zones;  // the block's zone rows in the sample file's form
};

double valueAfter(const std::string& line, const char* label)
{
    const size_t at = line.find(label);
    return at == std::string::npos ? NAN : std::atof(line.c_str() + at + std::strlen(label));
}

BestModel bestModel(const std::string& summary, const std::string& title)
{
    BestModel m;
    const size_t at = summary.find(title + "\nLL = ");
    if (at == std::string::npos) return m;
    std::istringstream in(summary.substr(at + title.size() + 1));
    std::string line;
    std::getline(in, line);
    m.headerLL = valueAfter(line, "LL = ");
    int points = 0;
    in >> points;
    for (int k = 0; k < points; k++) {
        int index = 0;
        double t = 0, T = 0, off = 0;
        in >> index >> t >> T >> off;
        m.path.emplace_back(t, T);
    }
    while (std::getline(in, line) && m.zones.empty()) {
        // The model's own block, not those of the models after it.
        if (line.rfind("Sample ID 0 ", 0) == 0 && std::isnan(m.blockLL)) m.blockLL = valueAfter(line, "LL = ");
        if (line.rfind("HeR = ", 0) == 0) m.heAges.push_back(valueAfter(line, "Pred Age = "));
        if (line.rfind("Zoning ", 0) != 0) continue;
        const int rows = std::atoi(line.c_str() + 7);
        std::ostringstream zones;
        zones << rows << "\n";
        for (int k = 0; k < std::abs(rows); k++) {
            double r = 0, u = 0, th = 0, sm = 0;
            in >> r >> u >> th >> sm;
            std::getline(in, line);
            zones << r << " " << u << " " << th << " " << sm << "\n";
        }
        m.zones = zones.str();
    }
    return m;
}

// The sample with its kinetic value held (no uncertainty), so that a state
// is the path and the zones alone.
std::string withHeldKinetics(std::string sample)
{
    const size_t at = sample.find("\n0 2 0.1\n");
    if (at != std::string::npos) sample.replace(at, 9, "\n0 2 0\n");
    return sample;
}

std::string pathPrior(const std::vector<std::pair<double, double>>& path)
{
    std::ostringstream prior;
    prior.precision(9);
    prior << path.size() << "\n";
    for (const auto& p : path) prior << p.first << " " << p.second << "\n";
    return prior.str();
}

// Writes a sample of the zoned grain and the plain grain with the given zone
// rows, with the 4He/3He companion file beside it when asked. The companion's
// error scale is not marked for resampling: a forward run takes it as read,
// so only then does a forward run of a best model's path and zones score it.
void writeZonedSample(const std::string& path, const std::string& zones, bool stepHeated)
{
    std::ofstream(path) << withHeldKinetics(zonedSample("0 3 3", zones, 1));
    if (!stepHeated) return;
    std::string he43 = readFile(std::string(TEST_DATA_DIR) + "/he43/Rock43.txt");
    const std::string marked = "62.5\t1.5\t0.5\t20\t1\n";
    ASSERT_NE(he43.find(marked), std::string::npos);
    he43.replace(he43.find(marked), marked.size(), "62.5\t1.5\t0.5\t20\t0\n");
    std::ofstream(path.substr(0, path.size() - 4) + "43.txt") << he43;
}

int zoningStepsProposed()
{
    int proposed = 0;
    for (const auto& row : zoneCount) proposed += row[0];
    return proposed;
}

// A zoned grain asked to be sampled (with a plain grain beside it, as in a
// window run): without 4He/3He data it keeps its zones as read and no zoning
// move is proposed; with them its zones are sampled. Either way each best
// model the summary reports is a state the chain held: its block, scored in
// the summary, gives the chain's log-likelihood, and a forward run of its own
// path and zones gives the block's log-likelihood and He ages (to the
// rounding of the zones the block prints, 0.01 um and 0.01 ppm).
TEST_F(TrackMcmcRun, ZonedGrainReportsStatesTheChainHeld)
{
    struct Case {
        const char* name;
        bool stepHeated;
        int burn, m;
        double tolerance;
    };
    const Case cases[] = {{"no 4He/3He data", false, 20, 40, 1e-4}, {"4He/3He data", true, 2, 3, 2e-3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char pattern[] = "/tmp/corvane_zoned_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string samples = pattern;
        RunSettings chain;
        chain.burn = c.burn;
        chain.m = c.m;
        chain.sample = samples + "/zoned.txt";
        writeZonedSample(chain.sample, kInputZones, c.stepHeated);
        run(chain);
        const std::string summary = text("CorvaneSummary.txt");
        if (c.stepHeated) {
            EXPECT_GT(zoningStepsProposed(), 0);
        } else {
            EXPECT_EQ(zoningStepsProposed(), 0) << "the zoning move is never proposed";
            EXPECT_EQ(summary.find("He Zoning Move"), std::string::npos);
        }

        for (const char* title : {"Max Like", "Max Post"}) {
            SCOPED_TRACE(title);
            const BestModel reported = bestModel(summary, title);
            ASSERT_GE(reported.path.size(), 2u);
            ASSERT_EQ(reported.heAges.size(), 2u);
            if (!c.stepHeated) EXPECT_EQ(reported.zones, "3\n0 10 20 0\n30 40 80 0\n60 40 80 0\n") << "as read";
            EXPECT_NEAR(reported.blockLL, reported.headerLL, 1e-5);

            RunSettings forward;
            forward.burn = 0;
            forward.m = 1;
            forward.thin = 5;
            const std::string prior = pathPrior(reported.path);
            forward.prior = prior.c_str();
            forward.sample = samples + "/rerun.txt";
            writeZonedSample(forward.sample, reported.zones, c.stepHeated);
            run(forward);
            const BestModel rerun = bestModel(text("CorvaneSummary.txt"), "Max Like");
            ASSERT_EQ(rerun.heAges.size(), 2u);
            EXPECT_NEAR(rerun.blockLL, reported.blockLL, c.tolerance);
            for (size_t a = 0; a < 2; a++)
                EXPECT_NEAR(rerun.heAges[a], reported.heAges[a], c.tolerance) << "grain " << a;
        }
        fs::remove_all(samples);
    }
}

}  // namespace

namespace {

// The first number after `label` in the first line of `text` that holds it.
double numberAfter(const std::string& text, const char* label)
{
    const size_t at = text.find(label);
    return at == std::string::npos ? NAN : std::atof(text.c_str() + at + std::strlen(label));
}

// Writes a small fission-track sample without constraints and with its
// kinetic value held, so that a state is the path and the luminescence draw,
// with its two luminescence analyses beside it.
// A present-day line (temperature and error) may be given as its one constraint.
std::string writeLuminescenceSample(const std::string& folder, const char* name, const char* presentDay = nullptr)
{
    const std::string path = folder + "/" + name + ".txt";
    const std::string constraints = presentDay ? std::string(presentDay) + "\n" : std::string();
    std::ofstream(path) << "Lum\n0 0 100\n" << (presentDay ? 1 : 0) << " 2 2 350 1e6 2000\n105\n0 2 0\n1 16.3\n1\n0\n1\n"
                        << constraints << "50 2\n14 1.4\n1.5 0.15\n10 20\n12 25\n14 30\n13 40\n0\n";
    fs::copy_file(std::string(TEST_DATA_DIR) + "/set_up/companion_OS.txt", folder + "/" + name + "OS.txt",
                  fs::copy_options::overwrite_existing);
    return path;
}

// A folder of its own for a test's luminescence samples; empty when none
// could be made.
std::string luminescenceFolder()
{
    char pattern[] = "/tmp/corvane_osl_XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) : std::string();
}

// A short inversion of the luminescence sample written into folder.
RunSettings luminescenceChain(const std::string& folder)
{
    RunSettings chain;
    chain.burn = 20;
    chain.m = 60;
    chain.sample = writeLuminescenceSample(folder, "lum");
    return chain;
}

// A forward run of the history in prior (kept alive by the caller) on a
// copy of the luminescence sample.
RunSettings forwardRun(const std::string& prior, const std::string& folder)
{
    RunSettings forward;
    forward.burn = 0;
    forward.m = 1;
    forward.thin = 5;
    forward.prior = prior.c_str();
    forward.sample = writeLuminescenceSample(folder, "rerun");
    return forward;
}

}  // namespace

// A forward run of a best model evaluates the history it is given: where the
// sample fixes its present-day temperature (a negative error), the chain
// samples it within the sample's range and the best model's present-day point
// holds the value that scored it, which the forward run keeps; where the
// prior's present-day box gives it, the history holds it as well. Either way
// both best models repeat their headers' log-likelihoods from the kept draws.
TEST_F(TrackMcmcRun, LuminescenceBestModelsRepeatWhereverThePresentDayTemperatureComesFrom)
{
    struct Case {
        const char* name;
        const char* presentDay;
    };
    for (const Case& c : {Case{"fixed by the sample", "15 -1"}, Case{"given by the prior", "15 1"}}) {
        SCOPED_TRACE(c.name);
        const std::string samples = luminescenceFolder();
        ASSERT_FALSE(samples.empty());
        RunSettings chain = luminescenceChain(samples);
        chain.sample = writeLuminescenceSample(samples, "lum", c.presentDay);
        run(chain);
        ASSERT_EQ(NumberOSL[0], 2);
        const std::string kept = text("OSLDraws.txt");
        const std::string summary = text("CorvaneSummary.txt");
        bool presentDayMoved = false;
        for (const char* title : {"Max Like", "Max Post"}) {
            SCOPED_TRACE(title);
            const BestModel reported = bestModel(summary, title);
            ASSERT_GE(reported.path.size(), 2u);
            presentDayMoved = presentDayMoved || std::fabs(reported.path.back().second - 15.0) > 1e-3;
            const std::string prior = pathPrior(reported.path);
            RunSettings forward = forwardRun(prior, samples);
            forward.sample = writeLuminescenceSample(samples, "rerun", c.presentDay);
            forward.oslDraws = kept;
            run(forward);
            EXPECT_EQ(std::string(ForwardLuminescenceNote).find("Luminescence kinetics: the draws that scored"), 0u)
                << ForwardLuminescenceNote;
            const BestModel rerun = bestModel(text("CorvaneSummary.txt"), "Max Like");
            ASSERT_FALSE(rerun.path.empty());
            EXPECT_NEAR(rerun.path.back().second, reported.path.back().second, 1e-5) << "the present day as given";
            EXPECT_NEAR(rerun.blockLL, reported.headerLL, 1e-3);
        }
        EXPECT_TRUE(presentDayMoved) << "the best models end away from the range's centre";
        fs::remove_all(samples);
    }
}

// The seven luminescence kinetic parameters are drawn afresh at every
// evaluation, so each state of the chain is scored with a draw of its own:
// the best models the summary reports are re-run with the draw that scored
// them (their block gives the header's log-likelihood), a forward run of the
// maximum-likelihood path with that draw gives it again, and the deviance's
// pD, taken at the posterior means, is not negative.
TEST_F(TrackMcmcRun, LuminescenceBestModelsAreScoredWithTheDrawThatChoseThem)
{
    const std::string samples = luminescenceFolder();
    ASSERT_FALSE(samples.empty());
    run(luminescenceChain(samples));
    ASSERT_EQ(NumberOSL[0], 2);
    const std::string summary = text("CorvaneSummary.txt");
    const OslDraws heldML = OSLDrawsML[0];

    for (const char* title : {"Max Like", "Max Post"}) {
        SCOPED_TRACE(title);
        const BestModel reported = bestModel(summary, title);
        ASSERT_GE(reported.path.size(), 2u);
        EXPECT_NEAR(reported.blockLL, reported.headerLL, 1e-4);
    }
    const double pD = numberAfter(summary, "pD = ");
    EXPECT_GE(pD, 0.0) << summary.substr(summary.find("Deviance"), 80);

    const BestModel ml = bestModel(summary, "Max Like");
    const std::string prior = pathPrior(ml.path);
    const RunSettings forward = forwardRun(prior, samples);
    HoldLuminescenceDraws(0, &heldML);
    run(forward);
    ReleaseLuminescenceDraws();
    EXPECT_NEAR(bestModel(text("CorvaneSummary.txt"), "Max Like").blockLL, ml.blockLL, 1e-3);
    fs::remove_all(samples);
}

namespace {

struct Moments {
    double mean = 0, spread = 0;
};

Moments momentsOf(const std::vector<double>& values)
{
    Moments m;
    if (values.empty()) return m;
    for (double v : values) m.mean += v;
    m.mean /= values.size();
    for (double v : values) m.spread += (v - m.mean) * (v - m.mean);
    m.spread = std::sqrt(m.spread / values.size());
    return m;
}

std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

// The luminescence log gives each analysis its own prediction on every kept
// sample's line and its own mean and spread in the end-of-run block, and the
// kinetic parameters' spreads are those of this run's kept samples: a second
// run in the same process does not start from the first run's sums.
TEST_F(TrackMcmcRun, LuminescenceLogGivesEachAnalysisItsOwnPredictionAndMean)
{
    const std::string samples = luminescenceFolder();
    ASSERT_FALSE(samples.empty());
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "first run" : "second run");
        RunSettings chain;
        chain.burn = 10;
        chain.m = 40;
        chain.sample = writeLuminescenceSample(samples, "lum");
        run(chain);
        ASSERT_EQ(NumberOSL[0], 2);
        std::istringstream log(text("OSLSummary.txt"));
        std::vector<double> predicted[2], kinetics[NOSLPAR + 1];
        bool analysesDiffer = false;
        std::vector<std::string> mean;
        for (std::string line; std::getline(log, line);) {
            const std::vector<std::string> w = wordsOf(line);
            if (!w.empty() && w[0] == "MEAN") {
                mean.push_back(line);
                for (int k = 0; k < 3 && std::getline(log, line); k++) mean.push_back(line);
                continue;
            }
            if (w.size() != 15 || (w.back() != "Acc" && w.back() != "Rej")) continue;
            ASSERT_EQ(w[2], "2");
            for (int a = 0; a < 2; a++) predicted[a].push_back(std::atof(w[3 + a].c_str()));
            analysesDiffer = analysesDiffer || w[3] != w[4];
            for (int p = 1; p <= NOSLPAR; p++) kinetics[p].push_back(std::atof(w[5 + p].c_str()));
        }
        ASSERT_GT(predicted[0].size(), 10u);
        EXPECT_TRUE(analysesDiffer) << "each analysis is scored with a draw of its own";
        ASSERT_EQ(mean.size(), 4u);
        for (int a = 0; a < 2; a++) {
            const std::vector<std::string> w = wordsOf(mean[1 + a]);
            ASSERT_EQ(w.size(), 4u);
            const Moments m = momentsOf(predicted[a]);
            EXPECT_NEAR(std::atof(w[2].c_str()), m.mean, 2e-6 + 1e-5 * std::fabs(m.mean)) << "analysis " << a + 1;
            EXPECT_NEAR(std::atof(w[3].c_str()), m.spread, 2e-6 + 1e-4 * m.spread) << "analysis " << a + 1;
        }
        const std::vector<std::string> k = wordsOf(mean[3]);
        ASSERT_EQ(k.size(), 2u * NOSLPAR);
        for (int p = 1; p <= NOSLPAR; p++) {
            const Moments m = momentsOf(kinetics[p]);
            EXPECT_NEAR(std::atof(k[2 * (p - 1)].c_str()), m.mean, 2e-6 + 1e-4 * std::fabs(m.mean)) << "parameter " << p;
            EXPECT_NEAR(std::atof(k[2 * p - 1].c_str()), m.spread, 2e-6 + 1e-3 * m.spread + 1e-5 * std::fabs(m.mean))
                << "parameter " << p;
        }
    }
    fs::remove_all(samples);
}

// The MEAN line of the luminescence log gives the misfit of the kept samples
// on average, as its prediction lines do, not the last misfit a model scored.
TEST_F(TrackMcmcRun, LuminescenceLogMeanLineGivesTheMeanMisfit)
{
    const std::string samples = luminescenceFolder();
    ASSERT_FALSE(samples.empty());
    RunSettings chain = luminescenceChain(samples);
    chain.burn = 10;
    chain.m = 200;
    run(chain);
    std::istringstream log(text("OSLSummary.txt"));
    std::vector<double> misfits;
    std::string meanLine;
    for (std::string line; std::getline(log, line);) {
        const std::vector<std::string> w = wordsOf(line);
        if (!w.empty() && w[0] == "MEAN") meanLine = line;
        if (w.size() == 15 && (w.back() == "Acc" || w.back() == "Rej")) misfits.push_back(std::atof(w[13].c_str()));
    }
    const std::vector<std::string> head = wordsOf(meanLine);
    ASSERT_EQ(head.size(), 5u) << meanLine;
    const Moments misfit = momentsOf(misfits);
    ASSERT_GT(misfit.spread, 1e-3) << "the kept states differ in their misfit";
    EXPECT_NEAR(std::atof(head[4].c_str()), misfit.mean, 1e-5 * (1.0 + std::fabs(misfit.mean))) << meanLine;
    fs::remove_all(samples);
}

// The draws that scored the best models are kept with the run: a forward run
// of a best model's history given them reproduces the log-likelihood its
// header reports; a forward run of another history, or without them, draws
// its kinetics afresh and says so, with how far the likelihood moves.
TEST_F(TrackMcmcRun, LuminescenceBestModelsRepeatFromTheRunsKeptDraws)
{
    const std::string samples = luminescenceFolder();
    ASSERT_FALSE(samples.empty());
    run(luminescenceChain(samples));
    ASSERT_TRUE(exists("OSLDraws.txt"));
    const std::string kept = text("OSLDraws.txt");
    const std::string summary = text("CorvaneSummary.txt");

    auto forwardOf = [&](const std::vector<std::pair<double, double>>& path, const std::string& draws) {
        const std::string prior = pathPrior(path);
        RunSettings forward = forwardRun(prior, samples);
        forward.oslDraws = draws;
        run(forward);
        return bestModel(text("CorvaneSummary.txt"), "Max Like").blockLL;
    };
    for (const char* title : {"Max Like", "Max Post"}) {
        SCOPED_TRACE(title);
        const BestModel reported = bestModel(summary, title);
        ASSERT_GE(reported.path.size(), 2u);
        EXPECT_NEAR(forwardOf(reported.path, kept), reported.headerLL, 1e-3);
        EXPECT_EQ(std::string(ForwardLuminescenceNote).find("Luminescence kinetics: the draws that scored"), 0u)
            << ForwardLuminescenceNote;
    }
    const BestModel ml = bestModel(summary, "Max Like");
    std::vector<std::pair<double, double>> other = ml.path;
    other[0].second += 5.0;
    for (const std::string& draws : {kept, std::string()}) {
        SCOPED_TRACE(draws.empty() ? "without the kept draws" : "another history");
        forwardOf(draws.empty() ? ml.path : other, draws);
        const std::string note = ForwardLuminescenceNote;
        EXPECT_NE(note.find("drawn afresh"), std::string::npos) << note;
        EXPECT_NE(note.find("over 20 draws"), std::string::npos) << note;
    }
    fs::remove_all(samples);
}

// ---- Each He analysis varies what it asks for ----------------------------------------------

namespace {

// One He analysis of a test sample.
struct HeGrain {
    bool marked;  // "Resample He age with MCMC": a minus sign before its age
    int code;     // damage code: 2 Flowers; -4 G2015 with Eb sampled within 20-40 kJ/mol
    double eU;    // eU variation asked for (%), 0 none
    bool errorMarked = false;  // "Resample He error": a minus sign before its error
    double ebLo = 20, ebHi = 40;  // the range of a sampled Eb (kJ/mol)
};

// A sample of two counted grains and two lengths with the given He analyses:
// spheres of 60 um, 20 ppm U, 30 Th, 50 Sm, observed 60 +- 3 Ma; a G2015
// analysis has the G2015 dialog's values (Eb 30 kJ/mol).
std::string heSample(const std::vector<HeGrain>& grains, const std::string& vitrinite = "")
{
    std::ostringstream t;
    t << "HeVary\n0 0 100\n0 2 2 350 1e6 2000\n105\n0 2 0\n1 16.3\n1\n0\n1\n"
         "50 2\n14 1.4\n1.5 0.15\n10 20\n12 25\n14 30\n13 40\n"
      << grains.size() << "\n7\n";
    for (const HeGrain& g : grains) {
        const bool g2015 = std::abs(g.code) >= 4;
        t << "0 20 30 50 " << (g.marked ? "-60" : "60") << (g.errorMarked ? " -3" : " 3") << " 60 0 0\n"
          << "A 20 " << (g2015 ? "3e-07 100000 " : "0.005 138000 ") << g.code << " 2 " << g.eU << "\n";
        if (g2015) t << "2.4e-07 30 13 0.225 -5451";
        if (g2015 && g.code < 0) t << " " << g.ebLo << " " << g.ebHi;
        if (g2015) t << "\n";
    }
    if (!vitrinite.empty()) t << "1\n" << vitrinite;
    return t.str();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text hierarchical file of a one-sample run: per analysis the value of
// each record, and the analysis's code in the end-of-run block.
struct HierarchicalValues {
    std::vector<std::vector<double>> values;
    std::vector<int> flags;
};

HierarchicalValues hierarchicalValues(const std::string& text, int analyses)
{
    HierarchicalValues h;
    h.values.resize(analyses);
    const std::vector<std::string> lines = linesOf(text);
    size_t k = 0;
    for (; k < lines.size() && lines[k].rfind("HIERACHICAL", 0) != 0; k++) {
        if (lines[k].empty() || lines[k][0] != ' ') continue;  // a record's line begins with a blank
        const std::vector<std::string> w = wordsOf(lines[k]);
        for (int a = 0; a < analyses; a++) h.values[a].push_back(std::atof(w.at(a == 0 ? 7 : 9 + 2 * a).c_str()));
    }
    // "HIERACHICAL", "Sample 0", the fission-track line, "0 <count>", then the analyses.
    for (size_t at = k + 4; at < lines.size() && static_cast<int>(h.flags.size()) < analyses; at++) {
        const std::vector<std::string> w = wordsOf(lines[at]);
        if (w.size() == 6) h.flags.push_back(std::atoi(w[1].c_str()));
    }
    return h;
}

// Per analysis, the age in use of each prediction record (one sample).
std::vector<std::vector<double>> agesInUse(const std::string& text, int analyses)
{
    std::vector<std::vector<double>> ages(analyses);
    bool records = false;
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("N\tIter", 0) == 0) {
            records = true;
            continue;
        }
        if (!records) continue;
        const std::vector<std::string> w = wordsOf(line);
        for (int a = 0; a < analyses; a++) ages[a].push_back(std::atof(w.at(12 + 4 * a + 3).c_str()));
    }
    return ages;
}

// The first analysis lines ("HeR = ...") of the maximum-likelihood model.
std::vector<std::string> bestModelHeLines(const std::string& summary, int analyses)
{
    std::vector<std::string> found;
    const size_t at = summary.find("Max Like\nLL = ");
    if (at == std::string::npos) return found;
    for (const std::string& line : linesOf(summary.substr(at)))
        if (line.rfind("HeR = ", 0) == 0 && static_cast<int>(found.size()) < analyses) found.push_back(line);
    return found;
}

double lowest(const std::vector<double>& v) { return v.empty() ? NAN : *std::min_element(v.begin(), v.end()); }
double highest(const std::vector<double>& v) { return v.empty() ? NAN : *std::max_element(v.begin(), v.end()); }

}  // namespace

// Every analysis varies what its own boxes ask, whatever the others vary: in
// one sample, an eU-varying grain beside a G2015 grain with Eb sampled, or
// beside a grain with its age resampled; a grain that asks for an eU
// variation without being marked for resampling is run as read, and the
// files say so. The records, the end-of-run codes, the predictions and the
// best model's lines all give the value the model ran.
TEST_F(TrackMcmcRun, EachHeAnalysisVariesWhatItAsksFor)
{
    enum Varies { NOTHING = 0, AGE = 1, EU = 3, EB = 4 };
    struct Case {
        const char* name;
        std::vector<HeGrain> grains;
        std::vector<int> varies;
    };
    const Case cases[] = {
        {"eU beside Eb", {{true, 2, 10}, {true, -4, 0}}, {EU, EB}},
        {"eU beside the age", {{true, 2, 10}, {true, 2, 0}}, {EU, AGE}},
        {"eU without the age box", {{false, 2, 10}, {true, 2, 5}}, {NOTHING, EU}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runSampleText(heSample(c.grains));
        const int n = static_cast<int>(c.grains.size());
        const HierarchicalValues h = hierarchicalValues(text("Corvane_Hierachical.txt"), n);
        const std::vector<std::vector<double>> ages = agesInUse(text("Corvane_predictions.txt"), n);
        const std::vector<std::string> best = bestModelHeLines(text("CorvaneSummary.txt"), n);
        EXPECT_EQ(h.flags, c.varies) << "the end-of-run code of each analysis";
        ASSERT_EQ(best.size(), c.grains.size());
        for (int a = 0; a < n; a++) {
            SCOPED_TRACE("analysis " + std::to_string(a));
            const std::vector<double>& v = h.values[a];
            ASSERT_EQ(v.size(), 100u);
            const bool eU = c.varies[a] == EU, eb = c.varies[a] == EB;
            if (eU) {
                EXPECT_GE(lowest(v), -c.grains[a].eU);
                EXPECT_LE(highest(v), c.grains[a].eU);
            } else if (eb) {
                EXPECT_GE(lowest(v), 20000.0);
                EXPECT_LE(highest(v), 40000.0);
            } else {
                EXPECT_EQ(lowest(v), 1.0) << "not varied: its error scale";
                EXPECT_EQ(highest(v), 1.0);
            }
            if (eU || eb) EXPECT_LT(lowest(v), highest(v)) << "the chain moved it";
            if (c.varies[a] == AGE) {
                EXPECT_LT(lowest(ages[a]), highest(ages[a])) << "its age moves";
                EXPECT_GE(lowest(ages[a]), 60.0 - 9.0);
                EXPECT_LE(highest(ages[a]), 60.0 + 9.0);
            } else {
                EXPECT_EQ(lowest(ages[a]), 60.0);
                EXPECT_EQ(highest(ages[a]), 60.0);
            }
            const char* label = eU ? "eU Scaling = " : eb ? "Eb = " : "Error Scaling = ";
            EXPECT_NE(best[a].find(label), std::string::npos) << best[a];
            const double shown = valueAfter(best[a], label);
            EXPECT_TRUE(eb ? shown >= 20000.0 && shown <= 40000.0 : eU ? std::fabs(shown) <= 10.0 : shown == 1.0)
                << best[a];
        }
        // The He moves are taken at a rate of their own, not frozen.
        EXPECT_GT(iaccept[7], icount[7] / 4) << iaccept[7] << " of " << icount[7];
    }
}

// A G2015 grain whose Eb is sampled predicts, on one history, the same age
// beside a grain that varies its eU as on its own: each is modelled with its
// own Eb and eU, the G2015 grain at its Eb as read (30 kJ/mol).
TEST_F(TrackMcmcRun, AG2015GrainPredictsTheSameAgeBesideAnEUVaryingGrain)
{
    char pattern[] = "/tmp/corvane_hevary_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    auto predicted = [&](const std::vector<HeGrain>& grains) {
        RunSettings s;
        s.burn = 0;
        s.m = 1;
        s.thin = 5;
        s.prior = kPathPrior;
        s.sample = folder + "/he.txt";
        std::ofstream(s.sample) << heSample(grains);
        run(s);
        const std::vector<std::string> lines = bestModelHeLines(text("CorvaneSummary.txt"), grains.size());
        return lines.empty() ? NAN : valueAfter(lines.back(), "Pred Age = ");
    };
    const HeGrain g2015{true, -4, 0};
    const double alone = predicted({g2015});
    const double beside = predicted({{true, 2, 10}, g2015});
    fs::remove_all(folder);
    ASSERT_TRUE(alone > 1.0 && alone < 120.0) << alone;
    EXPECT_NEAR(beside, alone, 1e-6 * alone);
}

// The chain starts from the state the model scores, so a run repeats
// whatever ran before it (here a run that left its G2015 grain's Eb at a
// posterior mean), and its moves are taken at their own rates.
TEST_F(TrackMcmcRun, AnEUAndEbRunRepeatsWhateverRanBefore)
{
    char pattern[] = "/tmp/corvane_hevary_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    RunSettings mixed;
    mixed.burn = 20;
    mixed.m = 100;
    mixed.sample = folder + "/mixed.txt";
    std::ofstream(mixed.sample) << heSample({{true, 2, 10}, {true, -4, 0}});
    RunSettings other = mixed;
    other.sample = folder + "/other.txt";
    std::ofstream(other.sample) << heSample({{true, 2, 0}, {true, -4, 0}});

    run(mixed);
    const auto first = outputs();
    run(other);
    run(mixed);
    const auto second = outputs();
    fs::remove_all(folder);
    for (const char* name : {"CorvaneSummary.txt", "Corvane_Hierachical.txt", "Corvane_predictions.txt"}) {
        ASSERT_TRUE(first.count(name) && second.count(name)) << name;
        EXPECT_TRUE(first.at(name) == second.at(name))
            << name << " differs from the first run's at " << firstDifference(first.at(name), second.at(name));
    }
    for (int move : {1, 2, 7}) EXPECT_GT(iaccept[move], icount[move] / 4) << "move " << move;
}

namespace {

// The prediction records of a text predictions file, by iteration, each
// without its count of kept samples (which differs between runs of other
// burn-ins).
std::map<int, std::vector<std::string>> predictionRecords(const std::string& text)
{
    std::map<int, std::vector<std::string>> records;
    bool inRecords = false;
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("N\tIter", 0) == 0) {
            inRecords = true;
            continue;
        }
        if (!inRecords) continue;
        std::vector<std::string> w = wordsOf(line);
        if (w.size() < 2) continue;
        w.erase(w.begin() + 1);
        records[std::atoi(w[0].c_str())] = w;
    }
    return records;
}

}  // namespace

// A kept record holds the predictions of the model the chain holds at its
// iteration, whatever the burn-in and whatever ran before: a chain without
// burn-in (as a continued run often is) records from its first iteration
// the same values as the same chain with a burn-in records after it.
TEST_F(TrackMcmcRun, EveryKeptRecordHoldsItsOwnIterationsPredictions)
{
    char pattern[] = "/tmp/corvane_records_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    RunSettings chain;
    chain.thin = 1;
    chain.sample = folder + "/he.txt";
    std::ofstream(chain.sample) << heSample({{true, 2, 0}, {false, 2, 0}});
    RunSettings other = chain;
    other.sample = folder + "/other.txt";
    std::string otherSample = heSample({{true, 2, 0}});
    otherSample.replace(otherSample.find("0 20 30 50 -60 3"), 16, "0 80 10 50 -90 5");
    std::ofstream(other.sample) << otherSample;

    RunSettings noBurnIn = chain;
    noBurnIn.burn = 0;
    noBurnIn.m = 30;
    RunSettings burnIn = chain;
    burnIn.burn = 15;
    burnIn.m = 15;

    run(noBurnIn);
    const auto fresh = predictionRecords(text("Corvane_predictions.txt"));
    run(other);
    run(noBurnIn);
    const auto afterOther = predictionRecords(text("Corvane_predictions.txt"));
    run(burnIn);
    const auto afterBurnIn = predictionRecords(text("Corvane_predictions.txt"));
    fs::remove_all(folder);

    ASSERT_EQ(fresh.size(), 30u);
    EXPECT_TRUE(fresh == afterOther) << "the first record: " << testing::PrintToString(fresh.begin()->second)
                                     << " after another run: " << testing::PrintToString(afterOther.begin()->second);
    ASSERT_EQ(afterBurnIn.size(), 15u);
    for (const auto& [iteration, record] : afterBurnIn) {
        SCOPED_TRACE("iteration " + std::to_string(iteration));
        ASSERT_TRUE(fresh.count(iteration));
        EXPECT_EQ(record, fresh.at(iteration));
    }
}

// An analysis marked for age resampling varies its age beside an analysis
// whose error is marked, or beside a vitrinite value whose error is marked;
// each error-marked item varies its own error scale. The end-of-run codes
// say so.
TEST_F(TrackMcmcRun, AnAgeMarkVariesTheAgeBesideAnyErrorMark)
{
    enum Varies { AGE = 1, SCALE = 2 };
    // A calibrating vitrinite value of 0.85 +- 0.05 %Ro, its error marked.
    const std::string vitriniteErrorMarked = "0.85 -0.05\n1\n-1.6 3.7 0 0\n2\n142.256 0.03 3.156e+26\n150 0.97 3.156e+26\n";
    struct Case {
        const char* name;
        std::vector<HeGrain> grains;
        std::string vitrinite;
        std::vector<int> varies;
    };
    const Case cases[] = {
        {"beside an analysis's error mark", {{true, 2, 0}, {false, 2, 0, true}}, "", {AGE, SCALE}},
        {"beside the vitrinite's error mark", {{true, 2, 0}, {true, 2, 0}}, vitriniteErrorMarked, {AGE, AGE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runSampleText(heSample(c.grains, c.vitrinite));
        const int n = static_cast<int>(c.grains.size());
        const HierarchicalValues h = hierarchicalValues(text("Corvane_Hierachical.txt"), n);
        const std::vector<std::vector<double>> ages = agesInUse(text("Corvane_predictions.txt"), n);
        EXPECT_EQ(h.flags, c.varies) << "the end-of-run code of each analysis";
        for (int a = 0; a < n; a++) {
            SCOPED_TRACE("analysis " + std::to_string(a));
            ASSERT_EQ(ages[a].size(), 100u);
            ASSERT_EQ(h.values[a].size(), 100u);
            if (c.varies[a] == AGE) {
                EXPECT_LT(lowest(ages[a]), highest(ages[a])) << "its age moves";
                EXPECT_GE(lowest(ages[a]), 60.0 - 9.0);
                EXPECT_LE(highest(ages[a]), 60.0 + 9.0);
                EXPECT_EQ(lowest(h.values[a]), 1.0) << "its error scale stays";
                EXPECT_EQ(highest(h.values[a]), 1.0);
            } else {
                EXPECT_EQ(lowest(ages[a]), 60.0) << "its age stays as measured";
                EXPECT_EQ(highest(ages[a]), 60.0);
                EXPECT_LT(lowest(h.values[a]), highest(h.values[a])) << "its error scale moves";
            }
        }
    }
}

namespace {

// The carried values of block 1 of a restart file: per analysis line
// "a age value code", by analysis.
std::map<int, std::vector<double>> carriedHeLines(const std::string& restart)
{
    std::map<int, std::vector<double>> lines;
    for (const std::string& line : linesOf(restart)) {
        const std::vector<std::string> w = wordsOf(line);
        if (w.size() != 4 || line[0] == ' ') continue;
        const int a = std::atoi(w[0].c_str());
        if (lines.count(a)) break;  // block 2 begins
        lines[a] = {std::atof(w[1].c_str()), std::atof(w[2].c_str()), std::atof(w[3].c_str())};
    }
    return lines;
}

}  // namespace

// A continued run starts from the sample as it is now: an eU variation or an
// Eb range narrowed since the run it continues keeps the chain within the
// new bounds, a carried value outside them starts from the sample's value
// with a line naming the analysis and both values, and an age mark removed
// leaves the age as measured, said the same way.
TEST_F(TrackMcmcRun, AContinuedRunStartsFromTheSampleAsItIsNow)
{
    std::vector<HeGrain> grains = {{true, 2, 10}, {true, -4, 0}, {true, 2, 0}};
    runSampleText(heSample(grains));
    ASSERT_TRUE(exists("MTReRun.txt"));
    const auto carried = carriedHeLines(text("MTReRun.txt"));
    ASSERT_EQ(carried.size(), 3u);
    const double eU = carried.at(0)[1], eb = carried.at(1)[1] / 1000.0, age = carried.at(2)[0];
    ASSERT_EQ(carried.at(0)[2], 1);
    ASSERT_EQ(carried.at(1)[2], 2);
    ASSERT_GT(std::fabs(eU), 0.02);
    ASSERT_GT(std::fabs(eb - 30.0), 0.5);
    ASSERT_NE(age, 60.0);

    // Narrowed so that the carried values lie outside; the third age no longer marked.
    grains[0].eU = std::floor(std::fabs(eU) / 2.0 * 1000.0) / 1000.0;
    if (eb > 30.0)
        grains[1].ebHi = std::floor((30.0 + eb) / 2.0 * 100.0) / 100.0;
    else
        grains[1].ebLo = std::ceil((30.0 + eb) / 2.0 * 100.0) / 100.0;
    grains[2].marked = false;
    continueFromLastState(heSample(grains), 200);

    const HierarchicalValues h = hierarchicalValues(text("Corvane_Hierachical.txt"), 3);
    const std::vector<std::vector<double>> ages = agesInUse(text("Corvane_predictions.txt"), 3);
    ASSERT_EQ(h.values[0].size(), 100u);
    EXPECT_GE(lowest(h.values[0]), -grains[0].eU);
    EXPECT_LE(highest(h.values[0]), grains[0].eU);
    EXPECT_LT(lowest(h.values[0]), highest(h.values[0])) << "its eU moves";
    EXPECT_GE(lowest(h.values[1]), grains[1].ebLo * 1000.0);
    EXPECT_LE(highest(h.values[1]), grains[1].ebHi * 1000.0);
    EXPECT_LT(lowest(h.values[1]), highest(h.values[1])) << "its Eb moves";
    EXPECT_EQ(lowest(ages[2]), 60.0) << "an age no longer marked stays as measured";
    EXPECT_EQ(highest(ages[2]), 60.0);
    EXPECT_EQ(h.flags, (std::vector<int>{3, 4, 0}));

    const std::string notes = ContinuedRunNotes();
    char expected[3][200];
    std::snprintf(expected[0], sizeof expected[0],
                  "Continued run: now.txt, He analysis 1: the carried eU variation %g %% lies outside the sample's "
                  "present %g to %g %%; the run starts it at 0 %%",
                  eU, -grains[0].eU, grains[0].eU);
    std::snprintf(expected[1], sizeof expected[1],
                  "Continued run: now.txt, He analysis 2: the carried Eb %g kJ/mol lies outside the sample's "
                  "present %g to %g kJ/mol; the run starts it at 30 kJ/mol",
                  static_cast<double>(static_cast<float>(carried.at(1)[1])) / 1000.0, grains[1].ebLo, grains[1].ebHi);
    std::snprintf(expected[2], sizeof expected[2],
                  "Continued run: now.txt, He analysis 3: the sample does not vary its age in use now: the carried "
                  "%g Ma gives way to its 60 Ma",
                  static_cast<double>(static_cast<float>(age)));
    for (const char* line : expected) {
        EXPECT_NE(notes.find(line), std::string::npos) << line << "\nin\n" << notes;
        EXPECT_NE(text("CorvaneSummary.txt").find(line), std::string::npos) << "the run summary says so too";
    }
}

// ---- A continued run keeps the sample's present deposition box ---------------------------------

namespace {

// The chain's deposition values of each record of a one-sample text
// pre-depositional file: deposition time, temperature, pre-depositional time.
std::vector<std::array<double, 3>> depositionRecords(const std::string& text)
{
    std::vector<std::array<double, 3>> records;
    for (const std::string& line : linesOf(text)) {
        std::istringstream in(line);
        std::vector<double> v;
        for (double x; in >> x;) v.push_back(x);
        // iteration, set, then each value as chain and proposal
        if (v.size() == 10) records.push_back({v[2], v[4], v[6]});
    }
    return records;
}

}  // namespace

// A deposition box moved since the run a continued run continues: the
// carried deposition time and temperature outside it start from its centre,
// a carried pre-depositional time younger than its oldest end from that
// end, each with a line naming the sample, the box and both values; the
// chain then stays within the box.
TEST_F(TrackMcmcRun, AContinuedRunStartsFromTheDepositionBoxAsItIsNow)
{
    const std::string sample = readFile(kSample);
    const std::string box = "15 5 20.0 20.0\n";
    ASSERT_NE(sample.find(box), std::string::npos);
    runSampleText(sample);
    ASSERT_TRUE(exists("MTReRun.txt"));
    const std::vector<std::string> restart = linesOf(text("MTReRun.txt"));
    const size_t points = static_cast<size_t>(std::atoi(restart.at(0).c_str())) + 1;
    ASSERT_EQ(restart.at(points + 1), "1") << "the chain carries its deposition values";
    std::istringstream carriedLine(restart.at(points + 2));
    double temperature = 0, time = 0, predep = 0;
    carriedLine >> temperature >> time >> predep;
    ASSERT_TRUE(carriedLine) << restart.at(points + 2);

    // A box wholly older than the carried pre-depositional time and warmer
    // than the carried deposition temperature.
    const int timeCentre = static_cast<int>(std::ceil(predep)) + 6;
    const int tempCentre = static_cast<int>(std::ceil(temperature)) + 30;
    std::string now = sample;
    now.replace(now.find(box), box.size(),
                std::to_string(timeCentre) + " 2 " + std::to_string(tempCentre) + " 5\n");
    continueFromLastState(now, 100);

    const auto records = depositionRecords(text("Corvane_predep.txt"));
    ASSERT_EQ(records.size(), 50u);
    for (const auto& r : records) {
        EXPECT_GE(r[0], timeCentre - 2.0);
        EXPECT_LE(r[0], timeCentre + 2.0);
        EXPECT_GE(r[1], tempCentre - 5.0);
        EXPECT_LE(r[1], tempCentre + 5.0);
        EXPECT_GE(r[2], timeCentre + 2.0) << "the pre-depositional time lies before the deposition";
    }

    const auto asRead = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    char expected[3][220];
    std::snprintf(expected[0], sizeof expected[0],
                  "Continued run: now.txt, deposition box: the carried deposition time %g Ma lies outside the "
                  "sample's present %d to %d Ma; the run starts it at %d Ma",
                  asRead(time), timeCentre - 2, timeCentre + 2, timeCentre);
    std::snprintf(expected[1], sizeof expected[1],
                  "Continued run: now.txt, deposition box: the carried deposition temperature %g C lies outside the "
                  "sample's present %d to %d C; the run starts it at %d C",
                  asRead(temperature), tempCentre - 5, tempCentre + 5, tempCentre);
    std::snprintf(expected[2], sizeof expected[2],
                  "Continued run: now.txt, deposition box: the carried pre-depositional time %g Ma lies outside the "
                  "sample's present %d to ",
                  asRead(predep), timeCentre + 2);
    const std::string notes = ContinuedRunNotes();
    for (const char* line : expected) {
        EXPECT_NE(notes.find(line), std::string::npos) << line << "\nin\n" << notes;
        EXPECT_NE(text("CorvaneSummary.txt").find(line), std::string::npos) << "the run summary says so too";
    }
    char start[80];
    std::snprintf(start, sizeof start, "; the run starts it at %d Ma\n", timeCentre + 2);
    EXPECT_NE(notes.find(start, notes.find(expected[2])), std::string::npos) << notes;
}

// ---- The 4He/3He error scale follows its own mark ------------------------------------------------

namespace {

// The 4He/3He error scale of each record of a one-set, one-analysis text
// hierarchical file (the value after the -1 that follows analysis 0).
std::vector<double> he43Scales(const std::string& text)
{
    std::vector<double> scales;
    for (const std::string& line : linesOf(text)) {
        std::istringstream in(line);
        std::vector<std::string> f;
        for (std::string w; in >> w;) f.push_back(w);
        if (f.size() == 11 && f[8] == "-1") scales.push_back(std::atof(f[9].c_str()));
    }
    return scales;
}

}  // namespace

// The 4He/3He companion of Rock43 with its error scale marked for
// resampling or not.
std::string he43Companion(bool scaleMarked)
{
    std::string he43 = readFile(std::string(TEST_DATA_DIR) + "/he43/Rock43.txt");
    const std::string marked = "62.5\t1.5\t0.5\t20\t1\n";
    const size_t at = he43.find(marked);
    if (at != std::string::npos && !scaleMarked) he43.replace(at, marked.size(), "62.5\t1.5\t0.5\t20\t0\n");
    return he43;
}

// A set's 4He/3He error scale varies when its 4He/3He file marks it, and
// only then, whatever the run's other items ask: a marked scale varies in a
// run without any other error mark, an unmarked one stays at 1 beside an He
// analysis whose error is marked.
TEST_F(TrackMcmcRun, The4He3HeErrorScaleFollowsItsOwnMark)
{
    struct Case {
        const char* name;
        bool scaleMarked, heErrorMarked;
    };
    const Case cases[] = {{"scale marked, no other error mark", true, false},
                          {"scale not marked beside an He error mark", false, true}};
    ASSERT_NE(he43Companion(true), he43Companion(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeGrain grain{false, 2, 0};
        grain.errorMarked = c.heErrorMarked;
        runSampleText(heSample({grain}), he43Companion(c.scaleMarked), 0, 80);
        ASSERT_EQ(MNHe43[0], 1) << "the 4He/3He data are read";
        EXPECT_EQ(HIERACHICAL != 0, c.heErrorMarked);

        const std::vector<double> scales = he43Scales(text("Corvane_Hierachical.txt"));
        ASSERT_EQ(scales.size(), 40u) << "every kept record gives the scale";
        if (c.scaleMarked) {
            EXPECT_LT(lowest(scales), highest(scales)) << "the marked scale varies";
            EXPECT_GE(lowest(scales), 0.5);
            EXPECT_LE(highest(scales), 20.0);
        } else {
            EXPECT_EQ(lowest(scales), 1.0);
            EXPECT_EQ(highest(scales), 1.0);
        }
        // The end-of-run block: -1, the set's mark, the scale's mean and spread.
        const std::string endLine = c.scaleMarked ? "\n-1 1 " : "\n-1 0 ";
        const std::string hierarchical = text("Corvane_Hierachical.txt");
        const size_t at = hierarchical.find(endLine);
        ASSERT_NE(at, std::string::npos) << hierarchical.substr(hierarchical.rfind("HIERACHICAL"));
        if (c.scaleMarked) {
            double mean = 0, spread = 0;
            std::istringstream(hierarchical.substr(at + endLine.size())) >> mean >> spread;
            EXPECT_GT(spread, 0.0);
        }
        // Each best model is scored with the scale the chain held in it.
        for (const char* title : {"Max Like", "Max Post"}) {
            const BestModel reported = bestModel(text("CorvaneSummary.txt"), title);
            EXPECT_NEAR(reported.blockLL, reported.headerLL, 1e-5) << title;
        }
    }
}

// A continued run takes the 4He/3He mark as the companion gives it now: a
// chain that varied the marked scale (no He analysis marked) carries it; the
// mark removed, the scale gives way to 1 with a line naming the sample file
// and both values, and stays there (the run then keeps no records of it).
TEST_F(TrackMcmcRun, AContinuedRunTakesThe4He3HeMarkAsItIsNow)
{
    const std::string sample = heSample({HeGrain{false, 2, 0}});
    runSampleText(sample, he43Companion(true), 0, 40);
    const std::vector<double> first = he43Scales(text("Corvane_Hierachical.txt"));
    ASSERT_FALSE(first.empty());
    const double carried = first.back();
    ASSERT_NE(carried, 1.0) << "the marked scale moved";

    std::ofstream(dir + "now43.txt") << he43Companion(false);
    continueFromLastState(sample, 40);
    EXPECT_EQ(RestartFileMessage, std::string()) << "the continuation is read";
    EXPECT_TRUE(he43Scales(text("Corvane_Hierachical.txt")).empty()) << "nothing varies an error scale now";
    EXPECT_EQ(MHe43alpha[0], 1.0f);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "Continued run: now.txt, 4He/3He data: the sample does not vary its error scale now: the carried %g "
                  "gives way to its 1\n",
                  carried);
    EXPECT_NE(std::string(ContinuedRunNotes()).find(expected), std::string::npos) << expected << "\nin\n"
                                                                                  << ContinuedRunNotes();
}

// ---- A kept record shows the chain's state after its iteration's decision -------------------------

namespace {

// The chain's He age in use of set 0's first analysis before each iteration.
std::vector<double> chainAges;
int watchChainAge(int)
{
    chainAges.push_back(MHe_obs[0][3][0]);
    return 0;
}

}  // namespace

// An iteration that proposes a new He age and rejects it keeps the chain's
// age: its record's "age in use" is the age the chain holds after the
// decision (the one the next iteration starts from), never the proposal's.
TEST_F(TrackMcmcRun, AKeptRecordShowsTheHeAgeTheChainKept)
{
    chainAges.clear();
    fDialog = watchChainAge;
    runSampleText(heSample({{true, 2, 0}}), "", 20, 200);
    fDialog = nullptr;
    ASSERT_EQ(chainAges.size(), 220u);
    int compared = 0, rejected = 0;
    bool records = false;
    for (const std::string& line : linesOf(text("Corvane_predictions.txt"))) {
        if (line.rfind("N\tIter", 0) == 0) {
            records = true;
            continue;
        }
        if (!records) continue;
        const std::vector<std::string> w = wordsOf(line);
        const int i = std::atoi(w.at(0).c_str());
        if (i >= 220) continue;  // the last decision has no next iteration to show it
        const double recorded = std::atof(w.at(12 + 3).c_str());
        EXPECT_NEAR(recorded, chainAges[i], 1e-5) << "record of iteration " << i;
        compared++;
        if (chainAges[i] == chainAges[i - 1] && std::fabs(recorded - chainAges[i]) < 1e-5) rejected++;
    }
    EXPECT_EQ(compared, 99);
    EXPECT_GT(rejected, 0) << "some kept iteration kept its age";
}

// ---- A continued zoned grain keeps to its sample's zones as they are now ---------------------------

namespace {

struct ZonesSeen {
    int count;
    double outer, largestU;
};
std::vector<ZonesSeen> zonesSeen;
double continuationFirstLik = 0, continuationFreshScore = 0;

int watchZones(int i)
{
    const int n = std::abs(M_IsZoned[0]);
    ZonesSeen z{n, Z_R_zoned[0][n - 1], 0};
    for (int k = 0; k < n; k++) z.largestU = std::max(z.largestU, Z_USpatial[0][k]);
    zonesSeen.push_back(z);
    if (i == 1) {
        continuationFirstLik = lik;
        tracks(&continuationFreshScore, 0, 0, ndata_sets, -1);
    }
    return 0;
}

}  // namespace

// A zoned grain's chain with 4He/3He data, continued on the sample as it is
// now: every state's zones keep to the sample, the first likelihood is a
// fresh score of the start, and the log names the zonation that gave way.
void TrackMcmcRun::continueZonedGrain(const ZoningNow& c)
{
    char pattern[] = "/tmp/corvane_zoned_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    RunSettings chain;
    chain.burn = 0;
    chain.m = 2;
    chain.sample = std::string(pattern) + "/zoned.txt";
    writeZonedSample(chain.sample, kInputZones, true);
    ::testing::internal::CaptureStdout();
    run(chain);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(exists("MTReRun.txt"));

    const std::string he43 = readFile(chain.sample.substr(0, chain.sample.size() - 4) + "43.txt");
    std::ofstream(dir + "now43.txt") << he43;
    zonesSeen.clear();
    fDialog = watchZones;
    std::string now = withHeldKinetics(zonedSample(c.zoning, c.zones, 1));
    if (c.grain) now.replace(now.find("5 -10 -20 -0 "), 13, c.grain);
    continueFromLastState(now, 2);
    fDialog = nullptr;
    fs::remove_all(pattern);
    ASSERT_STREQ(RestartFileMessage, "");
    ASSERT_EQ(zonesSeen.size(), 2u);
    for (const ZonesSeen& z : zonesSeen) {
        EXPECT_EQ(z.count, c.radii);
        EXPECT_NEAR(z.outer, c.outerUm * 1e-6, 1e-12);
        EXPECT_LE(z.largestU, c.mostU);
    }
    EXPECT_EQ(continuationFirstLik, continuationFreshScore);
    EXPECT_NE(std::string(ContinuedRunNotes()).find("Continued run: now.txt, zoned He grain: "), std::string::npos)
        << ContinuedRunNotes();
}

TEST_F(TrackMcmcRun, AContinuedZonedGrainEndsWhereTheSamplesRowsNowEnd)
{
    continueZonedGrain({"0 3 3", "3\n0 10 20 0\n20 40 80 0\n40 40 80 0\n", 3, 40});
}

TEST_F(TrackMcmcRun, AContinuedZonedGrainTakesTheSamplesFixedZoneCountNow)
{
    continueZonedGrain({"0 4 4", "4\n0 10 20 0\n20 40 80 0\n40 40 80 0\n60 40 80 0\n", 4, 60});
}

TEST_F(TrackMcmcRun, AContinuedZonedGrainKeepsItsZonesWithinTheSamplesBulkUNow)
{
    continueZonedGrain({"0 3 3", "3\n0 2 20 0\n30 4 80 0\n60 4 80 0\n", 3, 60, 20.0, "5 -2 -20 -0 "});
}
