// Model functions of the skew-t mixture: density, likelihood, birth/death
// ratio, log posterior, ordering by mode, and the central-age statistics of
// the component export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "mix_random.h"
#include "skew_mixture.h"

namespace {

const double kPi = 3.14159265358979323846;

// Integral of skt over the real line through x = mu + tan(theta) / lambda,
// which maps the heavy tails onto a finite interval.
double integrate_skt(double mu, double lambda, double nu1, double nu2)
{
    const int steps = 200000;
    const double h = kPi / steps;
    double sum = 0.0;
    for (int i = 0; i < steps; i++) {
        const double th = -kPi / 2 + (i + 0.5) * h;
        const double c = std::cos(th);
        sum += skt(mu + std::tan(th) / lambda, mu, lambda, nu1, nu2) / (c * c * lambda);
    }
    return sum * h;
}

double student_t(double x, double v)
{
    return std::exp(std::lgamma((v + 1) / 2) - std::lgamma(v / 2)) / std::sqrt(v * kPi) *
           std::pow(1 + x * x / v, -(v + 1) / 2);
}

struct DensityCase {
    double mu, lambda, nu1, nu2;
};

TEST(SkewTDensity, IntegratesToOneForSymmetricAndSkewedShapes)
{
    const DensityCase cases[] = {{0.0, 1.0, 1.0, 1.0},  {0.5, 20.0, 3.0, 1.0}, {0.3, 8.0, 1.2, 6.0},
                                 {-2.0, 0.5, 2.5, 2.5}, {0.7, 50.0, 10.0, 1.5}};
    for (const DensityCase& c : cases)
        EXPECT_NEAR(integrate_skt(c.mu, c.lambda, c.nu1, c.nu2), 1.0, 1e-5)
            << "mu " << c.mu << " lambda " << c.lambda << " nu " << c.nu1 << "," << c.nu2;
}

TEST(SkewTDensity, EqualShapesGiveStudentTWithTwiceTheShapeDegreesOfFreedom)
{
    const double shapes[] = {0.5, 1.0, 2.5, 7.0};
    const double points[] = {-3.0, -0.4, 0.0, 1.0, 6.0};
    for (double a : shapes)
        for (double x : points)
            EXPECT_NEAR(skt(x, 0.0, 1.0, a, a), student_t(x, 2 * a), 1e-7 * (1 + student_t(x, 2 * a)))
                << "a " << a << " x " << x;
}

TEST(SkewTDensity, LargeShapesApproachTheNormalDensity)
{
    struct Case {
        double nu, tolerance;
    } cases[] = {{500.0, 2e-3}, {5000.0, 2e-4}};
    const double lambda = 4.0;
    for (const Case& c : cases)
        for (double x : {-0.5, -0.1, 0.0, 0.2, 0.6}) {
            const double normal = lambda * std::exp(-0.5 * lambda * lambda * x * x) / std::sqrt(2 * kPi);
            EXPECT_NEAR(skt(x, 0.0, lambda, c.nu, c.nu), normal, c.tolerance * lambda) << "nu " << c.nu << " x " << x;
        }
}

TEST(SkewTDensity, KnownValuesAndTailSide)
{
    EXPECT_NEAR(skt(0.0, 0.0, 1.0, 1.0, 1.0), 0.35355339, 1e-8);
    EXPECT_NEAR(skt(1.0, 0.0, 1.0, 1.0, 1.0), 0.19245009, 1e-8);
    EXPECT_NEAR(skt(-1.0, 0.0, 1.0, 1.0, 1.0), 0.19245009, 1e-8);
    EXPECT_NEAR(skt(1.0, 0.0, 1.0, 3.0, 1.0), 0.28099689, 1e-8);
    EXPECT_NEAR(skt(-1.0, 0.0, 1.0, 3.0, 1.0), 0.04099689, 1e-8);
    // Far outside the body the density is cut to exactly 0.
    EXPECT_EQ(skt(1e6, 0.0, 1e3, 200.0, 200.0), 0.0);
}

// Far out in a tail the log density follows its asymptote
//   lc + (nu1 + 1/2) ln 2 + (nu2 + 1/2) ln(nu / (2 t^2))   (t -> +infinity)
// and its mirror for t -> -infinity, where 1 - s loses its digits, then
// rounds to 0 and, further out, t^2 overflows: a chain must never see such
// an age as likely as the centre (a log density of lc), nor as impossible,
// nor (with heavy tails) as likely at any scale of its component.
TEST(SkewTDensity, LogDensityFarInTheTailsFollowsItsAsymptote)
{
    struct Case {
        double nu1, nu2, t;
    } cases[] = {{11.0, 11.0, 1e60}, {11.0, 11.0, -1e60}, {0.5, 3.0, 1e200}, {3.0, 0.5, -1e200}, {2.0, 2.0, 1e300},
                 // Where 1 - s is below the last digit of 1 but not yet 0:
                 // heavy tails reach there at moderate t.
                 {0.02, 0.3, 3e7}, {2.0, 3.0, 1e8}, {2.0, 3.0, -1e8}, {11.0, 11.0, 3e7}, {0.01, 0.01, 1e30},
                 {0.5, 0.01, 1e15}};
    for (const Case& c : cases) {
        const SkewComponent comp = skew_component(0.0, 1.0, c.nu1, c.nu2);
        const double nu = c.nu1 + c.nu2, far = c.t > 0.0 ? c.nu1 : c.nu2, near = c.t > 0.0 ? c.nu2 : c.nu1;
        const double asymptote =
            comp.lc + (far + 0.5) * std::log(2.0) + (near + 0.5) * (std::log(nu / 2.0) - 2.0 * std::log(std::fabs(c.t)));
        EXPECT_NEAR(skt_log_at(c.t, comp), asymptote, 1e-9 * std::fabs(asymptote)) << "t " << c.t;
    }
    // Either side of where the tail form takes over, the two forms agree.
    const SkewComponent comp = skew_component(0.0, 1.0, 2.0, 3.0);
    for (double t : {1.0, -1.0})
        EXPECT_NEAR(skt_log_at(0.999999 * t, comp), skt_log_at(1.000001 * t, comp), 1e-5) << "t " << t;
}

// Between the body and the far tail, where a tight component meets the ages
// of the others, 1 -+ s cancels in double precision: the log density must
// still hold to the digits extended precision gives it there.
TEST(SkewTDensity, LogDensityInTheMiddleTailKeepsItsDigits)
{
    struct Case {
        double nu1, nu2, t;
    } cases[] = {{0.7, 1.3, 1e5}, {0.7, 1.3, 1e7}, {0.7, 1.3, 6e7}, {0.7, 1.3, -3e7}, {3.0, 0.5, 2e6}, {0.5, 0.5, -1e7}};
    for (const Case& c : cases) {
        const SkewComponent comp = skew_component(0.0, 1.0, c.nu1, c.nu2);
        const long double t = c.t, s = t / std::sqrt(static_cast<long double>(c.nu1 + c.nu2) + t * t);
        const long double reference =
            comp.lc + (c.nu1 + 0.5L) * std::log1p(s) + (c.nu2 + 0.5L) * std::log1p(-s);
        EXPECT_NEAR(skt_log_at(c.t, comp), static_cast<double>(reference), 2e-3) << "t " << c.t;
    }
}

// With the other shape 1, the share of standard deviates beyond t is known
// exactly: on the right 1 - B ~ Beta(nu2, 1), so P(T > t) = u^nu2 with
// u = nu / (2 q (q + t)), q = sqrt(nu + t^2), and its mirror on the left. A
// small shape puts much of that share beyond 1e9, where B is within 1e-16 of
// 1: the sampler must deliver those deviates, not give them up.
TEST(SkewTDeviate, TailSharesMatchTheirExactMassFarOut)
{
    struct Case {
        double nu1, nu2, t;
    } cases[] = {{1.0, 0.05, 10.0}, {1.0, 0.05, 1e9}, {1.0, 0.05, 1e14}, {0.05, 1.0, -1e9}, {1.0, 0.2, 1e5}};
    const int draws = 100000;
    for (const Case& c : cases) {
        sgenrand(20261215);
        const double nu = c.nu1 + c.nu2, a = std::fabs(c.t), q = std::sqrt(nu + a * a);
        const double exact = std::pow(nu / (2.0 * q * (q + a)), c.t > 0.0 ? c.nu2 : c.nu1);
        int beyond = 0, drawn = 0;
        for (int i = 0; i < draws; i++) {
            double t = 0.0;
            if (!skt_standard_deviate(c.nu1, c.nu2, &t))
                continue;
            drawn++;
            beyond += (c.t > 0.0 ? t > c.t : t < c.t) ? 1 : 0;
        }
        EXPECT_EQ(drawn, draws) << "shapes " << c.nu1 << " " << c.nu2;
        const double share = static_cast<double>(beyond) / draws;
        EXPECT_NEAR(share, exact, 5.0 * std::sqrt(exact * (1.0 - exact) / draws))
            << "shapes " << c.nu1 << " " << c.nu2 << " beyond " << c.t;
    }
}

// Equal shapes a give Student's t with 2a degrees of freedom, whose
// quantiles are known at 1 and 2: a Cauchy deviate's upper tail is
// atan(1/t)/pi, and t_2's upper tail U lies at (1 - 2U) sqrt(2) /
// sqrt(4 U (1 - U)). Far out both are worked from the tail, so the map must
// keep its digits where the quantile itself is within 1e-16 of 1.
double cauchy_to_t2(double t)
{
    const double u = std::atan(1.0 / std::fabs(t)) / kPi;
    const double out = (1.0 - 2.0 * u) * std::sqrt(2.0) / std::sqrt(4.0 * u * (1.0 - u));
    return t < 0.0 ? -out : out;
}

TEST(SkewTQuantileMap, CarriesCauchyQuantilesOntoStudentTWithTwoDegrees)
{
    for (double t : {0.0, 0.3, -0.3, 5.0, -40.0, 1e4, 1e8, -1e12}) {
        double out = -1.0;
        ASSERT_TRUE(skt_same_quantile(t, 0.5, 0.5, 1.0, 1.0, &out)) << t;
        EXPECT_NEAR(out, cauchy_to_t2(t), 1e-10 * (1.0 + std::fabs(out))) << t;
    }
}

// Skewed and heavy shapes: the same shapes map every deviate to itself, a
// map and its reverse return to the start, and a deviate's quantile is the
// share of its density below it (integrated on the B scale, where the
// density is Beta(nu1, nu2)).
TEST(SkewTQuantileMap, SameShapesAreTheIdentityAndEveryMapHasItsReverse)
{
    struct Shapes {
        double a1, b1, a2, b2;
    };
    const Shapes cases[] = {{0.3, 2.0, 1.5, 0.7}, {0.05, 0.05, 4.0, 4.0}, {2.0, 0.2, 0.2, 2.0}, {11.0, 0.5, 1.0, 9.0}};
    for (const Shapes& c : cases) {
        for (double t : {-1e6, -30.0, -1.0, 0.0, 0.5, 10.0, 1e8}) {
            double same = 0.0, there = 0.0, back = 0.0;
            ASSERT_TRUE(skt_same_quantile(t, c.a1, c.b1, c.a1, c.b1, &same)) << c.a1 << " " << t;
            EXPECT_NEAR(same, t, 1e-10 * (1.0 + std::fabs(t))) << c.a1 << " " << c.b1;
            if (!skt_same_quantile(t, c.a1, c.b1, c.a2, c.b2, &there))
                continue; // beyond what the other shapes carry
            ASSERT_TRUE(skt_same_quantile(there, c.a2, c.b2, c.a1, c.b1, &back)) << there;
            EXPECT_NEAR(back, t, 1e-9 * (1.0 + std::fabs(t))) << c.a1 << " " << c.b1 << " at " << t;
        }
    }
}

// The map carries one density onto the other exactly when its slope is the
// ratio of the two densities at its two ends; a sampler that moves an age
// by it leaves that ratio out of its acceptance, so a map off the quantile
// (a plain shift, say) would bias it. Checked by central differences.
TEST(SkewTQuantileMap, SlopeIsTheRatioOfTheTwoDensities)
{
    const double shapes[][4] = {{0.3, 2.0, 1.5, 0.7}, {0.5, 0.5, 4.0, 4.0}, {2.0, 0.2, 0.2, 2.0}};
    for (const auto& c : shapes) {
        const SkewComponent from = skew_component(0.0, 1.0, c[0], c[1]), to = skew_component(0.0, 1.0, c[2], c[3]);
        for (double t : {-20.0, -1.0, 0.0, 0.7, 5.0, 300.0}) {
            const double h = 1e-5 * (1.0 + std::fabs(t));
            double at = 0.0, up = 0.0, down = 0.0;
            ASSERT_TRUE(skt_same_quantile(t, c[0], c[1], c[2], c[3], &at));
            ASSERT_TRUE(skt_same_quantile(t + h, c[0], c[1], c[2], c[3], &up));
            ASSERT_TRUE(skt_same_quantile(t - h, c[0], c[1], c[2], c[3], &down));
            const double slope = (up - down) / (2.0 * h);
            const double ratio = std::exp(skt_log_at(t, from) - skt_log_at(at, to));
            EXPECT_NEAR(slope / ratio, 1.0, 1e-5) << c[0] << " " << c[1] << " at " << t;
        }
    }
}

// The share below t of the density with shapes (a, b), by the midpoint rule
// on B in [1e-9, B(t)] (the shapes here are at least 1, so little lies
// below).
double share_below(double t, double a, double b)
{
    const double top = 0.5 * (1.0 + t / std::sqrt(a + b + t * t));
    const int steps = 200000;
    const double lo = 1e-9, h = (top - lo) / steps;
    double sum = 0.0;
    for (int i = 0; i < steps; i++) {
        const double x = lo + (i + 0.5) * h;
        sum += std::exp((a - 1.0) * std::log(x) + (b - 1.0) * std::log(1.0 - x) + betafn(a, b));
    }
    return sum * h;
}

TEST(SkewTQuantileMap, KeepsTheShareOfTheDensityBelow)
{
    for (double t : {-2.0, 0.4, 3.0}) {
        double out = 0.0;
        ASSERT_TRUE(skt_same_quantile(t, 1.0, 3.0, 2.5, 1.2, &out));
        EXPECT_NEAR(share_below(out, 2.5, 1.2), share_below(t, 1.0, 3.0), 1e-6) << t;
    }
}

TEST(SkewTModel, ModeOfSymmetricIsLocationAndSkewMovesIt)
{
    EXPECT_DOUBLE_EQ(skew_mode(0.4, 10.0, 2.0, 2.0), 0.4);
    EXPECT_GT(skew_mode(0.4, 10.0, 3.0, 1.0), 0.4);
    EXPECT_LT(skew_mode(0.4, 10.0, 1.0, 3.0), 0.4);
    // The closed form is the maximum of the density.
    const double m = skew_mode(0.0, 1.0, 3.0, 1.0);
    EXPECT_GT(skt(m, 0.0, 1.0, 3.0, 1.0), skt(m - 1e-3, 0.0, 1.0, 3.0, 1.0));
    EXPECT_GT(skt(m, 0.0, 1.0, 3.0, 1.0), skt(m + 1e-3, 0.0, 1.0, 3.0, 1.0));
}

TEST(SkewTModel, OrderingByModeKeepsTiesAndMovesTypeFlags)
{
    double mu[3] = {0.8, 0.2, 0.2}, lambda[3] = {5.0, 5.0, 5.0}, nu1[3] = {2.0, 2.0, 2.0}, nu2[3] = {2.0, 2.0, 2.0};
    double pi[3] = {0.5, 0.3, 0.2};
    indicprop[0] = 1;
    indicprop[1] = 0;
    indicprop[2] = 1;
    double muc[3], lac[3], n1[3], n2[3], vc[3];
    mode_permuteSKEW(mu, lambda, nu1, nu2, pi, muc, lac, n1, n2, vc, 3);
    EXPECT_DOUBLE_EQ(vc[0], 0.3); // equal modes keep storage order
    EXPECT_DOUBLE_EQ(vc[1], 0.2);
    EXPECT_DOUBLE_EQ(vc[2], 0.5);
    EXPECT_EQ(indic1[0], 0);
    EXPECT_EQ(indic1[1], 1);
    EXPECT_EQ(indic1[2], 1);
    EXPECT_DOUBLE_EQ(muc[2], 0.8);
}

TEST(SkewTModel, LikelihoodGivesMinusTenToGrainsWithoutDensity)
{
    R = 3;
    double rows[3][2] = {{2.0, 0.0}, {0.0, 0.0}, {1.0, 4.0}};
    double* mat[3] = {rows[0], rows[1], rows[2]};
    double v[2] = {0.25, 0.75};
    EXPECT_NEAR(like2SKEW(v, 2, mat), std::log(0.5) - 10.0 + std::log(3.25), 1e-12);
}

// An inverse scale at the limit leaves 32 to 64 last digits of the largest
// location per scale, so an age next to a location still sees the density's
// shape; the prior mass the limit removes is the upper tail of the marginal
// of lambda, h^g Gamma(2 + g) / Gamma(g) lambda / (lambda + h)^(2 + g).
TEST(SkewTModel, ResolvedScaleLimitKeepsLastDigitsAndStatesTheMassItRemoves)
{
    const double ranges[][2] = {{0.0, 1.0}, {-0.3, 1.4}, {-7.0, 2.0}, {0.0, 1e-3}};
    for (const auto& r : ranges) {
        const double largest = std::max(std::fabs(r[0]), std::fabs(r[1]));
        const double digits = (1.0 / resolved_scale_limit(r[0], r[1])) / (std::nextafter(largest, 1e300) - largest);
        EXPECT_GE(digits, 32.0) << r[0] << " " << r[1];
        EXPECT_LE(digits, 64.0) << r[0] << " " << r[1];
    }
    const double g = 0.2, h = 10.0;
    EXPECT_NEAR(hierarchical_scale_mass_above(0.0, g, h), 1.0, 1e-15);
    for (double lambda : {0.5, 10.0, 1e4, 1e14}) {
        const double step = 1e-6 * lambda;
        const double density = std::exp(g * std::log(h) + std::lgamma(2.0 + g) - std::lgamma(g) + std::log(lambda) -
                                         (2.0 + g) * std::log(lambda + h));
        const double slope = (hierarchical_scale_mass_above(lambda - step, g, h) -
                              hierarchical_scale_mass_above(lambda + step, g, h)) / (2.0 * step);
        EXPECT_NEAR(slope, density, 1e-6 * density) << lambda;
    }
}

TEST(SkewTModel, FactorialAndShiftedGamma)
{
    EXPECT_EQ(factorial(0), 0.0);
    EXPECT_EQ(factorial(1), 0.0);
    EXPECT_NEAR(factorial(5), 4.787491742782046, 1e-12);
    // Shape 2, rate 3 at distance 0.5 from the location: 2 ln 3 + ln 0.5 - 1.5.
    EXPECT_NEAR(gammadens_loc(0.51, 2.0, 3.0, 0.01), 2 * std::log(3.0) + std::log(0.5) - 1.5, 1e-12);
}

TEST(SkewTModel, BirthDeathRatioCarriesBoundaryAndPoissonTerms)
{
    struct Case {
        int kprop, k, bd;
        double expected; // minus the likelihood ratio
        int km = 10;
    } cases[] = {
        {1, 1, 1, -0.69314718},  {1, 2, 0, 0.69314718},  {1, 9, 1, 0.69314718},
        {1, 4, 1, 0.0},          {1, 10, 0, -0.69314718}, {2, 3, 1, std::log(2.0) - std::log(4.0)},
        {2, 3, 0, -std::log(2.0) + std::log(3.0)},
        // With two components at most, a birth from one and a death from
        // two are both certain: no proposal-chance term either way.
        {1, 1, 1, 0.0, 2}, {1, 2, 0, 0.0, 2},
    };
    for (const Case& c : cases) {
        KM = c.km;
        KPROP = c.kprop;
        EXPECT_NEAR(rjacc(-5.0, -3.5, 0.3, 1.0, std::log(2.0), c.k, c.bd), 1.5 + c.expected, 1e-12)
            << "KPROP " << c.kprop << " KM " << c.km << " k " << c.k << " bd " << c.bd;
    }
    KPROP = 1;
}

// The chain's target, worked here from the distributions its births draw
// each piece from (the moves keep those priors): k uniform on 1..KM or
// Poisson cut at 0, Dirichlet(1) weights, each location normal confined to
// the locations' range, each scale bounded (logit standard normal) or its
// precision lambda^2 Gamma(eta, beta) with beta ~ Gamma(g, h), each type by
// its weight with its shapes, and under the uniform shape prior the
// truncation point's exponential. The components are labelled; logpost sees
// them in mode order, k! labellings in one. Scales are densities of sigma
// when bounded, of lambda (the precision's density times 2 lambda) under the
// gamma prior.
struct PriorSetting {
    int kprop, iprop, bounded;
};

struct SkewState {
    int k;
    double mu[5], lambda[5], nu1[5], nu2[5];
    int symmetric[5];
    double beta, tpt;
};

struct SkewPriors {
    double xi = 0.45, kappa = 1.0 / (1.3 * 1.3), lo = -0.2, hi = 1.1, eta = 2.0, g = 0.2, h = 10.0 / (1.3 * 1.3);
    double pp = 0.1, phi = 1.0 / std::sqrt(10.0), tr = 0.01, a = 1.49, b = 3.0, varphi = 3.5;
    double sigma_min = 0.02, sigma_max = 0.4;
    int kmax = 20;
    double type_weight[3] = {0.5, 0.2, 0.3}; // symmetric, nu1 > nu2, nu1 < nu2
};

double log_gamma_density(double x, double shape, double rate)
{
    return shape * std::log(rate) - std::lgamma(shape) + (shape - 1.0) * std::log(x) - rate * x;
}

double log_normal_density(double x, double mean, double sd)
{
    return -0.5 * std::log(2.0 * kPi) - std::log(sd) - 0.5 * (x - mean) * (x - mean) / (sd * sd);
}

// Density of the scale sigma = (lo + e^z hi) / (1 + e^z) with z standard
// normal, through the slope of that map.
double bounded_scale_density_by_map(double sigma, double lo, double hi)
{
    const double z = std::log((sigma - lo) / (hi - sigma));
    auto map = [&](double t) { return (lo + std::exp(t) * hi) / (1.0 + std::exp(t)); };
    const double step = 1e-5;
    const double slope = (map(z + step) - map(z - step)) / (2.0 * step);
    return log_normal_density(z, 0.0, 1.0) - std::log(slope);
}

double target_prior(const PriorSetting& c, const SkewPriors& p, const SkewState& st)
{
    const int k = st.k;
    double v = std::lgamma(k + 1.0); // labellings
    v += c.kprop == 2 ? k * std::log(p.varphi) - p.varphi - std::lgamma(k + 1.0) - std::log(1.0 - std::exp(-p.varphi))
                      : -std::log(static_cast<double>(p.kmax));
    v += std::lgamma(static_cast<double>(k)); // Dirichlet(1) on k weights
    const double sd = 1.0 / std::sqrt(p.kappa);
    const double mass = 0.5 * (std::erf((p.hi - p.xi) / (sd * std::sqrt(2.0))) -
                               std::erf((std::max(p.lo, 0.0) - p.xi) / (sd * std::sqrt(2.0))));
    for (int j = 0; j < k; j++) {
        v += log_normal_density(st.mu[j], p.xi, sd) - std::log(mass);
        v += c.bounded ? bounded_scale_density_by_map(1.0 / st.lambda[j], p.sigma_min, p.sigma_max)
                       : log_gamma_density(st.lambda[j] * st.lambda[j], p.eta, st.beta) +
                             std::log(2.0 * st.lambda[j]);
        const double n1 = st.nu1[j], n2 = st.nu2[j];
        if (st.symmetric[j]) {
            v += std::log(p.type_weight[0]) +
                 (c.iprop == 1 ? -std::log(st.tpt - p.tr) : log_gamma_density(n1 - p.tr, p.a, p.b));
            continue;
        }
        const bool second = n1 > n2;
        v += std::log(p.type_weight[second ? 1 : 2]);
        if (c.iprop == 1)
            v += -std::log(st.tpt - p.tr) - (second ? std::log(n1 - p.tr) : std::log(st.tpt - n1));
        else
            v += log_gamma_density(n1 - p.tr, p.a, p.b) +
                 (second ? -std::log(n1 - p.tr) : std::log(p.phi) - p.phi * (n2 - n1));
    }
    if (!c.bounded)
        v += log_gamma_density(st.beta, p.g, p.h);
    if (c.iprop == 1)
        v += std::log(p.pp) - p.pp * (st.tpt - p.tr);
    return v;
}

SkewState random_state(const PriorSetting& c, const SkewPriors& p, std::mt19937& gen)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    SkewState st;
    st.k = 1 + static_cast<int>(u(gen) * 5);
    st.beta = 0.005 + 2.0 * u(gen);
    st.tpt = 8.0 + 6.0 * u(gen);
    for (int j = 0; j < st.k; j++) {
        st.mu[j] = std::max(p.lo, 0.0) + u(gen) * (p.hi - std::max(p.lo, 0.0));
        st.lambda[j] = c.bounded ? 1.0 / (p.sigma_min + (0.001 + 0.998 * u(gen)) * (p.sigma_max - p.sigma_min))
                                 : 0.5 + 200.0 * u(gen);
        st.nu1[j] = p.tr + 0.05 + 7.0 * u(gen);
        const double kind = u(gen);
        st.symmetric[j] = kind < 0.34;
        st.nu2[j] = st.symmetric[j] ? st.nu1[j] : p.tr + 0.05 + 7.0 * u(gen);
    }
    return st;
}

