// A run with a detrital sample end to end: the reader takes the river sample
// and its "Hy" hypsometry beside a profile of placeholder samples, and the
// driver hands the profile's predictions to the detrital model and adds its
// log-likelihood.
//
// Fixture (tests/data/detrital): three placeholder samples at 2200, 1500 and
// 800 m (each with three apatite He analyses of 40, 47.5 and 55 um and one
// zircon analysis), a real ridge sample at 1800 m with four counted grains,
// and the river sample (8 grains in two composition groups, 6 lengths, three
// apatite and one zircon He grain) with a four-point hypsometry.
#include "set_up_fix.h"

#include "detrital.h"
#include "random.h"
#include "track.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(TEST_DATA_DIR) + "/detrital/";
const std::vector<std::string> kProfile = {"dummy_top.txt", "profile_real.txt", "dummy_mid.txt",
                                           "dummy_base.txt"};
constexpr int kRiver = 4;  // the detrital set: the last of five

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The published fission-track age equation (Hurford and Green 1983) with the
// 238U total decay constant 1.55125e-10 / yr and geometry factor 0.5.
double grainAge(double ns, double ni, double zeta, double rhod)
{
    const double lambda = 1.55125e-10;
    return std::log(1.0 + lambda * zeta * rhod * 0.5 * ns / ni) / lambda * 1e-6;
}

void setGrid(float* grid, float* step, float lower, float upper)
{
    *step = (upper - lower) / 200.0f;
    for (int i = 0; i < NGRID; i++) grid[i] = lower + static_cast<float>(i) * *step;
}

class DetritalRun : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        char pattern[] = "/tmp/corvane_detrital_run_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        for (int s = 0; s < MAXSETS; s++) IGNORE_ALL[s] = DummySample[s] = 0;
        nzr1R = nzr2R = -1;
        DetritalOnlyLike = 0;
        GEN_SYNTHETIC = 0;
        NDATAAFT_depth = NDATAHe_depth = NDATAZHe_depth = -1;
    }

    void TearDown() override
    {
        FreeDetritalWorkArrays();
        FreeDetritalRunArrays();
        freeAllSetupMemory();
        freeEnginePath();
        for (int s = 0; s < MAXSETS; s++) IGNORE_ALL[s] = DummySample[s] = Detrital[s] = 0;
        HaveDetrital = 0;
        NHypsometry = DoHyp = 0;
        NDetritalAFT = NDetritalLength = NDetritalAHe = NDetritalZHe = 0;
        NDetritalComp = NDetritalAHeGrains = NDetritalZHeGrains = 0;
        ndata_sets = 0;
        nzr1 = nzr2 = 0;
        DetritalOnlyLike = 0;
        OUTPUT3 = 0;
        NDATAAFT_depth = NDATAHe_depth = NDATAZHe_depth = -1;
        fs::remove_all(dir);
    }

    void writeFile(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    float runSetup(const std::vector<std::string>& paths)
    {
        std::string list;
        for (const auto& p : paths) list += p + "\n";
        writeFile(dir + "TRACKMCMCFILES.txt", list);
        double t = 0;
        int h = 0;
        std::string d = dir;
        return setup(static_cast<int>(paths.size()), &t, &h, static_cast<int>(d.size()), d.data());
    }

    // The profile from the fixtures and a river sample (text and "Hy" text)
    // written into the run's directory.
    float runWithRiver(const std::string& river, const std::string& hypsometry)
    {
        writeFile(dir + "river.txt", river);
        writeFile(dir + "riverHy.txt", hypsometry);
        std::vector<std::string> paths;
        for (const auto& n : kProfile) paths.push_back(kFixtures + n);
        paths.push_back(dir + "river.txt");
        return runSetup(paths);
    }

    float runFixture()
    {
        return runWithRiver(readText(kFixtures + "river.txt"), readText(kFixtures + "riverHy.txt"));
    }

    // What the sampler sets up before its chain, and a fixed history cooling
    // from 120 C at 100 Ma; the lowest profile sample runs 20 C hotter.
    void prepareScoring()
    {
        setGrid(Detrital_pdfx, &Detrital_delta_age, Detrital_AgeMin_Obs, Detrital_AgeMax_Obs);
        setGrid(DetritalAHe_pdfx, &DetritalAHe_delta_age, DetritalAHe_AgeMin_Obs, DetritalAHe_AgeMax_Obs);
        setGrid(DetritalZHe_pdfx, &DetritalZHe_delta_age, DetritalZHe_AgeMin_Obs, DetritalZHe_AgeMax_Obs);
        ASSERT_EQ(AllocateDetritalRunArrays(), 0);
        for (int i = 0; i < NHypsometry; i++) DetritalWProb[i] = HypsoPPoInitial[i];
        const double t[] = {100.0, 60.0, 20.0, 0.0}, T[] = {120.0, 90.0, 50.0, 10.0};
        ntime = 3;
        for (int k = 0; k <= ntime; k++) {
            rtime[k] = t[k];
            rtemp[k] = T[k];
            offset[k] = 20.0f;
        }
        NoReheat = 0;
        MaxdTdt = 0.0;
        RateTolerance = 0.0f;
        OUTPUT3 = 0;
        TrackSummaryStream = nullptr;
    }

    static double score(int lower, int upper, int Niter = 5)
    {
        double lik = 0.0;
        tracks(&lik, 0, lower, upper, Niter);
        return lik;
    }
    // The sampler's end-of-run write-out of one set: the expected model at
    // -10, the mode model at -20.
    static double writeOut(int set, int Niter)
    {
        double lik = 0.0;
        tracks(&lik, 1, set, set + 1, Niter);
        return lik;
    }
    static double scoreAll() { return score(0, ndata_sets); }
};

