// Model functions of the skew-t mixture: the Jones-Faddy skew-t density, the
// mixture likelihood, the birth/death ratio, the log posterior and the ordering
// of components by their modes.
#include <algorithm>
#include <cmath>

#include "mix_random.h"
#include "skew_mixture.h"

int KPROP = 1;
int IPROP = 2;
int TPP = 0;
int K = 0;
double w1 = 0.0, w2 = 0.0, w3 = 0.0;
double ww1 = 0.0, ww2 = 0.0, ww3 = 0.0;
int indicprop[MIX_MAX_COMPONENTS];
int indic1[MIX_MAX_COMPONENTS];

namespace {
// ln 2 to eight decimals, as the density and the boundary terms use it.
const double kLn2Short = 0.69314718;

// Natural log of the normal density constant used by the bounded-scale prior.
const double kHalfLn2PiLong = 0.9189385332;
} // namespace

SkewComponent skew_component(double mu, double lambda1, double nu1, double nu2)
{
    SkewComponent c;
    c.mu = mu;
    c.lambda = lambda1;
    c.nu = nu1 + nu2;
    c.nu1_half = nu1 + 0.5;
    c.nu2_half = nu2 + 0.5;
    c.nu1 = nu1;
    c.nu2 = nu2;
    c.lc = std::log(lambda1) - (c.nu - 1.0) * kLn2Short + betafn(nu1, nu2) - 0.5 * std::log(c.nu);
    return c;
}

double skt_log_at(double x, const SkewComponent& c)
{
    const double d = x - c.mu;
    const double t = d * c.lambda;
    if (!(std::fabs(t) >= 1.0)) {
        const double s = t * (1.0 / std::sqrt(c.nu + t * t));
        return c.lc + c.nu1_half * std::log(1.0 + s) + c.nu2_half * std::log(1.0 - s);
    }
    // Beyond |t| = 1, 1 -+ s loses its digits to cancellation (a third of
    // them by |t| = 1e5, all by 1e8, where a tight component meets the ages
    // of the others). With q = sqrt(nu + t^2), 1 -+ s = nu / (q (q + |t|))
    // and 1 +- s = (q + |t|) / q keep every digit; beyond |t| = 1e150, where
    // t^2 overflows, they are worked from logarithms, u = nu / t^2.
    const double a = std::fabs(t);
    double near_side, far_side;
    if (a < 1e150) {
        const double q = std::sqrt(c.nu + a * a);
        near_side = std::log(c.nu / (q * (q + a)));
        far_side = std::log((q + a) / q);
    } else {
        const double log_t = std::log(std::fabs(d)) + std::log(c.lambda);
        const double u = (c.nu / a) / a;
        const double half_log_q = 0.5 * std::log1p(u);
        const double log_sum = std::log(1.0 + std::sqrt(1.0 + u));
        near_side = std::log(c.nu) - 2.0 * log_t - half_log_q - log_sum;
        far_side = log_sum - half_log_q;
    }
    return t > 0.0 ? c.lc + c.nu1_half * far_side + c.nu2_half * near_side
                   : c.lc + c.nu1_half * near_side + c.nu2_half * far_side;
}

double skt_from_log(double lf)
{
    if (lf < -302.0)
        return 0.0;
    if (lf > 300.0)
        return 1e300;
    return std::exp(lf);
}

bool skt_held_exactly(double lf) { return lf >= -302.0 && lf <= 300.0; }

double skt_at(double x, const SkewComponent& c) { return skt_from_log(skt_log_at(x, c)); }

// With G1 ~ Gamma(nu1), G2 ~ Gamma(nu2) and B = G1 / (G1 + G2) ~ Beta(nu1, nu2),
// sqrt(nu1 + nu2) (2B - 1) / (2 sqrt(B (1 - B))) is the standard deviate.
// Worked from G1 and G2 themselves: B rounds to 1 once G2 / G1 is below
// 1e-16, which with a small shape is a large share of the draws (the whole
// tail beyond some 1e7 scales), and such a deviate would be lost.
bool skt_standard_deviate(double nu1, double nu2, double* t)
{
    const double g1 = rgamma(nu1, 1.0), g2 = rgamma(nu2, 1.0);
    if (!(g1 > 0.0 && g2 > 0.0))
        return false;
    *t = std::sqrt(nu1 + nu2) * (g1 - g2) / (2.0 * std::sqrt(g1) * std::sqrt(g2));
    return std::isfinite(*t);
}

