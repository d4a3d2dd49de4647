// One scoring of a fission-track sample (30 grains, 100 lengths) on a
// 10-point history: the forward-model call the sampler makes once per
// iteration.
#include <benchmark/benchmark.h>

#include <cmath>

#include "track.h"

namespace {

void setUpSample() {
    allocateRunState();
    ndata_sets = 1;
    annealmodel[0] = ANNEAL_KETCHAM2007;
    kinpar[0] = KIN_DPAR;
    kinetic_par[0] = 2.0;
    setinitiallength[0] = 1;
    initiallength[0] = 16.3f;
    Projected[0] = 1;
    UCL[0] = 0;
    Mzeta[0] = 350.0;
    Mrho_d[0] = 1.2e6;
    Mtotco[0] = 5000.0;
    MFTalpha[0] = 1.0f;
    MN_crystal[0] = 30;
    for (int i = 0; i < 30; ++i) {
        MNs[0][i] = 10 + i % 7;
        MNi[0][i] = 40 + (i * 3) % 11;
    }
    MN_obstrack[0] = 100;
    for (int i = 0; i < 100; ++i) {
        MLength[0][i] = 13.0 + 2.0 * std::sin(i * 1.3);
        MLengthAngle[0][i] = (i * 37) % 90;
    }
    const double t[10] = {150, 120, 100, 80, 60, 45, 30, 15, 5, 0};
    const double T[10] = {140, 118, 105, 95, 90, 72, 60, 40, 25, 10};
    ntime = 9;
    for (int k = 0; k <= ntime; ++k) {
        rtime[k] = t[k];
        rtemp[k] = T[k];
        offset[k] = 0.0f;
    }
    FixPresTemp = 1;
    OUTPUT3 = 1;
}

void BM_TracksFissionTrackSample(benchmark::State& state) {
    setUpSample();
    double lik = 0.0;
    for (auto _ : state) {
        store_best_LL = 0.0;
        tracks(&lik, 0, 0, 1, 1);
        benchmark::DoNotOptimize(lik);
    }
}
BENCHMARK(BM_TracksFissionTrackSample)->Unit(benchmark::kMicrosecond);

}  // namespace