// ---- The reader -----------------------------------------------------------------------------

TEST_F(DetritalRun, RiverSampleAndHypsometryFillTheDetritalState)
{
    ASSERT_GE(runFixture(), 0.0f) << SetupMessage;
    EXPECT_EQ(HaveDetrital, kRiver + 1);
    EXPECT_EQ(Detrital[kRiver], 1);
    for (int s = 0; s < kRiver; s++) EXPECT_EQ(Detrital[s], 0);
    EXPECT_EQ(DummySample[0] + DummySample[1] + DummySample[2] + DummySample[3], 3);
    EXPECT_EQ(nzr1, kRiver - 1) << "the river is no reference sample of the profile";

    // Hypsometry: the curve 0, 0.3, 0.7, 1 gives the weights 0.15, 0.35, 0.35, 0.15.
    ASSERT_EQ(NHypsometry, 4);
    EXPECT_EQ(DoHyp, 0);
    const double elev[] = {900, 1300, 1700, 2100}, curve[] = {0, 0.3, 0.7, 1.0}, weight[] = {0.15, 0.35, 0.35, 0.15};
    for (int i = 0; i < 4; i++) {
        EXPECT_DOUBLE_EQ(HypsoElev[i], elev[i]);
        EXPECT_DOUBLE_EQ(HypsoProb[i], curve[i]);
        EXPECT_NEAR(HypsoPPoInitial[i], weight[i], 1e-12);
        EXPECT_EQ(HypsoPPo[i], HypsoPPoInitial[i]);
    }
    EXPECT_EQ(HypsoElev[4], 0.0) << "the spare point is zero-filled";

    // Fission-track grains: dated from their counts, grouped by composition.
    ASSERT_EQ(NDetritalAFT, 8);
    EXPECT_NEAR(DetritalAge[0], grainAge(20, 40, 350, 1e6), 1e-6 * DetritalAge[0]);
    EXPECT_NEAR(DetritalAgeError[0], DetritalAge[0] * std::sqrt(1.0 / 20 + 1.0 / 40 + 1.0 / 5000), 1e-9);
    const int groups[] = {0, 0, 1, 1, 1, 0, 0, 1};
    for (int g = 0; g < 8; g++) EXPECT_EQ(DetritalAgeComp[g], groups[g]) << "grain " << g;
    ASSERT_EQ(NDetritalComp, 2);
    EXPECT_DOUBLE_EQ(DetritalCompL[1], 1.5);
    EXPECT_DOUBLE_EQ(DetritalCompU[1], 3.0);
    EXPECT_DOUBLE_EQ(DetritalPropAFTA[0], 0.5);
    EXPECT_DOUBLE_EQ(DetritalPropAFTA[1], 0.5);
    EXPECT_EQ(MN_DetritalObs_Min, 40);   // 10 + 30
    EXPECT_EQ(MN_DetritalObs_Max, 110);  // 50 + 60

    ASSERT_EQ(NDetritalLength, 6);
    EXPECT_DOUBLE_EQ(DetritalLength[3], 15.0);
    EXPECT_EQ(DetritalLengthComp[3], 1);
    EXPECT_NEAR(DetritalPropAFTL[0], 0.5, 1e-12);

    // He grains: apatite first, each mineral by radius; eU = U + 0.235 Th.
    ASSERT_EQ(NDetritalAHe, 3);
    ASSERT_EQ(NDetritalZHe, 1);
    const float ages[] = {25.0f, 28.0f, 30.0f, 60.0f}, radii[] = {40, 47, 55, 60};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(DetritalHeAge[i], ages[i]);
        EXPECT_FLOAT_EQ(DetritalHeR[i], radii[i]);
    }
    EXPECT_FLOAT_EQ(DetritalHeAgeError[3], 4.0f);
    EXPECT_FLOAT_EQ(DetritalHeeU[0], 10.0f + 0.235f * 20.0f);
    // Radii 40 to 55 um: 2 intervals of 7.5 um, so 3 classes (40, 47.5, 55),
    // one grain in each; the lone zircon grain makes a single class.
    EXPECT_EQ(NDetritalAHeGrains, 3);
    for (int r = 0; r < 3; r++) EXPECT_NEAR(DetritalPropAHeR[r], 1.0 / 3.0, 1e-12);
    EXPECT_EQ(NDetritalZHeGrains, 1);
    EXPECT_DOUBLE_EQ(DetritalPropZHeR[0], 1.0);

    // Grids from 0 Ma past the grains.
    EXPECT_EQ(Detrital_AgeMin_Obs, 0.0f);
    double top = 0;
    for (int g = 0; g < 8; g++) top = std::fmax(top, DetritalAge[g] + 3 * DetritalAgeError[g]);
    EXPECT_FLOAT_EQ(Detrital_AgeMax_Obs, static_cast<float>(top));
    EXPECT_FLOAT_EQ(DetritalAHe_AgeMax_Obs, 30.0f + 10 * 2.0f);  // the oldest grain and its error
    EXPECT_FLOAT_EQ(DetritalZHe_AgeMax_Obs, 60.0f + 10 * 4.0f);

    // The model's own arrays exist, and "Detrital.txt" starts empty.
    EXPECT_NE(StoreLengths, nullptr);
    EXPECT_NE(HypsoFTAge, nullptr);
    EXPECT_NE(StoreGrains, nullptr);
    ASSERT_TRUE(fs::exists(dir + "Detrital.txt"));
    EXPECT_EQ(fs::file_size(dir + "Detrital.txt"), 0u);
}

