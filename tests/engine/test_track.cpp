// The forward-model driver and its fission-track pieces: per-set paths,
// the fission-track term, the prior's penalties, the run-summary block,
// c-axis projection, the central age and the synthetic data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "set_up_fix.h"
#include "special_functions.h"
#include "track.h"

namespace {

constexpr double kZeta = 350.0;
constexpr double kRhoD = 1.2e6;
constexpr double kAgeFactor = 6446.414182111201;

struct Grains {
    std::vector<double> ns, ni;
};

Grains fixtureGrains() {
    Grains g;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/track/grains.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double ns = 0, ni = 0;
        fields >> ns >> ni;
        g.ns.push_back(ns);
        g.ni.push_back(ni);
    }
    return g;
}

std::vector<std::string> splitOnBlank(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    return words;
}

double distributionSum(int s) {
    double sum = 0.0;
    for (int b = 1; b <= FT_LENGTH_BINS; ++b) sum += Mfdist1[s][b];
    return sum;
}

// A run state with one or more fission-track sets on a 4-point history.
class TrackDriver : public ::testing::Test {
protected:
    void SetUp() override {
        allocateRunState();
        for (int s = 0; s < MAXSETS; ++s) {
            IGNORE_ALL[s] = DummySample[s] = NOTRACKS[s] = Detrital[s] = 0;
            NCompBins[s] = lengthredperturb[s] = IGNORE_PREDEP[s] = 0;
            MN_crystal[s] = MN_obstrack[s] = MNHe[s] = 0;
            MFTalpha[s] = 1.0f;
            Store_kinetic_par[s] = 0.0;
            Depth[s] = 0.0f;
            Present_temp[s] = 10.0f;
        }
        ConstrainStratAge = 0;
        FixPresTemp = 1;
        NoReheat = 0;
        NO_STRATAGE = 1;
        MaxdTdt = 0.0;
        RateTolerance = 0.0f;
        GEN_SYNTHETIC = 0;
        OUTPUT3 = 1;
        store_best_LL = 0.0;
        iNoReheat = 0;
        TrackSummaryStream = nullptr;
        nzr1 = nzr2 = 0;
        ndata_sets = 1;
        setHistory({100.0, 60.0, 20.0, 0.0}, {120.0, 90.0, 50.0, 10.0});
        fillSample(0);
    }

    // Leaves the run state as a fresh start has it, for the other suites.
    void TearDown() override {
        for (int s = 0; s < MAXSETS; ++s) {
            MN_crystal[s] = MN_obstrack[s] = NCompBins[s] = 0;
            IGNORE_ALL[s] = DummySample[s] = 0;
        }
        ndata_sets = 0;
        nzr1 = nzr2 = 0;
        ConstrainStratAge = 0;
        NoReheat = 0;
        MaxdTdt = 0.0;
        GEN_SYNTHETIC = 0;
        OUTPUT3 = 0;
        TrackSummaryStream = nullptr;
    }

    void setHistory(const std::vector<double>& t, const std::vector<double>& T) {
        ntime = static_cast<int>(t.size()) - 1;
        for (int k = 0; k <= ntime; ++k) {
            rtime[k] = t[k];
            rtemp[k] = T[k];
            offset[k] = 0.0f;
        }
    }

