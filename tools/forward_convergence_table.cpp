// Prints, for every forward model, the worst change of its answer over the
// convergence histories when each is given with 10 and 100 times more points
// along the same path, at the models' own steps: relative for ages and %Ro,
// in um for mean track lengths; for the He grains also with ten times finer
// steps and damage cohorts on the finest grid. "over" marks a change past
// what the models must hold (0.1 %, 0.02 um).
//
// Then the He grains on random histories (`forward_convergence_table N SEED`,
// 270 from seed 11 unless given): the worst change and the histories over
// 0.1 %, all of them and those whose age moves by 0.1 % only when the whole
// history moves by 0.01 K or more (where it moves for less, 0.1 % of the age
// stands for less than a hundredth of a kelvin of the history).
#include <cstdio>
#include <cstdlib>

#include "../tests/engine/convergence_table.h"
#include "forward_resolution.h"

namespace {

using namespace convergence;

struct RandomHeRow {
    WorstChange finer, points;
    int finerOver = 0, pointsOver = 0, steadyFinerOver = 0, steadyPointsOver = 0;
};

// Kelvins by which the whole history must move to move the age by 0.1 %.
double kelvinsPerTenthOfAPercent(const Quantity& q, const History& h, double age)
{
    constexpr double kShift = 0.01;
    const double slope = std::fabs(q.predict(shifted(h, kShift))[0] - q.predict(shifted(h, -kShift))[0]) / (2 * kShift);
    return slope > 0.0 ? 1e-3 * age / slope : HUGE_VAL;
}

RandomHeRow randomHeliumRow(const Quantity& q, int count, uint64_t seed)
{
    RandomHeRow row;
    Draws draws(seed);
    for (int i = 0; i < count; ++i) {
        const History h = randomHeliumHistory(draws, i);
        const std::vector<double> own = q.predict(h);
        const double finer = largestChange(own, predictFiner(q, h), q.measure);
        const double points = largestChange(own, q.predict(withMorePoints(h, 100)), q.measure);
        keepWorst(&row.finer, finer, h.name);
        keepWorst(&row.points, points, h.name);
        if (finer <= allowedChange(q) && points <= allowedChange(q)) continue;
        const bool steady = kelvinsPerTenthOfAPercent(q, h, own[0]) >= 0.01;
        row.finerOver += finer > allowedChange(q);
        row.pointsOver += points > allowedChange(q);
        row.steadyFinerOver += steady && finer > allowedChange(q);
        row.steadyPointsOver += steady && points > allowedChange(q);
    }
    return row;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<History> paths = histories();
    std::printf("%zu histories, each as given, with 10x and with 100x the points\n\n", paths.size());
    std::printf("(He grains: and their own %zu histories)\n\n", heliumHistories().size());
    std::printf("%-30s %12s %12s %12s   %s\n", "model", "1x -> 10x", "1x -> 100x", "finer", "worst history (100x; finer)");
    for (const Quantity& q : quantities()) {
        const Row row = convergenceRow(q, paths);
        const WorstChange finerRow = finerChange(q, paths);
        const bool um = q.measure == Measure::Micrometres;
        const double scale = um ? 1.0 : 100.0;
        const char* unit = um ? "um" : " %";
        const bool over = row.tenTimes.change > allowedChange(q) || row.hundredTimes.change > allowedChange(q) ||
                          finerRow.change > allowedChange(q);
        char finer[32] = "           -";
        if (q.helium) std::snprintf(finer, sizeof finer, "%9.4f%s", scale * finerRow.change, unit);
        std::printf("%-30s %9.4f%s %9.4f%s %s   %s%s%s%s\n", q.name.c_str(), scale * row.tenTimes.change, unit,
                    scale * row.hundredTimes.change, unit, finer, row.hundredTimes.history.c_str(),
                    q.helium ? "; " : "", q.helium ? finerRow.history.c_str() : "", over ? "  over" : "");
        std::fflush(stdout);
    }
    const std::vector<History> hot = hotPresentHistories();
    std::printf("\nfission tracks of %zu histories hot today, with 100x the points and with 30x finer steps\n\n",
                hot.size());
    std::printf("%-30s %12s %12s   %s\n", "model", "1x -> 100x", "30x finer", "worst histories");
    for (const Quantity& q : fissionTrackQuantities()) {
        WorstChange points, finer;
        for (const History& h : hot) {
            const std::vector<double> own = q.predict(h);
            keepWorst(&points, largestChange(own, q.predict(withMorePoints(h, 100)), q.measure), h.name);
            ScopedForwardRefinement refined(30, 1);
            keepWorst(&finer, largestChange(own, q.predict(h), q.measure), h.name);
        }
        const bool um = q.measure == Measure::Micrometres;
        std::printf("%-30s %9.4f%s %9.4f%s   %s / %s\n", q.name.c_str(), (um ? 1.0 : 100.0) * points.change,
                    um ? "um" : " %", (um ? 1.0 : 100.0) * finer.change, um ? "um" : " %", points.history.c_str(),
                    finer.history.c_str());
    }
    const int count = argc > 1 ? std::atoi(argv[1]) : 270;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 11;
    std::printf("\nHe grains on %d random histories (seed %llu): worst change with ten times finer steps and grid, "
                "with 100x the points; histories over 0.1 %% (of them, where 0.1 %% of the age is 0.01 K or more)\n\n",
                count, static_cast<unsigned long long>(seed));
    std::printf("%-30s %10s %10s %14s %14s\n", "model", "finer", "100x", "over (finer)", "over (100x)");
    for (const Quantity& q : quantities()) {
        if (!q.helium) continue;
        const RandomHeRow r = randomHeliumRow(q, count, seed);
        std::printf("%-30s %9.4f%% %9.4f%% %8d (%3d) %8d (%3d)\n", q.name.c_str(), 100.0 * r.finer.change,
                    100.0 * r.points.change, r.finerOver, r.steadyFinerOver, r.pointsOver, r.steadyPointsOver);
        std::fflush(stdout);
    }
    return 0;
}
