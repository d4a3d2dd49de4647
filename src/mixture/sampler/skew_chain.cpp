// The iteration of the skew-t mixture chain: a fixed sweep of Metropolis-
// Hastings moves (error scale, true ages, locations, inverse scales, weights,
// shapes and types, rate, truncation point), one birth or death and two
// hand-overs (a component dying into its neighbour with its grains, or the
// reverse).
//
// Every test draws u = ln(genrand()) after its proposal and accepts when the
// log ratio exceeds u strictly, so a ratio that is not a number rejects.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "mix_random.h"
#include "mixture_limits.h"
#include "skew_state.h"

namespace {

bool accepts(double log_ratio)
{
    const double u = std::log(genrand());
    return log_ratio > u;
}

// ln of the mixture density at t, worked from the logarithms of its
// component densities throughout.
double mixture_log_from_logs(double t, const SkewComponent* comps, const double* pi, int k)
{
    double top = -std::numeric_limits<double>::infinity();
    for (int j = 0; j < k; j++)
        top = std::max(top, std::log(pi[j]) + skt_log_at(t, comps[j]));
    double sum = 0.0;
    for (int j = 0; j < k; j++)
        sum += std::exp(std::log(pi[j]) + skt_log_at(t, comps[j]) - top);
    return top + std::log(sum);
}

// ln of the mixture density at t from its row of k component densities
// (those of comps). Where every density of the row has underflowed it is
// worked from their logarithms: a fixed floor there would make a grain as
// likely a thousand scales out as just beyond the last digit, so the ages
// could wander off unbounded and the components shrink on what is left.
double mixture_log(const double* row, double t, const SkewComponent* comps, const double* pi, int k)
{
    double s = 0.0;
    for (int j = 0; j < k; j++)
        s += pi[j] * row[j];
    if (s > 0.0)
        return std::log(s);
    return mixture_log_from_logs(t, comps, pi, k);
}

// Mixture log-likelihood of the ages from a table of their component
// densities under comps; a row whose densities all underflow is worked at its
// own age, so the ages must be those the table was made for.
double table_log_likelihood_at(double** table, const double* ages, const SkewComponent* comps, const double* pi,
                               int k)
{
    double total = 0.0;
    for (int i = 0; i < R; i++)
        total += mixture_log(table[i], ages[i], comps, pi, k);
    return total;
}

// The same for the current true ages.
double table_log_likelihood(double** table, const SkewComponent* comps, const double* pi, int k)
{
    return table_log_likelihood_at(table, skw.y, comps, pi, k);
}

// The density constants of the current components into s.comp.
const SkewComponent* current_components(void)
{
    SkewRun& s = skw;
    RefreshSkewComponents(s.comp, s.mu, s.lambda, s.nu1, s.nu2, s.k);
    return s.comp;
}

void copy_columns(double** to, double** from, int k)
{
    for (int i = 0; i < R; i++)
        for (int j = 0; j < k; j++)
            to[i][j] = from[i][j];
}

// The density saturates at 1e300 once a component's scale is below about
// e^-300 of the age range; there the likelihood no longer feels the scale and
// a chain would drift on towards zero for ever. A proposal that reaches it is
// refused, which keeps every state where the density is what it claims.
const double kSaturated = 1e300;

bool saturated(const double* row, int k)
{
    for (int j = 0; j < k; j++)
        if (row[j] >= kSaturated)
            return true;
    return false;
}

bool table_saturated(double** table, int k)
{
    for (int i = 0; i < R; i++)
        if (saturated(table[i], k))
            return true;
    return false;
}

// Densities of every grain under proposed parameters into compdenpr.
void propose_densities(double* mu, double* lambda, double* nu1, double* nu2, int k)
{
    SkewRun& s = skw;
    SkewDensityTable(s.compdenpr, s.y, mu, lambda, nu1, nu2, k);
}

// Accepts a whole-state proposal held in compdenpr when r + dLL beats ln u.
bool decide_with_proposed_densities(double r)
{
    SkewRun& s = skw;
    if (!accepts(r + s.like[1] - s.like[0]) || table_saturated(s.compdenpr, s.k))
        return false;
    s.like[0] = s.like[1];
    copy_columns(s.compden, s.compdenpr, s.k);
    return true;
}

void move_error_scale(int n)
{
    SkewRun& s = skw;
    // A scale of 0 proposes the same value for ever: the error scale is then
    // not sampled at all, and the log says so.
    if (!(s.sig_alpha > 0.0))
        return;
    const bool kept_phase = n >= BUIN;
    if (kept_phase)
        s.ctalpha += 1.0;
    double prop = s.alpha_curr;
    const bool drawn = MixDrawInsideBounds(s.alpha_curr, s.sig_alpha, s.alpha_min, s.alpha_max, gasdev, &prop);
    double r = drawn ? MixInsideBoundsLogMass(s.alpha_curr, s.sig_alpha, s.alpha_min, s.alpha_max)
                           - MixInsideBoundsLogMass(prop, s.sig_alpha, s.alpha_min, s.alpha_max)
                     : 0.0;
    const double a2 = s.alpha_curr * s.alpha_curr, p2 = prop * prop;
    for (int i = 0; drawn && i < R; i++)
        r += norma1(s.x[i], s.y[i], s.epsilon[i] / p2) - norma1(s.x[i], s.y[i], s.epsilon[i] / a2);
    if (drawn && accepts(r)) {
        s.alpha_curr = prop;
        if (kept_phase)
            s.acc_alpha += 1.0;
    }
    if (kept_phase) {
        const double f = 1.0 / s.ctalpha;
        const double e = s.alpha_curr - s.alpha_mean;
        s.alpha_mean += e * f;
        s.alpha_sd = (s.alpha_sd + e * e * f) * (1.0 - f);
    }
}

// Two-stage delayed-rejection update of one grain's true age.
void update_true_age(int i, double a2, double inv_a2)
{
    SkewRun& s = skw;
    double* first = s.vec1;  // densities at the first-stage proposal
    double* second = s.vec2; // densities at the second-stage proposal
    const int k = s.k;
    const double prec = s.epsilon[i] * inv_a2;
    const double yi = s.y[i];
    const double d_now = mixture_log(s.compden[i], yi, s.comp, s.pi, k) + norma1(s.x[i], yi, prec);

    const double ystar = yi + s.sigm * a2 * gasdev();
    SkewDensityRow(first, ystar, s.comp, k);
    const double d_star = mixture_log(first, ystar, s.comp, s.pi, k) + norma1(s.x[i], ystar, prec);
    const double r1 = d_star - d_now;
    if (accepts(r1) && !saturated(first, k)) {
        s.y[i] = ystar;
        for (int j = 0; j < k; j++)
            s.compden[i][j] = first[j];
        s.accm += s.counting ? 1 : 0;
        s.Nacc++;
        return;
    }
    s.ctm1 += s.counting ? 1 : 0;
    const double z = yi + s.sigm1 * a2 * gasdev();
    SkewDensityRow(second, z, s.comp, k);
    const double d_z = mixture_log(second, z, s.comp, s.pi, k) + norma1(s.x[i], z, prec);
    const double r1_back = d_star - d_z;
    if (r1_back >= 0.0)
        return;
    const double r2 = (d_z + std::log(1.0 - exponen(r1_back))) - (d_now + std::log(1.0 - exponen(r1))) +
                      first_stage_proposal_log_ratio(ystar, yi, z, s.sigm * a2);
    if (accepts(r2) && !saturated(second, k)) {
        s.y[i] = z;
        for (int j = 0; j < k; j++)
            s.compden[i][j] = second[j];
        s.accm1 += s.counting ? 1 : 0;
        s.Nacc1++;
    }
}

// --- True ages drawn from the components -----------------------------------
//
// A component far narrower than the grains' errors holds its true ages: a
// random-walk step of an age wide enough to follow the errors lands in the
// component's tails and is refused, so the ages inside a component, and with
// them where its location sits among them, barely change. Each age is
// therefore also proposed afresh from the mixture itself (a component picked
// by its weight, the age drawn from it), independently of where it is now.
// The mixture's density then cancels from the ratio but for the difference
// between the density the chain holds and the one drawn from, leaving how
// well the new age fits the observed one.

// An index drawn with the given chances.
int draw_index(const double* chances, int k)
{
    double u = genrand();
    for (int j = 0; j < k - 1; j++) {
        u -= chances[j];
        if (u < 0.0)
            return j;
    }
    return k - 1;
}

// A draw from the skew t of nu1, nu2 about mu with inverse scale lambda;
// false when it is not a finite double (the age then stays).
bool draw_skew_t(double mu, double lambda, double nu1, double nu2, double* out)
{
    double t;
    if (!skt_standard_deviate(nu1, nu2, &t))
        return false;
    *out = mu + t / lambda;
    return std::isfinite(*out);
}

// Whether every density of the row is held as it is: none cut to 0 below
// e^-302 nor capped at 1e300. The table's mixture density is then the one
// the ages are drawn from, to the rounding of its sum.
bool row_is_exact(const double* row, int k)
{
    for (int j = 0; j < k; j++)
        if (!(row[j] > 0.0) || row[j] >= kSaturated)
            return false;
    return true;
}

// Chain's target less the density the age is drawn from, at t, for grain i.
double redraw_log_weight(int i, double t, const double* row, double prec)
{
    const SkewRun& s = skw;
    const double held_less_drawn =
        row_is_exact(row, s.k) ? 0.0
                               : mixture_log(row, t, s.comp, s.pi, s.k) - mixture_log_from_logs(t, s.comp, s.pi, s.k);
    return norma1(s.x[i], t, prec) + held_less_drawn;
}

// The logarithms of a row of densities at t, and whether skt_at holds each
// of them as it is (neither cut to 0 nor capped): row_is_exact of the row
// they make, told before any of them is raised to a density.
bool log_row_is_exact(double* logs, double t, const SkewComponent* comps, int k)
{
    bool exact = true;
    for (int j = 0; j < k; j++) {
        logs[j] = skt_log_at(t, comps[j]);
        exact = exact && skt_held_exactly(logs[j]);
    }
    return exact;
}

// The row skt_at makes of those logarithms.
void row_from_logs(double* row, const double* logs, int k)
{
    for (int j = 0; j < k; j++)
        row[j] = skt_from_log(logs[j]);
}

void redraw_true_age(int i, double prec)
{
    SkewRun& s = skw;
    const int k = s.k;
    const int j = draw_index(s.pi, k);
    double t;
    if (!draw_skew_t(s.mu[j], s.lambda[j], s.nu1[j], s.nu2[j], &t))
        return;
    // An exact row weighs only the observation, so most refused draws never
    // need their densities.
    double* logs = s.vec3;
    double* row = s.vec1;
    const bool exact = log_row_is_exact(logs, t, s.comp, k);
    if (!exact)
        row_from_logs(row, logs, k);
    const double held = redraw_log_weight(i, s.y[i], s.compden[i], prec);
    const double r = (exact ? norma1(s.x[i], t, prec) + 0.0 : redraw_log_weight(i, t, row, prec)) - held;
    if (!accepts(r))
        return;
    if (exact)
        row_from_logs(row, logs, k);
    if (saturated(row, k))
        return;
    s.y[i] = t;
    for (int c = 0; c < k; c++)
        s.compden[i][c] = row[c];
}

void redraw_true_ages(void)
{
    SkewRun& s = skw;
    const double inv_a2 = 1.0 / (s.alpha_curr * s.alpha_curr);
    current_components();
    for (int i = 0; i < R; i++)
        redraw_true_age(i, s.epsilon[i] * inv_a2);
    s.like[0] = table_log_likelihood(s.compden, s.comp, s.pi, s.k);
}

void move_true_ages(void)
{
    SkewRun& s = skw;
    const double a2 = s.alpha_curr * s.alpha_curr;
    const double inv_a2 = 1.0 / a2;
    s.ct1 += s.counting ? 1 : 0;
    s.Nacc = s.Nacc1 = 0;
    // The components stay put while the ages move.
    RefreshSkewComponents(s.comp, s.mu, s.lambda, s.nu1, s.nu2, s.k);
    for (int i = 0; i < R; i++)
        update_true_age(i, a2, inv_a2);
    s.like[0] = table_log_likelihood(s.compden, s.comp, s.pi, s.k);
}

// --- A location moved together with the true ages it holds ----------------
//
// Once a component is narrower than its grains' errors, its true ages pin
// its location: a location moved on its own leaves them in its tail and is
// refused, and the ages in turn follow the location only by small steps.
// The move below first assigns every grain to a component, drawn from the
// chance that its true age belongs there, then shifts one location and the
// true ages assigned to it by the same amount. The shift is a translation
// (unit Jacobian), and the reverse move draws the same assignment from the
// shifted state, so the ratio carries the assignment's chance both ways;
// what is left to decide is chiefly how well the shifted ages fit their
// observed ages.

// The chance that a true age at t belongs to each of the k components, from
// its row of component densities; worked from logarithms where every density
// of the row has underflowed.
void assignment_chances(const double* row, double t, const SkewComponent* comps, const double* pi, int k,
                        double* out)
{
    double sum = 0.0;
    for (int j = 0; j < k; j++) {
        out[j] = pi[j] * row[j];
        sum += out[j];
    }
    if (!(sum > 0.0)) {
        double top = -std::numeric_limits<double>::infinity();
        for (int j = 0; j < k; j++) {
            out[j] = std::log(pi[j]) + skt_log_at(t, comps[j]);
            top = std::max(top, out[j]);
        }
        sum = 0.0;
        for (int j = 0; j < k; j++) {
            out[j] = std::exp(out[j] - top);
            sum += out[j];
        }
    }
    for (int j = 0; j < k; j++)
        out[j] /= sum;
}

// ln of the chance of every grain's assignment in s.held, from the ages at
// and their densities in table under comps.
double assignment_log_chance(double** table, const double* at, const SkewComponent* comps)
{
    SkewRun& s = skw;
    double* chances = s.vec4;
    double log_chance = 0.0;
    for (int i = 0; i < R; i++) {
        assignment_chances(table[i], at[i], comps, s.pi, s.k, chances);
        log_chance += std::log(chances[s.held[i]]);
    }
    return log_chance;
}

// The assignment chances of the current state, kept while a loop of
// location (or scale) moves refuses one proposal after another: the state is
// then the same, so are its chances, and each grain's assignment mostly
// falls to the same component, whose log-chance is kept with them.
struct HeldChances {
    bool valid = false;
    std::vector<double> chances, logs; // R rows of k; a log not yet worked out is NaN
};
HeldChances held_chances;

// Draws every grain's assignment in s.held from the chances of the current
// state, and returns ln of the chance of them all (as assignment_log_chance
// would, to the last bit), from held_chances where they are still the
// state's.
double draw_assignments_log_chance(void)
{
    SkewRun& s = skw;
    const int k = s.k;
    HeldChances& h = held_chances;
    if (!h.valid) {
        h.chances.resize(static_cast<size_t>(R) * k);
        h.logs.assign(static_cast<size_t>(R) * k, std::numeric_limits<double>::quiet_NaN());
        for (int i = 0; i < R; i++)
            assignment_chances(s.compden[i], s.y[i], s.comp, s.pi, k, &h.chances[static_cast<size_t>(i) * k]);
        h.valid = true;
    }
    double log_chance = 0.0;
    for (int i = 0; i < R; i++) {
        const size_t row = static_cast<size_t>(i) * k;
        s.held[i] = draw_index(&h.chances[row], k);
        double& log_of = h.logs[row + s.held[i]];
        if (std::isnan(log_of))
            log_of = std::log(h.chances[row + s.held[i]]);
        log_chance += log_of;
    }
    return log_chance;
}

double grain_error_variance(int i)
{
    const SkewRun& s = skw;
    return s.alpha_curr * s.alpha_curr / s.epsilon[i];
}

// The mean of term(i) over the grains (R > 0).
double mean_over_grains(double (*term)(int))
{
    double sum = 0.0;
    for (int i = 0; i < R; i++)
        sum += term(i);
    return sum / R;
}

// The step unit of component j's location: how closely the observed ages of
// its expected number of grains place it, never wider than the range the
// locations are kept in (its whole width without grains). It depends on no
// value the move changes, so the walk stays symmetric.
double location_step(int j)
{
    const SkewRun& s = skw;
    if (R == 0)
        return s.m2 - s.m1;
    const double grains = s.pi[j] * R + 1.0;
    return std::fmin(std::sqrt(mean_over_grains(grain_error_variance) / grains), s.m2 - s.m1);
}

bool post_burn_in(int n) { return n >= BUIN; }

// Counts a burn-in proposal towards its move's scale.
void tune(ProposalTuner* t, int n, bool accepted)
{
    if (!post_burn_in(n))
        tuner_record(t, accepted);
}

// Decides a move that changed component j (of the current components,
// s.comp) into `changed` and carried the true ages assigned to it to s.yprop.
// r holds the move's prior, proposal and observation terms; the mixture
// likelihood of the ages and the chance of the assignments (drawn with
// log_chance_before) are added here. Only component j's densities and the
// rows of the carried ages change. On acceptance the densities and the ages
// are taken over; true when accepted.
bool decide_with_carried_ages(int j, const SkewComponent& changed, double r, double log_chance_before)
{
    SkewRun& s = skw;
    const int k = s.k;
    for (int c = 0; c < k; c++)
        s.comppr[c] = s.comp[c];
    s.comppr[j] = changed;
    for (int i = 0; i < R; i++) {
        if (s.held[i] == j) {
            SkewDensityRow(s.compdenpr[i], s.yprop[i], s.comppr, k);
            continue;
        }
        for (int c = 0; c < k; c++)
            s.compdenpr[i][c] = s.compden[i][c];
        s.compdenpr[i][j] = skt_at(s.yprop[i], s.comppr[j]);
    }
    s.like[1] = table_log_likelihood_at(s.compdenpr, s.yprop, s.comppr, s.pi, k);
    r += assignment_log_chance(s.compdenpr, s.yprop, s.comppr) - log_chance_before;
    if (!decide_with_proposed_densities(r))
        return false;
    for (int i = 0; i < R; i++)
        s.y[i] = s.yprop[i];
    return true;
}

// Shifts location j and the true ages assigned to it; true when accepted.
bool shift_location_with_its_ages(int j)
{
    SkewRun& s = skw;
    current_components();
    const double log_chance_before = draw_assignments_log_chance();
    const double shift = s.sigmu * location_step(j) * gasdev();
    const double m = s.mu[j] + shift;
    // Births never place a location below 0 nor any move outside the data's
    // range: the two would otherwise sample different priors.
    if (m > s.m2 || m < s.m1 || m < 0.0)
        return false;
    double r = norma1(m, s.xi, s.kappa) - norma1(s.mu[j], s.xi, s.kappa);
    const double inv_a2 = 1.0 / (s.alpha_curr * s.alpha_curr);
    for (int i = 0; i < R; i++) {
        s.yprop[i] = s.y[i];
        if (s.held[i] != j)
            continue;
        s.yprop[i] += shift;
        const double prec = s.epsilon[i] * inv_a2;
        r += norma1(s.x[i], s.yprop[i], prec) - norma1(s.x[i], s.y[i], prec);
    }
    if (!decide_with_carried_ages(j, skew_component(m, s.lambda[j], s.nu1[j], s.nu2[j]), r, log_chance_before))
        return false;
    s.mu[j] = m;
    return true;
}

// --- A scale stretched together with the true ages it holds ---------------
//
// Where the grains show no more spread than their errors, a component's
// scale is free below the errors, and its true ages, spread over the scale,
// hold it: a scale moved on its own must wait for the ages to follow, by a
// few per cent a sweep, so the scale crossed its decades in thousands of
// sweeps and the locations and shapes tied to it with it. Here the scale of
// component j is stretched by c and every true age assigned to it (drawn as
// for the location move) is stretched about its location by the same c,
// which leaves each one at the same place in its component's shape. The map
// takes (lambda, ages) to (lambda / c, mu + c (ages - mu)): its Jacobian is
// c^(n - 1) for n ages.

// ln of the prior density of the inverse scale lambda of a component.
double inverse_scale_prior(double lambda)
{
    const SkewRun& s = skw;
    if (SIGMA_BOUND != 1)
        return inverse_scale_log_prior(lambda, s.eta, s.beta);
    const double sc = 1.0 / lambda;
    if (!(sc > s.sigma_min && sc < s.sigma_max))
        return -std::numeric_limits<double>::infinity();
    return bounded_scale_log_density(sc, s.sigma_min, s.sigma_max) + 2.0 * std::log(sc);
}

// Stretches scale j and the true ages assigned to it; true when accepted.
bool stretch_scale_with_its_ages(int j)
{
    SkewRun& s = skw;
    current_components();
    const double log_chance_before = draw_assignments_log_chance();
    const double log_c = s.sigstretch * gasdev();
    const double c = std::exp(log_c);
    const double lambda = s.lambda[j] / c;
    if (SIGMA_BOUND != 1 && lambda > s.lam_resolved)
        return false;
    double r = inverse_scale_prior(lambda) - inverse_scale_prior(s.lambda[j]) - log_c;
    const double inv_a2 = 1.0 / (s.alpha_curr * s.alpha_curr);
    for (int i = 0; i < R; i++) {
        s.yprop[i] = s.y[i];
        if (s.held[i] != j)
            continue;
        s.yprop[i] = s.mu[j] + c * (s.y[i] - s.mu[j]);
        const double prec = s.epsilon[i] * inv_a2;
        r += log_c + norma1(s.x[i], s.yprop[i], prec) - norma1(s.x[i], s.y[i], prec);
    }
    if (!std::isfinite(r) ||
        !decide_with_carried_ages(j, skew_component(s.mu[j], lambda, s.nu1[j], s.nu2[j]), r, log_chance_before))
        return false;
    s.lambda[j] = lambda;
    return true;
}

// A scale step that is not positive leaves the scales where they start.
void stretch_scales_with_their_ages(int n)
{
    SkewRun& s = skw;
    if (!(s.sigstretch > 0.0))
        return;
    held_chances.valid = false;
    for (int j = 0; j < s.k; j++) {
        const bool accepted = stretch_scale_with_its_ages(j);
        held_chances.valid = held_chances.valid && !accepted;
        tune(&s.tune_stretch, n, accepted);
    }
}

// One location at a time: a joint step of all locations must be small enough
// for the worst-placed of them, which holds back the others.
void move_locations(int n)
{
    SkewRun& s = skw;
    held_chances.valid = false;
    for (int j = 0; j < s.k; j++) {
        const bool accepted = shift_location_with_its_ages(j);
        held_chances.valid = held_chances.valid && !accepted;
        tune(&s.tune_mu, n, accepted);
        if (post_burn_in(n)) {
            s.ctmu++;
            s.accmu += accepted ? 1 : 0;
        }
    }
}


void move_inverse_scales(void)
{
    SkewRun& s = skw;
    double* prop = s.vec;
    double r = 0.0;
    bool outside = false;
    for (int j = 0; j < s.k; j++) {
        if (SIGMA_BOUND == 1) {
            const double sc = 1.0 / s.lambda[j];
            s.sigma[j] = sc;
            const float step = static_cast<float>(s.sigl * gasdev());
            const float sum = static_cast<float>(bounded_scale_logit(sc, s.sigma_min, s.sigma_max) + step);
            const float q = static_cast<float>(std::exp(static_cast<double>(sum)));
            const double sp = (s.sigma_min + q * s.sigma_max) / (q + 1.0);
            prop[j] = 1.0 / sp;
            // The walk is on the logit of the scale, whose prior is the
            // standard normal there (as a birth draws it).
            const double z = bounded_scale_logit(sc, s.sigma_min, s.sigma_max),
                         zp = bounded_scale_logit(sp, s.sigma_min, s.sigma_max);
            r += 0.5 * (z * z - zp * zp);
        } else {
            // A walk on ln lambda.
            prop[j] = std::exp(std::log(s.lambda[j]) + s.sigl * gasdev());
            r += inverse_scale_prior(prop[j]) - inverse_scale_prior(s.lambda[j]) + std::log(prop[j]) -
                 std::log(s.lambda[j]);
            if (prop[j] > s.lam_resolved)
                outside = true;
        }
    }
    s.ctl += s.counting ? 1 : 0;
    // The gamma prior of the scales stops where the ages can resolve them.
    if (outside)
        return;
    propose_densities(s.mu, prop, s.nu1, s.nu2, s.k);
    s.like[1] = table_log_likelihood(s.compdenpr, s.comppr, s.pi, s.k);
    if (decide_with_proposed_densities(r)) {
        for (int j = 0; j < s.k; j++)
            s.lambda[j] = prop[j];
        s.accl += s.counting ? 1 : 0;
    }
}

void move_weights(int n)
{
    SkewRun& s = skw;
    const int k = s.k;
    double* prop = s.vec;
    double* ratios = s.vec1;
    double sum = 1.0;
    for (int j = 0; j < k - 1; j++) {
        ratios[j] = std::log(s.pi[j] / s.pi[k - 1]) + s.sigpi * gasdev();
        sum += std::exp(ratios[j]);
    }
    for (int j = 0; j < k - 1; j++)
        prop[j] = std::exp(ratios[j]) / sum;
    prop[k - 1] = 1.0 / sum;
    s.like[1] = table_log_likelihood(s.compden, current_components(), prop, k);
    const double r = s.like[1] - s.like[0] + priorp(prop, s.delta, k) - priorp(s.pi, s.delta, k);
    const bool accepted = accepts(r);
    tune(&s.tune_pi, n, accepted);
    s.ctpi += s.counting ? 1 : 0;
    if (accepted) {
        for (int j = 0; j < k; j++)
            s.pi[j] = prop[j];
        s.like[0] = s.like[1];
        s.accpi += s.counting ? 1 : 0;
    }
}

// --- Shape parameters and types -------------------------------------------

double log_offset(double nu) { return std::log(1e-14 + nu - skw.tr); }
double from_log_offset(double theta) { return skw.tr + std::exp(theta); }
double logit_shape(double nu) { return std::log(1e-14 + (nu - skw.tr) / (skw.tpt - nu)); }
double from_logit(double t)
{
    const double e = exponen(t);
    return (e * skw.tpt + skw.tr) / (e + 1.0);
}
double proposal_density(double value, double centre) { return norma(value, centre, 1.0 / (skw.signu * skw.signu)); }

// Type terms of a skewed pair under the gamma prior (G) and the uniform (U).
double type_term_gamma(double nu1, double nu2)
{
    if (nu1 > nu2)
        return w2 - std::log(1e-14 + nu1 - skw.tr);
    return std::log(skw.phi) - (nu2 - nu1) * skw.phi + w3;
}
double type_term_uniform(double nu1, double nu2)
{
    if (nu2 > nu1)
        return w3 - std::log(1e-14 + skw.tpt - nu1);
    return w2 - std::log(1e-14 + nu1 - skw.tr);
}
double box_log(double nu) { return std::log(1e-14 + (skw.tpt - nu) * (nu - skw.tr)); }
double box_log_exact(double nu) { return std::log((nu - skw.tr) * (skw.tpt - nu)); }

// Each returns the contribution of one component to the log ratio and puts
// its proposal into *p1, *p2.
double symmetric_keeps(double nu, double* p1)
{
    const SkewRun& s = skw;
    if (IPROP == 2) {
        const double th = log_offset(nu);
        const double thp = th + s.signu * gasdev();
        *p1 = from_log_offset(thp);
        return gammadens1(1e-14 + *p1 - s.tr, s.a, s.b) - gammadens1(1e-14 + nu - s.tr, s.a, s.b) + thp - th;
    }
    const double t = logit_shape(nu);
    *p1 = from_logit(t + s.signu * gasdev());
    return box_log(*p1) - box_log(nu);
}

double symmetric_to_skewed(double nu, double* p1, double* p2)
{
    const SkewRun& s = skw;
    if (IPROP == 2) {
        const double th = log_offset(nu);
        const double th1 = th + s.signu * gasdev();
        const double th2 = th + s.signu * gasdev();
        *p1 = from_log_offset(th1);
        *p2 = from_log_offset(th2);
        return gammadens(1e-14 + *p1 - s.tr, s.c, s.d) + type_term_gamma(*p1, *p2) + th1 + th2 -
               gammadens(1e-14 + nu - s.tr, s.a, s.b) - w1 - th + proposal_density(th, th1) +
               std::log(1.0 - s.omegask) - proposal_density(th2, th) - proposal_density(th1, th) -
               std::log(1.0 - s.omegas);
    }
    const double t = logit_shape(nu);
    const double t1 = t + s.signu * gasdev();
    const double t2 = t + s.signu * gasdev();
    double r = -proposal_density(t2, t);
    *p1 = from_logit(t1);
    *p2 = from_logit(t2);
    r += type_term_uniform(*p1, *p2) + std::log((1.0 - s.omegask) / (1.0 - s.omegas)) +
         std::log(1e-14 + (*p1 - s.tr) * (s.tpt - *p1) / ((s.tpt - nu) * (nu - s.tr))) + box_log(*p2) -
         std::log(s.tpt - s.tr) - w1;
    return r;
}

double skewed_keeps(double nu1, double nu2, double* p1, double* p2)
{
    const SkewRun& s = skw;
    if (IPROP == 2) {
        const double th1 = log_offset(nu1), th2 = log_offset(nu2);
        const double th1p = th1 + s.signu * gasdev();
        const double th2p = th2 + s.signu * gasdev();
        *p1 = from_log_offset(th1p);
        *p2 = from_log_offset(th2p);
        return gammadens1(1e-14 + *p1 - s.tr, s.c, s.d) - gammadens1(1e-14 + nu1 - s.tr, s.c, s.d) +
               type_term_gamma(*p1, *p2) - type_term_gamma(nu1, nu2) + th1p + th2p - th1 - th2;
    }
    const double t1 = logit_shape(nu1), t2 = logit_shape(nu2);
    *p1 = from_logit(t1 + s.signu * gasdev());
    *p2 = from_logit(t2 + s.signu * gasdev());
    return type_term_uniform(*p1, *p2) - type_term_uniform(nu1, nu2) + box_log_exact(*p1) + box_log_exact(*p2) -
           box_log_exact(nu1) - box_log_exact(nu2);
}

double skewed_to_symmetric(double nu1, double nu2, double* p1)
{
    const SkewRun& s = skw;
    if (IPROP == 2) {
        const double th1 = log_offset(nu1), th2 = log_offset(nu2);
        const double thp = th1 + s.signu * gasdev();
        *p1 = from_log_offset(thp);
        return gammadens(1e-14 + *p1 - s.tr, s.a, s.b) + w1 + thp - gammadens(1e-14 + nu1 - s.tr, s.c, s.d) -
               type_term_gamma(nu1, nu2) - th1 - th2 + proposal_density(th1, thp) +
               proposal_density(th2, thp) + std::log(1.0 - s.omegas) - proposal_density(thp, th1) -
               std::log(1.0 - s.omegask);
    }
    const double t1 = logit_shape(nu1), t2 = logit_shape(nu2);
    const double tp = t1 + s.signu * gasdev();
    double r = proposal_density(t2, tp);
    *p1 = from_logit(tp);
    r += -type_term_uniform(nu1, nu2) + std::log((1.0 - s.omegas) / (1.0 - s.omegask)) +
         std::log(1e-14 + (*p1 - s.tr) * (s.tpt - *p1) / ((s.tpt - nu1) * (nu1 - s.tr))) + w1 -
         box_log(nu2) + std::log(s.tpt - s.tr);
    return r;
}

void move_shapes(void)
{
    SkewRun& s = skw;
    double* p1 = s.vec2;
    double* p2 = s.vec3;
    double r = 0.0;
    for (int j = 0; j < s.k; j++) {
        const double u = genrand();
        if (s.indic[j] == 1) {
            if (u < s.omegas) {
                indicprop[j] = 1;
                r += symmetric_keeps(s.nu1[j], &p1[j]);
                p2[j] = p1[j];
            } else {
                indicprop[j] = 0;
                r += symmetric_to_skewed(s.nu1[j], &p1[j], &p2[j]);
            }
        } else if (u < s.omegask) {
            indicprop[j] = 0;
            r += skewed_keeps(s.nu1[j], s.nu2[j], &p1[j], &p2[j]);
        } else {
            indicprop[j] = 1;
            r += skewed_to_symmetric(s.nu1[j], s.nu2[j], &p1[j]);
            p2[j] = p1[j];
        }
    }
    s.ctnu += s.counting ? 1 : 0;
    propose_densities(s.mu, s.lambda, p1, p2, s.k);
    s.like[1] = table_log_likelihood(s.compdenpr, s.comppr, s.pi, s.k);
    if (decide_with_proposed_densities(r)) {
        for (int j = 0; j < s.k; j++) {
            s.nu1[j] = p1[j];
            s.nu2[j] = p2[j];
            s.indic[j] = indicprop[j];
        }
        s.accnu += s.counting ? 1 : 0;
    }
}

void draw_beta(void)
{
    SkewRun& s = skw;
    double sum = 0.0;
    for (int j = 0; j < s.k; j++)
        sum += s.lambda[j] * s.lambda[j];
    s.beta = rgamma(s.k * s.eta + s.g, s.h + sum);
}

void move_truncation_point(void)
{
    SkewRun& s = skw;
    double top = s.nu1[0];
    for (int j = 0; j < s.k; j++) {
        if (s.nu1[j] > top)
            top = s.nu1[j];
        if (s.nu2[j] > top)
            top = s.nu2[j];
    }
    s.cttpt += s.counting ? 1 : 0;
    const double bp = top + exponen(std::log(1e-14 + s.tpt - top) + s.sigtr * gasdev());
    double r = 0.0;
    for (int j = 0; j < s.k; j++)
        if (s.indic[j] == 0 && s.nu2[j] > s.nu1[j])
            r += std::log(1e-14 + s.tpt - s.nu1[j]) - std::log(1e-14 + bp - s.nu1[j]);
    r += s.k * std::log(1e-14 + s.tpt - s.tr) - s.k * std::log(1e-14 + bp - s.tr) + (s.tpt - bp) * s.pp +
         std::log(1e-14 + bp - top) - std::log(1e-14 + s.tpt - top);
    if (accepts(r) && bp > top) {
        s.tpt = bp;
        s.acctpt += s.counting ? 1 : 0;
    }
}

// Takes component rem out: the others move down a slot, the weights become
// the k - 1 given and the densities those of compdenpr.
void drop_component(int rem, const double* weights)
{
    SkewRun& s = skw;
    const int k = s.k;
    for (int j = rem; j < k - 1; j++) {
        s.mu[j] = s.mu[j + 1];
        s.lambda[j] = s.lambda[j + 1];
        s.nu1[j] = s.nu1[j + 1];
        s.nu2[j] = s.nu2[j + 1];
        s.indic[j] = s.indic[j + 1];
    }
    for (int j = 0; j < k - 1; j++)
        s.pi[j] = weights[j];
    copy_columns(s.compden, s.compdenpr, k - 1);
    s.k = k - 1;
}

void death(void)
{
    SkewRun& s = skw;
    const int k = s.k;
    const double u = genrand();
    int rem = k - 1;
    double cum = 0.0;
    for (int j = 0; j < k - 1; j++) {
        cum += 1.0 / k;
        if (u < cum) {
            rem = j;
            break;
        }
    }
    double* weights = s.vec;
    const double keep = 1.0 - s.pi[rem];
    const SkewComponent* now = current_components();
    for (int j = 0, t = 0; j < k; j++) {
        if (j == rem)
            continue;
        weights[t] = s.pi[j] / keep;
        s.comppr[t] = now[j];
        for (int i = 0; i < R; i++)
            s.compdenpr[i][t] = s.compden[i][j];
        t++;
    }
    s.like[1] = table_log_likelihood(s.compdenpr, s.comppr, weights, k - 1);
    const double r = rjacc(s.like[0], s.like[1], s.pi[rem], s.delta, s.lphi, k, 0) - s.birth_mean_term;
    if (!accepts(r))
        return;
    drop_component(rem, weights);
    s.like[0] = s.like[1];
    s.accbd += s.counting ? 1 : 0;
}

// Inverse scale of a newcomer, drawn from its prior; false beyond the
// resolved scales, where the prior is 0 and the proposal is refused.
bool draw_newcomer_inverse_scale(double* lambda)
{
    SkewRun& s = skw;
    if (SIGMA_BOUND == 1) {
        const float z = static_cast<float>(gasdev());
        const double q = std::exp(static_cast<double>(z));
        *lambda = 1.0 / ((s.sigma_min + q * s.sigma_max) / (q + 1.0));
        return true;
    }
    *lambda = std::sqrt(rgamma(s.eta, s.beta));
    return *lambda <= s.lam_resolved;
}

// Shape parameters of a newcomer; returns its type flag (1 symmetric).
int draw_newcomer_shapes(double* nu1, double* nu2)
{
    SkewRun& s = skw;
    if (std::log(genrand()) < w1) {
        s.iw1++;
        *nu1 = (IPROP == 2) ? s.tr + rgamma(s.a, s.b) + 1e-14 : s.tr + genrand() * (s.tpt - s.tr);
        *nu2 = *nu1;
        return 1;
    }
    *nu1 = (IPROP == 2) ? s.tr + rgamma(s.c, s.d) + 1e-14 : s.tr + genrand() * (s.tpt - s.tr);
    const float f = static_cast<float>(std::exp(w2));
    const float p = static_cast<float>(f / (std::exp(w3) + f));
    if (genrand() < p) {
        s.iw2++;
        *nu2 = s.tr + genrand() * (*nu1 - s.tr);
    } else {
        s.iw3++;
        *nu2 = (IPROP == 2) ? *nu1 - std::log(1.0 - genrand()) / s.phi : *nu1 + genrand() * (s.tpt - *nu1);
    }
    return 0;
}

bool newcomer_saturated(int column)
{
    for (int i = 0; i < R; i++)
        if (skw.compden[i][column] >= kSaturated)
            return true;
    return false;
}

// Puts the newcomer, whose weight and densities sit in slot k, into a slot
// drawn uniformly from 0..k, the components from there on moving up one.
// A death removes any component alike, so each birth is undone by exactly one
// death and the pair keeps the chain's target with its labels, as every
// other move does. Always appending it made the last component the youngest
// and mostly the lightest (with latent ages its weight lay in the smallest
// fifth of its prior 28 % of the time), and since the weight move measures
// every weight against the last one, the weights as a whole lost about
// 0.5 % of their smallest fifth.
void place_newcomer(int k, double mu, double lambda, double nu1, double nu2, int indic)
{
    SkewRun& s = skw;
    int slot = static_cast<int>(genrand() * (k + 1));
    if (slot > k)
        slot = k;
    const double weight = s.pi[k];
    for (int j = k; j > slot; j--) {
        s.mu[j] = s.mu[j - 1];
        s.lambda[j] = s.lambda[j - 1];
        s.nu1[j] = s.nu1[j - 1];
        s.nu2[j] = s.nu2[j - 1];
        s.indic[j] = s.indic[j - 1];
        s.pi[j] = s.pi[j - 1];
    }
    s.mu[slot] = mu;
    s.lambda[slot] = lambda;
    s.nu1[slot] = nu1;
    s.nu2[slot] = nu2;
    s.indic[slot] = indic;
    s.pi[slot] = weight;
    for (int i = 0; i < R; i++) {
        const double newcomer = s.compden[i][k];
        for (int j = k; j > slot; j--)
            s.compden[i][j] = s.compden[i][j - 1];
        s.compden[i][slot] = newcomer;
    }
}

void birth(void)
{
    SkewRun& s = skw;
    const int k = s.k;
    const double g1 = rgamma(1.0, 1.0);
    const double gk = rgamma(static_cast<double>(k), 1.0);
    const double w = g1 / (gk + g1);
    prop_flag = 0;
    double mu;
    do {
        mu = s.xi + s.kap * gasdev();
    } while (mu < 0.0);
    if (mu > s.m2 || mu < s.m1)
        prop_flag = 1;
    double lambda;
    if (!draw_newcomer_inverse_scale(&lambda))
        prop_flag = 1;
    double nu1, nu2;
    indicprop[0] = draw_newcomer_shapes(&nu1, &nu2);
    double* weights = s.vec;
    for (int j = 0; j < k; j++)
        weights[j] = s.pi[j] * (1.0 - w);
    weights[k] = w;
    // Column k of compden is free: the newcomer's densities go there.
    RefreshSkewComponents(s.comppr, s.mu, s.lambda, s.nu1, s.nu2, k);
    s.comppr[k] = skew_component(mu, lambda, nu1, nu2);
    for (int i = 0; i < R; i++)
        s.compden[i][k] = skt_at(s.y[i], s.comppr[k]);
    s.like[1] = range_checked_likelihood(table_log_likelihood(s.compden, s.comppr, weights, k + 1));
    const double r = rjacc(s.like[0], s.like[1], w, s.delta, s.lphi, k, 1) + s.birth_mean_term;
    if (!accepts(r) || newcomer_saturated(k))
        return;
    for (int j = 0; j <= k; j++)
        s.pi[j] = weights[j];
    place_newcomer(k, mu, lambda, nu1, nu2, indicprop[0]);
    s.like[0] = s.like[1];
    s.k = k + 1;
    s.accbd += s.counting ? 1 : 0;
}

void birth_or_death(void)
{
    SkewRun& s = skw;
    s.ct3 += s.counting ? 1 : 0;
    if (s.k == 1)
        birth();
    else if (s.k >= KM)
        death();
    else if (genrand() < 0.5)
        birth();
    else
        death();
}

// --- Hand-over: a component dies into its neighbour, and its reverse ---------
//
// On data without dispersion the scales fall far below the grains' errors, so
// each component's true ages sit on its location. One cluster of grains held
// by two tight components a few Ma apart then keeps both: a death leaves the
// dead one's ages far out in the others' tails and is refused, and k falls
// only once one of the two has lost every grain by the slow drift of the age
// redraws. Here a dying component hands its grains to its neighbour instead.
//
// Each grain is first assigned to a component, drawn from the chance that its
// true age belongs there. The move is then an ordinary reversible jump on the
// ages, assignments and parameters together, whose target is the mixture's
// with each age counted under its own component (pi_j f_j(y)); drawing the
// assignments exactly from it and dropping them after the move keeps the
// chain's own target.
//
// Absorb: pick a component c and a side; its nearest neighbour d on that
// side takes c's weight, and every true age assigned to c moves to the same
// quantile of d (see AgeCarrier). Release, its reverse: pick a component d;
// a newcomer c goes at mu_d + s v (see draw_newcomer_offset), refused if
// another location lies between the two; its inverse scale and shapes come
// from their priors, a share u ~ U(0, 1) of d's weight, and each grain
// assigned to d goes with it by a chance worked from its observed age under
// the two locations (see release_choice_log), its true age carried to the
// same quantile of the newcomer.
//
// Carrying an age to the same quantile, not only translating it by the
// locations' difference, lands a tight component's ages as tight in a wider
// keeper and a heavy tail's far ages in a light one's body: the map takes
// one component's density onto the other's, so its Jacobian cancels the
// ratio of the two densities at the grain's two ages, and neither the
// scales nor the shapes of the two components weigh on the grains that
// change hands. The newcomer's scale and shapes can then come from their
// priors whatever the keeper's. (Translated ages alone cost each grain the
// mismatch of the two shapes, tens of units of log ratio per absorb on the
// planted sets, and were seldom accepted.)

// The chance of proposing a release at k components (else an absorb): a
// release is certain at one component and impossible at the capacity KM.
double release_chance(int k)
{
    if (k >= KM)
        return 0.0;
    return k <= 1 ? 1.0 : 0.5;
}

// ln of the prior mass of a location's normal over the range the locations
// are kept in, [max(m1, 0), m2].
double location_prior_log_mass(void)
{
    const SkewRun& s = skw;
    return mean_prior_log_mass(s.xi, s.kappa, s.m1, s.m2);
}

bool location_in_range(double m)
{
    const SkewRun& s = skw;
    return m >= s.m1 && m <= s.m2 && m >= 0.0;
}

// A grain's error variance as the hand-over weighs it: never wider than the
// range of the locations, where a wider error no longer tells them apart.
double choice_variance(int i)
{
    const SkewRun& s = skw;
    const double range = s.m2 - s.m1;
    return std::fmin(grain_error_variance(i), range * range);
}

// The step unit s of a newcomer's distance from its neighbour: the root mean
// square of the grains' errors so weighed (the range without grains). It
// depends on nothing the move changes.
double hand_over_step(void)
{
    const SkewRun& s = skw;
    if (R == 0)
        return s.m2 - s.m1;
    return std::sqrt(mean_over_grains(choice_variance));
}

// The newcomer's offset from the keeper in units of s: half the time
// standard normal, to split a cluster, half the time normal over the whole
// range of the locations, so that a light component far from its
// neighbour, which a release rarely places there, can still die into it.
double newcomer_offset_wide(double step)
{
    const SkewRun& s = skw;
    return (s.m2 - s.m1) / step;
}

double draw_newcomer_offset(double step)
{
    const double z = gasdev();
    return genrand() < 0.5 ? z : z * newcomer_offset_wide(step);
}

double newcomer_offset_log_density(double v, double step)
{
    const double wide = newcomer_offset_wide(step);
    const double near = norma1(v, 0.0, 1.0), far = norma1(v, 0.0, 1.0 / (wide * wide));
    return std::log(0.5) + std::max(near, far) + log1p_exp(-std::fabs(near - far));
}

// What a hand-over changes: the keeper d and the newcomer c (the dying
// component of an absorb), the newcomer's share u of the pooled weight P,
// and each grain's part (s.held: kOther, kStays with d, kGoes with c), its
// true age with d (at_keeper) and with c (at_newcomer).
enum GrainPart { kOther = 0, kStays = 1, kGoes = 2 };

struct HandOver {
    int k_small; // components without the newcomer
    double keeper_mu, keeper_lambda, keeper_nu1, keeper_nu2;
    double newcomer_mu, newcomer_lambda, newcomer_nu1, newcomer_nu2;
    double share, pooled, step;
    double share_log_odds; // ln share - ln (1 - share), the same for every grain
    void set_share(double u)
    {
        share = u;
        share_log_odds = std::log(u) - std::log(1.0 - u);
    }
    const double *at_keeper, *at_newcomer;
};

// Component d as the hand-over's keeper.
void take_keeper(HandOver* h, int d)
{
    const SkewRun& s = skw;
    h->keeper_mu = s.mu[d];
    h->keeper_lambda = s.lambda[d];
    h->keeper_nu1 = s.nu1[d];
    h->keeper_nu2 = s.nu2[d];
}

// ln of the chance that grain i, assigned to the keeper, goes with the
// newcomer (goes) or stays: the share weighted by how well each location
// fits the grain's observed age.
double release_choice_log(const HandOver& h, int i, bool goes)
{
    const SkewRun& s = skw;
    const double v = choice_variance(i);
    const double to_newcomer = s.x[i] - h.newcomer_mu, to_keeper = s.x[i] - h.keeper_mu;
    const double log_odds = h.share_log_odds + (to_keeper * to_keeper - to_newcomer * to_newcomer) / (2.0 * v);
    return -log1p_exp(goes ? -log_odds : log_odds);
}

// ln of the complete-data target and proposal ratio of the release that
// leads from the state with k_small components to the one with the newcomer.
// An absorb's ratio is its negative.
double release_log_ratio(const HandOver& h)
{
    const SkewRun& s = skw;
    const int k_small = h.k_small, k_big = k_small + 1;
    const double u = h.share;
    double r = 0.0;
    // Prior of k (Poisson or uniform) and of the weights (Dirichlet(delta)).
    if (KPROP == 2)
        r += s.lphi - std::log(static_cast<double>(k_big));
    r += std::lgamma(k_big * s.delta) - std::lgamma(k_small * s.delta) - std::lgamma(s.delta) +
         (s.delta - 1.0) * (std::log(u) + std::log(1.0 - u) + std::log(h.pooled));
    // The newcomer's location; its inverse scale and shapes are drawn from
    // their priors, which cancel.
    r += norma1(h.newcomer_mu, s.xi, s.kappa) - location_prior_log_mass();
    // Every grain that changes hands: its weight, its observed age at its new
    // true age and the chance of its choice (its density and the Jacobian of
    // its age's map cancel).
    const double inv_a2 = 1.0 / (s.alpha_curr * s.alpha_curr);
    const double log_stays = std::log(1.0 - u), log_goes = std::log(u);
    for (int i = 0; i < R; i++) {
        if (s.held[i] == kStays) {
            r += log_stays - release_choice_log(h, i, false);
        } else if (s.held[i] == kGoes) {
            const double prec = s.epsilon[i] * inv_a2;
            r += log_goes + norma1(s.x[i], h.at_newcomer[i], prec) - norma1(s.x[i], h.at_keeper[i], prec) -
                 release_choice_log(h, i, true);
        }
    }
    // Choosing the move and its pieces: absorb c (1 / k_big) and its side
    // (1 / 2) against release d (1 / k_small), its newcomer's slot (1 / k_big)
    // and v.
    const double v = (h.newcomer_mu - h.keeper_mu) / h.step;
    r += std::log(1.0 - release_chance(k_big)) - std::log(release_chance(k_small)) +
         std::log(static_cast<double>(k_small)) - std::log(2.0) - newcomer_offset_log_density(v, h.step);
    // Jacobian of (v, u, P) to (mu_c, pi_c, pi_d).
    r += std::log(h.step) + std::log(h.pooled);
    return r;
}

// Draws every grain's component into s.held from the chance that its true
// age belongs there.
void draw_assignments(void)
{
    SkewRun& s = skw;
    const SkewComponent* comps = current_components();
    double* chances = s.vec4;
    for (int i = 0; i < R; i++) {
        assignment_chances(s.compden[i], s.y[i], comps, s.pi, s.k, chances);
        s.held[i] = draw_index(chances, s.k);
    }
}

// The true age y of the component (mu, lambda, nu1, nu2) carried to the same
// quantile of the component (to_mu, to_lambda, to1, to2); false where the
// map does not reach (far beyond what a double resolves). The map between
// the two pairs of shapes is made at the first grain carried and serves the
// rest of the move.
struct AgeCarrier {
    double mu, lambda, nu1, nu2, to_mu, to_lambda, to1, to2;
    std::optional<SktQuantileMap> shapes_map;

