// When the data say nothing, a sampler must give back its prior. Every
// grain's error is widened after the set-up until the observation likelihood
// is flat over the whole range the prior allows (a parameter file cannot say
// this: the set-up rescales the ages by their errors), and the chain's P(k)
// and the marginals of a component's mean, spread, weight and (skew-t) type
// are compared with the prior the set-up builds:
//   k uniform on 1..KM; a mean N(xi, 1/kappa) confined to the data's
//   two-sigma range [max(lo, 0), hi]; weights Dirichlet(1), so a weight of k
//   components is Beta(1, k - 1); a precision p (normal lambda, skew-t
//   lambda^2) Gamma(2, beta) with beta ~ Gamma(0.2, h), so p / (p + h)
//   is Beta(2, 0.2); with bounded spreads a normal sd uniform between the
//   bounds and a skew-t scale logit-normal between them; the three skew types
//   equally likely.
//
// The chains are long and strongly autocorrelated (the latent ages hold the
// components they sit in), so a plain chi-square on the draws would
// overstate the evidence. The draws are cut into batches much longer than the
// autocorrelation; the batch frequencies give the covariance of the overall
// frequencies, and Hotelling's T^2 of the deviations from the prior (the
// chi-square test with that covariance) is judged at the 0.1 % level.
// Every state after the burn-in is counted: the batches take the correlation
// of neighbouring states into account, and states ten iterations apart are
// far from independent yet far from the same (counting every tenth one, a
// chain needed about three times the length for the same standard errors
// where its states mix fastest).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mix_random.h"
#include "normal_state.h"
#include "skew_state.h"

namespace fs = std::filesystem;

namespace {

// --- Statistics -------------------------------------------------------------

double normal_cdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Regularised incomplete beta I_x(a, b) by its continued fraction.
double incomplete_beta(double x, double a, double b)
{
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    if (x > (a + 1.0) / (a + b + 2.0))
        return 1.0 - incomplete_beta(1.0 - x, b, a);
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) +
                                  b * std::log(1.0 - x)) / a;
    double c = 1.0, d = 1.0 - (a + b) * x / (a + 1.0);
    d = 1.0 / d;
    double f = d;
    for (int m = 1; m < 300; m++) {
        for (int odd = 0; odd < 2; odd++) {
            const double num = odd == 0 ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                                        : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
            d = 1.0 / (1.0 + num * d);
            c = 1.0 + num / c;
            f *= c * d;
        }
        if (std::fabs(c * d - 1.0) < 1e-14)
            break;
    }
    return front * f;
}

