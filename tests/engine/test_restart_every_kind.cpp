// Every restart file a run writes reads back and continues: for each kind of
// run (a detrital sample with its placeholder profile, a profile whose
// samples vary different items, a zoned He grain with 4He/3He data, 4He/3He
// data alone, vitrinite beside fission track), a short new run writes
// "MTReRun.txt"; continued from it unchanged, by the last model or by the
// maximum-likelihood model, the run reads it, starts from the block it names
// and runs its chain, with nothing to note (nothing was edited).
#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sampler_run_end.h"
#include "set_up_fix.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(TEST_DATA_DIR) + "/";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A box prior: general box 120 +- 20 Ma, 100 +- 50 C, rates up to 100 C/Ma,
// one free box, the present day at 10 +- 5 C, offsets 20 +- 10 C and the
// present-day offset 20 +- 5 C (used by profiles only).
const char* kPrior = "3\n120 20 100 50 100 0 0\n40 30 60 40\n10 5\n0 20 10 20 5\n0\n";

struct RunKind {
    const char* name;
    // Sample files from the test data, in the run's order; each is copied
    // into the run's folder with the companions listed.
    std::vector<std::string> samples;
    std::vector<std::string> companions;
    bool lastIsDetrital;  // the detrital sample is left out of the profile's likelihood
    int burn, m;
};

void PrintTo(const RunKind& k, std::ostream* os) { *os << k.name; }

// A kind of run, and the restart kind it is continued by: 1 the last model,
// 2 the maximum-likelihood model.
using Case = std::tuple<RunKind, int>;

// The path the chain holds before each iteration.
struct Path {
    std::vector<double> t, T;
};
std::vector<Path> seen;

int Observe(int)
{
    Path p;
    for (int k = 0; k <= N; k++) {
        p.t.push_back(timee[k]);
        p.T.push_back(temp[k]);
    }
    seen.push_back(p);
    return 0;
}

// The history of block `block` (1 the last model, 2 the maximum-likelihood
// model) of a restart file: the point lines, the only lines that begin with
// a blank, in their two runs.
Path BlockPath(const std::string& restart, int block)
{
    std::istringstream in(restart);
    std::vector<std::vector<std::string>> runs;
    bool inRun = false;
    for (std::string line; std::getline(in, line);) {
        const bool point = !line.empty() && line[0] == ' ';
        if (point && !inRun) runs.emplace_back();
        if (point) runs.back().push_back(line);
        inRun = point;
    }
    Path p;
    if (static_cast<int>(runs.size()) < block) return p;
    for (const std::string& line : runs[block - 1]) {
        std::istringstream fields(line);
        double fixed = 0, t = 0, T = 0;
        fields >> fixed >> t >> T;
        p.t.push_back(t);
        p.T.push_back(T);
    }
    return p;
}

class RestartEveryKind : public ::testing::TestWithParam<Case> {
protected:
    std::string dir;

    void SetUp() override
    {
        char pattern[] = "/tmp/corvane_restart_kind_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        const RunKind& k = std::get<0>(GetParam());
        std::string list;
        for (const std::string& name : k.samples) {
            const std::string to = dir + fs::path(name).filename().string();
            fs::copy_file(kData + name, to);
            list += to + "\n";
        }
        for (const std::string& name : k.companions)
            fs::copy_file(kData + name, dir + fs::path(name).filename().string());
        std::ofstream(dir + "TRACKMCMCFILES.txt") << list;
        std::ofstream(dir + "MTdata.txt") << kPrior;
    }

    void TearDown() override
    {
        EndSamplerRun();
        fDialog = nullptr;
        fs::remove_all(dir);
    }

