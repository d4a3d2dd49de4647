// How well Tessalyn's normal-mixture sampler mixes, and what its outputs
// cost, at the settings its parameter dialog starts with (burn-in 5000,
// 10000 kept iterations, thinning 1, proposal scales 0.1 / 0.2 / 0.3 / 0.15 /
// 0.03, error scale fixed at 1, spreads not bounded).
//
// Three planted data sets, drawn with a fixed seed here: two ages (50 and
// 120 Ma, 60 grains), three ages (30, 70 and 150 Ma, 90 grains) and one age
// (80 Ma, 40 grains), each grain with an error of 5-10 % of its age.
//
// Counters of BM_Mixing (per data set, over five seeds of the sampler):
//   ess_k_per_s      effective sample size of k per second of run
//   ess_mean_per_s   smallest effective sample size of an ordered component
//                    mean of the planted k, per second (samples with that k)
//   pk_spread        largest spread (max - min) over the seeds of any P(k)
//   p_planted        P(k = planted k), mean over the seeds
//   acc_mu           acceptance rate of the means update
// BM_RunThinning1 / BM_RunThinning1000 time whole runs whose records are
// written every iteration or every thousandth: their difference is what
// the outputs cost.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mix_random.h"
#include "normal_mixture.h"

namespace fs = std::filesystem;

namespace {

struct PlantedSet {
    const char* name;
    std::vector<double> ages; // planted component ages, Ma
    int grains;
};

const PlantedSet kSets[] = {
    {"two_ages_50_120", {50.0, 120.0}, 60},
    {"three_ages_30_70_150", {30.0, 70.0, 150.0}, 90},
    {"one_age_80", {80.0}, 40},
};

void load_planted(const PlantedSet& set)
{
    std::mt19937 gen(20240522u);
    std::uniform_real_distribution<double> relative(0.05, 0.10);
    std::normal_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<double, double>> grains;
    for (int i = 0; i < set.grains; i++) {
        const double age = set.ages[i % set.ages.size()];
        const double e = age * relative(gen);
        grains.push_back({age + e * unit(gen), e});
    }
    std::sort(grains.begin(), grains.end());
    std::free(xx);
    std::free(err);
    R1 = set.grains;
    xx = static_cast<double*>(std::calloc(R1 + 1, sizeof(double)));
    err = static_cast<double*>(std::calloc(R1 + 1, sizeof(double)));
    for (int i = 0; i < R1; i++) {
        xx[i] = grains[i].first;
        err[i] = grains[i].second;
    }
}

class RunDir {
public:
    RunDir()
    {
        path_ = fs::temp_directory_path() / ("bench_mix_" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
        dir_ = path_.string() + "/";
    }
    ~RunDir() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return dir_ + name; }

