// The iteration of the normal-mixture chain: error scale, true ages, means,
// precisions, weights, the hyper-parameter beta and a few births or deaths,
// in a fixed sweep. Proposals are built in the run's preallocated scratch arrays.

#include <cmath>
#include <cstdlib>

#include "mix_random.h"
#include "mixture_limits.h"
#include "normal_state.h"

namespace {

const double LN2 = 0.69314718;

// Births or deaths attempted per sweep, each an ordinary birth-or-death step
// that keeps the posterior on its own. With one attempt the number of
// components mixed far more slowly than the means: P(k) from a default run
// of 10,000 kept sweeps scattered between seeds by up to 0.08. Four attempts
// roughly triple the effective sample of k and keep the scatter over seeds
// near 0.015 for about 1.3 times the run time; more attempts bring the
// scatter no lower, since what remains comes from the other moves.
const int BIRTH_DEATH_ATTEMPTS = 4;

// ln of the chance that an attempt proposes a birth from k components, and
// a death from k: a birth is certain at k = 1 and a death at k = KM, which are
// both ends at once when KM is 2.
double birth_chance_log(int k) { return k == 1 ? 0.0 : -LN2; }
double death_chance_log(int k) { return k == KM ? 0.0 : -LN2; }

// Accept when the log ratio exceeds ln u strictly; NaN rejects.
bool accept(double log_ratio)
{
    return log_ratio > std::log(genrand());
}

double log_or_floor(double s)
{
    return s > 0.0 ? std::log(s) : -10.0;
}

void copy_columns(std::vector<double>& dst, const std::vector<double>& src, int ncols)
{
    for (int i = 0; i < R; i++) {
        const double* s = src.data() + static_cast<size_t>(i) * NORM_STRIDE;
        double* d = dst.data() + static_cast<size_t>(i) * NORM_STRIDE;
        for (int j = 0; j < ncols; j++)
            d[j] = s[j];
    }
}

// Counts a burn-in proposal towards its move's scale.
void tune(ProposalTuner* t, bool accepted)
{
    if (!norm_post_burn_in())
        tuner_record(t, accepted);
}

void error_scale_update(void)
{
    // A scale of 0 proposes the same value for ever: the error scale is then
    // not sampled at all, and the log says so.
    if (!(nr.sig_alpha > 0.0))
        return;
    if (norm_post_burn_in())
        nr.ctalpha += 1.0;
    const double a = nr.alpha_curr;
    double a_star = a;
    const bool drawn = MixDrawInsideBounds(a, nr.sig_alpha, nr.alpha_min, nr.alpha_max, gasdev, &a_star);
    double A = drawn ? MixInsideBoundsLogMass(a, nr.sig_alpha, nr.alpha_min, nr.alpha_max)
                             - MixInsideBoundsLogMass(a_star, nr.sig_alpha, nr.alpha_min, nr.alpha_max)
                       : 0.0;
    for (int i = 0; drawn && i < R; i++)
        A += norma1(nr.y[i], nr.x[i], nr.epsilon[i] / (a_star * a_star))
             - norma1(nr.y[i], nr.x[i], nr.epsilon[i] / (a * a));
    const bool accepted = drawn && accept(A);
    tune(&nr.tune_alpha, accepted);
    if (accepted) {
        nr.alpha_curr = a_star;
        if (norm_post_burn_in())
            nr.acc_alpha += 1.0;
    }
    if (norm_post_burn_in()) {
        const double w = 1.0 / nr.ctalpha;
        const double d = nr.alpha_curr - nr.alpha_mean;
        nr.alpha_mean += d * w;
        nr.alpha_sd = (nr.alpha_sd + d * d * w) * (1.0 - w);
    }
}

// ln of the mixture density at a proposed age, filling dens[j] per component.
double mixture_log_density_at(double age, double* dens)
{
    double s = 0.0;
    for (int j = 0; j < nr.k; j++) {
        dens[j] = exponen(norma1(age, nr.mu[j], nr.lambda[j]));
        s += nr.pi[j] * dens[j];
    }
    return log_or_floor(s);
}

void accept_true_age(int i, double age, const double* dens)
{
    nr.y[i] = age;
    double* rowp = nr.row(nr.compden, i);
    for (int j = 0; j < nr.k; j++)
        rowp[j] = dens[j];
}

// Delayed-rejection update of one grain's true age.
void true_age_update(int i, double a)
{
    const double prec = nr.epsilon[i] / (a * a);
    auto L = [&](double age) { return norma1(nr.x[i], age, prec); };
    const double yi = nr.y[i];

    const double y1 = yi + (nr.sigm / a) * gasdev();
    const double M1 = mixture_log_density_at(y1, nr.vec);
    double s0 = 0.0;
    const double* rowp = nr.row(nr.compden, i);
    for (int j = 0; j < nr.k; j++)
        s0 += nr.pi[j] * rowp[j];
    const double M0 = log_or_floor(s0);
    const double A1 = M1 - M0 + L(y1) - L(yi);
    if (accept(A1)) {
        accept_true_age(i, y1, nr.vec);
        nr.Nacc++;
        if (norm_post_burn_in())
            nr.accm2++;
        return;
    }

    if (norm_post_burn_in())
        nr.ctm1++;
    const double y2 = yi + (nr.sigm1 / a) * gasdev();
    double B = -std::log(1.0 - exponen(A1)) - L(yi) - M0;
    const double M2 = mixture_log_density_at(y2, nr.vec1);
    const double A2 = M1 - M2 + L(y1) - L(y2);
    if (A2 < 0.0) {
        B += std::log(1.0 - exponen(A2)) + L(y2) + M2
             + first_stage_proposal_log_ratio(y1, yi, y2, nr.sigm / a);
        if (accept(B)) {
            accept_true_age(i, y2, nr.vec1);
            nr.Nacc1++;
            if (norm_post_burn_in())
                nr.accm1++;
        }
    }
}

// --- Moves of the components that carry the true ages with them ------------
//
// The true ages sit inside their components: once a component is narrower
// than the grains' errors, its ages hold its mean, spread and weight where
// they are, and a move of those alone is refused unless the ages happen to
// follow. Every move of the components therefore proposes the true ages as
// well, drawn afresh from where the new components and the observed ages put
// them. The ages' own density then cancels from the ratio, which leaves the
// likelihood of the observed ages with the true ages integrated out: a move
// is judged by how well the components explain the grains, not by where the
// previous ages happen to lie.

double log_normal_density(double v, double mean, double variance)
{
    const double d = v - mean;
    return -0.918938533 - 0.5 * std::log(variance) - 0.5 * d * d / variance;
}

// Variance of grain i's observed age about its true age.
double grain_error_variance(int i) { return nr.alpha_curr * nr.alpha_curr / nr.epsilon[i]; }

// The floor under the mixture density of a true age (like2NORM's): a
// grain far from every component still has a density to move in.
const double kDensityFloor = 1e-29;

// ln of the density of grain i's observed age given the components, its true
// age integrated out over the floored mixture the chain holds (the table's
// normal constant included); share[j] gets the chance that the true age
// belongs to component j, and what the shares leave to 1 the chance that it
// lies on the floor, where only the grain's error places it.
double observed_age_log_density(int i, const double* mu, const double* lambda, const double* pi, int k,
                                double* share)
{
    const double ev = grain_error_variance(i);
    double s = kDensityFloor;
    for (int j = 0; j < k; j++) {
        const double v = 1.0 / lambda[j] + ev, d = nr.x[i] - mu[j];
        share[j] = pi[j] * 0.39894228 * std::exp(-0.5 * d * d / v) / std::sqrt(v);
        s += share[j];
    }
    for (int j = 0; j < k; j++)
        share[j] /= s;
    return std::log(s);
}

// Draws every true age from its distribution given the components and its
// observed age, first the component (or the floor), then the age inside it;
// returns the sum over the grains of observed_age_log_density.
double draw_true_ages(const double* mu, const double* lambda, const double* pi, int k, double* ages)
{
    double* share = nr.vec;
    double total = 0.0;
    for (int i = 0; i < R; i++) {
        total += observed_age_log_density(i, mu, lambda, pi, k, share);
        double u = genrand();
        int j = 0;
        for (; j < k; j++) {
            u -= share[j];
            if (u < 0.0)
                break;
        }
        const double error_precision = 1.0 / grain_error_variance(i);
        if (j == k) {
            ages[i] = nr.x[i] + gasdev() / std::sqrt(error_precision);
            continue;
        }
        const double precision = lambda[j] + error_precision;
        const double mean = (lambda[j] * mu[j] + error_precision * nr.x[i]) / precision;
        ages[i] = mean + gasdev() / std::sqrt(precision);
    }
    return total;
}

double observed_ages_log_density(const double* mu, const double* lambda, const double* pi, int k)
{
    double total = 0.0;
    for (int i = 0; i < R; i++)
        total += observed_age_log_density(i, mu, lambda, pi, k, nr.vec1);
    return total;
}

// sum_i ln of the floored mixture density of the true ages as the density
// table holds it but without its cut-off tails. Read off the table wherever
// what the cut removed lies below the rounding of the sum.
double uncut_table_log_likelihood(const std::vector<double>& table, const double* mu, const double* lambda,
                                  const double* pi, int k, const double* ages)
{
    double cut = 0.0;
    for (int j = 0; j < k; j++)
        cut += pi[j] * 0.39894228 * std::sqrt(lambda[j]);
    cut *= std::exp(-302.0);
    double total = 0.0;
    for (int i = 0; i < R; i++) {
        const double* rowp = table.data() + static_cast<size_t>(i) * NORM_STRIDE;
        double s = kDensityFloor;
        for (int j = 0; j < k; j++)
            s += pi[j] * rowp[j];
        if (s <= cut * 1e17) {
            s = kDensityFloor;
            for (int j = 0; j < k; j++) {
                const double d = ages[i] - mu[j];
                s += pi[j] * 0.39894228 * std::sqrt(lambda[j]) * std::exp(-0.5 * lambda[j] * d * d);
            }
        }
        total += std::log(s);
    }
    return total;
}

// ln of the stationary density of (components, true ages) over ln of the
// density the ages are proposed from, both given the components, less the
// components' prior: the likelihood of the observed ages with the true ages
// integrated out, and the chain's table's own floor and cut tails against
// the uncut density the ages are drawn from, which keeps the ratio exact for
// the density the chain holds.
double collapsed_log_weight(double observed, double table_likelihood, double uncut)
{
    return observed + table_likelihood - uncut;
}

} // namespace

