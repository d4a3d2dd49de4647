// Eigenfunction series of production-diffusion in a sphere with a zero rim,
// for sub-steps whose diffusivity is the same at every node. Slowly
// converging sub-steps are handed to the finite differences; a broken crystal
// also carries the profile of an infinite cylinder of the same radius.
#include "hediff.h"
#include "hediff_models.h"

#include <cmath>

double HeSin243[HE_SERIES_TERMS][HE_GRID_CAP - 2];
double HeSin43[HE_SERIES_TERMS][HE_GRID_CAP - 2];

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTermRatio = 1e-4;     // a term this far below the first is dropped
constexpr int kMaxSeriesK = 47;         // more terms than this: finite differences

// Terms that carry the production: all that the 50-interval grid resolves
// (sin(50 pi j/50) vanishes at every node).
constexpr int kProductionTerms = 49;

double HeInt[HE_SERIES_TERMS];
double productionInt[HE_SERIES_TERMS];
bool productionProjected = false;
double He3Initial[HE_GRID_CAP];
double rFD[HE_GRID_CAP];

// Copies a 0-based profile into the 1-based scratch of FiniteDiff, runs it and
// copies the result back.
void finite_diff_on(double* profile, double D, double dt, double HeProd, double beta, int broken)
{
    for (int j = Nn; j >= 0; j--) {
        He3Initial[j + 1] = profile[j];
        rFD[j + 1] = rA[j];
    }
    FiniteDiff(He3Initial, D, dt, rFD, Nn + 1, HeProd, splace, beta, broken);
    for (int j = 0; j <= Nn; j++) profile[j] = He3Initial[j + 1];
}

double trapezoid_weight(int j)
{
    return (j == 0 || j == Nn) ? 0.5 : 1.0;
}

}  // namespace

void fill_he_series_table50(double radius, double (*sin2)[52], double (*sinr)[52])
{
    const double a2 = radius * radius;
    for (int n = 0; n < HE_SERIES_TERMS; n++) {
        const int m = n + 1;
        for (int j = 0; j <= 50; j++) {
            const double xi = j / 50.0;
            const double s = std::sin(m * kPi * xi);
            if (sin2) sin2[n][j] = s;
            sinr[n][j] = (j == 0) ? 2.0 * m * kPi / a2 : 2.0 * s / (a2 * xi);
        }
    }
}

void fill_he_series_tables200()
{
    for (int n = 0; n < HE_SERIES_TERMS; n++) {
        const int m = n + 1;
        for (int j = 0; j <= HE_MAX_INTERVALS; j++) {
            const double xi = j / 200.0;
            const double s = std::sin(m * kPi * xi);
            HeSin243[n][j] = s;
            HeSin43[n][j] = (j == 0) ? 2.0 * m * kPi : 2.0 * s / xi;
        }
    }
}

int he_series_terms(double D, double dt, double rmax, double* termexp)
{
    const double base = D * dt * kPi * kPi / (rmax * rmax);
    termexp[0] = std::exp(-base);
    int n = 1;
    for (; n < 49; n++) {
        termexp[n] = std::exp(-base * (n + 1) * (n + 1));
        // Compare in the exponent: the ratio itself underflows for hot steps.
        const double logRatio = -base * ((n + 1) * (n + 1) - 1);
        if (logRatio <= std::log(kTermRatio)) break;
    }
    return n - 1;
}

void he_series_reset()
{
    productionProjected = false;
}

// Projection of the production factors on every term, once per call (the
// factors do not change during a call).
static void project_production(const double (*sin2)[52])
{
    const bool fine = (Nn == HE_MAX_INTERVALS);
    for (int n = 0; n < kProductionTerms; n++) {
        double sum = 0.0;
        for (int j = 0; j <= Nn; j++) {
            const double s2 = fine ? HeSin243[n][j] : sin2[n][j];
            sum += trapezoid_weight(j) * rA[j] * splace[j] * s2;
        }
        productionInt[n] = dr * sum;
    }
    productionProjected = true;
}

