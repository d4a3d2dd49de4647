// The restart file "MTReRun.txt": what a run writes at its end, what a
// restart of kind 1 (last model) or 2 (maximum-likelihood model) installs
// from it, and the refusal of a missing or malformed file or of a value no
// sample or chain can reach, which leaves the run state as it was.
#include "track_mcmc_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "globals_guard.h"
#include "he_zoning.h"
#include "set_up_fix.h"
#include "temp_dir.h"
#include "track_mcmc_moves.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << "\n";
}

#define KEEP_ALL(guard, ...)                                    \
    do {                                                        \
        auto keep = [&](auto&... v) { (guard.Keep(v), ...); }; \
        keep(__VA_ARGS__);                                      \
    } while (0)

// Two sets (set 0 with two He analyses, the first resampled), a history of
// four points, stratigraphic constraints, and fission-track, He, vitrinite and
// initial-length resampling; the ML store holds a different three-point model.
class RestartFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        KEEP_ALL(guard_, ndata_sets, N, ntime, ConstrainStratAge, SampleFT, SampleHe, SampleVR, SampleHe43,
                 SampleLLo, SampleHeZoning, DeltaT, FixPresTemp, Detrital, MNHe, MNHe43, MySampleFT, kinetic_par,
                 MFTalpha, MFTalpha_store, MySampleHe, MHe_obs, MHe_obs_store, MHealpha, MHealpha_store,
                 MySampleHe43, MHe43alpha, MHe43alpha_store, MySampleVR, MVR, MVRalpha, MVR_obs_store,
                 MVRalpha_store, MVR_obs_prior, lengthredperturb, lengthred, MySampleHeZoning, M_IsZoned,
                 Z_R_zoned, Z_USpatial, Z_ThSpatial, Z_SmSpatial, Z_R_zonedML, Z_USpatialML, Z_ThSpatialML,
                 Z_SmSpatialML, R_zonedS, USpatialS, ThSpatialS, SmSpatialS, M_IsZoned_ML, eUvary, Ebvary,
                 temp_fixed, time_fixed, pre_depn, temp_fixed_AV, temp_fixed_SD, time_fixed_AV, time_fixed_SD,
                 pre_depn_AV, pre_depn_SD, ntimenmaxL, timemaxL, tempmaxL, offmaxL, ttfixedMAX, temp_fixed_ML,
                 time_fixed_ML, pre_depn_ML, kinetic_par_ML, MFTalpha_ML, MHe_obs_ML, MHealpha_ML, MVR_obs_ML,
                 MVRalpha_ML, lengthredML, stream, stream4, stream5, OldestTrackStream, KTHIN, HECORRK, OSLwrite,
                 NStepsLast, store_best_LL, Niter, BinaryOutput, kinpar, HIERACHICAL, MVRScaleSampled,
                 MVRconstrain, kinetic_par_prior, kinetic_par_error, kinpar_limits, MHe_obs_prior, HeMinIn, HeMaxIn,
                 MG2015EbMin, MG2015EbMax);
        stream = stream4 = stream5 = OldestTrackStream = nullptr;
        hadHistory_ = timee != nullptr;
        AllocatePriorArrays(PRIOR_BASE_POINTS);
        // Whatever data sets an earlier set-up read are not this run's.
        ForgetAllDataSets();

        ndata_sets = 2;
        kinpar[0] = kinpar[1] = 0;  // Dpar
        MNHe[0] = 2;
        eUvary = Ebvary = 0;
        DeltaT = 10.0f;
        FixPresTemp = 1;
        BinaryOutput = 0;
        Niter = 5;

        N = ntime = 3;
        const double t[] = {100.123456, 60.5, 20.25, 0.0}, T[] = {110.5, 80.25, 40.125, 15.0};
        const float off[] = {5.5f, 4.25f, 3.0f, 2.0f};
        const int fixed[] = {-1, 0, -1, -1};
        for (int k = 0; k <= 3; k++) timee[k] = t[k], temp[k] = T[k], offset[k] = off[k], ttfixed[k] = fixed[k];

        ConstrainStratAge = 1;
        SampleFT = SampleHe = SampleVR = SampleLLo = 1;
        SampleHe43 = SampleHeZoning = 0;
        for (int s = 0; s < 2; s++) {
            temp_fixed[s][0] = 70.0f + s, time_fixed[s][0] = 50.0f + s;
            pre_depn[s][0] = 150.0f + s, pre_depn[s][1] = 90.0f + s;
            MySampleFT[s] = 1;
            kinetic_par[s] = 1.75 + 0.375 * s;
            MFTalpha[s] = MFTalpha_store[s] = 1.5f + s;
            MySampleVR[s] = 1 - s;
            MVR[s] = MVR_obs_store[s] = MVR_obs_prior[s] = 0.75f - 0.125f * s;
            MVRalpha[s] = MVRalpha_store[s] = 1.25f;
            lengthredperturb[s] = 1 - s;
            lengthred[s] = 0.9 - 0.007 * s;
        }
        MySampleHe[0][0] = 1;
        MHe_obs[0][3][0] = MHe_obs_store[0][0] = 21.5f;
        MHe_obs[1][3][0] = MHe_obs_store[1][0] = 33.25f;
        MHealpha[0][0] = MHealpha_store[0][0] = 3.25f;

        // The samples as they are now: the bounds each varied value keeps to.
        // Every error scale of the run may vary (the fission-track one
        // too); set 0's vitrinite varies its error scale.
        HIERACHICAL = -1;
        HeMinIn = 1.0f;
        HeMaxIn = 100.0f;
        kinpar_limits[0][0] = 0.5f;
        kinpar_limits[1][0] = 6.0f;
        for (int s = 0; s < 2; s++) {
            kinetic_par_prior[s] = kinetic_par[s];
            kinetic_par_error[s] = 0.25;
            MVRconstrain[s] = 1;
            MVRScaleSampled[s] = 1 - s;
        }
        MHe_obs_prior[0][0] = 20.0f;
        MHe_obs_prior[1][0] = 33.25f;
        MHe_obs[0][4][0] = MHe_obs[1][4][0] = 1.0f;
        // Deposition boxes holding both blocks' deposition values.
        KEEP_ALL(guard_, time_cen_fixed, time_err_fixed, temp_cen_fixed, temp_err_fixed, OnlyVR, IGNORE_PREDEP,
                 PreDepUpperlimit, stimemax);
        for (int s = 0; s < 2; s++) {
            time_cen_fixed[s][0] = 50.0f, time_err_fixed[s][0] = 10.0f;
            temp_cen_fixed[s][0] = 70.0f, temp_err_fixed[s][0] = 10.0f;
            OnlyVR[s] = IGNORE_PREDEP[s] = 0;
        }
        PreDepUpperlimit = 120.0f;
        stimemax = 200.0f;

        ntimenmaxL = 2;
        const float tL[] = {90.5f, 30.25f, 0.0f}, TL[] = {100.0f, 50.0f, 12.0f}, oL[] = {1.0f, 2.0f, 3.0f};
        for (int k = 0; k <= 2; k++) timemaxL[k] = tL[k], tempmaxL[k] = TL[k], offmaxL[k] = oL[k], ttfixedMAX[k] = -1;
        for (int s = 0; s < 2; s++) {
            temp_fixed_ML[s][0] = 65.0f + s, time_fixed_ML[s][0] = 45.0f + s;
            pre_depn_ML[s][0] = 140.0f + s, pre_depn_ML[s][1] = 85.0f + s;
            kinetic_par_ML[s] = 1.625 + s;
            MFTalpha_ML[s] = 1.125f + s;
            MVR_obs_ML[s] = 0.875f;
            MVRalpha_ML[s] = 1.375f;
            lengthredML[s] = 0.875;
        }
        MHe_obs_ML[0][0] = 19.5f;
        MHealpha_ML[0][0] = 2.0f;
    }
    void TearDown() override
    {
        for (FILE* fp : {stream, stream4, stream5, OldestTrackStream})
            if (fp) fclose(fp);
        stream = stream4 = stream5 = OldestTrackStream = nullptr;
        if (!hadHistory_ && !MemorySet) ReleasePriorArrays();  // else the run state's
    }

    // Values a read must not touch when it refuses the file.
    void Scramble()
    {
        N = ntime = 1;
        for (int k = 0; k <= 3; k++) timee[k] = temp[k] = -99.0, offset[k] = -99.0f, ttfixed[k] = 4;
        ConstrainStratAge = 0;
        SampleFT = SampleHe = SampleVR = SampleLLo = 0;
        for (int s = 0; s < 2; s++) {
            temp_fixed[s][0] = time_fixed[s][0] = pre_depn[s][0] = pre_depn[s][1] = -1.0f;
            kinetic_par[s] = -1.0;
            MFTalpha[s] = MFTalpha_store[s] = -1.0f;
            MVR[s] = MVRalpha[s] = -1.0f;
            lengthred[s] = -1.0;
        }
        MHe_obs[0][3][0] = -1.0f;
        MHealpha[0][0] = -1.0f;
    }

    // The run state as the set-up of the next run leaves it: the samples'
    // own values, no history yet.
    void AsTheSamplesGiveIt()
    {
        N = ntime = 1;
        for (int k = 0; k <= 3; k++) timee[k] = temp[k] = -99.0, offset[k] = -99.0f, ttfixed[k] = 4;
        for (int s = 0; s < 2; s++) {
            temp_fixed[s][0] = time_fixed[s][0] = pre_depn[s][0] = pre_depn[s][1] = -1.0f;
            kinetic_par[s] = kinetic_par_prior[s];
            MFTalpha[s] = MFTalpha_store[s] = 1.0f;
            MVR[s] = MVR_obs_prior[s];
            MVRalpha[s] = 1.0f;
            lengthred[s] = 0.893;
        }
        for (int a = 0; a < 2; a++) {
            MHe_obs[a][3][0] = MHe_obs_prior[a][0];
            MHealpha[a][0] = 1.0f;
        }
    }

    std::string Path() const { return dir_.path("MTReRun.txt"); }

    RunDirectory dir_{"corvane_restart"};
    GlobalsGuard guard_;
    bool hadHistory_ = false;
};