TEST_F(DetritalRun, ARunWithoutDetritalDataLeavesNoneBehind)
{
    ASSERT_GE(runFixture(), 0.0f) << SetupMessage;
    std::vector<std::string> paths;
    for (const auto& n : kProfile) paths.push_back(kFixtures + n);
    ASSERT_GE(runSetup(paths), 0.0f) << SetupMessage;
    EXPECT_EQ(HaveDetrital, 0);
    EXPECT_EQ(NHypsometry, 0);
    EXPECT_EQ(NDetritalAFT, 0);
    EXPECT_EQ(StoreLengths, nullptr);
    EXPECT_EQ(nzr1, 3);
}

struct RefusedHypsometry {
    const char* name;
    std::string text;
    int line;
    const char* what;
};

TEST_F(DetritalRun, MalformedHypsometryIsRefusedNamingFileAndLine)
{
    std::string points52 = "52 0\n";
    for (int i = 0; i < 52; i++) points52 += std::to_string(i / 51.0) + " " + std::to_string(100 * i) + "\n";
    const RefusedHypsometry cases[] = {
        {"52 points", points52, 1, "52 hypsometric points, 2 to 51 allowed"},
        {"one point", "1 0\n1.0 900\n", 1, "1 hypsometric points"},
        {"mode 3", "2 3\n0 900\n1 2000\n", 1, "hypsometry mode 3"},
        {"head without mode", "2\n0 900\n1 2000\n", 1, "head"},
        {"not a number", "3 0\n0 900\n0.5 1x00\n1 2000\n", 3, "not a number"},
        {"descending elevations", "3 1\n0 900\n0.5 1500\n1 1400\n", 4, "not above"},
        {"decreasing curve", "3 1\n0 900\n0.6 1500\n0.5 1800\n", 4, "cumulative"},
        {"file ends early", "4 0\n0 900\n0.5 1500\n", 4, "file ends"},
        {"more points than the head", "2 0\n0 900\n1 1500\n1 1800\n", 4, "more hypsometric points"},
    };
    const std::string river = readText(kFixtures + "river.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(runWithRiver(river, c.text), 0.0f);
        const std::string expected = dir + "riverHy.txt, line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(std::string(SetupMessage).rfind(expected, 0), 0u) << SetupMessage;
        EXPECT_NE(std::string(SetupMessage).find(c.what), std::string::npos) << SetupMessage;
        EXPECT_EQ(HaveDetrital, 0);
        EXPECT_EQ(NHypsometry, 0) << "a refused hypsometry leaves no points behind";
        freeAllSetupMemory();
    }
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST_F(DetritalRun, UnusableRiverSamplesAreRefused)
{
    const std::string river = readText(kFixtures + "river.txt"), hy = readText(kFixtures + "riverHy.txt");
    struct Case {
        const char* name;
        std::string text;
        int line;  // 0: the message names the file only
        const char* what;
    } cases[] = {
        {"grain without induced tracks", replaced(river, "25 25 1.0", "25 0 1.0"), 21, "Ni must be positive"},
        {"grain outside the composition bins", replaced(river, "12 40 1.8", "12 40 3.5"), 23,
         "lies in none of the 2 composition bins"},
        {"length outside the composition bins", replaced(river, "15.0 2.2", "15.0 4.0"), 27,
         "track length 4: composition 4"},
        {"no zeta", replaced(river, "0 6 8 350 ", "0 6 8 0 "), 3, "zeta is 0: it must be positive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(runWithRiver(c.text, hy), 0.0f);
        const std::string where = c.line > 0 ? dir + "river.txt, line " + std::to_string(c.line) + ": "
                                             : dir + "river.txt: ";
        EXPECT_EQ(std::string(SetupMessage).rfind(where, 0), 0u) << SetupMessage;
        EXPECT_NE(std::string(SetupMessage).find(c.what), std::string::npos) << SetupMessage;
        freeAllSetupMemory();
    }
}

TEST_F(DetritalRun, DetritalSampleMustCloseAProfile)
{
    writeFile(dir + "river.txt", readText(kFixtures + "river.txt"));
    writeFile(dir + "riverHy.txt", readText(kFixtures + "riverHy.txt"));
    // Alone: the user needs a profile first.
    EXPECT_LT(runSetup({dir + "river.txt"}), 0.0f);
    EXPECT_NE(std::string(SetupMessage).find("riverHy.txt holds hypsometry data"), std::string::npos)
        << SetupMessage;
    // First of three: the driver takes the last set as the detrital one.
    freeAllSetupMemory();
    EXPECT_LT(runSetup({dir + "river.txt", kFixtures + "dummy_top.txt", kFixtures + "dummy_base.txt"}), 0.0f);
    EXPECT_NE(std::string(SetupMessage).find("must be the last data file of the run (it is file 1 of 3)"),
              std::string::npos)
        << SetupMessage;
}

int askedFor = 0;
float askedLow = 0, askedHigh = 0;
int fourPlaceholders(int, float zmin, float zmax)
{
    askedLow = zmin;
    askedHigh = zmax;
    return askedFor = 4;
}
int cancelledQuestion(int, float, float) { return 0; }
int onePlaceholder(int, float, float) { return 1; }

// The shell's question is installed for one test only.
struct PlaceholderQuestion {
    explicit PlaceholderQuestion(int (*answer)(int, float, float)) { SetUpDummyFilesHook = answer; }
    ~PlaceholderQuestion() { SetUpDummyFilesHook = nullptr; }
};

TEST_F(DetritalRun, DetritalSampleAloneWritesNoPlaceholdersWhenTheAnswerCannotSpanTheCatchment)
{
    writeFile(dir + "river.txt", readText(kFixtures + "river.txt"));
    writeFile(dir + "riverHy.txt", readText(kFixtures + "riverHy.txt"));
    for (auto answer : {cancelledQuestion, onePlaceholder}) {
        PlaceholderQuestion question(answer);
        freeAllSetupMemory();
        EXPECT_LT(runSetup({dir + "river.txt"}), 0.0f);
        EXPECT_EQ(PlaceholderProfileAsked, answer(1, 0, 0));
        EXPECT_EQ(PlaceholderProfileWritten, 0);
        EXPECT_NE(std::string(SetupMessage).find("none written"), std::string::npos) << SetupMessage;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find("Dummy"), std::string::npos) << name;
            EXPECT_EQ(name.find("_BASE"), std::string::npos) << name;
        }
    }
}

