// Every forward model at its own steps gives the same answer on a history as
// on the same history given with 10 and 100 times more points: within 0.1 %
// of an age (or %Ro) and 0.02 um of a mean track length; the He grains also
// as with finer steps and grid, and on a slow burial of a grain of high eU
// and an age of a few thousand years. The histories
// include late reheatings and young ages, where a sub-step that holds the
// diffusivity at its mean over a long hot interval misdates the gas the grain
// keeps; the sampler's histories have few points, the worst case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "convergence_table.h"
#include "forward_resolution.h"

namespace convergence {
// A model is named in a test's name and messages by its own name.
inline void PrintTo(const Quantity& q, std::ostream* os) { *os << q.name; }
} // namespace convergence

namespace {

using namespace convergence;

std::string modelName(const testing::TestParamInfo<Quantity>& info) { return "Model" + std::to_string(info.index); }

// tools/forward_convergence_table prints the same rows as a table. One model
// per test, so that each keeps well inside its time on a slow machine.
class EveryModel : public testing::TestWithParam<Quantity> {};

TEST_P(EveryModel, KeepsItsAnswerWhenTheHistoryIsGivenWithMorePoints)
{
    const Quantity& q = GetParam();
    const Row row = convergenceRow(q, histories());
    EXPECT_LE(row.tenTimes.change, allowedChange(q)) << q.name << ", 10 times the points: " << row.tenTimes.history;
    EXPECT_LE(row.hundredTimes.change, allowedChange(q))
            << q.name << ", 100 times the points: " << row.hundredTimes.history;
    // Points under a year apart: a history's last few thousand years given
    // finely, then with more points still (at most the 5002 points the
    // fission-track model takes).
    const History fine = lastThousandsOfYearsEveryCentury();
    const std::vector<double> own = q.predict(fine);
    for (int factor : {100, 130})
        EXPECT_LE(largestChange(own, q.predict(withMorePoints(fine, factor)), q.measure), allowedChange(q))
                << q.name << ", " << factor << " times the points: " << fine.name;
}

INSTANTIATE_TEST_SUITE_P(HistoryPoints, EveryModel, testing::ValuesIn(quantities()), modelName);

// One He model per test: each runs its histories ten times finer.
std::vector<Quantity> heliumQuantities()
{
    std::vector<Quantity> he;
    for (const Quantity& q : quantities())
        if (q.helium) he.push_back(q);
    return he;
}

class HeGrainsWithFinerStepsAndGrid : public testing::TestWithParam<Quantity> {};

TEST_P(HeGrainsWithFinerStepsAndGrid, KeepTheirAnswers)
{
    const Quantity& q = GetParam();
    const WorstChange finer = finerChange(q, histories());
    EXPECT_LE(finer.change, allowedChange(q)) << q.name << ", finer steps and grid: " << finer.history;
}

INSTANTIATE_TEST_SUITE_P(HistoryPoints, HeGrainsWithFinerStepsAndGrid, testing::ValuesIn(heliumQuantities()),
                         modelName);

// A damaged apatite at 147 C today keeps its age of a few centuries however
// many points its jagged history is given with: the tracks of the cohort
// still forming die within centuries, and its youngest ones make the damage.
TEST(HistoryPoints, DamagedApatiteHotTodayKeepsItsAgeAtAnyNumberOfPoints)
{
    for (const History& h : hotJaggedHistories())
        for (const Quantity& q : heliumQuantities()) {
            const std::vector<double> own = q.predict(h);
            for (int factor : {2, 7, 70, 100, 130, 160, 250, 500})
                EXPECT_LE(largestChange(own, q.predict(withMorePoints(h, factor)), q.measure), allowedChange(q))
                        << q.name << ", " << factor << " times the points: " << h.name;
        }
}

// Two points given at one time, or less than a year apart, are a step of
// temperature: the He grains take them as a step (within 0.5 % of the same
// step over ten years), not as the first of the two temperatures (16-44 %
// younger here).
TEST(HistoryPoints, HeGrainsTakeTwoPointsAtOneTimeAsAStep)
{
    const std::vector<double> temps{20.0, 95.0, 40.0, 15.0};
    const History tenYears{"the step over ten years", {100.0, 5.0, 5.0 - 1e-5, 0.0}, temps};
    const History first{"the first temperature kept", {100.0, 5.0, 0.0}, {20.0, 95.0, 15.0}};
    for (const Quantity& q : heliumQuantities()) {
        const double age = q.predict(tenYears)[0];
        for (double apart : {0.0, 0.99e-6}) {
            const double stepAge = q.predict({"step", {100.0, 5.0, 5.0 - apart, 0.0}, temps})[0];
            EXPECT_NEAR(stepAge, age, 0.005 * age) << q.name << ", " << apart << " Ma apart";
        }
        EXPECT_GT(std::fabs(age - q.predict(first)[0]), 0.1 * age) << q.name;
    }
}

// Damaged grains just out of a long hold (held at 92-104 C, cooled 10-300 ka
// ago) at the default step keep within 0.1 % of their age with ten times
// finer steps and grid, and given with 100 times the points: their age is the
// He of the hold's last diffusion times, and the damage of those times came
// through a spline over a sub-step of 1.75 Myr next to sub-steps of decades,
// which swung by up to 85 % (the prism held at 98 C and cooled 10 ka ago was
// 13 % old), and a cohort of old tracks died all at once.
std::vector<Quantity> damageQuantities()
{
    std::vector<Quantity> rdaam;
    for (const Quantity& q : heliumQuantities())
        if (q.name.find("RDAAM") != std::string::npos) rdaam.push_back(q);
    return rdaam;
}

class DamagedGrainsJustOutOfALongHold : public testing::TestWithParam<Quantity> {};

TEST_P(DamagedGrainsJustOutOfALongHold, KeepTheirAgesAtTheDefaultStep)
{
    const Quantity& q = GetParam();
    for (const History& h : holdScanHistories()) {
        const std::vector<double> finer = predictFiner(q, h);
        EXPECT_LE(largestChange(q.predict(h), finer, q.measure), allowedChange(q)) << q.name << ", " << h.name;
        EXPECT_LE(largestChange(q.predict(withMorePoints(h, 100)), finer, q.measure), allowedChange(q))
                << q.name << ", 100 times the points: " << h.name;
    }
}

INSTANTIATE_TEST_SUITE_P(HistoryPoints, DamagedGrainsJustOutOfALongHold, testing::ValuesIn(damageQuantities()),
                         modelName);

// A sample hot today keeps its fission-track age and mean length when its
// history is given with 100 times the points and with 30 times finer steps:
// its youngest tracks, which shorten as the log of their age and vanish
// within thousands of years, are followed at the default step.
TEST(HistoryPoints, FissionTracksOfSamplesHotTodayKeepTheirAnswers)
{
    for (const Quantity& q : fissionTrackQuantities()) {
        for (const History& h : hotPresentHistories()) {
            const std::vector<double> own = q.predict(h);
            EXPECT_LE(largestChange(own, q.predict(withMorePoints(h, 100)), q.measure), allowedChange(q))
                    << q.name << ", 100 times the points: " << h.name;
            std::vector<double> finer;
            {
                ScopedForwardRefinement refined(30, 1);
                finer = q.predict(h);
            }
            EXPECT_LE(largestChange(own, finer, q.measure), allowedChange(q)) << q.name << ", 30 times finer steps: " << h.name;
        }
    }
}

// The check itself: the histories are the same on every call (drawn from a
// fixed seed), they have the young reheatings it is about, and a change is
// measured as it should be.
TEST(HistoryPoints, TheHistoriesAreFixedAndReachTheYoungEnd)
{
    const std::vector<History> a = histories(), b = histories();
    ASSERT_EQ(a.size(), 20u);
    int lateReheatings = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].time, b[i].time) << a[i].name;
        EXPECT_EQ(a[i].temp, b[i].temp) << a[i].name;
        ASSERT_GE(a[i].time.size(), 2u);
        EXPECT_TRUE(std::is_sorted(a[i].time.rbegin(), a[i].time.rend())) << a[i].name;
        EXPECT_EQ(a[i].time.back(), 0.0) << a[i].name;
        const size_t peak = a[i].time.size() - 2;
        if (a[i].time[peak] < 10.0 && a[i].temp[peak] >= 85.0) ++lateReheatings;
    }
    EXPECT_GE(lateReheatings, 10);
    const History dense = withMorePoints(a[1], 100);
    EXPECT_EQ(dense.time.size(), 100 * (a[1].time.size() - 1) + 1);
    EXPECT_EQ(dense.time[100], a[1].time[1]);
    EXPECT_DOUBLE_EQ(dense.temp[50], 0.5 * (a[1].temp[0] + a[1].temp[1]));

    EXPECT_NEAR(largestChange({100.0, 10.0}, {100.05, 10.02}, Measure::Relative), 0.02 / 10.02, 1e-12);
    EXPECT_DOUBLE_EQ(largestChange({14.0}, {14.03}, Measure::Micrometres), 14.03 - 14.0);
    EXPECT_EQ(largestChange({1.0, 2.0}, {1.0}, Measure::Relative), HUGE_VAL);
    EXPECT_EQ(largestChange({1.0}, {std::nan("")}, Measure::Relative), HUGE_VAL);
}

}  // namespace