TEST_F(RestartFile, KindOneStartsFromTheLastStateOfTheChain)
{
    WriteRestartFile();
    ASSERT_TRUE(std::filesystem::exists(Path()));
    AsTheSamplesGiveIt();

    ASSERT_EQ(ReadRestartFile(1), 0) << RestartFileMessage;
    EXPECT_TRUE(std::filesystem::exists(Path())) << "kept until the continuation passes the start check";
    EXPECT_STREQ(RestartFileMessage, "");
    RemoveRestartFile();
    EXPECT_FALSE(std::filesystem::exists(Path())) << "removed once the continuation has started";

    EXPECT_EQ(N, 3);
    EXPECT_EQ(ntime, 3);
    const double t[] = {100.123456, 60.5, 20.25, 0.0}, T[] = {110.5, 80.25, 40.125, 15.0};
    const float off[] = {5.5f, 4.25f, 3.0f, 2.0f};
    const int fixed[] = {-1, 0, -1, -1};
    for (int k = 0; k <= 3; k++) {
        EXPECT_NEAR(timee[k], t[k], 1e-5) << k;
        EXPECT_NEAR(rtime[k], t[k], 1e-5) << k;
        EXPECT_NEAR(temp[k], T[k], 1e-5) << k;
        EXPECT_NEAR(rtemp[k], T[k], 1e-5) << k;
        EXPECT_FLOAT_EQ(offset[k], off[k]) << k;
        EXPECT_EQ(ttfixed[k], fixed[k]) << k;
    }
    EXPECT_EQ(ConstrainStratAge, 1);
    EXPECT_EQ(SampleFT + SampleHe + SampleVR + SampleLLo, 4);
    for (int s = 0; s < 2; s++) {
        EXPECT_FLOAT_EQ(temp_fixed[s][0], 70.0f + s);
        EXPECT_FLOAT_EQ(time_fixed[s][0], 50.0f + s);
        EXPECT_FLOAT_EQ(pre_depn[s][0], 150.0f + s);
        EXPECT_FLOAT_EQ(pre_depn[s][1], 90.0f + s);
        EXPECT_NEAR(kinetic_par[s], 1.75 + 0.375 * s, 1e-6);
        EXPECT_FLOAT_EQ(MFTalpha[s], 1.5f + s) << "the working scale, which the chain's first store copy reads";
        EXPECT_FLOAT_EQ(MFTalpha_store[s], 1.5f + s);
        EXPECT_FLOAT_EQ(MVR[s], 0.75f - 0.125f * s) << "the value as the sample gives it";
    }
    EXPECT_FLOAT_EQ(MVRalpha[0], 1.25f) << "set 0's vitrinite varies its error scale";
    EXPECT_FLOAT_EQ(MVRalpha[1], 1.0f) << "set 1 varies nothing of its vitrinite now";
    EXPECT_NEAR(lengthred[0], 0.9, 1e-6);
    EXPECT_FLOAT_EQ(MHe_obs[0][3][0], 21.5f);
    EXPECT_FLOAT_EQ(MHealpha[0][0], 1.0f) << "an analysis whose age is marked keeps its error scale";
    EXPECT_EQ(MySampleHe[0][0], 1);
    const std::string notes = ContinuedRunNotes();
    EXPECT_NE(notes.find("sample 1, He analysis 1: the sample does not vary its error scale now: the carried 3.25 "
                         "gives way to its 1"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("sample 2, vitrinite: the sample does not vary its error scale now: the carried 1.25 gives "
                         "way to its 1"),
              std::string::npos)
        << notes;
}

TEST_F(RestartFile, KindTwoStartsFromTheMaximumLikelihoodModel)
{
    MySampleHe[0][0] = 2;  // its error marked: the analysis varies its error scale
    MHealpha_ML[0][0] = 2.0f;
    WriteRestartFile();
    AsTheSamplesGiveIt();
    ASSERT_EQ(ReadRestartFile(2), 0) << RestartFileMessage;
    EXPECT_TRUE(std::filesystem::exists(Path()));

    EXPECT_EQ(N, 2);
    for (int k = 0; k <= 2; k++) {
        EXPECT_FLOAT_EQ(static_cast<float>(timee[k]), timemaxL[k]) << k;
        EXPECT_FLOAT_EQ(static_cast<float>(temp[k]), tempmaxL[k]) << k;
        EXPECT_FLOAT_EQ(offset[k], offmaxL[k]) << k;
    }
    for (int s = 0; s < 2; s++) {
        EXPECT_FLOAT_EQ(temp_fixed[s][0], 65.0f + s);
        EXPECT_FLOAT_EQ(pre_depn[s][1], 85.0f + s);
        EXPECT_NEAR(kinetic_par[s], 1.625 + s, 1e-6);
        EXPECT_FLOAT_EQ(MFTalpha[s], 1.125f + s);
    }
    EXPECT_FLOAT_EQ(MVR[0], 0.75f) << "set 0 varies its vitrinite's error scale, not its value";
    EXPECT_FLOAT_EQ(MVRalpha[0], 1.375f);
    EXPECT_NEAR(lengthred[0], 0.875, 1e-6);
    // The ML block carries the ML model's own He age in use and error
    // scale; an analysis that varies its error scale keeps its age as the
    // sample gives it.
    EXPECT_FLOAT_EQ(MHe_obs[0][3][0], 20.0f);
    EXPECT_FLOAT_EQ(MHealpha[0][0], 2.0f);
    EXPECT_NE(std::string(ContinuedRunNotes())
                  .find("He analysis 1: the sample does not vary its age in use now: the carried 19.5 Ma gives way "
                        "to its 20 Ma"),
              std::string::npos)
        << ContinuedRunNotes();
}

TEST_F(RestartFile, WritingInstallsTheMaximumLikelihoodModelForTheFirstRerun)
{
    const std::string predep = dir_.path("Corvane_predep.txt");
    stream5 = fopen(predep.c_str(), "w+");
    KTHIN = 0;
    OSLwrite = 0;
    WriteRestartFile();

    EXPECT_EQ(N, 2);
    EXPECT_EQ(ntime, 2);
    for (int k = 0; k <= 2; k++) {
        EXPECT_FLOAT_EQ(static_cast<float>(rtime[k]), timemaxL[k]);
        EXPECT_FLOAT_EQ(static_cast<float>(rtemp[k]), tempmaxL[k]);
    }
    EXPECT_NEAR(kinetic_par[1], 2.625, 1e-9);
    EXPECT_FLOAT_EQ(temp_fixed[1][0], 66.0f);
    EXPECT_FLOAT_EQ(MHe_obs[0][3][0], 19.5f);
    EXPECT_EQ(KTHIN, 1);
    EXPECT_EQ(OSLwrite, 1);
    EXPECT_EQ(stream4, nullptr);
    EXPECT_EQ(stream5, nullptr) << "the pre-depositional file is complete once the ML lines are in";

    const std::vector<std::string> lines = ReadLines(predep);
    ASSERT_EQ(lines.size(), 2u);
    std::stringstream line(lines[1]);
    double v[5];
    for (double& x : v) line >> x;
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 46.0);
    EXPECT_EQ(v[2], 66.0);
    EXPECT_EQ(v[3], 141.0);
    EXPECT_EQ(v[4], 86.0);
}