    // One run at the dialog's settings with the given thinning; returns the
    // processor seconds it took.
    double run(int thin, int monitor)
    {
        std::ofstream(file("normprevious.txt"))
            << "BAYESNORM\n/data/planted.txt\n1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n5000 10000 " << thin
            << "\n";
        std::vector<char> d(dir_.begin(), dir_.end());
        d.push_back('\0');
        int kmin, kmax;
        const std::clock_t t0 = std::clock();
        bayesnorm(&kmin, &kmax, monitor, file("normprevious.txt").c_str(), static_cast<int>(dir_.size()), d.data());
        return static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    }

private:
    fs::path path_;
    std::string dir_;
};

void seed_streams(unsigned long seed)
{
    sgenrand(seed);
    iset = 0;
    std::srand(static_cast<unsigned>(seed));
}

// Effective sample size by Geyer's initial positive sequence.
double effective_size(const std::vector<double>& x)
{
    const size_t n = x.size();
    if (n < 4)
        return static_cast<double>(n);
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= n;
    auto acov = [&](size_t lag) {
        double s = 0.0;
        for (size_t i = lag; i < n; i++)
            s += (x[i] - mean) * (x[i - lag] - mean);
        return s / n;
    };
    const double v0 = acov(0);
    if (v0 <= 0.0)
        return static_cast<double>(n);
    double tau = -1.0;
    for (size_t lag = 0; lag + 1 < n; lag += 2) {
        const double pair = (acov(lag) + acov(lag + 1)) / v0;
        if (pair <= 0.0)
            break;
        tau += 2.0 * pair;
    }
    return n / std::max(tau, 1.0);
}

std::vector<std::string> lines_of(const std::string& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

struct RunFigures {
    std::vector<double> k_chain;                 // k of each post-burn-in iteration
    std::vector<std::vector<double>> mean_chain; // ordered means of the planted k
    std::map<int, double> pk;
    double acc_mu = 0.0;
};

RunFigures read_run(const RunDir& dir, int planted_k)
{
    RunFigures f;
    bool chain = false;
    bool dist = false;
    for (const std::string& line : lines_of(dir.file("Tessalyn_Norm.txt"))) {
        if (line == "No. of components for starting model = 1") {
            chain = true;
            continue;
        }
        if (line == "Distribution on no. of components") {
            chain = false;
            dist = true;
            continue;
        }
        if (line == "ENDCOMPONENTS")
            dist = false;
        int a, b;
        double v;
        if (chain && std::sscanf(line.c_str(), "%d %d", &a, &b) == 2 && a >= 5000)
            f.k_chain.push_back(b);
        if (dist && std::sscanf(line.c_str(), "%d %lf", &a, &v) == 2)
            f.pk[a] = v;
        if (std::sscanf(line.c_str(), "mu acceptance %lf", &v) == 1)
            f.acc_mu = v;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Tessalyn_Norm_%02d.txt", planted_k);
    f.mean_chain.assign(planted_k, {});
    for (const std::string& line : lines_of(dir.file(name))) {
        if (line == "Summary")
            break;
        int j;
        double m;
        if (std::sscanf(line.c_str(), "%d %lf", &j, &m) == 2 && j >= 1 && j <= planted_k)
            f.mean_chain[j - 1].push_back(m);
    }
    return f;
}

void BM_Mixing(benchmark::State& state)
{
    const PlantedSet& set = kSets[state.range(0)];
    const int planted_k = static_cast<int>(set.ages.size());
    state.SetLabel(set.name);
    load_planted(set);
    fDialog = nullptr;
    RunDir dir;
    double ess_k = 0.0, ess_mean = 0.0, seconds = 0.0, acc = 0.0, p_planted = 0.0;
    std::map<int, std::pair<double, double>> pk_range;
    const unsigned long seeds[] = {4357, 1, 2, 3, 4};
    for (auto _ : state) {
        for (unsigned long seed : seeds) {
            seed_streams(seed);
            const double s = dir.run(1, planted_k);
            const RunFigures f = read_run(dir, planted_k);
            seconds += s;
            ess_k += effective_size(f.k_chain);
            double worst = 1e300;
            for (const std::vector<double>& c : f.mean_chain)
                worst = std::min(worst, effective_size(c));
            ess_mean += worst < 1e300 ? worst : 0.0;
            acc += f.acc_mu;
            p_planted += f.pk.count(planted_k) ? f.pk.at(planted_k) : 0.0;
            for (int k = 1; k <= 8; k++) {
                const double p = f.pk.count(k) ? f.pk.at(k) : 0.0;
                auto it = pk_range.find(k);
                if (it == pk_range.end())
                    pk_range[k] = {p, p};
                else
                    it->second = {std::min(it->second.first, p), std::max(it->second.second, p)};
            }
        }
    }
    double spread = 0.0;
    for (const auto& kv : pk_range)
        spread = std::max(spread, kv.second.second - kv.second.first);
    const double runs = static_cast<double>(state.iterations()) * 5.0;
    state.counters["ess_k_per_s"] = ess_k / seconds;
    state.counters["ess_mean_per_s"] = ess_mean / seconds;
    state.counters["ess_mean_per_run"] = ess_mean / runs;
    state.counters["pk_spread"] = spread;
    state.counters["p_planted"] = p_planted / runs;
    state.counters["acc_mu"] = acc / runs;
    state.counters["run_s"] = seconds / runs;
}
BENCHMARK(BM_Mixing)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void run_with_thinning(benchmark::State& state, int thin)
{
    const PlantedSet& set = kSets[state.range(0)];
    state.SetLabel(set.name);
    load_planted(set);
    fDialog = nullptr;
    RunDir dir;
    for (auto _ : state) {
        seed_streams(4357);
        dir.run(thin, static_cast<int>(set.ages.size()));
    }
}

void BM_RunThinning1(benchmark::State& state) { run_with_thinning(state, 1); }
void BM_RunThinning1000(benchmark::State& state) { run_with_thinning(state, 1000); }
BENCHMARK(BM_RunThinning1)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RunThinning1000)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
