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
// histories are then tested with Pearson's chi-square at the 0.1 % level,
// against the prior's own probabilities where they are known and otherwise
// against many more histories drawn from the prior directly. Every draw
// comes from fixed seeds, so a run repeats exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data_free_run.h"
#include "temp_dir.h"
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

// A prior of two free boxes with a rate limit: 100-140 Ma at 50-150 C and
// 10-70 Ma at 20-100 C, so the prior's box is 10-140 Ma and 20-150 C;
// present day 5-15 C.
std::string TwoBoxPrior()
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/run/two_box_MTdata.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One box, 20-100 Ma and 50-150 C, with a rate limit no history reaches;
// present day 5-15 C, colder than every point of the box.
const char* kSingleBox = "2\n60 40 100 50 1e9 0 0\n10 5\n";
const char* kSingleBoxNoReheating = "2\n60 40 100 50 1e9 1 0\n10 5\n";

// A rate limit no history of these priors reaches. The two-box prior's own
// 10 C/Ma makes most long histories impossible: its prior is then uniform
// over the possible histories only, and it is checked against direct draws.
const double kUnreachedRate = 1.0e9;

// Free-point counts of the two-box prior with its rate limit: 1 to 9 and
// 10 or more, which together hold a few per cent of its histories.
const int kRateLimitedCountBins = 10;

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

// Chi-square of two histograms of one distribution (bins empty in both
// left out), as an upper-tail probability.
double TwoSampleChiSquarePValue(const std::vector<long>& a, const std::vector<long>& b)
{
    double na = 0.0, nb = 0.0;
    for (size_t i = 0; i < a.size(); i++) {
        na += a[i];
        nb += b[i];
    }
    double ka = std::sqrt(nb / na), kb = std::sqrt(na / nb);
    double chi2 = 0.0;
    int bins = 0;
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] + b[i] == 0) continue;
        double d = ka * a[i] - kb * b[i];
        chi2 += d * d / (double)(a[i] + b[i]);
        bins++;
    }
    return gammq(0.5 * (bins - 1), 0.5 * chi2);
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
    void StartRun(const std::string& prior, bool liftRateLimit = true)
    {
        std::ofstream(dir.path("MTdata.txt")) << prior;
        ResetRunState(10.0f, 10.0f);
        DecodeRunModes(1 << 28, 1 << 28, 1000);
        RERUN = 0;
        ASSERT_EQ(ReadPriorAndBounds(), 0) << PriorFileMessage;
        SetStartingHistory();
        StartPresentDayOffsetAndNFIX();
        if (liftRateLimit) MaxdTdt = std::max(MaxdTdt, kUnreachedRate);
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

    // Whether the history keeps the prior's rules: the rate limit between
    // neighbours and, when reheating is forbidden, no point warmer than an older one.
    bool HistoryKeepsRules()
    {
        for (int k = 0; k < N; k++) {
            if (std::fabs(temp[k] - temp[k + 1]) > MaxdTdt * (timee[k] - timee[k + 1])) return false;
            if (NoReheat && temp[k + 1] > temp[k]) return false;
        }
        return true;
    }

    // A history drawn from a prior that leaves out the histories breaking its
    // rules: drawn as if every history were possible, and drawn again until
    // it keeps the rules.
    void StartFromRuledPrior()
    {
        do
            StartFromPrior(1 + (int)(Uniform(0.0, 1.0) * MOVE_MAX_LAST_POINT));
        while (!HistoryKeepsRules());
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

    // Histograms of histories: free points (the last bin gathers the
    // larger counts), their times and temperatures, the present day.
    std::vector<Histogram> EmptyHistograms(int countBins)
    {
        return {Histogram(0.5, countBins + 0.5, countBins), Histogram(ptimemin, ptimemax, 13),
                Histogram(ptempmin, ptempmax, 10), Histogram(ptempminpresent, ptempmaxpresent, 10)};
    }

    void AddHistory(std::vector<Histogram>& found)
    {
        OrderHistoryPoints();
        found[0].Add(std::min(N, (int)found[0].counts.size()));
        for (int k = 0; k < N; k++) {
            found[1].Add(timee[k]);
            found[2].Add(temp[k]);
        }
        found[3].Add(temp[N]);
    }

    // The last histories of chains started by `start`.
    std::vector<Histogram> RunChains(const std::function<void()>& start, int countBins)
    {
        std::vector<Histogram> found = EmptyHistograms(countBins);
        for (int c = 0; c < kChains; c++) {
            start();
            for (int s = 0; s < kSteps; s++)
                Iterate();
            AddHistory(found);
        }
        return found;
    }

    // Histories drawn by `start` alone.
    std::vector<Histogram> DrawHistories(const std::function<void()>& start, int countBins, int histories)
    {
        std::vector<Histogram> found = EmptyHistograms(countBins);
        for (int c = 0; c < histories; c++) {
            start();
            AddHistory(found);
        }
        return found;
    }

    // Each histogram of `found` against the prior: the free-point counts
    // against their probabilities and the rest uniform, or every one against
    // the same histogram of the reference histories.
    void ExpectPrior(const std::vector<Histogram>& found, const std::vector<double>& countProbabilities,
                     const std::vector<Histogram>* reference = nullptr)
    {
        const char* what[] = {"free points from 1", "times from", "temperatures from", "present day from"};
        for (size_t h = 0; h < found.size(); h++) {
            const std::vector<long>& counts = found[h].counts;
            double p = reference != nullptr ? TwoSampleChiSquarePValue(counts, (*reference)[h].counts)
                       : h == 0            ? ChiSquarePValue(counts, countProbabilities)
                                           : ChiSquarePValue(counts);
            EXPECT_GT(p, kLevel) << what[h] << " " << found[h].lo << ": " << Listing(counts)
                                 << (reference ? "against " + Listing((*reference)[h].counts) : "");
        }
    }

    std::function<void()> CountsFrom(const std::vector<double>& probabilities)
    {
        return [this, probabilities] { StartFromPrior(DrawCount(probabilities)); };
    }
};

// Every count of free points from 1 to 49 (2 to 50 points) equally likely.
std::vector<double> UniformCounts()
{
    return std::vector<double>(MOVE_MAX_LAST_POINT, 1.0 / MOVE_MAX_LAST_POINT);
}

TEST_P(PriorOnlyRun, TwoBoxPriorComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StartRun(TwoBoxPrior()));
    ASSERT_FLOAT_EQ(ptimemin, 10.0f);
    ASSERT_FLOAT_EQ(ptimemax, 140.0f);
    ASSERT_FLOAT_EQ(ptempmin, 20.0f);
    ASSERT_FLOAT_EQ(ptempmax, 150.0f);
    ExpectPrior(RunChains(CountsFrom(UniformCounts()), MOVE_MAX_LAST_POINT), UniformCounts());
}

