// The numerical kernels under the He grain model: cubic spline, Thomas
// solver, finite-difference step, zoned production and the series truncation.
#include "hediff.h"
#include "hediff_models.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// ---- spline / splint -----------------------------------------------------------

TEST(HeSpline, StraightLineIsReproducedEverywhereIncludingOutside)
{
    std::vector<double> x = {-99, 0, 1, 3, 4, 7}, y(6), y2(6, 5.0);
    for (int i = 1; i <= 5; i++) y[i] = 2.0 * x[i] - 1.0;
    spline(x.data(), y.data(), 5, 1e30, 1e30, y2.data());
    for (int i = 1; i <= 5; i++) EXPECT_NEAR(y2[i], 0.0, 1e-12);
    EXPECT_EQ(y2[0], 5.0) << "position 0 is never written";
    for (double at : {-2.0, 0.5, 2.0, 6.9, 10.0}) {
        double v;
        splint(x.data(), y.data(), y2.data(), 5, at, &v);
        EXPECT_NEAR(v, 2.0 * at - 1.0, 1e-12) << at;
    }
}

TEST(HeSpline, HitsEveryKnotAndIgnoresPositionZero)
{
    std::vector<double> x = {1e9, 0.0, 0.3, 1.1, 2.0, 2.2, 3.5}, y = {-1e9, 1.0, -2.0, 0.5, 4.0, 3.0, -1.0};
    std::vector<double> y2(7);
    spline(x.data(), y.data(), 6, 1e30, 1e30, y2.data());
    EXPECT_DOUBLE_EQ(y2[1], 0.0);
    EXPECT_DOUBLE_EQ(y2[6], 0.0);
    for (int j = 1; j <= 6; j++) {
        double v;
        splint(x.data(), y.data(), y2.data(), 6, x[j], &v);
        EXPECT_NEAR(v, y[j], 1e-12) << j;
    }
}

// The look-up that starts from the last piece gives splint's values whether
// the abscissae walk forward, step back, jump or leave the knots' range.
TEST(HeSpline, LookUpFromTheLastPieceMatchesBisection)
{
    std::vector<double> x = {0, 0.0, 0.3, 1.1, 2.0, 2.2, 3.5}, y = {0, 1.0, -2.0, 0.5, 4.0, 3.0, -1.0}, y2(7);
    spline(x.data(), y.data(), 6, 1e30, 1e30, y2.data());
    int piece = 1;
    for (double at : {0.0, 0.1, 0.3, 0.31, 1.5, 2.1, 2.2, 3.4, 3.5, 0.2, 2.05, -1.0, 4.0, 1.1}) {
        double want;
        splint(x.data(), y.data(), y2.data(), 6, at, &want);
        EXPECT_EQ(splint_near(x.data(), y.data(), y2.data(), 6, at, &piece), want) << at;
    }
}

TEST(HeSpline, TwoPointsGiveLinearInterpolation)
{
    double x[3] = {0, 1.0, 3.0}, y[3] = {0, 2.0, 6.0}, y2[3];
    spline(x, y, 2, 1e30, 1e30, y2);
    double v;
    splint(x, y, y2, 2, 2.0, &v);
    EXPECT_DOUBLE_EQ(v, 4.0);
}

TEST(HeSpline, ClampedEndSlopesAreHonoured)
{
    // y = x^3 with exact end slopes: the clamped spline of a cubic is exact.
    std::vector<double> x(9), y(9), y2(9);
    for (int i = 1; i <= 8; i++) {
        x[i] = i * 0.5;
        y[i] = x[i] * x[i] * x[i];
    }
    spline(x.data(), y.data(), 8, 3 * 0.25, 3 * 16.0, y2.data());
    double v;
    splint(x.data(), y.data(), y2.data(), 8, 1.3, &v);
    EXPECT_NEAR(v, 1.3 * 1.3 * 1.3, 1e-10);
}

// ---- tridiag ---------------------------------------------------------------------

