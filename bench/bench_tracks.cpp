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

// The sampler's per-iteration call on whatever sample is set up.
void scoreRepeatedly(benchmark::State& state) {
    double lik = 0.0;
    for (auto _ : state) {
        store_best_LL = 0.0;
        tracks(&lik, 0, 0, 1, 1);
        benchmark::DoNotOptimize(lik);
    }
}

void BM_TracksFissionTrackSample(benchmark::State& state) {
    setUpSample();
    scoreRepeatedly(state);
}
BENCHMARK(BM_TracksFissionTrackSample)->Unit(benchmark::kMicrosecond);

// The same sample with three apatite He analyses (spheres of 50, 60 and 70 um,
// no damage model: the series path) and a vitrinite value.
void addHeliumAndVitrinite() {
    static float closure[MAXHE + 1];
    HeClosureTime[0] = closure;
    MNHe[0] = 3;
    for (int a = 0; a < 3; ++a) {
        MHe_obs[a][1][0] = 20.0f;
        MHe_obs[a][2][0] = 30.0f;
        MHe_obs[a][3][0] = 40.0f;
        MHe_obs[a][4][0] = 2.0f;
        MHe_obs[a][5][0] = 50.0f + 10.0f * a;
        HeMineralP[a][0] = 2;
        MDo[a][0] = 5.0e-3f;
        MEa[a][0] = 138000.0f;
        MHe_eject[a][0] = 20.0e-6f;
        MHealpha[a][0] = 1.0f;
    }
    NVR[0] = 1;
    MNVR_E[0] = 3;
    for (int k = 0; k < 3; ++k) {
        MVREa[k][0] = 200.0 + 20.0 * k;
        MVRA[k][0] = 3.15576e26;
        MVRF[k][0] = 0.3;
    }
    MVRa[0] = -1.6f;
    MVRb[0] = 3.7f;
    MVR[0] = 0.6f;
    MVRErr[0] = 0.05f;
    MVRalpha[0] = 1.0f;
    MVRconstrain[0] = 1;
}

void BM_TracksWithHeliumAndVitrinite(benchmark::State& state) {
    setUpSample();
    addHeliumAndVitrinite();
    scoreRepeatedly(state);
}
BENCHMARK(BM_TracksWithHeliumAndVitrinite)->Unit(benchmark::kMicrosecond);

}  // namespace