double logpost_of(const SkewPriors& p, SkewState st)
{
    for (int j = 0; j < st.k; j++)
        indic1[j] = st.symmetric[j];
    double like = 0.0;
    const double sd = 1.0 / std::sqrt(p.kappa);
    const double log_mass = std::log(0.5 * (std::erf((p.hi - p.xi) / (sd * std::sqrt(2.0))) -
                                            std::erf((std::max(p.lo, 0.0) - p.xi) / (sd * std::sqrt(2.0)))));
    return logpost(st.mu, st.lambda, st.nu1, st.nu2, st.beta, &like, p.xi, p.kappa, p.eta, p.g, p.h, p.pp, 1.0, p.tr,
                   st.tpt, st.k, p.varphi, p.sigma_max, p.sigma_min, p.kmax, p.a, p.b, p.phi, log_mass);
}

// logpost less the target is one constant over states of every k, scale,
// type, beta and truncation point, in every configuration of the priors.
TEST(SkewTModel, LogPosteriorIsTheChainsTargetUpToOneConstant)
{
    const SkewPriors p;
    w1 = std::log(p.type_weight[0]);
    w2 = std::log(p.type_weight[1]);
    w3 = std::log(p.type_weight[2]);
    std::mt19937 gen(43);
    for (int kprop : {1, 2})
        for (int iprop : {1, 2})
            for (int bounded : {0, 1}) {
                const PriorSetting c{kprop, iprop, bounded};
                KPROP = kprop;
                IPROP = iprop;
                SIGMA_BOUND = bounded;
                double lowest = 1e300, highest = -1e300;
                for (int n = 0; n < 40; n++) {
                    const SkewState st = random_state(c, p, gen);
                    const double gap = logpost_of(p, st) - target_prior(c, p, st);
                    lowest = std::min(lowest, gap);
                    highest = std::max(highest, gap);
                }
                EXPECT_LT(highest - lowest, 1e-6) << "KPROP " << kprop << " IPROP " << iprop << " bounded "
                                                  << bounded;
            }
    KPROP = 1;
    IPROP = 2;
    SIGMA_BOUND = 0;
    w1 = w2 = w3 = std::log(1.0 / 3.0);
}

