// How far the normal sampler's proposals reach at the dialog's settings: on
// planted mixtures of 100 grains the means move, tuned during burn-in, must
// be accepted often enough to move and rarely enough to explore, whatever the
// seed and whatever step the dialog starts from.
#include <gtest/gtest.h>

#include "planted_mixtures.h"

namespace {

TEST(PlantedMixing, MeansMoveIsAcceptedBetween15And50PercentAtTheDialogSettings)
{
    for (const PlantedMixture& set : planted_mixtures()) {
        load_planted(set);
        for (unsigned long seed : {4357ul, 11ul, 2026ul}) {
            PlantedRunDir dir("mixing");
            dir.run(false, normal_dialog_params("5000 10000 1"), seed, static_cast<int>(set.ages.size()));
            const double acc = log_figure(dir.log(false), "mu acceptance");
            EXPECT_GE(acc, 0.15) << set.name << ", seed " << seed;
            EXPECT_LE(acc, 0.50) << set.name << ", seed " << seed;
        }
    }
}

} // namespace