    // Sets the run up from its files and runs `burn` + `m` iterations of
    // restart kind `rerun`, watching every state.
    void Run(int rerun, int burn, int m)
    {
        EndSamplerRun();
        const RunKind& k = std::get<0>(GetParam());
        double timeMax = 0;
        int hier = 0;
        std::string d = dir;
        ASSERT_GE(setup(static_cast<int>(k.samples.size()), &timeMax, &hier, static_cast<int>(d.size()), d.data()),
                  0.0f)
            << SetupMessage;
        if (k.lastIsDetrital) IGNORE_ALL[ndata_sets - 1] = 1;
        seen.clear();
        fDialog = Observe;
        ::testing::internal::CaptureStdout();
        trackmcmc(0, rerun, burn, m, 2, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        ::testing::internal::GetCapturedStdout();
        fDialog = nullptr;
    }
};

TEST_P(RestartEveryKind, TheRestartFileReadsBackAndContinues)
{
    const RunKind& k = std::get<0>(GetParam());
    const int kind = std::get<1>(GetParam());
    Run(0, k.burn, k.m);
    ASSERT_EQ(seen.size(), static_cast<size_t>(k.burn + k.m)) << "the new run ran its chain";
    const std::string restart = ReadText(dir + "MTReRun.txt");
    ASSERT_FALSE(restart.empty()) << "the run wrote its restart file";

    Run(kind, 0, k.m);
    ASSERT_STREQ(RestartFileMessage, "") << restart;
    ASSERT_EQ(seen.size(), static_cast<size_t>(k.m)) << "the continuation ran its chain";
    EXPECT_EQ(std::string(ContinuedRunNotes()), "") << "nothing was edited, nothing gives way";
    const Path from = BlockPath(restart, kind);
    ASSERT_EQ(seen.front().t.size(), from.t.size()) << "the continuation starts from the block's history";
    for (size_t p = 0; p < from.t.size(); p++) {
        EXPECT_NEAR(seen.front().t[p], from.t[p], 1e-5) << "point " << p;
        EXPECT_NEAR(seen.front().T[p], from.T[p], 1e-5) << "point " << p;
    }
    // The continuation's own restart file reads back in its turn.
    ASSERT_TRUE(fs::exists(dir + "MTReRun.txt")) << "the continuation writes its own restart file";
    EXPECT_EQ(ReadRestartFile(kind), 0) << RestartFileMessage;
    EXPECT_EQ(std::string(ContinuedRunNotes()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RestartEveryKind,
    ::testing::Combine(::testing::Values(
        // The ridge sample varies its kinetic value; the three placeholders
        // vary nothing; the river is scored by the detrital model.
        RunKind{"DetritalWithPlaceholders",
                {"detrital/dummy_top.txt", "detrital/profile_real.txt", "detrital/dummy_mid.txt",
                 "detrital/dummy_base.txt", "detrital/river.txt"},
                {"detrital/riverHy.txt"},
                true,
                4,
                6},
        // Two fission-track samples with deposition boxes, 1000 m apart: the
        // upper varies its kinetic value, the lower holds it.
        RunKind{"Profile", {"run/apatite_top.txt", "restart/apatite_held.txt"}, {}, false, 4, 6},
        // A well's vitrinite, its error scale varied, below a fission-track
        // sample that has none.
        RunKind{"VitriniteBesideFissionTrack", {"run/apatite_top.txt", "restart/well_vr.txt"}, {}, false, 4, 6},
        // 4He/3He data with their error scale varied, and an He analysis
        // varying its error scale.
        RunKind{"StepHeated", {"restart/stepped.txt"}, {"restart/stepped43.txt"}, false, 2, 4},
        // The same above a sample of He analyses without 4He/3He data.
        RunKind{"StepHeatedAbovePlainHe", {"restart/stepped.txt", "restart/plain_he.txt"}, {"restart/stepped43.txt"},
                false, 2, 4},
        // A zoned grain whose zones are sampled against its 4He/3He data.
        RunKind{"ZonedWithStepHeating", {"restart/zoned.txt"}, {"restart/zoned43.txt"}, false, 0, 2}),
                       ::testing::Values(1, 2)),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == 1 ? "_FromTheLastModel" : "_FromTheMaximumLikelihoodModel");
    });

}  // namespace