// The two figures by hand: a scale of 0.051 between 0.05 and 0.5
// has logit z = ln(0.001 / 0.449) and density phi(z) (1 / 0.001 + 1 / 0.449);
// beta from 1 to 0.001 changes k gamma terms of the scales' precisions (25
// at an inverse scale of 5) but one of beta.
TEST(SkewTModel, LogPosteriorTermsOfABoundedScaleAndOfBeta)
{
    const double z = std::log(0.001 / 0.449);
    EXPECT_NEAR(bounded_scale_log_density(0.051, 0.05, 0.5),
                -0.5 * z * z - 0.5 * std::log(2.0 * kPi) + std::log(1.0 / 0.001 + 1.0 / 0.449), 1e-6);
    EXPECT_NEAR(bounded_scale_log_density(0.051, 0.05, 0.5), -12.66, 0.01);

    SkewPriors p;
    KPROP = 1;
    IPROP = 2;
    SIGMA_BOUND = 0;
    SkewState st{};
    for (int k : {1, 2, 4}) {
        st.k = k;
        for (int j = 0; j < k; j++) {
            st.mu[j] = 0.2 + 0.15 * j;
            st.lambda[j] = 5.0;
            st.nu1[j] = st.nu2[j] = 2.0;
            st.symmetric[j] = 1;
        }
        st.tpt = 11.49;
        st.beta = 0.001;
        const double low = logpost_of(p, st);
        st.beta = 1.0;
        const double high = logpost_of(p, st);
        const double by_hand = k * (p.eta * std::log(0.001) - (0.001 - 1.0) * 25.0) +
                               (p.g - 1.0) * std::log(0.001) - p.h * (0.001 - 1.0);
        EXPECT_NEAR(low - high, by_hand, 1e-9) << "k " << k;
    }
}