    // Set s: model 105, Dpar 1.75, the fixture's 12 grains and 100 lengths.
    static void fillSample(int s, int code = ANNEAL_KETCHAM2007) {
        annealmodel[s] = code;
        kinpar[s] = 0;
        kinetic_par[s] = 1.75;
        kinetic_par_error[s] = 0.1;
        setinitiallength[s] = 1;
        initiallength[s] = 16.3f;
        Projected[s] = -1;
        Cftracks[s] = 0;
        UCL[s] = 0;
        Mzeta[s] = kZeta;
        Mrho_d[s] = kRhoD;
        Mtotco[s] = 5000.0;
        const Grains g = fixtureGrains();
        MN_crystal[s] = static_cast<int>(g.ns.size());
        for (int i = 0; i < MN_crystal[s]; ++i) {
            MNs[s][i] = g.ns[i];
            MNi[s][i] = g.ni[i];
            MGrainComp[s][i] = 1.75;
        }
        MN_obstrack[s] = 100;
        for (int i = 0; i < 100; ++i) {
            MLength[s][i] = 13.0 + 2.0 * std::sin(i * 1.3);
            MLengthAngle[s][i] = (i * 37) % 90;
            MLengthComp[s][i] = 1.75;
        }
        MFT_age[s] = 60.0;
        MFTage_error[s] = 4.0;
        MMean_length[s] = 13.0;
        Mlength_error[s] = 0.1;
        Msd[s] = 1.4;
    }

    static double score(int IKK = 0, int upper = -1) {
        double lik = 0.0;
        store_best_LL = 0.0;
        tracks(&lik, IKK, 0, upper < 0 ? ndata_sets : upper, 5);
        return lik;
    }
};

// ---- Scoring -----------------------------------------------------------------------------

TEST_F(TrackDriver, ScoreIsTheFissionTrackTermOfThePrediction) {
    const double lik = score();
    ASSERT_TRUE(std::isfinite(lik));
    EXPECT_LT(lik, 0.0);
    EXPECT_NEAR(distributionSum(0), 1.0, 1e-9);
    EXPECT_GT(MeanFTAPred_P[0], 0.0);
    EXPECT_GT(MeanMTLPred_P[0], 8.0);
    EXPECT_DOUBLE_EQ(MeanKinPred_P[0], 1.75);
    // The same pieces assembled by hand.
    const double expected =
        FTCountLogLikelihood(MN_crystal[0], MNs[0], MNi[0], nullptr, 0, 0, MeanFTAPred_P[0], kZeta, kRhoD) +
        FTLengthLogLikelihood(MN_obstrack[0], MLength[0], MLengthAngle[0], nullptr, 0, 0, 0, 0, Mfdist1[0]);
    EXPECT_NEAR(lik, expected, 1e-9 * std::fabs(expected));
    EXPECT_DOUBLE_EQ(store_best_LL, lik);
    MFTalpha[0] = 2.0f;
    EXPECT_NEAR(score(), 2.0 * expected, 1e-9 * std::fabs(expected));
}

TEST_F(TrackDriver, PredictionArraysWaitForTheRecordingChain) {
    OUTPUT3 = 0;
    MeanFTAPred_P[0] = -7.0;
    score();
    EXPECT_EQ(MeanFTAPred_P[0], -7.0);
    EXPECT_NEAR(distributionSum(0), 1.0, 1e-9);  // the distribution is always filled
    OUTPUT3 = 1;
    score();
    EXPECT_GT(MeanFTAPred_P[0], 0.0);
}

TEST_F(TrackDriver, ProfilePathsTakeOffsetAndPresentDay) {
    ndata_sets = 3;
    fillSample(1);
    fillSample(2);
    Depth[0] = 1000.0f;
    Depth[1] = 0.0f;
    Depth[2] = 500.0f;
    nzr2 = 0;
    nzr1 = 1;
    FixPresTemp = 0;
    Present_temp[0] = 5.0f;
    Present_temp[1] = 25.0f;
    Present_temp[2] = 15.0f;
    for (int k = 0; k <= ntime; ++k) offset[k] = 20.0f;
    score();
    const double scales[] = {0.0, 1.0, 0.5};
    for (int s = 0; s < 3; ++s) {
        EXPECT_DOUBLE_EQ(SetElevationScale(s), scales[s]);
        ASSERT_EQ(output_ntime[s], ntime);
        for (int k = 0; k < ntime; ++k) {
            EXPECT_FLOAT_EQ(output_tto[0][s][k], static_cast<float>(rtime[k]));
            EXPECT_FLOAT_EQ(output_tto[1][s][k], static_cast<float>(rtemp[k] + 20.0 * scales[s]));
            EXPECT_FLOAT_EQ(output_tto[2][s][k], 20.0f);
        }
        EXPECT_FLOAT_EQ(output_tto[1][s][ntime], Present_temp[s]);
    }
    // The hotter lower sample is younger.
    EXPECT_LT(MeanFTAPred_P[1], MeanFTAPred_P[2]);
    EXPECT_LT(MeanFTAPred_P[2], MeanFTAPred_P[0]);
}

