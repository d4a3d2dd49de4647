// The forward models on a set of histories: the time per evaluation, and, as
// counters, the model's answer and its relative difference from the same
// model run with ten times finer steps (and, for the He grain, its four
// times finer radial grid). Fission tracks (Ketcham et al. 2007, rmr0 0.84,
// and Ketcham et al. 1999, Dpar 2 um), apatite (RDAAM) and zircon (ZRDAAM)
// He grains of 60 um (and apatite without damage), and the multi-domain
// argon model's step ages on a linear cooling and on a late reheating.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Argon.h"
#include "../tests/engine/convergence_table.h"
#include "forward_resolution.h"
#include "hediff.h"
#include "hediff_models.h"
#include "ketch.h"
#include "run_state.h"

namespace {

struct Path {
    std::string name;
    std::vector<double> time, temp;  // Ma (oldest first), deg C
};

Path shifted(const Path& p, double shiftC)
{
    Path q = p;
    for (double& T : q.temp) T += shiftC;
    return q;
}

std::vector<Path> histories()
{
    Path longPath{"Path1000", {}, {}};
    for (int i = 0; i <= 1000; ++i) {
        longPath.time.push_back(200.0 - 0.2 * i);
        longPath.temp.push_back(110.0 - 0.09 * i + 8.0 * std::sin(0.05 * i));
    }
    return {{"Hold60C", {100.0, 0.0}, {60.0, 60.0}},
            {"Hold95C", {100.0, 0.0}, {95.0, 95.0}},
            {"Cooling", {120.0, 0.0}, {140.0, 10.0}},
            {"Reheating", {150.0, 100.0, 60.0, 30.0, 0.0}, {20.0, 100.0, 50.0, 85.0, 15.0}},
            longPath};
}

// Young fission-track ages, set by a few steps of a late cooling, by the
// end of a hot stretch or by a sample hot today: the cases whose step rule
// costs the most.
std::vector<Path> youngHistories()
{
    return {{"YoungFastCooling", {37.7, 29.4, 4.37, 4.10, 1.14, 0.0}, {83.7, 130.5, 33.8, 119.2, 126.3, 9.7}},
            {"YoungQuench", {42.05, 41.82, 5.61, 5.20, 0.0}, {57.3, 92.5, 134.3, 61.5, 23.9}},
            {"YoungReheatings", {29.65, 23.97, 9.70, 6.40, 4.20, 2.19, 0.28, 0.0},
             {123.3, 139.4, 120.2, 35.6, 112.5, 77.5, 86.4, 16.6}},
            {"HotHoldQuenched", {78.12, 11.82, 11.82, 8.56, 0.68, 0.0}, {44.0, 137.2, 29.6, 89.2, 19.3, 1.4}},
            {"HeldAt150CToday", {20.0, 10.0, 0.0}, {60.0, 150.0, 150.0}}};
}

double relative(double own, double fine) { return fine != 0.0 ? (own - fine) / fine : 0.0; }

// ---- Fission tracks --------------------------------------------------------------------

void runFT(const Path& p, const FTKinetics& kin, FTPrediction* out)
{
    ketch_main(static_cast<int>(p.time.size()), p.time.data(), p.temp.data(), &kin, out);
}

void fissionTrack(benchmark::State& state, const Path& p, int model)
{
    const FTKinetics kin = convergence::fissionTrackKinetics(model);
    FTPrediction own, fine;
    {
        ScopedForwardRefinement r(10, 1);
        runFT(p, kin, &fine);
    }
    runFT(p, kin, &own);  // also sizes the workspace
    for (auto _ : state) {
        runFT(p, kin, &own);
        // Through its address: this benchmark library's DoNotOptimize on a
        // double lvalue can clobber it.
        benchmark::DoNotOptimize(&own);
        benchmark::ClobberMemory();
    }
    state.counters["age_Ma"] = own.age;
    state.counters["age_rel_diff"] = relative(own.age, fine.age);
    state.counters["MTL_um"] = own.meanLength;
    state.counters["MTL_diff_um"] = own.meanLength - fine.meanLength;
    state.counters["steps"] = own.nsteps;
}

// ---- (U-Th-Sm)/He ------------------------------------------------------------------------

constexpr int kHeSet = 0;
float closureSlots[MAXHE + 1];

struct HeGrain {
    int mineral, damage;
    double Do, Ea;
};
const HeGrain kApatiteRDAAM{0, 2, 5e-3, 138000.0};
const HeGrain kZirconZRDAAM{1, 3, 4.6e-5, 169000.0};
const HeGrain kApatiteNoDamage{0, 0, 5e-3, 138000.0};

void prepareHe(const HeGrain& g)
{
    HeMineral[0][kHeSet] = g.mineral;
    HeMineralP[0][kHeSet] = 2;
    MNHe[kHeSet] = 1;
    MNHe43[kHeSet] = 0;
    M_IsZoned[kHeSet] = 0;
    HaveProfile[kHeSet] = 0;
    BrokenCrystal[kHeSet][0] = 0;
    HeClosureTime[kHeSet] = closureSlots;
    MHe_obs[0][1][kHeSet] = 80.0f;
    MHe_obs[0][2][kHeSet] = 40.0f;
    Arbel = eUvary = Ebvary = 0;
}

float runHe(const HeGrain& g, const Path& p)
{
    std::vector<double> t = p.time, T = p.temp;
    return get_he(0, static_cast<int>(t.size()) - 1, t.data(), T.data(), 60e-6f, 20e-6f, static_cast<float>(g.Do),
                  static_cast<float>(g.Ea), kHeSet, 0, g.damage, 80.0, 40.0, 0.0, 80.0, 40.0, 0.0,
                  80.0 + 0.235 * 40.0, 0.83, 0.21, 120e-6, nullptr);
}

void helium(benchmark::State& state, const Path& history, const HeGrain& g)
{
    const Path p = g.mineral == 1 ? shifted(history, 110.0) : history;
    prepareHe(g);
    float fine = 0.0f;
    {
        ScopedForwardRefinement r(10, 4);
        fine = runHe(g, p);
    }
    float own = 0.0f;
    for (auto _ : state) {
        own = runHe(g, p);
        benchmark::DoNotOptimize(&own);
        benchmark::ClobberMemory();
    }
    state.counters["age_Ma"] = own;
    state.counters["age_rel_diff"] = relative(own, fine);
}

// ---- Argon ---------------------------------------------------------------------------------

constexpr int kArSet = 1;

void oneDomain(double D0, double E)
{
    convergence::setUpArgonDomain(kArSet, D0, E, 1e-6);
    ARGONDONE = 1;
    He43MDD = 0;
}

// Largest relative difference of the step ages of the steps that release at
// least 0.01 % of the gas.
double largestStepDifference(const std::vector<double>& own)
{
    double worst = 0.0, before = 0.0;
    for (int i = 1; i <= labsteps[kArSet]; ++i) {
        if (cumloss39[kArSet][i] - before > 1e-4) worst = std::fmax(worst, std::fabs(relative(own[i], Arage[kArSet][i])));
        before = cumloss39[kArSet][i];
    }
    return worst;
}

// A history of the sampler's kind for argon: few points, a late reheating.
const Path kArgonReheating{"Reheating",
                           {250.0, 147.0, 66.0, 29.0, 3.8, 0.0},
                           {308.0, 239.0, 245.0, 268.0, 305.0, 221.0}};

void argonHistory(benchmark::State& state, const Path& p, double D0, double E)
{
    oneDomain(D0, E);
    std::vector<double> time = p.time, temp = p.temp;
    const int last = static_cast<int>(time.size()) - 1;
    for (auto _ : state) {
        const double misfit = lovera(0, kArSet, last, time.data(), temp.data(), 0);
        benchmark::DoNotOptimize(misfit);
    }
    std::vector<double> own(Arage[kArSet], Arage[kArSet] + NGRID);
    const double bulk = bulkage[kArSet];
    {
        ScopedForwardRefinement r(10, 1);
        lovera(0, kArSet, last, time.data(), temp.data(), 0);
    }
    state.counters["first_step_age_Ma"] = own[1];
    state.counters["step_age_max_rel_diff"] = largestStepDifference(own);
    state.counters["bulk_rel_diff"] = relative(bulk, bulkage[kArSet]);
}

// ---- Registration ------------------------------------------------------------------------------

int registerAll()
{
    for (const Path& p : histories()) {
        benchmark::RegisterBenchmark(("FT_Ketcham2007/" + p.name).c_str(), fissionTrack, p, ANNEAL_KETCHAM2007)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("FT_Ketcham1999/" + p.name).c_str(), fissionTrack, p, ANNEAL_KETCHAM1999)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("AHe_RDAAM/" + p.name).c_str(), helium, p, kApatiteRDAAM)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ZHe_ZRDAAM/" + p.name).c_str(), helium, p, kZirconZRDAAM)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("AHe_NoDamage/" + p.name).c_str(), helium, p, kApatiteNoDamage)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const Path& p : youngHistories()) {
        benchmark::RegisterBenchmark(("FT_Ketcham2007/" + p.name).c_str(), fissionTrack, p, ANNEAL_KETCHAM2007)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("FT_Ketcham1999/" + p.name).c_str(), fissionTrack, p, ANNEAL_KETCHAM1999)
            ->Unit(benchmark::kMicrosecond);
    }
    struct Domain {
        const char* name;
        double D0, E;
    };
    for (const Domain d : {Domain{"2.2e20_49.2", 2.2e20, 49.2}, Domain{"1e16_52", 1e16, 52.0},
                           Domain{"hornblende_1.2e16_64", 1.2e16, 64.0}})
    for (const Path& p : {Path{"LinearCooling", {200.0, 0.0}, {450.0, 10.0}}, kArgonReheating})
        benchmark::RegisterBenchmark(("Argon_" + p.name + "/" + d.name).c_str(), argonHistory, p, d.D0, d.E)
                ->Unit(benchmark::kMicrosecond);
    return 0;
}

const int kRegistered = registerAll();

}  // namespace