TEST(SkewTModel, RunningMeanAndSpread)
{
    float p[5] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    float a, s;
    getav(4, p, &a, &s);
    EXPECT_FLOAT_EQ(a, 2.5f);
    EXPECT_NEAR(s, std::sqrt(1.25), 1e-6);
}

TEST(CentralAge, EqualGrainsHaveNoDispersionAndFullProbability)
{
    float ns[2] = {10.0f, 10.0f}, ni[2] = {20.0f, 20.0f};
    double age, disp, se, pchi;
    float pooled, mean;
    Central_age(&age, &disp, &se, 2, ns, ni, 350.0f, 15000.0, 1.2e6f, &pooled, &mean, &pchi);
    const double expected_age = 6446.414182111201 * std::log(1 + 7.75625e-11 * 350.0 * 1.2e6 * 0.5);
    EXPECT_NEAR(age, expected_age, 1e-6 * expected_age);
    EXPECT_NEAR(disp, 0.0, 1e-9);
    EXPECT_NEAR(pchi, 1.0, 1e-6);
    EXPECT_NEAR(pooled, expected_age, 1e-4 * expected_age);
}

// Counts that agree with one age: the exported central age is the settled
// fit's, zero dispersion at the pooled ratio 213 / 517 (71.70 +- 6.05 Ma), not
// the 71.43 +- 6.50 Ma and 7.2 % that twenty passes left.
TEST(CentralAge, CountsOfOneAgeHaveNoDispersion)
{
    float ns[6] = {60, 54, 16, 52, 6, 25}, ni[6] = {125, 138, 35, 128, 46, 45};
    double age, disp, se, pchi;
    float pooled, mean;
    Central_age(&age, &disp, &se, 6, ns, ni, 350.0f, 2000.0, 1.0e6f, &pooled, &mean, &pchi);
    const double b = 7.75625e-11 * 350.0 * 1.0e6;
    const double pooledAge = 6446.414182111201 * std::log(1 + b * 213.0 / 517.0);
    EXPECT_NEAR(age, pooledAge, 1e-6 * pooledAge);
    EXPECT_NEAR(age, 71.70, 0.005);
    EXPECT_LT(disp, 5e-4); // percent
    EXPECT_NEAR(se, pooledAge * std::sqrt(1.0 / 213 + 1.0 / 517 + 1.0 / 2000), 1e-6);
    EXPECT_NEAR(se, 6.05, 0.005);
}