TEST(HeTridiag, SolvesADiagonallyDominantSystem)
{
    const int n = 6;
    std::vector<double> a(n + 1), b(n + 1), c(n + 1), f(n + 1), t(n + 1), want(n + 1);
    for (int j = 1; j <= n; j++) {
        a[j] = (j > 1) ? -1.0 + 0.1 * j : 0.0;
        c[j] = (j < n) ? -0.5 : 0.0;
        b[j] = 4.0 + j;
        want[j] = std::sin(j);
    }
    for (int j = 1; j <= n; j++)
        f[j] = b[j] * want[j] + (j > 1 ? a[j] * want[j - 1] : 0) + (j < n ? c[j] * want[j + 1] : 0);
    tridiag(a.data(), b.data(), c.data(), f.data(), n, t.data());
    for (int j = 1; j <= n; j++) EXPECT_NEAR(t[j], want[j], 1e-12) << j;
}

// Every size (the elimination meets in the middle, so odd and even sizes and
// the smallest ones take different paths) and coupling strengths whose
// leading minors leave the range of double precision unless rescaled.
TEST(HeTridiag, SolvesEverySizeAndStrength)
{
    struct Case {
        int n;
        double coupling;  // off-diagonal size; the diagonal is 1 + 2 coupling + a little
    } cases[] = {{1, 1.0}, {2, 1.0}, {3, 1.0}, {4, 0.3}, {7, 2.0}, {50, 0.4}, {51, 1e6}, {400, 1e3}};
    for (const Case& k : cases) {
        const int n = k.n;
        std::vector<double> a(n + 2), b(n + 2), c(n + 2), f(n + 2), t(n + 2), want(n + 2);
        for (int j = 1; j <= n; j++) {
            a[j] = (j > 1) ? -k.coupling * (1.0 - 0.004 * (j % 10)) : 0.0;
            c[j] = (j < n) ? -k.coupling * (1.0 - 0.005 * (j % 7)) : 0.0;
            b[j] = 1.0 + 2.1 * k.coupling;
            want[j] = std::cos(0.3 * j) + 0.1 * j;
        }
        for (int j = 1; j <= n; j++)
            f[j] = b[j] * want[j] + (j > 1 ? a[j] * want[j - 1] : 0) + (j < n ? c[j] * want[j + 1] : 0);
        tridiag(a.data(), b.data(), c.data(), f.data(), n, t.data());
        for (int j = 1; j <= n; j++)
            EXPECT_NEAR(t[j], want[j], 1e-9 * (1.0 + std::fabs(want[j]))) << "n " << n << " coupling " << k.coupling
                                                                          << " row " << j;
    }
}

// ---- get_prodF_FD ------------------------------------------------------------------

TEST(HeZonedProduction, FactorsWeightEachChainAndAmountsDecay)
{
    const double t = 50.0 * secmy;
    struct Case {
        double fU, fTh, fSm;
    } cases[] = {{1, 1, 1}, {0.5, 1, 1}, {1, 0.25, 0.8}, {0, 0, 0}};
    for (const Case& k : cases) {
        double u8 = 10, u5 = 10 / 137.88, th = 30, sm = 100, P, Pno;
        get_prodF_FD(t, &u8, &u5, &th, &sm, k.fU, k.fTh, k.fSm, &P, &Pno);
        const double p1 = 10 * (1 - std::exp(-l238 * t)), p2 = 10 / 137.88 * (1 - std::exp(-l235 * t));
        const double p3 = 30 * (1 - std::exp(-l232 * t)), p4 = 100 * (1 - std::exp(-l147 * t));
        EXPECT_NEAR(Pno, 8 * p1 + 7 * p2 + 6 * p3 + 0.1499 * p4, 1e-12);
        EXPECT_NEAR(P, (8 * p1 + 7 * p2) * k.fU + 6 * p3 * k.fTh + 0.1499 * p4 * k.fSm, 1e-12);
        EXPECT_NEAR(u8, 10 * std::exp(-l238 * t), 1e-12);
        EXPECT_NEAR(th, 30 * std::exp(-l232 * t), 1e-12);
    }
    double u8 = 1, u5 = 1, th = 1, sm = 1, P = -1, Pno = -1;
    get_prodF_FD(0.0, &u8, &u5, &th, &sm, 1, 1, 1, &P, &Pno);
    EXPECT_EQ(P, 0.0);
    EXPECT_EQ(Pno, 0.0);
    EXPECT_EQ(u8, 1.0);
}

// ---- FiniteDiff --------------------------------------------------------------------

struct FDGrid {
    int n1 = 51;
    std::vector<double> r, w;
    std::vector<float> s;
    explicit FDGrid(double rmax = 60e-6) : r(n1 + 2), w(n1 + 2, 0.0), s(n1 + 1, 1.0f)
    {
        for (int j = 1; j <= n1; j++) r[j] = (j - 1) * rmax / (n1 - 1);
    }
};

