// How far the samplers' proposals reach at the dialogs' settings: on planted
// mixtures of 100 grains the location moves, tuned during burn-in, must be
// accepted often enough to move and rarely enough to explore, whatever the
// seed and whatever step the dialog starts from.
#include <gtest/gtest.h>

#include "planted_mixtures.h"

namespace {

struct MixingRun {
    const char* sampler;
    bool skew;
    std::string params;
    const char* location_label; // the location moves' acceptance in the run log
};

// The skew-t sampler, whose chains are slower, runs three times the length.
const MixingRun kRuns[] = {
    {"normal", false, normal_dialog_params("5000 10000 1"), "mu acceptance"},
    {"skew-t", true, skew_dialog_params("15000 30000 1"), "Mu (mean ages)"},
};

TEST(PlantedMixing, LocationMovesAreAcceptedBetween15And50PercentAtTheDialogSettings)
{
    for (const MixingRun& run : kRuns) {
        for (const PlantedMixture& set : planted_mixtures()) {
            load_planted(set);
            for (unsigned long seed : {4357ul, 11ul, 2026ul}) {
                PlantedRunDir dir("mixing");
                dir.run(run.skew, run.params, seed, static_cast<int>(set.ages.size()));
                const double acc = log_figure(dir.log(run.skew), run.location_label);
                EXPECT_GE(acc, 0.15) << run.sampler << ", " << set.name << ", seed " << seed;
                EXPECT_LE(acc, 0.50) << run.sampler << ", " << set.name << ", seed " << seed;
            }
        }
    }
}

// The effective sample of a component's mean is taken over the kept samples
// with the planted number of components, the components ordered by mean
// (so that labels swapped by births and deaths do not count as movement);
// the runs keep 10,000 samples. How often the chain sits at the planted k may
// depend on the seed only as far as the number of births and deaths a run of
// this length accepts allows: over sixteen seeds P(planted k) scatters with a
// standard deviation of about 0.015, so three seeds agree within 0.05 (with
// one birth or death per sweep they scattered by up to 0.08, and a chain
// whose means froze by 0.2 to 0.4).
TEST(PlantedMixing, EveryPlantedMeanHasAnEffectiveSampleOf100AndTheSeedsAgreeOnK)
{
    for (const PlantedMixture& set : planted_mixtures()) {
        load_planted(set);
        const int k = static_cast<int>(set.ages.size());
        double p_lo = 1.0, p_hi = 0.0;
        for (unsigned long seed : {4357ul, 11ul, 2026ul}) {
            PlantedRunDir dir("mixing_ess");
            dir.run(false, normal_dialog_params("5000 10000 1"), seed, k);
            char name[40];
            std::snprintf(name, sizeof name, "Tessalyn_Norm_%02d.txt", k);
            const std::vector<std::vector<double>> means = location_chains(dir.file(name), k);
            for (int j = 0; j < k; j++)
                EXPECT_GE(effective_size(means[j]), 100.0) << set.name << ", seed " << seed << ", mean " << j + 1;
            const double p = log_pk(dir.log(false), k);
            p_lo = std::min(p_lo, p);
            p_hi = std::max(p_hi, p);
        }
        EXPECT_LE(p_hi - p_lo, 0.05) << set.name << ": P(planted k) from " << p_lo << " to " << p_hi;
    }
}

} // namespace