void he_series_step(double D, double dt, double HeProd, double rmax, const double (*sin2)[52],
                    const double (*sinr)[52], int broken)
{
    double termexp[HE_SERIES_TERMS];
    const int k = he_series_terms(D, dt, rmax, termexp);
    if (k > kMaxSeriesK) {
        finite_diff_on(HeInitial, D, dt, HeProd, pd, 0);
        for (int j = 0; j <= Nn; j++) HeA[j] = HeInitial[j];
    } else {
        const bool fine = (Nn == HE_MAX_INTERVALS);
        if (!productionProjected) project_production(sin2);
        const double invA2 = 1.0 / (rmax * rmax);
        const double base = D * dt * kPi * kPi * invA2;
        auto basis = [&](int n, int j) { return fine ? HeSin43[n][j] * invA2 : sinr[n][j]; };
        for (int j = 0; j <= Nn; j++) HeA[j] = 0.0;
        // The He present at the start decays term by term; the terms that
        // have died out are dropped.
        for (int n = 0; n <= k; n++) {
            double sum = 0.0;
            for (int j = 0; j <= Nn; j++) {
                const double s2 = fine ? HeSin243[n][j] : sin2[n][j];
                sum += trapezoid_weight(j) * rA[j] * HeInitial[j] * s2;
            }
            HeInt[n] = dr * sum;
            const double amp = HeInt[n] * termexp[n];
            for (int j = 0; j <= Nn; j++) HeA[j] += amp * basis(n, j);
        }
        // He produced during the sub-step, integrated exactly in time for a
        // constant rate: term n keeps (1 - exp(-x))/x of it. Every term is
        // kept: production feeds the fast terms too.
        for (int n = 0; n < kProductionTerms; n++) {
            const double x = base * (n + 1) * (n + 1);
            const double kept = (x < 1e-8) ? 1.0 - 0.5 * x : (1.0 - std::exp(-x)) / x;
            const double amp = HeProd * productionInt[n] * kept;
            for (int j = 0; j <= Nn; j++) HeA[j] += amp * basis(n, j);
        }
    }
    if (broken) finite_diff_on(HeBC, D, dt, HeProd, 1.0, 1);

    HeA[Nn] = 0.0;
    for (int j = 0; j <= Nn; j++) HeInitial[j] = HeA[j];
    double tsum = 0.0, scale = 0.0;
    for (int j = 0; j <= Nn - 2; j++) {
        tsum += HeA[j] - HeA[j + 1];
        scale = std::fmax(scale, std::fabs(HeA[j]));
    }
    // A profile that does not fall towards the rim (a closed grain): let the
    // rim follow its neighbour so that the averages do not see an artificial
    // step. The test is relative: rounding alone leaves a flat profile a few
    // ulps off level.
    if (tsum < 1e-20 + 1e-6 * scale) HeA[Nn] = HeA[Nn - 1];
}

double he_series_average(double rmax)
{
    const float drn = static_cast<float>(dr / rmax);
    double av = 0.0;
    for (int j = 0; j <= Nn; j++) {
        const float xi = static_cast<float>(rA[j] / rmax);
        av += 3.0 * trapezoid_weight(j) * xi * xi * HeA[j] * drn;
    }
    return av;
}

double he_series_production(double rmax, double HeProdSUM, int haveProfile, int final)
{
    const float drn = static_cast<float>(dr / rmax);
    double plain = 0.0, weighted = 0.0;
    for (int j = 0; j <= Nn; j++) {
        const float xi = static_cast<float>(rA[j] / rmax);
        const double w = 3.0 * trapezoid_weight(j) * xi * xi * drn;
        plain += w * HeProdSUM;
        weighted += w * HeProdSUM * splace[j];
    }
    if (final) return weighted;
    return haveProfile ? plain + weighted : plain;
}