double NormObservedLogLikelihood(const double* mu, const double* lambda, const double* pi, int k)
{
    return observed_ages_log_density(mu, lambda, pi, k);
}

namespace {

// The collapsed weight of the chain's state; true ages or the error scale
// changed since it was last known.
void refresh_collapsed_weight(void)
{
    nr.collapsed_weight = collapsed_log_weight(
        observed_ages_log_density(nr.mu, nr.lambda, nr.pi, nr.k), nr.li[0],
        uncut_table_log_likelihood(nr.compden, nr.mu, nr.lambda, nr.pi, nr.k, nr.y.data()));
}

// Proposes the k components (mu, lambda, pi; not nr's own arrays) with true
// ages drawn for them and accepts them by the collapsed ratio plus
// log_extra (prior and proposal terms of the move).
bool propose_components(const double* mu, const double* lambda, double* pi, int k, double log_extra)
{
    const double observed = draw_true_ages(mu, lambda, pi, k, nr.yprop.data());
    NormFillColumns(nr.compdenpr, mu, lambda, 0, k, nr.yprop.data());
    const double table_likelihood = like2NORM(pi, k, 1, nr.compdenpr.data());
    const double proposed = collapsed_log_weight(
        observed, table_likelihood, uncut_table_log_likelihood(nr.compdenpr, mu, lambda, pi, k, nr.yprop.data()));
    if (!accept(proposed - nr.collapsed_weight + log_extra))
        return false;
    for (int j = 0; j < k; j++) {
        nr.mu[j] = mu[j];
        nr.lambda[j] = lambda[j];
        nr.pi[j] = pi[j];
    }
    nr.k = k;
    nr.y.swap(nr.yprop);
    copy_columns(nr.compden, nr.compdenpr, k);
    nr.li[0] = table_likelihood;
    nr.collapsed_weight = proposed;
    return true;
}

// The step unit of a mean: roughly its uncertainty given its grains, the
// spread of their observed ages (component spread and the mean error) over
// the square root of its expected number of grains. A mean's move leaves
// spreads, weights and errors alone, so the unit is the same both ways and
// the walk stays symmetric.
double mean_step(int j)
{
    double error_variance = 0.0;
    for (int i = 0; i < R; i++)
        error_variance += grain_error_variance(i);
    error_variance = R > 0 ? error_variance / R : 0.0;
    const double grains = nr.pi[j] * R + 1.0;
    return std::sqrt((1.0 / nr.lambda[j] + error_variance) / grains);
}

// One mean at a time: a joint step of all means must be small enough for
// the worst-placed of them, which holds back the others.
void mean_update(int j)
{
    for (int c = 0; c < nr.k; c++)
        nr.propmu[c] = nr.mu[c];
    const double m = nr.mu[j] + nr.sigmu * mean_step(j) * gasdev();
    nr.propmu[j] = m;
    if (norm_post_burn_in())
        nr.ctmu++;
    // A birth never places a mean below 0 nor any move outside the data's
    // range: the two would otherwise sample different priors.
    const bool outside = m > nr.m2 || m < nr.m3 || m < 0.0;
    const double A = primea(nr.propmu, nr.xi, nr.kappa, nr.k) - primea(nr.mu, nr.xi, nr.kappa, nr.k);
    const bool accepted = !outside && propose_components(nr.propmu, nr.lambda, nr.pi, nr.k, A);
    tune(&nr.tune_mu, accepted);
    if (accepted && norm_post_burn_in())
        nr.accmu++;
}

void means_update(void)
{
    for (int j = 0; j < nr.k; j++)
        mean_update(j);
}

double bounded_spread_logit(double s)
{
    return std::log(1e-15 + (s - nr.sigma_min) / (nr.sigma_max - s));
}

double bounded_spread_log_jacobian(double s)
{
    return std::log((s - nr.sigma_min) * (nr.sigma_max - s));
}

void precisions_update(void)
{
    for (int j = 0; j < nr.k; j++) {
        if (SIGMA_BOUND == 0) {
            nr.prop[j] = std::exp(std::log(nr.lambda[j]) + nr.sigl * gasdev());
        } else {
            nr.sigma[j] = 1.0 / std::sqrt(nr.lambda[j]);
            // Single precision keeps t finite, so the new spread stays inside
            // the bounds.
            float z = static_cast<float>(nr.sigl * gasdev());
            z = static_cast<float>(z + bounded_spread_logit(nr.sigma[j]));
            const float t = static_cast<float>(std::exp(z));
            const double s_star = (nr.sigma_min + t * nr.sigma_max) / (t + 1.0);
            nr.prop[j] = 1.0 / (s_star * s_star);
        }
    }
    double A = 0.0;
    if (SIGMA_BOUND == 0) {
        A += prila(nr.prop, nr.alpha, nr.beta, nr.k) - prila(nr.lambda, nr.alpha, nr.beta, nr.k);
        for (int j = 0; j < nr.k; j++)
            A += std::log(nr.prop[j] / nr.lambda[j]);
    } else {
        // The walk is on the logit of the spread and the prior is flat in the
        // spread, so the ratio carries d(spread)/d(logit) of both states.
        for (int j = 0; j < nr.k; j++)
            A += bounded_spread_log_jacobian(1.0 / std::sqrt(nr.prop[j])) - bounded_spread_log_jacobian(nr.sigma[j]);
    }
    const bool accepted = propose_components(nr.mu, nr.prop, nr.pi, nr.k, A);
    tune(&nr.tune_la, accepted);
    if (norm_post_burn_in()) {
        nr.ctla++;
        nr.accla += accepted ? 1 : 0;
    }
}

void weights_update(void)
{
    const int k = nr.k;
    double s = 1.0;
    for (int i = 0; i < k - 1; i++) {
        nr.prop[i] = std::log(nr.pi[i] / nr.pi[k - 1]) + nr.sigpi * gasdev();
        s += std::exp(nr.prop[i]);
    }
    for (int i = 0; i < k - 1; i++)
        nr.proppi[i] = std::exp(nr.prop[i]) / s;
    nr.proppi[k - 1] = 1.0 / s;
    const double A = priorp(nr.proppi, nr.delta, k) - priorp(nr.pi, nr.delta, k);
    const bool accepted = propose_components(nr.mu, nr.lambda, nr.proppi, k, A);
    // With one component the weight stays 1 (only the true ages are drawn
    // afresh): no weight was proposed, so the move says nothing about the
    // step and does not count in the weights' rate.
    if (k <= 1)
        return;
    tune(&nr.tune_pi, accepted);
    if (norm_post_burn_in()) {
        nr.ctpi++;
        nr.accpi += accepted ? 1 : 0;
    }
}

void beta_update(void)
{
    double sum = 0.0;
    for (int j = 0; j < nr.k; j++)
        sum += nr.lambda[j];
    nr.beta = rgamma(nr.g + nr.k * nr.alpha, nr.h + sum);
}

// Where a birth puts the new component's mean. Drawn from the prior alone,
// it lands mostly where no grain is and is refused; drawn near the grains
// alone, it could never place (nor remove by a death) a component the prior
// allows elsewhere. Half the births draw from the prior cut at 0, half near
// a grain picked at random, spread by that grain's error; the ratio carries
// the prior over this mixed proposal's density.
const double kPriorBirthShare = 0.5;

} // namespace