TEST_F(DetritalRun, DetritalSampleAloneGetsAPlaceholderProfile)
{
    writeFile(dir + "river.txt", readText(kFixtures + "river.txt"));
    writeFile(dir + "riverHy.txt", readText(kFixtures + "riverHy.txt"));
    // The shell's question answers 4 for the catchment 900 to 2100 m; the
    // reader writes the profile and the set-up stops, so that the user opens
    // the new files together with the river sample.
    {
        PlaceholderQuestion question(fourPlaceholders);
        EXPECT_LT(runSetup({dir + "river.txt"}), 0.0f);
    }
    EXPECT_EQ(askedFor, 4);
    EXPECT_EQ(askedLow, 900.0f);
    EXPECT_EQ(askedHigh, 2100.0f);
    EXPECT_EQ(PlaceholderProfileAsked, 4);
    EXPECT_EQ(PlaceholderProfileWritten, 1);
    EXPECT_NE(std::string(SetupMessage).find("4 placeholder samples written beside it"), std::string::npos)
        << SetupMessage;
    const char* written[] = {"river900_BASE.txt", "riverDummy900.txt", "riverDummy1300.txt",
                             "riverDummy1700.txt", "riverDummy2100.txt", "river2100_TOP.txt"};
    for (const char* name : written) EXPECT_TRUE(fs::exists(dir + name)) << name;

    // The new profile, highest first, opens with the river sample and carries
    // one He analysis per grain-size class.
    std::vector<std::string> paths;
    for (int k = 5; k >= 0; k--) paths.push_back(dir + written[k]);
    paths.push_back(dir + "river.txt");
    freeAllSetupMemory();
    ASSERT_GE(runSetup(paths), 0.0f) << SetupMessage;
    EXPECT_EQ(PlaceholderProfileAsked, -1);
    EXPECT_EQ(SetupRefusedFile, -1);
    EXPECT_EQ(HaveDetrital, 7);
    EXPECT_FLOAT_EQ(Depth[0], 2200.0f);
    EXPECT_FLOAT_EQ(Depth[5], 800.0f);
    for (int s = 0; s < 6; s++) {
        EXPECT_EQ(DummySample[s], 1) << "set " << s;
        ASSERT_EQ(MNHe[s], 4) << "set " << s;
        EXPECT_FLOAT_EQ(MHe_obs[1][5][s], 47.5f);
        EXPECT_EQ(HeMineral[3][s], 1);
        EXPECT_EQ(annealmodel[s], annealmodel[6]);
    }
    IGNORE_ALL[6] = 1;
    prepareScoring();
    ResetRandom();
    const double lik = scoreAll();
    EXPECT_TRUE(std::isfinite(lik));
    EXPECT_EQ(NDATAAFT_depth, 6);
    EXPECT_EQ(NDATAHe_depth, 5);
}