// --- Quantiles ----------------------------------------------------------------
//
// With B ~ Beta(nu1, nu2), the standard deviate t is sqrt(nu)(2B - 1) /
// (2 sqrt(B (1 - B))), increasing in B, so t's quantile is the incomplete
// beta function at B(t) = (1 + t / sqrt(nu + t^2)) / 2. Far in a heavy tail B
// or 1 - B is tiny and the quantile smaller still; everything is worked from
// the smaller tail and in logarithms, and B through its log-odds z, which is
// simply 2 asinh(t / sqrt(nu)).

namespace {

// Beyond this many scales a deviate is not carried: B or 1 - B would fall
// towards the least double.
const double kLargestCarried = 1e100;

// ln of the continued fraction of the incomplete beta function I_x(a, b)
// (modified Lentz), which converges for x < (a + 1) / (a + b + 2).
double log_beta_fraction(double x, double a, double b)
{
    const double tiny = 1e-300;
    double c = 1.0, d = 1.0 - (a + b) * x / (a + 1.0);
    if (std::fabs(d) < tiny)
        d = tiny;
    d = 1.0 / d;
    double f = d;
    // One step of the fraction with numerator num.
    auto step = [&](double num) {
        d = 1.0 + num * d;
        c = 1.0 + num / c;
        if (std::fabs(d) < tiny)
            d = tiny;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        f *= c * d;
    };
    for (int m = 1; m <= 500; m++) {
        // The even and the odd numerator of term m, written out rather than
        // chosen in a loop: the search calls this at every step.
        step(m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m)));
        step(-(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1)));
        if (std::fabs(c * d - 1.0) < 1e-15)
            break;
    }
    return std::log(f);
}

// The shapes of an incomplete beta function with their logarithms, which a
// root search asks for at every step.
struct BetaShapes {
    double a, b, log_a, log_b;
};

// ln I_x(a, b) from ln x and ln(1 - x); log_beta is betafn(a, b).
double log_incomplete_beta(double log_x, double log_1mx, const BetaShapes& s, double log_beta)
{
    const double a = s.a, b = s.b;
    const double x = std::exp(log_x);
    const double front = a * log_x + b * log_1mx + log_beta;
    if (x < (a + 1.0) / (a + b + 2.0))
        return front - s.log_a + log_beta_fraction(x, a, b);
    return std::log1p(-std::exp(front - s.log_b + log_beta_fraction(std::exp(log_1mx), b, a)));
}

// ln(1 + e^-z) and ln(1 + e^z) (see log1p_exp): both rest on
// ln(1 + e^-|z|), worked out once.
void log1p_exp_both(double z, double* of_minus_z, double* of_z)
{
    const double shared = std::log1p(std::exp(-std::fabs(z)));
    *of_minus_z = z < 0.0 ? -z + shared : shared;
    *of_z = z > 0.0 ? z + shared : shared;
}

// One tail of Beta(a, b): the lower, or the upper (the lower of Beta(b, a)
// at 1 - x).
struct BetaTail {
    double a, b, log_beta, log_ratio;
    bool upper;
    BetaShapes lower_shapes, upper_shapes;

    BetaTail(const SktShapes& s, bool upper_)
        : a(s.nu1), b(s.nu2), log_beta(s.log_beta), log_ratio(s.log_ratio), upper(upper_),
          lower_shapes{s.nu1, s.nu2, s.log_nu1, s.log_nu2}, upper_shapes{s.nu2, s.nu1, s.log_nu2, s.log_nu1}
    {
    }

    // ln of the tail at the point of log-odds z, and its slope in z.
    double log_at(double z, double* slope) const
    {
        double of_minus_z, of_z;
        log1p_exp_both(z, &of_minus_z, &of_z);
        const double log_x = -of_minus_z, log_1mx = -of_z;
        const double tail = upper ? log_incomplete_beta(log_1mx, log_x, upper_shapes, log_beta)
                                  : log_incomplete_beta(log_x, log_1mx, lower_shapes, log_beta);
        const double density = a * log_x + b * log_1mx + log_beta; // x (1 - x) times the Beta density
        *slope = (upper ? -1.0 : 1.0) * std::exp(density - tail);
        return tail;
    }