double NormDrawBirthMean(void)
{
    if (R == 0 || genrand() < kPriorBirthShare) {
        double m;
        do {
            m = nr.xi + nr.kappa1 * gasdev();
        } while (m < 0.0);
        return m;
    }
    int i = static_cast<int>(genrand() * R);
    if (i >= R)
        i = R - 1;
    return nr.x[i] + std::sqrt(grain_error_variance(i)) * gasdev();
}

double NormBirthMeanLogWeight(double m)
{
    const double log_prior_draw = log_normal_density(m, nr.xi, 1.0 / nr.kappa)
                                  - std::log(0.5 * std::erfc(-nr.xi * std::sqrt(0.5 * nr.kappa)));
    double log_proposal = std::log(kPriorBirthShare) + log_prior_draw;
    if (R > 0) {
        // Running ln sum over the grains of their draw densities.
        double top = -HUGE_VAL, sum = 0.0;
        for (int i = 0; i < R; i++) {
            const double t = log_normal_density(m, nr.x[i], grain_error_variance(i));
            if (t > top) {
                sum = sum * std::exp(top - t) + 1.0;
                top = t;
            } else {
                sum += std::exp(t - top);
            }
        }
        const double log_near = std::log(1.0 - kPriorBirthShare) + top + std::log(sum) - std::log(static_cast<double>(R));
        log_proposal = std::fmax(log_proposal, log_near) + std::log1p(std::exp(-std::fabs(log_proposal - log_near)));
    } else {
        log_proposal = log_prior_draw;
    }
    // The prior is the draw's normal renormalised on the range.
    return log_prior_draw + nr.birth_mean_term - log_proposal;
}

