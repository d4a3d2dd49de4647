// Run set-up and sample data reader: every writer's form of the sample data
// file, the profile geometry, "CentralAges.txt" and the refusal of bad files.
#include "set_up_fix.h"

#include "Argon.h"
#include "he_variation.h"
#include "hediff_models.h"
#include "hediff_profile.h"
#include "osl.h"
#include "track.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(TEST_DATA_DIR) + "/set_up/";

// A working directory with its own file list; the run state is released
// after every test.
class SetUpTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        char pattern[] = "/tmp/corvane_setup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        nzr1R = nzr2R = -1;
    }

    void TearDown() override
    {
        freeAllSetupMemory();
        fs::remove_all(dir);
    }

    void writeFile(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    void writeList(const std::vector<std::string>& paths)
    {
        std::string text;
        for (const auto& p : paths) text += p + "\n";
        writeFile(dir + "TRACKMCMCFILES.txt", text);
    }

    float runSetup(int n, double* timeMax = nullptr, int* hier = nullptr)
    {
        double t = 0;
        int h = 0;
        std::string d = dir;
        return setup(n, timeMax ? timeMax : &t, hier ? hier : &h, static_cast<int>(d.size()), d.data());
    }

    float runFixtures(const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        for (const auto& n : names) paths.push_back(kFixtures + n);
        writeList(paths);
        return runSetup(static_cast<int>(paths.size()));
    }

    std::string readText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// ---- One fixture per writer form ---------------------------------------------------

TEST_F(SetUpTest, SettingsDialogFileReadsEveryLineKind)
{
    ASSERT_GE(runFixtures({"assembled.txt"}), 0.0f) << SetupMessage;
    const int s = 0;
    EXPECT_FLOAT_EQ(Depth[s], 1500.0f);
    EXPECT_EQ(MN_obstrack[s], 3);
    EXPECT_EQ(MN_crystal[s], 2);
    EXPECT_DOUBLE_EQ(Mrho_d[s], 1.23457e+06);
    // "-0 0.8 -0.22": code 0 with three composition bins.
    EXPECT_EQ(kinpar[s], 0);
    EXPECT_DOUBLE_EQ(kinetic_par[s], 0.8);
    EXPECT_DOUBLE_EQ(kinetic_par_error[s], 0.22);
    ASSERT_EQ(NCompBins[s], 3);
    EXPECT_DOUBLE_EQ(CompBinL[s][2], 1.0);
    EXPECT_DOUBLE_EQ(CompBinU[s][2], 2.0);
    // A negative initial length is sampled.
    EXPECT_EQ(lengthredperturb[s], 1);
    EXPECT_EQ(HaveLLo, 1);
    // "-50 -50 100 -100": no predepositional history, magnitudes kept.
    EXPECT_EQ(IGNORE_PREDEP[s], 1);
    EXPECT_FLOAT_EQ(time_cen_fixed[s][0], 50.0f);
    EXPECT_FLOAT_EQ(time_err_fixed[s][0], 50.0f);
    EXPECT_FLOAT_EQ(temp_err_fixed[s][0], 100.0f);
    EXPECT_DOUBLE_EQ(StratTimeMax, 100.0);
    // "15 -10": a fixed present-day temperature, error stored positive.
    EXPECT_FLOAT_EQ(Present_temp[s], 15.0f);
    EXPECT_FLOAT_EQ(Present_temp_err[s], 10.0f);
    EXPECT_EQ(NumberFixPresTemp, 1);
    EXPECT_EQ(FixPresTemp, 0);
    // Rows: a negative grain composition allows negative compositions;
    // projected lengths carry their angle second.
    EXPECT_DOUBLE_EQ(MNi[s][1], 20.0);
    EXPECT_EQ(Marrick, 1);
    EXPECT_DOUBLE_EQ(MLengthAngle[s][1], 1.2);
    EXPECT_DOUBLE_EQ(MLengthComp[s][1], 0.0);
    EXPECT_DOUBLE_EQ(MLengthComp[s][2], 0.3);
    // Helium block.
    ASSERT_EQ(MNHe[s], 2);
    EXPECT_EQ(HeRaddamSample[s], 5);
    EXPECT_FLOAT_EQ(MHe_obs[0][1][s], 20.0f);                 // zoned: sign removed
    EXPECT_FLOAT_EQ(MHe_obs[0][5][s], 45.0f);                 // equivalent sphere of 120 x 80 x 80
    EXPECT_EQ(M_IsZoned[s], 2);
    EXPECT_DOUBLE_EQ(Z_R_zoned[s][1], 45.5e-6);
    EXPECT_DOUBLE_EQ(Z_USpatialInput[s][1], 20.0);
    EXPECT_EQ(He43Moves[s], 5);
    EXPECT_EQ(He43MovesMin[s], 2);
    EXPECT_EQ(MySampleHeZoning[s], 0);
    EXPECT_EQ(MRaddam[0][s], 5);
    EXPECT_FLOAT_EQ(MHe_eject[0][s], 20e-6f);
    EXPECT_FLOAT_EQ(MG2015Eb[0][s], 34000.0f);
    EXPECT_FLOAT_EQ(MHeVaryeU[s][0], 10.0f);
    EXPECT_EQ(eUvary, 1);
    EXPECT_EQ(MySampleHe[1][s], -1);                          // both signs: ignored
    EXPECT_FLOAT_EQ(MHe_obs[1][3][s], 45.6f);
    EXPECT_EQ(BrokenCrystal[s][1], 1);
    EXPECT_EQ(HaveBrokenCrystals, 1);
    EXPECT_EQ(MRaddam[1][s], -5);
    EXPECT_FLOAT_EQ(MG2015EbMax[1][s], 40000.0f);
    EXPECT_EQ(Ebvary, 1);
    // Vitrinite block after the analyses' count line.
    EXPECT_EQ(NVR[s], 1);
    EXPECT_FLOAT_EQ(MVR[s], 0.85f);
    EXPECT_FLOAT_EQ(MVRErr[s], 0.05f);
    EXPECT_EQ(MVRconstrain[s], 1);
    EXPECT_EQ(HIERACHICAL, 1);                               // negative error: error scale sampled
    EXPECT_EQ(MNVR_E[s], 2);
    EXPECT_DOUBLE_EQ(MVREa[1][s], 150.0);
    EXPECT_DOUBLE_EQ(MVRF[1][s], 0.97);
    EXPECT_EQ(NOVITRINITE, 0);
    EXPECT_NE(HeClosureTime[s], nullptr);
    ASSERT_NE(HeSin[s], nullptr);
    EXPECT_NEAR(HeSin[s][0][0][0], 2.0 * 3.14159265358979 / (45e-6 * 45e-6), 1.0);
}

TEST_F(SetUpTest, HeftyConversionEndsAfterTheLengths)
{
    ASSERT_GE(runFixtures({"hefty_Corvane.txt"}), 0.0f) << SetupMessage;
    EXPECT_EQ(kinpar[0], 3);
    EXPECT_EQ(ConstrainStratAge, 1);
    EXPECT_FLOAT_EQ(time_cen_fixed[0][0], 15.0f);
    EXPECT_FLOAT_EQ(temp_cen_fixed[0][0], 20.0f);
    EXPECT_DOUBLE_EQ(MFT_age[0], 85.5);
    EXPECT_DOUBLE_EQ(MLength[0][2], 12.2);
    EXPECT_DOUBLE_EQ(MLengthAngle[0][2], 20.0);
    EXPECT_DOUBLE_EQ(MLengthComp[0][2], 0.45);
    EXPECT_DOUBLE_EQ(MGrainComp[0][1], 0.5);
    EXPECT_EQ(MNHe[0], 0);
    EXPECT_EQ(NVR[0], 0);
    EXPECT_EQ(HaveFT, 1);
    EXPECT_EQ(FixPresTemp, 1);
}

TEST_F(SetUpTest, WellFileIsVitriniteOnly)
{
    ASSERT_GE(runFixtures({"W1_VR_0.txt"}), 0.0f) << SetupMessage;
    EXPECT_FLOAT_EQ(Depth[0], -250.0f);
    EXPECT_FLOAT_EQ(time_cen_fixed[0][0], 25.0f);
    EXPECT_FLOAT_EQ(time_err_fixed[0][0], 1.25f);
    EXPECT_FLOAT_EQ(Present_temp[0], 25.0f);
    EXPECT_FLOAT_EQ(Present_temp_err[0], 1.5f);
    EXPECT_EQ(MNHe[0], 0);
    EXPECT_EQ(NVR[0], 1);
    EXPECT_EQ(MVRconstrain[0], 0);
    EXPECT_EQ(OnlyVR[0], 1);
    EXPECT_EQ(NOTRACKS[0], 1);
    EXPECT_EQ(HIERACHICAL, 0);
    // Barker and Pawlewicz: 0.85 %Ro -> 122.4 C, up to 130, plus 10.
    EXPECT_FLOAT_EQ(TmaxVR, 140.0f);
}

TEST_F(SetUpTest, TessalynExportReadsBoxAndPresentDay)
{
    ASSERT_GE(runFixtures({"site4MP_1.corvane"}), 0.0f) << SetupMessage;
    EXPECT_FLOAT_EQ(Depth[0], 120.0f);
    EXPECT_FLOAT_EQ(time_cen_fixed[0][0], 10.0f);
    EXPECT_FLOAT_EQ(temp_err_fixed[0][0], 20.0f);
    EXPECT_FLOAT_EQ(Present_temp_cen[0], 10.0f);
    EXPECT_FLOAT_EQ(Present_temp_err[0], 5.0f);
    // With two constraint lines the present-day line fixes the temperature
    // even with a positive error.
    EXPECT_EQ(NumberFixPresTemp, 1);
    EXPECT_EQ(FixPresTemp, 0);
    EXPECT_DOUBLE_EQ(MNs[0][1], 8.0);
    EXPECT_DOUBLE_EQ(MLengthAngle[0][1], 50.0);
    EXPECT_DOUBLE_EQ(Msd_error[0], 85.0);
}

// The components Tessalyn exports from its bundled example (the files its
// export test writes) open as samples with their grains, lengths and the
// example's deposition box, younger than their grains.
TEST_F(SetUpTest, TessalynExampleComponentsOpenWithTheirGrains)
{
    struct Case {
        const char* file;
        int grains, lengths;
        double age;
    };
    const Case cases[] = {{"tessalyn_example_MP_1.corvane", 5, 2, 49.437027},
                          {"tessalyn_example_MP_2.corvane", 3, 1, 121.361504}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_GE(runFixtures({c.file}), 0.0f) << SetupMessage;
        EXPECT_EQ(HaveFT, 1);
        EXPECT_EQ(MN_crystal[0], c.grains);
        EXPECT_EQ(MN_obstrack[0], c.lengths);
        EXPECT_DOUBLE_EQ(MFT_age[0], c.age);
        EXPECT_EQ(ConstrainStratAge, 1);
        EXPECT_FLOAT_EQ(time_cen_fixed[0][0], 30.0f);
        EXPECT_FLOAT_EQ(temp_cen_fixed[0][0], 20.0f);
    }
}

TEST_F(SetUpTest, SyntheticDetritalBlockReadsCompositionLengthsAndHe)
{
    ASSERT_GE(runFixtures({"synthetic.txt"}), 0.0f) << SetupMessage;
    EXPECT_EQ(NCompBins[0], 2);
    EXPECT_EQ(Projected[0], 2);
    // Projection code 2: no angles, the second field is the composition.
    EXPECT_DOUBLE_EQ(MLengthComp[0][1], 2.5);
    EXPECT_DOUBLE_EQ(MLengthAngle[0][1], 0.0);
    EXPECT_DOUBLE_EQ(MGrainComp[0][0], 1.5);
    ASSERT_EQ(MNHe[0], 2);
    EXPECT_FLOAT_EQ(MHe_obs[1][3][0], 30.0f);
    EXPECT_FLOAT_EQ(MHe_obs[1][5][0], 60.0f);                 // no second dimension: radius as given
    EXPECT_EQ(HeMineral[1][0], 0);
    EXPECT_EQ(HeMineralP[1][0], 2);
    EXPECT_EQ(HaveHe, 1);
}

// ---- Codes of the mineral line -----------------------------------------------------

struct MineralCase {
    const char* line;
    int mineral;
    int code;
    float d0;
    float ea;
    int arbel;
};
// Readable case names in the test list.
void PrintTo(const MineralCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }


class MineralLineTest : public SetUpTest, public ::testing::WithParamInterface<MineralCase> {};

TEST_P(MineralLineTest, DamageCodeAndDiffusion)
{
    const MineralCase& c = GetParam();
    std::string text = "M\n0 0 100\n0 0 0 0 0 0\n105\n0 2 0\n1 16.3\n1\n0\n1\n0 0\n0 0\n0 0\n1\n0\n"
                       "5 10 20 0 50 2 100 80 80\n" + std::string(c.line) + "\n";
    writeFile(dir + "m.txt", text);
    writeList({dir + "m.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_EQ(HeMineral[0][0], c.mineral);
    EXPECT_EQ(MRaddam[0][0], c.code);
    EXPECT_FLOAT_EQ(MDo[0][0], c.d0);
    EXPECT_FLOAT_EQ(MEa[0][0], c.ea);
    EXPECT_EQ(Arbel, c.arbel);
}

INSTANTIATE_TEST_SUITE_P(SetUpCodes, MineralLineTest, ::testing::Values(
    MineralCase{"A 20 1e-3 100000 1 2", 0, 1, 2e-7f, 109200.0f, 0},
    MineralCase{"a 20 1e-3 100000 2 2 0", 0, 2, 6.0714e-05f, 122300.0f, 0},
    MineralCase{"A 20 1e-3 100000 3 2", 0, 1, 2e-7f, 109200.0f, 0},          // apatite 3 -> 1
    MineralCase{"Z 20 1e-3 100000 1 2", 1, 3, 19.3188f, 165000.0f, 0},       // zircon > 0 -> 3
    MineralCase{"A 20 1e-3 100000 -2 2", 0, 2, 6.0714e-05f, 122300.0f, 1},   // Willett
    MineralCase{"K 20 1e-3 100000 2 1", 3, 0, 1e-3f, 100000.0f, 0},          // other minerals: 0
    MineralCase{"20 1e-3 100000", 0, 0, 1e-3f, 100000.0f, 0}));              // 3-field form

// ---- Profile geometry ---------------------------------------------------------------

std::string profileSample(int elevation, const char* presentDay)
{
    std::string text = "P" + std::to_string(elevation) + "\n0 0 " + std::to_string(elevation) +
                       "\n1 0 1 350 1e6 2000\n105\n0 2 0.1\n1 16.3\n1\n0\n1\n" + presentDay +
                       "\n50 2\n14 1.4\n1.5 0.15\n10 20 2\n";
    return text;
}

TEST_F(SetUpTest, ThreeSampleProfileTakesLastAndFirstAsReferences)
{
    const int elevations[] = {100, 300, 200};
    const char* presentDays[] = {"10 -1", "20 -1", "30 -1"};
    std::vector<std::string> paths;
    for (int i = 0; i < 3; i++) {
        paths.push_back(dir + "p" + std::to_string(i) + ".txt");
        writeFile(paths.back(), profileSample(elevations[i], presentDays[i]));
    }
    writeList(paths);
    ASSERT_GE(runSetup(3), 0.0f) << SetupMessage;
    EXPECT_EQ(ndata_sets, 3);
    EXPECT_EQ(nzr1, 2);
    EXPECT_EQ(nzr2, 0);
    EXPECT_FLOAT_EQ(ElevationDiff, 0.1f);        // first and last: 100 and 200 m
    EXPECT_FLOAT_EQ(ElevationDiffModel, 0.1f);
    EXPECT_FLOAT_EQ(DeltaT, 20.0f);              // 30 - 10, default references: not scaled
    EXPECT_FLOAT_EQ(dTdz, 0.2f);                 // 20 C over 100 m

    // User-chosen references 1 (300 m) and 0 (100 m): the difference is scaled.
    freeAllSetupMemory();
    nzr1R = 1;
    nzr2R = 0;
    ASSERT_GE(runSetup(3), 0.0f) << SetupMessage;
    EXPECT_EQ(nzr1, 1);
    EXPECT_EQ(nzr2, 0);
    EXPECT_FLOAT_EQ(ElevationDiffModel, 0.2f);
    EXPECT_FLOAT_EQ(DeltaT, 40.0f);
}

TEST_F(SetUpTest, ProfileWithoutFixedTemperaturesHasNoDifference)
{
    writeFile(dir + "a.txt", profileSample(100, "10 5"));
    writeFile(dir + "b.txt", profileSample(100, "20 5"));
    writeList({dir + "a.txt", dir + "b.txt"});
    ASSERT_GE(runSetup(2), 0.0f) << SetupMessage;
    EXPECT_FLOAT_EQ(DeltaT, -1.0f);
    EXPECT_FLOAT_EQ(dTdz, -1.0f);
    EXPECT_FLOAT_EQ(ElevationDiff, 0.0f);
}

TEST_F(SetUpTest, ReturnsOldestAgeSpanAndHierarchicalFlag)
{
    writeList({kFixtures + "hefty_Corvane.txt", kFixtures + "assembled.txt"});
    double span = 0;
    int hier = 0;
    float oldest = runSetup(2, &span, &hier);
    EXPECT_FLOAT_EQ(oldest, 95.2f);
    EXPECT_DOUBLE_EQ(span, 110.0);               // 95.2 + 2 x 6.1, up to a multiple of 5
    EXPECT_EQ(hier, 1);
    EXPECT_EQ(NSUM_DATA, (1 + 3) + (1 + 3 + 2 + 1));
}

// ---- A data set after another ------------------------------------------------------------

// Scores data set 0 on a plain cooling path, as a run's chain does.
void scoreFirstSet()
{
    ntime = 3;
    const double t[] = {100.0, 60.0, 20.0, 0.0}, T[] = {120.0, 90.0, 50.0, 10.0};
    for (int k = 0; k <= ntime; ++k) {
        rtime[k] = t[k];
        rtemp[k] = T[k];
        offset[k] = 0.0f;
    }
    double lik = 0.0;
    tracks(&lik, 0, 0, 1, 0);
}

// Run with a Cl sample, then with a Dpar sample read into the same place:
// the observed kinetic value the second run reports (the summary's blocks,
// "Kin In") is the second sample's own, and starting afresh with each data
// set forgets the first one's.
TEST_F(SetUpTest, ObservedKineticValueIsTheDataSetsOwn)
{
    std::string dpar = readText(kFixtures + "hefty_Corvane.txt");
    const std::string cl = "\n3 0.45 0.1\n";
    ASSERT_NE(dpar.find(cl), std::string::npos);
    dpar.replace(dpar.find(cl), cl.size(), "\n0 2.0 0.2\n");
    writeFile(dir + "dpar.txt", dpar);

    ASSERT_GE(runFixtures({"hefty_Corvane.txt"}), 0.0f) << SetupMessage;
    scoreFirstSet();
    EXPECT_DOUBLE_EQ(Store_kinetic_par[0], 0.45);

    writeList({dir + "dpar.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    scoreFirstSet();
    EXPECT_DOUBLE_EQ(kinetic_par[0], 2.0);
    EXPECT_DOUBLE_EQ(Store_kinetic_par[0], 2.0);

    Reload43[0] = 1;
    ForgetDataSet();
    EXPECT_EQ(Store_kinetic_par[0], 0.0);
    EXPECT_EQ(Reload43[0], 0);
}

// ---- "CentralAges.txt" -----------------------------------------------------------------

TEST_F(SetUpTest, CentralAgesMatchesTheFormats)
{
    ASSERT_GE(runFixtures({"hefty_Corvane.txt", "W1_VR_0.txt"}), 0.0f) << SetupMessage;
    const std::string expected =
        "85.500000 14.100000 1.500000\n"
        "105 3 0.450000 0.100000\n"
        "1 16.299999 1 0 1\n"
        "1 0\n"
        "15.000000 5.000000 20.000000 20.000000\n"
        "0 0 0 0 0 0.000000 0\n"
        "0.000000 0.000000 0.000000\n"
        "105 0 0.000000 0.000000\n"
        "1 16.299999 0 0 0\n"
        "1 1\n"
        "25.000000 1.250000 20.000000 20.000000\n"
        "25.000000 1.500000\n"
        "0 0 0 1 0 0.850000 0\n";
    EXPECT_EQ(readText(dir + "CentralAges.txt"), expected);
}

TEST_F(SetUpTest, CentralAgesNegatesTimesWithoutPredepositionalHistory)
{
    ASSERT_GE(runFixtures({"assembled.txt"}), 0.0f) << SetupMessage;
    const std::string text = readText(dir + "CentralAges.txt");
    EXPECT_NE(text.find("\n1 1\n-50.000000 -50.000000 100.000000 100.000000\n15.000000 10.000000\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("2 5 0 1 1 0.850000 0\n"), std::string::npos) << text;
}

// ---- Bad input ---------------------------------------------------------------------

const char* const kGoodSample =
    "Bad\n0 0 100\n0 2 2 350 1e6 2000\n105\n0 2 0.1\n1 16.3\n1\n0\n1\n"
    "50 2\n14 1.4\n1.5 0.15\n10 20\n12 25\n14 30\n13 40\n";

struct BadCase {
    const char* name;
    std::string sample;    // sample file text ("" = use kGoodSample)
    int files;             // files given to setup
    std::string listLine;  // list line ("" = the sample path)
    const char* fileInMessage;
    const char* expected;
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

std::string withHe(const std::string& block) { return std::string(kGoodSample) + block; }

std::string heAnalyses(int n)
{
    std::string block = std::to_string(n) + "\n0\n";
    for (int a = 0; a < n; a++) block += "5 10 20 0 50 2 100 80 80\nA 20 0.005 138000 0 2 0\n";
    return block;
}

std::vector<BadCase> badCases()
{
    std::string zoned = "1\n0\n5 -10 -20 -1 50 2 100 80 80\n15\n";
    for (int k = 0; k < 15; k++) zoned += std::to_string(k * 3) + " 10 20 1\n";
    zoned += "5 14 14\nA 20 0.005 138000 0 2 0\n";
    return {
        {"truncated", "Bad\n0 0 100\n0 2 2 350 1e6 2000\n105\n0 2 0.1\n1 16.3\n1\n0\n1\n50 2\n",
         1, "", "s.txt", "line 11: file ends where the mean-track-length line belongs"},
        {"non-numeric", replaced(kGoodSample, "350", "3x0"), 1, "", "s.txt",
         "line 3: count (constraints, lengths, grains, zeta, rho-d, Nd) line: field 4 \"3x0\" is not a number"},
        {"51 files", "", 51, "", "TRACKMCMCFILES.txt", "line 51: 51 data files, at most 50"},
        {"31 He analyses", withHe(heAnalyses(31)), 1, "", "s.txt", "line 17: 31 He analyses, at most 30"},
        {"21 composition bins", replaced(kGoodSample, "0 2 0.1\n", "-0 2 -0.1\n21\n"), 1, "", "s.txt",
         "line 6: 21 composition bins, at most 20"},
        {"15 zones", withHe(zoned), 1, "", "s.txt", "line 20: 15 zones, 1 to 14 allowed"},
        {"501 grains", replaced(kGoodSample, "0 2 2 350", "0 2 501 350"), 1, "", "s.txt",
         "line 3: 501 counted grains, at most 500"},
        {"1001-byte path", "", 1, std::string(1001, 'x'), "TRACKMCMCFILES.txt",
         "line 1: path longer than 999 bytes"},
        {"missing mineral line", withHe("1\n0\n5 10 20 0 50 2 100 80 80\n"), 1, "", "s.txt",
         "line 20: file ends where the mineral line of He analysis 1 belongs"},
        {"kinetic code 7", replaced(kGoodSample, "0 2 0.1\n", "7 2 0.1\n"), 1, "", "s.txt",
         "line 5: kinetic-parameter code 7 is not one of 0 to 5"},
        {"G2015 sample with a 3-field mineral line",
         withHe("1\n5\n5 10 20 0 50 2 100 80 80\n20 0.005 138000\n"), 1, "", "s.txt",
         "line 20: the 3-field mineral line of He analysis 1 carries no damage parameters, "
         "which the sample's damage code 5 needs"},
        {"annealing code 101", replaced(kGoodSample, "105\n", "101\n"), 1, "", "s.txt",
         "line 4: annealing-model code 101 is not known"},
        {"four-field mineral line", withHe("1\n0\n5 10 20 0 50 2 100 80 80\nA 20 0.005 138000\n"), 1, "",
         "s.txt", "line 20: mineral line of He analysis 1 holds 4 fields: 3, 6 or 7 expected"},
    };
}

// A sample whose one constraint line (line 10) is `line`.
std::string withConstraint(const std::string& line)
{
    return replaced(replaced(kGoodSample, "0 2 2 350", "1 2 2 350"), "1\n50 2\n", "1\n" + line + "\n50 2\n");
}

// One He analysis (line 19) with its mineral line (line 20).
std::string withAnalysis(const std::string& analysis, const std::string& mineral)
{
    return withHe("1\n0\n" + analysis + "\n" + mineral + "\n");
}

const char* const kAnalysis = "5 10 20 0 50 2 100 80 80";
const char* const kMineral = "A 20 0.005 138000 0 2 0";

// Values no rock, grain or track can have.
std::vector<BadCase> impossibleValueCases()
{
    return {
        // Track lengths (lines 15 and 16) and their c-axis angles.
        {"track length 0", replaced(kGoodSample, "14 30\n", "0 30\n"), 1, "", "s.txt",
         "line 15: track 1: length 0 um lies outside 0 to 25 um"},
        {"negative track length", replaced(kGoodSample, "14 30\n", "-14 30\n"), 1, "", "s.txt",
         "line 15: track 1: length -14 um"},
        {"track length 26 um", replaced(kGoodSample, "13 40\n", "26 40\n"), 1, "", "s.txt",
         "line 16: track 2: length 26 um lies outside 0 to 25 um"},
        {"c-axis angle 91", replaced(kGoodSample, "14 30\n", "14 91\n"), 1, "", "s.txt",
         "line 15: track 1: c-axis angle 91 lies outside 0 to 90 degrees"},
        {"negative c-axis angle", replaced(kGoodSample, "13 40\n", "13 -5\n"), 1, "", "s.txt",
         "line 16: track 2: c-axis angle -5"},
        {"angle of a three-field line without projection",
         replaced(replaced(kGoodSample, "1\n0\n1\n50", "0\n0\n1\n50"), "14 30\n13 40\n", "14 3\n13 120 0.5\n"), 1,
         "", "s.txt", "line 16: track 2: c-axis angle 120"},
        // A composition holds its kind's bound (line 5 names the kind, Dpar).
        {"grain Dpar of 12 um", replaced(kGoodSample, "10 20\n", "10 20 12\n"), 1, "", "s.txt",
         "line 13: grain 1: composition 12 lies above Dpar's 10 um"},
        {"track Dpar of 10.001 um", replaced(kGoodSample, "13 40\n", "13 40 10.001\n"), 1, "", "s.txt",
         "line 16: track 2: composition 10.001 lies above Dpar's 10 um"},
        {"grain Cl of 7.5 wt %", replaced(replaced(kGoodSample, "0 2 0.1\n", "3 2 0.1\n"), "10 20\n", "10 20 7.5\n"),
         1, "", "s.txt", "line 13: grain 1: composition 7.5 lies above Cl's 7 wt %"},
        // Counted grains (lines 13 and 14) and the constants that date them (line 3).
        {"negative Ns", replaced(kGoodSample, "10 20\n", "-10 20\n"), 1, "", "s.txt",
         "line 13: grain 1: Ns -10 and Ni 20 are track counts, never negative"},
        {"negative Ni", replaced(kGoodSample, "12 25\n", "12 -25\n"), 1, "", "s.txt", "line 14: grain 2: Ns 12 and Ni -25"},
        {"fractional Ns", replaced(kGoodSample, "12 25\n", "10.5 25\n"), 1, "", "s.txt",
         "line 14: grain 2: Ns 10.5 is a count of tracks, a whole number"},
        {"a billion tracks in a grain", replaced(kGoodSample, "12 25\n", "1e9 25\n"), 1, "", "s.txt",
         "line 14: grain 2: Ns 1e+09 and Ni 25 are more than the 100000 tracks one grain can show"},
        {"zeta 0", replaced(kGoodSample, "350 1e6 2000", "0 1e6 2000"), 1, "", "s.txt",
         "line 3: zeta is 0: it must be positive to date the 2 counted grains"},
        {"negative rho-d", replaced(kGoodSample, "350 1e6 2000", "350 -1e6 2000"), 1, "", "s.txt",
         "line 3: rho-d is -1e+06: it must be positive"},
        {"Nd 0", replaced(kGoodSample, "350 1e6 2000", "350 1e6 0"), 1, "", "s.txt", "line 3: Nd is 0"},
        // He analyses (line 19) and their mineral lines (line 20).
        {"He grain of size 0", withAnalysis("5 10 20 0 50 2 0 0 0", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: the grain size must be positive"},
        {"He prism of length 0", withAnalysis("5 10 20 0 50 2 0 80 80", kMineral), 1, "",
         "s.txt", "line 19: He analysis 1: the grain size must be positive"},
        {"He age error 0", withAnalysis("5 10 20 0 50 0 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: the age error is 0"},
        {"He age error -0 (resampled error of 0)", withAnalysis("5 10 20 0 50 -0 100 80 80", kMineral), 1, "",
         "s.txt", "line 19: He analysis 1: the age error is 0"},
        {"negative D0", withAnalysis(kAnalysis, "A 20 -0.005 138000 0 2 0"), 1, "", "s.txt",
         "line 20: mineral line of He analysis 1: D0 -0.005 m2/s must be positive"},
        {"negative D0, 3-field line", withAnalysis(kAnalysis, "20 -1e-3 138000"), 1, "", "s.txt",
         "line 20: mineral line of He analysis 1: D0 -0.001"},
        {"D0 of -0", withAnalysis(kAnalysis, "A 20 -0 138000 5 2 10\n0.1 34 0.5 0.2 0.3"), 1, "", "s.txt",
         "line 20: mineral line of He analysis 1: D0 -0 m2/s must be positive"},
        {"negative Ea", withAnalysis(kAnalysis, "A 20 0.005 -1e9 0 2 0"), 1, "", "s.txt",
         "line 20: mineral line of He analysis 1: Ea -1e+09 J/mol is negative"},
        {"geometry code 3", withAnalysis(kAnalysis, "A 20 0.005 138000 0 3 0"), 1, "", "s.txt",
         "line 20: mineral line of He analysis 1: geometry code 3 is not 0 (slab), 1 (cylinder) or 2 (sphere)"},
        {"geometry code -1", withAnalysis(kAnalysis, "A 20 0.005 138000 0 -1"), 1, "", "s.txt",
         "line 20: mineral line of He analysis 1: geometry code -1"},
        // An eU variation past 100 % runs the eU negative; the He sheet holds the same bound.
        {"eU variation of 150 %", withAnalysis("5 10 20 0 -50 2 100 80 80", "A 20 0.005 138000 0 2 150"), 1, "",
         "s.txt", "line 20: mineral line of He analysis 1: the eU variation 150 % lies outside 0 to 100 %"},
        {"eU variation of -5 %", withAnalysis(kAnalysis, "A 20 0.005 138000 0 2 -5"), 1, "", "s.txt",
         "line 20: mineral line of He analysis 1: the eU variation -5 % lies outside 0 to 100 %"},
        // The He move varies one value of an analysis: an error scale beside
        // an eU variation or a sampled Eb is refused, not run as one of them.
        {"error marked beside an eU variation", withAnalysis("5 10 20 0 50 -2 100 80 80", "A 20 0.005 138000 0 2 10"),
         1, "", "s.txt",
         "line 20: He analysis 1: its error is marked for resampling (a minus sign before the error) beside an eU "
         "variation of 10 %"},
        {"error marked beside a sampled Eb",
         withAnalysis("5 10 20 0 50 -2 100 80 80", "A 20 3e-07 100000 -4 2 0\n2.4e-07 30 13 0.225 -5451 20 40"), 1,
         "", "s.txt",
         "line 20: He analysis 1: its error is marked for resampling (a minus sign before the error) beside the "
         "sampled Eb of damage code -4"},
        // Codes that name no model: the damage model of the sample (line 18) or
        // of one analysis (line 20), the projected-length flag (line 7).
        {"sample damage code 99", withHe("1\n99\n" + std::string(kAnalysis) + "\n" + kMineral + "\n"), 1, "",
         "s.txt", "line 18: damage-model code 99 names no model"},
        {"analysis damage code 7", withAnalysis(kAnalysis, "A 20 0.005 138000 7 2 0"), 1, "", "s.txt",
         "line 20: He analysis 1: damage-model code 7 names no model"},
        {"analysis damage code 99", withAnalysis(kAnalysis, "Z 20 0.005 138000 99 2 0"), 1, "", "s.txt",
         "line 20: He analysis 1: damage-model code 99 names no model"},
        {"projected-length flag 7", replaced(kGoodSample, "1 16.3\n1\n", "1 16.3\n7\n"), 1, "", "s.txt",
         "line 7: projected-length flag 7 is not 1 (projected), -1 (not projected), 2 or 0"},
        // Constraint lines (line 10): times and temperatures a rock can have.
        {"present-day temperature 1e9 C", withConstraint("1e9 5"), 1, "", "s.txt",
         "line 10: present-day temperature 1e+09 +- 5 C reaches above 2000 C"},
        {"present-day temperature -1e9 C", withConstraint("-1e9 -5"), 1, "", "s.txt",
         "line 10: present-day temperature -1e+09 +- 5 C reaches below absolute zero"},
        {"box temperature -1e9 C", withConstraint("50 5 -1e9 10"), 1, "", "s.txt",
         "line 10: constraint temperature -1e+09 +- 10 C reaches below absolute zero"},
        {"box temperature range of 1e9 C", withConstraint("50 5 80 -1e9"), 1, "", "s.txt",
         "line 10: constraint temperature 80 +- 1e+09 C"},
        {"box time beyond 4600 Ma", withConstraint("-5000 5 80 10"), 1, "", "s.txt",
         "line 10: constraint time 5000 +- 5 Ma reaches beyond 4600 Ma"},
        // A deposition box dates the sample's arrival at the surface: never
        // after the present, with or without a predepositional history.
        {"box time range past its time", withConstraint("5 15 80 10"), 1, "", "s.txt",
         "line 10: constraint time 5 +- 15 Ma reaches past the present (0 Ma)"},
        {"box time range past its time, no predepositional history", withConstraint("-5 -5.01 80 10"), 1, "",
         "s.txt", "line 10: constraint time 5 +- 5.01 Ma reaches past the present (0 Ma)"},
        // He ages, errors and grain sizes the He likelihood can score; zone rows.
        {"He age of 5000 Ma", withAnalysis("5 10 20 0 5000 2 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: age 5000 Ma is beyond 4600 Ma"},
        {"He age of 4600.001 Ma", withAnalysis("5 10 20 0 4600.001 2 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: age 4600.001 Ma is beyond 4600 Ma"},
        {"He age error of 1e-30 Ma", withAnalysis("5 10 20 0 50 1e-30 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: age error 1e-30 Ma lies outside 1e-06 to 4600 Ma"},
        {"He age error of 4600.001 Ma", withAnalysis("5 10 20 0 50 4600.001 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: age error 4600.001 Ma lies outside 1e-06 to 4600 Ma"},
        {"He grain of radius 0.5 um", withAnalysis("5 10 20 0 50 2 0.5 0 0", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: a grain radius of 0.5 um lies outside 1 to 10000 um"},
        {"He grain width of 1e-45", withAnalysis("5 10 20 0 50 2 120 1e-45 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: a grain radius of"},
        {"zone radii descending", withHe("1\n0\n5 -10 -20 -1 50 2 100 80 80\n2\n45 10 20 1\n0 10 20 1\n5 2 2\n" +
                                          std::string(kMineral) + "\n"), 1, "", "s.txt",
         "line 22: zone 2: radius 0 um must be above the previous zone's"},
        {"negative zone concentration", withHe("1\n0\n5 -10 -20 -1 50 2 100 80 80\n1\n0 -10 20 1\n5 1 1\n" +
                                                std::string(kMineral) + "\n"), 1, "", "s.txt",
         "line 21: zone 1: U -10, Th 20 and Sm 1 ppm are concentrations, never negative"},
        // A zoned grain whose zones hold no parent, as the same grain unzoned.
        {"zoned grain with He and no parent in any zone",
         withHe("1\n0\n10.5 -0 -0 -0 50 2 100 80 80\n2\n0 0 0 0\n40 0 0 0\n5 2 2\n" + std::string(kMineral) +
                "\n"), 1, "", "s.txt",
         "line 22: zoned He analysis 1: He content 10.5 with no U, Th or Sm in any of its 2 zones"},
        {"zone radius of 5000 um in a 40 um grain",
         withHe("1\n0\n5 -10 -20 -1 50 2 40 0 0\n2\n0 10 20 1\n5000 10 20 1\n5 2 2\n" + std::string(kMineral) +
                "\n"), 1, "", "s.txt",
         "line 22: zone 2: radius 5000 um lies outside the grain of He analysis 1 (at most 40 um from its centre)"},
        {"zone radius past the corners of a 100 x 80 x 80 grain",
         withHe("1\n0\n5 -10 -20 -1 50 2 100 80 80\n1\n76 10 20 1\n5 1 1\n" + std::string(kMineral) + "\n"), 1,
         "", "s.txt", "line 21: zone 1: radius 76 um lies outside the grain of He analysis 1 (at most 75.4983 um"},
        // An age to be computed needs He or a parent, and comes out within the Earth's age.
        {"He age to compute without He or parent", withAnalysis("0 0 0 0 0 2 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: no age given, and no He, U, Th or Sm to compute it from"},
        {"He age to compute past the Earth's", withAnalysis("1e9 1 0 0 0 2 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: He 1e+09 with U 1, Th 0 and Sm 0 ppm gives no age within 0 to 4600 Ma"},
        // Single precision keeps 1e-50 as 0.
        {"D0 of 1e-50 m2/s", withAnalysis(kAnalysis, "A 20 1e-50 138000 0 2 0"), 1, "", "s.txt",
         "line 20: mineral line of He analysis 1: D0 1e-50 m2/s lies below 1.17549e-38 m2/s"},
        // zeta x rho-d below a year dates the grains to nothing.
        {"zeta 1e-45", replaced(kGoodSample, "350 1e6 2000", "1e-45 1e6 2000"), 1, "", "s.txt",
         "line 3: zeta x rho-d is 1e-39: below 1 year"},
        // Vitrinite (a sample without He: the block follows the count line -1, line 17).
        {"vitrinite reflectance of 1e9", withHe("-1\n1e9 0.05\n1\n-1.6 3.7 0 0\n1\n142 1 3e26\n"), 1, "", "s.txt",
         "line 18: vitrinite reflectance 1e+09 +- 0.05 %Ro"},
        {"calibrating vitrinite error of 0", withHe("-1\n0.85 -0\n1\n-1.6 3.7 0 0\n1\n142 1 3e26\n"), 1, "",
         "s.txt", "line 18: vitrinite error 0 %Ro is below 1e-06 %Ro"},
        {"vitrinite error of 1e-45", withHe("-1\n0.85 1e-45\n0\n-1.6 3.7 0 0\n1\n142 1 3e26\n"), 1, "", "s.txt",
         "line 18: vitrinite error 1e-45 %Ro is below 1e-06 %Ro"},
        {"negative activation energy", withHe("-1\n0.85 0.05\n1\n-1.6 3.7 0 0\n1\n-1e9 1 3e26\n"), 1, "",
         "s.txt", "line 22: vitrinite reaction 1: activation energy -1e+09"},
        {"negative frequency factor", withHe("-1\n0.85 0.05\n1\n-1.6 3.7 0 0\n1\n142 1 -3e26\n"), 1, "",
         "s.txt", "line 22: vitrinite reaction 1: activation energy 142 and frequency factor -3e+26"},
        {"reaction weight of 2001", withHe("-1\n0.85 0.05\n1\n-1.6 3.7 0 0\n1\n142 2001 3e26\n"), 1, "",
         "s.txt", "line 20: the reflectance law exp(-1.6 + 3.7 Fr) with these reaction weights reaches"},
        // Numbers past single precision, which the run keeps them in (read as infinity).
        // Elevations past 50 km, counts dated past the Earth, and counts
        // written with points between thousands, as every other reader of
        // counts refuses them.
        {"elevation 50001 m", replaced(kGoodSample, "0 0 100\n", "0 0 50001\n"), 1, "", "s.txt",
         "line 2: elevation 50001 m lies outside -50000 to 50000 m"},
        {"elevation -1e6 m", replaced(kGoodSample, "0 0 100\n", "0 0 -1e6\n"), 1, "", "s.txt",
         "line 2: elevation -1e+06 m lies outside -50000 to 50000 m"},
        {"elevation 50000.001 m", replaced(kGoodSample, "0 0 100\n", "0 0 50000.001\n"), 1, "", "s.txt",
         "line 2: elevation 50000.001 m lies outside -50000 to 50000 m"},
        {"counts dated past the Earth", replaced(kGoodSample, "350 1e6 2000", "1e4 1e8 2000"), 1, "", "s.txt",
         "line 3: zeta 10000 and rho-d 1e+08 date the 2 counted grains to a central age of 2"},
        {"Nd with a point between thousands", replaced(kGoodSample, "350 1e6 2000", "350 1e6 2.000"), 1, "",
         "s.txt", "line 3: count (constraints, lengths, grains, zeta, rho-d, Nd) line: field 6 \"2.000\" is written "
                  "with a point between thousands"},
        {"Ni with a point between thousands", replaced(kGoodSample, "10 20\n", "10 1.000\n"), 1, "", "s.txt",
         "line 13: grain count line: field 2 \"1.000\" is written with a point between thousands"},
        {"Nd 0.5", replaced(kGoodSample, "350 1e6 2000", "350 1e6 0.5"), 1, "", "s.txt",
         "line 3: Nd 0.5 is below 1"},
        {"Nd 10000001", replaced(kGoodSample, "350 1e6 2000", "350 1e6 10000001"), 1, "", "s.txt",
         "line 3: Nd 10000001 is above 10000000"},
        {"elevation 1e39", replaced(kGoodSample, "0 0 100\n", "0 0 1e39\n"), 1, "", "s.txt",
         "line 2: location (X Y elevation) line: field 3 \"1e39\" lies beyond 3.4e38"},
        {"He content -1e39", withAnalysis("-1e39 10 20 0 50 2 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis line: field 1 \"-1e39\" lies beyond 3.4e38"},
        {"Ea 1e999", withAnalysis(kAnalysis, "A 20 0.005 1e999 0 2 0"), 1, "", "s.txt",
         "line 20: mineral line: field 4 \"1e999\" lies beyond 3.4e38"},
        {"not a number", replaced(kGoodSample, "14 1.4\n", "nan 1.4\n"), 1, "", "s.txt",
         "line 11: mean-track-length line: field 1 \"nan\" is not a number"},
        // Kinetic parameters by their code (line 5) and the initial length (line 6).
        {"rmr0 of 1.5", replaced(kGoodSample, "0 2 0.1\n", "4 1.5 0.1\n"), 1, "", "s.txt",
         "line 5: kinetic parameter rmr0 1.5 lies outside 0 to 1 (below it)"},
        {"negative Dpar", replaced(kGoodSample, "0 2 0.1\n", "0 -1.75 0.1\n"), 1, "", "s.txt",
         "line 5: kinetic parameter Dpar -1.75 um lies outside 0 to 10"},
        {"Cl of 3 apfu", replaced(kGoodSample, "0 2 0.1\n", "1 3 0.1\n"), 1, "", "s.txt",
         "line 5: kinetic parameter Cl 3 apfu"},
        {"initial length 0", replaced(kGoodSample, "1 16.3\n", "1 0\n"), 1, "", "s.txt",
         "line 6: initial track length 0 um lies outside 0 to 25 um"},
        {"initial length 100 um", replaced(kGoodSample, "1 16.3\n", "1 -100\n"), 1, "", "s.txt",
         "line 6: initial track length 100 um"},
        // Central age (line 10), mean track length (11) and its spread (12).
        {"central age -85 Ma", replaced(kGoodSample, "\n50 2\n", "\n-85 2\n"), 1, "", "s.txt",
         "line 10: central-age -85 Ma lies outside 0 to 4600 Ma"},
        {"negative central-age error", replaced(kGoodSample, "\n50 2\n", "\n50 -2\n"), 1, "", "s.txt",
         "line 10: central-age: the field after 50 is -2, outside 0 to 4600"},
        {"mean track length -13.5", replaced(kGoodSample, "14 1.4\n", "-13.5 1.4\n"), 1, "", "s.txt",
         "line 11: mean-track-length -13.5 um lies outside 0 to 25 um"},
        {"mean track length 40", replaced(kGoodSample, "14 1.4\n", "40 1.4\n"), 1, "", "s.txt",
         "line 11: mean-track-length 40"},
        {"negative length spread", replaced(kGoodSample, "1.5 0.15\n", "-1.5 0.15\n"), 1, "", "s.txt",
         "line 12: length standard-deviation -1.5"},
        // He contents and parents (line 19), the ejection distance (line 20).
        {"negative He content", withAnalysis("-10.5 10 20 0 50 2 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: He content -10.5 is negative"},
        {"He without U, Th or Sm", withAnalysis("5 0 0 0 50 2 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: He content 5 with no U, Th or Sm"},
        {"U of 1e7 ppm", withAnalysis("5 1e7 20 0 50 2 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: U 1e+07 ppm lies outside 0 to 1e+06 ppm"},
        {"Th of 1000001 ppm", withAnalysis("5 10 1000001 0 50 2 100 80 80", kMineral), 1, "", "s.txt",
         "line 19: He analysis 1: Th 1000001 ppm lies outside 0 to 1000000 ppm"},
        {"negative ejection distance", withAnalysis(kAnalysis, "A -20 0.005 138000 0 2 0"), 1, "", "s.txt",
         "line 20: mineral line of He analysis 1: the ejection distance -20 um lies outside 0 to 100 um"},
        {"ejection distance 1e6 um", withAnalysis(kAnalysis, "1e6 0.005 138000"), 1, "", "s.txt",
         "line 20: mineral line of He analysis 1: the ejection distance 1e+06 um"},
        // A sampled G2015 Eb (line 21: c, Eb, C1 to C3, its range) starts within its range.
        {"Eb below its range", withAnalysis("5 10 20 0 -50 2 100 80 80", "A 20 3e-07 100000 -4 2 0") +
                                   "2.4e-07 15 13 0.225 -5451 20 40\n",
         1, "", "s.txt", "line 21: He analysis 1: Eb 15 kJ/mol of its G2015 model lies outside its range 20 to 40 kJ/mol"},
        {"Eb just above its range", withAnalysis(kAnalysis, "A 20 3e-07 100000 -5 2 0") +
                                        "2.4e-07 40.0001 0.83 0 0 20 40\n",
         1, "", "s.txt", "line 21: He analysis 1: Eb 40.0001 kJ/mol of its G2015 model lies outside its range 20 to 40"},
        {"Eb range reversed", withAnalysis(kAnalysis, "A 20 3e-07 100000 -4 2 0") + "2.4e-07 30 13 0.225 -5451 40 20\n",
         1, "", "s.txt", "line 21: He analysis 1: the Eb range of its G2015 model runs from 40 down to 20 kJ/mol"},
        // A G2015 Eb is a trapping energy: none past 1000 kJ/mol (an Eb in J/mol) or below 0.
        {"Eb 1e30 kJ/mol", withAnalysis(kAnalysis, "A 20 3e-07 100000 4 2 0") + "2.4e-07 1e30 13 0.225 -5451\n", 1, "",
         "s.txt", "line 21: He analysis 1: Eb 1e+30 kJ/mol of its G2015 model lies outside 0 to 1000 kJ/mol"},
        {"Eb -5 kJ/mol", withAnalysis(kAnalysis, "A 20 3e-07 100000 4 2 0") + "2.4e-07 -5 13 0.225 -5451\n", 1, "",
         "s.txt", "line 21: He analysis 1: Eb -5 kJ/mol of its G2015 model lies outside 0 to 1000 kJ/mol"},
        // Vitrinite: a calibrating reflectance of 0 and a negative reaction weight.
        {"calibrating reflectance 0", withHe("-1\n0 0.05\n1\n-1.6 3.7 0 0\n1\n142 1 3e26\n"), 1, "", "s.txt",
         "line 18: vitrinite reflectance 0 %Ro is no measured reflectance"},
        {"negative reaction weight", withHe("-1\n0.85 0.05\n1\n-1.6 3.7 0 0\n1\n142 -1 3e26\n"), 1, "",
         "s.txt", "line 22: vitrinite reaction 1: its weight -1 is a fraction, never negative"},
        // Counting constants (line 3) beyond any count.
        {"zeta 1e30", replaced(kGoodSample, "350 1e6 2000", "1e30 1e6 2000"), 1, "", "s.txt",
         "line 3: zeta 1e+30 is above 10000"},
        {"zeta 1e308", replaced(kGoodSample, "350 1e6 2000", "1e308 1e6 2000"), 1, "", "s.txt",
         "line 3: count (constraints, lengths, grains, zeta, rho-d, Nd) line: field 4 \"1e308\" lies beyond"},
        {"rho-d 1e30", replaced(kGoodSample, "350 1e6 2000", "350 1e30 2000"), 1, "", "s.txt",
         "line 3: rho-d 1e+30 is above 1e+08"},
        {"Nd 1e30", replaced(kGoodSample, "350 1e6 2000", "350 1e6 1e30"), 1, "", "s.txt",
         "line 3: Nd 1e+30 is above 1e+07"},
        // Compositions of grains (line 13), tracks (line 15) and bins (line 7).
        {"grain composition 1e30", replaced(kGoodSample, "10 20\n", "10 20 1e30\n"), 1, "", "s.txt",
         "line 13: grain 1: composition 1e+30 lies outside -100 to 100"},
        {"grain composition -1e30", replaced(kGoodSample, "10 20\n", "10 20 -1e30\n"), 1, "", "s.txt",
         "line 13: grain 1: composition -1e+30"},
        {"track composition 1e30", replaced(kGoodSample, "14 30\n", "14 30 1e30\n"), 1, "", "s.txt",
         "line 15: track 1: composition 1e+30 lies outside -100 to 100"},
        {"composition bin bound -1e30",
         replaced(kGoodSample, "0 2 0.1\n", "-0 2 -0.1\n1\n-1e30 1e30\n"), 1, "", "s.txt",
         "line 7: composition bin 1: bounds -1e+30 and 1e+30 lie outside -100 to 100"},
        // The fields after the summary values (lines 10 to 12).
        {"central-age error 1e30", replaced(kGoodSample, "\n50 2\n", "\n50 1e30\n"), 1, "", "s.txt",
         "line 10: central-age: the field after 50 is 1e+30, outside 0 to 4600"},
        {"mean-track-length error 1e30", replaced(kGoodSample, "14 1.4\n", "14 1e30\n"), 1, "", "s.txt",
         "line 11: mean-track-length: the field after 14 is 1e+30, outside 0 to 4600"},
        {"length standard-deviation error 1e30", replaced(kGoodSample, "1.5 0.15\n", "1.5 1e30\n"), 1, "",
         "s.txt", "line 12: length standard-deviation: the field after 1.5 is 1e+30"},
    };
}

// Texts that a line reader built on C strings and strtod would misread
// without a word.
std::vector<BadCase> misreadCases()
{
    std::string utf16 = "\xff\xfe";
    for (char c : std::string(kGoodSample)) utf16 += std::string(1, c) + '\0';
    return {
        {"hexadecimal zeta", replaced(kGoodSample, "350 1e6", "0x10 1e6"), 1, "", "s.txt",
         "line 3: count (constraints, lengths, grains, zeta, rho-d, Nd) line: field 4 \"0x10\" is not a number"},
        {"NUL byte inside rho-d", replaced(kGoodSample, "350 1e6 2000", std::string("350 12\0" "00000 2000", 16)), 1,
         "", "s.txt", "line 3: holds a NUL byte: the file is damaged or is not a text file"},
        {"UTF-16 file", utf16, 1, "", "s.txt", "line 1: holds UTF-16 text"},
        {"NUL byte in a length row", replaced(kGoodSample, "13 40\n", std::string("13 4\0" "0\n", 7)), 1, "",
         "s.txt", "line 16: holds a NUL byte"},
        // A thousands separator in a count is no decimal comma: Nd 2,000 read as 2.
        {"Nd 2,000", replaced(kGoodSample, "350 1e6 2000", "350 1e6 2,000"), 1, "", "s.txt",
         "line 3: count (constraints, lengths, grains, zeta, rho-d, Nd) line: field 6 \"2,000\" holds a comma"},
        {"Ns 1,010", replaced(kGoodSample, "\n10 20\n", "\n1,010 20\n"), 1, "", "s.txt",
         "line 13: grain count line: field 1 \"1,010\" holds a comma"},
    };
}

TEST_F(SetUpTest, BadInputIsRefusedWithFileAndLine)
{
    std::vector<BadCase> cases = badCases();
    for (const BadCase& c : impossibleValueCases()) cases.push_back(c);
    for (const BadCase& c : misreadCases()) cases.push_back(c);
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sample = dir + "s.txt";
        writeFile(sample, c.sample.empty() ? kGoodSample : c.sample);
        writeList({c.listLine.empty() ? sample : c.listLine});
        EXPECT_LT(runSetup(c.files), 0.0f);
        const std::string message = SetupMessage;
        EXPECT_NE(message.find(c.fileInMessage), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        freeAllSetupMemory();
    }
}

// A sheet asks the reader about one analysis as it would write it: the
// reader's own checks, with the line of the analysis they refuse, and the
// run state stays as it was.
TEST_F(SetUpTest, AnalysisCheckSaysWhatTheReaderSays)
{
    const std::string data = std::string(kAnalysis) + "\n", mineral = std::string(kMineral) + "\n";
    const std::string g2015Mineral = "A 20 3e-07 100000 4 2 0\n";
    struct Case {
        const char* name;
        std::string text;
        int analysis, sampleCode, line;
        const char* expected;  // "" taken
    };
    const Case cases[] = {
        {"taken", data + mineral, 0, 0, 0, ""},
        {"a G2015 analysis with its parameters", data + g2015Mineral + "2.4e-07 30 13 0.225 -5451 \n", 3, 4, 0, ""},
        {"He past the Earth's age", "1.04227e+10 10 20 50 -0.0000 -0.000 100 0 0\n" + mineral, 0, 0, 1,
         "He analysis 1: He 1.04227e+10 with U 10, Th 20 and Sm 50 ppm gives no age within 0 to 4600 Ma"},
        {"G2015 without its parameter line", data + g2015Mineral, 1, 4, 3,
         "file ends where the damage-parameter line belongs"},
        {"G2015 with an empty parameter line", data + g2015Mineral + "\n", 0, 4, 3,
         "damage-parameter line holds 0 field(s), 5 expected"},
        {"Eb 1e30 kJ/mol", data + g2015Mineral + "2.4e-07 1e30 13 0.225 -5451\n", 4, 4, 3,
         "He analysis 5: Eb 1e+30 kJ/mol of its G2015 model lies outside 0 to 1000 kJ/mol"},
        {"a zoned second analysis", "5 -10 -20 -0 50 2 100 80 80\n1\n40 10 20 0\n5 1 1\n" + mineral, 1, 0, 1,
         "He analysis 2 is zoned: only the first analysis may be"},
        {"no analysis 31", data + mineral, 30, 0, 0, "He analysis 31: a sample holds at most 30 analyses"},
    };
    writeFile(dir + "s.txt", withHe(heAnalyses(1)));
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f);
    ASSERT_EQ(MHe_obs[0][0][0], 5.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeAnalysisRefusal refusal = HeAnalysisTextRefusal(c.text, c.analysis, c.sampleCode);
        EXPECT_EQ(refusal.line, c.line) << refusal.what;
        if (*c.expected == '\0')
            EXPECT_EQ(refusal.what, "");
        else
            EXPECT_NE(refusal.what.find(c.expected), std::string::npos) << refusal.what;
    }
    EXPECT_EQ(MHe_obs[0][0][0], 5.0f);
}

// A writer asks the reader about its text before writing it: the answer is
// the set-up's own, and the run state the set-up filled stays as it was.
TEST_F(SetUpTest, TextCheckSaysWhatTheSetUpSays)
{
    std::vector<BadCase> cases = impossibleValueCases();
    for (const BadCase& c : misreadCases()) cases.push_back(c);
    const std::string name = dir + "s.txt";
    EXPECT_EQ(SampleTextRefusal(kGoodSample, name), "");
    EXPECT_EQ(SampleTextRefusal("", name), name + ", line 1: file is empty (the sample title belongs here)");
    writeFile(name, replaced(kGoodSample, "0 0 100\n", "7 8 900\n"));
    writeList({name});
    ASSERT_GE(runSetup(1), 0.0f);
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string refusal = SampleTextRefusal(c.sample, name);
        EXPECT_EQ(refusal.rfind(name + ", line ", 0), 0u) << refusal;
        EXPECT_NE(refusal.find(c.expected), std::string::npos) << refusal;
    }
    EXPECT_EQ(X[0], 7.0f);
    EXPECT_EQ(Depth[0], 900.0f);
    EXPECT_EQ(MN_crystal[0], 2);
    EXPECT_EQ(MNs[0][1], 12.0);
}

// The shell leaves a refused file out of the run and keeps the others: the
// set-up says which file of the list it refused, and a good run says none.
TEST_F(SetUpTest, RefusedFileIsNamedByItsPlaceInTheList)
{
    const std::string good = kFixtures + "assembled.txt";
    const std::string truncated = dir + "truncated.txt";
    writeFile(truncated, "Rock B\n100 200 900\n0 0 0 350 1e6 2000\n");
    struct Case {
        std::vector<std::string> paths;
        int refused;
    };
    const Case cases[] = {
        {{good, truncated, good}, 1},
        {{truncated}, 0},
        {{good, dir + "missing.txt"}, 1},
        {{good, good}, -1},
    };
    for (const Case& c : cases) {
        writeList(c.paths);
        const float age = runSetup(static_cast<int>(c.paths.size()));
        EXPECT_EQ(SetupRefusedFile, c.refused) << SetupMessage;
        EXPECT_EQ(age < 0.0f, c.refused >= 0);
        EXPECT_EQ(PlaceholderProfileAsked, -1);
        freeAllSetupMemory();
    }
}

// The limits themselves, and the signs that carry flags, are accepted.
// An editor's UTF-8 byte-order mark is no part of the title or of a number.
TEST_F(SetUpTest, ByteOrderMarkIsPassedOver)
{
    writeFile(dir + "s.txt", "\xEF\xBB\xBF" + replaced(kGoodSample, "Bad\n", "12 Ma\n"));
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_FLOAT_EQ(Mzeta[0], 350.0f);
    EXPECT_FLOAT_EQ(Mrho_d[0], 1e6f);
}

// A sample file saved by a spreadsheet or a Windows editor (decimal commas,
// tabs and runs of blanks between fields, CR LF line ends) is read as it
// stands, to the same run state as the file in normal form: the file itself
// is never rewritten into that form.
TEST_F(SetUpTest, SampleFileOfAnotherProgramReadsAsItsNormalForm)
{
    const std::string normal = withHe(heAnalyses(2));
    std::string other;
    for (char c : normal) {
        if (c == '.') other += ',';
        else if (c == ' ') other += "\t  ";
        else if (c == '\n') other += " \v\r\n";
        else other += c;
    }
    const std::vector<std::pair<std::string, std::string>> forms = {{"normal.txt", normal}, {"other.txt", other}};
    std::vector<std::string> centralAges;
    for (const auto& form : forms) {
        writeFile(dir + form.first, form.second);
        writeList({dir + form.first});
        ASSERT_GE(runSetup(1), 0.0f) << form.first << ": " << SetupMessage;
        EXPECT_FLOAT_EQ(MLength[0][1], 13.0f) << form.first;
        EXPECT_FLOAT_EQ(MHe_obs[1][0][0], 5.0f) << form.first;
        EXPECT_FLOAT_EQ(MDo[1][0], 0.005f) << form.first;
        centralAges.push_back(readText(dir + "CentralAges.txt"));
        freeAllSetupMemory();
    }
    EXPECT_EQ(centralAges[0], centralAges[1]);
}

TEST_F(SetUpTest, ValuesAtTheLimitsAndSignFlagsAreRead)
{
    std::string text = replaced(kGoodSample, "14 30\n13 40\n", "25 0\n0.5 90\n");
    text = replaced(text, "10 20\n", "0 0\n");
    text = replaced(replaced(text, "0 2 2 350", "2 2 2 350"), "1\n50 2\n", "1\n-4590 10 1990 -10\n-273 -0.15\n50 2\n");
    text += "2\n0\n5 10 20 0 -50 -0 -100 -80 0\nA 20 1e-30 138000 0 0\n5 10 20 0 50 1e-3 100 80 80\nZ 0 1 0 0 1 1\n";
    writeFile(dir + "s.txt", text);
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_DOUBLE_EQ(MLength[0][0], 25.0);
    EXPECT_DOUBLE_EQ(MLengthAngle[0][1], 90.0);
    EXPECT_DOUBLE_EQ(MNs[0][0], 0.0);
    EXPECT_EQ(IGNORE_PREDEP[0], 1);                  // the time's sign: no predepositional history
    EXPECT_FLOAT_EQ(time_cen_fixed[0][0], 4590.0f);
    EXPECT_FLOAT_EQ(Present_temp[0], -273.0f);
    EXPECT_EQ(MySampleHe[0][0], -1);                 // ignored: its error of -0 does not count
    EXPECT_EQ(BrokenCrystal[0][0], 2);               // 0T fragment
    EXPECT_EQ(HeMineralP[0][0], 0);
    EXPECT_EQ(HeMineralP[1][0], 1);
    EXPECT_FLOAT_EQ(MDo[0][0], 1e-30f);
    EXPECT_FLOAT_EQ(MEa[1][0], 0.0f);
}

// Values at the documented limits are read as written, and the history span
// the prior is offered stays within the age of the Earth however wide an
// allowed error is.
TEST_F(SetUpTest, LimitsHoldAsWrittenAndTheSpanStaysWithinTheEarth)
{
    const struct {
        const char* name;
        std::string sample;
        double span;
    } cases[] = {
        {"He age error of exactly 1e-6 Ma", withAnalysis("5 10 20 0 50 1e-6 100 80 80", kMineral), -1.0},
        // With grains that these constants date within the Earth's age.
        {"zeta, rho-d and Nd at their largest",
         replaced(replaced(kGoodSample, "350 1e6 2000", "10000 1e8 1e7"), "\n10 20\n12 25\n", "\n1 200\n1 250\n"),
         -1.0},
        {"Nd of one track", replaced(kGoodSample, "350 1e6 2000", "350 1e6 1"), -1.0},
        {"a grain of 100000 tracks", replaced(kGoodSample, "\n10 20\n", "\n50000 50000\n"), -1.0},
        {"He grain radius 1 um", withAnalysis("5 10 20 0 50 2 1 0 0", kMineral), -1.0},
        {"central age 50 +- 4600 Ma", replaced(kGoodSample, "\n50 2\n", "\n50 4600\n"), 4600.0},
        {"He age 4600 +- 4600 Ma", withAnalysis("5 10 20 0 4600 4600 100 80 80", kMineral), 4600.0},
        {"central age 4599 +- 1 Ma", replaced(kGoodSample, "\n50 2\n", "\n4599 1\n"), 4600.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir + "s.txt", c.sample);
        writeList({dir + "s.txt"});
        double span = 0;
        ASSERT_GE(runSetup(1, &span), 0.0f) << SetupMessage;
        EXPECT_LE(span, 4600.0);
        if (c.span > 0) EXPECT_DOUBLE_EQ(span, c.span);
        freeAllSetupMemory();
    }
}

// A value refused against its bound is printed with the digits that tell the
// two apart.
TEST_F(SetUpTest, RefusedValueAndItsBoundReadApart)
{
    writeFile(dir + "s.txt", replaced(kGoodSample, "350 1e6 2000", "350 100000001 2000"));
    writeList({dir + "s.txt"});
    EXPECT_LT(runSetup(1), 0.0f);
    EXPECT_NE(std::string(SetupMessage).find("rho-d 100000001 is above 100000000"), std::string::npos)
        << SetupMessage;
}

// A directory where a file belongs is named as such, not taken for an empty
// or a truncated file.
TEST_F(SetUpTest, DirectoryInPlaceOfTheSampleFileIsNamed)
{
    fs::create_directory(dir + "s.txt");
    writeList({dir + "s.txt"});
    EXPECT_LT(runSetup(1), 0.0f);
    EXPECT_EQ(std::string(SetupMessage), dir + "s.txt: is a directory, not a file");
}

TEST_F(SetUpTest, DirectoryInPlaceOfTheFileListIsNamed)
{
    fs::create_directory(dir + "TRACKMCMCFILES.txt");
    EXPECT_LT(runSetup(1), 0.0f);
    EXPECT_EQ(std::string(SetupMessage), dir + "TRACKMCMCFILES.txt: is a directory, not a file");
}

TEST_F(SetUpTest, DirectoryInPlaceOfACompanionFileIsNamed)
{
    for (const char* infix : {"Hy", "43", "Ar", "He", "OS", "Pr"}) {
        SCOPED_TRACE(infix);
        writeFile(dir + "s.txt", withHe(heAnalyses(1)));
        const std::string companion = dir + "s" + infix + ".txt";
        fs::create_directory(companion);
        writeList({dir + "s.txt"});
        EXPECT_LT(runSetup(1), 0.0f);
        EXPECT_EQ(std::string(SetupMessage), companion + ": is a directory, not a file");
        fs::remove(companion);
        freeAllSetupMemory();
    }
}

// A named pipe where a companion file belongs is refused by its reader:
// the look for the companion no longer opens it, which waited for a writer.
TEST_F(SetUpTest, PipeInPlaceOfACompanionFileIsNamed)
{
    // ("Hy" is refused for this sample before it is read: it is no detrital one.)
    for (const char* infix : {"43", "Ar", "He", "OS", "Pr"}) {
        SCOPED_TRACE(infix);
        writeFile(dir + "s.txt", withHe(heAnalyses(1)));
        const std::string companion = dir + "s" + infix + ".txt";
        ASSERT_EQ(::mkfifo(companion.c_str(), 0600), 0);
        writeList({dir + "s.txt"});
        EXPECT_LT(runSetup(1), 0.0f);
        EXPECT_NE(std::string(SetupMessage).find(companion + ": is not a regular file"), std::string::npos)
            << SetupMessage;
        fs::remove(companion);
        freeAllSetupMemory();
    }
}

// The older 3-field mineral line has no damage-parameter line after it: the
// next line is the next analysis.
TEST_F(SetUpTest, ThreeFieldMineralLineIsFollowedByTheNextAnalysis)
{
    writeFile(dir + "s.txt", withHe("2\n1\n5 10 20 0 50 2 100 80 80\n20 0.005 138000\n"
                                    "6 10 20 0 -60 -3 100 80 80\n20 0.005 138000\n"));
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    ASSERT_EQ(MNHe[0], 2);
    EXPECT_EQ(MRaddam[0][0], 1);
    EXPECT_EQ(MRaddam[1][0], 1);
    EXPECT_FLOAT_EQ(MHe_obs[1][3][0], 60.0f);
    EXPECT_EQ(MySampleHe[1][0], -1);
}

// Flags are minus signs before the texts: "-0" marks a flag too (an age of
// "-0" is computed and resampled; an error of "-0" with a negative age
// ignores the analysis, whose error of 0 then does not matter); the sample's
// damage line -2 is the Willett model.
TEST_F(SetUpTest, MinusZeroCarriesItsFlagAndWillettLineSetsArbel)
{
    writeFile(dir + "s.txt", withHe("2\n-2\n5 10 20 0 -0 2 100 80 80\nZ 20 0.005 138000 0 2 0\n"
                                    "5 10 20 0 -50 -0 100 80 80\nZ 20 0.005 138000 0 2 0\n"));
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_EQ(MySampleHe[0][0], 1);
    EXPECT_GT(MHe_obs[0][3][0], 0.0f);   // computed from U, Th and He
    EXPECT_EQ(MySampleHe[1][0], -1);
    EXPECT_EQ(HIERACHICAL, 0);
    EXPECT_EQ(Arbel, 1);
    EXPECT_EQ(MRaddam[0][0], 0);
}

// The run assembly marks ignored samples before the set-up; the reader adds
// the placeholder samples and keeps the rest.
TEST_F(SetUpTest, ReaderKeepsTheIgnoredSamplesOfTheRunAssembly)
{
    writeFile(dir + "a.txt", kGoodSample);
    writeFile(dir + "b.txt", replaced(kGoodSample, "Bad\n", "Dummy 300 m\n"));
    writeList({dir + "a.txt", dir + "b.txt"});
    DummySample[0] = 1;
    DummySample[1] = 0;
    ASSERT_GE(runSetup(2), 0.0f) << SetupMessage;
    EXPECT_EQ(DummySample[0], 1);
    EXPECT_EQ(DummySample[1], 1);
    EXPECT_EQ(NDummyFiles, 1);
    DummySample[0] = DummySample[1] = 0;
}

// ---- Constraint lines, zoning variation and vitrinite flags -----------------------

struct ConstraintCase {
    const char* name;
    int lines;
    const char* text;      // the constraint lines
    int box, presentDay, fixes;
    float presentTemp, presentErr;
};
void PrintTo(const ConstraintCase& c, std::ostream* os) { *os << c.name; }


class ConstraintLineTest : public SetUpTest, public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(ConstraintLineTest, FieldCountDecidesTheKind)
{
    const ConstraintCase& c = GetParam();
    std::string text = replaced(kGoodSample, "0 2 2 350", std::to_string(c.lines) + " 2 2 350");
    text = replaced(text, "1\n50 2\n", std::string("1\n") + c.text + "50 2\n");
    writeFile(dir + "s.txt", text);
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_EQ(ConstrainStratAge, c.box);
    EXPECT_EQ(NumberFixPresTemp, c.fixes);
    EXPECT_EQ(FixPresTemp, c.fixes ? 0 : 1);
    EXPECT_FLOAT_EQ(Present_temp_cen[0], c.presentTemp);
    EXPECT_FLOAT_EQ(Present_temp_err[0], c.presentErr);
    // The flags line of "CentralAges.txt" tells the reviewer which lines follow.
    const std::string flags = "\n" + std::to_string(c.box) + " " + std::to_string(c.presentDay) + "\n";
    EXPECT_NE(readText(dir + "CentralAges.txt").find(flags), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SetUpConstraints, ConstraintLineTest, ::testing::Values(
    ConstraintCase{"none", 0, "", 0, 0, 0, 0.0f, 0.0f},
    ConstraintCase{"range alone", 1, "20 5\n", 0, 1, 0, 20.0f, 5.0f},
    ConstraintCase{"fixed alone", 1, "20 -5\n", 0, 1, 1, 20.0f, 5.0f},
    ConstraintCase{"box alone", 1, "50 5 80 10\n", 1, 0, 0, 0.0f, 0.0f},
    ConstraintCase{"box and marked present day", 2, "50 5 80 10\n20 -5\n", 1, 1, 1, 20.0f, 5.0f},
    // After a box the present-day line fixes the temperature whatever its sign.
    ConstraintCase{"box and unmarked present day", 2, "50 5 80 10\n20 5\n", 1, 1, 1, 20.0f, 5.0f},
    // Temperatures may reach below 0 C (a cold surface); a box may reach
    // back to the present itself.
    ConstraintCase{"ranges reaching below zero", 2, "15 5 10.0 20.0\n5 10\n", 1, 1, 1, 5.0f, 10.0f},
    ConstraintCase{"present day range past its mean", 1, "5 10\n", 0, 1, 0, 5.0f, 10.0f},
    ConstraintCase{"box reaching the present", 1, "-5 -5 80 10\n", 1, 0, 0, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<ConstraintCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n) if (ch == ' ') ch = '_';
        return n;
    });

struct ZoningCase {
    int count;
    const char* flags;     // code, smallest and largest zone count as written
    int code, lo, hi, sampled;
};
void PrintTo(const ZoningCase& c, std::ostream* os) { *os << c.count << " zones, \"" << c.flags << '"'; }


class ZoningVariationTest : public SetUpTest, public ::testing::WithParamInterface<ZoningCase> {};

TEST_P(ZoningVariationTest, LimitsAndCodeAreAdjusted)
{
    const ZoningCase& c = GetParam();
    std::string block = "1\n0\n5 -10 -20 -1 50 2 100 80 80\n" + std::to_string(c.count) + "\n";
    for (int k = 0; k < std::abs(c.count); k++) block += std::to_string(k * 20) + " 10 20 1\n";
    block += std::string(c.flags) + "\nA 20 0.005 138000 0 2 0\n";
    writeFile(dir + "s.txt", withHe(block));
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_EQ(M_IsZoned[0], c.count);
    EXPECT_EQ(He43Moves[0], c.code);
    EXPECT_EQ(He43MovesMin[0], c.lo);
    EXPECT_EQ(He43MovesMax[0], c.hi);
    EXPECT_EQ(MySampleHeZoning[0], c.sampled);
}

INSTANTIATE_TEST_SUITE_P(SetUpZoning, ZoningVariationTest, ::testing::Values(
    ZoningCase{3, "0 0 5", 0, 1, 5, 1},          // smallest 0 becomes 1
    ZoningCase{4, "0 6 12", 0, 3, 10, 1},        // past the zone count / past 11
    ZoningCase{3, "4 2 2", 1, 2, 2, 1},          // equal limits: code 1, |count| - 1
    ZoningCase{-3, "0 -2 -2", 1, -2, -2, 1},     // signs kept
    ZoningCase{3, "2 1 4", 2, 3, 3, 1},          // codes 1-3: both limits the count
    ZoningCase{-3, "3 1 4", 3, -3, -3, 1},
    ZoningCase{3, "5 1 1", 5, 3, 3, 0}));        // no zoning moves

struct VitriniteCase {
    const char* observation;
    int calibrate, ignored;
    int hierarchical, resampled, constrain;
};
void PrintTo(const VitriniteCase& c, std::ostream* os) { *os << '"' << c.observation << '"'; }


class VitriniteFlagTest : public SetUpTest, public ::testing::WithParamInterface<VitriniteCase> {};

TEST_P(VitriniteFlagTest, SignsMarkResamplingOnlyWhenCalibrating)
{
    const VitriniteCase& c = GetParam();
    writeFile(dir + "s.txt", withHe(std::string("-1\n") + c.observation + "\n" + std::to_string(c.calibrate) +
                                    "\n-1.6 3.7 0 0\n1\n142.2560 0.030 3.156e+26\n"));
    writeList({dir + "s.txt"});
    IGNORE_ALL[0] = c.ignored;
    const float oldest = runSetup(1);
    IGNORE_ALL[0] = 0;
    ASSERT_GE(oldest, 0.0f) << SetupMessage;
    EXPECT_EQ(HIERACHICAL, c.hierarchical);
    EXPECT_EQ(MySampleVR[0], c.resampled);
    EXPECT_EQ(MVRconstrain[0], c.constrain);
    EXPECT_FLOAT_EQ(MVR[0], 0.85f);
    EXPECT_FLOAT_EQ(MVRErr[0], 0.05f);
}

INSTANTIATE_TEST_SUITE_P(SetUpVitrinite, VitriniteFlagTest, ::testing::Values(
    // The vitrinite moves take only the sets marked resampled: a resampled
    // error scale marks the set as well, or its scale would never move.
    VitriniteCase{"0.85 -0.05", 1, 0, 1, 1, 1},  // error scale resampled
    VitriniteCase{"-0.85 0.05", 1, 0, 0, 1, 1},  // value resampled
    VitriniteCase{"-0.85 -0.05", 1, 0, 1, 1, 1}, // the error wins
    VitriniteCase{"-0.85 -0.05", 0, 0, 0, 0, 0}, // signs mean nothing without calibration
    VitriniteCase{"-0.85 -0.05", 1, 1, 0, 0, 0}));// an ignored sample drops both

TEST_F(SetUpTest, ListShorterThanTheCountIsRefused)
{
    writeFile(dir + "s.txt", kGoodSample);
    writeList({dir + "s.txt"});
    EXPECT_LT(runSetup(2), 0.0f);
    EXPECT_NE(std::string(SetupMessage).find("TRACKMCMCFILES.txt, line 2: the list ends after 1 of 2"),
              std::string::npos) << SetupMessage;
}

TEST_F(SetUpTest, ListLinesMayHoldSpaces)
{
    fs::create_directories(dir + "my samples");
    writeFile(dir + "my samples/rock 1.txt", kGoodSample);
    writeList({dir + "my samples/rock 1.txt"});
    EXPECT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_EQ(MN_crystal[0], 2);
}

// ---- Companion files ----------------------------------------------------------------

// A sample with one He analysis, for companions that belong to an analysis.
std::string heSample() { return withHe(heAnalyses(1)); }

TEST_F(SetUpTest, ProfileCompanionIsRead)
{
    writeFile(dir + "s.txt", heSample());
    writeFile(dir + "sPr.txt", readText(kFixtures + "companion_Pr.txt"));
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_EQ(HaveProfile[0], 1);
    EXPECT_EQ(Nprofile[0], 4);
    EXPECT_DOUBLE_EQ(Rprofile[0][3], 45e-6);
    EXPECT_DOUBLE_EQ(UCa[0][2], 1.0);   // normalised to the largest value
}

// A profile is measured across the grain of He analysis 1 (100 x 80 x 80 um,
// its corners 75.5 um from the centre): a point beyond is refused.
TEST_F(SetUpTest, ProfilePointOutsideTheGrainIsRefused)
{
    writeFile(dir + "s.txt", heSample());
    writeFile(dir + "sPr.txt", replaced(readText(kFixtures + "companion_Pr.txt"), "\n45 ", "\n5000 "));
    writeList({dir + "s.txt"});
    testing::internal::CaptureStdout();
    EXPECT_LT(runSetup(1), 0.0f);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(SetupMessage),
              dir + "sPr.txt, line 8: radius 5000 um lies outside the grain of He analysis 1 (at most 75.4983 um "
                    "from its centre)");
    EXPECT_EQ(HaveProfile[0], 0);
}

TEST_F(SetUpTest, CompanionWithoutAReaderIsRefused)
{
    writeFile(dir + "s.txt", kGoodSample);
    writeFile(dir + "sHy.txt", "1\n");
    writeList({dir + "s.txt"});
    EXPECT_LT(runSetup(1), 0.0f);
    EXPECT_NE(std::string(SetupMessage).find("sHy.txt holds hypsometry data"), std::string::npos)
        << SetupMessage;
}

TEST_F(SetUpTest, StepHeatingCompanionIsFittedOnceThenTakenBack)
{
    writeFile(dir + "s.txt", heSample());
    writeFile(dir + "s43.txt", readText(kFixtures + "companion_43.txt"));
    writeList({dir + "s.txt"});
    Reload43[0] = 0;
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_EQ(MNHe43[0], 1);
    EXPECT_EQ(MNHensteps[0], 6);
    EXPECT_EQ(HaveHe43, 1);
    EXPECT_FLOAT_EQ(MHe43alpha[0], 1.0f);
    EXPECT_EQ(Reload43[0], 1);
    EXPECT_GT(He3diff[0][1], 0.0);
    EXPECT_TRUE(fs::exists(dir + "43HeDiffRERUN.txt"));
    // The 200-interval series tables of the grain model.
    EXPECT_DOUBLE_EQ(HeSin43[0][0], 2.0 * 3.14159265358979323846);
    EXPECT_NEAR(HeSin243[0][100], 1.0, 1e-12);
    const double fitted = He3diff[0][2];

    // The next set-up takes the fit back instead of fitting again.
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_EQ(MNHe43[0], 1);
    EXPECT_NEAR(He3diff[0][2], fitted, 1e-5 * fitted);   // back from its text block
    Reload43[0] = 0;
}

TEST_F(SetUpTest, StepHeatingNeedsTheStepHeatedAnalysis)
{
    writeFile(dir + "s.txt", kGoodSample);
    writeFile(dir + "s43.txt", readText(kFixtures + "companion_43.txt"));
    writeList({dir + "s.txt"});
    EXPECT_LT(runSetup(1), 0.0f);
    EXPECT_NE(std::string(SetupMessage).find("s43.txt: 4He/3He data belong to the sample's first He analysis"),
              std::string::npos) << SetupMessage;
}

// The head of "4039ArDiff.txt" is created by the set-up's first multi-domain
// sample (whatever its index, so an old file never survives) and appended to
// by the others; the last sample read decides between Ar and He.
TEST_F(SetUpTest, MultiDomainCompanionsWriteTheHeadOfTheArgonFile)
{
    writeFile(dir + "4039ArDiff.txt", "left over from an earlier run\n");
    writeFile(dir + "a.txt", kGoodSample);
    writeFile(dir + "b.txt", kGoodSample);
    writeFile(dir + "bAr.txt", readText(kFixtures + "companion_Ar.txt"));
    writeFile(dir + "c.txt", kGoodSample);
    writeFile(dir + "cHe.txt", readText(kFixtures + "companion_Ar.txt"));
    writeList({dir + "a.txt", dir + "b.txt", dir + "c.txt"});
    ASSERT_GE(runSetup(3), 0.0f) << SetupMessage;
    EXPECT_EQ(MNAr[0], 0);
    EXPECT_EQ(MNAr[1], 1);
    EXPECT_EQ(MNAr[2], 1);
    EXPECT_EQ(labsteps[1], 10);
    EXPECT_EQ(HaveAr, 1);
    EXPECT_EQ(He43MDD, 1);
    EXPECT_GT(telabSTORE[1][1], 273.15);
    const std::string head = readText(dir + "4039ArDiff.txt");
    EXPECT_EQ(head.rfind("Sample 1 10\n0.050000 41.000000 0.800000 1 600.000000 ", 0), 0u) << head;
    EXPECT_NE(head.find("\nSample 2 10\n"), std::string::npos) << head;
    EXPECT_EQ(std::count(head.begin(), head.end(), '\n'), 22);
}

TEST_F(SetUpTest, LuminescenceCompanionIsRead)
{
    writeFile(dir + "s.txt", kGoodSample);
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    const int withoutLuminescence = NSUM_DATA;
    freeAllSetupMemory();
    writeFile(dir + "sOS.txt", readText(kFixtures + "companion_OS.txt"));
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_EQ(NSUM_DATA, withoutLuminescence + 2) << "the run's data count takes in each analysis";
    EXPECT_EQ(HaveOSL[0], 1);
    EXPECT_EQ(NumberOSL[0], 2);
    EXPECT_EQ(HaveOSLData, 1);
    EXPECT_DOUBLE_EQ(OSLDATA[0][0], 0.62);
    EXPECT_NEAR(oslcholesky[0][1][1], 0.1, 1e-12);
}

TEST_F(SetUpTest, BadCompanionIsRefusedWithItsReadersMessage)
{
    writeFile(dir + "s.txt", kGoodSample);
    writeFile(dir + "sOS.txt", "2\n0.62 0.05\n");
    writeList({dir + "s.txt"});
    EXPECT_LT(runSetup(1), 0.0f);
    EXPECT_NE(std::string(SetupMessage).find("sOS.txt, line"), std::string::npos) << SetupMessage;
    EXPECT_EQ(HaveOSLData, 0);
}

// The zoned grain's zonation goes onto the radial grid of its model.
TEST_F(SetUpTest, ZonedGrainIsMappedOntoTheRadialGrid)
{
    writeFile(dir + "s.txt", withHe("1\n0\n5 -10 -20 -1 50 2 100 80 80\n2\n0 10 20 1\n40 10 20 1\n"
                                    "5 2 2\nA 20 0.005 138000 0 2 0\n"));
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    ASSERT_NE(M_USpatial[0], nullptr);
    EXPECT_DOUBLE_EQ(M_USpatial[0][25], 10.0);
    EXPECT_NEAR(Usum[0], 10.0, 0.2);
    EXPECT_DOUBLE_EQ(M_R_zoned[0][50], 40e-6);
    freeAllSetupMemory();
    EXPECT_EQ(M_USpatial[0], nullptr);
    EXPECT_EQ(SplaceU[0], nullptr);
}

TEST(SetUpCompanion, InfixGoesBeforeTheLastDotOfTheFileName)
{
    char out[64];
    ASSERT_EQ(companionFileName("/d/rock.v2.txt", "43", out, sizeof out), 0);
    EXPECT_STREQ(out, "/d/rock.v243.txt");
    ASSERT_EQ(companionFileName("/d/S12", "Hy", out, sizeof out), 0);
    EXPECT_STREQ(out, "/d/S12Hy");
    // The last "." of the whole path, as the run assembly forms the name.
    ASSERT_EQ(companionFileName("/data.old/S12", "43", out, sizeof out), 0);
    EXPECT_STREQ(out, "/data43.old/S12");
    EXPECT_EQ(companionFileName("/d/rock.txt", "43", out, 8), 1);
}

// ---- Memory lifecycle --------------------------------------------------------------

TEST_F(SetUpTest, RepeatedSetupAndReleaseRunClean)
{
    writeList({kFixtures + "assembled.txt", kFixtures + "synthetic.txt"});
    ASSERT_GE(runSetup(2), 0.0f) << SetupMessage;
    EXPECT_EQ(MemorySet, 1);
    ASSERT_GE(runSetup(2), 0.0f) << SetupMessage;
    EXPECT_EQ(MNHe[0], 2);
    freeAllSetupMemory();
    EXPECT_EQ(MemorySet, 0);
    EXPECT_EQ(MNs[0], nullptr);
    freeAllSetupMemory();
    EXPECT_EQ(MemorySet, 0);
}

TEST_F(SetUpTest, FailureHalfWayLeavesStateReleasable)
{
    writeFile(dir + "s.txt", withHe(heAnalyses(2) + "garbage\n"));
    writeList({kFixtures + "assembled.txt", dir + "s.txt"});
    EXPECT_LT(runSetup(2), 0.0f);
    EXPECT_EQ(MemorySet, 1);
    freeAllSetupMemory();
    EXPECT_EQ(MemorySet, 0);
}

// A G2015 analysis whose mineral line also gives an eU variation: marked for
// resampling, the run varies its eU, from the measured eU, and keeps its Eb
// as given even where its code asks for Eb sampled; unmarked, it varies
// nothing. The He sheet shows a stored line so.
TEST_F(SetUpTest, G2015AnalysisWithAnEUVariationVariesItsEU)
{
    const std::string g2015 = "2.4e-07 30 13 0.225 -5451 20 40\n";
    writeFile(dir + "s.txt", withHe("3\n7\n"
                                    "5 10 20 0 -50 2 100 80 80\nA 20 3e-07 100000 -4 2 10\n" + g2015 +
                                    "5 10 20 0 -50 2 100 80 80\nA 20 3e-07 100000 -4 2 0\n" + g2015 +
                                    "5 10 20 0 50 2 100 80 80\nA 20 3e-07 100000 -4 2 10\n" + g2015));
    writeList({dir + "s.txt"});
    ASSERT_GE(runSetup(1), 0.0f) << SetupMessage;
    EXPECT_EQ(HeVariationOf(0, 0), HE_VARIES_EU);
    EXPECT_EQ(HeVariationOf(0, 1), HE_VARIES_EB);
    EXPECT_EQ(HeVariationOf(0, 2), HE_VARIES_NOTHING);
    EXPECT_FLOAT_EQ(HeVariationStart(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(HeVariationStart(0, 1), 30000.0f);
}

} // namespace
