// Processor time of whole runs of Tessalyn's two samplers on one planted
// data set (100 grains of two ages, 50 and 120 Ma, errors 5-10 % of the age),
// burn-in 1000 and 3000 kept iterations with every iteration recorded, so the
// per-grain density work and the per-iteration records both show. Both runs
// use their dialog's proposal scales; the skew run the gamma shape prior with
// hierarchical scales.
#include <benchmark/benchmark.h>

#include "../tests/mixture/sampler/planted_mixtures.h"

namespace {

void run_sampler(benchmark::State& state, bool skew)
{
    const PlantedMixture& set = planted_mixtures()[0];
    load_planted(set);
    PlantedRunDir dir(skew ? "bench_skew" : "bench_normal");
    const std::string params = skew ? skew_dialog_params("1000 3000 1") : normal_dialog_params("1000 3000 1");
    for (auto _ : state)
        dir.run(skew, params, 4357, 2);
}

void BM_SkewRun(benchmark::State& state) { run_sampler(state, true); }
void BM_NormalRun(benchmark::State& state) { run_sampler(state, false); }
BENCHMARK(BM_SkewRun)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_NormalRun)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