TEST_F(RestartFile, LayoutOfShortHistoryWithoutConstraintsAndWithZones)
{
    // One point before the present, no constraints, only zoning resampled,
    // a grain with 4He/3He data of three zone points given as a gradient (-3).
    double r[MAXZONES] = {20e-6, 41.2345678901e-6, 60e-6}, u[MAXZONES] = {10, 20, 30}, th[MAXZONES] = {5, 6, 7},
           sm[MAXZONES] = {1, 1, 1};
    double rML[MAXZONES] = {25e-6, 45e-6, 65e-6}, zero[MAXZONES] = {};
    Z_R_zoned[0] = r, Z_USpatial[0] = u, Z_ThSpatial[0] = th, Z_SmSpatial[0] = sm;
    Z_R_zonedML[0] = rML, Z_USpatialML[0] = zero, Z_ThSpatialML[0] = zero, Z_SmSpatialML[0] = zero;
    N = 1;
    ConstrainStratAge = 0;
    SampleFT = SampleHe = SampleVR = SampleLLo = 0;
    SampleHeZoning = 1;
    MySampleHeZoning[0] = 1;
    M_IsZoned[0] = M_IsZoned_ML[0] = -3;
    He43Moves[0] = 0;  // a move set that changes the zones
    MNHe43[0] = 1;
    GetUThSmZoning(1, 0, MNHe43[0], M_IsZoned[0], 0, 0);  // its grid
    MySampleHeZoning[1] = 1;  // asked for, but set 1 has no 4He/3He data
    ntimenmaxL = 1;

    WriteRestartFile();
    const std::vector<std::string> lines = ReadLines(Path());
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], " -1 100.123456 110.500000 5.500000");
    EXPECT_EQ(lines[3], "0") << "no constraint lines follow";
    EXPECT_EQ(lines[4], "0 0 0 0 0 1");
    EXPECT_EQ(lines[5], "0 1");
    EXPECT_EQ(lines[6], "-3");
    EXPECT_EQ(lines[7], "2.0000000000000002e-05 10 5 1") << "zones at full precision";
    EXPECT_EQ(lines[10], "1 0") << "set 1 does not sample its zoning";
    EXPECT_EQ(lines[11], "1") << "block 2 begins";
    // Block 2: two points, "0", set 0's zones from the ML store, set 1.
    ASSERT_EQ(lines.size(), 11u + 1 + 2 + 1 + 1 + 1 + 3 + 1);
    EXPECT_EQ(lines[17], "2.5000000000000001e-05 0 0 0");

    // Read back: the zones come back into the grain and the zoning stores.
    for (double* row : {r, u, th, sm}) std::fill(row, row + MAXZONES, 0.0);
    M_IsZoned[0] = 0;
    ASSERT_EQ(ReadRestartFile(1), 0) << RestartFileMessage;
    EXPECT_EQ(M_IsZoned[0], -3);
    EXPECT_DOUBLE_EQ(r[1], 41.2345678901e-6) << "the zone radius comes back as the chain held it";
    EXPECT_DOUBLE_EQ(R_zonedS[0][2], 60e-6);
    EXPECT_DOUBLE_EQ(USpatialS[0][0], 10.0);
    EXPECT_EQ(MySampleHeZoning[0], 1);
}