// Placeholders less than a whole metre apart would share a name, the later
// written over the earlier; and with nobody to ask (no shell's writer), a
// file of the user's under a placeholder's name is never replaced. Either
// way no placeholder is written.
TEST_F(DetritalRun, PlaceholdersAreWrittenOnlyUnderNamesOfTheirOwn)
{
    writeFile(dir + "river.txt", readText(kFixtures + "river.txt"));
    struct Case {
        const char* hypsometry;
        const char* usersFile; // a file of the user's under a placeholder's name, or none
        const char* said;
    };
    const Case cases[] = {
        {"2 0\n0.0 900\n1.0 901\n", nullptr, "would share a name"},
        {"2 0\n0.0 900\n1.0 2100\n", "riverDummy1300.txt", "riverDummy1300.txt exists and is not replaced"},
    };
    for (const Case& c : cases) {
        writeFile(dir + "riverHy.txt", c.hypsometry);
        if (c.usersFile) writeFile(dir + c.usersFile, "the user's own\n");
        PlaceholderQuestion question(fourPlaceholders);
        freeAllSetupMemory();
        EXPECT_LT(runSetup({dir + "river.txt"}), 0.0f);
        EXPECT_EQ(PlaceholderProfileWritten, 0);
        EXPECT_NE(std::string(SetupMessage).find(c.said), std::string::npos) << SetupMessage;
        EXPECT_NE(std::string(SetupMessage).find("none written"), std::string::npos) << SetupMessage;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (c.usersFile && name == c.usersFile) {
                EXPECT_EQ(readText(entry.path().string()), "the user's own\n");
                continue;
            }
            EXPECT_EQ(name.find("Dummy"), std::string::npos) << name;
            EXPECT_EQ(name.find("_BASE"), std::string::npos) << name;
        }
    }
}

// ---- The driver -------------------------------------------------------------------------------

class DetritalScoring : public DetritalRun {
protected:
    void SetUp() override
    {
        DetritalRun::SetUp();
        ASSERT_GE(runFixture(), 0.0f) << SetupMessage;
        // As the run assembly does: the river is left out of the profile's
        // likelihood, the detrital model scores its grains.
        IGNORE_ALL[kRiver] = 1;
        prepareScoring();
    }
};

