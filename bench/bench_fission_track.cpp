// The cost of one fission-track call (ketch_main) at the default step, for
// Ketcham et al. (2007, rmr0 0.84) and Ketcham et al. (1999, Dpar 2 um), on
// histories hot today (a borehole sample held at 130-150 C, one that still
// heats) and on two seeded sets of 200 random sampler-like histories, one
// ending cool and one ending hot, and one of 200 sampler-like coolings of
// 10 points, whose time is that of the whole set.
// bench_forward times the cool fixed histories.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/engine/convergence_table.h"
#include "ketch.h"

namespace {

struct Path {
    std::string name;
    std::vector<double> time, temp;  // Ma (oldest first), deg C
};

std::vector<Path> hotToday()
{
    return {{"HeldAt130C", {20.0, 10.0, 0.0}, {60.0, 130.0, 130.0}},
            {"HeldAt150C", {20.0, 10.0, 0.0}, {60.0, 150.0, 150.0}},
            {"BuriedTo120C", {80.0, 30.0, 2.0, 0.0}, {20.0, 70.0, 95.0, 120.0}}};
}

// Histories of 3-10 points from 20-200 Ma at 20-160 C, the present at
// `presentLo`-`presentHi` C.
std::vector<Path> randomSet(uint64_t seed, double presentLo, double presentHi)
{
    convergence::Draws d(seed);
    std::vector<Path> set;
    for (int k = 0; k < 200; ++k) {
        Path p{"random", {}, {}};
        const int points = 3 + static_cast<int>(d.uniform(0.0, 8.0));
        double t = d.uniform(20.0, 200.0);
        for (int i = 0; i + 1 < points; ++i) {
            p.time.push_back(t);
            p.temp.push_back(d.uniform(20.0, 160.0));
            t *= d.uniform(0.05, 0.8);
        }
        p.time.push_back(0.0);
        p.temp.push_back(d.uniform(presentLo, presentHi));
        set.push_back(p);
    }
    return set;
}

// Sampler-like coolings of 10 points: from 110-180 C at 40-200 Ma down to
// 0-25 C today, each step cooling by a random share of what is left.
std::vector<Path> coolingSet(uint64_t seed)
{
    convergence::Draws d(seed);
    std::vector<Path> set;
    for (int k = 0; k < 200; ++k) {
        Path p{"cooling", {}, {}};
        double t = d.uniform(40.0, 200.0), T = d.uniform(110.0, 180.0);
        const double today = d.uniform(0.0, 25.0);
        for (int i = 0; i < 9; ++i) {
            p.time.push_back(t);
            p.temp.push_back(T);
            t -= t / (9 - i) * d.uniform(0.5, 1.0);
            T = std::fmax(today, T - (T - today) / (9 - i) * d.uniform(0.3, 1.7));
        }
        p.time.push_back(0.0);
        p.temp.push_back(today);
        set.push_back(p);
    }
    return set;
}

void runAll(const std::vector<Path>& paths, const FTKinetics& kin, FTPrediction* out)
{
    for (const Path& p : paths) {
        ketch_main(static_cast<int>(p.time.size()), p.time.data(), p.temp.data(), &kin, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

// The time per call over `paths`.
void calls(benchmark::State& state, const std::vector<Path>& paths, int model)
{
    const FTKinetics kin = convergence::fissionTrackKinetics(model);
    FTPrediction out;
    runAll(paths, kin, &out);  // sizes the workspace
    for (auto _ : state) runAll(paths, kin, &out);
    // items_per_second: calls per second of processor time.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

int registerAll()
{
    const std::pair<const char*, int> models[] = {{"K07", ANNEAL_KETCHAM2007}, {"K99", ANNEAL_KETCHAM1999}};
    for (const auto& model : models) {
        for (const Path& p : hotToday())
            benchmark::RegisterBenchmark((std::string("FT_") + model.first + "/Hot/" + p.name).c_str(), calls,
                                         std::vector<Path>{p}, model.second)
                    ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("FT_") + model.first + "/Cool/Random200").c_str(), calls,
                                     randomSet(7, 0.0, 25.0), model.second)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("FT_") + model.first + "/Hot/Random200").c_str(), calls,
                                     randomSet(11, 100.0, 150.0), model.second)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("FT_") + model.first + "/Cool/TenPointCooling200").c_str(), calls,
                                     coolingSet(13), model.second)
                ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int kRegistered = registerAll();

}  // namespace
