// A birth draws its new mean from a proposal that is not the prior (partly
// near the grains), so its ratio carries prior density over proposal
// density. That weight is right exactly when its average over the
// proposal's own draws, counting only draws inside the prior's range, is the
// prior's total mass, 1: a wrong share, kernel or normaliser moves it off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "planted_mixtures.h"

namespace {

struct BirthCase {
    const char* name;
    std::vector<std::pair<double, double>> grains; // age, error (Ma)
};

TEST(NormalBirthProposal, PriorOverProposalWeightAveragesToOneOverItsDraws)
{
    const BirthCase cases[] = {
        {"grains of different errors", {{20.0, 2.0}, {60.0, 3.0}, {65.0, 10.0}}},
        {"one grain", {{100.0, 10.0}}},
        {"young grains near 0", {{1.0, 0.5}, {2.0, 1.5}, {3.0, 0.2}, {30.0, 4.0}}},
    };
    for (const BirthCase& c : cases) {
        load_grains(c.grains);
        PlantedRunDir dir("birth");
        ASSERT_TRUE(dir.set_up_normal_chain(normal_dialog_params("0 1 1"), 2026)) << c.name;
        const double lo = std::max(nr.m3, 0.0), hi = nr.m2;
        const int draws = 200000;
        double sum = 0.0, sum2 = 0.0;
        for (int d = 0; d < draws; d++) {
            const double m = NormDrawBirthMean();
            const double w = m >= lo && m <= hi ? std::exp(NormBirthMeanLogWeight(m)) : 0.0;
            sum += w;
            sum2 += w * w;
        }
        const double mean = sum / draws;
        const double se = std::sqrt((sum2 / draws - mean * mean) / draws);
        EXPECT_NEAR(mean, 1.0, 4.0 * se) << c.name;
        nr.compden.clear();
        nr.compdenpr.clear();
    }
}

} // namespace