TEST_F(DetritalScoring, PlaceholderPredictionsReachTheModel)
{
    ResetRandom();
    scoreAll();
    // Three placeholder points in the run's order; the real ridge sample is
    // scored but not stored. The model has counted the AFT points up to N.
    ASSERT_EQ(NDATAAFT_depth, 3);
    const float depth[] = {2200, 1500, 800};
    for (int n = 0; n < 3; n++) EXPECT_FLOAT_EQ(DetritalAFTPredDepth[n], depth[n]);
    // The hotter, lower samples are younger; the more resistant group (the
    // composition range 1.5 to 3) keeps older ages than the group 0 to 1.5.
    EXPECT_GT(DetritalFTage[0][0], DetritalFTage[2][0]);
    for (int n = 0; n < 3; n++) EXPECT_GT(DetritalFTage[n][1], DetritalFTage[n][0]) << "point " << n;
    double lengths = 0;
    for (int j = 1; j <= 200; j++) lengths += StoreLengths[1][1][j];
    EXPECT_NEAR(lengths, 1.0, 1e-6) << "each point's length distribution per group";

    // He: the apatite analyses are the size classes, the zircon one apart.
    ASSERT_EQ(NDATAHe_depth, 2);
    ASSERT_EQ(NDATAZHe_depth, 2);
    const int sets[] = {0, 2, 3};
    const double classRadius[] = {40, 47.5, 55};
    for (int n = 0; n < 3; n++) {
        EXPECT_FLOAT_EQ(DetritalHeAgePredDepth[n], depth[n]);
        for (int r = 0; r < 3; r++) {
            EXPECT_DOUBLE_EQ(DetritalHeAgePredicted[n][r], MHe_age[r][sets[n]]);
            EXPECT_DOUBLE_EQ(DetritalHeAgePredictedRadius[n][r], classRadius[r]);
        }
        EXPECT_DOUBLE_EQ(DetritalZHeAgePredicted[n][0], MHe_age[3][sets[n]]);
        EXPECT_DOUBLE_EQ(DetritalZHeAgePredictedRadius[n][0], 60.0);
    }
    EXPECT_GT(DetritalHeAgePredicted[0][0], DetritalHeAgePredicted[2][0]);
    EXPECT_GT(DetritalHeAgePredicted[0][0], 0.0);
}

TEST_F(DetritalScoring, DetritalLogLikelihoodIsAddedOrUsedAlone)
{
    // The profile alone: only the ridge sample scores (placeholders are
    // predicted, not scored; the river is left out).
    const double ridge = score(1, 2);
    ResetRandom();
    DetritalOnlyLike = 2;
    const double profile = scoreAll();
    EXPECT_DOUBLE_EQ(profile, ridge);
    EXPECT_LT(ridge, 0.0);

    ResetRandom();
    DetritalOnlyLike = 1;
    const double detrital = scoreAll();
    EXPECT_DOUBLE_EQ(detrital, DetritalLike);
    EXPECT_LT(detrital, 0.0);
    EXPECT_TRUE(std::isfinite(detrital));

    ResetRandom();
    DetritalOnlyLike = 0;
    const double both = scoreAll();
    EXPECT_NEAR(both, profile + detrital, 1e-9 * std::fabs(both));
}

TEST_F(DetritalScoring, ModelRunsOncePerWholeEvaluationOnly)
{
    // A call over one set (the sampler's per-set work) leaves the model alone.
    DetritalLike = 12345.0;
    score(1, 2);
    EXPECT_EQ(DetritalLike, 12345.0);

    // Final per-sample runs: the counts run on across the calls, and the
    // model runs on the call of the set before the river, when all three
    // points are stored; it then gives its count back.
    for (int s = 0; s < ndata_sets; s++) {
        DetritalLike = 12345.0;
        ResetRandom();
        writeOut(s, -10);
        if (s == kRiver - 1) {
            EXPECT_NE(DetritalLike, 12345.0) << "set " << s;
            EXPECT_EQ(NDATAAFT_depth, 2);
        } else {
            EXPECT_EQ(DetritalLike, 12345.0) << "set " << s;
        }
    }
}

TEST_F(DetritalScoring, ExpectedAndModeModelsEachSeeTheWholeProfile)
{
    // The sampler's end of run: per set the expected model (-10), then the
    // mode model (-20). Each model's detrital call must see the three
    // placeholder points once each; on the same history both score the same.
    double expected = 0, mode = 0;
    for (int s = 0; s < kRiver; s++) {
        ResetRandom();
        writeOut(s, -10);
        if (s == kRiver - 1) expected = DetritalLike;
        ResetRandom();
        writeOut(s, -20);
        if (s == kRiver - 1) mode = DetritalLike;
    }
    EXPECT_EQ(NDATAAFT_depth, 3);
    ASSERT_EQ(NDATAHe_depth, 2);
    const float depth[] = {2200, 1500, 800};
    for (int n = 0; n < 3; n++) EXPECT_FLOAT_EQ(DetritalHeAgePredDepth[n], depth[n]);
    EXPECT_TRUE(std::isfinite(expected));
    EXPECT_EQ(mode, expected);
}

TEST_F(DetritalScoring, DeepBurnInEvaluationsScoreTheWholeProfileEachTime)
{
    // The chain numbers its burn-in iterations below zero (iteration minus
    // burn-in), down past the numbers of the end-of-run write-out: however
    // long the burn-in, each evaluation of the whole run stores the profile
    // afresh and scores the detrital sample, as after the burn-in.
    ResetRandom();
    const double afterBurnIn = scoreAll();
    const double detrital = DetritalLike;
    ASSERT_TRUE(std::isfinite(detrital));
    struct Case {
        int first, calls;
    } cases[] = {{-10, 1}, {-12, 1}, {-20, 1}, {-500, DETRITAL_MAXPOINTS + 5}};
    for (const Case& c : cases) {
        for (int k = 0; k < c.calls; k++) {
            const int iteration = c.first + k;
            DetritalLike = 12345.0;
            ResetRandom();
            ASSERT_EQ(score(0, ndata_sets, iteration), afterBurnIn) << "burn-in iteration " << iteration;
            ASSERT_EQ(DetritalLike, detrital) << "burn-in iteration " << iteration;
            ASSERT_EQ(NDATAAFT_depth, 3) << "burn-in iteration " << iteration;
            ASSERT_EQ(NDATAHe_depth, 2) << "burn-in iteration " << iteration;
        }
    }
}