namespace {

void birth(void)
{
    const int k = nr.k;
    const double delta = nr.delta;
    if (norm_post_burn_in())
        nr.tb++;
    const double m = NormDrawBirthMean();
    double prec;
    if (SIGMA_BOUND == 1) {
        gasdev();
        const double s = nr.sigma_min + genrand() * (nr.sigma_max - nr.sigma_min);
        prec = 1.0 / (s * s);
    } else {
        prec = rgamma(nr.alpha, nr.beta);
    }
    const double G1 = rgamma(1.0, 1.0);
    const double G2 = rgamma(k, 1.0);
    const double w = G1 / (G1 + G2);
    for (int j = 0; j < k; j++) {
        nr.propmu[j] = nr.mu[j];
        nr.propla[j] = nr.lambda[j];
        nr.proppi[j] = nr.pi[j] * (1.0 - w);
    }
    nr.propmu[k] = m;
    nr.propla[k] = prec;
    nr.proppi[k] = w;
    const double Tb = death_chance_log(k + 1) - birth_chance_log(k);
    const bool outside = m > nr.m2 || m < nr.m3 || m < 0.0;
    if (outside)
        return;
    const double A = (k - 1) * std::log(1.0 - w) - betapdf(w, 1.0, k) + betafn(k * delta, delta)
                     + (delta - 1.0) * std::log(w) + k * (delta - 1.0) * std::log(1.0 - w) + Tb
                     + NormBirthMeanLogWeight(m);
    if (propose_components(nr.propmu, nr.propla, nr.proppi, k + 1, A) && norm_post_burn_in())
        nr.accb++;
}

void death(void)
{
    const int k = nr.k;
    const double delta = nr.delta;
    if (norm_post_burn_in())
        nr.td++;
    const int z = std::rand() % k;
    const double w = nr.pi[z];
    for (int j = 0, d = 0; j < k; j++) {
        if (j == z)
            continue;
        nr.propmu[d] = nr.mu[j];
        nr.propla[d] = nr.lambda[j];
        nr.proppi[d] = nr.pi[j] / (1.0 - w);
        d++;
    }
    const double Td = birth_chance_log(k - 1) - death_chance_log(k);
    const double A = -(k - 2) * std::log(1.0 - w) + betapdf(w, 1.0, k - 1) - betafn((k - 1) * delta, delta)
                     - (delta - 1.0) * std::log(w) - (k - 1) * (delta - 1.0) * std::log(1.0 - w) + Td
                     - NormBirthMeanLogWeight(nr.mu[z]);
    if (propose_components(nr.propmu, nr.propla, nr.proppi, k - 1, A) && norm_post_burn_in())
        nr.accde++;
}

void birth_or_death(void)
{
    // One grain allows one component only: there is nothing to add or remove.
    if (KM < 2)
        return;
    if (nr.k == 1)
        birth();
    else if (nr.k == KM)
        death();
    else if (genrand() < 0.5)
        birth();
    else
        death();
}

} // namespace

