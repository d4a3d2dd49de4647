// Whole sampler chains, as a user runs them: the sample is read from its file
// and the sampler makes a burn-in and a post-burn-in phase writing its usual
// files in a directory of its own. Reported as iterations per second
// (items_per_second). The fission-track sample is the one of bench_tracks
// (30 grains, 100 projected lengths, Ketcham et al. 2007, Dpar 2 um); the
// second chain adds three apatite He grains with the RDAAM damage model,
// spheres of 60 um; the next three one such grain as a sphere, a prism and a
// slab; the last two a zoned grain beside a plain one.
#include <benchmark/benchmark.h>

#include <stdlib.h>  // mkdtemp

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "detrital.h"
#include "set_up_fix.h"
#include "track.h"
#include "track_mcmc_fix.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBurn = 200;
constexpr int kPostBurn = 600;

// A box prior: general box 150 +- 30 Ma, 100 +- 60 C; one free box; the
// present day at 10 +- 5 C.
const char* kPrior = "3\n150 30 100 60 100 0 0\n60 40 60 50\n10 5\n";

void writeFissionTrackPart(std::ofstream& out)
{
    out << "Bench sample\n0 0 0\n1 100 30 350 1.2e6 5000\n105\n0 2.0 0.2\n1 16.3\n1\n0\n0\n";
    out << "10 -5\n";                      // present day, fixed
    out << "70 5\n14 1\n1.5 0.1\n";        // summary lines
    for (int i = 0; i < 30; ++i) out << 10 + i % 7 << " " << 40 + (i * 3) % 11 << "\n";
    for (int i = 0; i < 100; ++i) out << 13.0 + 2.0 * std::sin(i * 1.3) << " " << (i * 37) % 90 << "\n";
}

// Apatite He grains of 60 um radius with the RDAAM damage model; geometry 2
// sphere, 1 infinite cylinder (prism), 0 slab.
void writeHeliumPart(std::ofstream& out, int grains, int geometry)
{
    out << grains << "\n2\n";
    const double ages[3] = {55.0, 60.0, 65.0};
    for (int g = 0; g < grains; g++) {
        // He U Th Sm (ppm), age, error (Ma), radius (um).
        out << "10 20 30 40 " << ages[g] << " " << 0.06 * ages[g] << " 60 0 0\n";
        out << "A 20 0.005 138000 2 " << geometry << "\n";
    }
    out << "0\n";
}

// One zoned apatite grain (three zone rows, richer at the rim) and one plain
// grain, spheres of 60 um with the RDAAM damage model, without 4He/3He data.
// The zoning line sets the zoning's move set: 0 asks for the zones to be
// sampled, 5 holds them.
void writeZonedHeliumPart(std::ofstream& out, const char* zoningLine)
{
    out << "2\n2\n";
    out << "10 -20 -30 -40 55 3.3 60 0 0\n3\n0 10 20 30\n30 40 60 60\n60 40 60 60\n" << zoningLine << "\n";
    out << "A 20 0.005 138000 2 2\n";
    out << "10 20 30 40 60 3.6 60 0 0\nA 20 0.005 138000 2 2\n0\n";
}

struct Chain {
    std::string dir;

    explicit Chain(int grains, int geometry = 2, const char* zoningLine = nullptr)
    {
        char pattern[] = "/tmp/corvane_bench_chain_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        dir = std::string(pattern) + "/";
        {
            std::ofstream sample(dir + "sample.txt");
            writeFissionTrackPart(sample);
            if (zoningLine != nullptr)
                writeZonedHeliumPart(sample, zoningLine);
            else if (grains > 0)
                writeHeliumPart(sample, grains, geometry);
        }
        std::ofstream(dir + "TRACKMCMCFILES.txt") << dir + "sample.txt\n";
        std::ofstream(dir + "MTdata.txt") << kPrior;
    }
    ~Chain()
    {
        if (!dir.empty()) fs::remove_all(dir);
    }

    bool setUp()
    {
        double timeMax = 0;
        int hier = 0;
        std::string d = dir;
        return !dir.empty() && setup(1, &timeMax, &hier, static_cast<int>(d.size()), d.data()) >= 0.0f;
    }

    void run() { trackmcmc(0, 0, kBurn, kPostBurn, 1, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0); }

    static void finish()
    {
        CloseRunOutputFiles();
        FreeDetritalRun();
        FreeDetritalWorkArrays();
        freeAllSetupMemory();
        BinaryOutput = 0;
        GEN_SYNTHETIC = 0;
        OUTPUT3 = 0;
        ndata_sets = 0;
    }
};

void chain(benchmark::State& state, int grains, int geometry = 2, const char* zoningLine = nullptr)
{
    Chain c(grains, geometry, zoningLine);
    fDialog = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        if (!c.setUp()) {
            state.SkipWithError(SetupMessage);
            break;
        }
        state.ResumeTiming();
        c.run();
        state.PauseTiming();
        Chain::finish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kBurn + kPostBurn));
}

void BM_ChainFissionTrackSample(benchmark::State& state) { chain(state, 0); }
void BM_ChainWithThreeApatiteHeGrains(benchmark::State& state) { chain(state, 3); }
// One grain of the same size as a sphere, a prism and a slab: the prism and
// the slab take the finite volumes.
void BM_ChainWithOneApatiteHeSphere(benchmark::State& state) { chain(state, 1, 2); }
void BM_ChainWithOneApatiteHePrism(benchmark::State& state) { chain(state, 1, 1); }
void BM_ChainWithOneApatiteHeSlab(benchmark::State& state) { chain(state, 1, 0); }
// A zoned grain whose zones are asked to be sampled, and one whose zones are
// held: without 4He/3He data both keep the zones as read and cost the same.
void BM_ChainWithZonedGrainAskedToBeSampled(benchmark::State& state) { chain(state, 2, 2, "0 3 3"); }
void BM_ChainWithZonedGrainHeld(benchmark::State& state) { chain(state, 2, 2, "5 3 3"); }

}  // namespace

BENCHMARK(BM_ChainFissionTrackSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainWithThreeApatiteHeGrains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainWithOneApatiteHeSphere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainWithOneApatiteHePrism)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainWithOneApatiteHeSlab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainWithZonedGrainAskedToBeSampled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainWithZonedGrainHeld)->Unit(benchmark::kMillisecond);