TEST(CentralAge, SingleGrainCases)
{
    float ns = 25.0f, ni = 50.0f;
    double age, disp, se, pchi;
    float pooled, mean;
    Central_age(&age, &disp, &se, 1, &ns, &ni, 350.0f, 15000.0, 1.2e6f, &pooled, &mean, &pchi);
    EXPECT_DOUBLE_EQ(disp, se); // absolute error in Ma for one grain
    EXPECT_EQ(pchi, 1.0);
    ns = 0.0f;
    ni = 25.0f;
    Central_age(&age, &disp, &se, 1, &ns, &ni, 350.0f, 15000.0, 1.2e6f, &pooled, &mean, &pchi);
    EXPECT_EQ(age, 0.0);
    EXPECT_GT(disp, 0.0); // the upper 95 % age limit
    EXPECT_DOUBLE_EQ(se, disp); // the age 0's error is that limit, as Corvane gives it
}

TEST(CentralAge, IncompleteGammaBranches)
{
    EXPECT_NEAR(gammq(1.0, 0.5), std::exp(-0.5), 1e-6);  // series
    EXPECT_NEAR(gammq(1.0, 3.0), std::exp(-3.0), 1e-6);  // continued fraction
    EXPECT_NEAR(gammq(0.5, 0.0), 1.0, 1e-12);
}

} // namespace

