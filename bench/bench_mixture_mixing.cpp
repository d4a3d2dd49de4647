// How well Tessalyn's samplers mix, and what their outputs cost, at the
// settings their parameter dialogs start with: the normal sampler at burn-in
// 5000 and 10000 kept iterations (proposal scales 0.1 / 0.2 / 0.3 / 0.15 /
// 0.03), the skew-t sampler at three times those lengths (0.035 / 0.2 / 0.4 /
// 0.45 / 1.0 / 0.2, gamma shape prior); thinning 1, error scale fixed at 1,
// scales not bounded.
//
// Data: the planted mixtures of 100 grains of the statistical tests, two ages
// (50 and 120 Ma) and three (30, 70 and 150 Ma), errors 5-10 % of the age.
//
// Counters of BM_Mixing (per sampler and data set, over three seeds):
//   ess_k_per_run    effective sample size of k over the kept iterations
//   ess_mean_min     smallest effective sample size of an ordered component
//                    location of the planted k, over the samples with that k,
//                    smallest over the seeds
//   pk_spread        largest spread (max - min) over the seeds of P(planted k)
//   p_planted        P(k = planted k), mean over the seeds
//   p_seed_<seed>    P(k = planted k) of each seed
//   acc_mu           acceptance rate of the location moves (the normal
//                    sampler proposes each mean on its own), mean over the seeds
// BM_RunThinning1 / BM_RunThinning1000 time whole normal runs whose records
// are written every iteration or every thousandth: their difference is what
// the outputs cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/mixture/sampler/planted_mixtures.h"

namespace {

struct Sampler {
    const char* name;
    bool skew;
    std::string params;
    int burn_in;
    const char* mean_label;
};

const Sampler kSamplers[] = {
    {"normal", false, normal_dialog_params("5000 10000 1"), 5000, "mu acceptance"},
    {"skew-t x3", true, skew_dialog_params("15000 30000 1"), 15000, "Mu (mean ages)"},
};

void BM_Mixing(benchmark::State& state)
{
    const Sampler& sampler = kSamplers[state.range(0)];
    const PlantedMixture& set = planted_mixtures()[state.range(1)];
    const int planted_k = static_cast<int>(set.ages.size());
    state.SetLabel(std::string(sampler.name) + ", " + set.name);
    load_planted(set);
    PlantedRunDir dir("bench");
    double ess_k = 0.0, ess_mean = 1e300, acc = 0.0, p_sum = 0.0, p_lo = 1.0, p_hi = 0.0;
    const unsigned long seeds[] = {4357, 11, 2026};
    for (auto _ : state) {
        for (unsigned long seed : seeds) {
            dir.run(sampler.skew, sampler.params, seed, planted_k);
            const std::string log = dir.log(sampler.skew);
            ess_k += effective_size(k_chain(log, sampler.burn_in));
            char name[40];
            std::snprintf(name, sizeof name, sampler.skew ? "Tessalyn_Skew_%02d.txt" : "Tessalyn_Norm_%02d.txt",
                          planted_k);
            for (const std::vector<double>& c : location_chains(dir.file(name), planted_k))
                ess_mean = std::min(ess_mean, c.empty() ? 0.0 : effective_size(c));
            acc += log_figure(log, sampler.mean_label);
            const double p = log_pk(log, planted_k);
            state.counters["p_seed_" + std::to_string(seed)] = p;
            p_sum += p;
            p_lo = std::min(p_lo, p);
            p_hi = std::max(p_hi, p);
        }
    }
    const double runs = static_cast<double>(state.iterations()) * 3.0;
    state.counters["ess_k_per_run"] = ess_k / runs;
    state.counters["ess_mean_min"] = ess_mean;
    state.counters["pk_spread"] = p_hi - p_lo;
    state.counters["p_planted"] = p_sum / runs;
    state.counters["acc_mu"] = acc / runs;
}
BENCHMARK(BM_Mixing)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(1)->Unit(benchmark::kSecond);

// The reference a default skew-t run's P(planted k) is judged against: one
// run of 600,000 kept iterations from seed 777 per data set (minutes each).
void BM_SkewReferenceRun(benchmark::State& state)
{
    const PlantedMixture& set = planted_mixtures()[state.range(0)];
    const int planted_k = static_cast<int>(set.ages.size());
    const int burn_in = 15000;
    state.SetLabel(set.name);
    load_planted(set);
    PlantedRunDir dir("reference");
    for (auto _ : state)
        dir.run(true, skew_dialog_params(std::to_string(burn_in) + " 600000 1"), 777, planted_k);
    const std::string log = dir.log(true);
    state.counters["p_planted"] = log_pk(log, planted_k);
    state.counters["ess_k"] = effective_size(k_chain(log, burn_in));
}
BENCHMARK(BM_SkewReferenceRun)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond);

void run_with_thinning(benchmark::State& state, int thin)
{
    const PlantedMixture& set = planted_mixtures()[state.range(0)];
    state.SetLabel(set.name);
    load_planted(set);
    PlantedRunDir dir("thinning");
    for (auto _ : state)
        dir.run(false, normal_dialog_params("5000 10000 " + std::to_string(thin)), 4357,
                static_cast<int>(set.ages.size()));
}

void BM_RunThinning1(benchmark::State& state) { run_with_thinning(state, 1); }
void BM_RunThinning1000(benchmark::State& state) { run_with_thinning(state, 1000); }
BENCHMARK(BM_RunThinning1)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RunThinning1000)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
