// The forward-model driver and its fission-track pieces: per-set paths,
// the fission-track term, the prior's penalties, the run-summary block,
// c-axis projection, the central age and the synthetic data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Argon.h"
#include "BurnhamEasyRo.h"
#include "hediff.h"
#include "hediff_models.h"
#include "hediff_profile.h"
#include "hediff_stepheat.h"
#include "osl.h"
#include "prior_file.h"
#include "set_up_fix.h"
#include "special_functions.h"
#include "temp_dir.h"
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

// The fields of a line between single separators (empty fields kept).
std::vector<std::string> splitAt(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (c == separator) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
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
        // The history arrays too, which another suite may have released alone.
        AllocatePriorArrays(PRIOR_BASE_POINTS);
        // No data set an earlier set-up read: only what the tests fill.
        ForgetAllDataSets();
        for (int s = 0; s < MAXSETS; ++s) {
            IGNORE_ALL[s] = DummySample[s] = 0;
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

// Lengths given as projected already (no angles) are scored against the
// model's projected lengths, as lengths measured along the c axis are: a
// track at 0 degrees is its own projection, so the two scores are equal.
TEST_F(TrackDriver, LengthsGivenAsProjectedMeetTheProjectedModel) {
    for (int i = 0; i < MN_obstrack[0]; ++i) MLengthAngle[0][i] = 0.0;
    Projected[0] = 1;
    const double alongTheAxis = score();
    const double alongTheAxisMTL = MeanMTLPred_P[0];
    for (int i = 0; i < MN_obstrack[0]; ++i) MLengthAngle[0][i] = 45.0;  // no angles: never read
    Projected[0] = 2;
    EXPECT_NEAR(score(), alongTheAxis, 1e-12 * std::fabs(alongTheAxis));
    EXPECT_DOUBLE_EQ(MeanMTLPred_P[0], alongTheAxisMTL);
    Projected[0] = 0;
    EXPECT_GT(std::fabs(score() - alongTheAxis), 1.0) << "unprojected lengths meet the unprojected model";
    EXPECT_LT(MeanMTLPred_P[0], alongTheAxisMTL - 0.1) << "projection lengthens the shortened tracks";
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
    // The constraint's points carry no offset of the chain's.
    EXPECT_FALSE(PathOffsetIsDefined(output_tto[2][0][0]));
    EXPECT_FALSE(PathOffsetIsDefined(output_tto[2][0][1]));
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
    struct Case { int IKK, lower, Niter; int expectedKind; bool reset; };
    const Case cases[] = {
        {0, 1, 3, 0, true},       // in the chain every call resets
        {0, 0, -10, 0, true},     // ... in its burn-in too, whatever the iteration number
        {0, 1, -20, 0, true},
        {0, 0, -500, 0, true},
        {1, 1, -1, 0, true},      // whole-model output run
        {1, 0, -10, 1, true},     // expected model: reset on the first set's call ...
        {1, 1, -10, 1, false},    // ... and the count runs on across the later calls
        {1, 1, -20, 2, false},    // mode model
        {1, 0, -20, 2, false},    // it stores beside the expected model of the same set
    };
    for (const Case& c : cases) {
        NDATAAFT_depth = NDATAHe_depth = NDATAZHe_depth = 5;
        double lik = 0.0;
        tracks(&lik, c.IKK, c.lower, 2, c.Niter);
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

// A mode path of one-degree rows on a 0.001-Ma grid steps at 1000 deg C/Ma,
// above a 900 deg C/Ma limit: a chain proposal or an expected model with that
// path is ruled out, the mode model is scored by its misfit alone.
TEST_F(TrackDriver, ModeModelIsScoredWithoutTheRateRule) {
    setHistory({0.004, 0.003, 0.002, 0.001, 0.0}, {14.0, 13.0, 12.0, 11.0, 10.0});
    auto scoreAs = [](int IKK, int Niter) {
        double lik = 0.0;
        store_best_LL = 0.0;
        tracks(&lik, IKK, 0, ndata_sets, Niter);
        return lik;
    };
    const double misfit = scoreAs(1, -20);
    ASSERT_GT(misfit, -1e20);
    MaxdTdt = 900.0;
    struct Case { const char* model; int IKK; int Niter; bool ruledOut; };
    const Case cases[] = {
        {"chain proposal", 0, 5, true},
        {"expected model", 1, -10, true},
        {"mode model", 1, -20, false},
    };
    for (const Case& c : cases) {
        const double lik = scoreAs(c.IKK, c.Niter);
        if (c.ruledOut)
            EXPECT_LT(lik, -1e29) << c.model;
        else
            EXPECT_DOUBLE_EQ(lik, misfit) << c.model;
    }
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

// A driver run state in its own working directory (the running-age log, the
// luminescence log and the synthetic files go there).
class TrackInDirectory : public TrackDriver {
protected:
    void SetUp() override {
        TrackDriver::SetUp();
        ASSERT_TRUE(run_.made());
    }
    std::string fileText(const std::string& name) {
        std::ifstream in(run_.path(name));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    RunDirectory run_{"track_dir"};
};

// Walks a run-summary block line by line the way its readers do, failing the
// test where a line does not have the layout they expect.
class BlockReader {
public:
    explicit BlockReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    bool atEnd() const { return i_ >= lines_.size(); }
    const std::string& peek() const { return lines_.at(i_); }
    std::string next() {
        if (atEnd()) {
            ADD_FAILURE() << "the block ends early";
            return "";
        }
        return lines_[i_++];
    }
    std::vector<std::string> words(size_t expected) {
        const std::string line = next();
        std::vector<std::string> w = splitAt(line, ' ');
        EXPECT_EQ(w.size(), expected) << "line " << i_ << ": \"" << line << "\"";
        return w;
    }
    std::vector<std::string> fields(size_t expected) {
        const std::string line = next();
        std::vector<std::string> f = splitAt(line, '\t');
        EXPECT_EQ(f.size(), expected) << "line " << i_ << ": \"" << line << "\"";
        return f;
    }
    void exact(const std::string& text) { EXPECT_EQ(next(), text) << "line " << i_; }
    bool startsWith(const std::string& prefix) const {
        return !atEnd() && lines_[i_].rfind(prefix, 0) == 0;
    }

    // The two empty lines and the sample line; returns its words.
    std::vector<std::string> header() {
        exact("");
        exact("");
        std::vector<std::string> w = words(12);
        EXPECT_EQ(w[0], "Sample");
        return w;
    }
    // Stratigraphic flag, box, point count and points; returns the flag.
    int path(size_t wordsPerPoint) {
        const int flag = std::atoi(next().c_str());
        if (flag == 1) box = words(4);
        const int last = std::atoi(next().c_str());
        EXPECT_GE(last, 1);
        for (int k = 0; k <= last; ++k) words(wordsPerPoint);
        return flag;
    }
    // Observed and predicted length table; returns the observed count.
    int lengthTable() {
        int counted = 0;
        for (int b = 1; b <= 20; ++b) {
            const std::vector<std::string> w = words(3);
            EXPECT_EQ(std::atoi(w[0].c_str()), b);
            counted += static_cast<int>(std::atof(w[2].c_str()));
        }
        exact("");
        exact("");
        double sum = 0.0;
        for (int b = 1; b <= 200; ++b) {
            const std::vector<std::string> w = words(5);
            EXPECT_EQ(std::atoi(w[0].c_str()), b);
            EXPECT_NEAR(std::atof(w[1].c_str()), 0.1 * b, 1e-9);
            sum += std::atof(w[2].c_str());
        }
        EXPECT_NEAR(sum, 1.0, 1e-3);
        return counted;
    }
    std::vector<std::string> box;

private:
    std::vector<std::string> lines_;
    size_t i_ = 0;
};

std::vector<std::string> readLines(FILE* fp) {
    std::vector<std::string> lines;
    std::rewind(fp);
    char buf[8192];
    while (std::fgets(buf, sizeof buf, fp)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Points set 0's 4He/3He step rows (entries 0..3) at test values for one
// test and puts the run state's own rows back afterwards.
class StepRows {
public:
    StepRows() {
        // duration (s), temperature (K), cumulative fractions, measured ratio
        // 1 +/- 0.1, diffusivity (m2/s), modelled and measured 3He and its error.
        const double values[kRows][4] = {
            {0.0, 3600.0, 3600.0, 3600.0}, {0.0, 573.15, 623.15, 673.15}, {0.0, 0.1, 0.3, 0.6},
            {0.0, 0.1, 0.3, 0.6},          {0.0, 1.0, 1.0, 1.0},          {0.0, 0.1, 0.1, 0.1},
            {0.0, 1e-15, 1e-15, 1e-15},    {0.0, 0.1, 0.2, 0.3},          {0.0, 0.1, 0.2, 0.3},
            {0.0, 0.01, 0.01, 0.01}};
        for (int k = 0; k < kRows; ++k) {
            rows_[k] = std::vector<double>(values[k], values[k] + 4);
            saved_[k] = *target(k);
            *target(k) = rows_[k].data();
        }
        savedUse_ = He43use[0];
        He43use[0] = use_;
        MNHensteps[0] = 3;
        MHe43alpha[0] = 1.0f;
        He43R1[0] = 60.0;
        He43ErrorScaling[0] = 1.0;
        He3SumF[0] = 1.0;
    }
    ~StepRows() {
        for (int k = 0; k < kRows; ++k) *target(k) = saved_[k];
        He43use[0] = savedUse_;
        MNHensteps[0] = 0;
    }
    const std::vector<double>& row(int k) const { return rows_[k]; }
    static constexpr int kTime = 0, kTemp = 1;

private:
    static constexpr int kRows = 10;
    static double** target(int k) {
        double** rows[kRows] = {&He43ti[0], &He43tem[0], &FHe3total[0], &He3[0],      &He43[0],
                                &He43err[0], &He3diff[0], &del3HeF[0],  &He3atoms[0], &He3atomserr[0]};
        return rows[k];
    }
    std::vector<double> rows_[kRows];
    double* saved_[kRows] = {};
    int use_[4] = {0, 1, 1, 1};
    int* savedUse_ = nullptr;
};

class TrackSummary : public TrackInDirectory {
protected:
    void SetUp() override {
        TrackInDirectory::SetUp();
        for (int s = 0; s < 2; ++s) {
            savedClosure[s] = HeClosureTime[s];
            HeClosureTime[s] = closure[s];
            MNHe43[s] = MNHensteps[s] = M_IsZoned[s] = HaveProfile[s] = 0;
            NVR[s] = MNVR_E[s] = MVRconstrain[s] = 0;
            NumberOSL[s] = MNAr[s] = 0;
            He43Misfit[s] = 0.0;
            MeanFTOldestTrackMean[0][s] = MeanFTOldestTrackMean[1][s] = 0.0;
        }
        eUvary = Ebvary = 0;
    }
    void TearDown() override {
        for (int s = 0; s < 2; ++s) {
            HeClosureTime[s] = savedClosure[s];
            for (int a = 0; a < MAXHE; ++a) {
                MySampleHe[a][s] = MRaddam[a][s] = 0;
                MHeVaryeU[s][a] = MHeVaryeU_P[s][a] = 0.0f;
                MG2015c[a][s] = 0.0;
                MG2015Eb[a][s] = MG2015EbMin[a][s] = MG2015EbMax[a][s] = 0.0f;
                for (int k = 0; k < 3; ++k) MG2015coeffs[k][a][s] = 0.0f;
            }
            Detrital[s] = 0;
            MNHe[s] = MNHe43[s] = MNHensteps[s] = M_IsZoned[s] = 0;
            NVR[s] = MNVR_E[s] = MVRconstrain[s] = 0;
            NumberOSL[s] = HaveOSL[s] = MNAr[s] = 0;
        }
        HaveOSLData = HaveAr = 0;
        TrackInDirectory::TearDown();
    }

    // n apatite analyses of set s: spheres of 60, 70, ... um, U 20, Th 30, Sm 50 ppm.
    static void addHeAnalyses(int s, int n) {
        MNHe[s] = n;
        for (int a = 0; a < n; ++a) {
            for (int f = 0; f < NHEFIELDS; ++f) MHe_obs[a][f][s] = 0.0f;
            MHe_obs[a][1][s] = 20.0f;
            MHe_obs[a][2][s] = 30.0f;
            MHe_obs[a][11][s] = 50.0f;
            MHe_obs[a][3][s] = 40.0f + 5.0f * a;
            MHe_obs[a][4][s] = 2.0f;
            MHe_obs[a][5][s] = 60.0f + 10.0f * a;
            HeMineral[a][s] = 0;
            HeMineralP[a][s] = 2;
            MRaddam[a][s] = 0;
            MDo[a][s] = 5.0e-3f;    // Farley (2000) Durango
            MEa[a][s] = 138000.0f;
            MHe_eject[a][s] = 20.0e-6f;
            MHealpha[a][s] = 1.0f;
            MySampleHe[a][s] = 0;
            BrokenCrystal[s][a] = 0;
        }
    }

    // Three parallel reactions of the Easy%Ro kind.
    static void addVitrinite(int s, int constrain) {
        NVR[s] = 1;
        MNVR_E[s] = 3;
        const double E[] = {200.0, 220.0, 240.0};
        for (int k = 0; k < 3; ++k) {
            MVREa[k][s] = E[k];
            MVRA[k][s] = 1.0e13 * 3.15576e13;
            MVRF[k][s] = 0.3;
        }
        MVRa[s] = -1.6f;
        MVRb[s] = 3.7f;
        MVR[s] = 0.6f;
        MVRErr[s] = 0.05f;
        MVRalpha[s] = 1.0f;
        MVRconstrain[s] = constrain;
    }

    std::vector<std::string> summaryLines(double* lik = nullptr) {
        TrackSummaryStream = std::tmpfile();
        EXPECT_NE(TrackSummaryStream, nullptr);
        const double l = score(1);
        if (lik != nullptr) *lik = l;
        std::vector<std::string> lines = readLines(TrackSummaryStream);
        std::fclose(TrackSummaryStream);
        TrackSummaryStream = nullptr;
        return lines;
    }

    float closure[2][MAXHE + 1] = {};
    float* savedClosure[2] = {};
};

TEST_F(TrackSummary, SampleBlockFollowsTheReadersLayout) {
    addHeAnalyses(0, 2);
    addVitrinite(0, 1);
    MeanFTOldestTrackMean[0][0] = 77.5;
    MeanFTOldestTrackMean[1][0] = 3.25;
    He43Misfit[0] = -7.0;  // left by an earlier sample with step-heating data
    double lik = 0.0;
    BlockReader r(summaryLines(&lik));
    EXPECT_EQ(SingleModel, 0);

    const std::vector<std::string> head = r.header();
    EXPECT_EQ(head[2], "0");
    EXPECT_NEAR(std::atof(head[10].c_str()), lik, 1e-3);
    EXPECT_NEAR(std::atof(head[11].c_str()), lik, 1e-3);
    EXPECT_EQ(r.path(2), 0) << "one sample: time and temperature per point, no constraint";

    const std::vector<std::string> vr = r.words(12);
    EXPECT_EQ(vr[0], "VR");
    EXPECT_EQ(vr[9], "1");
    EXPECT_NEAR(std::atof(vr[2].c_str()), MeanVR_P[0], 1e-3);
    const std::vector<std::string> oldest = r.words(8);
    EXPECT_EQ(oldest[0] + " " + oldest[1], "Oldest trk");
    EXPECT_DOUBLE_EQ(std::atof(oldest[6].c_str()), 77.5);
    EXPECT_DOUBLE_EQ(std::atof(oldest[7].c_str()), 3.25);
    const std::vector<std::string> ft = r.words(14);
    EXPECT_NEAR(std::atof(ft[1].c_str()), MeanFTAPred_P[0], 1e-5);
    EXPECT_NEAR(std::atof(ft[5].c_str()), 13.0, 1e-6);
    EXPECT_NEAR(std::atof(ft[9].c_str()), MeanFTOldestTrack[0], 1e-5);
    r.words(7);
    r.exact("He = 2 0");  // no step-heating data, no step-heating misfit
    for (int a = 0; a < 2; ++a) {
        int notes = 0;
        while (r.startsWith("RunningAge")) {
            r.next();
            ++notes;
        }
        EXPECT_GT(notes, 0) << "analysis " << a << ": its running ages stand before its line";
        const std::vector<std::string> he = r.words(40);
        EXPECT_EQ(he[0], "HeR");
        EXPECT_NEAR(std::atof(he[2].c_str()), 60.0 + 10.0 * a, 1e-6);
        EXPECT_NEAR(std::atof(he[6].c_str()), MHe_age[a][0], 1e-5);
        EXPECT_NEAR(std::atof(he[10].c_str()), 40.0 + 5.0 * a, 1e-5);
        EXPECT_EQ(he[14], "Error");
        EXPECT_EQ(he[18], "HeClosureTime");
        EXPECT_NEAR(std::atof(he[19].c_str()), HeClosureTime[0][a], 1e-5);
        EXPECT_EQ(he[20], "0") << "apatite";
        EXPECT_NEAR(std::atof(he[23].c_str()), 20.0 + 0.235 * 30.0, 1e-6);
        EXPECT_NEAR(std::atof(he[26].c_str()), SphereEjectionFactor(60.0 + 10.0 * a, 20.0), 1e-6);
        r.words(5);
        const std::vector<std::string> profile = r.words(2);
        EXPECT_EQ(profile[0], "HeProfile");
        const int nodes = std::atoi(profile[1].c_str());
        EXPECT_EQ(nodes, 51);
        EXPECT_EQ(splitAt(r.next(), '\t').size(), 6u) << "header";
        for (int j = 0; j < nodes; ++j) {
            const std::vector<std::string> row = r.fields(6);
            if (j == 0) {
                EXPECT_DOUBLE_EQ(std::atof(row[1].c_str()), 1.0) << "normalised by the centre";
            }
            // The retained fraction of the analysis' own grain (not the last one modelled).
            const double retained = std::atof(row[2].c_str());
            EXPECT_GE(retained, 0.0);
            EXPECT_LE(retained, 1.0) << "analysis " << a << " node " << j;
        }
    }
    EXPECT_EQ(r.lengthTable(), 100);
    EXPECT_TRUE(r.atEnd()) << r.peek();
}

// The block up to the He count line of a one-sample run without vitrinite.
void skipToHelium(BlockReader* r) {
    r->header();
    r->path(2);
    r->words(8);
    r->words(14);
    r->words(7);
}

void skipRunningAges(BlockReader* r) {
    while (r->startsWith("RunningAge")) r->next();
}

// The HeR line of a one-sample run's single He analysis.
std::vector<std::string> heLineOfOneAnalysis(BlockReader* r) {
    skipToHelium(r);
    r->exact("He = 1 0");
    skipRunningAges(r);
    return r->words(40);
}

// Each analysis gives what the chain varies of its own in the place of its
// error scaling, whatever the other analyses vary; an eU variation or Eb
// range that the analysis asks for without being resampled is not used.
TEST_F(TrackSummary, SampledHeParametersTakeTheErrorScalingsPlace) {
    addHeAnalyses(0, 1);
    MG2015c[0][0] = 2.4e-7;
    MG2015Eb[0][0] = 30000.0f;
    MG2015EbMin[0][0] = 20000.0f;
    MG2015EbMax[0][0] = 40000.0f;
    const float coeffs[3] = {13.0f, 0.225f, -5451.0f};
    for (int k = 0; k < 3; ++k) MG2015coeffs[k][0][0] = coeffs[k];
    MHeVaryeU_P[0][0] = 12.5f;
    struct Case { int sampled; float eU; int code; size_t words; const char* label; int closureWord; };
    const Case cases[] = {
        {0, 0.0f, 0, 40, "Error", 19},
        {1, 10.0f, 0, 40, "eU", 19},
        {0, 10.0f, 0, 40, "Error", 19},   // asked, not resampled
        {1, 0.0f, -4, 39, "Eb", 18},      // one word fewer before the closure time
        {0, 0.0f, -4, 40, "Error", 19},
    };
    for (const Case& c : cases) {
        MySampleHe[0][0] = c.sampled;
        MHeVaryeU[0][0] = c.eU;
        MRaddam[0][0] = c.code;
        if (c.code < 0) MHeVaryeU_P[0][0] = 31000.0f;
        BlockReader r(summaryLines());
        skipToHelium(&r);
        r.words(4);
        skipRunningAges(&r);
        const std::vector<std::string> he = r.words(c.words);
        ASSERT_GE(he.size(), 30u);
        EXPECT_EQ(he[14], c.label) << c.sampled << " " << c.eU << " " << c.code;
        EXPECT_EQ(he[c.closureWord - 1], "HeClosureTime");
        if (c.label[0] == 'e') {
            EXPECT_NEAR(std::atof(he[c.closureWord - 2].c_str()), 12.5, 1e-6);
        }
        if (c.label[0] == 'E' && c.label[1] == 'b') {
            EXPECT_NEAR(std::atof(he[c.closureWord - 2].c_str()), 31000.0, 1e-6);
        }
        if (c.label[0] == 'E' && c.label[1] == 'r') {
            EXPECT_NEAR(std::atof(he[c.closureWord - 2].c_str()), 1.0, 1e-6);
        }
    }
}

TEST_F(TrackSummary, MeasuredProfileGetsItsAgeProfileBlockAfterEachAnalysis) {
    addHeAnalyses(0, 2);
    HaveProfile[0] = 1;
    Nprofile[0] = 3;
    const double radii[] = {10.0e-6, 30.0e-6, 55.0e-6};
    const double conc[] = {1.0, 0.8, 0.5};
    for (int k = 0; k < 3; ++k) {
        Rprofile[0][k] = radii[k];
        UCa[0][k] = conc[k];
        ProfileAgeObs[0][k] = 40.0 - k;
        ProfileAgeErr[0][k] = 1.5;
        UCaSTORE[0][k] = 10.0 * conc[k];
        UCaErr[0][k] = 0.5;
    }
    BlockReader r(summaryLines());
    skipToHelium(&r);
    r.exact("He = 2 0");
    for (int a = 0; a < 2; ++a) {
        skipRunningAges(&r);
        r.words(40);
        r.words(5);
        r.exact("AGEPROFILE");
        r.exact("3 0");
        for (int k = 0; k < 3; ++k) {
            const std::vector<std::string> row = r.fields(7);
            EXPECT_NEAR(std::atof(row[0].c_str()), radii[k] * 1e6, 1e-6);
            // The age at the point lies between the ages of the grid nodes around it.
            const double predicted = std::atof(row[1].c_str());
            int j = 1;
            while (Rhe[a][j] < radii[k]) ++j;
            const double lo = std::fmin(HeProfile_age[a][j - 1], HeProfile_age[a][j]);
            const double hi = std::fmax(HeProfile_age[a][j - 1], HeProfile_age[a][j]);
            EXPECT_GE(predicted, lo - 1e-5) << "point " << k;
            EXPECT_LE(predicted, hi + 1e-5) << "point " << k;
            EXPECT_GT(predicted, 0.0);
            EXPECT_DOUBLE_EQ(std::atof(row[2].c_str()), 40.0 - k);
            EXPECT_DOUBLE_EQ(std::atof(row[5].c_str()), 10.0 * conc[k]);
        }
        const int nodes = std::atoi(r.words(2)[1].c_str());
        for (int j = 0; j <= nodes; ++j) r.next();
    }
    r.lengthTable();
    EXPECT_TRUE(r.atEnd());
    HaveProfile[0] = Nprofile[0] = 0;
}

// The uranium placement written for a grain with a measured profile is the
// one its production used: the alpha retention shaped by the profile, so a
// dip in the measured concentration inside the grain, where no alpha leaves
// it, shows in the column.
TEST_F(TrackSummary, MeasuredProfileShapesTheWrittenUraniumPlacement) {
    addHeAnalyses(0, 1);
    HaveProfile[0] = 1;
    Nprofile[0] = 3;
    const double conc[] = {1.0, 0.4, 0.8};
    for (int k = 0; k < 3; ++k) {
        Rprofile[0][k] = (10.0 + 20.0 * k) * 1e-6;
        UCa[0][k] = conc[k];
        ProfileAgeObs[0][k] = 40.0;
        ProfileAgeErr[0][k] = 1.5;
    }
    BlockReader r(summaryLines());
    skipToHelium(&r);
    r.exact("He = 1 0");
    skipRunningAges(&r);
    r.words(40);
    r.words(5);
    r.exact("AGEPROFILE");
    for (int k = 0; k <= 3; ++k) r.next();
    const int nodes = std::atoi(r.words(2)[1].c_str());
    ASSERT_EQ(nodes, 51);
    r.next();
    double largest = 0.0, atDip = -1.0;
    for (int j = 0; j < nodes; ++j) {
        const std::vector<std::string> row = r.fields(6);
        const double radius = std::atof(row[0].c_str()), placed = std::atof(row[2].c_str());
        EXPECT_NEAR(placed, splace[j], 1e-6) << "node " << j << ": as the grain model placed it";
        largest = std::fmax(largest, placed);
        if (std::fabs(radius - 30.0) < 0.7) atDip = placed;
    }
    EXPECT_NEAR(largest, 1.0, 1e-6);
    // 0.4 against the 1.3 that the first two points extend to at the centre.
    EXPECT_NEAR(atDip, 0.4 / 1.3, 0.02);
    HaveProfile[0] = Nprofile[0] = 0;
}

TEST_F(TrackSummary, MeasuredProfileAgesJoinTheScore) {
    addHeAnalyses(0, 1);
    HaveProfile[0] = 1;
    Nprofile[0] = 3;
    for (int k = 0; k < 3; ++k) {
        Rprofile[0][k] = (10.0 + 20.0 * k) * 1e-6;
        UCa[0][k] = 1.0;
        ProfileAgeObs[0][k] = 30.0 - 2.0 * k;
        ProfileAgeErr[0][k] = 0.0;  // not weighable: no term
    }
    const double withoutProfile = score();
    for (int k = 0; k < 3; ++k) ProfileAgeErr[0][k] = 1.5;
    const double withProfile = score();
    // The predicted ages at the points, as the output block prints them.
    BlockReader r(summaryLines());
    skipToHelium(&r);
    r.next();
    skipRunningAges(&r);
    r.words(40);
    r.words(5);
    r.exact("AGEPROFILE");
    r.next();
    double expected = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double predicted = std::atof(r.fields(7)[1].c_str());
        expected += He_GLikelihood(static_cast<float>(predicted), 30.0f - 2.0f * k, 1.5f, 2.0f, 1.0f);
    }
    EXPECT_NEAR(withProfile - withoutProfile, expected, 1e-4);
    HaveProfile[0] = Nprofile[0] = 0;
}

// An inversion's score reads the ages alone: it leaves the grains' profiles
// unworked, and its ages are those of the evaluation that writes them.
TEST_F(TrackSummary, ScoreWithoutProfileReadersLeavesTheProfilesUnworked) {
    addHeAnalyses(0, 2);
    score();
    const float scored[2] = {MHe_age[0][0], MHe_age[1][0]};
    for (int a = 0; a < 2; ++a) EXPECT_EQ(Rhe[a][0], -1.0f) << "analysis " << a;
    summaryLines();
    for (int a = 0; a < 2; ++a) {
        EXPECT_GT(scored[a], 0.0f);
        EXPECT_EQ(MHe_age[a][0], scored[a]) << "analysis " << a;
    }
}

TEST_F(TrackSummary, ProfileSamplesCarryOffsetsAndTheirConstraintBox) {
    ndata_sets = 2;
    fillSample(1);
    Depth[0] = 1000.0f;
    Depth[1] = 0.0f;
    nzr2 = 0;
    nzr1 = 1;
    ConstrainStratAge = 1;
    time_fixed[0][0] = 30.0f;
    temp_fixed[0][0] = 10.0f;
    time_cen_fixed[0][0] = 30.0f;
    time_err_fixed[0][0] = 5.0f;
    temp_cen_fixed[0][0] = 10.0f;
    temp_err_fixed[0][0] = 4.0f;
    pre_depn[0][0] = 0.0f;
    time_fixed[1][0] = 0.0f;
    BlockReader r(summaryLines());
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(r.header()[2], std::to_string(s));
        EXPECT_EQ(r.path(3), s == 0 ? 1 : 0) << "time, temperature and offset per point";
        if (s == 0) {
            ASSERT_EQ(r.box.size(), 4u);
            EXPECT_DOUBLE_EQ(std::atof(r.box[0].c_str()), 30.0);
            EXPECT_DOUBLE_EQ(std::atof(r.box[3].c_str()), 4.0);
        }
        r.words(8);
        r.words(14);
        r.words(7);
        r.exact("He = 0 0");
        r.lengthTable();
    }
    EXPECT_TRUE(r.atEnd());
}

// Each sample's line carries its own log-likelihood in both places: a
// profile's second sample once showed the first sample's term added to its own.
TEST_F(TrackSummary, EachSampleLineCarriesItsOwnLikelihood) {
    ndata_sets = 2;
    fillSample(1);
    MFTalpha[1] = 3.0f;  // a different term from the first sample's
    double lik = 0.0;
    const std::vector<std::string> lines = summaryLines(&lik);
    double own[2] = {};
    own[0] = score(0, 1);
    own[1] = lik - own[0];
    ASSERT_GT(std::fabs(own[1] - own[0]), 1.0);
    std::vector<std::vector<std::string>> heads;
    for (const std::string& line : lines)
        if (line.rfind("Sample ID ", 0) == 0) heads.push_back(splitAt(line, ' '));
    ASSERT_EQ(heads.size(), 2u);
    for (int s = 0; s < 2; ++s) {
        const std::vector<std::string>& head = heads[s];
        ASSERT_EQ(head.size(), 12u);
        EXPECT_EQ(head[2], std::to_string(s));
        EXPECT_NEAR(std::atof(head[10].c_str()), own[s], 1e-3) << "sample " << s;
        EXPECT_NEAR(std::atof(head[11].c_str()), own[s], 1e-3) << "sample " << s;
    }
}

TEST_F(TrackSummary, CompositionGroupsEachGetTheirPartAndTotalsFollow) {
    NCompBins[0] = 2;
    CompBinL[0][0] = 1.0;
    CompBinU[0][0] = 2.0;
    CompBinL[0][1] = 2.5;
    CompBinU[0][1] = 3.5;
    for (int i = 0; i < MN_crystal[0]; i += 3) MGrainComp[0][i] = 3.0;
    for (int i = 0; i < MN_obstrack[0]; i += 4) MLengthComp[0][i] = 3.0;
    addVitrinite(0, 0);
    BlockReader r(summaryLines());
    r.header();
    r.path(2);
    int grains = 0, lengths = 0;
    double ages[2] = {};
    for (int g = 0; g < 2; ++g) {
        const std::vector<std::string> multi = r.words(12);
        EXPECT_EQ(multi[0], "MultiComp");
        EXPECT_EQ(multi[1], std::to_string(g + 1));
        EXPECT_EQ(multi[2], "2");
        grains += std::atoi(multi[7].c_str());
        lengths += std::atoi(multi[10].c_str());
        EXPECT_EQ(std::atoi(multi[8].c_str()), MN_crystal[0]);
        EXPECT_EQ(std::atoi(multi[11].c_str()), 100);
        if (g == 0) {
            EXPECT_EQ(r.words(12)[9], "0") << "observed, but not a constraint";
        }
        EXPECT_EQ(r.words(8)[0], "Oldest");
        const std::vector<std::string> ft = r.words(14);
        ages[g] = std::atof(ft[1].c_str());
        EXPECT_GT(std::atof(ft[2].c_str()), 0.0) << "the group's own pooled age";
        r.words(7);
        r.exact("He = 0 0");
        EXPECT_EQ(r.lengthTable(), g == 0 ? 75 : 25);
    }
    EXPECT_EQ(grains, MN_crystal[0]);
    EXPECT_EQ(lengths, 100);
    EXPECT_LT(ages[0], ages[1]) << "the more resistant group keeps older tracks";
    r.exact("MultiTotal");
    EXPECT_NEAR(std::atof(r.words(14)[1].c_str()), MeanFTAPred_P[0], 1e-5);
    r.words(7);
    EXPECT_EQ(r.lengthTable(), 100);
    EXPECT_TRUE(r.atEnd());
}

TEST_F(TrackSummary, ProjectedObservedLengthIsWrittenNegated) {
    for (const int flag : {1, 2, -1, 0}) {
        Projected[0] = flag;
        BlockReader r(summaryLines());
        r.header();
        r.path(2);
        r.words(8);
        EXPECT_EQ(std::atof(r.words(14)[5].c_str()) < 0.0, flag > 0) << "projection flag " << flag;
    }
}

TEST_F(TrackSummary, StepHeatingArgonAndLuminescenceBlocksCloseTheSample) {
    addHeAnalyses(0, 1);
    MNHe43[0] = 1;
    const StepRows steps;
    ASSERT_EQ(Get_ArData((std::string(TEST_DATA_DIR) + "/argon/good_ar.txt").c_str(), 0), 0) << ArgonFileMessage;
    ASSERT_EQ(Get_OSLData((std::string(TEST_DATA_DIR) + "/osl/good.txt").c_str(), 0), 0) << OSLFileMessage;
    BlockReader r(summaryLines());
    r.header();
    r.path(2);
    r.words(8);
    r.words(14);
    r.words(7);
    const std::vector<std::string> he = r.words(4);
    EXPECT_EQ(he[0], "He");
    EXPECT_EQ(he[2], "1");
    while (!r.startsWith("HeProfile")) r.next();
    const int nodes = std::atoi(r.words(2)[1].c_str());
    EXPECT_EQ(nodes, 201) << "the step-heated grain has the fine grid";
    for (int j = 0; j <= nodes; ++j) r.next();
    r.lengthTable();
    r.exact("43He");
    const std::vector<std::string> head = r.words(3);
    EXPECT_EQ(head[0], "3");
    EXPECT_NEAR(std::atof(head[1].c_str()), He43Misfit[0], 1e-5 * std::fabs(He43Misfit[0]));
    EXPECT_NE(He43Misfit[0], 0.0);
    EXPECT_EQ(splitAt(r.next(), '\t')[0], "i");
    for (int k = 1; k <= 3; ++k) {
        const std::vector<std::string> row = r.fields(9);
        EXPECT_EQ(std::atoi(row[0].c_str()), k);
        EXPECT_NEAR(std::atof(row[1].c_str()), steps.row(StepRows::kTemp)[k] - 273.15, 1e-2);
        EXPECT_NEAR(std::atof(row[2].c_str()), steps.row(StepRows::kTime)[k] / 3600.0, 1e-3);
    }
    r.exact("");
    r.exact("Argon");
    r.exact(" 0");
    r.exact("10 ");
    r.next();
    r.exact("Floss39  Ageobs   Agemod (Ma)");
    r.next();
    for (int k = 0; k < 10; ++k) r.fields(3);
    EXPECT_TRUE(r.startsWith("Integrated model age is "));
    r.next();
    EXPECT_NEAR(std::atof(r.next().c_str()), ArgonMisfit[0], 1e-5 * std::fabs(ArgonMisfit[0]));  // "%lg"
    for (int a = 1; a <= 2; ++a) EXPECT_EQ(r.words(7)[1], std::to_string(a));
    EXPECT_TRUE(r.atEnd());
}

TEST_F(TrackSummary, ZonedGrainProfileCarriesItsConcentrations) {
    addHeAnalyses(0, 2);
    const double r[] = {20e-6, 40e-6, 60e-6}, u[] = {30.0, 20.0, 10.0};
    for (int k = 0; k < 3; ++k) {
        Z_R_zoned[0][k] = r[k];
        Z_USpatial[0][k] = u[k];
        Z_ThSpatial[0][k] = 10.0;
        Z_SmSpatial[0][k] = 0.0;
    }
    M_IsZoned[0] = 3;
    GetUThSmZoning(1, 0, 0, 3, 0, 0);
    ASSERT_NEAR(Usum[0], 30.0 * 8 / 27 + 20.0 * 19 / 27, 0.1);  // 0-40 um at 30 ppm, the rim at 20
    ASSERT_NEAR(Thsum[0], 10.0, 0.01);
    BlockReader r2(summaryLines());
    skipToHelium(&r2);
    r2.exact("He = 2 0");
    for (int a = 0; a < 2; ++a) {
        skipRunningAges(&r2);
        // The analysis line gives the composition the grain was modelled
        // with: the zoning's volume means for the zoned grain.
        const std::vector<std::string> line = r2.words(40);
        auto valueOf = [&line](const std::string& name) {
            for (size_t k = 0; k + 2 < line.size(); ++k)
                if (line[k] == name && line[k + 1] == "=") return std::atof(line[k + 2].c_str());
            return -1.0;
        };
        const double U = a == 0 ? Usum[0] : 20.0, Th = a == 0 ? Thsum[0] : 30.0, Sm = a == 0 ? 0.0 : 50.0;
        EXPECT_NEAR(valueOf("U"), U, 1e-5) << a;
        EXPECT_NEAR(valueOf("Th"), Th, 1e-5) << a;
        EXPECT_NEAR(valueOf("Sm"), Sm, 1e-5) << a;
        EXPECT_NEAR(valueOf("eU"), U + 0.235 * Th, 1e-4) << a;
        r2.words(5);
        const int nodes = std::atoi(r2.words(2)[1].c_str());
        ASSERT_GT(nodes, 1);
        // The zoned analysis (the first) carries the concentrations at its nodes.
        const size_t columns = a == 0 ? 10 : 6;
        EXPECT_EQ(splitAt(r2.next(), '\t').size(), columns);
        for (int j = 0; j < nodes; ++j) {
            const std::vector<std::string> row = r2.fields(columns);
            if (a == 0 && j == 0) {
                EXPECT_NEAR(std::atof(row[6].c_str()), 30.0, 1e-6) << "U at the centre";
                EXPECT_NEAR(std::atof(row[9].c_str()), 30.0 + 0.235 * 10.0, 1e-6);
            }
        }
    }
    r2.lengthTable();
    r2.exact("Zoning 3");
    M_IsZoned[0] = 0;
}

// He a stepwise-zoned sphere of radius R retains, by an integral of our own:
// per zone and parent, the production (present-day alphas per ppm) times the
// closed form of the integral over r^2 F(r), where F is the fraction of the
// alphas born at r that stop inside the sphere (Farley, Wolf & Silver 1996).
double zonedRetainedFraction(const std::vector<double>& radii, const std::vector<double>& U,
                             const std::vector<double>& Th, double R)
{
    const double perYear238 = 1.55125e-10, perYear235 = 9.8485e-10, perYear232 = 4.9475e-11;
    const double uRate = 8.0 * perYear238 * 0.992745 / 238.05 + 7.0 * perYear235 * 0.007200 / 235.04;
    const double thRate = 6.0 * perYear232 / 232.04;
    const double stops[2] = {18.81, 22.25};  // um: 238U (235U taken with it) and 232Th chains
    auto inside = [](double a, double b) { return (b * b * b - a * a * a) / 3.0; };
    auto nearRim = [R](double a, double b, double S) {
        auto G = [R, S](double r) {
            return r * r * r / 6.0 + r * r * (R * R - S * S) / (8.0 * S) - r * r * r * r / (16.0 * S);
        };
        return G(b) - G(a);
    };
    double made = 0.0, kept = 0.0;
    for (size_t z = 0; z < radii.size(); ++z) {
        const double lo = z == 0 ? 0.0 : radii[z - 1], hi = radii[z];
        for (int p = 0; p < 2; ++p) {
            const double rate = p == 0 ? uRate * U[z] : thRate * Th[z];
            const double S = stops[p], edge = R - S;
            made += rate * inside(lo, hi);
            kept += rate * (inside(lo, std::min(hi, std::max(lo, edge))) +
                            nearRim(std::max(lo, std::min(hi, edge)), hi, S));
        }
    }
    return kept / made;
}

// A zoned grain's Ft is the fraction of its zoning's He that stays in the
// grain: a rim-enriched grain loses more than a uniform one, a core-enriched
// grain less, and the line's corrected age follows.
TEST_F(TrackSummary, ZonedGrainFtIsItsZoningsRetainedFraction) {
    struct Case {
        const char* name;
        std::vector<double> U, Th;
    } cases[] = {
        {"uniform", {20.0, 20.0}, {30.0, 30.0}},
        {"rim-enriched", {12.0, 30.0}, {25.0, 60.0}},
        {"core-enriched", {30.0, 12.0}, {60.0, 25.0}},
    };
    const std::vector<double> radii = {40.0, 60.0};
    const double sphereFt = SphereEjectionFactor(60.0, 20.0);
    ASSERT_NEAR(sphereFt, 0.752315, 1e-6);
    for (const Case& c : cases) {
        addHeAnalyses(0, 1);
        // Zone points at 0, 40 and 60 um: each zone holds from its point outwards.
        for (int k = 0; k < 3; ++k) {
            Z_R_zoned[0][k] = (k == 0 ? 0.0 : radii[k - 1]) * 1e-6;
            Z_USpatial[0][k] = c.U[std::min(k, 1)];
            Z_ThSpatial[0][k] = c.Th[std::min(k, 1)];
            Z_SmSpatial[0][k] = 0.0;
        }
        MHe_obs[0][11][0] = 0.0f;  // no Sm
        M_IsZoned[0] = 3;
        GetUThSmZoning(1, 0, 0, 3, 0, 0);
        BlockReader r(summaryLines());
        const std::vector<std::string> he = heLineOfOneAnalysis(&r);
        ASSERT_EQ(he[24], "Ft") << c.name;
        ASSERT_EQ(he[27], "CorrAge") << c.name;
        const double ft = std::atof(he[26].c_str());
        const double expected = zonedRetainedFraction(radii, c.U, c.Th, 60.0);
        EXPECT_NEAR(ft, expected, 0.005 * expected) << c.name;
        EXPECT_NEAR(std::atof(he[29].c_str()), 40.0 / ft, 1e-4) << c.name;
        // A uniform zoning retains as its parents' own stopping distances do,
        // not as the line's 20 um.
        if (c.U[0] == c.U[1]) EXPECT_NEAR(ft, expected, 2e-5) << c.name;
        if (c.U[0] < c.U[1]) EXPECT_NEAR(ft, 0.6993, 0.002) << c.name;
        if (c.U[0] > c.U[1]) EXPECT_NEAR(ft, 0.8274, 0.002) << c.name;
    }
    M_IsZoned[0] = 0;
}

// The grain model stops each parent's alphas at that parent's own distance;
// the line's distance only switches ejection on. The Ft (and CorrAge) beside
// the zoned grain's age is what that model retains, whatever distance the
// line holds: a 35 um thorium grain keeps 0.5393 of its alphas (22.25 um),
// not the 0.5831 of a sphere at a typed 20 um.
TEST_F(TrackSummary, ZonedGrainFtIsTheModelsWhateverTheLinesDistance) {
    struct Case {
        const char* name;
        float U, Th, Sm, lineDistance;  // ppm, ppm, ppm, m
        double ft;
    } cases[] = {
        {"thorium, typed 20 um", 0.0f, 40.0f, 0.0f, 20.0e-6f, 0.539271},
        {"thorium, typed 30 um", 0.0f, 40.0f, 0.0f, 30.0e-6f, 0.539271},
        {"uranium, typed 20 um", 40.0f, 0.0f, 0.0f, 20.0e-6f, 0.606630},  // all uranium at 18.81 um
        // Thorium and samarium weighted by the alphas of their atoms (Sm at 150.36 g/mol).
        {"thorium and samarium, typed 20 um", 0.0f, 40.0f, 300.0f, 20.0e-6f, 0.551565},
        {"no ejection", 0.0f, 40.0f, 0.0f, 0.0f, 1.0},
    };
    for (const Case& c : cases) {
        addHeAnalyses(0, 1);
        MHe_obs[0][1][0] = c.U;
        MHe_obs[0][2][0] = c.Th;
        MHe_obs[0][11][0] = c.Sm;
        MHe_obs[0][5][0] = 35.0f;
        MHe_eject[0][0] = c.lineDistance;
        for (int k = 0; k < 3; ++k) {
            Z_R_zoned[0][k] = 17.5e-6 * k;
            Z_USpatial[0][k] = c.U;
            Z_ThSpatial[0][k] = c.Th;
            Z_SmSpatial[0][k] = 300.0;  // a zoning's Sm counts only where the line holds Sm
        }
        M_IsZoned[0] = 3;
        GetUThSmZoning(1, 0, 0, 3, 0, 0);
        BlockReader r(summaryLines());
        const std::vector<std::string> he = heLineOfOneAnalysis(&r);
        ASSERT_EQ(he[24], "Ft") << c.name;
        const double ft = std::atof(he[26].c_str());
        EXPECT_NEAR(ft, c.ft, 2e-5) << c.name;
        EXPECT_NEAR(std::atof(he[29].c_str()), 40.0 / c.ft, 2e-3) << c.name;
    }
    M_IsZoned[0] = 0;
}

TEST_F(TrackSummary, ZoningBlockListsTheZonesAndTheCrystalAverages) {
    M_IsZoned[0] = -3;
    for (int k = 0; k < 3; ++k) {
        Z_R_zoned[0][k] = 20.0e-6 * (k + 1);
        Z_USpatial[0][k] = 10.0 * (k + 1);
        Z_ThSpatial[0][k] = 20.0;
        Z_SmSpatial[0][k] = 5.0;
    }
    Usum[0] = 15.5;
    Thsum[0] = 20.0;
    Smsum[0] = 5.0;
    BlockReader r(summaryLines());
    r.header();
    r.path(2);
    for (int i = 0; i < 3; ++i) r.next();
    r.exact("He = 0 0");
    r.lengthTable();
    r.exact("Zoning -3");
    for (int k = 0; k < 3; ++k) {
        const std::vector<std::string> row = r.fields(5);
        EXPECT_NEAR(std::atof(row[0].c_str()), 20.0 * (k + 1), 1e-9);
        EXPECT_NEAR(std::atof(row[4].c_str()), 10.0 * (k + 1) + 0.235 * 20.0, 1e-2);
    }
    r.exact("Crystal Averages U =\t  15.50\tTh =\t  20.00\tSm =\t5.00");
    EXPECT_TRUE(r.atEnd());
    M_IsZoned[0] = 0;
}

TEST_F(TrackSummary, OutputRunStartsTheRunningAgeLogAfresh) {
    addHeAnalyses(0, 1);
    {
        std::ofstream stale(run_.path("RunningHeAges.txt"));
        stale << "RunningAge\tstale\n&\n";
    }
    const std::vector<std::string> lines = summaryLines();
    int notes = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("stale"), std::string::npos);
        EXPECT_NE(line, "&") << "the log's block ends are not copied";
        if (line.rfind("RunningAge", 0) == 0) ++notes;
    }
    EXPECT_GT(notes, 0);
    // Scoring runs write no log.
    std::remove((run_.path("RunningHeAges.txt")).c_str());
    score(0);
    EXPECT_TRUE(fileText("RunningHeAges.txt").empty());
}

// ---- Other data kinds in the score ----------------------------------------------------------

TEST_F(TrackSummary, HeAnalysesAddTheirScaledTerms) {
    const double base = score();
    addHeAnalyses(0, 4);
    MHealpha[1][0] = 2.0f;
    MySampleHe[2][0] = -1;      // left out of the misfit, still predicted
    MHe_obs[4 - 1][4][0] = 0.0f;  // no error to weigh it by: predicted only
    const double lik = score();
    ASSERT_TRUE(std::isfinite(lik));
    double expected = 0.0;
    for (int a = 0; a < 4; ++a) {
        EXPECT_GT(MHe_age[a][0], 0.0f);
        EXPECT_LT(MHe_age[a][0], 100.0f);
        EXPECT_DOUBLE_EQ(MeanHeAPred_P[a][0], MHe_age[a][0]);
        EXPECT_DOUBLE_EQ(MeanHeAObs_P[a][0], MHe_obs[a][3][0]);
        EXPECT_GT(HeClosureTime[0][a], 0.0f);
        if (a < 2) expected += He_GLikelihood(MHe_age[a][0], MHe_obs[a][3][0], 2.0f, 2.0f, MHealpha[a][0]);
    }
    EXPECT_NEAR(lik - base, expected, 1e-6 * std::fabs(expected) + 1e-9);
    // Larger grains retain more He on the same history.
    EXPECT_LT(MHe_age[0][0], MHe_age[1][0]);
    EXPECT_LT(MHe_age[1][0], MHe_age[2][0]);
    EXPECT_LT(MHe_age[2][0], MHe_age[3][0]);
    // A detrital set's analyses belong to the detrital model.
    Detrital[0] = 1;
    MHe_age[0][0] = -5.0f;
    EXPECT_DOUBLE_EQ(score(), base);
    EXPECT_EQ(MHe_age[0][0], -5.0f);
    Detrital[0] = 0;
}

TEST_F(TrackSummary, StepHeatingMisfitJoinsTheHeTerm) {
    const double base0 = score();
    addHeAnalyses(0, 1);
    auto heTerm = [] { return He_GLikelihood(MHe_age[0][0], MHe_obs[0][3][0], 2.0f, 2.0f, 1.0f); };
    MNHe43[0] = 1;
    MNHensteps[0] = 0;
    He43Misfit[0] = -1.5;
    const double noSteps = score();
    EXPECT_NEAR(noSteps, base0 + heTerm(), 1e-9 * std::fabs(noSteps)) << "no steps, no step-heating term";
    // Steps present: the set's misfit (as the grain model leaves it) is added.
    double lik = 0.0, stepTerm = 0.0;
    {
        const StepRows steps;
        lik = score();
        stepTerm = He43Misfit[0];
    }
    EXPECT_NE(stepTerm, 0.0);
    EXPECT_NEAR(lik, base0 + heTerm() + stepTerm, 1e-9 * std::fabs(lik));
}

TEST_F(TrackSummary, VitriniteScoresOnlyACalibratingValue) {
    const double base = score();
    addVitrinite(0, 0);
    EXPECT_DOUBLE_EQ(score(), base);
    double predicted = 0.0;
    const double term = VitriniteLogLikelihood(0, rtime, rtemp, ntime + 1, &predicted);
    EXPECT_DOUBLE_EQ(MeanVR_P[0], predicted);
    EXPECT_GT(predicted, 0.2);
    MVRconstrain[0] = 1;
    EXPECT_NEAR(score() - base, term, 1e-9 * std::fabs(term) + 1e-12);
    MVRalpha[0] = 3.0f;
    const double scaled = He_GLikelihood(static_cast<float>(predicted), 0.6f, 0.05f, 2.0f, 3.0f);
    EXPECT_NEAR(score() - base, scaled, 1e-6);
}

TEST_F(TrackSummary, ArgonAndLuminescenceMisfitsJoinTheScore) {
    const double base = score();
    ASSERT_EQ(Get_ArData((std::string(TEST_DATA_DIR) + "/argon/good_ar.txt").c_str(), 0), 0) << ArgonFileMessage;
    const double withArgon = score();
    EXPECT_LT(ArgonMisfit[0], 0.0);
    EXPECT_NEAR(withArgon - base, ArgonMisfit[0], 1e-9 * std::fabs(ArgonMisfit[0]));
    EXPECT_GT(bulkage[0], 0.0);
    ASSERT_EQ(Get_OSLData((std::string(TEST_DATA_DIR) + "/osl/good.txt").c_str(), 0), 0) << OSLFileMessage;
    const double withBoth = score();
    EXPECT_TRUE(std::isfinite(OSLMisfit[0]));
    EXPECT_NEAR(withBoth - base, ArgonMisfit[0] + OSLMisfit[0], 1e-9 * std::fabs(withBoth - base) + 1e-9);
}

TEST(TrackEjection, SphereEjectionFactor) {
    struct Case { double radius, stopping, expected; };
    const Case cases[] = {
        {60.0, 0.0, 1.0},                                        // no ejection
        {60.0, 20.0, 1.0 - 0.75 / 3.0 + 1.0 / (16.0 * 27.0)},   // Farley et al. 1996
        {10.0, 20.0, 0.0},                                       // stopping distance = diameter
        {5.0, 20.0, 0.0},
        {0.0, 20.0, 1.0},                                        // no grain size given
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SphereEjectionFactor(c.radius, c.stopping), c.expected, 1e-12) << c.radius << " " << c.stopping;
}

// ---- Synthetic data ----------------------------------------------------------------------

class TrackSynthetic : public TrackInDirectory {};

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
    ASSERT_EQ(MGet_Data1(run_.path("SyntheticFT0.txt").c_str(), 2), 0) << SetupMessage;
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

TEST_F(TrackSummary, SyntheticDataModeKeepsTheStepHeatingBlock) {
    addHeAnalyses(0, 1);
    MNHe43[0] = 1;
    const StepRows steps;
    for (int mode : {0, GEN_SYNTHETIC_FORWARD, GEN_SYNTHETIC_DATA}) {
        GEN_SYNTHETIC = mode;
        score(1);
        const std::string block = fileText("SyntheticHe43_0.txt");
        if (mode != GEN_SYNTHETIC_DATA) {
            EXPECT_TRUE(block.empty()) << "GEN_SYNTHETIC " << mode;
            continue;
        }
        EXPECT_EQ(block.rfind("********** 4/3 data Cut here", 0), 0u) << block;
        EXPECT_NE(block.find("Misfit = "), std::string::npos);
        EXPECT_EQ(He43SyntheticStream, nullptr) << "the driver's stream is put back";
    }
    GEN_SYNTHETIC = 0;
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

TEST(CAxisProjection, DonelickEllipseGivesThePublishedValue) {
    // Donelick, Ketcham & Carlson (1999): a 15 um track at 35 deg to the c axis.
    EXPECT_NEAR(caxisproj(15.0, 35.0, 0, 0), 15.405679, 1e-6);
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
    void SetUp() override { ASSERT_TRUE(run_.made()); }
    int logLines() {
        std::ifstream in(run_.path("CAge.txt"));
        int n = 0;
        std::string line;
        while (std::getline(in, line)) ++n;
        return n;
    }
    RunDirectory run_{"track_cage"};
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

// Counts that agree with one age settle at zero dispersion and the pooled
// ratio 213 / 517 (twenty passes of the fit left a dispersion of 7.2 %).
TEST_F(CentralAge, CountsOfOneAgeHaveNoDispersion) {
    double Ns[] = {0, 60, 54, 16, 52, 6, 25}, Ni[] = {0, 125, 138, 35, 128, 46, 45};
    double age, rel, err;
    Gen_Central_age(&age, &rel, &err, 6, Ns, Ni, 350.0f, 2000.0f, 1.0e6f);
    const double pooled = kAgeFactor * std::log(1.0 + b * 213.0 / 517.0);
    EXPECT_NEAR(age, pooled, 1e-9 * pooled);
    EXPECT_LT(rel, 5e-6);
    EXPECT_NEAR(err, pooled * std::sqrt(1.0 / 213 + 1.0 / 517 + 1.0 / 2000), 1e-9);
}

}  // namespace