    // Where the tail's leading term, x^a / (a B(a, b)) (or its upper
    // counterpart), reaches e^target, but not beyond the mean's log-odds.
    double start(double target) const
    {
        const double middle = log_ratio;
        if (upper)
            return std::fmax(middle, -(target + lower_shapes.log_b - log_beta) / b);
        return std::fmin(middle, (target + lower_shapes.log_a - log_beta) / a);
    }
};

// The log-odds z at which the tail has ln target: Newton's steps, at most
// a few units of z each, kept inside a shrinking bracket.
bool log_odds_of_tail(double target, const BetaTail& tail, double* z_out)
{
    const double reach = 700.0, longest_step = 4.0;
    double lo = -reach, hi = reach;
    double z = std::fmax(lo + 1.0, std::fmin(hi - 1.0, tail.start(target)));
    for (int step = 0; step < 200; step++) {
        double slope;
        const double gap = tail.log_at(z, &slope) - target;
        if (!std::isfinite(gap))
            return false;
        // The tail's last digits are rounding: closer than that, Newton's
        // steps only wander.
        if (std::fabs(gap) <= 1e-13 * std::fmax(1.0, std::fabs(target))) {
            *z_out = z;
            return true;
        }
        if ((gap > 0.0) != tail.upper)
            hi = z;
        else
            lo = z;
        double next = z - std::fmax(-longest_step, std::fmin(longest_step, gap / slope));
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        const double close = 1e-12 * (1.0 + std::fabs(z));
        if (std::fabs(next - z) <= close || hi - lo <= close) {
            *z_out = next;
            return true;
        }
        z = next;
    }
    return false;
}

} // namespace

SktShapes skt_shapes(double nu1, double nu2)
{
    return {nu1, nu2, std::log(nu1), std::log(nu2), betafn(nu1, nu2), std::log(nu1 / nu2), std::sqrt(nu1 + nu2)};
}

SktQuantileMap::SktQuantileMap(double from1, double from2, double to1, double to2)
    : from_(skt_shapes(from1, from2)), to_(skt_shapes(to1, to2))
{
}

bool SktQuantileMap::map(double t, double* out) const
{
    if (!(std::fabs(t) <= kLargestCarried))
        return false;
    const double z_from = 2.0 * std::asinh(t / from_.root_sum);
    // The smaller tail: above the mean of B, the upper.
    const bool upper = z_from > from_.log_ratio;
    const BetaTail source(from_, upper), target(to_, upper);
    double slope, z;
    const double log_tail = source.log_at(z_from, &slope);
    if (!std::isfinite(log_tail) || !log_odds_of_tail(log_tail, target, &z))
        return false;
    // t = sqrt(nu) (x - (1 - x)) / (2 sqrt(x (1 - x))) = sqrt(nu) sinh(z / 2).
    *out = to_.root_sum * std::sinh(0.5 * z);
    return std::isfinite(*out) && std::fabs(*out) <= kLargestCarried;
}

bool skt_same_quantile(double t, double from1, double from2, double to1, double to2, double* out)
{
    return SktQuantileMap(from1, from2, to1, to2).map(t, out);
}

double log1p_exp(double a) { return a > 0.0 ? a + std::log1p(std::exp(-a)) : std::log1p(std::exp(a)); }

double skt(double x, double mu, double lambda1, double nu1, double nu2)
{
    return skt_at(x, skew_component(mu, lambda1, nu1, nu2));
}

double resolved_scale_limit(double lo, double hi)
{
    const double largest = std::max(std::fabs(lo), std::fabs(hi));
    return std::ldexp(1.0, 47) / (largest > 0.0 ? largest : 1.0);
}

double inverse_scale_log_prior(double lambda, double eta, double beta)
{
    return gammadens(lambda * lambda, eta, beta) + std::log(2.0 * lambda);
}

double hierarchical_scale_mass_above(double lambda, double g, double h)
{
    const double q = h / (lambda + h);
    return (g + 1.0) * std::pow(q, g) - g * std::pow(q, g + 1.0);
}

// --- Observed ages with the true ages integrated out ------------------------
//
// The density of an observed age x with normal error sd under a component is
// the component's density convolved with that error. Where the component is
// at least as wide as the error it is smooth over the error's reach, and
// Gauss-Hermite nodes about x weigh it; where it is narrower, the error's
// reach (7 sd each side; beyond, the error's density is below e^-24) is cut
// into ten panels, with breakpoints closing in on the component's
// mode by halves, and each panel takes Gauss-Legendre nodes. Where the mode
// lies well beyond the error's reach, the component's tail is smooth there
// and Gauss-Hermite nodes serve again.

