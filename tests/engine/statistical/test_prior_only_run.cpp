// A run with no data must give back its prior. The sample of these runs is
// left out of the likelihood, so every history scores the same and the
// chain's only guide is its prior: the number of points uniform over the
// allowed range, the free points' times and temperatures uniform over the
// prior's box, the present-day temperature uniform over its range.
//
// Each check runs many short chains, each started from a history drawn from
// the prior itself. A chain that keeps its prior keeps that distribution at
// every step, so the last histories of the chains are independent draws
// from the prior however little each chain has mixed; a chain that does not
// drifts away from it within a few hundred steps. The histograms of the last
// histories are then tested with Pearson's chi-square at the 0.1 % level.
// Every draw comes from fixed seeds, so a run repeats exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../data_free_run.h"
#include "../temp_dir.h"
#include "numerics.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"

namespace {

// Chains per check and steps per chain. The sanitizer build runs many times
// slower, so it runs fewer chains: the checks keep their level, with less power.
#if defined(__SANITIZE_ADDRESS__)
const int kChains = 2500;
#else
const int kChains = 16000;
#endif
const int kSteps = 300;
const double kLevel = 0.001;

// The shipped example prior: boxes 100-140 Ma at 50-150 C and 10-70 Ma at
// 20-100 C, so the prior's box is 10-140 Ma and 20-150 C; present day 5-15 C.
std::string ExamplePrior()
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/../../examples/MTdata.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One box, 20-100 Ma and 50-150 C, with a rate limit no history reaches;
// present day 5-15 C, colder than every point of the box.
const char* kSingleBox = "2\n60 40 100 50 1e9 0 0\n10 5\n";
const char* kSingleBoxNoReheating = "2\n60 40 100 50 1e9 1 0\n10 5\n";

// A rate limit no history of these priors reaches (the example's 10 C/Ma
// would make most histories impossible, and the prior then is not uniform).
const double kUnreachedRate = 1.0e9;

struct Histogram {
    double lo, hi;
    std::vector<long> counts;

    Histogram(double from, double to, int bins) : lo(from), hi(to), counts(bins, 0) {}
    void Add(double x)
    {
        int bin = (int)std::floor((x - lo) / (hi - lo) * counts.size());
        counts[std::min(std::max(bin, 0), (int)counts.size() - 1)]++;
    }
};

// Pearson's chi-square of the counts against the expected probabilities
// (equal ones when none are given), as an upper-tail probability.
double ChiSquarePValue(const std::vector<long>& counts, std::vector<double> expected = {})
{
    if (expected.empty()) expected.assign(counts.size(), 1.0 / counts.size());
    double total = 0.0;
    for (long c : counts) total += c;
    double chi2 = 0.0;
    for (size_t b = 0; b < counts.size(); b++) {
        double e = expected[b] * total;
        chi2 += (counts[b] - e) * (counts[b] - e) / e;
    }
    return gammq(0.5 * (double)(counts.size() - 1), 0.5 * chi2);
}

std::string Listing(const std::vector<long>& counts)
{
    std::ostringstream text;
    for (long c : counts) text << c << ' ';
    return text.str();
}

// Probabilities of 1, 2, ... free points when reheating is forbidden and the
// present is colder than the box: a history of k free points keeps its prior
// only with its temperatures in the order of its times, a chance of 1/k!.
// The last entry gathers `pooledFrom` points and more.
std::vector<double> OrderedHistoryCountProbabilities(int pooledFrom)
{
    std::vector<double> p;
    double total = 0.0, term = 1.0;
    for (int k = 1; k <= MOVE_MAX_LAST_POINT; k++) {
        term /= k;
        total += term;
        if (k <= pooledFrom) p.push_back(term);
        else p.back() += term;
    }
    for (double& x : p) x /= total;
    return p;
}

enum class Policy { Reject, Resample };

std::string PolicyName(const ::testing::TestParamInfo<Policy>& info)
{
    return info.param == Policy::Reject ? "RejectProposed" : "ResampleProposed";
}

// One fission-track-free sample that the likelihood leaves out, the prior
// written by the test, and the sampler's own set-up and iteration steps.
class PriorOnlyRun : public ::testing::TestWithParam<Policy> {
protected:
    RunDirectory dir{"corvane_prior_only"};
    std::mt19937_64 startDraws{20240611};
    int iteration = 0;

    void SetUp() override
    {
        StartDataFreeRunState();
        IGNORE_ALL[0] = 1;
        NTIME_MIN = 1;
    }

    void TearDown() override
    {
        IGNORE_ALL[0] = 0;
        EndDataFreeRunState();
    }

    // The run's set-up as the sampler makes it, up to its first iteration.
    void StartRun(const std::string& prior)
    {
        std::ofstream(dir.path("MTdata.txt")) << prior;
        ResetRunState(10.0f, 10.0f);
        DecodeRunModes(1 << 28, 1 << 28, 1000);
        RERUN = 0;
        ASSERT_EQ(ReadPriorAndBounds(), 0) << PriorFileMessage;
        SetStartingHistory();
        StartPresentDayOffsetAndNFIX();
        MaxdTdt = std::max(MaxdTdt, kUnreachedRate);
        OrderHistoryPoints();
        StoreCurrentHistory();
        BuildMoveTableRows();
        CompleteMoveTable();
        iattemptMax = GetParam() == Policy::Resample ? 100 : 2;
        iattemptMaxBirth = 100;
        lik = 0.0;
        IX = 20012;
        IY = 7982;
        IZ = 563;
    }

