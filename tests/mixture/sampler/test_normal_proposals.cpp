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

namespace {

// Grains far from every component have true ages on the mixture's density
// floor. Moves that draw the true ages afresh must weigh that floor as the
// chain holds it, or a state that leaves grains uncovered outweighs every
// proposal and the chain never moves on.
TEST(NormalComponentMoves, GrainsFarFromEveryComponentDoNotHoldTheChain)
{
    load_planted(planted_mixtures()[0]);
    PlantedRunDir dir("far");
    ASSERT_TRUE(dir.set_up_normal_chain(normal_dialog_params("0 2000 100000"), 4357));
    n = 0;
    NormIteration();
    // One tight component on the youngest grain: the older group is uncovered.
    nr.k = 1;
    nr.mu[0] = nr.x[0];
    nr.lambda[0] = 1e6;
    nr.pi[0] = 1.0;
    NormFillColumns(nr.compden, nr.mu, nr.lambda, 0, 1, nr.y.data());
    nr.li[0] = like2NORM(nr.pi, 1, 1, nr.compden.data());
    for (n = 1; n < 2000; n++)
        NormIteration();
    const double oldest = nr.x[R - 1];
    bool covered = false;
    for (int j = 0; j < nr.k; j++)
        covered = covered || std::fabs(nr.mu[j] - oldest) < 0.2;
    EXPECT_TRUE(covered) << "k = " << nr.k << ", first mean " << nr.mu[0];
    NormCloseFiles(); // the kept samples opened their per-k files
    nr.compden.clear();
    nr.compdenpr.clear();
}

} // namespace
