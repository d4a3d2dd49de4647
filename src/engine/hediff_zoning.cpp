// U-Th-Sm zoning of a He grain on the radial grid: node concentrations from
// the zone points, their volume averages, and per parent and node the factor
// by which alpha stopping redistributes the He (He coming to rest at the node
// over the parent concentration at the node).
#include "hediff_models.h"

#include "he_parents.h"
#include "hediff.h"
#include "zoned_grain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

double* SplaceU[MAXSETS];
double* SplaceTh[MAXSETS];
double* SplaceSm[MAXSETS];

namespace {

constexpr double kStopU = 1.881e-5;   // m, 238U chain (235U uses the uranium factor)
constexpr double kStopTh = 2.225e-5;  // m, 232Th chain
constexpr double kStopSm = 5.93e-6;   // m, 147Sm
constexpr int kAbscissae = 41;

struct Parent {
    double* zone;       // values at the zone points
    double** nodes;     // node concentrations of the sample
    double* average;    // volume average of the sample
    double** factors;   // redistribution factors, from 1
    int field;          // field of the first analysis' record
    double stop;        // alpha stopping distance
};

void reallocate(double*& row, int count)
{
    std::free(row);
    row = static_cast<double*>(std::calloc(static_cast<size_t>(count), sizeof(double)));
}

// Stepwise profile: volume-weighted (r^2) mean over [r0, r1] of the zone
// values, each holding from its zone point outwards (the innermost value also
// holds inside point 1, the last point's value beyond it).
double stepwise_mean(const double* R, const double* v, int n, double r0, double r1)
{
    auto cube = [](double x) { return x * x * x; };
    double sum = 0.0;
    for (int z = 0; z <= n; z++) {
        const double lo = std::max(r0, (z == 0) ? r0 : R[z]);
        const double hi = std::min(r1, (z == n) ? r1 : R[z + 1]);
        if (hi > lo) sum += v[z] * (cube(hi) - cube(lo));
    }
    return sum / (cube(r1) - cube(r0));
}

// Continuous profile: linear between zone points, flat beyond the last one.
double continuous_value(const double* R, const double* v, int n, double r)
{
    if (n == 0) return v[0];
    int high = 1;
    while (high < n && r >= R[high]) high++;
    if (r >= R[n]) return v[n];
    const int low = high - 1;
    const double span = R[high] - R[low];
    return span != 0.0 ? v[low] + (v[high] - v[low]) * (r - R[low]) / span : v[high];
}

// Value of node k at radius r on a grid of spacing h. A stepwise profile is
// averaged over the node's own cell [r - h/2, r + h/2] (inside the grain), so
// that a node next to a zone point mixes the two zones as the trapezoid
// volume average counts them and the bulk of the grid matches the zoning.
double node_value(const double* R, const double* v, int n, bool continuous, double r, double h, double Rmax)
{
    if (continuous) return continuous_value(R, v, n, r);
    const double lo = std::max(0.0, r - h / 2.0), hi = std::min(Rmax, r + h / 2.0);
    if (!(hi > lo)) {
        int z = 0;
        while (z < n && r >= R[z + 1]) z++;
        return v[z];
    }
    return stepwise_mean(R, v, n, lo, hi);
}

}  // namespace

void get_splace(int n1, double* r1, double sigma, double* P, double* myp)
{
    if (n1 < 2) return;
    std::vector<double> y2(n1 + 2, 0.0);
    spline(r1, P, n1, 1e30, 1e30, y2.data());
    const double R1 = r1[n1];
    for (int k = 1; k <= n1; k++) {
        const double r = r1[k] + 1e-5 * r1[2];
        const double smin = (sigma > r) ? sigma - r : r - sigma;
        const double smax = std::min(r + sigma, R1);
        const double ds = (smax - smin) / (kAbscissae - 1);
        double sum = 0.0, prev = 0.0;
        for (int i = 1; i <= kAbscissae; i++) {
            const double s = smin + (i - 1) * ds;
            double value;
            splint(r1, P, y2.data(), n1, s, &value);
            int j = 1;
            while (j < n1 && s > r1[j]) j++;
            if (j == 1) {
                value = P[1];
            } else {
                const double lo = std::min(P[j - 1], P[j]), hi = std::max(P[j - 1], P[j]);
                if (value < lo || value > hi) {
                    const double span = r1[j] - r1[j - 1];
                    value = P[j - 1] + (span != 0.0 ? (P[j] - P[j - 1]) * (s - r1[j - 1]) / span : 0.0);
                }
            }
            const double term = s * value;
            if (i > 1) sum += (term + prev) / 2.0;
            prev = term;
        }
        double f = ds * sum / (2.0 * sigma * r);
        f /= (P[k] > 1e-6) ? P[k] : 1e-10;
        myp[k] = f;
    }
}

