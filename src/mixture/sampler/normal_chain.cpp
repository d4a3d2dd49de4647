// The iteration of the normal-mixture chain: error scale, true ages, means,
// precisions, weights, the hyper-parameter beta and one birth or death, in a
// fixed sweep. Proposals are built in the run's preallocated scratch arrays.

#include <cmath>
#include <cstdlib>

#include "mix_random.h"
#include "mixture_limits.h"
#include "normal_state.h"

namespace {

const double LN2 = 0.69314718;

// ln of the chance that a sweep proposes a birth from k components, and a
// death from k: a birth is certain at k = 1 and a death at k = KM, which are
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
    double A = 0.0;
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

void means_update(void)
{
    // Each mean steps in units of its own component's spread (which this move
    // leaves alone, so the walk stays symmetric): a tight component gets
    // small steps and a broad one large, where one step for all would freeze
    // the tight ones.
    prop_flag = 0;
    double A = 0.0;
    for (int j = 0; j < nr.k; j++) {
        nr.prop[j] = nr.mu[j] + nr.sigmu * gasdev() / std::sqrt(nr.lambda[j]);
        if (nr.prop[j] > nr.m2 || nr.prop[j] < nr.m3)
            prop_flag = 1;
        // A birth never places a mean below 0: neither may this move, or the
        // two would sample different priors.
        if (nr.prop[j] < 0.0)
            A = -HUGE_VAL;
    }
    NormFillColumns(nr.compdenpr, nr.prop, nr.lambda, 0, nr.k, nr.y.data());
    nr.li[1] = range_checked_likelihood(like2NORM(nr.pi, nr.k, 1, nr.compdenpr.data()));
    A += nr.li[1] - nr.li[0] + primea(nr.prop, nr.xi, nr.kappa, nr.k) - primea(nr.mu, nr.xi, nr.kappa, nr.k);
    const bool accepted = accept(A);
    tune(&nr.tune_mu, accepted);
    if (accepted) {
        for (int j = 0; j < nr.k; j++)
            nr.mu[j] = nr.prop[j];
        nr.li[0] = nr.li[1];
        copy_columns(nr.compden, nr.compdenpr, nr.k);
        if (norm_post_burn_in())
            nr.accmu++;
    }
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
    NormFillColumns(nr.compdenpr, nr.mu, nr.prop, 0, nr.k, nr.y.data());
    nr.li[1] = like2NORM(nr.pi, nr.k, 1, nr.compdenpr.data());
    double A = nr.li[1] - nr.li[0];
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
    const bool accepted = accept(A);
    tune(&nr.tune_la, accepted);
    if (accepted) {
        for (int j = 0; j < nr.k; j++)
            nr.lambda[j] = nr.prop[j];
        copy_columns(nr.compden, nr.compdenpr, nr.k);
        nr.li[0] = nr.li[1];
        if (norm_post_burn_in())
            nr.accla++;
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
    nr.li[1] = like2NORM(nr.proppi, k, 1, nr.compden.data());
    const double A = nr.li[1] - nr.li[0] + priorp(nr.proppi, nr.delta, k) - priorp(nr.pi, nr.delta, k);
    const bool accepted = accept(A);
    // With one component the weight is always 1 and says nothing about the step.
    if (k > 1)
        tune(&nr.tune_pi, accepted);
    if (accepted) {
        for (int i = 0; i < k; i++)
            nr.pi[i] = nr.proppi[i];
        nr.li[0] = nr.li[1];
        if (norm_post_burn_in())
            nr.accpi++;
    }
}

void beta_update(void)
{
    double sum = 0.0;
    for (int j = 0; j < nr.k; j++)
        sum += nr.lambda[j];
    nr.beta = rgamma(nr.g + nr.k * nr.alpha, nr.h + sum);
}

void birth(void)
{
    const int k = nr.k;
    const double delta = nr.delta;
    if (norm_post_burn_in())
        nr.tb++;
    double m;
    do {
        m = nr.xi + nr.kappa1 * gasdev();
    } while (m < 0.0);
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
    prop_flag = (m > nr.m2 || m < nr.m3) ? 1 : 0;
    copy_columns(nr.compdenpr, nr.compden, k);
    NormFillColumns(nr.compdenpr, nr.propmu, nr.propla, k, k + 1, nr.y.data());
    nr.li[1] = range_checked_likelihood(like2NORM(nr.proppi, k + 1, 1, nr.compdenpr.data()));
    const double Tb = death_chance_log(k + 1) - birth_chance_log(k);
    const double A = nr.li[1] - nr.li[0] + (k - 1) * std::log(1.0 - w) - betapdf(w, 1.0, k) + betafn(k * delta, delta)
                     + (delta - 1.0) * std::log(w) + k * (delta - 1.0) * std::log(1.0 - w) + Tb
                     + nr.birth_mean_term;
    if (accept(A)) {
        nr.mu[k] = m;
        nr.lambda[k] = prec;
        for (int j = 0; j <= k; j++)
            nr.pi[j] = nr.proppi[j];
        nr.k = k + 1;
        copy_columns(nr.compden, nr.compdenpr, k + 1);
        nr.li[0] = nr.li[1];
        if (norm_post_burn_in())
            nr.accb++;
    }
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
    for (int i = 0; i < R; i++) {
        const double* s = nr.row(nr.compden, i);
        double* dd = nr.row(nr.compdenpr, i);
        for (int j = 0, d = 0; j < k; j++) {
            if (j != z)
                dd[d++] = s[j];
        }
    }
    nr.li[1] = like2NORM(nr.proppi, k - 1, 1, nr.compdenpr.data());
    const double Td = birth_chance_log(k - 1) - death_chance_log(k);
    const double A = nr.li[1] - nr.li[0] - (k - 2) * std::log(1.0 - w) + betapdf(w, 1.0, k - 1)
                     - betafn((k - 1) * delta, delta) - (delta - 1.0) * std::log(w)
                     - (k - 1) * (delta - 1.0) * std::log(1.0 - w) + Td - nr.birth_mean_term;
    if (accept(A)) {
        for (int j = 0; j < k - 1; j++) {
            nr.mu[j] = nr.propmu[j];
            nr.lambda[j] = nr.propla[j];
            nr.pi[j] = nr.proppi[j];
        }
        nr.k = k - 1;
        copy_columns(nr.compden, nr.compdenpr, k - 1);
        nr.li[0] = nr.li[1];
        if (norm_post_burn_in())
            nr.accde++;
    }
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
    birth_or_death();
    nr.Normmap[0] = logpost(nr.mu, nr.lambda, nr.pi, nr.beta, &nr.li[0], nr.xi, nr.kappa, nr.alpha, nr.g, nr.h,
                            nr.delta, nr.k, nr.sigma_max, nr.sigma_min);
    if (norm_kept())
        NormRecordKeptSample();
    if (n % ithin == 0)
        NormWriteChainLine();
}