TEST_F(RestartFile, MissingOrMalformedFileIsRefusedAndNothingIsInstalled)
{
    struct Case {
        const char* what;
        int line;              // 1-based line to change, 0: keep the file whole
        const char* replacement;  // nullptr: cut the file before that line
        int reportedLine;
    };
    // Lines of the good file: 1 point count, 2-5 points, 6 constraint switch,
    // 7-8 constraints, 9 flags, 10-19 set 0 (F, F, H, H1, H2, H1, V, V, L, L), 20-26 set 1.
    const Case cases[] = {
        {"cut inside set 0", 17, nullptr, 17},
        {"a point that is not a number", 3, " 0 60.5 abc 4.25", 3},
        {"more points than a history holds", 1, "75", 1},
        {"a fixed-point index past the table", 2, " 9 100 110 5", 2},
        {"the kinetic line of another set", 11, "1 1.75 1.5", 11},
        {"more He analyses than the file lists", 12, "0 5", 17},
        {"a sampling flag that is not 0 or 1", 9, "1 1 1 0 1 7", 9},
        {"a temperature of 1e30", 3, " 0 60.5 1e30 4.25", 3},
        {"a time before the Earth", 2, " -1 5000 110 5", 2},
        {"a negative time", 4, " -1 -20.25 40.125 3", 4},
        {"an offset of 1e9", 5, " -1 0 15 1e9", 5},
        {"a deposition temperature below absolute zero", 7, "-300 50 150 90", 7},
        {"a pre-depositional time of 1e20", 8, "71 51 1e20 91", 8},
        {"a negative Dpar", 11, "0 -1.75 1.5", 11},
        {"a fission-track error scale of 0", 11, "0 1.75 0", 11},
        {"an He age of 1e9", 14, "0 1e9 3.25 0", 14},
        {"an He error scale of -3", 14, "0 21.5 -3 0", 14},
        {"a reflectance of 0", 17, "0 0 1.25", 17},
        {"an initial length of 100 um", 19, "0 100", 19},
    };
    WriteRestartFile();
    const std::vector<std::string> good = ReadLines(Path());
    ASSERT_GE(good.size(), 26u);
    for (const Case& c : cases) {
        std::vector<std::string> lines = good;
        if (c.replacement)
            lines[c.line - 1] = c.replacement;
        else
            lines.resize(c.line - 1);
        WriteLines(Path(), lines);
        Scramble();
        EXPECT_EQ(ReadRestartFile(1), 1) << c.what;
        const std::string expected = Path() + ", line " + std::to_string(c.reportedLine) + ":";
        EXPECT_NE(std::string(RestartFileMessage).find(expected), std::string::npos)
            << c.what << ": " << RestartFileMessage;
        EXPECT_EQ(N, 1) << c.what;
        EXPECT_EQ(timee[0], -99.0) << c.what;
        EXPECT_EQ(kinetic_par[0], -1.0) << c.what;
        EXPECT_EQ(SampleFT, 0) << c.what;
        EXPECT_TRUE(std::filesystem::exists(Path())) << c.what << ": a refused file stays for inspection";
    }

    std::filesystem::remove(Path());
    EXPECT_EQ(ReadRestartFile(2), 1);
    EXPECT_NE(std::string(RestartFileMessage).find(Path()), std::string::npos) << RestartFileMessage;
    EXPECT_EQ(N, 1);
    EXPECT_EQ(ReadRestartFile(0), -1) << "a new run reads nothing";
    EXPECT_EQ(ReadRestartFile(3), -1) << "an entered starting model reads nothing";
}