TEST_F(TrackDriver, IgnoredAndPlaceholderSetsAddNothing) {
    ndata_sets = 2;
    fillSample(1);
    const double both = score();
    const double first = score(0, 1);
    IGNORE_ALL[1] = 1;
    for (int b = 0; b <= FT_LENGTH_BINS; ++b) Mfdist1[1][b] = -1.0;
    EXPECT_DOUBLE_EQ(score(), first);
    EXPECT_EQ(Mfdist1[1][10], -1.0) << "an ignored set is not evaluated while scoring";
    score(1);
    EXPECT_NEAR(distributionSum(1), 1.0, 1e-9) << "but it is predicted for output";
    IGNORE_ALL[1] = 0;
    DummySample[1] = 1;
    EXPECT_DOUBLE_EQ(score(), first);
    EXPECT_LT(both, first);
}

TEST_F(TrackDriver, CountsPastTheCapacityAreHeldToIt) {
    // Counts set past the arrays (by a writer other than the reader) never
    // make the driver read beyond them.
    MN_crystal[0] = MAXGRAINS + 1000;
    MN_obstrack[0] = MAXLENGTHS + 1000;
    NCompBins[0] = MAXCOMPBINS + 5;
    for (int g = 0; g < MAXCOMPBINS; ++g) {
        CompBinL[0][g] = 10.0 + g;
        CompBinU[0][g] = 10.5 + g;
    }
    CompBinL[0][0] = 1.0;
    CompBinU[0][0] = 2.0;
    EXPECT_TRUE(std::isfinite(score()));
    nzr1 = 70;
    nzr2 = -3;
    ndata_sets = MAXSETS + 10;
    EXPECT_DOUBLE_EQ(SetElevationScale(0), 0.0);
}

TEST_F(TrackDriver, CompositionGroupsUseTheirOwnKineticValue) {
    const double single = score();
    NCompBins[0] = 2;
    CompBinL[0][0] = 1.0;
    CompBinU[0][0] = 2.0;
    CompBinL[0][1] = 2.5;
    CompBinU[0][1] = 3.5;
    // Every grain and length in the first bin at the set's own value: the same score.
    EXPECT_NEAR(score(), single, 1e-9 * std::fabs(single));
    // Half of them in a more resistant group: a different score.
    for (int i = 0; i < MN_crystal[0]; i += 2) MGrainComp[0][i] = 3.0;
    for (int i = 0; i < MN_obstrack[0]; i += 2) MLengthComp[0][i] = 3.0;
    const double grouped = score();
    EXPECT_TRUE(std::isfinite(grouped));
    EXPECT_GT(std::fabs(grouped - single), 1e-3);
}