int ZoningGridEntries(int s)
{
    return (s >= 0 && s < MAXSETS && MNHe43[s] ? HE_MAX_INTERVALS : 50) + 2;
}

void GetUThSmZoning(int InSetUp, int s, int MNHe43_, int MZoned, int iiwrite, int ichange)
{
    (void)iiwrite;
    const int count = std::abs(MZoned);
    if (s < 0 || s >= MAXSETS || count < 1 || count > MAXZONES) {
        printf("Zoning of sample %d: %d zone points (1 to %d allowed); zoning not applied\n", s, count, MAXZONES);
        return;
    }
    if (!Z_R_zoned[s] || !Z_USpatial[s] || !Z_ThSpatial[s] || !Z_SmSpatial[s]) {
        printf("Zoning of sample %d: zone arrays are not allocated\n", s);
        return;
    }
    const int n = count - 1;
    const bool continuous = MZoned < 0;
    const int iint = MNHe43_ ? HE_MAX_INTERVALS : 50;
    const double* Rz = Z_R_zoned[s];
    const double R = Rz[n];

    if (InSetUp > 0) {
        for (double** row : {&M_R_zoned[s], &M_USpatial[s], &M_ThSpatial[s], &M_SmSpatial[s],
                             &SplaceU[s], &SplaceTh[s], &SplaceSm[s]})
            reallocate(*row, iint + 2);
        for (int k = 0; k < iint + 2; k++) SplaceU[s][k] = SplaceTh[s][k] = SplaceSm[s][k] = 1.0;
    }
    if (!M_R_zoned[s] || !SplaceU[s]) {
        printf("Zoning of sample %d: grid arrays are not allocated\n", s);
        return;
    }

    Parent parents[3] = {
        {Z_USpatial[s], &M_USpatial[s], &Usum[s], &SplaceU[s], 1, kStopU},
        {Z_ThSpatial[s], &M_ThSpatial[s], &Thsum[s], &SplaceTh[s], 2, kStopTh},
        {Z_SmSpatial[s], &M_SmSpatial[s], &Smsum[s], &SplaceSm[s], 11, kStopSm},
    };
    auto updated = [ichange](int p) { return ichange == 0 || (ichange == 1 && p == 0) || (ichange == 2 && p == 1); };

    std::vector<double> r1(iint + 2), values(iint + 2);
    for (int k = 0; k <= iint; k++) {
        M_R_zoned[s][k] = k * R / iint;
        r1[k + 1] = M_R_zoned[s][k];
    }
    const double delta = 1.0 / iint;
    for (int p = 0; p < 3; p++) {
        if (!updated(p)) continue;
        Parent& par = parents[p];
        const double bulk = MHe_obs[0][par.field][s];
        double avg = 0.0;
        for (int k = 0; k <= iint; k++) {
            const double r = M_R_zoned[s][k];
            const double v = node_value(Rz, par.zone, n, continuous, r, R / iint, R);
            (*par.nodes)[k] = v;
            values[k + 1] = v;
            const float rho = static_cast<float>(r / R);
            const double w = (k == 0 || k == iint) ? 0.5 : 1.0;
            avg += 3.0 * v * w * rho * rho * delta;
        }
        if (bulk > 0.0) {
            *par.average = avg;
            if (InSetUp == 100) MHe_obs[0][par.field][s] = static_cast<float>(avg);
            if (MHe_eject[0][s] > 1e-12) get_splace(iint + 1, r1.data(), par.stop, values.data(), *par.factors);
        }
    }
}

ZonedProduction ZonedProductionAt(int s, int g, int i, double referencePpm)
{
    static const int fields[3] = {1, 2, 11};
    double** concentrations[3] = {M_USpatial, M_ThSpatial, M_SmSpatial};
    double** factors[3] = {SplaceU, SplaceTh, SplaceSm};
    const double c = concentrations[g][s][i];
    const double f = factors[g][s][i + 1];
    const double reference = referencePpm;
    if (!(reference > 0.0)) return {f, 1.0};  // nothing to scale by: the factors alone, as a uniform grain
    // get_splace divided the He brought to rest by the node's concentration,
    // or by 1e-10 where that is at most 1e-6; without ejection the factors
    // stay 1 and the He rests where it is made.
    const bool redistributed = MHe_eject[0][s] > 1e-12 && MHe_obs[0][fields[g]][s] > 0.0;
    const double divisor = redistributed && !(c > 1e-6) ? 1e-10 : c;
    return {f * divisor / reference, c / reference};
}

