// Remakes the run outputs that the prediction-plot, step-heating and
// detrital plot and sampling-monitor tests read: one small real run of the
// sampler per data kind, from the sample files and priors under
// tests/data/results/<folder>/inputs, its outputs copied to
// tests/data/results/<folder>/<kind>/ (folder "pred" for the prediction
// plots, "diff" for the spectrum, intra-grain profile and detrital plots,
// "monitors" for the sampling monitors). Usage:
//
//   make_prediction_fixtures <kind> <tests/data directory>
//
// with kind one of the runs below (or "all", which runs each kind in a
// process of its own, since a run leaves the engine's globals behind). The
// runs are short and seeded, so the same engine writes the same files again.

#include <stdlib.h>   // mkdtemp
#include <sys/wait.h> // waitpid
#include <unistd.h>   // fork

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_state.h"
#include "set_up_fix.h"
#include "track_mcmc_fix.h"

namespace fs = std::filesystem;

namespace {

struct FixtureRun
{
    const char* folder;
    const char* kind;
    std::vector<const char*> samples; // highest first, as the run's file list orders them
    const char* prior;
    int burn, postBurn, thinning;
    int binary = 0; // the run's outputs in their binary form
};

// A box prior of 120 +- 20 Ma, 100 +- 50 C with one free box and the present
// day fixed by the sample files; the profile adds its offset lines (offsets
// between the reference samples of 25 +- 15 C, present day 5 +- 3 C).
const char* kOnePrior = "3\n120 20 100 50 10 0 0\n40 30 60 40\n10 5\n";
const char* kProfilePrior = "3\n120 20 100 50 10 0 0\n40 30 60 40\n10 5\n0 25 15 5 3\n0\n";

const FixtureRun kRuns[] = {
    {"pred", "example", {"../../../../../examples/apatite_ft_sample.txt"}, kOnePrior, 500, 2000, 20},
    {"pred", "helium", {"helium.txt"}, kOnePrior, 500, 2000, 20},
    {"pred", "vitrinite", {"vitrinite.txt"}, kOnePrior, 500, 2000, 20},
    {"pred", "luminescence", {"luminescence.txt"}, kOnePrior, 500, 2000, 20},
    {"pred", "profile", {"profile_top.txt", "profile_middle.txt", "profile_bottom.txt"}, kProfilePrior, 1000, 3000, 30},
    // An apatite fission-track sample with a K-feldspar 40Ar/39Ar spectrum ("Ar" file).
    {"diff", "argon", {"argon.txt"}, kOnePrior, 300, 1200, 10},
    // The same run with binary outputs.
    {"diff", "argon_binary", {"argon.txt"}, kOnePrior, 300, 1200, 10, 1},
    // Five (U-Th-Sm)/He grains, the first with a measured age profile ("Pr" file).
    {"diff", "intragrain", {"grain.txt"}, kOnePrior, 300, 1200, 10},
    // An apatite fission-track sample with one (U-Th-Sm)/He grain and its
    // six-step 4He/3He experiment ("43" file), one step left out of the fit.
    {"diff", "stepheat", {"stepheat.txt"}, kOnePrior, 200, 600, 10},
    // A river sample with an estimated catchment hypsometry ("Hy" file) below a
    // profile of one real and three placeholder samples.
    {"diff", "detrital",
     {"dummy_top.txt", "profile_real.txt", "dummy_mid.txt", "dummy_base.txt", "river.txt"},
     kProfilePrior, 200, 800, 10},
    // The sampling monitors: He ages and a vitrinite value resampled above a
    // fission-track sample whose kinetic value and initial length are
    // resampled under a deposition box; error scales of a hierarchical run;
    // a run too short to keep a sample; and a run whose He analyses vary an
    // eU, an age and an Eb.
    {"monitors", "resampled", {"helium_vr.txt", "kinetic.txt"}, kProfilePrior, 500, 2000, 20, 0},
    {"monitors", "resampled_binary", {"helium_vr.txt", "kinetic.txt"}, kProfilePrior, 500, 2000, 20, 1},
    {"monitors", "hierarchical", {"helium_hier.txt"}, kOnePrior, 500, 2000, 20, 0},
    {"monitors", "hierarchical_binary", {"helium_hier.txt"}, kOnePrior, 500, 2000, 20, 1},
    {"monitors", "no_samples", {"helium_vr.txt", "kinetic.txt"}, kProfilePrior, 100, 5, 10, 0},
    // Each He analysis varying its own: an eU, an age and a G2015 Eb.
    {"monitors", "mixed", {"helium_mixed.txt"}, kOnePrior, 500, 2000, 20, 0},
    {"monitors", "mixed_binary", {"helium_mixed.txt"}, kOnePrior, 500, 2000, 20, 1},
};

// The outputs the plots read; those a run does not write are left out.
const std::vector<const char*> kOutputs = {"CorvaneSummary.txt", "MCMC_tto_fix.txt", "OSLSummary.txt",
                                           "MTdata.txt", "4039ArDiff.txt", "43HeDiff.txt", "Detrital.txt"};
const std::vector<const char*> kMonitorOutputs = {"Corvane_predictions.txt", "Corvane_LLo.txt",
                                                  "Corvane_predep.txt", "Corvane_Hierachical.txt"};

int runOne(const FixtureRun& run, const fs::path& dataDir)
{
    const fs::path folder = dataDir / "results" / run.folder;
    const fs::path inputs = folder / "inputs";
    char pattern[] = "/tmp/corvane_pred_fixture_XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = std::string(pattern) + "/";
    {
        std::ofstream list(dir + "TRACKMCMCFILES.txt");
        for (const char* sample : run.samples)
            list << fs::weakly_canonical(inputs / sample).string() << "\n";
        std::ofstream(dir + "MTdata.txt") << run.prior;
    }
    double timeMax = 0;
    int hierarchical = 0;
    std::string d = dir;
    BinaryOutput = run.binary;
    if (setup(static_cast<int>(run.samples.size()), &timeMax, &hierarchical, static_cast<int>(d.size()),
              d.data()) < 0.0f) {
        std::fprintf(stderr, "%s: %s\n", run.kind, SetupMessage);
        return 1;
    }
    trackmcmc(0, 0, run.burn, run.postBurn, run.thinning, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0);
    CloseRunOutputFiles();

    const fs::path out = folder / run.kind;
    fs::create_directories(out);
    for (const char* name : std::string(run.folder) == "monitors" ? kMonitorOutputs : kOutputs) {
        fs::remove(out / name);
        if (fs::exists(dir + name))
            fs::copy_file(dir + name, out / name);
    }
    freeAllSetupMemory();
    fs::remove_all(dir);
    std::printf("%s: written to %s\n", run.kind, out.string().c_str());
    return 0;
}

int runInChild(const FixtureRun& run, const fs::path& dataDir)
{
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t child = fork();
    if (child == 0) {
        const int status = runOne(run, dataDir);
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <kind|all> <tests/data directory>\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    const fs::path dataDir = fs::absolute(argv[2]);
    int failures = 0;
    bool known = false;
    for (const FixtureRun& run : kRuns) {
        if (kind != "all" && kind != run.kind)
            continue;
        known = true;
        failures += kind == "all" ? runInChild(run, dataDir) != 0 : runOne(run, dataDir) != 0;
    }
    if (!known)
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
    return known && failures == 0 ? 0 : 1;
}
