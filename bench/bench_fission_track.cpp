// The cost of one fission-track call (ketch_main) at the default step, for
// Ketcham et al. (2007, rmr0 0.84) and Ketcham et al. (1999, Dpar 2 um), on
// the kinds of history the sampler hands it: cool today (holds, coolings, a
// reheating, a path of 1000 points, young ages set by a late cooling) and hot
// today (a borehole sample held at 130-150 C, one that still heats), and two
// seeded sets of 200 random sampler-like histories, one ending cool and one
// ending hot, whose time is that of the whole set. Only ketch.h is used, so
// that the same file times an earlier engine too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ketch.h"

namespace {

struct Path {
    std::string name;
    std::vector<double> time, temp;  // Ma (oldest first), deg C
};

std::vector<Path> coolToday()
{
    Path longPath{"Path1000", {}, {}};
    for (int i = 0; i <= 1000; ++i) {
        longPath.time.push_back(200.0 - 0.2 * i);
        longPath.temp.push_back(110.0 - 0.09 * i + 8.0 * std::sin(0.05 * i));
    }
    return {{"Hold60C", {100.0, 0.0}, {60.0, 60.0}},
            {"Cooling", {120.0, 0.0}, {140.0, 10.0}},
            {"Reheating", {150.0, 100.0, 60.0, 30.0, 0.0}, {20.0, 100.0, 50.0, 85.0, 15.0}},
            longPath,
            {"YoungQuench", {42.05, 41.82, 5.61, 5.20, 0.0}, {57.3, 92.5, 134.3, 61.5, 23.9}},
            {"YoungReheatings", {29.65, 23.97, 9.70, 6.40, 4.20, 2.19, 0.28, 0.0},
             {123.3, 139.4, 120.2, 35.6, 112.5, 77.5, 86.4, 16.6}}};
}

std::vector<Path> hotToday()
{
    return {{"HeldAt130C", {20.0, 10.0, 0.0}, {60.0, 130.0, 130.0}},
            {"HeldAt150C", {20.0, 10.0, 0.0}, {60.0, 150.0, 150.0}},
            {"BuriedTo120C", {80.0, 30.0, 2.0, 0.0}, {20.0, 70.0, 95.0, 120.0}}};
}

// splitmix64: the same numbers on every machine.
class Draws {
public:
    explicit Draws(uint64_t seed) : state_(seed) {}
    double uniform(double lo, double hi)
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return lo + (hi - lo) * static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    uint64_t state_;
};

// Histories of 3-10 points from 20-200 Ma at 20-160 C, the present at
// `presentLo`-`presentHi` C.
std::vector<Path> randomSet(uint64_t seed, double presentLo, double presentHi)
{
    Draws d(seed);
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

FTKinetics kinetics(int model)
{
    FTKinetics kin;
    if (model == ANNEAL_KETCHAM2007)
        SetUpKinetics(&kin, model, KIN_RMR0, 0.84, 1, 0, 0, 1, 0.0, 1.0);
    else
        SetUpKinetics(&kin, model, KIN_DPAR, 2.0, 1, 0, 0, 1, 0.0, 1.0);
    return kin;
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
    const FTKinetics kin = kinetics(model);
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
        for (const Path& p : coolToday())
            benchmark::RegisterBenchmark((std::string("FT_") + model.first + "/Cool/" + p.name).c_str(), calls,
                                         std::vector<Path>{p}, model.second)
                    ->Unit(benchmark::kMicrosecond);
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
    }
    return 0;
}

const int kRegistered = registerAll();

}  // namespace