TEST(HeFiniteDiff, WithoutDiffusionTheProfileGrowsByProductionExceptAtTheRim)
{
    FDGrid g;
    FiniteDiff(g.w.data(), 1e-40, 1.0, g.r.data(), g.n1, 3.0, g.s.data(), 2.0, 0);
    for (int j = 1; j < g.n1; j++) EXPECT_NEAR(g.w[j], 3.0, 1e-9) << j;
    EXPECT_EQ(g.w[g.n1], 0.0);
}

TEST(HeFiniteDiff, ZeroDiffusivityTakesOneStepInsteadOfDividingByZero)
{
    FDGrid g;
    FiniteDiff(g.w.data(), 0.0, 1e12, g.r.data(), g.n1, 2.0, g.s.data(), 2.0, 0);
    for (int j = 1; j < g.n1; j++) EXPECT_DOUBLE_EQ(g.w[j], 2.0);
}

TEST(HeFiniteDiff, UniformProfileDecaysMonotonicallyWithTheCentreHighest)
{
    FDGrid g;
    for (int j = 1; j < g.n1; j++) g.w[j] = 1.0;
    const double D = 1e-20, dt = 0.03 * 3.6e-9 / D;
    double previousCentre = 1.0;
    for (int step = 0; step < 5; step++) {
        FiniteDiff(g.w.data(), D, dt, g.r.data(), g.n1, 0.0, g.s.data(), 2.0, 0);
        EXPECT_LT(g.w[1], previousCentre);
        previousCentre = g.w[1];
        for (int j = 2; j <= g.n1; j++) EXPECT_LE(g.w[j], g.w[j - 1] + 1e-12) << j;
    }
}

TEST(HeFiniteDiff, SphereLossMatchesTheAnalyticFraction)
{
    // Uniform sphere, no production: F = 6/pi^2 sum exp(-n^2 pi^2 tau)/n^2.
    FDGrid g;
    for (int j = 1; j < g.n1; j++) g.w[j] = 1.0;
    const double a = 60e-6, tau = 0.02, D = 1e-18;
    for (int k = 0; k < 20; k++) FiniteDiff(g.w.data(), D, tau * a * a / D / 20, g.r.data(), g.n1, 0.0, g.s.data(), 2.0, 0);
    double mean = 0.0;
    for (int j = 1; j <= g.n1; j++) {
        const double wgt = (j == 1 || j == g.n1) ? 0.5 : 1.0, xi = g.r[j] / a;
        mean += 3 * wgt * xi * xi * g.w[j] / (g.n1 - 1);
    }
    double F = 0.0;
    for (int n = 1; n < 200; n++) F += std::exp(-n * n * M_PI * M_PI * tau) / (n * n);
    F *= 6 / (M_PI * M_PI);
    EXPECT_NEAR(mean, F, 0.01 * F);
}

TEST(HeFiniteDiff, FastBrokenCylinderIsClearedUnderTheApproximation)
{
    FDGrid g;
    for (int j = 0; j <= g.n1; j++) g.w[j] = 1.0;
    const int saved = HaveBrokenCrystals;
    HaveBrokenCrystals = 2;
    FiniteDiff(g.w.data(), 1e-12, 1e6, g.r.data(), g.n1, 1.0, g.s.data(), 1.0, 1);
    for (int j = 0; j <= g.n1; j++) EXPECT_EQ(g.w[j], 0.0) << j;
    HaveBrokenCrystals = 1;
    for (int j = 0; j <= g.n1; j++) g.w[j] = 1.0;
    FiniteDiff(g.w.data(), 1e-12, 1e6, g.r.data(), g.n1, 1.0, g.s.data(), 1.0, 1);
    EXPECT_NE(g.w[1], 0.0) << "the full model keeps the capped profile";
    HaveBrokenCrystals = saved;
}

TEST(HeFiniteDiff, RefusesANodeCountBeyondItsCapacity)
{
    std::vector<double> w(FD_MAX_NODES + 3, 1.0), r(FD_MAX_NODES + 3, 0.0);
    std::vector<float> s(FD_MAX_NODES + 2, 1.0f);
    for (int j = 1; j <= FD_MAX_NODES + 1; j++) r[j] = j;
    FiniteDiff(w.data(), 1.0, 1.0, r.data(), FD_MAX_NODES + 1, 1.0, s.data(), 2.0, 0);
    EXPECT_EQ(w[1], 1.0);
}