// Each resampled analysis's line codes what that analysis varies (1 its eU,
// 2 its Eb), and a read gives each its own value, whatever the other varies
// and without touching the run-wide switches' meaning; a code the analysis
// does not vary (a file that coded every analysis by the run's variation)
// leaves the analysis's value as it was.
TEST_F(RestartFile, EachAnalysisKeepsWhatItVaries)
{
    KEEP_ALL(guard_, MHeVaryeU, MRaddam, MHeVaryeU_C, MHeVaryeU_P, MHeVaryeU_Store, MHeVaryeU_ML);
    MySampleHe[1][0] = 1;
    MG2015EbMin[1][0] = 20000.0f;
    MG2015EbMax[1][0] = 40000.0f;
    MHeVaryeU[0][0] = 10.0f;  // analysis 0 varies its eU
    MRaddam[1][0] = -4;       // analysis 1 its Eb
    MHeVaryeU_C[0][0] = 3.5f;
    MHeVaryeU_C[0][1] = 31000.0f;
    MHeVaryeU_ML[0][0] = 2.5f;
    MHeVaryeU_ML[0][1] = 29000.0f;
    WriteRestartFile();
    EXPECT_FLOAT_EQ(MHeVaryeU_P[0][0], 2.5f) << "the maximum-likelihood model is installed";
    EXPECT_FLOAT_EQ(MHeVaryeU_P[0][1], 29000.0f);
    std::vector<std::string> lines = ReadLines(Path());
    const auto eU = std::find(lines.begin(), lines.end(), "0 21.500000 3.500000 1");
    const auto eb = std::find(lines.begin(), lines.end(), "1 33.250000 31000.000000 2");
    ASSERT_NE(eU, lines.end());
    ASSERT_NE(eb, lines.end());

    auto readBack = [&](const std::vector<std::string>& file) {
        WriteLines(Path(), file);
        for (int a = 0; a < 2; a++) MHeVaryeU_P[0][a] = MHeVaryeU_C[0][a] = MHeVaryeU_Store[0][a] = -1.0f;
        eUvary = Ebvary = 0;
        return ReadRestartFile(1);
    };
    ASSERT_EQ(readBack(lines), 0) << RestartFileMessage;
    for (const float* v : {MHeVaryeU_P[0], MHeVaryeU_C[0], MHeVaryeU_Store[0]}) {
        EXPECT_FLOAT_EQ(v[0], 3.5f);
        EXPECT_FLOAT_EQ(v[1], 31000.0f);
    }
    EXPECT_EQ(eUvary, 1);
    EXPECT_EQ(Ebvary, 1);

    *eb = "1 33.25 31000 1";  // an earlier run's code for its eU
    ASSERT_EQ(readBack(lines), 0) << RestartFileMessage;
    EXPECT_FLOAT_EQ(MHeVaryeU_P[0][0], 3.5f);
    EXPECT_FLOAT_EQ(MHeVaryeU_P[0][1], -1.0f) << "no eU value for an analysis that varies its Eb";
}