TEST_F(TrackDriver, StratigraphicStartAndReferencePaths) {
    ConstrainStratAge = 1;
    time_fixed[0][0] = 30.0f;
    temp_fixed[0][0] = 10.0f;
    pre_depn[0][0] = 60.0f;
    pre_depn[0][1] = 80.0f;
    for (int k = 0; k <= ntime; ++k) offset[k] = 1.5f * k;
    score();
    // Predepositional point, deposition, then the history younger than 30 Ma.
    ASSERT_EQ(output_ntime[0], 3);
    EXPECT_FLOAT_EQ(output_tto[0][0][0], 60.0f);
    EXPECT_FLOAT_EQ(output_tto[1][0][0], 80.0f);
    EXPECT_FLOAT_EQ(output_tto[0][0][1], 30.0f);
    EXPECT_FLOAT_EQ(output_tto[1][0][1], 10.0f);
    EXPECT_FLOAT_EQ(output_tto[0][0][2], 20.0f);
    EXPECT_FLOAT_EQ(output_tto[2][0][0], 0.0f);  // constraint points carry no offset
    EXPECT_FLOAT_EQ(output_tto[2][0][2], 3.0f);  // history point 2
    EXPECT_EQ(NTt_Top, 3);
    EXPECT_FLOAT_EQ(Tt_Top[0][1], 30.0f);
    EXPECT_EQ(NTt_Bottom, 3);
    IGNORE_PREDEP[0] = 1;  // no predepositional history: the path starts at deposition
    score();
    EXPECT_EQ(output_ntime[0], 2);
    EXPECT_FLOAT_EQ(output_tto[0][0][0], 30.0f);
    EXPECT_LE(MeanFTAPred_P[0], 30.0 * 1.15);
}

TEST_F(TrackDriver, RunKindAndDetritalCounters) {
    ndata_sets = 2;
    fillSample(1);
    struct Case { int lower, Niter; int expectedKind; bool reset; };
    const Case cases[] = {
        {1, 3, 0, true},      // in the chain every call resets
        {1, -1, 0, true},     // whole-model output run
        {0, -10, 1, true},    // expected model: reset on the first set's call ...
        {1, -10, 1, false},   // ... and the count runs on across the later calls
        {1, -20, 2, false},   // mode model
    };
    for (const Case& c : cases) {
        NDATAAFT_depth = NDATAHe_depth = NDATAZHe_depth = 5;
        double lik = 0.0;
        tracks(&lik, 0, c.lower, 2, c.Niter);
        EXPECT_EQ(THIS_IS_EXPECTED, c.expectedKind) << c.Niter;
        EXPECT_EQ(NDATAAFT_depth, c.reset ? -1 : 5) << c.lower << " " << c.Niter;
        EXPECT_EQ(NDATAZHe_depth, c.reset ? -1 : 5);
        EXPECT_EQ(ndata_upperD, 2);
    }
}

// ---- Prior penalties ----------------------------------------------------------------------

TEST(TrackPenalties, ScalingTable) {
    struct Case { double ll; int reheat, rate; double expected; };
    const Case cases[] = {
        {-50.0, 0, 0, -50.0},          {20.0, 0, 0, 20.0},
        {-50.0, 1, 0, -50000.0},       {20.0, 1, 0, 0.02},
        {-50.0, 0, 1, -50000.0 - 1e30}, {20.0, 0, 1, 0.02 - 1e30},
        {-50.0, 1, 1, -5e7 - 1e30},    {20.0, 1, 1, 2e-5 - 1e30},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ApplyHistoryPenalties(c.ll, c.reheat, c.rate), c.expected)
            << c.ll << " reheat " << c.reheat << " rate " << c.rate;
}

TEST(TrackPenalties, ReheatingAndRateTests) {
    const double t[] = {100.0, 50.0, 49.0, 0.0};
    const double cooling[] = {120.0, 80.0, 60.0, 10.0};
    const double reheating[] = {120.0, 80.0, 90.0, 10.0};
    EXPECT_EQ(PathReheats(cooling, 3), 0);
    EXPECT_EQ(PathReheats(reheating, 3), 1);
    // Steps: 0.8, 20 and 1 deg C/Ma; 40, 20 and 50 deg C.
    EXPECT_EQ(PathBreaksRate(t, cooling, 3, 0.0, 0.0), 0) << "no limit";
    EXPECT_EQ(PathBreaksRate(t, cooling, 3, 25.0, 0.0), 0);
    EXPECT_EQ(PathBreaksRate(t, cooling, 3, 10.0, 0.0), 1);
    EXPECT_EQ(PathBreaksRate(t, cooling, 3, 10.0, 20.0), 0) << "the fast step is within the tolerance";
    EXPECT_EQ(PathBreaksRate(t, cooling, 3, 10.0, 19.0), 1);
    const double sameTime[] = {100.0, 50.0, 50.0, 0.0};
    EXPECT_EQ(PathBreaksRate(sameTime, cooling, 3, 10.0, 0.0), 1);
}