namespace {

const int kHermiteNodes = 12;
const int kLegendreNodes = 4;

struct HermiteRule {
    double node[kHermiteNodes], weight[kHermiteNodes];
    HermiteRule()
    {
        // Newton's steps on the orthonormal Hermite recurrence, from the
        // usual starting guesses, largest root first.
        const int n = kHermiteNodes;
        const double pim4 = 0.7511255444649425; // pi^(-1/4)
        double z = 0.0;
        for (int i = 0; i < (n + 1) / 2; i++) {
            if (i == 0)
                z = std::sqrt(2.0 * n + 1.0) - 1.85575 * std::pow(2.0 * n + 1.0, -0.16667);
            else if (i == 1)
                z -= 1.14 * std::pow(static_cast<double>(n), 0.426) / z;
            else if (i == 2)
                z = 1.86 * z - 0.86 * node[0];
            else if (i == 3)
                z = 1.91 * z - 0.91 * node[1];
            else
                z = 2.0 * z - node[i - 2];
            double pp = 0.0;
            for (int it = 0; it < 100; it++) {
                double p1 = pim4, p2 = 0.0;
                for (int j = 1; j <= n; j++) {
                    const double p3 = p2;
                    p2 = p1;
                    p1 = z * std::sqrt(2.0 / j) * p2 - std::sqrt((j - 1.0) / j) * p3;
                }
                pp = std::sqrt(2.0 * n) * p2;
                const double z1 = z;
                z = z1 - p1 / pp;
                if (std::fabs(z - z1) <= 1e-15)
                    break;
            }
            node[i] = z;
            node[n - 1 - i] = -z;
            weight[i] = weight[n - 1 - i] = 2.0 / (pp * pp);
        }
    }
};

const HermiteRule& hermite_rule(void)
{
    static const HermiteRule rule;
    return rule;
}

const double kLegendreNode[kLegendreNodes] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                                              0.8611363115940526};
const double kLegendreWeight[kLegendreNodes] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                                                0.3478548451374538};

double component_mode(const SkewComponent& c)
{
    return skew_mode(c.mu, c.lambda, c.nu1_half - 0.5, c.nu2_half - 0.5);
}

double error_density(double d, double sd)
{
    const double z = d / sd;
    return 0.3989422804014327 / sd * std::exp(-0.5 * z * z);
}

// Integral over [a, b] of the component's density times the error's at x.
double panel(double a, double b, double x, double sd, const SkewComponent& c)
{
    const double half = 0.5 * (b - a), mid = 0.5 * (a + b);
    double sum = 0.0;
    for (int q = 0; q < kLegendreNodes; q++) {
        const double y = mid + half * kLegendreNode[q];
        sum += kLegendreWeight[q] * skt_at(y, c) * error_density(x - y, sd);
    }
    return sum * half;
}

} // namespace

double skt_observed_density(double x, double sd, const SkewComponent& c)
{
    // The peak's width: the scale, or sqrt(nu1 + nu2) of it for small shapes,
    // whose peaks are that much sharper.
    const double width = std::min(1.0, std::sqrt(c.nu)) / c.lambda;
    const double reach = 7.0;
    const double m = component_mode(c);
    // Ten errors or more from the mode the density is a smooth tail over
    // the error's reach: three Gauss-Hermite nodes (exact to the fifth
    // power) weigh it.
    if (std::fabs(x - m) > (reach + 3.0) * sd + 3.0 * width) {
        const double node = std::sqrt(1.5) * sd * std::sqrt(2.0);
        return (4.0 * skt_at(x, c) + skt_at(x - node, c) + skt_at(x + node, c)) / 6.0;
    }
    if (width >= sd) {
        const HermiteRule& h = hermite_rule();
        double sum = 0.0;
        for (int q = 0; q < kHermiteNodes; q++)
            sum += h.weight[q] * skt_at(x + std::sqrt(2.0) * sd * h.node[q], c);
        return sum / std::sqrt(3.141592653589793);
    }
    const double lo = x - reach * sd, hi = x + reach * sd;
    double cuts[2 * 7 + 2 + 2 * 64];
    int n = 0;
    const int panels = 10;
    for (int j = 0; j <= panels; j++)
        cuts[n++] = lo + j * (hi - lo) / panels;
    if (m > lo && m < hi) {
        cuts[n++] = m;
        for (double d = 0.5 * sd; d > 0.5 * width && n + 2 <= static_cast<int>(sizeof cuts / sizeof cuts[0]);
             d *= 0.5) {
            if (m - d > lo)
                cuts[n++] = m - d;
            if (m + d < hi)
                cuts[n++] = m + d;
        }
    }
    std::sort(cuts, cuts + n);
    double sum = 0.0;
    for (int j = 0; j + 1 < n; j++)
        if (cuts[j + 1] > cuts[j])
            sum += panel(cuts[j], cuts[j + 1], x, sd, c);
    return sum;
}