namespace {

// The trapezoid rule for f over [lo, hi] in steps of about step.
template <class F> double trapezoid(F f, double lo, double hi, double step)
{
    if (!(hi > lo))
        return 0.0;
    const long n = static_cast<long>((hi - lo) / step) + 1;
    const double h = (hi - lo) / n;
    double sum = 0.5 * (f(lo) + f(hi));
    for (long i = 1; i < n; i++)
        sum += f(lo + i * h);
    return sum * h;
}

// The convolution by brute force over ten error widths about x: steps of a
// thousandth of the scale within a thousand scales of the mode, of a
// thousandth of the error elsewhere.
double brute_observed_density(double x, double sd, const SkewComponent& c, double mode)
{
    auto f = [&](double y) {
        const double z = (x - y) / sd;
        return skt_at(y, c) * std::exp(-0.5 * z * z) / (sd * std::sqrt(2.0 * kPi));
    };
    const double lo = x - 10.0 * sd, hi = x + 10.0 * sd;
    const double w = 1.0 / c.lambda;
    const double core_lo = std::max(lo, mode - 1000.0 * w), core_hi = std::min(hi, mode + 1000.0 * w);
    if (!(core_hi > core_lo))
        return trapezoid(f, lo, hi, sd / 1000.0);
    return trapezoid(f, lo, core_lo, sd / 1000.0) + trapezoid(f, core_lo, core_hi, w / 1000.0) +
           trapezoid(f, core_hi, hi, sd / 1000.0);
}

} // namespace