TEST_F(TrackDriver, PenaltiesThroughTheDriver) {
    // NoReheat x reheating path x rate broken, with NO_STRATAGE set.
    setHistory({100.0, 60.0, 20.0, 0.0}, {120.0, 60.0, 80.0, 10.0});
    const double base = score();
    ASSERT_LT(base, 0.0);
    struct Case { int noReheat; double maxRate; double expected; int flagged; };
    const Case cases[] = {
        {0, 0.0, base, 0},
        {1, 0.0, base * 1000.0, 1},
        {0, 1.0, base * 1000.0 - 1e30, 0},
        {1, 1.0, base * 1e6 - 1e30, 1},
    };
    for (const Case& c : cases) {
        NoReheat = c.noReheat;
        MaxdTdt = c.maxRate;
        iNoReheat = 0;
        EXPECT_DOUBLE_EQ(score(), c.expected) << "NoReheat " << c.noReheat << " rate " << c.maxRate;
        EXPECT_EQ(iNoReheat, c.flagged);
    }
    NoReheat = 1;
    MaxdTdt = 0.0;
    NO_STRATAGE = 0;  // a stratigraphic constraint excuses the reheating
    EXPECT_DOUBLE_EQ(score(), base);
    // A cooling path is never penalised for reheating.
    NO_STRATAGE = 1;
    setHistory({100.0, 60.0, 20.0, 0.0}, {120.0, 90.0, 50.0, 10.0});
    EXPECT_LT(score(), 0.0);
    EXPECT_GT(score(), -1e4);
}

// ---- Output block --------------------------------------------------------------------------

TEST_F(TrackDriver, OutputBlockLayout) {
    TrackSummaryStream = std::tmpfile();
    ASSERT_NE(TrackSummaryStream, nullptr);
    const double lik = score(1);
    EXPECT_EQ(SingleModel, 0);
    std::rewind(TrackSummaryStream);
    std::vector<std::string> lines;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, TrackSummaryStream)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    std::fclose(TrackSummaryStream);
    TrackSummaryStream = nullptr;

    ASSERT_GE(lines.size(), 2u + 1 + 1 + 1 + 1 + 20 + 2 + 200);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    const std::vector<std::string> head = splitOnBlank(lines[2]);
    ASSERT_EQ(head.size(), 12u);
    EXPECT_EQ(head[0], "Sample");
    EXPECT_EQ(head[2], "0");
    EXPECT_NEAR(std::atof(head[11].c_str()), lik, 1e-3);
    EXPECT_EQ(lines[3].rfind("Oldest trk = ", 0), 0u);
    const std::vector<std::string> ft = splitOnBlank(lines[4]);
    ASSERT_EQ(ft.size(), 14u);
    EXPECT_NEAR(std::atof(ft[1].c_str()), MeanFTAPred_P[0], 1e-5);
    EXPECT_NEAR(std::atof(ft[5].c_str()), 13.0, 1e-6);
    EXPECT_EQ(splitOnBlank(lines[5]).size(), 7u);
    EXPECT_EQ(lines[6], "He = 0 0");
    int counted = 0;
    for (int i = 0; i < 20; ++i) {
        const std::vector<std::string> w = splitOnBlank(lines[7 + i]);
        ASSERT_EQ(w.size(), 3u);
        EXPECT_EQ(std::atoi(w[0].c_str()), i + 1);
        counted += std::atoi(w[2].c_str());
    }
    EXPECT_EQ(counted, 100);
    double sum = 0.0;
    for (int b = 1; b <= 200; ++b) {
        const std::vector<std::string> w = splitOnBlank(lines[28 + b]);
        ASSERT_EQ(w.size(), 5u);
        EXPECT_NEAR(std::atof(w[1].c_str()), 0.1 * b, 1e-9);
        sum += std::atof(w[2].c_str());
    }
    EXPECT_NEAR(sum, 1.0, 1e-3);
}

