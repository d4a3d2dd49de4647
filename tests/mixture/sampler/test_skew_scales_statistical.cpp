// The skew-t chain at the parameter dialog's starting settings on 200 grains
// in two groups (spreads 4 and 8 Ma, errors 2.5-12 Ma). With the
// hierarchical gamma prior put on the inverse scale itself, most of the
// prior's mass lay far below any grain's error, and after a few thousand
// sweeps the chain split the groups into many components of 0.01-0.5 Ma: a
// third to a half of the kept states held a component of a tenth of the
// grains or more narrower than a tenth of the smallest error, and k was 2 or
// 3 in 4-18 % of them. Put on the precision, as the normal sampler's is, the
// groups keep their width.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "planted_mixtures.h"
#include "skew_state.h"

namespace {

// What the chain held after burn-in.
struct HeldStates {
    int burn_in = 0;
    int kept = 0;
    int with_a_tight_component = 0; // of weight 0.1 or more, narrower than tight_scale Ma
    int with_two_or_three = 0;
    double tight_scale = 0.0;
};
HeldStates* g_held = nullptr;

// The progress call of every iteration sees the state the previous one left.
int watch_held_states(int n)
{
    const SkewRun& s = skw;
    HeldStates& h = *g_held;
    if (n <= h.burn_in)
        return 0;
    // A light component holding a grain or two has its scale from the prior,
    // which reaches far below the errors; those of a tenth of the grains or
    // more are what the groups make.
    double narrowest = 1e300;
    for (int j = 0; j < s.k; j++)
        if (s.pi[j] >= 0.1)
            narrowest = std::min(narrowest, (s.xmaxr - s.xminr) / s.lambda[j]);
    h.kept++;
    h.with_a_tight_component += narrowest < h.tight_scale ? 1 : 0;
    h.with_two_or_three += (s.k == 2 || s.k == 3) ? 1 : 0;
    return 0;
}

// Uniform k, light skew, the sigma range left at 0 0 (so the scales take the
// hierarchical prior), the dialog's proposal scales and chain lengths.
const char* const kSkewDialogDefaults = "BAYESSKEW\n/data/planted.txt\n1\n1\n4.5 0\n33.33 33.33 33.33\n1.0\n0\n0\n"
                                        "0.1 0\n0.2 0\n0.3 0\n0.1 0\n0.15 0\n0.03 0\n5000 10000 1\n";

// One test for each seed, so that each keeps well within its time: the two
// chains are judged alike and apart.
class SkewScalesStatistical : public ::testing::TestWithParam<unsigned long> {};

TEST_P(SkewScalesStatistical, GroupsKeepTheirWidthAtTheDialogDefaults)
{
    const unsigned long seed = GetParam();
    const std::vector<std::pair<double, double>> grains = two_group_grains();
    load_grains(grains);
    double smallest_error = grains.front().second;
    for (const auto& g : grains)
        smallest_error = std::min(smallest_error, g.second);
    HeldStates held;
    held.burn_in = 5000;
    held.tight_scale = 0.1 * smallest_error;
    g_held = &held;
    PlantedRunDir dir("held_scales");
    dir.run_watched(kSkewDialogDefaults, seed, watch_held_states);
    g_held = nullptr;
    ASSERT_GT(held.kept, 9000) << "seed " << seed;
    EXPECT_LT(held.with_a_tight_component, held.kept / 100) << "seed " << seed;
    EXPECT_GT(held.with_two_or_three, held.kept / 3) << "seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SkewScalesStatistical, ::testing::Values(4357ul, 17ul),
                         [](const ::testing::TestParamInfo<unsigned long>& info) {
                             return "seed_" + std::to_string(info.param);
                         });

} // namespace