double observed_log_likelihood(const double* x, const double* sd, int n, const SkewComponent* comps,
                               const double* pi, int k)
{
    double total = 0.0;
    for (int i = 0; i < n; i++) {
        double s = 0.0;
        for (int j = 0; j < k; j++)
            s += pi[j] * skt_observed_density(x[i], sd[i], comps[j]);
        total += s > 1e-300 ? std::log(s) : std::log(1e-300);
    }
    return total;
}

double like2SKEW(double* v, int k, double** mat)
{
    double total = 0.0;
    for (int i = 0; i < R; i++) {
        double s = 0.0;
        for (int j = 0; j < k; j++)
            s += v[j] * mat[i][j];
        total += (s > 0.0) ? std::log(s) : -10.0;
    }
    return total;
}

double gammadens_loc(double dat, double shape, double scale, double location)
{
    const double d = dat - location + 1e-15;
    return shape * std::log(scale) - gammaln(shape) + (shape - 1.0) * std::log(d) - d * scale;
}

double factorial(int n)
{
    double s = 0.0;
    for (int i = 2; i <= n; i++)
        s += std::log(static_cast<double>(static_cast<float>(i)));
    return s;
}

// The weight-prior part of a birth from k components (delta other than 1).
static double birth_weight_term(double w, double delta, int k)
{
    return betafn(k * delta, delta) + k * (delta - 1.0) * std::log(1.0 - w) + (delta - 1.0) * std::log(w);
}

// ln of the chance that a sweep proposes a birth from k components, and a
// death from k: a birth is certain at k = 1 and a death at k = KM, which are
// both ends at once when KM is 2.
static double birth_chance_log(int k) { return k == 1 ? 0.0 : -kLn2Short; }
static double death_chance_log(int k) { return k == KM ? 0.0 : -kLn2Short; }

double rjacc(double li, double liprop, double pi, double delta, double lphi, int k, int bd)
{
    double r = liprop - li;
    const bool delta_is_one = static_cast<int>(delta) == 1;
    if (bd == 1) {
        r += death_chance_log(k + 1) - birth_chance_log(k);
        r -= std::log(static_cast<double>(k));
        r += delta_is_one ? std::log(static_cast<double>(k)) : birth_weight_term(pi, delta, k);
        if (KPROP == 2)
            r += lphi - std::log(static_cast<double>(k + 1));
    } else {
        r += birth_chance_log(k - 1) - death_chance_log(k);
        r += std::log(static_cast<double>(k - 1));
        r -= delta_is_one ? std::log(static_cast<double>(k - 1)) : birth_weight_term(pi, delta, k - 1);
        if (KPROP == 2)
            r += -lphi + std::log(static_cast<double>(k));
    }
    return r;
}

double bounded_scale_logit(double sc, double sigma_min, double sigma_max)
{
    return std::log(1e-15 + (sc - sigma_min) / (sigma_max - sc));
}

double bounded_scale_log_density(double sc, double sigma_min, double sigma_max)
{
    const double z = bounded_scale_logit(sc, sigma_min, sigma_max);
    // dz/dsc, the Jacobian that turns the logit's standard normal into a
    // density of the scale itself.
    const double slope = 1.0 / (sc - sigma_min) + 1.0 / (sigma_max - sc);
    return -0.5 * z * z - kHalfLn2PiLong + std::log(slope);
}

// Log prior of one component's scale: between the bounds its logit is
// standard normal (as a birth draws it), else the gamma prior of its
// precision given beta, as a density of the inverse scale.
static double scale_prior(double lambda, double beta, double eta, double sigma_max, double sigma_min)
{
    if (SIGMA_BOUND == 1)
        return bounded_scale_log_density(1.0 / lambda, sigma_min, sigma_max);
    return inverse_scale_log_prior(lambda, eta, beta);
}