// The two-box prior with its rate limit of 10 C/Ma: the chains must
// find the histories that keep it as often as direct draws do.
TEST_P(PriorOnlyRun, TwoBoxPriorWithItsRateLimitComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StartRun(TwoBoxPrior(), false));
    ASSERT_DOUBLE_EQ(MaxdTdt, 10.0);
    auto start = [this] { StartFromRuledPrior(); };
    std::vector<Histogram> reference = DrawHistories(start, kRateLimitedCountBins, 10 * kChains);
    ExpectPrior(RunChains(start, kRateLimitedCountBins), {}, &reference);
}

TEST_P(PriorOnlyRun, SingleBoxComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StartRun(kSingleBox));
    ExpectPrior(RunChains(CountsFrom(UniformCounts()), MOVE_MAX_LAST_POINT), UniformCounts());
}

// Forbidding reheating keeps only the histories whose temperatures fall with
// time: births and deaths must weigh the narrower range a new point's
// temperature is drawn from.
TEST_P(PriorOnlyRun, SingleBoxWithoutReheatingComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StartRun(kSingleBoxNoReheating));
    ASSERT_EQ(NoReheat, 1);
    std::vector<double> counts = OrderedHistoryCountProbabilities(5);
    ExpectPrior(RunChains(CountsFrom(counts), (int)counts.size()), counts);
}

INSTANTIATE_TEST_SUITE_P(ProposalPolicies, PriorOnlyRun, ::testing::Values(Policy::Reject, Policy::Resample),
                         PolicyName);

}  // namespace
