// One catchment-weight fit of a detrital sample: the non-negative least
// squares the detrital model solves once per scored history when it
// estimates the hypsometry. The system has the model's 623 rows (AFT, length,
// AHe and ZHe densities) and one column per hypsometric elevation (4, 12 or
// the most, 51), each column a density summing to 1; the river is a mixture
// of some of the columns, so that some weights are 0 at the solution.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "detrital.h"

namespace {

struct FitSystem {
    std::vector<std::vector<float>> rows;
    std::vector<float*> rowPtr;
    std::vector<float> b, x0;
    std::vector<double> answer;
};

void build(FitSystem& s, int columns)
{
    const int m = 623;
    s.rows.assign(m, std::vector<float>(columns));
    for (int e = 0; e < columns; e++) {
        const double centre = 20.0 + 60.0 * e / columns;
        double sum = 0;
        for (int i = 0; i < m; i++) sum += std::exp(-0.5 * std::pow((i % 201 * 0.5 - centre) / 6.0, 2));
        for (int i = 0; i < m; i++)
            s.rows[i][e] = static_cast<float>(std::exp(-0.5 * std::pow((i % 201 * 0.5 - centre) / 6.0, 2)) / sum);
    }
    s.b.assign(m, 0.0f);
    for (int i = 0; i < m; i++)
        for (int e = 0; e < columns; e += 3) s.b[i] += s.rows[i][e] * (1.0f + 0.1f * e);
    s.rowPtr.clear();
    for (auto& r : s.rows) s.rowPtr.push_back(r.data());
    s.x0.assign(columns, 1.0f / columns);
    s.answer.assign(columns, 0.0);
    Ain = s.rowPtr.data();
    bin = s.b.data();
    xinitial = s.x0.data();
    In_NdataDet = m;
    In_N_Hypsometry = columns;
}

void BM_CatchmentWeightFit(benchmark::State& state)
{
    FitSystem s;
    build(s, static_cast<int>(state.range(0)));
    int n = 0, its = 0;
    double mI = 0, mF = 0;
    for (auto _ : state) {
        kmain(&n, s.answer.data(), &mI, &mF, &its);
        benchmark::DoNotOptimize(s.answer.data());
    }
    state.counters["residual"] = mF;
    state.counters["iterations"] = its;
    Ain = nullptr;
    bin = nullptr;
    xinitial = nullptr;
}
BENCHMARK(BM_CatchmentWeightFit)->Arg(4)->Arg(12)->Arg(51);

}  // namespace
