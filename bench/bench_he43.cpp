// Cost of one 4He/3He step-heating prediction: a grain's 4He profile degassed
// through an eight-step schedule fitted once beforehand. Small first steps
// keep the early steps on the grid refined towards the rim (with the fine
// interpolation grid of the short-time integrals); a first step past 10 %
// runs every step on the uniform grid.
#include "hediff_stepheat.h"
#include "run_state.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>  // mkdtemp
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSet = 0;
constexpr double kRadiusUm = 62.5;

void allocate_rows()
{
    double** rows[] = {He43ti, He43tem, He3atoms, He3atomserr, del3HeF, FHe3total, He3diff, He3, He43, He43err};
    for (double** r : rows) r[kSet] = static_cast<double*>(std::calloc(HE43_STEP_CAP, sizeof(double)));
    He43use[kSet] = static_cast<int*>(std::calloc(HE43_STEP_CAP, sizeof(int)));
}

// Fits, in a scratch run directory, thirty-minute steps whose measured
// cumulative 3He fractions are `cumulative`.
void fit_schedule(const std::vector<double>& cumulative)
{
    // A directory of this process's own: two benchmark runs at once never
    // share the fit's log. Removed when the process ends.
    static char dir[] = "/tmp/corvane_bench_he43XXXXXX/";
    static const bool made = [] {
        dir[sizeof dir - 2] = '\0';
        if (mkdtemp(dir) == nullptr) return false;
        dir[sizeof dir - 2] = '/';
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
        return true;
    }();
    if (!made) {
        std::fprintf(stderr, "bench_he43: cannot make a scratch directory in /tmp\n");
        std::exit(1);
    }
    myfoo = dir;
    if (!He43ti[kSet]) allocate_rows();
    const int n = static_cast<int>(cumulative.size());
    MNHensteps[kSet] = n;
    MNHe43[kSet] = 1;
    He43R1[kSet] = kRadiusUm;
    He43ErrorScaling[kSet] = 1.0;
    MHe43alpha[kSet] = 1.0f;
    double before = 0.0;
    for (int i = 1; i <= n; i++) {
        const double F = cumulative[i - 1];
        He43ti[kSet][i] = 1800.0;
        He43tem[kSet][i] = 473.15 + 25.0 * i;
        He3[kSet][i] = F;
        He3atoms[kSet][i] = F - before;
        He3atomserr[kSet][i] = 0.01 * (F - before);
        He43[kSet][i] = 0.5;
        He43err[kSet][i] = 0.05;
        He43use[kSet][i] = 1;
        before = F;
    }
    He3total[kSet] = before * 1e6;
    BeginHe43Setup();
    // The first search starts at the diffusivity that releases the first
    // fraction from a uniform sphere at short times, F = 6 sqrt(D t / (pi a^2)).
    const double a = kRadiusUm * 1e-6;
    const double D1 = M_PI * std::pow(cumulative[0] / 6.0, 2) * a * a / 1800.0;
    HeStepHeat_diff(D1 * std::exp(100000.0 / (8.31451 * He43tem[kSet][1])), 100000.0, kSet);
}

// A grain's profile: steady production with a zero rim, lowered towards the
// rim as alpha ejection lowers it.
std::vector<double> grain_profile()
{
    std::vector<double> w(HE43_NODES);
    for (int j = 0; j <= HE43_INTERVALS; j++) {
        const double rho = static_cast<double>(j) / HE43_INTERVALS;
        w[j] = (1.0 - rho * rho) * (1.0 - 0.3 * rho * rho);
    }
    return w;
}

void run(benchmark::State& state, const std::vector<double>& xi)
{
    fit_schedule(xi);
    const std::vector<double> w = grain_profile();
    for (auto _ : state) {
        HeStepHeatProfile(kSet, w.data());
        // Through a copy: handed the array element itself, DoNotOptimize
        // may write a register's bits back into it.
        const double first = RHe43total[kSet][1];
        benchmark::DoNotOptimize(first);
    }
    state.counters["first_ratio"] = RHe43total[kSet][1];
}

// First steps of 0.2 % and 12 % of the 3He; both end near 95 %.
void BM_He43PredictionSmallFirstStep(benchmark::State& state)
{
    run(state, {0.002, 0.0057, 0.017, 0.045, 0.11, 0.21, 0.53, 0.95});
}
void BM_He43PredictionUniformGrid(benchmark::State& state)
{
    run(state, {0.12, 0.21, 0.33, 0.46, 0.61, 0.77, 0.89, 0.95});
}

}  // namespace

BENCHMARK(BM_He43PredictionSmallFirstStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_He43PredictionUniformGrid)->Unit(benchmark::kMicrosecond);
