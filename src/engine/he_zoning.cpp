// The He-zonation sampler: the inner Metropolis-Hastings chain over the U and
// Th zonation of one zoned (U-Th-Sm)/He grain, its four proposals and its
// trace "HeZoned.txt".
#include "he_zoning.h"
#include "track_mcmc_moves.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "hediff_models.h"    // GetUThSmZoning
#include "hediff_stepheat.h"  // IX, IY, IZ
#include "random.h"
#include "track.h"            // tracks
#include "track_mcmc_fix.h"   // HeZonestream

int M_IsZonedS[MAXSETS];
int M_IsZonedP[MAXSETS];
double R_zonedS[MAXSETS][MAXZONES];
double USpatialS[MAXSETS][MAXZONES];
double ThSpatialS[MAXSETS][MAXZONES];
double SmSpatialS[MAXSETS][MAXZONES];
double R_zonedP[MAXSETS][MAXZONES];
double USpatialP[MAXSETS][MAXZONES];
double ThSpatialP[MAXSETS][MAXZONES];
double SmSpatialP[MAXSETS][MAXZONES];

int izone = 0;
double sumU = 0.0, sumTh = 0.0;
int zoneCount[ZONE_STEP_KINDS][ZONE_COUNT_COLUMNS];
int PrintHeZoning = 0;
int moveComposition = 0;
double CminU = 0.0, CmaxU = 0.0, CminTh = 0.0, CmaxTh = 0.0;

