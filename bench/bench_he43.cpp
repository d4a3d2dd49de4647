// Cost of one 4He/3He step-heating prediction: a grain's 4He profile degassed
// through an eight-step schedule fitted once beforehand. Small first steps
// keep the early steps on the grid refined towards the rim (with the fine
// interpolation grid of the short-time integrals); a first step past 10 %
// runs every step on the uniform grid.
#include "hediff_stepheat.h"
#include "run_state.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSet = 0;
constexpr double kRadiusUm = 62.5;

// Cumulative 3He fractions of the steps, from their diffusivities: step k
// releases the uniform sphere's share between xi_k-1 and xi_k (Dt/a^2).
double sphere_fraction(double xi)
{
    if (xi < 0.01) return 6.0 * std::sqrt(xi / M_PI) - 3.0 * xi;
    double sum = 0.0;
    for (int n = 1; n <= 400; n++) sum += std::exp(-n * n * M_PI * M_PI * xi) / (n * n);
    return 1.0 - 6.0 / (M_PI * M_PI) * sum;
}

void allocate_rows()
{
    double** rows[] = {He43ti, He43tem, He3atoms, He3atomserr, del3HeF, FHe3total, He3diff, He3, He43, He43err};
    for (double** r : rows) r[kSet] = static_cast<double*>(std::calloc(HE43_STEP_CAP, sizeof(double)));
    He43use[kSet] = static_cast<int*>(std::calloc(HE43_STEP_CAP, sizeof(int)));
}

// Fits the schedule whose cumulative dimensionless times are `xi` in a
// scratch run directory.
void fit_schedule(const std::vector<double>& xi)
{
    static std::string dir;
    dir = (std::filesystem::temp_directory_path() / "bench_he43_run").string();
    std::filesystem::create_directories(dir);
    dir += "/";
    myfoo = &dir[0];
    if (!He43ti[kSet]) allocate_rows();
    const int n = static_cast<int>(xi.size());
    MNHensteps[kSet] = n;
    MNHe43[kSet] = 1;
    He43R1[kSet] = kRadiusUm;
    He43ErrorScaling[kSet] = 1.0;
    MHe43alpha[kSet] = 1.0f;
    double before = 0.0;
    for (int i = 1; i <= n; i++) {
        const double F = sphere_fraction(xi[i - 1]);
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
    const double a = kRadiusUm * 1e-6;
    const double D1 = xi[0] * a * a / 1800.0;
    HeStepHeat_diff(3.0 * D1 * std::exp(100000.0 / (8.31451 * He43tem[kSet][1])), 100000.0, kSet);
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
    run(state, {3.5e-7, 2.8e-6, 2.5e-5, 1.8e-4, 1.1e-3, 4.5e-3, 0.035, 0.26});
}
void BM_He43PredictionUniformGrid(benchmark::State& state)
{
    run(state, {1.3e-3, 4.5e-3, 0.012, 0.025, 0.05, 0.1, 0.17, 0.26});
}

}  // namespace

BENCHMARK(BM_He43PredictionSmallFirstStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_He43PredictionUniformGrid)->Unit(benchmark::kMicrosecond);