// The samples' deposition constraints as they are now decide: constraints
// the chain did not have refuse the continuation (the chain holds no
// deposition values for them); constraints no longer in the samples leave
// the carried values unused.
TEST_F(RestartFile, TheSamplesConstraintsAsTheyAreNowDecide)
{
    WriteRestartFile();
    AsTheSamplesGiveIt();
    ConstrainStratAge = 0;
    ASSERT_EQ(ReadRestartFile(1), 0) << RestartFileMessage;
    EXPECT_EQ(ConstrainStratAge, 0);
    EXPECT_FLOAT_EQ(time_fixed[0][0], -1.0f) << "the carried deposition time is not used";
    EXPECT_NE(std::string(ContinuedRunNotes())
                  .find("Continued run: the samples, deposition constraints: the samples have no deposition constraint "
                        "now; the carried constraint values are dropped"),
              std::string::npos)
        << "the run's log says so, not the summary alone: " << ContinuedRunNotes();

    ConstrainStratAge = 0;
    WriteRestartFile();
    AsTheSamplesGiveIt();
    ConstrainStratAge = 1;
    EXPECT_EQ(ReadRestartFile(1), 1);
    EXPECT_NE(std::string(RestartFileMessage).find(Path() + ": the samples have deposition constraints now"),
              std::string::npos)
        << RestartFileMessage;
    EXPECT_EQ(N, 1) << "nothing is installed";
    EXPECT_TRUE(std::filesystem::exists(Path()));
}