// ---- series truncation ---------------------------------------------------------------

TEST(HeSeriesTerms, TruncatesWhereTheRatioFallsBelowOneInTenThousand)
{
    const double a = 60e-6;
    double termexp[HE_SERIES_TERMS];
    struct Case {
        double Ddt_pi2_a2;
        int k;
    } cases[] = {{4.0, 0}, {3.0, 1}, {1e6, 0}, {1e-9, 48}};
    for (const Case& c : cases) {
        const double Ddt = c.Ddt_pi2_a2 * a * a / (M_PI * M_PI);
        EXPECT_EQ(he_series_terms(Ddt, 1.0, a, termexp), c.k) << c.Ddt_pi2_a2;
    }
    he_series_terms(3.0 * a * a / (M_PI * M_PI), 1.0, a, termexp);
    EXPECT_NEAR(termexp[0], std::exp(-3.0), 1e-15);
    EXPECT_NEAR(termexp[1], std::exp(-12.0), 1e-18);
}

// The terms' decays exp(-base (n+1)^2), worked out by recursion, against the
// direct exponential for every term a step keeps: slow, middle and fast
// steps; where the direct value is not a normal number the term is 0.
TEST(HeSeriesTerms, EveryTermsDecayMatchesItsExponential)
{
    const double a = 60e-6;
    double termexp[HE_SERIES_TERMS];
    for (double base : {1e-9, 1e-4, 0.02, 0.7, 3.0, 400.0}) {
        const int k = he_series_terms(base * a * a / (M_PI * M_PI), 1.0, a, termexp);
        for (int n = 0; n <= k + 1 && n < 49; n++) {
            const double direct = std::exp(-base * (n + 1) * (n + 1));
            if (direct < DBL_MIN)
                EXPECT_EQ(termexp[n], 0.0) << base << " " << n;
            else
                EXPECT_NEAR(termexp[n], direct, 1e-13 * direct) << base << " " << n;
        }
    }
}

// ---- bulk He by modes ----------------------------------------------------------------

// Retained share of a sphere with uniform production and diffusivity after
// tau = D t/a^2, from its bulk modes, taken in `steps` equal sub-steps.
double bulk_retained_share(double tau, int steps)
{
    const double a = 60e-6, D = tau * a * a, dt = 1.0 / steps, P = 1.0;
    std::vector<double> factors(Nn + 1, 1.0);
    he_bulk_setup(0, factors.data());
    for (int i = 0; i < steps; i++) he_bulk_step(D, &P, 1, dt, a);
    return he_bulk_mean(1) / steps;
}

// Each mode's decay and kept share are exact in time for a constant
// diffusivity, so any split of the history into sub-steps gives the same
// He; and the modes' sum, sum_n 6/k_n (1 - exp(-k_n tau))/(k_n tau) with
// k_n = n^2 pi^2, holds (within the lumping of the high modes in bands)
// from a nearly closed grain to one that keeps a thirtieth of its He, and to
// open grains that keep a three-thousandth and a three-hundred-thousandth
// (ages of a few thousand years), where the modes past the bands must not
// keep what they were given.
TEST(HeBulkModes, RetainedShareIsTheModesSumInAnySubSteps)
{
    const int savedNodes = Nn;
    Nn = 50;
    struct Case {
        double tau;
        int steps;
    } cases[] = {{1e-9, 10}, {1e-5, 100}, {1e-3, 7}, {0.05, 50}, {0.3, 3}, {2.0, 40}, {200.0, 20}, {2e4, 5}};
    for (const Case& c : cases) {
        const double share = bulk_retained_share(c.tau, c.steps);
        EXPECT_NEAR(share, bulk_retained_share(c.tau, 1), 1e-11 * share) << "tau " << c.tau;
        double want = 0.0;
        for (double n = 1e6; n >= 1.0; n--) {
            const double k = n * n * M_PI * M_PI;
            want += 6.0 / k * -std::expm1(-k * c.tau) / (k * c.tau);
        }
        EXPECT_NEAR(share, want, 2e-5 * want) << "tau " << c.tau;
    }
    Nn = savedNodes;
}

}  // namespace
