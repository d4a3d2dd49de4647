// Cost of one (U-Th-Sm)/He grain prediction on a 10-point history: an
// apatite (RDAAM) and a zircon (ZRDAAM) grain of 60 um, on the series path
// (sphere) and on the finite-volume path (the same grain as a cylinder); the
// sphere also as an inversion scores it, by its age alone. Besides: a grain
// of 600 ppm eU buried slowly over 400 Myr to 96 C (its damage decides its
// He, and its tracks die within a million years there), and an undamaged
// apatite held at 95 C (an open grain of a young age).
#include "hediff.h"
#include "hediff_models.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSample = 0;

struct Grain {
    int mineral;    // 0 apatite, 1 zircon
    int code;       // damage code
    double Do, Ea;  // undamaged kinetics
    double U = 80.0, Th = 40.0;  // ppm
};

const Grain kApatite{0, 2, 5e-3, 138000.0};
const Grain kZircon{1, 3, 4.6e-5, 169000.0};
const Grain kRichApatite{0, 2, 5e-3, 138000.0, 485.8, 485.8};
const Grain kUndamagedApatite{0, 0, 5e-3, 138000.0};

struct Path {
    std::vector<double> time, temp;  // Ma, deg C
};

// A ten-point history: burial heating, a long residence and two coolings.
const Path kTenPoints{{180.0, 150.0, 120.0, 100.0, 80.0, 60.0, 40.0, 20.0, 10.0, 0.0},
                      {20.0, 90.0, 130.0, 110.0, 85.0, 80.0, 60.0, 45.0, 30.0, 15.0}};
const Path kSlowBurial{{400.0, 0.0}, {20.0, 96.0}};
const Path kHold95{{100.0, 0.0}, {95.0, 95.0}};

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
    MHe_obs[0][1][kSample] = static_cast<float>(g.U);
    MHe_obs[0][2][kSample] = static_cast<float>(g.Th);
    Arbel = eUvary = Ebvary = 0;
}

float predict(const Grain& g, const Path& p)
{
    std::vector<double> t = p.time, T = p.temp;
    return get_he(0, static_cast<int>(t.size()) - 1, t.data(), T.data(), 60e-6f, 20e-6f, static_cast<float>(g.Do),
                  static_cast<float>(g.Ea), kSample, 0, g.code, g.U, g.Th, 0.0, g.U, g.Th, 0.0, g.U + 0.235 * g.Th,
                  0.83, 0.21, 120e-6, nullptr);
}

// `profile`: whether the caller reads the grain's profile (a summary or a
// measured profile does; an inversion scoring ages alone does not).
void run(benchmark::State& state, const Grain& g, int geometry, int profile = 1, const Path& path = kTenPoints)
{
    prepare(g, geometry);
    HeProfileWanted = profile;
    float age = 0.0f;
    for (auto _ : state) {
        age = predict(g, path);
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
void BM_RichApatiteSlowBurialSeries(benchmark::State& state) { run(state, kRichApatite, 2, 1, kSlowBurial); }
void BM_RichApatiteSlowBurialFiniteVolume(benchmark::State& state) { run(state, kRichApatite, 1, 1, kSlowBurial); }
void BM_UndamagedApatiteOpenHoldSeries(benchmark::State& state) { run(state, kUndamagedApatite, 2, 1, kHold95); }

}  // namespace

BENCHMARK(BM_ApatiteRdaamSeries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApatiteRdaamFiniteVolume)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZirconZrdaamSeries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZirconZrdaamFiniteVolume)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApatiteRdaamSeriesAgeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZirconZrdaamSeriesAgeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RichApatiteSlowBurialSeries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RichApatiteSlowBurialFiniteVolume)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndamagedApatiteOpenHoldSeries)->Unit(benchmark::kMicrosecond);
