// Prints, for every forward model, the worst change of its answer over the
// convergence histories when each is given with 10 and 100 times more points
// along the same path, at the models' own steps: relative for ages and %Ro,
// in um for mean track lengths; for the He grains also with ten times finer
// steps and damage cohorts on the finest grid. "over" marks a change past
// what the models must hold (0.1 %, 0.02 um).
#include <cstdio>

#include "../tests/engine/convergence_table.h"
#include "forward_resolution.h"

int main()
{
    using namespace convergence;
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
    return 0;
}