// Log prior of one component's type and shape parameters: under the gamma
// prior a skewed component's nu2 - nu1 is exponential with rate phi when
// nu2 > nu1, as the chain's moves and births hold it.
static double shape_prior(int symmetric, double nu1, double nu2, double phi, double tr, double tpt, double a,
                          double b)
{
    const double flat = -std::log(tpt - tr);
    if (symmetric == 1)
        return w1 + (IPROP == 1 ? flat : gammadens_loc(nu1, a, b, tr));
    if (nu1 > nu2)
        return w2 - std::log(nu1 - tr) + (IPROP == 1 ? flat : gammadens_loc(nu1, a, b, tr));
    if (IPROP == 1)
        return w3 - std::log(tpt - nu1) + flat;
    return w3 + gammadens_loc(nu1, a, b, tr) + std::log(phi) - (nu2 - nu1) * phi;
}

double logpost(double* mu, double* lambda, double* nu1, double* nu2, double beta, double* like, double xi,
               double kappa, double eta, double g, double h, double pp, double delta, double tr, double tpt,
               int k, double varphi, double sigma_max, double sigma_min, int kmax, double a, double b, double phi,
               double location_log_mass)
{
    double v = *like + factorial(k);
    if (KPROP == 2)
        v += k * std::log(varphi) - factorial(k) - varphi - std::log(1.0 - std::exp(-varphi));
    else
        v -= std::log(static_cast<double>(kmax));
    v += gammaln(k * delta) - k * gammaln(delta);
    for (int i = 0; i < k; i++) {
        v += norma1(mu[i], xi, kappa) - location_log_mass;
        v += scale_prior(lambda[i], beta, eta, sigma_max, sigma_min);
        v += shape_prior(indic1[i], nu1[i], nu2[i], phi, tr, tpt, a, b);
    }
    // beta is one hyper-parameter of all the scales: its prior counts once.
    if (SIGMA_BOUND != 1)
        v += gammadens(beta, g, h);
    if (IPROP == 1)
        v += std::log(pp) - (tpt - tr) * pp;
    return v;
}

double skew_mode(double mu, double lambda, double nu1, double nu2)
{
    const double s = 1.0 / lambda;
    return mu + s * (nu1 - nu2) * std::sqrt(nu1 + nu2) / (std::sqrt(1.0 + 2.0 * nu1) * std::sqrt(1.0 + 2.0 * nu2));
}

void mode(double* vec, double* mu, double* lambda, double* nu1, double* nu2, int k)
{
    for (int i = 0; i < k; i++)
        vec[i] = skew_mode(mu[i], lambda[i], nu1[i], nu2[i]);
}

void mode_permuteSKEW(double* mu, double* lambda, double* nu1, double* nu2, double* pi, double* muc,
                      double* lac, double* nuc1, double* nuc2, double* vc, int k)
{
    // k never exceeds KM <= MIX_MAX_COMPONENTS, so fixed scratch keeps the
    // chain free of allocation.
    if (k > MIX_MAX_COMPONENTS)
        k = MIX_MAX_COMPONENTS;
    double modes[MIX_MAX_COMPONENTS];
    int order[MIX_MAX_COMPONENTS];
    mode(modes, mu, lambda, nu1, nu2, k);
    sort(modes, order, k);
    for (int i = 0; i < k; i++) {
        const int p = order[i];
        muc[i] = mu[p];
        lac[i] = lambda[p];
        nuc1[i] = nu1[p];
        nuc2[i] = nu2[p];
        vc[i] = pi[p];
        indic1[i] = indicprop[p];
    }
}

double like1(double* mu, double* lambda, double* pi, double* nu1, double* nu2, double x, int j, int k)
{
    (void)j;
    double s = 0.0;
    for (int i = 0; i < k; i++)
        s += pi[i] * skt(x, mu[i], lambda[i], nu1[i], nu2[i]);
    return s;
}

void getav(int ntotal, float* p, float* a, float* s)
{
    float av = p[1];
    float v = 0.0f;
    for (int j = 2; j <= ntotal; j++) {
        const float d = p[j] - av;
        av = av + d / j;
        v = (1.0f - 1.0f / j) * (v + d * d / j);
    }
    *a = av;
    *s = std::sqrt(v);
}
