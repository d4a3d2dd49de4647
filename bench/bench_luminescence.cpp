// The full luminescence model (trapping, thermal loss of general order and
// tunnelling) per evaluation, with as counters the sub-steps per interval of
// its last pass and its prediction. A sampler evaluates it once per analysis
// and forward call, hundreds of times per iteration when a zoned grain's
// inner chain runs, so a history that makes it refine is what a run feels.
#include <benchmark/benchmark.h>

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <string>

#include "osl.h"
#include "run_state.h"

namespace {

struct Case {
    const char* name;
    double kinetics[7];  // dose rate, D0, a, E, log10 s, b, log10 rho'
    double time[3];      // Ma, oldest first
    double temp[3];      // deg C
};

const Case kCases[] = {
    // Cool all along: the first pass is accepted.
    {"Cool", {3.0, 300.0, 1.0, 1.6, 12.0, 1.0, -5.5}, {78.7, 14.9, 0.0}, {30.0, 20.0, 10.0}},
    // Near 100 C for 60 Myr with a loss order below 1, then cooling: the
    // curve keeps a saw-tooth over the hot stretch at every pass.
    {"HotStretchOrderBelowOne",
     {3.26221, 306.308, 0.95492, 1.56467, 11.936205, 0.903482, -5.257695},
     {78.68911, 14.903058, 0.0},
     {101.156548, 26.890898, 10.0}},
    // Heated to 105 C today: the trap holds a trace in balance with a fast
    // loss, and the refinement runs several passes before two agree.
    {"HotToday", {3.0, 300.0, 1.0, 1.6, 12.0, 1.0, -5.5}, {120.0, 20.0, 0.0}, {10.0, 70.0, 105.0}},
};

// The model appends its log to the run directory: a fresh one per benchmark.
class ScratchRunDirectory {
public:
    ScratchRunDirectory()
    {
        std::string pattern = "/tmp/corvane_bench_oslXXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr) dir_ = pattern + "/";
        saved_ = myfoo;
        myfoo = dir_.empty() ? nullptr : &dir_[0];
    }
    ~ScratchRunDirectory()
    {
        myfoo = saved_;
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::string dir_;
    char* saved_ = nullptr;
};

void BM_LuminescenceEvaluation(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    ScratchRunDirectory run;
    const int set = 0;
    // Kinetics without spread: every evaluation draws the same values.
    for (int p = 1; p <= NOSLPAR; ++p) oslmean[set][p] = c.kinetics[p - 1];
    for (auto& row : oslcholesky[set])
        for (double& v : row) v = 0.0;
    double time[3], temp[3];
    double prediction = 0.0, misfit = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            time[i] = c.time[i];
            temp[i] = c.temp[i];
        }
        prediction = oslTovin(1, set, 0, temp, time, 2, 0.62, 0.05, &misfit);
        benchmark::DoNotOptimize(prediction);
    }
    state.counters["substeps"] = NStepsLast[set];
    state.counters["prediction"] = prediction;
}
BENCHMARK(BM_LuminescenceEvaluation)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
