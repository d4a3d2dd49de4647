// The normal sampler must sample the posterior the data give, not only the
// prior. With a single grain the chain holds one component (a second could
// not be told apart), and the posterior of its mean, its precision and the
// error scale, with the true age and the hyper-parameter beta integrated
// out, is a density on two or three numbers that a grid integrates:
//   mean      N(xi, 1/kappa) confined to [max(lo, 0), hi]
//   precision Gamma(2, beta), beta ~ Gamma(g, h): u = lambda / (lambda + h)
//             is Beta(2, g)
//   scale     uniform between its bounds when sampled
//   grain     observed age ~ N(mean, 1/lambda + scale^2 / error precision)
// Every move that changes them (means, precisions, error scale, true ages)
// is then checked against it with informative data, which a data-free check
// cannot do: a wrong likelihood term or proposal density in a ratio shifts
// these posterior moments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "planted_mixtures.h"

namespace {

struct Moments {
    double spread2 = 0.0;    // E[(mean - observed age)^2]
    double low_lambda = 0.0; // P(lambda < h)
    double scale = 0.0;      // E[(error scale - middle of its bounds)^2]
};

double log_normal(double v, double mean, double variance)
{
    const double d = v - mean;
    return -0.5 * std::log(variance) - 0.5 * d * d / variance;
}

// The error scale's distance from the middle of its bounds: a proposal that
// leaves the bounds and draws again is denser in the middle, which this
// shows and the mean (by symmetry) does not.
double scale_term(double a)
{
    const double d = a - 0.5 * (nr.alpha_min + nr.alpha_max);
    return d * d;
}

// The posterior moments on a grid, in the chain's rescaled units. The
// substitution u = 1 - t^5 turns Beta(2, g)'s pole at u = 1 into a smooth
// integrand.
Moments grid_moments(void)
{
    const int nm = 600, nt = 600, na = UPALPHA == 1 ? 60 : 1;
    const double lo = std::max(nr.m3, 0.0), hi = nr.m2, x0 = nr.x[0];
    Moments m;
    double total = 0.0;
    for (int ia = 0; ia < na; ia++) {
        const double a = UPALPHA == 1 ? nr.alpha_min + (ia + 0.5) * (nr.alpha_max - nr.alpha_min) / na : nr.alpha_curr;
        const double error_variance = a * a / nr.epsilon[0];
        for (int it = 0; it < nt; it++) {
            const double t = (it + 0.5) / nt;
            const double u = 1.0 - std::pow(t, 5.0);
            const double lambda = nr.h * u / (1.0 - u);
            const double log_u_weight = std::log(5.0 * u) + (5.0 * nr.g - 1.0) * std::log(t);
            for (int im = 0; im < nm; im++) {
                const double mu = lo + (im + 0.5) * (hi - lo) / nm;
                const double w = std::exp(log_u_weight + log_normal(mu, nr.xi, 1.0 / nr.kappa)
                                          + log_normal(x0, mu, 1.0 / lambda + error_variance));
                total += w;
                m.spread2 += w * (mu - x0) * (mu - x0);
                m.low_lambda += w * (lambda < nr.h ? 1.0 : 0.0);
                m.scale += w * scale_term(a);
            }
        }
    }
    m.spread2 /= total;
    m.low_lambda /= total;
    m.scale /= total;
    return m;
}

struct Tally {
    std::vector<Moments> batches;
    std::vector<long> counts;
};

// Steps the chain and returns the moments of each batch after the burn-in.
Tally chain_moments(long burn_in, long per_batch, int batches)
{
    Tally t{std::vector<Moments>(batches), std::vector<long>(batches, 0)};
    for (long i = 0; i < burn_in + per_batch * batches; i++) {
        n = static_cast<int>(i);
        NormIteration();
        if (i < burn_in)
            continue;
        const int b = static_cast<int>((i - burn_in) / per_batch);
        const double d = nr.mu[0] - nr.x[0];
        t.batches[b].spread2 += d * d;
        t.batches[b].low_lambda += nr.lambda[0] < nr.h ? 1.0 : 0.0;
        t.batches[b].scale += scale_term(nr.alpha_curr);
        t.counts[b]++;
    }
    return t;
}

// |chain - grid| in standard errors of the batch means.
double z_score(const Tally& t, double Moments::*field, double expected)
{
    const int m = static_cast<int>(t.batches.size());
    std::vector<double> v(m);
    double mean = 0.0;
    for (int b = 0; b < m; b++) {
        v[b] = t.batches[b].*field / t.counts[b];
        mean += v[b] / m;
    }
    double var = 0.0;
    for (double x : v)
        var += (x - mean) * (x - mean) / (m - 1);
    const double se = std::sqrt(var / m);
    std::printf("  chain %.6g +- %.2g, grid %.6g\n", mean, se, expected);
    return se > 0.0 ? std::fabs(mean - expected) / se : (mean == expected ? 0.0 : HUGE_VAL);
}

struct OneGrainCase {
    const char* name;
    std::string scale_lines; // error-scale field and, when sampled, its bounds and proposal
};

TEST(NormalPosterior, OneGrainChainMatchesThePosteriorIntegratedOnAGrid)
{
    const OneGrainCase cases[] = {
        {"error scale fixed at 1", "1\n"},
        {"error scale sampled between 0.5 and 2", "-1\n0.5 2\n0.3 0\n"},
    };
    const long burn_in = 20000, per_batch = 40000;
    const int batches = 40;
    for (const OneGrainCase& c : cases) {
        load_grains({{100.0, 10.0}});
        PlantedRunDir dir("one_grain");
        // Thinning past the end keeps no sample: the state is read directly.
        const std::string params = "BAYESNORM\n/data/one.txt\n" + c.scale_lines +
                                   "0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n" + std::to_string(burn_in) + " " +
                                   std::to_string(per_batch * batches) + " 100000000\n";
        ASSERT_TRUE(dir.set_up_normal_chain(params, 4357)) << c.name;
        const Moments expected = grid_moments();
        const Tally t = chain_moments(burn_in, per_batch, batches);
        EXPECT_LT(z_score(t, &Moments::spread2, expected.spread2), 4.0) << c.name << ": E[(mean - age)^2]";
        EXPECT_LT(z_score(t, &Moments::low_lambda, expected.low_lambda), 4.0) << c.name << ": P(lambda < h)";
        if (UPALPHA == 1) {
            EXPECT_LT(z_score(t, &Moments::scale, expected.scale), 4.0) << c.name << ": E[(scale - middle)^2]";
        }
        nr.compden.clear();
        nr.compdenpr.clear();
    }
}

} // namespace
