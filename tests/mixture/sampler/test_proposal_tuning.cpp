// Burn-in tuning of proposal scales: towards the acceptance it aims at,
// never past its bounds, and never for a move the user switched off.
#include <gtest/gtest.h>

#include <cstring>

#include "proposal_tuning.h"

namespace {

struct TuningCase {
    const char* name;
    double start;
    double accept_share; // share of proposals accepted, spread evenly
    double expect_lo, expect_hi;
};

TEST(ProposalTuning, ScaleMovesTowardsItsTargetAndStaysInsideItsBounds)
{
    const TuningCase cases[] = {
        {"always accepted: widens to the upper bound", 0.1, 1.0, 5.0, 5.0},
        {"never accepted: narrows to the lower bound", 0.1, 0.0, 1e-3, 1e-3},
        {"switched off: left at 0", 0.0, 1.0, 0.0, 0.0},
    };
    for (const TuningCase& c : cases) {
        double scale = c.start;
        ProposalTuner t;
        tuner_attach(&t, &scale, 1e-3, 5.0);
        for (int i = 0; i < 20000; i++)
            tuner_record(&t, (i % 100) < c.accept_share * 100);
        EXPECT_GE(scale, c.expect_lo) << c.name;
        EXPECT_LE(scale, c.expect_hi) << c.name;
    }
}

// A move whose acceptance falls as its step grows (here 1 / (1 + 10 s)):
// the tuned step must settle where about 30 % are accepted.
TEST(ProposalTuning, SettlesWhereAboutAThirdIsAccepted)
{
    double scale = 0.01;
    ProposalTuner t;
    tuner_attach(&t, &scale, 1e-6, 100.0);
    unsigned state = 12345u;
    for (int i = 0; i < 200000; i++) {
        state = state * 1103515245u + 12345u;
        const double u = (state >> 8) / 16777216.0;
        tuner_record(&t, u < 1.0 / (1.0 + 10.0 * scale));
    }
    const double rate = 1.0 / (1.0 + 10.0 * scale);
    EXPECT_GT(rate, 0.2);
    EXPECT_LT(rate, 0.4);
}

TEST(ProposalTuning, NeverProposedMoveSaysSo)
{
    char buf[32];
    EXPECT_STREQ(acceptance_text(0.0, 0.0, buf, sizeof buf), "not sampled");
    EXPECT_STREQ(acceptance_text(3.0, 4.0, buf, sizeof buf), "0.750000");
}

} // namespace
