// A whole run of the sampler with its sample left out of the likelihood must
// give back its prior, to within the Monte Carlo error of the run itself.
//
// The short-chain checks beside this one test the moves of one iteration;
// this one runs `trackmcmc` from its entry for millions of iterations, so
// that a bias of a few per cent in one corner of the prior shows: the ends
// of the range of the number of points (where births and deaths are chosen
// with other chances), the edges of the temperature box and of the
// present-day range (where a bounded step is drawn again), and the ordered
// histories of a prior without reheating (where a new point's temperature
// is drawn again until it fits between its neighbours).
//
// Each quantity is the run's average of a per-iteration value, seen through
// the progress hook after the burn-in; its Monte Carlo standard error comes
// from batch means, widened by the lag-one correlation of the batches when
// they are not long enough to be independent. Every value the prior gives is
// exact: with k free points, their times and temperatures are k independent
// uniform draws (sorted, when the prior forbids reheating, which leaves the
// set of values as it is), so the share of points in any interval is the
// interval's share of the box whatever k is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data_free_run.h"
#include "temp_dir.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"

namespace {

// Millions of iterations take minutes under the sanitizers, and fewer would
// not tell a few per cent from chance: the checks run in the normal build.
#if defined(__SANITIZE_ADDRESS__)
const bool kRunsHere = false;
#else
const bool kRunsHere = true;
#endif
const int kBurn = 100000;
const int kIterations = 3000000;
const int kBatches = 60;
const double kStandardErrors = 3.0;
// Kept samples write files and fill the density grid; a few are enough.
const int kThin = 5000;

// One box, 20-100 Ma and 50-150 C, with a rate limit no history reaches;
// present day 5-15 C, colder than every point of the box.
const char* kSingleBox = "2\n60 40 100 50 1e9 0 0\n10 5\n";
const char* kSingleBoxNoReheating = "2\n60 40 100 50 1e9 1 0\n10 5\n";
// Two boxes, 100-140 Ma at 50-150 C and 10-70 Ma at 20-100 C: the free
// points range over 10-140 Ma and 20-150 C, the last free box is 10-70 Ma.
const char* kTwoBoxes = "3\n120 20 100 50 1e9 0 0\n40 30 60 40\n10 5\n";

// A quantity of the history the run is checked on: its per-iteration value
// and what the prior makes its average.
struct Quantity {
    std::string name;
    std::function<double()> value;
    double expected;
};

// Running batch means of the quantities over the iterations after the burn-in.
struct BatchMeans {
    std::vector<Quantity> quantities;
    std::vector<std::vector<double>> batchSums;  // [quantity][batch]
    long seen = 0;

    void Add()
    {
        int batch = (int)(seen * kBatches / kIterations);
        for (size_t q = 0; q < quantities.size(); q++) batchSums[q][batch] += quantities[q].value();
        seen++;
    }

    // Mean and its Monte Carlo standard error of quantity q.
    void Estimate(size_t q, double* mean, double* error) const
    {
        const double perBatch = (double)kIterations / kBatches;
        std::vector<double> m(kBatches);
        double sum = 0.0;
        for (int b = 0; b < kBatches; b++) {
            m[b] = batchSums[q][b] / perBatch;
            sum += m[b];
        }
        *mean = sum / kBatches;
        double var = 0.0, lag1 = 0.0;
        for (int b = 0; b < kBatches; b++) {
            var += (m[b] - *mean) * (m[b] - *mean);
            if (b > 0) lag1 += (m[b] - *mean) * (m[b - 1] - *mean);
        }
        double rho = var > 0.0 ? std::max(0.0, lag1 / var) : 0.0;
        rho = std::min(rho, 0.9);
        *error = std::sqrt(var / (kBatches - 1) / kBatches * (1.0 + rho) / (1.0 - rho));
    }
};

BatchMeans* gathering = nullptr;

// The progress hook sees the chain's state at the start of each iteration.
int GatherAfterBurnIn(int i)
{
    if (i > kBurn && gathering->seen < kIterations) gathering->Add();
    return 0;
}

// Share of the free points (0..N-1) for which `inside` holds.
double ShareOfFreePoints(const std::function<bool(int)>& inside)
{
    int in = 0;
    for (int k = 0; k < N; k++)
        if (inside(k)) in++;
    return N > 0 ? (double)in / N : 0.0;
}

class WholeRunPrior : public ::testing::Test {
protected:
    RunDirectory dir{"corvane_whole_prior"};

    void SetUp() override
    {
        if (!kRunsHere) GTEST_SKIP() << "a check of the normal build";
        StartDataFreeRunState();
        IGNORE_ALL[0] = 1;
        NTIME_MIN = 1;
    }

    void TearDown() override
    {
        if (!kRunsHere) return;
        fDialog = nullptr;
        gathering = nullptr;
        IGNORE_ALL[0] = 0;
        EndDataFreeRunState();
    }