namespace {

// Fraction of the alphas born at radius r that stop inside a sphere of radius
// R, for a stopping distance S (Farley, Wolf & Silver 1996).
double retainedAt(double r, double R, double S)
{
    if (r <= R - S) return 1.0;
    if (std::fabs(r - S) < R && r + S > R) return 0.5 + (R * R - r * r - S * S) / (4.0 * r * S);
    return 0.0;
}

// Zone value at radius r: stepwise zones hold from their zone point outwards.
double zoneValueAt(const double* R, const double* v, int n, bool continuous, double r)
{
    if (continuous) return continuous_value(R, v, n, r);
    int z = 0;
    while (z < n && r >= R[z + 1]) z++;
    return v[z];
}

constexpr int kRetentionShells = 4000;

// Present-day alphas per second per ppm of each parent's element, by atoms:
// ppm over the element's molar mass, times each isotope's share (235U rides
// with uranium, whose stopping distance it takes in the grain model).
struct ParentRates {
    double uranium, thorium, samarium;
};

ParentRates alphaRatesPerPpm()
{
    using namespace he_parents;
    const double perPpm = 1e-6 * avogadro;
    const double u238Share = kU238U235Ratio / (kU238U235Ratio + 1.0);
    const double u235Share = 1.0 / (kU238U235Ratio + 1.0);
    return {perPpm * (kAlphaU238 * l238 * u238Share + kAlphaU235 * l235 * u235Share) / kMolarU,
            perPpm * kAlphaTh232 * l232 / kMolarTh, perPpm * kAlphaSm * l147 / kMolarSm};
}

// Integral of c r^2 over [r0, r1] for c running straight from (a, ca) to (b, cb).
double straightPieceMoment(double a, double ca, double b, double cb, double r0, double r1)
{
    const double slope = b != a ? (cb - ca) / (b - a) : 0.0;
    const double offset = ca - slope * a;
    return offset * (r1 * r1 * r1 - r0 * r0 * r0) / 3.0 + slope * (r1 * r1 * r1 * r1 - r0 * r0 * r0 * r0) / 4.0;
}

}  // namespace

double ZoningVolumeMean(const GrainZoning& zoning, const double* contents)
{
    const int count = std::abs(zoning.signedCount);
    if (count < 1 || count > MAXZONES || !zoning.radius || !contents) return 0.0;
    const int n = count - 1;
    const double* R = zoning.radius;
    const double edge = R[n];
    if (n == 0 || !(edge > 0.0)) return contents[0];
    double moment = 0.0;
    for (int z = 0; z < n; z++) {
        // The first piece reaches in to the centre.
        const double inner = z == 0 ? 0.0 : R[z], outer = R[z + 1];
        if (!(outer > inner)) continue;
        if (zoning.signedCount < 0)
            moment += straightPieceMoment(R[z], contents[z], R[z + 1], contents[z + 1], inner, outer);
        else
            moment += contents[z] * (outer * outer * outer - inner * inner * inner) / 3.0;
    }
    return 3.0 * moment / (edge * edge * edge);
}

double ZoningRetainedFraction(const GrainZoning& zoning, bool withU, bool withTh, bool withSm)
{
    const int count = std::abs(zoning.signedCount);
    if (count < 1 || count > MAXZONES || !zoning.radius || !zoning.U || !zoning.Th || !zoning.Sm) return -1.0;
    const int n = count - 1;
    const bool continuous = zoning.signedCount < 0;
    const double* Rz = zoning.radius;
    const double R = Rz[n];
    if (!(R > 0.0)) return -1.0;
    const ParentRates rates = alphaRatesPerPpm();
    const struct {
        const double* zone;
        bool held;
        double stop, rate;
    } parents[3] = {{zoning.U, withU, kStopU, rates.uranium},
                    {zoning.Th, withTh, kStopTh, rates.thorium},
                    {zoning.Sm, withSm, kStopSm, rates.samarium}};
    double made = 0.0, kept = 0.0;
    const double dr = R / kRetentionShells;
    for (const auto& p : parents) {
        if (!p.held) continue;
        for (int i = 0; i < kRetentionShells; i++) {
            const double r = (i + 0.5) * dr;
            const double bornHere = p.rate * zoneValueAt(Rz, p.zone, n, continuous, r) * r * r;
            made += bornHere;
            kept += bornHere * retainedAt(r, R, p.stop);
        }
    }
    return made > 0.0 ? kept / made : -1.0;
}

double ZonedEjectionFactor(int s, double sphereFt)
{
    // The grain model stops each parent's alphas at that parent's own
    // distance; the line's distance only says whether alphas leave at all.
    // The Ft beside the grain's age is what that model retains.
    if (s < 0 || s >= MAXSETS || M_IsZoned[s] == 0 || !(MHe_eject[0][s] > 1e-12)) return sphereFt;
    const GrainZoning zoning{M_IsZoned[s], Z_R_zoned[s], Z_USpatial[s], Z_ThSpatial[s], Z_SmSpatial[s]};
    const double ft = ZoningRetainedFraction(zoning, MHe_obs[0][1][s] > 0.0, MHe_obs[0][2][s] > 0.0,
                                             MHe_obs[0][11][s] > 0.0);
    return ft >= 0.0 ? ft : sphereFt;
}