    bool carry(double y, double* out)
    {
        if (!shapes_map)
            shapes_map.emplace(nu1, nu2, to1, to2);
        double t;
        if (!shapes_map->map(lambda * (y - mu), &t))
            return false;
        *out = to_mu + t / to_lambda;
        return std::isfinite(*out);
    }
};

// Whether a location other than that of component a lies between lo and hi.
bool location_between(double lo, double hi, int a)
{
    const SkewRun& s = skw;
    if (lo > hi)
        std::swap(lo, hi);
    for (int j = 0; j < s.k; j++)
        if (j != a && s.mu[j] >= lo && s.mu[j] <= hi)
            return true;
    return false;
}

// The nearest location above (side 1) or below (side -1) that of c; -1 when
// there is none.
int neighbour_on_side(int c, int side)
{
    const SkewRun& s = skw;
    int best = -1;
    for (int j = 0; j < s.k; j++) {
        const double gap = side * (s.mu[j] - s.mu[c]);
        if (j != c && gap > 0.0 && (best < 0 || gap < side * (s.mu[best] - s.mu[c])))
            best = j;
    }
    return best;
}

void absorb(void)
{
    SkewRun& s = skw;
    const int k = s.k;
    draw_assignments();
    const int c = std::min(static_cast<int>(genrand() * k), k - 1);
    const int d = neighbour_on_side(c, genrand() < 0.5 ? -1 : 1);
    s.ct_hand_over += s.counting ? 1 : 0;
    if (d < 0)
        return;
    HandOver h;
    h.k_small = k - 1;
    take_keeper(&h, d);
    h.newcomer_mu = s.mu[c];
    h.newcomer_lambda = s.lambda[c];
    h.newcomer_nu1 = s.nu1[c];
    h.newcomer_nu2 = s.nu2[c];
    h.pooled = s.pi[c] + s.pi[d];
    h.set_share(s.pi[c] / h.pooled);
    h.step = hand_over_step();
    AgeCarrier to_keeper{h.newcomer_mu, h.newcomer_lambda, h.newcomer_nu1, h.newcomer_nu2,
                         h.keeper_mu,   h.keeper_lambda,   h.keeper_nu1,   h.keeper_nu2,   {}};
    for (int i = 0; i < R; i++) {
        const int j = s.held[i];
        s.held[i] = j == c ? kGoes : (j == d ? kStays : kOther);
        s.yprop[i] = s.y[i];
        if (j == c && !to_keeper.carry(s.y[i], &s.yprop[i]))
            return;
    }
    h.at_keeper = s.yprop;
    h.at_newcomer = s.y;
    // The ratio decides alone: the densities of the state without c serve
    // only an accepted absorb (the same draw either way, so the chain is
    // the same as when they were always worked out).
    if (!accepts(-release_log_ratio(h)))
        return;
    // The state without c: d holds the pooled weight and c's grains.
    double* weights = s.vec;
    for (int j = 0, t = 0; j < k; j++) {
        if (j == c)
            continue;
        weights[t] = j == d ? h.pooled : s.pi[j];
        s.comppr[t] = s.comp[j];
        for (int i = 0; i < R; i++) {
            if (s.held[i] == kGoes)
                continue;
            s.compdenpr[i][t] = s.compden[i][j];
        }
        t++;
    }
    for (int i = 0; i < R; i++)
        if (s.held[i] == kGoes)
            SkewDensityRow(s.compdenpr[i], s.yprop[i], s.comppr, k - 1);
    // The ratio holds the whole change of the target; the chain's own
    // log-likelihood is only kept up to date.
    const double like = table_log_likelihood_at(s.compdenpr, s.yprop, s.comppr, weights, k - 1);
    if (table_saturated(s.compdenpr, k - 1))
        return;
    for (int i = 0; i < R; i++)
        s.y[i] = s.yprop[i];
    drop_component(c, weights);
    s.like[0] = like;
    s.acc_hand_over += s.counting ? 1 : 0;
}

void release(void)
{
    SkewRun& s = skw;
    const int k = s.k;
    draw_assignments();
    const int d = std::min(static_cast<int>(genrand() * k), k - 1);
    s.ct_hand_over += s.counting ? 1 : 0;
    HandOver h;
    h.k_small = k;
    h.step = hand_over_step();
    take_keeper(&h, d);
    h.newcomer_mu = s.mu[d] + h.step * draw_newcomer_offset(h.step);
    prop_flag = draw_newcomer_inverse_scale(&h.newcomer_lambda) ? 0 : 1;
    const int indic = draw_newcomer_shapes(&h.newcomer_nu1, &h.newcomer_nu2);
    h.set_share(genrand());
    if (!location_in_range(h.newcomer_mu) || location_between(h.keeper_mu, h.newcomer_mu, d) ||
        !(h.share > 0.0 && h.share < 1.0))
        prop_flag = 1;
    h.pooled = s.pi[d];
    AgeCarrier to_newcomer{h.keeper_mu,   h.keeper_lambda,   h.keeper_nu1,   h.keeper_nu2,
                           h.newcomer_mu, h.newcomer_lambda, h.newcomer_nu1, h.newcomer_nu2, {}};
    for (int i = 0; i < R; i++) {
        s.yprop[i] = s.y[i];
        if (s.held[i] != d) {
            s.held[i] = kOther;
            continue;
        }
        const bool goes = std::log(genrand()) < release_choice_log(h, i, true);
        s.held[i] = goes ? kGoes : kStays;
        // A refused release carries no more ages: every grain still draws
        // its choice, so the chain's stream stays as it was.
        if (goes && prop_flag != 1 && !to_newcomer.carry(s.y[i], &s.yprop[i]))
            prop_flag = 1;
    }
    h.at_keeper = s.y;
    h.at_newcomer = s.yprop;
    // A refused release still takes the acceptance draw; its ratio is then
    // never used. The densities of the state with the newcomer serve only an
    // accepted one.
    const bool refused = prop_flag == 1;
    prop_flag = 0;
    if (!accepts(refused ? 0.0 : release_log_ratio(h)) || refused)
        return;
    // The state with the newcomer, at first in slot k; its density constant
    // (three log-gamma values) serves only an accepted release.
    const SkewComponent newcomer = skew_component(h.newcomer_mu, h.newcomer_lambda, h.newcomer_nu1, h.newcomer_nu2);
    double* weights = s.vec;
    for (int j = 0; j < k; j++) {
        weights[j] = j == d ? (1.0 - h.share) * h.pooled : s.pi[j];
        s.comppr[j] = s.comp[j];
    }
    weights[k] = h.share * h.pooled;
    s.comppr[k] = newcomer;
    for (int i = 0; i < R; i++) {
        if (s.held[i] == kGoes) {
            SkewDensityRow(s.compdenpr[i], s.yprop[i], s.comppr, k + 1);
            continue;
        }
        for (int j = 0; j < k; j++)
            s.compdenpr[i][j] = s.compden[i][j];
        s.compdenpr[i][k] = skt_at(s.y[i], newcomer);
    }
    const double like = table_log_likelihood_at(s.compdenpr, s.yprop, s.comppr, weights, k + 1);
    if (!std::isfinite(like) || table_saturated(s.compdenpr, k + 1))
        return;
    for (int j = 0; j <= k; j++)
        s.pi[j] = weights[j];
    for (int i = 0; i < R; i++)
        s.y[i] = s.yprop[i];
    copy_columns(s.compden, s.compdenpr, k + 1);
    place_newcomer(k, h.newcomer_mu, h.newcomer_lambda, h.newcomer_nu1, h.newcomer_nu2, indic);
    s.like[0] = like;
    s.k = k + 1;
    s.acc_hand_over += s.counting ? 1 : 0;
}

// Hand-overs proposed each sweep, beside the birth or death. On the planted
// sets of 100 grains one a sweep gave k an effective sample of 590-970 per
// 30,000 kept iterations, two give 1,060-1,510, and three seeds' P(planted
// k) then agree within 0.03; a run takes some 30-45 % longer than with none.
const int kHandOversPerSweep = 2;

void hand_over(void)
{
    if (genrand() < release_chance(skw.k))
        release();
    else
        absorb();
}

void order_and_score(void)
{
    SkewRun& s = skw;
    for (int j = 0; j < s.k; j++)
        indicprop[j] = s.indic[j];
    mode_permuteSKEW(s.mu, s.lambda, s.nu1, s.nu2, s.pi, s.muc, s.lac, s.nuc1, s.nuc2, s.vc, s.k);
    // The chain's own target: the true ages' mixture likelihood with their
    // observations.
    const double inv_a2 = 1.0 / (s.alpha_curr * s.alpha_curr);
    double observation = 0.0;
    for (int i = 0; i < R; i++)
        observation += norma1(s.x[i], s.y[i], s.epsilon[i] * inv_a2);
    s.Skewmap[1] = SkewLogPosterior(s.muc, s.lac, s.nuc1, s.nuc2, s.k, s.like[0] + observation);
}

} // namespace