TEST_F(RestartFile, UnwritableFileStillInstallsTheModelForTheRerun)
{
    guard_.Keep(myfoo);
    static char missingDirectory[] = "/nonexistent-corvane-run-directory/";
    myfoo = missingDirectory;
    WriteRestartFile();
    EXPECT_EQ(stream4, nullptr);
    EXPECT_EQ(N, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(rtime[1]), timemaxL[1]);
    EXPECT_NEAR(kinetic_par[0], 1.625, 1e-9);
}

// A restart from the maximum-likelihood model starts each part at the
// model's value: the He age in use too, not the chain's last.
TEST_F(RestartFile, KindTwoStartsTheHeAgeAtTheModelsOwn)
{
    MHe_obs_ML[0][0] = 19.75f;
    WriteRestartFile();
    AsTheSamplesGiveIt();
    ASSERT_EQ(ReadRestartFile(2), 0) << RestartFileMessage;
    EXPECT_FLOAT_EQ(MHe_obs[0][3][0], 19.75f) << "the model's age, not the chain's 21.5";
}

// A chain of another number of samples than the run has now: its history
// carries over, each sample starts its values as it gives them, and the log
// says so; a file that fits no number of samples is refused as before.
TEST_F(RestartFile, AnotherNumberOfSamplesCarriesTheHistoryOnly)
{
    struct Case {
        int sets;
    };
    for (const Case c : {Case{3}, Case{1}}) {
        SCOPED_TRACE(c.sets);
        ndata_sets = 2;
        WriteRestartFile();
        AsTheSamplesGiveIt();
        ndata_sets = c.sets;
        for (int s = 0; s < c.sets; s++) {
            time_cen_fixed[s][0] = 50.0f, time_err_fixed[s][0] = 10.0f;
            temp_cen_fixed[s][0] = 70.0f, temp_err_fixed[s][0] = 10.0f;
        }
        const std::vector<std::string> written = ReadLines(Path());
        ASSERT_EQ(ReadRestartFile(1), 0) << RestartFileMessage;
        EXPECT_EQ(N, std::atoi(written.at(0).c_str())) << "the chain's history is carried";
        std::istringstream point(written.at(2));
        double fixed = 0, time = 0;
        point >> fixed >> time;
        EXPECT_NEAR(timee[1], time, 1e-6);
        EXPECT_NEAR(kinetic_par[0], kinetic_par_prior[0], 1e-9) << "the sample's own value";
        EXPECT_FLOAT_EQ(time_fixed[c.sets - 1][0], 50.0f) << "the deposition box's centre";
        char expected[200];
        std::snprintf(expected, sizeof expected,
                      "Continued run: the samples, count: the chain to continue had 2 samples, the run has %d now",
                      c.sets);
        EXPECT_NE(std::string(ContinuedRunNotes()).find(expected), std::string::npos) << ContinuedRunNotes();
    }
    ndata_sets = 2;
    WriteRestartFile();
    std::vector<std::string> lines = ReadLines(Path());
    lines.push_back("7");
    WriteLines(Path(), lines);
    ndata_sets = 3;
    EXPECT_EQ(ReadRestartFile(1), 1);
    EXPECT_NE(std::string(RestartFileMessage).find(Path()), std::string::npos) << RestartFileMessage;
}

}  // namespace