double normal_column_density(double y, double mu, double lambda)
{
    const double q = 0.5 * lambda * (y - mu) * (y - mu);
    if (q > 302.0)
        return 0.0;
    return 0.39894228 * std::sqrt(lambda) * std::exp(-q);
}

double like2NORM(double* v, int k, int a, double* mat)
{
    double s = 1.0;
    if (a == 0) {
        s = 0.0;
        for (int j = 0; j < k; j++)
            s += v[j];
    }
    double total = 0.0;
    for (int i = 0; i < R; i++) {
        const double* rowp = mat + static_cast<size_t>(i) * NORM_STRIDE;
        double f = 0.0;
        for (int j = 0; j < k; j++)
            f += (v[j] / s) * rowp[j];
        total += std::log(1e-29 + f);
    }
    return total;
}

double primea(double* mu, double xi, double kappa, int k)
{
    double ss = 0.0;
    for (int j = 0; j < k; j++)
        ss += (mu[j] - xi) * (mu[j] - xi);
    return 0.5 * k * std::log(kappa) - 0.918938533 * k - 0.5 * kappa * ss;
}

double prila(double* lambda, double alpha, double beta, int k)
{
    double total = k * (alpha * std::log(beta) - gammaln(alpha));
    for (int j = 0; j < k; j++)
        total += (alpha - 1.0) * std::log(lambda[j]) - beta * lambda[j];
    return total;
}