double SkewObservedLogLikelihood(const double* mu, const double* lambda, const double* nu1, const double* nu2,
                                 const double* pi, int k)
{
    SkewRun& s = skw;
    SkewComponent comps[MIX_MAX_COMPONENTS];
    SkewComponents(comps, mu, lambda, nu1, nu2, k);
    double total = 0.0;
    for (int i = 0; i < R; i++) {
        const double error = s.alpha_curr / std::sqrt(s.epsilon[i]);
        total += observed_log_likelihood(&s.x[i], &error, 1, comps, pi, k);
    }
    return total;
}

double SkewLogPosterior(double* mu, double* lambda, double* nu1, double* nu2, int k, double like)
{
    SkewRun& s = skw;
    return logpost(mu, lambda, nu1, nu2, s.beta, &like, s.xi, s.kappa, s.eta, s.g, s.h, s.pp, s.delta, s.tr, s.tpt,
                   k, s.varphi, s.sigma_max, s.sigma_min, KM, s.a, s.b, s.phi, location_prior_log_mass());
}

void SkewAttachTuners(void)
{
    SkewRun& s = skw;
    tuner_attach(&s.tune_mu, &s.sigmu, 1e-4, 10.0);
    tuner_attach(&s.tune_pi, &s.sigpi, 1e-4, 10.0);
    s.sigstretch = s.sigl;
    tuner_attach(&s.tune_stretch, &s.sigstretch, 1e-4, 10.0);
}

void SkewIterate(int n)
{
    SkewRun& s = skw;
    s.counting = post_burn_in(n);
    if (UPALPHA == 1 && n > 0)
        move_error_scale(n);
    s.ct2++;
    move_true_ages();
    redraw_true_ages();
    if (SkewIsKept(n))
        SkewWriteSampledAges(n);
    move_locations(n);
    move_inverse_scales();
    stretch_scales_with_their_ages(n);
    if (s.k > 1)
        move_weights(n);
    move_shapes();
    if (SIGMA_BOUND == 0)
        draw_beta();
    if (TPP == 1)
        move_truncation_point();
    if (s.births_and_deaths)
        birth_or_death();
    for (int i = 0; i < kHandOversPerSweep; i++)
        hand_over();
    order_and_score();
    if (SkewIsKept(n))
        SkewRecordKept(n);
}