// Components from ten times wider than the error to ten thousand times
// narrower, symmetric, skewed and heavy-tailed, with the observed age on the
// mode, a few errors off and far out in a tail.
TEST(SkewTObservedAge, ConvolutionWithTheErrorMatchesBruteForce)
{
    const double sd = 0.02;
    const double widths[] = {0.2, 0.02, 0.011, 0.006, 2e-4, 2e-6};
    const double shapes[][2] = {{2.0, 2.0}, {0.4, 3.0}, {0.1, 0.1}};
    const double offsets[] = {0.0, 3.0, -25.0};
    for (double w : widths)
        for (const auto& nu : shapes)
            for (double off : offsets) {
                const SkewComponent c = skew_component(0.5, 1.0 / w, nu[0], nu[1]);
                const double mode = skew_mode(0.5, 1.0 / w, nu[0], nu[1]);
                const double x = mode + off * sd;
                const double exact = brute_observed_density(x, sd, c, mode);
                EXPECT_NEAR(skt_observed_density(x, sd, c), exact, 2e-3 * exact)
                    << "width " << w << " shapes " << nu[0] << " " << nu[1] << " offset " << off;
            }
}

// However tight the components, the observed ages' log-likelihood stays below
// that of every grain on its error's peak, and a tight component on a
// group of scattered ages scores below one as wide as their scatter.
TEST(SkewTObservedAge, LikelihoodIsBoundedAsAComponentCollapses)
{
    const double x[] = {0.40, 0.45, 0.50, 0.55, 0.60};
    const double sd[] = {0.01, 0.01, 0.01, 0.01, 0.01};
    double ceiling = 0.0;
    for (double s : sd)
        ceiling += std::log(1.0 / (s * std::sqrt(2.0 * kPi)));
    const double pi[] = {1.0};
    double previous = 1e300;
    for (double w : {0.07, 1e-3, 1e-6, 1e-9}) {
        const SkewComponent c = skew_component(0.5, 1.0 / w, 20.0, 20.0);
        const double ll = observed_log_likelihood(x, sd, 5, &c, pi, 1);
        EXPECT_LT(ll, ceiling) << w;
        EXPECT_LT(ll, previous) << w;
        previous = ll;
    }
}