// Upper 0.1 % point of the F(d1, d2) distribution.
double f_critical_0_001(int d1, int d2)
{
    auto cdf = [&](double x) { return incomplete_beta(d1 * x / (d1 * x + d2), 0.5 * d1, 0.5 * d2); };
    double lo = 0.0, hi = 1000.0;
    for (int i = 0; i < 200; i++) {
        const double mid = 0.5 * (lo + hi);
        (cdf(mid) < 0.999 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// Solves a x = b in place (a is d x d, symmetric positive definite).
std::vector<double> solve(std::vector<double> a, std::vector<double> b, int d)
{
    for (int c = 0; c < d; c++) {
        int p = c;
        for (int r = c + 1; r < d; r++)
            if (std::fabs(a[r * d + c]) > std::fabs(a[p * d + c]))
                p = r;
        for (int j = 0; j < d; j++)
            std::swap(a[c * d + j], a[p * d + j]);
        std::swap(b[c], b[p]);
        for (int r = c + 1; r < d; r++) {
            const double f = a[r * d + c] / a[c * d + c];
            for (int j = c; j < d; j++)
                a[r * d + j] -= f * a[c * d + j];
            b[r] -= f * b[c];
        }
    }
    for (int c = d - 1; c >= 0; c--) {
        for (int j = c + 1; j < d; j++)
            b[c] -= a[c * d + j] * b[j];
        b[c] /= a[c * d + c];
    }
    return b;
}

// Category counts of one quantity, kept per batch of the chain.
class BatchedCounts {
public:
    BatchedCounts(std::string name, std::vector<double> expected, int batches)
        : name_(std::move(name)), expected_(std::move(expected)),
          counts_(batches, std::vector<double>(expected_.size(), 0.0))
    {
    }
    void add(int batch, int category) { counts_[batch][category] += 1.0; }
    // A value on [0, 1] that the prior makes uniform, in equal bins.
    void add_uniform(int batch, double u)
    {
        const int bins = static_cast<int>(expected_.size());
        int c = static_cast<int>(u * bins);
        add(batch, c < 0 ? 0 : (c >= bins ? bins - 1 : c));
    }

    // Hotelling's T^2 of the mean batch frequencies against the prior, as a
    // multiple of its 0.1 % critical value; below 1 passes.
    double statistic_over_critical(std::string* report) const
    {
        const int m = static_cast<int>(counts_.size());
        const int d = static_cast<int>(expected_.size()) - 1; // the last category is implied
        std::vector<std::vector<double>> freq(m, std::vector<double>(d));
        std::vector<double> mean(d, 0.0);
        for (int b = 0; b < m; b++) {
            double total = 0.0;
            for (double c : counts_[b])
                total += c;
            for (int j = 0; j < d; j++) {
                freq[b][j] = total > 0.0 ? counts_[b][j] / total : 0.0;
                mean[j] += freq[b][j] / m;
            }
        }
        std::vector<double> cov(d * d, 0.0);
        for (int b = 0; b < m; b++)
            for (int i = 0; i < d; i++)
                for (int j = 0; j < d; j++)
                    cov[i * d + j] += (freq[b][i] - mean[i]) * (freq[b][j] - mean[j]) / (m - 1);
        std::vector<double> dev(d);
        bool fixed_off_prior = false;
        for (int j = 0; j < d; j++) {
            dev[j] = mean[j] - expected_[j];
            // The same frequency in every batch, and not the prior's: a
            // chain that never leaves one state (T^2 is then not a number).
            fixed_off_prior = fixed_off_prior || (cov[j * d + j] == 0.0 && dev[j] != 0.0);
        }
        const std::vector<double> w = solve(cov, dev, d);
        double t2 = 0.0;
        for (int j = 0; j < d; j++)
            t2 += m * dev[j] * w[j];
        const double critical = static_cast<double>(m - 1) * d / (m - d) * f_critical_0_001(d, m - d);
        char line[256];
        std::string freqs;
        for (int j = 0; j < d; j++) {
            std::snprintf(line, sizeof line, " %.4f(%.4f)", mean[j], expected_[j]);
            freqs += line;
        }
        std::snprintf(line, sizeof line, "%s: T2 = %.2f, critical %.2f;", name_.c_str(), t2, critical);
        *report += line + freqs + "\n";
        // T^2 of a positive definite covariance is never negative: a negative
        // or infinite one comes from batches that all fall in the same
        // categories, a chain stuck far from its prior. (Two weights that sum
        // to 1 give a singular covariance too, and T^2 is then not a number.)
        if (t2 < 0.0 || std::isinf(t2) || fixed_off_prior)
            return std::numeric_limits<double>::infinity();
        return t2 / critical;
    }

    // The largest deviation of a category's mean batch frequency from the
    // prior, in Monte Carlo standard errors (the batches' spread over the
    // square root of their number).
    double largest_standard_errors(std::string* report) const
    {
        const int m = static_cast<int>(counts_.size());
        double worst = 0.0;
        std::string row;
        for (size_t j = 0; j < expected_.size(); j++) {
            double sum = 0.0, sum2 = 0.0;
            for (const std::vector<double>& batch : counts_) {
                double total = 0.0;
                for (double c : batch)
                    total += c;
                const double f = total > 0.0 ? batch[j] / total : 0.0;
                sum += f;
                sum2 += f * f;
            }
            const double mean = sum / m;
            const double se = std::sqrt(std::max(0.0, (sum2 - m * mean * mean) / (m - 1)) / m);
            const double z = se > 0.0 ? std::fabs(mean - expected_[j]) / se : (mean == expected_[j] ? 0.0 : 1e300);
            worst = std::max(worst, z);
            char cell[64];
            std::snprintf(cell, sizeof cell, " %.4f(%.1f)", mean, z);
            row += cell;
        }
        char line[128];
        std::snprintf(line, sizeof line, "%s: largest %.2f standard errors;", name_.c_str(), worst);
        *report += line + row + "\n";
        return worst;
    }

private:
    std::string name_;
    std::vector<double> expected_;
    std::vector<std::vector<double>> counts_;
};

std::vector<double> equal_shares(int n) { return std::vector<double>(n, 1.0 / n); }

// --- The runs ----------------------------------------------------------------

const int kGrains = 4;       // KM = 4: k takes four values, unless a chain says
const int kBins = 5;         // bins of each marginal
const int kBatches = 40;     // batches of the chain

class RunDir {
public:
    explicit RunDir(const std::string& tag)
    {
        path_ = fs::temp_directory_path() / ("prior_" + std::to_string(::getpid()) + "_" + tag);
        fs::remove_all(path_);
        fs::create_directories(path_);
        dir_ = path_.string() + "/";
        chars_.assign(dir_.begin(), dir_.end());
        chars_.push_back('\0');
    }
    ~RunDir() { fs::remove_all(path_); }
    std::string file(const char* name) const { return dir_ + name; }
    int length() const { return static_cast<int>(dir_.size()); }
    char* chars() { return chars_.data(); }
    void write(const char* name, const std::string& text) const { std::ofstream(file(name)) << text; }

private:
    fs::path path_;
    std::string dir_;
    std::vector<char> chars_;
};

void load_uninformative_grains(int grains)
{
    std::free(xx);
    std::free(err);
    R1 = grains;
    xx = static_cast<double*>(std::calloc(R1 + 1, sizeof(double)));
    err = static_cast<double*>(std::calloc(R1 + 1, sizeof(double)));
    for (int i = 0; i < R1; i++) {
        xx[i] = 40.0 + 20.0 * i;
        err[i] = 10.0;
    }
}

void fresh_streams(void)
{
    mti = 625;
    iset = 0;
    gset = 0.0f;
    std::srand(1);
}

// Precision of an observation whose error dwarfs the prior's range and the
// reach of the true ages: a skew-t component whose shapes lie near their
// lower bound has tails so heavy that its ages go out a million age ranges
// and more, where an error of a million would no longer be flat and would
// favour the states whose ages stay together (one component) over the rest.
const double kFlatPrecision = 1e-40;
// Ages drawn from the mixture itself at every sweep reach further still:
// beyond 1e100 in a few per cent of the draws from the heaviest tails, where
// a precision of 1e-200 already weighs an age down and so favours tight
// scales (their top fifth held 0.21 instead of 0.20). At 1e-300 the
// observation stays flat out to ages of 1e146.
const double kFlatterPrecision = 1e-300;

// The marginals of one run, filled batch by batch.
struct PriorTallies {
    // k is uniform on 1..KM, and KM is the number of grains.
    explicit PriorTallies(int grains) : k("P(k)", equal_shares(grains), kBatches) {}
    BatchedCounts k;
    BatchedCounts mean{"mean", equal_shares(kBins), kBatches};
    BatchedCounts spread{"spread", equal_shares(kBins), kBatches};
    BatchedCounts weight{"weight", equal_shares(kBins), kBatches};
    BatchedCounts type{"type", equal_shares(3), kBatches};
    // The weight of the last component alone: the prior holds for every
    // component in its place, not only for the set of them.
    BatchedCounts last_weight{"last weight", equal_shares(kBins), kBatches};
    bool last_weight_tallied = false;

    double worst(bool with_types, std::string* report, bool with_weights = true) const
    {
        double w = 0.0;
        for (const BatchedCounts* c : {&k, &mean, &spread, &weight, &type, &last_weight}) {
            if ((c == &type && !with_types) || ((c == &weight || c == &last_weight) && !with_weights) ||
                (c == &last_weight && !last_weight_tallied))
                continue;
            w = std::max(w, c->statistic_over_critical(report));
        }
        return w;
    }
};

// CDF of the prior of a mean: N(xi, 1/kappa) confined to [max(lo, 0), hi].
double mean_prior_cdf(double m, double xi, double kappa, double lo, double hi)
{
    const double s = std::sqrt(kappa);
    const double a = normal_cdf((std::max(lo, 0.0) - xi) * s), b = normal_cdf((hi - xi) * s);
    return (normal_cdf((m - xi) * s) - a) / (b - a);
}

// CDF of lambda under Gamma(2, beta) with beta ~ Gamma(g, h):
// lambda / (lambda + h) is Beta(2, g).
double hierarchical_gamma_cdf(double lambda, double g, double h)
{
    const double q = h / (lambda + h);
    return 1.0 - (g + 1.0) * std::pow(q, g) + g * std::pow(q, g + 1.0);
}

// Weight of one of k components under Dirichlet(1): Beta(1, k - 1).
double weight_prior_cdf(double w, int k) { return 1.0 - std::pow(1.0 - w, k - 1); }

struct Chain {
    long iterations;             // after a burn-in of one batch
    double sigma_min, sigma_max; // Ma; equal: spreads not bounded
    bool latent_ages;            // false: no grain enters the likelihood at all
    int grains = kGrains;
    bool exact_ages = false;     // skew-t: also redraw every age from the mixture each iteration
    bool births_and_deaths = true; // skew-t: false leaves k to the hand-over alone
};

// Makes the data say nothing. With latent ages, every grain's error is
// widened until its observation likelihood is flat; without, the chain runs
// on no grains (the likelihood is identically 0), which leaves out the
// true-age update and lets the parameter moves mix freely.
void silence_the_data(const Chain& c, double* epsilon)
{
    for (int i = 0; i < R; i++)
        epsilon[i] = c.exact_ages ? kFlatterPrecision : kFlatPrecision;
    if (!c.latent_ages)
        R = 0;
}

std::string bounds_lines(const Chain& c)
{
    if (c.sigma_min == c.sigma_max)
        return "0\n0\n";
    return "1\n" + std::to_string(c.sigma_min) + " " + std::to_string(c.sigma_max) + "\n";
}

// Burn-in of one batch, in which the proposal scales tune themselves, then
// the rest of the chain with the scales fixed; the thinning keeps no sample,
// so nothing goes to the files (the tallies read the state directly).
std::string run_lengths(const Chain& c)
{
    const long batch = c.iterations / (kBatches + 1);
    return std::to_string(batch) + " " + std::to_string(c.iterations - batch) + " " + std::to_string(c.iterations + 1) + "\n";
}

// Runs the chain, calling record(batch) at every iteration after the burn-in.
void run_batches(const Chain& c, const std::function<void(long)>& iterate, const std::function<void(int)>& record)
{
    const long batch = c.iterations / (kBatches + 1);
    for (long i = 0; i < batch * (kBatches + 1); i++) {
        iterate(i);
        if (i >= batch)
            record(static_cast<int>(i / batch) - 1);
    }
}

PriorTallies normal_prior_run(const Chain& c)
{
    load_uninformative_grains(c.grains);
    fresh_streams();
    fDialog = nullptr;
    RunDir dir("normal");
    // Wide proposals: only the stationary distribution is under test.
    dir.write("normprevious.txt", "BAYESNORM\n/data/none.txt\n1\n" + bounds_lines(c) +
                                      "0.3 0\n1.0 0\n1.0 0\n0.3 0\n0.05 0\n" + run_lengths(c));
    const std::string param = dir.file("normprevious.txt");
    EXPECT_EQ(NormCheckInputs(param.c_str()), 0);
    NormSetUp(0, param.c_str(), dir.length(), dir.chars());
    NormCloseFiles(); // the chain is under test, not its files
    silence_the_data(c, nr.epsilon.data());

    PriorTallies t(c.grains);
    run_batches(
        c,
        [](long i) {
            n = static_cast<int>(i);
            NormIteration();
        },
        [&](int b) {
            const int k = nr.k;
            t.k.add(b, k - 1);
            for (int j = 0; j < k; j++) {
                t.mean.add_uniform(b, mean_prior_cdf(nr.mu[j], nr.xi, nr.kappa, nr.m3, nr.m2));
                if (SIGMA_BOUND == 1)
                    t.spread.add_uniform(b, (1.0 / std::sqrt(nr.lambda[j]) - nr.sigma_min) /
                                                (nr.sigma_max - nr.sigma_min));
                else
                    t.spread.add_uniform(b, hierarchical_gamma_cdf(nr.lambda[j], nr.g, nr.h));
                if (k > 1)
                    t.weight.add_uniform(b, weight_prior_cdf(nr.pi[j], k));
            }
        });
    R = c.grains;
    nr.compden.clear();
    nr.compdenpr.clear();
    return t;
}

// Proposes every true age afresh from the current mixture, independently of
// where it is; the mixture is the ages' prior, so the Metropolis-Hastings
// ratio is that of the observation alone. With the ages at their exact
// conditional each iteration, the scales travel their whole prior in a few
// iterations, tails and tightest scales included, which the chain's own
// local age steps take millions of iterations to reach.
void redraw_ages_from_the_mixture(SkewRun& s)
{
    SkewComponent comps[MIX_MAX_COMPONENTS];
    SkewComponents(comps, s.mu, s.lambda, s.nu1, s.nu2, s.k);
    for (int i = 0; i < R; i++) {
        const double u = genrand();
        int j = 0;
        double cum = s.pi[0];
        while (j < s.k - 1 && u >= cum)
            cum += s.pi[++j];
        double t = 0.0;
        if (!skt_standard_deviate(s.nu1[j], s.nu2[j], &t))
            continue;
        const double y = s.mu[j] + t / s.lambda[j];
        const double r = norma1(s.x[i], y, s.epsilon[i]) - norma1(s.x[i], s.y[i], s.epsilon[i]);
        if (!std::isfinite(y) || !(r > std::log(genrand())))
            continue;
        s.y[i] = y;
        SkewDensityRow(s.compden[i], y, comps, s.k);
    }
}

// The skew dialog's weights as it writes them: negative, symmetrical,
// positive skew.
const char* const kEqualTypeWeights = "33.33 33.33 33.33";

PriorTallies skew_prior_run(const Chain& c, int iprop, const char* type_weights = kEqualTypeWeights,
                            const std::vector<double>& type_shares = equal_shares(3))
{
    load_uninformative_grains(c.grains);
    fresh_streams();
    fDialog = nullptr;
    RunDir dir("skew");
    dir.write("skewprevious.txt", "BAYESSKEW\n/data/none.txt\n1\n" + std::to_string(iprop) + "\n" +
                                      (iprop == 1 ? "4.5 0\n" : "") + type_weights + "\n1\n" + bounds_lines(c) +
                                      "0.3 0\n1.0 0\n1.0 0\n0.5 0\n0.3 0\n0.05 0\n" + run_lengths(c));
    const std::string param = dir.file("skewprevious.txt");
    EXPECT_EQ(SkewSetUp(0, param.c_str(), dir.length(), dir.chars()), SKEW_RUN_COMPLETED);
    SkewRun& s = skw;
    silence_the_data(c, s.epsilon);
    if (R == 0)
        s.like[0] = 0.0;
    s.births_and_deaths = c.births_and_deaths;

    PriorTallies t(c.grains);
    t.type = BatchedCounts("type", type_shares, kBatches);
    t.last_weight_tallied = true;
    run_batches(c,
                [&](long i) {
                    SkewIterate(static_cast<int>(i));
                    if (c.exact_ages)
                        redraw_ages_from_the_mixture(s);
                },
                [&](int b) {
                    const int k = s.k;
                    t.k.add(b, k - 1);
                    if (k > 1)
                        t.last_weight.add_uniform(b, weight_prior_cdf(s.pi[k - 1], k));
                    for (int j = 0; j < k; j++) {
                        t.mean.add_uniform(b, mean_prior_cdf(s.mu[j], s.xi, s.kappa, s.m1, s.m2));
                        if (SIGMA_BOUND == 1) {
                            const double sc = 1.0 / s.lambda[j];
                            t.spread.add_uniform(b, normal_cdf(std::log((sc - s.sigma_min) / (s.sigma_max - sc))));
                        } else {
                            t.spread.add_uniform(b, hierarchical_gamma_cdf(s.lambda[j] * s.lambda[j], s.g, s.h));
                        }
                        if (k > 1)
                            t.weight.add_uniform(b, weight_prior_cdf(s.pi[j], k));
                        t.type.add(b, s.indic[j] == 1 ? 0 : (s.nu1[j] > s.nu2[j] ? 1 : 2));
                    }
                });
    R = c.grains;
    SkewRelease();
    return t;
}

// The ages 40..100 Ma widened by two 10 Ma errors span 20..120 Ma.
const double kBoundLow = 6.0, kBoundHigh = 60.0;

struct RunCase {
    const char* name;
    bool skew;
    int iprop;
    Chain chain;
};

// What a case is judged on: every marginal (a skew-t chain's types too, or
// without them), or every P(k) within three Monte Carlo standard errors of 1/KM.
enum class Judged { Marginals, MarginalsWithoutTypes, PriorOfK };

struct PriorCase {
    RunCase run;
    Judged judged;
};

std::ostream& operator<<(std::ostream& out, const PriorCase& c) { return out << c.run.name; }

// A case's name as a test name: its letters and digits, the rest as '_'.
std::string case_name(const ::testing::TestParamInfo<PriorCase>& info)
{
    std::string name;
    for (const char* p = info.param.run.name; *p != '\0'; p++) {
        const bool kept = std::isalnum(static_cast<unsigned char>(*p)) != 0;
        if (kept || (!name.empty() && name.back() != '_'))
            name += kept ? *p : '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// Each chain is a test of its own, so that each keeps well within its time
// and any of them can run alone: every chain starts its streams afresh.
class PriorRecovery : public ::testing::TestWithParam<PriorCase> {};

TEST_P(PriorRecovery, ChainKeepsThePrior)
{
    const PriorCase& c = GetParam();
    std::string report = std::string(c.run.name) + "\n";
    const PriorTallies t = c.run.skew ? skew_prior_run(c.run.chain, c.run.iprop) : normal_prior_run(c.run.chain);
    if (c.judged == Judged::PriorOfK)
        EXPECT_LT(t.k.largest_standard_errors(&report), 3.0) << report;
    else
        EXPECT_LT(t.worst(c.run.skew && c.judged == Judged::Marginals, &report), 1.0) << report;
    std::printf("%s", report.c_str());
}

// Without grains the chain mixes in seconds, so every prior is checked with
// its types; with latent ages the ages hold the components they sit in, and
// the skew-t types, whose heaviest tails the ages cannot follow, take far
// longer than this check can wait: there the types are left out.
const PriorCase kNoGrainInTheLikelihood[] = {
    {{"normal, hierarchical precisions", false, 0, {2000000, 0.0, 0.0, false}}, Judged::Marginals},
    {{"normal, bounded spreads", false, 0, {1000000, kBoundLow, kBoundHigh, false}}, Judged::Marginals},
    {{"skew-t, uniform shapes, hierarchical scales", true, 1, {2000000, 0.0, 0.0, false}}, Judged::Marginals},
    {{"skew-t, gamma shapes, bounded scales", true, 2, {2000000, kBoundLow, kBoundHigh, false}}, Judged::Marginals},
};
INSTANTIATE_TEST_SUITE_P(EveryMoveWhenNoGrainEntersTheLikelihood, PriorRecovery,
                         ::testing::ValuesIn(kNoGrainInTheLikelihood), case_name);

// With the ages drawn exactly, the scales of the gamma prior reach their
// tightest values within a few thousand iterations; there the ages, held as
// doubles, once sat on their component's location and the scale ran off to
// 1e-140. A tight component holding grains cannot die, while a newcomer is
// mostly light: births that always put the newcomer last made the last
// component the lightest, and the weights as a whole lost about 0.5 % of
// their smallest fifth.
const PriorCase kLatentAgesUnderFlatErrors[] = {
    {{"normal, hierarchical precisions", false, 0, {4000000, 0.0, 0.0, true}}, Judged::MarginalsWithoutTypes},
    {{"normal, bounded spreads", false, 0, {2000000, kBoundLow, kBoundHigh, true}}, Judged::MarginalsWithoutTypes},
    // Its states mix within a few iterations: counted every one, 1.2 million
    // iterations give every marginal the standard errors that 3 million gave
    // counted every tenth.
    {{"skew-t, uniform shapes, bounded scales", true, 1, {1200000, kBoundLow, kBoundHigh, true}},
     Judged::MarginalsWithoutTypes},
    {{"skew-t, uniform shapes, hierarchical scales, ages drawn exactly", true, 1,
      {2000000, 0.0, 0.0, true, kGrains, true}},
     Judged::MarginalsWithoutTypes},
};
INSTANTIATE_TEST_SUITE_P(LatentAgesUnderFlatErrors, PriorRecovery, ::testing::ValuesIn(kLatentAgesUnderFlatErrors),
                         case_name);

// The number of components over the ranges a small data set allows, k up to
// 2 (where a birth and a death are each certain at one end), 10 and 20, with
// the settings a user starts from (hierarchical spreads, and for the skew-t
// the prior less favourable to skew), with and without latent ages: every
// P(k) within three Monte Carlo standard errors of 1/KM. With latent ages a
// grain far out in a tight component's tail once counted a fixed floor
// instead of its density, which let the ages wander off and pulled k and the
// scales towards collapse.
const long kLength = 300000;
// The skew-t rows without ages are cheap, and with ten or twenty values each
// judged at three standard errors a chain of kLength fails by chance on some
// seeds (one value at 3.02 here, 1.76 at five times the length).
const long kCheapLength = 5 * kLength;

const PriorCase kNumberOfComponents[] = {
    {{"normal, 2 grains, no ages", false, 0, {kLength, 0.0, 0.0, false, 2}}, Judged::PriorOfK},
    {{"normal, 10 grains, no ages", false, 0, {kLength, 0.0, 0.0, false, 10}}, Judged::PriorOfK},
    {{"normal, 20 grains, no ages", false, 0, {kLength, 0.0, 0.0, false, 20}}, Judged::PriorOfK},
    {{"normal, 10 grains, latent ages", false, 0, {kLength, 0.0, 0.0, true, 10}}, Judged::PriorOfK},
    {{"normal, 20 grains, latent ages", false, 0, {kLength, 0.0, 0.0, true, 20}}, Judged::PriorOfK},
    {{"skew-t, 2 grains, no ages", true, 1, {kLength, 0.0, 0.0, false, 2}}, Judged::PriorOfK},
    {{"skew-t, 10 grains, no ages", true, 1, {kCheapLength, 0.0, 0.0, false, 10}}, Judged::PriorOfK},
    {{"skew-t, 20 grains, no ages", true, 1, {kCheapLength, 0.0, 0.0, false, 20}}, Judged::PriorOfK},
    {{"skew-t, 10 grains, latent ages", true, 1, {kLength, 0.0, 0.0, true, 10}}, Judged::PriorOfK},
    {{"skew-t, 20 grains, latent ages", true, 1, {kLength, 0.0, 0.0, true, 20}}, Judged::PriorOfK},
};
INSTANTIATE_TEST_SUITE_P(NumberOfComponentsAtTwoTenAndTwentyGrains, PriorRecovery,
                         ::testing::ValuesIn(kNumberOfComponents), case_name);

// With births and deaths switched off, k moves only by a component dying
// into its neighbour, grains and all, and by its reverse; the pair on its
// own must keep every prior: that of k, of the weights (the last one's
// included), of the locations, which it places next to each other, of the
// scales it draws and of the types. Without ages every term of its ratio
// but the grains' is weighed, with flat-error ages the grains' too (their
// weights and which component each goes to). Where the errors are flat an
// age's new place does not matter, since every sweep draws the ages afresh:
// that the map of an age to the same quantile of the other component leaves
// the densities out of the ratio is checked on the map itself.
Chain hand_over_alone(Chain c)
{
    c.births_and_deaths = false;
    return c;
}

const PriorCase kHandOverAlone[] = {
    {{"skew-t, hand-over alone, no ages, hierarchical scales", true, 1,
      hand_over_alone({1000000, 0.0, 0.0, false})},
     Judged::Marginals},
    {{"skew-t, hand-over alone, no ages, gamma shapes, bounded scales", true, 2,
      hand_over_alone({1000000, kBoundLow, kBoundHigh, false})},
     Judged::Marginals},
    {{"skew-t, hand-over alone, ages drawn exactly", true, 1,
      hand_over_alone({2000000, 0.0, 0.0, true, kGrains, true})},
     Judged::MarginalsWithoutTypes},
};
INSTANTIATE_TEST_SUITE_P(HandOverAlone, PriorRecovery, ::testing::ValuesIn(kHandOverAlone), case_name);

// On 4 grains a long skew-t chain reaches the heavy tails (shapes near their
// lower bound), where a grain lies millions of scales out from its component.
// The density there once lost its digits and stopped falling as the scale
// shrank: after a few million iterations a scale ran off to 1e-100 and held
// P(1) near 0.35. With the scales now kept where the ages resolve them, that
// density still shows within one million iterations, every state counted:
// P(1) stands seven to nine standard errors above its prior (six where every
// tenth state was counted, seven at twice the length).
const PriorCase kLongSkewChain[] = {
    {{"skew-t, 4 grains, latent ages", true, 1, {1000000, 0.0, 0.0, true, 4}}, Judged::PriorOfK},
};
INSTANTIATE_TEST_SUITE_P(LongSkewChainWithLatentAges, PriorRecovery, ::testing::ValuesIn(kLongSkewChain), case_name);

// The weights of the skew dialog set the prior chance of each type: a
// component is symmetric, skewed with nu1 > nu2 (the heavier tail towards
// the older ages: positive skew) or with nu1 < nu2 (negative) with the
// dialog's symmetrical, positive and negative weight over their sum. The
// file holds them as the dialog writes them, negative first.
TEST(PriorRecovery, SkewTypesFollowTheDialogsWeights)
{
    struct WeightCase {
        const char* name;
        int iprop;
        Chain chain;
        const char* file_weights;      // negative, symmetrical, positive
        std::vector<double> shares;    // symmetric, nu1 > nu2, nu1 < nu2
    } cases[] = {
        {"gamma shapes, hierarchical scales", 2, {400000, 0.0, 0.0, false}, "15 60 25", {0.60, 0.25, 0.15}},
        {"uniform shapes, bounded scales", 1, {400000, kBoundLow, kBoundHigh, false}, "50 10 40", {0.10, 0.40, 0.50}},
    };
    for (const WeightCase& c : cases) {
        std::string report = std::string(c.name) + "\n";
        const PriorTallies t = skew_prior_run(c.chain, c.iprop, c.file_weights, c.shares);
        EXPECT_LT(t.type.statistic_over_critical(&report), 1.0) << report;
        std::printf("%s", report.c_str());
    }
}

} // namespace