namespace {

// Concentration bounds are these multiples of the grain's bulk value.
constexpr double kFmin = 0.1;
constexpr double kFmax = 10.0;
// An element is present in the grain when its bulk value exceeds this.
constexpr double kPresent = 1e-30;
constexpr double kMetresToMicrons = 1e6;

// Scales of the latest call (SetZoningBounds).
double BetaU = 1.0, BetaTh = 1.0;  // log10 of the bound ratios (prior of a concentration)
double drz = 0.0;                  // minimum zone width and lowest movable radius (m)
double delComp = 0.2;              // relative step of boundary moves and concentration changes
double delCompBirth = 0.4;         // relative step of a birth's split
double outerRadius = 0.0;          // the grain's outer radius (m)
bool havingU = false, havingTh = false;

// One zonation's rows: radii (m) and U, Th, Sm (ppm), MAXZONES entries each.
struct Zonation {
    double* r;
    double* u;
    double* th;
    double* sm;
};

Zonation storeS(int j) { return {R_zonedS[j], USpatialS[j], ThSpatialS[j], SmSpatialS[j]}; }
Zonation storeP(int j) { return {R_zonedP[j], USpatialP[j], ThSpatialP[j], SmSpatialP[j]}; }
Zonation grainZonation(int j) { return {Z_R_zoned[j], Z_USpatial[j], Z_ThSpatial[j], Z_SmSpatial[j]}; }

// Entry `to` of dst takes entry `from` of src (all four rows).
void copyEntry(Zonation dst, int to, Zonation src, int from)
{
    dst.r[to] = src.r[from];
    dst.u[to] = src.u[from];
    dst.th[to] = src.th[from];
    dst.sm[to] = src.sm[from];
}

// Entries 0..last of src into dst.
void copyZonation(Zonation dst, Zonation src, int last)
{
    for (int k = 0; k <= last; k++) copyEntry(dst, k, src, k);
}

// A radius count of the given magnitude with the sign (profile form) of `form`.
int signedCount(int magnitude, int form) { return form < 0 ? -magnitude : magnitude; }

double cube(double x) { return x * x * x; }

// Volume of zone k (without 4 pi / 3).
double shellVolume(const double* r, int k) { return cube(r[k + 1]) - cube(r[k]); }


// Trace line to "HeZoned.txt"; nothing when the core could not open it.
void zoneTrace(const char* format, ...)
{
    if (HeZonestream == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(HeZonestream, format, args);
    va_end(args);
}

void traceRows(const char* label, Zonation z, int last)
{
    for (int k = 0; k <= last; k++)
        zoneTrace("%s%lf\t%lf\t%lf\n", label, z.r[k] * kMetresToMicrons, z.u[k], z.th[k]);
}

bool withinBounds(double x, double lo, double hi) { return x >= lo && x <= hi; }

// U (when checkU) and Th (when checkTh) of zones a and b of P lie within
// their bounds. Only the elements a proposal perturbed are tested: the
// others keep values that were acceptable before.
bool zonesWithinBounds(Zonation P, int a, int b, bool checkU, bool checkTh)
{
    if (checkU && !(withinBounds(P.u[a], CminU, CmaxU) && withinBounds(P.u[b], CminU, CmaxU))) return false;
    if (checkTh && !(withinBounds(P.th[a], CminTh, CmaxTh) && withinBounds(P.th[b], CminTh, CmaxTh)))
        return false;
    return true;
}

// Index draws: the product is formed in single precision and truncated;
// a deviate of exactly 1 would reach one past the range, so it is held to it.
int drawIndex(int count, int first)
{
    if (count < 1) return first;
    int k = static_cast<int>(std::floor(static_cast<float>(count) * DrawUniform()));
    if (k > count - 1) k = count - 1;
    return k + first;
}
int drawInteriorBoundary(int izn) { return drawIndex(izn - 1, 1); }
int drawConcentrationZone(int izn) { return drawIndex(izn - 1, 0); }
int drawSplitZone(int izn)
{
    const int is = drawIndex(izn, 0);
    zoneTrace("Birth Select %d %d \n", is, izn);
    return is;
}

// Range [*Rmin, *Rmax] over which interior boundary is of S may move; true
// when the boundary can move (none of the redraw conditions holds).
bool boundaryRange(const double* r, int is, double* Rmin, double* Rmax)
{
    *Rmin = r[is - 1] + drz;
    *Rmax = r[is + 1] - drz;
    return !(*Rmax - *Rmin <= 0.0 || drz >= *Rmax || r[is] > *Rmax || r[is] < *Rmin);
}

// Range of a new boundary inside zone is of S; true when the zone can split.
bool splitRange(const double* r, int is, double* Rmin, double* Rmax)
{
    *Rmin = r[is] + drz;
    *Rmax = r[is + 1] - drz;
    return !(*Rmax - *Rmin <= 0.0 || drz >= *Rmax);
}

bool anyMovableBoundary(const double* r, int izn)
{
    double lo, hi;
    for (int is = 1; is <= izn - 1; is++)
        if (boundaryRange(r, is, &lo, &hi)) return true;
    return false;
}

bool anySplittableZone(const double* r, int izn)
{
    double lo, hi;
    for (int is = 0; is <= izn - 1; is++)
        if (splitRange(r, is, &lo, &hi)) return true;
    return false;
}

// Re-shares the content of zones a and b (volumes V1 + V2 before the move,
// va and vb after) of one element: zone a is perturbed around the two zones'
// mean, zone b keeps the total.
void reshareElement(const double* CS, double* CP, int is, int a, int b, double V1, double V2, double va,
                    double vb)
{
    const double mean = (CS[is - 1] * V1 + CS[is] * V2) / (V1 + V2);
    const double z = DrawNormal();
    CP[a] = CS[a] + mean * delComp * z;
    CP[b] = ((V1 + V2) * mean - CP[a] * va) / vb;
}

// Kind 1: moves interior boundary `is` and re-shares the two adjacent zones.
int proposeBoundaryMove(int j, int izn, double* jacobian)
{
    Zonation S = storeS(j), P = storeP(j);
    if (izn < 2 || !anyMovableBoundary(S.r, izn)) return 1;
    for (int attempt = 0; attempt < ZONE_MAX_REDRAWS; attempt++) {
        int is = drawInteriorBoundary(izn);
        copyZonation(P, S, izn);
        double Rmin, Rmax;
        int redraws = 0;
        while (!boundaryRange(S.r, is, &Rmin, &Rmax)) {
            if (++redraws >= ZONE_MAX_REDRAWS) return 1;
            is = drawInteriorBoundary(izn);
        }
        const double w = 0.5 * std::fmin(Rmax - S.r[is], S.r[is] - Rmin);
        redraws = 0;
        do {
            if (++redraws > ZONE_MAX_REDRAWS) return 1;
            P.r[is] = S.r[is] + 0.25 * w * DrawNormal();
        } while (!(P.r[is] >= drz && P.r[is] <= Rmax && P.r[is] >= Rmin));

        const double V1 = cube(S.r[is]) - cube(S.r[is - 1]);
        const double V2 = cube(S.r[is + 1]) - cube(S.r[is]);
        const double V1new = cube(P.r[is]) - cube(S.r[is - 1]);
        const double V2new = cube(S.r[is + 1]) - cube(P.r[is]);
        const bool innerPerturbed = DrawUniform() < 0.5f;
        const int a = innerPerturbed ? is - 1 : is;
        const int b = innerPerturbed ? is : is - 1;
        const double va = innerPerturbed ? V1new : V2new;
        const double vb = innerPerturbed ? V2new : V1new;
        if (havingU) reshareElement(S.u, P.u, is, a, b, V1, V2, va, vb);
        if (havingTh) reshareElement(S.th, P.th, is, a, b, V1, V2, va, vb);
        if (!zonesWithinBounds(P, a, b, havingU, havingTh)) continue;

        double factor = (P.r[is] - Rmin) * (Rmax - P.r[is]) / ((S.r[is] - Rmin) * (Rmax - S.r[is]));
        if (havingU) factor *= S.u[a] * S.u[b] / (P.u[a] * P.u[b]);
        if (havingTh) factor *= S.th[a] * S.th[b] / (P.th[a] * P.th[b]);
        *jacobian = factor;
        return 0;
    }
    return 1;
}

// Kind 2: changes one element in zones is-1, is, is+1 (or 0 and 1), keeping
// its amount in them.
int proposeConcentrationChange(int j, int izn, int is, double* jacobian, int* changeCode)
{
    Zonation S = storeS(j), P = storeP(j);
    if (izn < 2) return 1;
    const bool thorium = DrawUniform() > 0.5f && S.th[is] > 0.0;
    const double* CS = thorium ? S.th : S.u;
    double* CP = thorium ? P.th : P.u;
    const double lo = thorium ? CminTh : CminU;
    const double hi = thorium ? CmaxTh : CmaxU;
    bool found = false;
    if (is >= 1) {
        const double V1 = shellVolume(S.r, is - 1), V2 = shellVolume(S.r, is), V3 = shellVolume(S.r, is + 1);
        const double total = CS[is - 1] * V1 + CS[is] * V2 + CS[is + 1] * V3;
        const double step = total * delComp / (V1 + V2);
        for (int attempt = 0; attempt < ZONE_MAX_REDRAWS && !found; attempt++) {
            const double z1 = DrawNormal();
            const double z2 = DrawNormal();
            CP[is] = CS[is] + step * z1;
            CP[is + 1] = CS[is + 1] + step * z2;
            CP[is - 1] = (total - CP[is] * V2 - CP[is + 1] * V3) / V1;
            found = withinBounds(CP[is], lo, hi) && withinBounds(CP[is + 1], lo, hi) &&
                    withinBounds(CP[is - 1], lo, hi);
        }
    } else {
        const double V1 = shellVolume(S.r, 0), V2 = shellVolume(S.r, 1);
        const double total = CS[0] * V1 + CS[1] * V2;
        for (int attempt = 0; attempt < ZONE_MAX_REDRAWS && !found; attempt++) {
            CP[0] = CS[0] + DrawNormal() * delComp * total / (V1 + V2);
            CP[1] = (total - CP[0] * V1) / V2;
            found = withinBounds(CP[0], lo, hi) && withinBounds(CP[1], lo, hi);
        }
    }
    if (!found) return 1;
    *jacobian = 1.0;
    *changeCode = thorium ? 2 : 1;
    return 0;
}

// Splits zone `is` of one element at the new radius: the inner part is
// perturbed, the outer part keeps the zone's content. Multiplies the prior
// and the Jacobian by the element's factors.
void splitElement(const double* CS, double* CP, int is, double V1, double V2, double beta, double* prior,
                  double* J)
{
    const double z = DrawNormal();
    const double p = CS[is] * delCompBirth;
    CP[is] = CS[is] + p * z;
    CP[is + 1] = CS[is] - p * z * V1 / V2;
    *prior *= CS[is] / (CP[is] * beta * CP[is + 1]);
    zoneTrace("PriorZone 2 %lg \n", *prior);
    zoneTrace("ZonJab 2 %lg  %lg \n", *J, p * (1.0 + V1 / V2));
    *J *= p * (1.0 + V1 / V2);
}

// Kind 3: splits one zone in two at a new radius.
int proposeZoneBirth(int j, int* izn, double* jacobian)
{
    Zonation S = storeS(j), P = storeP(j);
    const int n = *izn;
    if (n >= ZONE_MAX_ZONES || !anySplittableZone(S.r, n)) return 1;
    for (int attempt = 0; attempt < ZONE_MAX_REDRAWS; attempt++) {
        int is = drawSplitZone(n);
        copyZonation(P, S, n);
        double Rmin, Rmax;
        int redraws = 0;
        while (!splitRange(S.r, is, &Rmin, &Rmax)) {
            if (++redraws >= ZONE_MAX_REDRAWS) return 1;
            is = drawSplitZone(n);
        }
        double q = (is + 1.0) / (is + 2.0);
        if (n == 1) q *= 0.25;
        M_IsZonedP[j] = signedCount(std::abs(M_IsZonedS[j]) + 1, M_IsZonedS[j]);
        double J = Rmax - Rmin;
        zoneTrace("ZonJab 1 %lg \n", J);
        double r;
        redraws = 0;
        do {
            if (++redraws > ZONE_MAX_REDRAWS) {
                M_IsZonedP[j] = M_IsZonedS[j];
                return 1;
            }
            r = Rmin + (Rmax - Rmin) * DrawUniform();
        } while (!(drz < r && r <= Rmax && r >= Rmin));
        zoneTrace("Birth %lg %lg %lg \n", Rmin * kMetresToMicrons, r * kMetresToMicrons, Rmax * kMetresToMicrons);
        const double k = n;
        double prior = 2.0 * k * (2.0 * k + 1.0) / (outerRadius * outerRadius) * (S.r[is + 1] - r) *
                       (r - S.r[is]) / (S.r[is + 1] - S.r[is]);
        zoneTrace("Proposal 1 %lg Prior 1 %lg\n", q, prior);
        zoneTrace("Birth %d %d %d R = %lf %lf Rnew = %lf \n ", 1, M_IsZonedP[j], is,
                  S.r[is + 1] * kMetresToMicrons, S.r[is] * kMetresToMicrons, r * kMetresToMicrons);
        const double V1 = cube(r) - cube(S.r[is]);
        const double V2 = cube(S.r[is + 1]) - cube(r);
        for (int e = n; e >= is + 1; e--) copyEntry(P, e + 1, S, e);
        // Both parts of the split zone start with its values; an element that
        // is not perturbed keeps them.
        copyEntry(P, is + 1, S, is);
        P.r[is + 1] = r;
        const bool splitTh = havingTh && S.th[is] > 0.0;
        if (havingU) splitElement(S.u, P.u, is, V1, V2, BetaU, &prior, &J);
        if (splitTh) splitElement(S.th, P.th, is, V1, V2, BetaTh, &prior, &J);
        if (!zonesWithinBounds(P, is, is + 1, havingU, splitTh)) continue;
        *izn = n + 1;
        *jacobian = prior * q * J;
        zoneTrace("Birth Prior %lg proposal %lg Jacobian %lf \n", prior, q, J);
        zoneTrace("Birth jacobian Final = %lg %lg \n", *jacobian, 1.0 / *jacobian);
        return 0;
    }
    M_IsZonedP[j] = M_IsZonedS[j];
    return 1;
}

// Kind 4: removes interior boundary `is`, merging zones is-1 and is.
int proposeZoneDeath(int j, int* izn, int is, double* jacobian)
{
    Zonation S = storeS(j), P = storeP(j);
    const int n = *izn;
    if (n < 2) return 1;
    double q = (is + 1.0) / is;
    if (n == 12) q *= 0.5;
    const double w = S.r[is + 1] - S.r[is - 1] - 2.0 * drz;
    double J = 1.0 / w;
    const double t = (S.r[is] - S.r[is - 1] - drz) / w;
    q /= t;
    const double k = n;
    double prior = 1.0 / (2.0 * k * (2.0 * k - 1.0) / (outerRadius * outerRadius) * (S.r[is + 1] - S.r[is]) *
                          (S.r[is] - S.r[is - 1]) / (S.r[is + 1] - S.r[is - 1]));
    M_IsZonedP[j] = signedCount(std::abs(M_IsZonedS[j]) - 1, M_IsZonedS[j]);
    const double V1 = cube(S.r[is]) - cube(S.r[is - 1]);
    const double V2 = cube(S.r[is + 1]) - cube(S.r[is]);
    if (havingU) {
        prior *= S.u[is] * BetaU * S.u[is - 1];
        J /= 1.0 + V1 / V2;
    }
    if (havingTh) {
        prior *= S.th[is] * BetaTh * S.th[is - 1];
        J /= 1.0 + V1 / V2;
    }
    P.u[is - 1] = (S.u[is - 1] * V1 + S.u[is] * V2) / (V1 + V2);
    P.th[is - 1] = (S.th[is - 1] * V1 + S.th[is] * V2) / (V1 + V2);
    P.sm[is - 1] = S.sm[is];
    if (havingU) prior /= P.u[is - 1];
    if (havingTh) prior /= P.th[is - 1];
    *jacobian = prior * q * J;
    *izn = n - 1;
    for (int e = is; e <= *izn; e++) copyEntry(P, e, S, e + 1);
    return 0;
}

// The last entry repeats the outer zone.
void finishProposal(Zonation P, int izn)
{
    P.u[izn] = P.u[izn - 1];
    P.th[izn] = P.th[izn - 1];
}

// Remaps data set j's zonation onto the radial grid (changeCode 0 all
// parents, 1 U, 2 Th), forgets the closure time and scores the history over
// every data set.
double evaluateZonation(int j, int changeCode, int iBURN)
{
    GetUThSmZoning(-1, j, MNHe43[j], M_IsZoned[j], 0, changeCode);
    if (HeClosureTime[j] != nullptr) HeClosureTime[j][0] = 0.0f;
    double like = 0.0;
    tracks(&like, 0, 0, ndata_sets, iBURN);
    return like;
}

// Why data set j's zonation cannot be sampled, or null when it can.
const char* unsampledReason(int j)
{
    if (j < 0 || j >= MAXSETS) return "no such data set";
    if (!Z_R_zoned[j] || !Z_USpatial[j] || !Z_ThSpatial[j] || !Z_SmSpatial[j]) return "zone arrays not allocated";
    const int n = std::abs(M_IsZoned[j]);
    if (n < 2 || n > MAXZONES) return "radius count outside 2 to 14";
    if (!(Z_R_zoned[j][n - 1] > 0.0)) return "outer radius not positive";
    for (int k = 1; k < n; k++)
        if (!(Z_R_zoned[j][k] > Z_R_zoned[j][k - 1])) return "radii not increasing";
    return nullptr;
}

bool restartsFromInput(int j) { return He43MovesMin[j] < 0 || He43MovesMax[j] < 0; }

const char* unusableInputReason(int j)
{
    const int n = std::abs(M_IsZonedInput[j]);
    if (n < 2 || n > MAXZONES) return "radius count as read outside 2 to 14";
    if (!Z_R_zonedInput[j] || !Z_USpatialInput[j] || !Z_ThSpatialInput[j] || !Z_SmSpatialInput[j])
        return "zonation as read not allocated";
    for (int k = 1; k < n; k++)
        if (!(Z_R_zonedInput[j][k] > Z_R_zonedInput[j][k - 1])) return "radii as read not increasing";
    return nullptr;
}

// A move-set code with inner steps (0..4); 5 and anything else keep the zonation.
bool samplesZonation(int j) { return He43Moves[j] >= 0 && He43Moves[j] <= 4; }

void traceEntry(int j, int i)
{
    const double bulkU = MHe_obs[0][1][j], bulkTh = MHe_obs[0][2][j];
    if (i == 1) {
        const int nIn = std::abs(M_IsZonedInput[j]);
        const double readOuter =
            (nIn >= 1 && nIn <= MAXZONES && Z_R_zonedInput[j]) ? Z_R_zonedInput[j][nIn - 1] : outerRadius * kMetresToMicrons;
        zoneTrace("Minimum and Maximum Radius = %lf %lf\n", drz * kMetresToMicrons, readOuter);
        zoneTrace("Uav = %lg Input %lg Thav = %lg Input %lg \n", bulkU, bulkU, bulkTh, bulkTh);
        const double inner = cube(outerRadius / drz), outer = cube(outerRadius / (outerRadius - drz));
        zoneTrace("Cmax for inner spherical shell U = %lg Th = %lg \n", bulkU * inner, bulkTh * inner);
        zoneTrace("Cmax for outer spherical shell U = %lg Th = %lg \n\n", bulkU * outer, bulkTh * outer);
    }
    zoneTrace("Cmax as constraint U = %lg Th = %lg \n", CmaxU, CmaxTh);
    zoneTrace("Cmin as constraint U = %lg Th = %lg \n\n", CminU, CminTh);
    if (PrintHeZoning) {
        if (rtime && rtemp && offset)
            for (int k = 0; k <= ntime && k < prior_capacity; k++)
                zoneTrace("Time = %f Temp = %f Offset = %f \n", rtime[k], rtemp[k], offset[k]);
        zoneTrace("\nIn Current\t%d\n", M_IsZoned[j]);
    }
}

void traceStepEnd(int j, int izn, double current)
{
    zoneTrace("\t%lg\t", current);
    for (int k = 0; k < izn; k++) zoneTrace("%lf\t%lf\t", R_zonedS[j][k] * kMetresToMicrons, USpatialS[j][k]);
    zoneTrace("\n");
    if (HeZonestream) std::fflush(HeZonestream);
}

// Scores the current history once without touching the zonation (a grain
// that cannot be sampled still gives the caller its likelihood, when asked).
double HeZoningSkip(int j, const char* reason, int iBURN, double* lik)
{
    // Said once per data set: the step is called every iteration.
    static bool reported[MAXSETS] = {};
    if (j < 0 || j >= MAXSETS || !reported[j])
        std::printf("He zoning of data set %d: %s; the zonation is not sampled\n", j, reason);
    if (j >= 0 && j < MAXSETS) reported[j] = true;
    if (!lik) return 1.0;  // no caller wants the score: no forward run
    double like = 0.0;
    tracks(&like, 0, 0, ndata_sets, iBURN);
    *lik = like;
    return 1.0;
}

}  // namespace

double ZoningMinimumWidth(void) { return drz; }

bool ZonationSampled(int s)
{
    if (s < 0 || s >= MAXSETS) return false;
    return MNHe[s] > 0 && Detrital[s] == 0 && MNHe43[s] > 0 && MySampleHeZoning[s] != 0 && He43Moves[s] != 5;
}

int SetZoningBounds(int j, int FixTt)
{
    const char* reason = unsampledReason(j);
    if (reason) {
        std::printf("He zoning of data set %d: %s\n", j, reason);
        return 1;
    }
    const double bulkU = MHe_obs[0][1][j], bulkTh = MHe_obs[0][2][j];
    CminU = kFmin * bulkU;
    CmaxU = kFmax * bulkU;
    CminTh = kFmin * bulkTh;
    CmaxTh = kFmax * bulkTh;
    BetaU = CminU > 0.0 ? std::log10(CmaxU / CminU) : 1.0;
    BetaTh = CminTh > 0.0 ? std::log10(CmaxTh / CminTh) : 1.0;
    havingU = bulkU > kPresent;
    havingTh = bulkTh > kPresent;
    outerRadius = Z_R_zoned[j][std::abs(M_IsZoned[j]) - 1];
    drz = outerRadius / 40.0;
    delComp = FixTt == 1 ? 0.05 : 0.2;
    delCompBirth = FixTt == 1 ? 0.25 : 0.4;
    return 0;
}

int ChooseZoneStepKind(int j, int izn)
{
    const int code = He43Moves[j];
    const int least = std::abs(He43MovesMin[j]);
    const int most = std::abs(He43MovesMax[j]);
    int kind;
    switch (code) {
    case 1: return DrawUniform() <= 0.5f ? ZONE_BOUNDARY : ZONE_CONCENTRATION;
    case 2: return ZONE_BOUNDARY;
    case 3: return ZONE_CONCENTRATION;
    case 4: kind = DrawUniform() <= 0.5f ? ZONE_BIRTH : ZONE_DEATH; break;
    default: {
        const float u = DrawUniform();
        kind = u <= 0.33f ? ZONE_BOUNDARY : u <= 0.66f ? ZONE_CONCENTRATION : u <= 0.83f ? ZONE_BIRTH : ZONE_DEATH;
        break;
    }
    }
    // The zone-count limits (code 4 keeps them as code 0 does, without the
    // redraw to kinds it does not offer).
    if (izn == 1) kind = ZONE_BIRTH;
    if (izn == least && kind == ZONE_DEATH) {
        if (code == 4) {
            kind = ZONE_BIRTH;
        } else {
            const float u = DrawUniform();
            kind = u <= 0.4f ? ZONE_BOUNDARY : u <= 0.8f ? ZONE_CONCENTRATION : ZONE_BIRTH;
        }
    }
    if (izn >= most - 1) kind = ZONE_DEATH;
    return kind;
}

int ProposeZoneStep(int j, int kind, int* izn, double* jacobian, int* changeCode)
{
    *changeCode = 0;
    *jacobian = 1.0;
    const int n = *izn;
    if (j < 0 || j >= MAXSETS || n < 1 || n > ZONE_MAX_ZONES || kind < ZONE_BOUNDARY || kind > ZONE_DEATH)
        return 1;
    int is = 0;
    switch (kind) {
    case ZONE_BOUNDARY:
    case ZONE_DEATH: is = drawInteriorBoundary(n); break;
    case ZONE_CONCENTRATION: is = drawConcentrationZone(n); break;
    default: is = drawSplitZone(n); break;
    }
    int failed = 1;
    switch (kind) {
    case ZONE_BOUNDARY: failed = proposeBoundaryMove(j, n, jacobian); break;
    case ZONE_CONCENTRATION: failed = proposeConcentrationChange(j, n, is, jacobian, changeCode); break;
    case ZONE_BIRTH: failed = proposeZoneBirth(j, izn, jacobian); break;
    case ZONE_DEATH: failed = proposeZoneDeath(j, izn, is, jacobian); break;
    default: break;
    }
    if (failed) {
        *izn = n;
        *changeCode = 0;
        *jacobian = 1.0;
        M_IsZonedP[j] = M_IsZonedS[j];
        copyZonation(storeP(j), storeS(j), n);
        return 1;
    }
    finishProposal(storeP(j), *izn);
    return 0;
}

double ZonedMeanConcentration(const double* R, const double* C, int izn)
{
    if (izn < 1) return 0.0;
    double sum = 0.0;
    for (int k = 0; k < izn; k++) sum += C[k] * shellVolume(R, k);
    return sum / cube(R[izn]);
}

namespace {

// ---- One call of the zonation step ----------------------------------------------------------

// What a call keeps between its inner steps.
struct ZoningCall {
    int j = 0;
    int iBURN = 0;
    int entryCount = 0;     // signed radius count at entry (its sign is kept throughout)
    int entryZones = 0;
    double entryRows[4][MAXZONES] = {};
    double bestRows[4][MAXZONES] = {};
    double current = 0.0;   // log-likelihood of the inner chain's state
    double bestLike = 0.0;
    double bestJacobian = 1.0;
    int bestZones = 0;
    int bestStep = 0;
    int zcount[2][ZONE_STEP_KINDS] = {};  // proposed / accepted inner steps by kind
    // After a rejected step the grid profiles of the parents that step
    // remapped are the rejected proposal's (-1: none, else its change code);
    // the next evaluation remaps them too.
    int staleCode = -1;

