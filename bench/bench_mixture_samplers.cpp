// Processor time of whole runs of Tessalyn's two samplers on one planted
// data set: 100 grains of two ages (60 and 140 Ma, errors 5-10 % of the age),
// burn-in 1000 and 3000 kept iterations with every iteration recorded, so
// the per-grain density work and the per-iteration records both show.
// The skew run uses the gamma shape prior with hierarchical scales, the
// normal run the dialog's proposal scales.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "mix_random.h"
#include "normal_mixture.h"
#include "skew_mixture.h"

namespace fs = std::filesystem;

namespace {

void load_planted_grains(void)
{
    std::mt19937 gen(20261215u);
    std::uniform_real_distribution<double> relative(0.05, 0.10);
    std::normal_distribution<double> unit(0.0, 1.0);
    const double ages[] = {60.0, 140.0};
    std::vector<std::pair<double, double>> grains;
    for (int i = 0; i < 100; i++) {
        const double age = ages[i % 2];
        const double e = age * relative(gen);
        grains.push_back({age + e * unit(gen), e});
    }
    std::sort(grains.begin(), grains.end());
    std::free(xx);
    std::free(err);
    R1 = static_cast<int>(grains.size());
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
        path_ = fs::temp_directory_path() / ("bench_samplers_" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
        dir_ = path_.string() + "/";
        chars_.assign(dir_.begin(), dir_.end());
        chars_.push_back('\0');
    }
    ~RunDir() { fs::remove_all(path_); }
    std::string file(const char* name) const { return dir_ + name; }
    int length() const { return static_cast<int>(dir_.size()); }
    char* chars() { return chars_.data(); }

private:
    fs::path path_;
    std::string dir_;
    std::vector<char> chars_;
};

void seed_streams(void)
{
    sgenrand(4357);
    iset = 0;
    std::srand(1);
}

void BM_SkewRun(benchmark::State& state)
{
    load_planted_grains();
    fDialog = nullptr;
    NAMIBIA = 0;
    RunDir dir;
    const std::string param = dir.file("skewprevious.txt");
    for (auto _ : state) {
        std::ofstream(param) << "BAYESSKEW\n/data/planted.txt\n1\n2\n33.33 33.33 33.33\n1.0\n0\n0\n"
                                "0.035 0\n0.2 0\n0.4 0\n0.45 0\n1.0 0\n0.2 0\n1000 3000 1\n";
        seed_streams();
        int kmin, kmax;
        bayesskew(&kmin, &kmax, 2, param.c_str(), dir.length(), dir.chars());
    }
}
BENCHMARK(BM_SkewRun)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_NormalRun(benchmark::State& state)
{
    load_planted_grains();
    fDialog = nullptr;
    RunDir dir;
    const std::string param = dir.file("normprevious.txt");
    for (auto _ : state) {
        std::ofstream(param) << "BAYESNORM\n/data/planted.txt\n1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n"
                                "1000 3000 1\n";
        seed_streams();
        int kmin, kmax;
        bayesnorm(&kmin, &kmax, 2, param.c_str(), dir.length(), dir.chars());
    }
}
BENCHMARK(BM_NormalRun)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
