// How far the samplers' proposals reach at the dialogs' settings, on planted
// mixtures of 100 grains and three seeds: the location moves, tuned during
// burn-in, must be accepted often enough to move and rarely enough to
// explore, whatever step the dialog starts from, every location must gain
// an effective sample of at least 100 per 10,000 kept iterations, and the
// three seeds' P(planted k) must agree (each pair of them within the spread).
//
// The effective sample of a location is taken over the kept samples with the
// planted number of components, the components ordered as the per-k file
// holds them (so that labels swapped by births and deaths do not count as
// movement).
#include <gtest/gtest.h>

#include <tuple>

#include "planted_mixtures.h"

namespace {

struct MixingRun {
    const char* sampler;
    bool skew;
    std::string params;
    int kept;
    const char* location_label; // the location moves' acceptance in the run log
    const char* per_k_file;     // printf pattern of the per-k file's name
    // Largest spread of P(planted k) over the seeds; 0 where not checked.
    // For the normal sampler P(planted k) scatters over sixteen seeds with a
    // standard deviation of about 0.015, so three seeds agree within 0.05
    // (with one birth or death per sweep they scattered by up to 0.08, and a
    // chain whose means froze by 0.2 to 0.4). The skew-t chain's k, whose
    // tight components once gave up their grains only by slow drift (three
    // seeds scattered by 0.10), now moves by its components handing their
    // grains over: the seeds agree within 0.03.
    double k_spread;
    // Least effective sample of every location per 10,000 kept iterations.
    double ess_per_10000;
};

std::ostream& operator<<(std::ostream& out, const MixingRun& run) { return out << run.sampler; }

// The skew-t sampler, whose chains are slower, runs three times the length.
const MixingRun kRuns[] = {
    {"normal", false, normal_dialog_params("5000 10000 1"), 10000, "mu acceptance", "Tessalyn_Norm_%02d.txt", 0.05, 100.0},
    {"skew-t", true, skew_dialog_params("15000 30000 1"), 30000, "Mu (mean ages)", "Tessalyn_Skew_%02d.txt", 0.05, 100.0},
};

const unsigned long kSeeds[] = {4357ul, 11ul, 2026ul};

// One test for each sampler, planted set and pair of the three seeds, so that
// each keeps well within its time: three values lie within a spread exactly
// when every pair of them does, so the three pairs together check the three
// seeds' P(planted k) as one test of all three chains would, and every chain
// is judged (in two of them).
using MixingCase = std::tuple<MixingRun, size_t, size_t>;

std::string mixing_case_name(const ::testing::TestParamInfo<MixingCase>& info)
{
    const MixingRun& run = std::get<0>(info.param);
    const size_t pair = std::get<2>(info.param);
    return std::string(run.skew ? "skew_t" : run.sampler) + "_set" + std::to_string(std::get<1>(info.param) + 1) +
           "_seeds_" + std::to_string(kSeeds[pair]) + "_" + std::to_string(kSeeds[(pair + 1) % 3]);
}

class PlantedMixing : public ::testing::TestWithParam<MixingCase> {};

TEST_P(PlantedMixing, LocationsAreAcceptedBetween15And50PercentAndGainTheirEffectiveSamples)
{
    const MixingRun& run = std::get<0>(GetParam());
    const PlantedMixture& set = planted_mixtures().at(std::get<1>(GetParam()));
    const size_t pair = std::get<2>(GetParam());
    load_planted(set);
    const int k = static_cast<int>(set.ages.size());
    double p_lo = 1.0, p_hi = 0.0;
    for (unsigned long seed : {kSeeds[pair], kSeeds[(pair + 1) % 3]}) {
        PlantedRunDir dir("mixing");
        dir.run(run.skew, run.params, seed, k);
        const double acc = log_figure(dir.log(run.skew), run.location_label);
        EXPECT_GE(acc, 0.15) << set.name << ", seed " << seed;
        EXPECT_LE(acc, 0.50) << set.name << ", seed " << seed;
        char name[40];
        std::snprintf(name, sizeof name, run.per_k_file, k);
        const std::vector<std::vector<double>> locations = location_chains(dir.file(name), k);
        for (int j = 0; j < k; j++)
            EXPECT_GE(effective_size(locations[j]), run.ess_per_10000 * run.kept / 10000.0)
                << set.name << ", seed " << seed << ", location " << j + 1;
        const double p = log_pk(dir.log(run.skew), k);
        p_lo = std::min(p_lo, p);
        p_hi = std::max(p_hi, p);
    }
    if (run.k_spread > 0.0) {
        EXPECT_LE(p_hi - p_lo, run.k_spread) << set.name << ": P(planted k) from " << p_lo << " to " << p_hi;
    }
}

INSTANTIATE_TEST_SUITE_P(Samplers, PlantedMixing,
                         ::testing::Combine(::testing::ValuesIn(kRuns),
                                            ::testing::Range<size_t>(0, planted_mixtures().size()),
                                            ::testing::Range<size_t>(0, 3)),
                         mixing_case_name);

} // namespace
