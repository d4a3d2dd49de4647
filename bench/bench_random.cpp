#include <benchmark/benchmark.h>

#include "random.h"

namespace {

void BM_UNIF(benchmark::State& state)
{
    int ix = 20012, iy = 7982, iz = 563;
    float u;
    for (auto _ : state) {
        UNIF(&u, &ix, &iy, &iz);
        benchmark::DoNotOptimize(u);
    }
}
BENCHMARK(BM_UNIF);

void BM_NORMAL(benchmark::State& state)
{
    int ix = 20012, iy = 7982, iz = 563;
    float z;
    for (auto _ : state) {
        NORMAL(1, &ix, &iy, &iz, &z);
        benchmark::DoNotOptimize(z);
    }
}
BENCHMARK(BM_NORMAL);

void BM_ran3(benchmark::State& state)
{
    long idum = -123456;
    for (auto _ : state)
        benchmark::DoNotOptimize(ran3(&idum));
}
BENCHMARK(BM_ran3);

} // namespace
