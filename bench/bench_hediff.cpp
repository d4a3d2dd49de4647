// Cost of one (U-Th-Sm)/He grain prediction on a 10-point history: an
// apatite (RDAAM) and a zircon (ZRDAAM) grain of 60 um, on the series path
// (sphere) and on the finite-volume path (the same grain as a cylinder); the
// sphere also as an inversion scores it, by its age alone.
#include "hediff.h"
#include "hediff_models.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSample = 0;

struct Grain {
    int mineral;    // 0 apatite, 1 zircon
    int code;       // damage code
    double Do, Ea;  // undamaged kinetics (used by no damage code here)
};

const Grain kApatite{0, 2, 5e-3, 138000.0};
const Grain kZircon{1, 3, 4.6e-5, 169000.0};

// A ten-point history: burial heating, a long residence and two coolings.
const std::vector<double> kTime = {180.0, 150.0, 120.0, 100.0, 80.0, 60.0, 40.0, 20.0, 10.0, 0.0};
const std::vector<double> kTemp = {20.0, 90.0, 130.0, 110.0, 85.0, 80.0, 60.0, 45.0, 30.0, 15.0};

float closureStore[MAXHE + 1];

void prepare(const Grain& g, int geometry)
{
    HeMineral[0][kSample] = g.mineral;
    HeMineralP[0][kSample] = geometry;
    MNHe[kSample] = 1;
    MNHe43[kSample] = 0;
    M_IsZoned[kSample] = 0;
    HaveProfile[kSample] = 0;
    BrokenCrystal[kSample][0] = 0;
    HeClosureTime[kSample] = closureStore;
    MHe_obs[0][1][kSample] = 80.0f;
    MHe_obs[0][2][kSample] = 40.0f;
    Arbel = eUvary = Ebvary = 0;
}

float predict(const Grain& g)
{
    std::vector<double> t = kTime, T = kTemp;
    return get_he(0, static_cast<int>(t.size()) - 1, t.data(), T.data(), 60e-6f, 20e-6f, static_cast<float>(g.Do),
                  static_cast<float>(g.Ea), kSample, 0, g.code, 80.0, 40.0, 0.0, 80.0, 40.0, 0.0, 80.0 + 0.235 * 40.0,
                  0.83, 0.21, 120e-6, nullptr);
}

// `profile`: whether the caller reads the grain's profile (a summary or a
// measured profile does; an inversion scoring ages alone does not).
void run(benchmark::State& state, const Grain& g, int geometry, int profile = 1)
{
    prepare(g, geometry);
    HeProfileWanted = profile;
    float age = 0.0f;
    for (auto _ : state) {
        age = predict(g);
        benchmark::DoNotOptimize(age);
    }
    state.counters["age_Ma"] = age;
    HeProfileWanted = 1;
}

void BM_ApatiteRdaamSeries(benchmark::State& state) { run(state, kApatite, 2); }
void BM_ApatiteRdaamFiniteVolume(benchmark::State& state) { run(state, kApatite, 1); }
void BM_ZirconZrdaamSeries(benchmark::State& state) { run(state, kZircon, 2); }
void BM_ZirconZrdaamFiniteVolume(benchmark::State& state) { run(state, kZircon, 1); }
void BM_ApatiteRdaamSeriesAgeOnly(benchmark::State& state) { run(state, kApatite, 2, 0); }
void BM_ZirconZrdaamSeriesAgeOnly(benchmark::State& state) { run(state, kZircon, 2, 0); }

}  // namespace

BENCHMARK(BM_ApatiteRdaamSeries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApatiteRdaamFiniteVolume)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZirconZrdaamSeries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZirconZrdaamFiniteVolume)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApatiteRdaamSeriesAgeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZirconZrdaamSeriesAgeOnly)->Unit(benchmark::kMicrosecond);