    Zonation entry() { return {entryRows[0], entryRows[1], entryRows[2], entryRows[3]}; }
    Zonation best() { return {bestRows[0], bestRows[1], bestRows[2], bestRows[3]}; }
};

// Entry: trace, the stores taking the grain's zonation (or the zonation as
// read), and the initial evaluation, which is the first best.
void beginCall(ZoningCall* c, int j, int i, int FixTt, int iBURN)
{
    c->j = j;
    c->iBURN = iBURN;
    c->entryCount = M_IsZoned[j];
    c->entryZones = std::abs(c->entryCount) - 1;
    int izn = c->entryZones;
    traceEntry(j, i);
    PrintHeZoning = 1;

    const Zonation grain = grainZonation(j), S = storeS(j), P = storeP(j);
    copyZonation(P, grain, izn);
    copyZonation(S, grain, izn);
    copyZonation(c->entry(), grain, izn);
    copyZonation(c->best(), grain, izn);
    traceRows("Set Start ", grain, izn);
    M_IsZonedS[j] = M_IsZonedP[j] = c->entryCount;

    if (restartsFromInput(j)) {
        izn = std::abs(M_IsZonedInput[j]) - 1;
        M_IsZoned[j] = M_IsZonedS[j] = M_IsZonedP[j] = signedCount(izn + 1, c->entryCount);
        for (int k = 0; k <= izn; k++) {
            grain.r[k] = Z_R_zonedInput[j][k] * 1e-6;  // the radii as read are in microns
            grain.u[k] = Z_USpatialInput[j][k];
            grain.th[k] = Z_ThSpatialInput[j][k];
            grain.sm[k] = Z_SmSpatialInput[j][k];
        }
        copyZonation(P, grain, izn);
        copyZonation(S, grain, izn);
        copyZonation(c->best(), grain, izn);
        traceRows("Reset Start ", grain, izn);
        SetZoningBounds(j, FixTt);  // drz from the outer radius as read
    }

    moveComposition = 1;
    c->current = c->bestLike = evaluateZonation(j, 0, iBURN);
    c->bestZones = izn;
    zoneTrace("Initial Model Like = %lf\n", c->current);
}

// The accepted proposal of `step` (izn zones) is the chain's state and,
// when it beats the best, the best.
void acceptInnerStep(ZoningCall* c, int kind, int step, int izn, double proposed, double jacobian)
{
    const int j = c->j;
    c->zcount[1][kind - 1] += 1;
    c->current = proposed;
    if (proposed > c->bestLike) {
        copyZonation(c->best(), grainZonation(j), izn);
        c->bestLike = proposed;
        c->bestZones = izn;
        c->bestStep = step;
        c->bestJacobian = jacobian;
    }
    copyZonation(storeS(j), storeP(j), izn);
}

// One inner step: kind, proposal, evaluation and the Metropolis-Hastings
// decision on the likelihood ratio and the proposal's factor.
void runInnerStep(ZoningCall* c, int iru, int step)
{
    const int j = c->j;
    int izn = std::abs(M_IsZoned[j]) - 1;
    const int kind = ChooseZoneStepKind(j, izn);
    izone = kind;
    zoneCount[kind - 1][0] += 1;
    if (iru >= 1 && iru <= 5) zoneCount[kind - 1][iru + 7] += 1;
    c->zcount[0][kind - 1] += 1;
    zoneTrace("Loop\t%d\t", step);

    const Zonation grain = grainZonation(j), S = storeS(j), P = storeP(j);
    const int acceptedZones = izn;
    double jacobian = 1.0;
    int changeCode = 0;
    bool accepted = false;
    if (ProposeZoneStep(j, kind, &izn, &jacobian, &changeCode) == 0) {
        M_IsZoned[j] = M_IsZonedP[j];
        copyZonation(grain, P, izn);
        sumU = ZonedMeanConcentration(P.r, P.u, izn);
        sumTh = ZonedMeanConcentration(P.r, P.th, izn);
        const int code = (c->staleCode < 0 || c->staleCode == changeCode) ? changeCode : 0;
        const double proposed = evaluateZonation(j, code, c->iBURN);
        const double alpha = (proposed - c->current) + std::log(jacobian);
        const float threshold = static_cast<float>(std::log(static_cast<double>(DrawUniform())));
        // A factor that is zero, negative, infinite or not a number rejects.
        accepted = std::isfinite(jacobian) && jacobian > 0.0 && alpha > threshold;
        c->staleCode = accepted ? -1 : code;
        if (accepted) acceptInnerStep(c, kind, step, izn, proposed, jacobian);
    }
    if (!accepted) {
        izn = acceptedZones;
        copyZonation(P, S, izn);
        copyZonation(grain, S, izn);
    }
    M_IsZoned[j] = M_IsZonedS[j] = M_IsZonedP[j] = signedCount(izn + 1, c->entryCount);
    traceStepEnd(j, izn, c->current);
}

// Exit: the best zonation applied to the grain (and P) and scored again, S
// back to the entry zonation.
void finishCall(ZoningCall* c)
{
    const int j = c->j;
    const int izn = c->bestZones;
    M_IsZoned[j] = M_IsZonedP[j] = signedCount(izn + 1, c->entryCount);
    zoneTrace("Best Like = %lf Nzone = %d kloop = %d Jacobian = %lg\n", c->bestLike, izn, c->bestStep,
              c->bestJacobian);
    zoneTrace("Reset Proposed %d\n", M_IsZonedP[j]);
    traceRows("", c->best(), izn);
    copyZonation(storeP(j), c->best(), izn);
    copyZonation(grainZonation(j), c->best(), izn);
    const double redo = evaluateZonation(j, 0, c->iBURN);
    zoneTrace("Redo Best Like = %lf Nzone = %d kloop = %d Jacobian = %lg\n", redo, izn, c->bestStep,
              c->bestJacobian);
    zoneTrace("HeAge = %lf HEC = %f\n", static_cast<double>(MHe_age[0][j]),
              HeClosureTime[j] ? static_cast<double>(HeClosureTime[j][0]) : 0.0);
    for (int k = 0; k < ZONE_STEP_KINDS; k++) {
        const int a = c->zcount[1][k], p = c->zcount[0][k];
        zoneTrace("Acceptance %d of %d = %lf\n", a, p, p > 0 ? static_cast<double>(a) / p : 0.0);
    }
    M_IsZonedS[j] = c->entryCount;
    copyZonation(storeS(j), c->entry(), c->entryZones);
    zoneTrace("Reset Current %d\n", M_IsZonedS[j]);
    traceRows("", storeS(j), c->entryZones);
    PrintHeZoning = 0;
}

}  // namespace

double HeZoningMoves(int iru, int j, int i, int iBURN, int Mlimit, int FixTt, double* lik)
{
    (void)Mlimit;
    sumU = sumTh = 0.0;
    const char* reason = unsampledReason(j);
    if (reason) return HeZoningSkip(j, reason, iBURN, lik);
    if (restartsFromInput(j) && (reason = unusableInputReason(j)) != nullptr)
        return HeZoningSkip(j, reason, iBURN, lik);
    SetZoningBounds(j, FixTt);

    ZoningCall call;
    beginCall(&call, j, i, FixTt, iBURN);
    if (samplesZonation(j)) {
        for (int step = 0; step < ZONE_INNER_STEPS; step++) runInnerStep(&call, iru, step);
        finishCall(&call);
    }
    // The fixed move set returns with the trace switch still on.
    if (lik) *lik = call.bestLike;
    return 1.0;
}