    double Uniform(double lo, double hi)
    {
        return lo + (hi - lo) * (double)(startDraws() >> 11) * 0x1.0p-53;
    }

    int DrawCount(const std::vector<double>& p)
    {
        double u = Uniform(0.0, 1.0);
        for (size_t k = 0; k < p.size(); k++) {
            if (u < p[k]) return (int)k + 1;
            u -= p[k];
        }
        return (int)p.size();
    }

    // A history drawn from the prior: `count` free points at ordered times
    // in the prior's box, the temperatures in the order of the times when
    // the prior forbids reheating, and the present day within its range.
    void StartFromPrior(int count)
    {
        N = ntime = count;
        std::vector<double> times(N), temperatures(N);
        for (int k = 0; k < N; k++) {
            times[k] = Uniform(ptimemin, ptimemax);
            temperatures[k] = Uniform(ptempmin, ptempmax);
        }
        std::sort(times.rbegin(), times.rend());
        if (NoReheat) std::sort(temperatures.rbegin(), temperatures.rend());
        for (int k = 0; k < N; k++) {
            timee[k] = times[k];
            temp[k] = temperatures[k];
            offset[k] = 0.0f;
            ttfixed[k] = -1;
        }
        timee[N] = 0.0;
        temp[N] = Uniform(ptempminpresent, ptempmaxpresent);
        offset[N] = 0.0f;
        ttfixed[N] = -1;
        NFIX = NFIXS = N;
        StoreCurrentHistory();
    }

    // One iteration of the chain, as the sampler's loop makes it.
    void Iterate()
    {
        ++iteration;
        OrderHistoryPoints();
        SaveChainState();
        ChooseAndProposeMove(iteration);
        ScoreAndDecide(iteration);
    }

    struct Found {
        Histogram points;   // free points of the last history
        Histogram times;    // their times
        Histogram temperatures;
        Histogram present;  // present-day temperature
    };

    // Runs the chains from histories drawn with free-point counts from
    // `countProbabilities` and gathers their last histories.
    Found RunChains(const std::vector<double>& countProbabilities)
    {
        Found found{Histogram(0.5, countProbabilities.size() + 0.5, (int)countProbabilities.size()),
                    Histogram(ptimemin, ptimemax, 13), Histogram(ptempmin, ptempmax, 10),
                    Histogram(ptempminpresent, ptempmaxpresent, 10)};
        for (int c = 0; c < kChains; c++) {
            StartFromPrior(DrawCount(countProbabilities));
            for (int s = 0; s < kSteps; s++)
                Iterate();
            OrderHistoryPoints();
            found.points.Add(std::min(N, (int)countProbabilities.size()));
            for (int k = 0; k < N; k++) {
                found.times.Add(timee[k]);
                found.temperatures.Add(temp[k]);
            }
            found.present.Add(temp[N]);
        }
        return found;
    }

    void ExpectPrior(const Found& found, const std::vector<double>& countProbabilities)
    {
        double p = ChiSquarePValue(found.points.counts, countProbabilities);
        EXPECT_GT(p, kLevel) << "free points 1.. : " << Listing(found.points.counts);
        p = ChiSquarePValue(found.times.counts);
        EXPECT_GT(p, kLevel) << "times from " << ptimemin << " Ma: " << Listing(found.times.counts);
        p = ChiSquarePValue(found.temperatures.counts);
        EXPECT_GT(p, kLevel) << "temperatures from " << ptempmin << " C: "
                             << Listing(found.temperatures.counts);
        p = ChiSquarePValue(found.present.counts);
        EXPECT_GT(p, kLevel) << "present day from " << ptempminpresent << " C: "
                             << Listing(found.present.counts);
    }
};

// Every count of free points from 1 to 49 (2 to 50 points) equally likely.
std::vector<double> UniformCounts()
{
    return std::vector<double>(MOVE_MAX_LAST_POINT, 1.0 / MOVE_MAX_LAST_POINT);
}

TEST_P(PriorOnlyRun, ExamplePriorComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StartRun(ExamplePrior()));
    ASSERT_FLOAT_EQ(ptimemin, 10.0f);
    ASSERT_FLOAT_EQ(ptimemax, 140.0f);
    ASSERT_FLOAT_EQ(ptempmin, 20.0f);
    ASSERT_FLOAT_EQ(ptempmax, 150.0f);
    ExpectPrior(RunChains(UniformCounts()), UniformCounts());
}

TEST_P(PriorOnlyRun, SingleBoxComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StartRun(kSingleBox));
    ExpectPrior(RunChains(UniformCounts()), UniformCounts());
}

// Forbidding reheating keeps only the histories whose temperatures fall with
// time: births and deaths must weigh the narrower range a new point's
// temperature is drawn from.
TEST_P(PriorOnlyRun, SingleBoxWithoutReheatingComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StartRun(kSingleBoxNoReheating));
    ASSERT_EQ(NoReheat, 1);
    std::vector<double> counts = OrderedHistoryCountProbabilities(5);
    ExpectPrior(RunChains(counts), counts);
}

INSTANTIATE_TEST_SUITE_P(ProposalPolicies, PriorOnlyRun, ::testing::Values(Policy::Reject, Policy::Resample),
                         PolicyName);

}  // namespace