    // Runs the sampler on `prior` with Gaussian steps drawn again within
    // their bounds, gathering `quantities` after the burn-in. The quantities
    // are built once the prior's bounds are known, at the first iteration.
    void RunAndCheck(const char* prior, const std::function<std::vector<Quantity>()>& quantities)
    {
        std::ofstream(dir.path("MTdata.txt")) << prior;
        BatchMeans means;
        gathering = &means;
        fDialog = [](int i) {
            if (i == 1) {
                gathering->quantities = (*builder)();
                gathering->batchSums.assign(gathering->quantities.size(), std::vector<double>(kBatches, 0.0));
            }
            return GatherAfterBurnIn(i);
        };
        builder = &quantities;
        trackmcmc(0, 0, kBurn, kIterations, kThin, 2.0f, 5.0f, 1.0f, 10.0f, 1.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        ASSERT_EQ(means.seen, kIterations) << "the run stopped early";
        for (size_t q = 0; q < means.quantities.size(); q++) {
            double mean, error;
            means.Estimate(q, &mean, &error);
            const Quantity& Q = means.quantities[q];
            EXPECT_LE(std::fabs(mean - Q.expected), kStandardErrors * error)
                << Q.name << ": run " << mean << " +- " << error << ", prior " << Q.expected;
        }
    }

    static const std::function<std::vector<Quantity>()>* builder;
};

const std::function<std::vector<Quantity>()>* WholeRunPrior::builder = nullptr;

// Chance of each count of free points 1..49 and the quantities of the count
// in bins [from, to]: the ends alone, where births and deaths change their chances.
std::vector<Quantity> CountQuantities(const std::vector<double>& chance, const std::vector<std::pair<int, int>>& bins)
{
    std::vector<Quantity> out;
    for (auto bin : bins) {
        double p = 0.0;
        for (int k = bin.first; k <= bin.second; k++) p += chance[k - 1];
        out.push_back({"free points " + std::to_string(bin.first) + "-" + std::to_string(bin.second),
                       [bin] { return N >= bin.first && N <= bin.second ? 1.0 : 0.0; }, p});
    }
    return out;
}

// Shares of the free points' temperatures within `edge` of each side of the
// box, and of the present-day temperature within a tenth of its range.
std::vector<Quantity> EdgeQuantities(double edge)
{
    const double lo = ptempmin, hi = ptempmax, share = edge / (hi - lo);
    const double plo = ptempminpresent, phi = ptempmaxpresent, pedge = 0.1 * (phi - plo);
    return {
        {"temperatures at the cold edge", [=] { return ShareOfFreePoints([=](int k) { return temp[k] < lo + edge; }); },
         share},
        {"temperatures at the hot edge", [=] { return ShareOfFreePoints([=](int k) { return temp[k] > hi - edge; }); },
         share},
        {"present day at the cold edge", [=] { return temp[N] < plo + pedge ? 1.0 : 0.0; }, 0.1},
        {"present day at the warm edge", [=] { return temp[N] > phi - pedge ? 1.0 : 0.0; }, 0.1},
        {"present-day mean", [] { return (double)temp[N]; }, 0.5 * (plo + phi)},
    };
}

std::vector<double> UniformCounts()
{
    return std::vector<double>(MOVE_MAX_LAST_POINT, 1.0 / MOVE_MAX_LAST_POINT);
}

// With reheating forbidden and the present colder than the box, a history of
// k free points keeps its prior only with its temperatures in the order of
// its times, a chance of 1/k!.
std::vector<double> OrderedCounts()
{
    std::vector<double> p;
    double total = 0.0, term = 1.0;
    for (int k = 1; k <= MOVE_MAX_LAST_POINT; k++) {
        term /= k;
        p.push_back(term);
        total += term;
    }
    for (double& x : p) x /= total;
    return p;
}

TEST_F(WholeRunPrior, TwoBoxesComeBack)
{
    RunAndCheck(kTwoBoxes, [] {
        std::vector<Quantity> q =
            CountQuantities(UniformCounts(), {{1, 1}, {2, 12}, {13, 24}, {25, 36}, {37, 48}, {49, 49}});
        for (const Quantity& e : EdgeQuantities(5.0)) q.push_back(e);
        const double span = ptimemax - ptimemin, lo = t_llimit, hi = t_ulimit, young = ptimemin + 5.0;
        q.push_back({"times in the last free box",
                     [=] { return ShareOfFreePoints([=](int k) { return timee[k] >= lo && timee[k] <= hi; }); },
                     (hi - lo) / span});
        q.push_back({"times at the young edge", [=] { return ShareOfFreePoints([=](int k) { return timee[k] < young; }); },
                     5.0 / span});
        return q;
    });
}

TEST_F(WholeRunPrior, SingleBoxComesBack)
{
    RunAndCheck(kSingleBox, [] {
        std::vector<Quantity> q = CountQuantities(UniformCounts(), {{1, 1}, {2, 24}, {25, 48}, {49, 49}});
        for (const Quantity& e : EdgeQuantities(5.0)) q.push_back(e);
        return q;
    });
}

// Without reheating a new point's temperature is drawn again until it lies
// between its neighbours', and a moved one is bounded by them.
TEST_F(WholeRunPrior, SingleBoxWithoutReheatingComesBack)
{
    RunAndCheck(kSingleBoxNoReheating, [] {
        std::vector<Quantity> q = CountQuantities(OrderedCounts(), {{1, 1}, {2, 2}, {3, 3}, {4, 49}});
        for (const Quantity& e : EdgeQuantities(10.0)) q.push_back(e);
        return q;
    });
}

}  // namespace