TEST_F(DetritalScoring, AgeGridFromZeroKeepsTheDistributionWhereTheAgesAre)
{
    // The grid starts at 0 Ma. The profile's predicted ages lie between
    // about 20 and 90 Ma; the wide kernels of grains with few tracks must not
    // heap the catchment distribution onto the 0 Ma point.
    ASSERT_EQ(Detrital_pdfx[0], 0.0f);
    ResetRandom();
    scoreAll();
    EXPECT_LT(DetritalAFT_pdf[0], 0.05f);
    for (int i = 0; i < NHypsometry; i++) EXPECT_LT(DetritalAFTElev[i][0], 0.05f) << "elevation " << i;
    float below10 = 0, total = 0;
    for (int j = 0; j < NGRID; j++) {
        total += DetritalAFT_pdf[j];
        if (Detrital_pdfx[j] < 10.0f) below10 += DetritalAFT_pdf[j];
    }
    EXPECT_NEAR(total, 1.0f, 1e-4f);
    EXPECT_LT(below10, 0.2f);
}

TEST_F(DetritalScoring, SameHistoryScoresTheSame)
{
    ResetRandom();
    const double first = scoreAll();
    std::vector<float> aft(DetritalAFT_pdf, DetritalAFT_pdf + NGRID);
    ResetRandom();
    const double second = scoreAll();
    EXPECT_EQ(first, second);
    for (int j = 0; j < NGRID; j++) ASSERT_EQ(DetritalAFT_pdf[j], aft[j]) << "grid point " << j;

    // The fission-track grains draw only from their own seeded sequence:
    // even without resetting the other generators, the AFT catchment
    // distribution repeats exactly.
    scoreAll();
    for (int j = 0; j < NGRID; j++) ASSERT_EQ(DetritalAFT_pdf[j], aft[j]) << "grid point " << j;
}

TEST_F(DetritalScoring, FullStoresTakeNoMorePoints)
{
    // Write-out calls for a later set keep the counts: at the stores' last
    // slot a further placeholder is not stored (and nothing is written past).
    NDATAAFT_depth = NDATAHe_depth = NDATAZHe_depth = DETRITAL_MAXPOINTS - 1;
    writeOut(2, -10);
    EXPECT_EQ(NDATAAFT_depth, DETRITAL_MAXPOINTS - 1);
    EXPECT_EQ(NDATAHe_depth, DETRITAL_MAXPOINTS - 1);
    EXPECT_EQ(NDATAZHe_depth, DETRITAL_MAXPOINTS - 1);
}

// ---- The catchment-weight fit on a run's own system --------------------------------------------

// The river sample's hypsometry fitted (mode 1: each fit starts from the
// curve's weights; mode 2: from the weights of the fit before). The first
// scoring builds the run's own system, 623 rows of the four data kinds'
// densities by elevation; a river made from known weights on it must give
// them back, in mode 2 over fit after fit.
class CatchmentFitOnTheRunsSystem : public DetritalRun, public ::testing::WithParamInterface<int> {};

TEST_P(CatchmentFitOnTheRunsSystem, RiverMadeFromKnownWeightsGivesThemBack)
{
    const int mode = GetParam();
    std::string hypsometry = readText(kFixtures + "riverHy.txt");
    hypsometry.replace(0, 3, "4 " + std::to_string(mode));
    ASSERT_GE(runWithRiver(readText(kFixtures + "river.txt"), hypsometry), 0.0f) << SetupMessage;
    ASSERT_EQ(DoHyp, mode);
    IGNORE_ALL[kRiver] = 1;
    prepareScoring();
    ResetRandom();
    scoreAll();
    ASSERT_EQ(In_NdataDet, 201 + 20 + 201 + 201);
    ASSERT_EQ(In_N_Hypsometry, 4);

    const double known[] = {0.4, 0.3, 0.2, 0.1};
    for (int i = 0; i < In_NdataDet; i++) {
        double river = 0;
        for (int e = 0; e < 4; e++) river += Ain[i][e] * known[e];
        bin[i] = static_cast<float>(river);
    }
    double riverNorm = 0;
    for (int i = 0; i < In_NdataDet; i++) riverNorm += bin[i] * bin[i];
    riverNorm = std::sqrt(riverNorm);
    std::vector<double> start(HypsoPPoInitial, HypsoPPoInitial + 4);
    for (int fit = 0; fit < (mode == 2 ? 30 : 1); fit++) {
        for (int e = 0; e < 4; e++) xinitial[e] = static_cast<float>(start[e]);
        int n = 0, its = 0;
        double mI = 0, mF = 0, weights[4] = {};
        kmain(&n, weights, &mI, &mF, &its);
        ASSERT_EQ(n, 4);
        const double sum = weights[0] + weights[1] + weights[2] + weights[3];
        for (int e = 0; e < 4; e++) {
            EXPECT_NEAR(weights[e] / sum, known[e], 1e-3 * known[e]) << "fit " << fit << ", elevation " << e;
            start[e] = weights[e] / sum;
        }
        EXPECT_LE(mF, 1e-5 * riverNorm) << "fit " << fit << ": the river is the known mixture";
    }
}