// A set that does not vary an item has none of it to carry: its 0 (a set
// without vitrinite, or the fission-track scale an earlier version wrote for
// a set that held its kinetic value) is read and starts nothing; the same 0
// on the line of a set that varies the item is refused.
TEST_F(RestartFile, AZeroForAnItemTheSetDoesNotVaryStandsForNone)
{
    MySampleFT[1] = 0;
    WriteRestartFile();
    const std::vector<std::string> written = ReadLines(Path());
    const auto ftLine = std::find(written.begin(), written.end(), "1 2.125000 2.500000");
    const auto vrLine = std::find(written.begin(), written.end(), "1 0.625000 1.250000");
    ASSERT_NE(ftLine, written.end());
    ASSERT_NE(vrLine, written.end());
    ASSERT_EQ(*(vrLine - 1), "0") << "set 1 does not vary its vitrinite";

    std::vector<std::string> lines = written;
    lines[ftLine - written.begin()] = "1 2.125000 0";
    lines[vrLine - written.begin()] = "1 0 0";
    WriteLines(Path(), lines);
    AsTheSamplesGiveIt();
    ASSERT_EQ(ReadRestartFile(1), 0) << RestartFileMessage;
    EXPECT_FLOAT_EQ(MVR[1], 0.625f) << "the set's own reflectance";
    EXPECT_FLOAT_EQ(MVRalpha[1], 1.0f);

    lines[(vrLine - 1) - written.begin()] = "1";  // the set varies its vitrinite
    WriteLines(Path(), lines);
    EXPECT_EQ(ReadRestartFile(1), 1);
    EXPECT_NE(std::string(RestartFileMessage).find("the vitrinite reflectance (%Ro) is 0"), std::string::npos)
        << RestartFileMessage;
}