TEST_F(TrackDriver, ProjectedObservedLengthIsWrittenNegated) {
    Projected[0] = 1;
    TrackSummaryStream = std::tmpfile();
    score(1);
    std::rewind(TrackSummaryStream);
    char buf[4096];
    for (int i = 0; i < 5; ++i) ASSERT_NE(std::fgets(buf, sizeof buf, TrackSummaryStream), nullptr);
    std::fclose(TrackSummaryStream);
    TrackSummaryStream = nullptr;
    EXPECT_LT(std::atof(splitOnBlank(buf)[5].c_str()), 0.0);
}

// ---- Synthetic data ----------------------------------------------------------------------

class TrackSynthetic : public TrackDriver {
protected:
    void SetUp() override {
        TrackDriver::SetUp();
        savedPrefix = myfoo;
        std::snprintf(dir, sizeof dir, "/tmp/track_synXXXXXX");
        ASSERT_NE(mkdtemp(dir), nullptr);
        std::snprintf(prefix, sizeof prefix, "%s/", dir);
        myfoo = prefix;
    }
    void TearDown() override {
        TrackDriver::TearDown();
        myfoo = savedPrefix;
        std::string cmd = std::string("rm -rf ") + dir;
        (void)std::system(cmd.c_str());
    }
    std::string fileText(const std::string& name) {
        std::ifstream in(std::string(prefix) + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    char* savedPrefix = nullptr;
    char dir[64];
    char prefix[80];
};

TEST_F(TrackSynthetic, OnlyTheSyntheticDataModeWritesData) {
    for (int mode : {0, GEN_SYNTHETIC_FORWARD}) {
        GEN_SYNTHETIC = mode;
        score(1);
        EXPECT_TRUE(fileText("SyntheticFT0.txt").empty()) << "GEN_SYNTHETIC " << mode;
    }
}

TEST_F(TrackSynthetic, WrittenDataReadBackAndRepeatFromTheSeed) {
    Projected[0] = 1;
    GEN_SYNTHETIC = GEN_SYNTHETIC_DATA;
    ISEED = -17;
    score(1);
    const std::string first = fileText("SyntheticFT0.txt");
    ASSERT_FALSE(first.empty());
    ISEED = -17;
    score(1);
    EXPECT_EQ(fileText("SyntheticFT0.txt"), first);
    ISEED = -18;
    score(1);
    EXPECT_NE(fileText("SyntheticFT0.txt"), first);

    const double predicted = MeanFTAPred_P[0];
    ASSERT_EQ(MGet_Data1((std::string(prefix) + "SyntheticFT0.txt").c_str(), 2), 0) << SetupMessage;
    EXPECT_EQ(MN_crystal[2], MN_crystal[0]);
    EXPECT_EQ(MN_obstrack[2], 100);
    EXPECT_EQ(annealmodel[2], ANNEAL_KETCHAM2007);
    EXPECT_EQ(Projected[2], 1);
    double ns = 0.0, ni = 0.0;
    for (int i = 0; i < MN_crystal[2]; ++i) {
        EXPECT_DOUBLE_EQ(MNs[2][i] + MNi[2][i], MNs[0][i] + MNi[0][i]);
        ns += MNs[2][i];
        ni += MNi[2][i];
    }
    EXPECT_NEAR(FTAgeFromRatio(ns / ni, kZeta, kRhoD), predicted, 0.3 * predicted);
    // Projected again with their angles, the lengths give the written mean.
    double sum = 0.0;
    for (int i = 0; i < MN_obstrack[2]; ++i) sum += caxisproj(MLength[2][i], MLengthAngle[2][i], 0, 1);
    EXPECT_NEAR(sum / MN_obstrack[2], MMean_length[2], 1e-4);
    EXPECT_NEAR(MMean_length[2], MeanMTLPred_P[0], 0.6);
}

TEST_F(TrackSynthetic, OrdinaryRunsWriteNoSyntheticFile) {
    score(1);
    EXPECT_TRUE(fileText("SyntheticFT0.txt").empty());
}

// ---- c-axis projection ------------------------------------------------------------------

TEST(CAxisProjection, ParallelTracksKeepTheirLengthAndGrowWithAngle) {
    for (int Model : {0, 1}) {
        for (int etch : {0, 1, 2}) {
            for (double l : {4.0, 8.0, 11.5, 12.5, 14.0, 16.0}) {
                EXPECT_NEAR(caxisproj(l, 0.0, etch, Model), l, 1e-9) << Model << " " << etch << " " << l;
                double last = l;
                for (double angle = 10.0; angle <= 90.0; angle += 10.0) {
                    const double c = caxisproj(l, angle, etch, Model);
                    EXPECT_GT(c, last) << Model << " " << etch << " " << l << " at " << angle;
                    last = c;
                    EXPECT_NEAR(caxisunproj(c, angle, etch, Model), l, 1e-6);
                }
            }
        }
    }
}

TEST(CAxisProjection, EtchantSetsOnlyForThe2007Scheme) {
    for (double l : {9.0, 14.0}) {
        EXPECT_NE(caxisproj(l, 60.0, 0, 1), caxisproj(l, 60.0, 1, 1)) << l;
        EXPECT_NE(caxisproj(l, 60.0, 1, 1), caxisproj(l, 60.0, 2, 1)) << l;
        for (int Model : {0, 2, -1}) {
            EXPECT_EQ(caxisproj(l, 60.0, 0, Model), caxisproj(l, 60.0, 1, Model));
            EXPECT_EQ(caxisproj(l, 60.0, 2, Model), caxisproj(l, 60.0, 0, Model));
        }
    }
}

// ---- Count likelihood and central age ----------------------------------------------------

TEST(TrackCounts, LikelihoodPeaksAtThePooledAge) {
    const Grains g = fixtureGrains();
    double sumNs = 0, sumNi = 0;
    for (size_t i = 0; i < g.ns.size(); ++i) {
        sumNs += g.ns[i];
        sumNi += g.ni[i];
    }
    const double pooled = FTAgeFromRatio(sumNs / sumNi, kZeta, kRhoD);
    EXPECT_NEAR(pooled, kAgeFactor * std::log1p(7.75625e-11 * kZeta * kRhoD * sumNs / sumNi), 1e-9);
    const int n = static_cast<int>(g.ns.size());
    auto ll = [&](double age) {
        return FTCountLogLikelihood(n, g.ns.data(), g.ni.data(), nullptr, 0, 0, age, kZeta, kRhoD);
    };
    const double best = ll(pooled);
    for (double f : {0.5, 0.9, 0.98, 0.995, 1.005, 1.02, 1.1, 2.0}) EXPECT_LT(ll(pooled * f), best) << f;
    EXPECT_TRUE(std::isfinite(ll(0.0)));
    EXPECT_LT(ll(0.0), best - 100.0);
    EXPECT_NEAR(FTRatioFromAge(pooled, kZeta, kRhoD), sumNs / sumNi, 1e-12);
}

class CentralAge : public ::testing::Test {
protected:
    void SetUp() override {
        savedPrefix = myfoo;
        std::snprintf(dir, sizeof dir, "/tmp/track_cageXXXXXX");
        ASSERT_NE(mkdtemp(dir), nullptr);
        std::snprintf(prefix, sizeof prefix, "%s/", dir);
        myfoo = prefix;
    }
    void TearDown() override {
        myfoo = savedPrefix;
        std::string cmd = std::string("rm -rf ") + dir;
        (void)std::system(cmd.c_str());
    }
    int logLines() {
        std::ifstream in(std::string(prefix) + "CAge.txt");
        int n = 0;
        std::string line;
        while (std::getline(in, line)) ++n;
        return n;
    }
    char* savedPrefix = nullptr;
    char dir[64];
    char prefix[80];
    const double b = 7.75625e-11 * 350.0 * 1.0e6;
};

TEST_F(CentralAge, OneGrain) {
    double Ns[] = {0, 10}, Ni[] = {0, 20};
    double age, rel, err;
    Gen_Central_age(&age, &rel, &err, 1, Ns, Ni, 350.0f, 4000.0f, 1.0e6f);
    const double t = kAgeFactor * std::log(1.0 + 0.5 * b);
    EXPECT_NEAR(age, t, 1e-9);
    EXPECT_NEAR(err, t * std::sqrt(1.0 / 10 + 1.0 / 20 + 1.0 / 4000), 1e-9);
    EXPECT_EQ(rel, 0.0);
    EXPECT_EQ(logLines(), 1);
}

TEST_F(CentralAge, NoSpontaneousTracks) {
    double Ns[] = {0, 0, 0, 0}, Ni[] = {0, 20, 30, 40};
    double age, rel, err;
    Gen_Central_age(&age, &rel, &err, 3, Ns, Ni, 350.0f, 4000.0f, 1.0e6f);
    EXPECT_EQ(age, 0.0);
    const double p = invbetai(0.95, 1.0, 20.0);
    const double x = p * 20.0 / (1.0 - p);
    const double theta = x / (20.0 + x);
    EXPECT_NEAR(err, kAgeFactor * std::log(1.0 + b * theta / (1.0 - theta)), 1e-9);
}

TEST_F(CentralAge, SeveralGrains) {
    // Grains of one ratio: no dispersion, the central age is the pooled age.
    double Ns[] = {0, 10, 20, 30, 40}, Ni[] = {0, 40, 80, 120, 160};
    double age, rel, err;
    Gen_Central_age(&age, &rel, &err, 4, Ns, Ni, 350.0f, 4000.0f, 1.0e6f);
    EXPECT_NEAR(age, kAgeFactor * std::log(1.0 + b * 0.25), 1e-6);
    EXPECT_LT(rel, 1e-3);
    EXPECT_GT(err, 0.0);
    // Grains of clearly different ratios: dispersion, central age between them.
    double Ns2[] = {0, 10, 60, 15, 80}, Ni2[] = {0, 100, 100, 90, 95};
    Gen_Central_age(&age, &rel, &err, 4, Ns2, Ni2, 350.0f, 4000.0f, 1.0e6f);
    EXPECT_GT(rel, 0.3);
    EXPECT_GT(age, kAgeFactor * std::log(1.0 + b * 0.1));
    EXPECT_LT(age, kAgeFactor * std::log(1.0 + b * 0.85));
    EXPECT_EQ(logLines(), 2);
    // A grain without any track adds nothing (and no undefined ratio).
    double Ns3[] = {0, 10, 0, 60, 15, 80}, Ni3[] = {0, 100, 0, 100, 90, 95};
    double age3, rel3, err3;
    Gen_Central_age(&age3, &rel3, &err3, 5, Ns3, Ni3, 350.0f, 4000.0f, 1.0e6f);
    EXPECT_DOUBLE_EQ(age3, age);
    EXPECT_DOUBLE_EQ(rel3, rel);
    EXPECT_EQ(logLines(), 3);
    Gen_Central_age(&age, &rel, &err, 0, Ns2, Ni2, 350.0f, 4000.0f, 1.0e6f);
    EXPECT_EQ(age, 0.0);
    EXPECT_EQ(logLines(), 3);
}

}  // namespace