INSTANTIATE_TEST_SUITE_P(HypsometryModes, CatchmentFitOnTheRunsSystem, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Mode" + std::to_string(info.param);
                         });

// ---- Catchment weights from the curve ---------------------------------------------------------

TEST(HypsometryWeights, CurveBecomesWeights)
{
    struct Case {
        std::vector<double> curve, weights;
    } cases[] = {
        {{0, 0.2, 0.5, 1.0}, {0.1, 0.25, 0.4, 0.25}},
        {{0.1, 0.3, 1.0}, {0.2, 0.45, 0.35}},
        {{0.8}, {0.4}},  // one point: the value after it counts as 0
    };
    for (const auto& c : cases) {
        std::vector<double> curve = c.curve, w(c.curve.size(), -1.0);
        Convert_Hypsometry_to_WeightD(static_cast<int>(curve.size()), w.data(), curve.data());
        for (size_t i = 0; i < w.size(); i++) EXPECT_NEAR(w[i], c.weights[i], 1e-12) << "point " << i;
    }
}

}  // namespace

// ---- A whole sampler run ----------------------------------------------------------------------

namespace {

// A box prior around the profile's cooling: general box 120 +- 20 Ma,
// 100 +- 50 C, rates up to 100 C/Ma (a limit of 0 would hold the history
// still); one free box; the present day at 10 +- 5 C; the profile offset
// 20 +- 10 C, the present-day offset 20 +- 5 C.
const char* kBoxPrior = "3\n120 20 100 50 100 0 0\n40 30 60 40\n10 5\n0 20 10 20 5\n0\n";

class DetritalSamplerRun : public DetritalRun {
protected:
    void TearDown() override
    {
        CloseRunOutputFiles();
        FreeDetritalRun();
        // Counts a run leaves that other suites take to start at 0.
        std::fill(jcount, jcount + MCMC_MAXPOINTS_COUNT, 0);
        GEN_SYNTHETIC = 0;
        BinaryOutput = 0;
        ConstrainStratAge = 0;
        DetritalRun::TearDown();
    }

    // Sets the fixture up in the run's directory and runs a short chain.
    std::string runChain()
    {
        EXPECT_GE(runFixture(), 0.0f) << SetupMessage;
        IGNORE_ALL[kRiver] = 1;
        std::ofstream(dir + "MTdata.txt") << kBoxPrior;
        // The run itself restarts every generator it draws from: the second
        // chain repeats the first although the generators ran on in between.
        trackmcmc(0, 0, 4, 6, 2, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        CloseRunOutputFiles();
        return readText(dir + "Detrital.txt");
    }
};

TEST_F(DetritalSamplerRun, ShortChainWritesTheDetritalSummaryAndRepeats)
{
    const std::string first = runChain();
    EXPECT_EQ(first.rfind("Observed AFT ages\n8\n", 0), 0u) << first.substr(0, 200);
    EXPECT_NE(first.find("Observed ZHe ages\n1\n"), std::string::npos);
    EXPECT_NE(first.find("AFTAgeElevDistributions"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir + "DetritalResampler.txt"));
    // Same inputs, same seeds: the same detrital summary.
    FreeDetritalRun();
    freeAllSetupMemory();
    EXPECT_EQ(runChain(), first);
}

TEST_F(DetritalSamplerRun, WeightsOfAnEarlierRunStayOutOfTheSummary)
{
    const std::string first = runChain();
    FreeDetritalRun();
    freeAllSetupMemory();
    // The expected and mode models' weights as a run that sampled the
    // hypsometry leaves them; this run samples none.
    std::fill(std::begin(DetritalWProbExp), std::end(DetritalWProbExp), 0.25);
    std::fill(std::begin(DetritalWProbMode), std::end(DetritalWProbMode), 0.5);
    EXPECT_EQ(runChain(), first);
}

}  // namespace