double prilaKG(double* /*lambda*/, double sigma_max, double sigma_min, int k)
{
    return -k * std::log(sigma_max - sigma_min);
}

double logpost(double* mu, double* lambda, double* pi, double beta, double* like, double xi, double kappa,
               double alpha, double g, double h, double delta, int k, double sigma_max, double sigma_min)
{
    double lp = primea(mu, xi, kappa, k);
    if (SIGMA_BOUND == 1)
        lp += prilaKG(lambda, sigma_max, sigma_min, k);
    else
        lp += prila(lambda, alpha, beta, k) + gammadens(beta, g, h);
    return lp + priorp(pi, delta, k) + *like;
}

namespace {

// One piece of the iteration trace: a separator and the current
// log-likelihood ("%lg").
void trace_likelihood(const char* separator)
{
    put_text(filetmp, separator);
    put_lg(filetmp, nr.li[0]);
}

} // namespace

void NormIteration(void)
{
    if (n == 0)
        NormStartingModel();
    put_d(filetmp, n);
    put_text(filetmp, "\t");
    put_lg(filetmp, nr.li[0]);
    if (UPALPHA == 1) {
        error_scale_update();
        nr.li[0] = like2NORM(nr.pi, nr.k, 1, nr.compden.data());
        trace_likelihood("\t");
    }
    nr.Nacc = nr.Nacc1 = 0;
    const double a = nr.alpha_curr;
    for (int i = 0; i < R; i++)
        true_age_update(i, a);
    nr.li[0] = like2NORM(nr.pi, nr.k, 1, nr.compden.data());
    put_text(filetmp, "\t");
    put_lf(filetmp, nr.alpha_curr);
    trace_likelihood("\t");
    if (norm_kept())
        NormWriteSampledAgesRecord();
    refresh_collapsed_weight();
    means_update();
    trace_likelihood("\t");
    if (nr.sigl > 0.0)
        precisions_update();
    trace_likelihood("\t");
    weights_update();
    trace_likelihood("\t");
    put_text(filetmp, "\n");
    if (SIGMA_BOUND == 0)
        beta_update();
    for (int attempt = 0; attempt < BIRTH_DEATH_ATTEMPTS; attempt++)
        birth_or_death();
    nr.Normmap[0] = logpost(nr.mu, nr.lambda, nr.pi, nr.beta, &nr.li[0], nr.xi, nr.kappa, nr.alpha, nr.g, nr.h,
                            nr.delta, nr.k, nr.sigma_max, nr.sigma_min);
    if (norm_kept())
        NormRecordKeptSample();
    if (n % ithin == 0)
        NormWriteChainLine();
}
