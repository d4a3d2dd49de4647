// Processor time of a whole chain on the example sample (examples/) as its
// post-burn-in length grows: the cost of a kept sample must not grow with the
// number kept before it, so ten times the length costs about ten times the
// time. Also reported: iterations per second (items_per_second).
#include <benchmark/benchmark.h>

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <string>

#include "detrital.h"
#include "set_up_fix.h"
#include "track.h"
#include "track_mcmc_fix.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBurn = 1000;

void copyExample(const std::string& name, const std::string& to)
{
    fs::copy_file(fs::path(EXAMPLES_DIR) / name, to, fs::copy_options::overwrite_existing);
}

struct ExampleRun {
    std::string dir;

    ExampleRun()
    {
        char pattern[] = "/tmp/corvane_bench_long_chain_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        dir = std::string(pattern) + "/";
    }
    ~ExampleRun()
    {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // The sampler clears its working files, the prior among them: both are
    // copied afresh before every run.
    bool setUp()
    {
        if (dir.empty()) return false;
        copyExample("apatite_ft_sample.txt", dir + "sample.txt");
        copyExample("MTdata.txt", dir + "MTdata.txt");
        std::ofstream(dir + "TRACKMCMCFILES.txt") << dir + "sample.txt\n";
        double timeMax = 0;
        int hier = 0;
        std::string d = dir;
        return setup(1, &timeMax, &hier, static_cast<int>(d.size()), d.data()) >= 0.0f;
    }

    static void finish()
    {
        CloseRunOutputFiles();
        FreeDetritalRun();
        FreeDetritalWorkArrays();
        freeAllSetupMemory();
        OUTPUT3 = 0;
        ndata_sets = 0;
    }
};

void BM_ExampleChainPostBurnIn(benchmark::State& state)
{
    const int postBurnIn = static_cast<int>(state.range(0));
    ExampleRun run;
    fDialog = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        if (!run.setUp()) {
            state.SkipWithError(SetupMessage);
            break;
        }
        state.ResumeTiming();
        trackmcmc(0, 0, kBurn, postBurnIn, 1, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        state.PauseTiming();
        ExampleRun::finish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kBurn + postBurnIn));
}

}  // namespace

BENCHMARK(BM_ExampleChainPostBurnIn)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kSecond);
