// Eigenfunction series of production-diffusion in a sphere with a zero rim,
// for sub-steps whose diffusivity is the same at every node. Slowly
// converging sub-steps are handed to the finite differences; a broken crystal
// also carries the profile of an infinite cylinder of the same radius.
#include "hediff.h"
#include "hediff_models.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

double HeSin243[HE_SERIES_TERMS][HE_GRID_CAP - 2];
double HeSin43[HE_SERIES_TERMS][HE_GRID_CAP - 2];

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kMaxSeriesK = 47;         // more terms than this: finite differences

// Terms that carry the production: all that the 50-interval grid resolves
// (sin(50 pi j/50) vanishes at every node).
constexpr int kProductionTerms = 49;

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

// (1 - exp(-x))/x, the share of a sub-step's production that a term decaying
// at rate x per sub-step keeps, for 0 <= x < kKeptSeriesEnd by its Taylor
// series to x^5/6! (the first term left out is below 1e-21). From there on
// the shares come from the decays, (1 - exp(-x))/x, with the decays' few
// hundred rounding errors at most divided by x.
constexpr double kKeptSeriesEnd = 1e-3;

double kept_fraction_series(double x)
{
    return 1.0 - x * (1.0 / 2 - x * (1.0 / 6 - x * (1.0 / 24 - x * (1.0 / 120 - x * (1.0 / 720)))));
}

// q^((n+1)^2) for n = 0..count-1 (the decay of sine term n + 1 when q is
// that of the first), by recursion: times q^(2n+3) from n to n + 1, that
// factor times q^2 at each step. Values below the smallest normal number are
// 0: they change no sum they enter, and arithmetic on subnormal numbers is
// many times slower than on normal ones.
void squared_index_powers(double q, int count, double* out)
{
    const double q2 = q * q;
    double d = q, factor = q * q2;
    for (int n = 0; n < count; n++) {
        out[n] = d;
        d *= factor;
        if (d < DBL_MIN) d = 0.0;
        factor *= q2;
        if (factor < DBL_MIN) factor = 0.0;
    }
}

// The series: He production-diffusion in a sphere with a zero rim expanded
// in the eigenfunctions sin(n pi r / a) / r, each decaying as
// exp(-n^2 pi^2 D t / a^2) (Carslaw & Jaeger 1959, ch. 9; Crank 1975,
// ch. 6), with production and a diffusivity that changes from step to step
// carried mode by mode as Meesters & Dunai (2002, Chem. Geol. 186, part I)
// solve the production-diffusion equation for finite domains.
// ---- Decays and kept shares of the sphere's modes over a sub-step ----------------
// Mode n (n = 1, 2, ...) of a sphere of radius rmax decays at the rate
// n^2 pi^2 D/rmax^2. The bulk He (below) follows modes 1..kBulkModes one by
// one and the modes above them in bands of a quarter octave; the series
// terms are the first kProductionTerms modes. Both need, for every mode over
// a sub-step of reduced length a = D dt/rmax^2, its decay exp(-kappa a) and
// the share (1 - exp(-kappa a))/(kappa a) of the sub-step's production it
// keeps; they are worked out once per sub-step for both.
constexpr int kBulkModes = 49;
constexpr int kBulkBands = 64;           // quarter octaves from mode 50 to about 3e6
constexpr int kBulkEntries = kBulkModes + kBulkBands;
constexpr double kBandRatio = 1.189207115002721;  // 2^(1/4)
static_assert(kBulkModes == kProductionTerms, "the series terms are the first bulk modes");

// kappa = n^2 pi^2 of the modes and of the bands' middles (growing with the
// index), and its inverse.
//
// The modes past the last band (n above about 3.3e6) are followed as one: a
// grain that has been closed holds all they were given, and one that is open
// keeps of their weights (1/n^2) only sum 1/(n^4 pi^2 a) of a sub-step's
// production, 1/(3 n0^2 pi^2 a) of their total weight 1/n0 from n0 on: one
// rate kappa = 3 n0^2 pi^2 gives both. Taken as never losing He, they kept
// 1.9e-7 of all the He made, which is 2 % of the He of a grain whose age is
// a thousand years.
struct ModeRates {
    double kappa[kBulkEntries];
    double inverseKappa[kBulkEntries];
    double farKappa = 0.0;
    ModeRates()
    {
        for (int n = 1; n <= kBulkModes; n++) kappa[n - 1] = n * n * kPi * kPi;
        double lower = kBulkModes + 0.5;
        for (int b = 0; b < kBulkBands; b++) {
            const double middle = lower * std::sqrt(kBandRatio);
            kappa[kBulkModes + b] = middle * middle * kPi * kPi;
            lower *= kBandRatio;
        }
        for (int i = 0; i < kBulkEntries; i++) inverseKappa[i] = 1.0 / kappa[i];
        farKappa = 3.0 * lower * lower * kPi * kPi;
    }
};
const ModeRates modeRates;

// Decay factors below the smallest normal number are taken as 0 (see
// squared_index_powers; subnormal arithmetic dominated the bulk step).
constexpr double kExpUnderflow = 708.3964185322641;  // -ln(DBL_MIN)

// Number of modes (n = 0..) whose decay exp(-x (n + 1)^2) is a normal number.
int normal_mode_decays(double x)
{
    if (!(x > 0.0)) return kBulkModes;
    const double reach = std::sqrt(kExpUnderflow / x);  // n + 1 of the last normal decay
    return reach < kBulkModes ? static_cast<int>(reach) : kBulkModes;
}

// exp(-x (n + 1)^2) of the modes n = 0..alive-1, in four chains (n modulo
// 4), each stepping n by four: times exp(-x (8n - 8)) from n - 4 to n, that
// factor times exp(-32x) at each step. Every product formed is at least the
// decay it serves, so that no arithmetic touches subnormal numbers.
void mode_decays(double x, int alive, double* d)
{
    if (alive < 1) return;
    const double q = std::exp(-x);
    d[0] = q;
    if (alive < 2) return;
    const double q4 = (q * q) * (q * q);
    d[1] = q4;
    if (alive < 3) return;
    const double q8 = q4 * q4;
    d[2] = q8 * q;
    if (alive < 4) return;
    const double q16 = q8 * q8;
    d[3] = q16;
    if (alive < 5) return;
    // exp(-x (8n - 8)) of n = 4..7, q^24, q^32, q^40 and q^48, as far as
    // their chains go; past n = 8 every chain's factor is normal.
    const double q32 = alive > 5 ? q16 * q16 : 0.0;
    double factor[4] = {q16 * q8, q32, alive > 6 ? q32 * q8 : 0.0, alive > 7 ? q32 * q16 : 0.0};
    int n = 4;
    for (;;) {
        for (int lane = 0; lane < 4 && n + lane < alive; lane++) d[n + lane] = d[n + lane - 4] * factor[lane];
        n += 4;
        if (n >= alive) break;
        for (int lane = 0; lane < 4; lane++) factor[lane] *= q32;
    }
}

// Decay factors exp(-kappa a) of the bands 0..alive-1: every second band
// doubles kappa, so its decay is the square of the one two bands below.
// Squaring doubles the relative rounding error, so each of the two chains
// starts afresh at its first band past the Taylor range of the kept share,
// which takes its share from the decay.
void band_decays(double a, int alive, int taylorEnd, double* e)
{
    const double* kappa = modeRates.kappa + kBulkModes;
    for (int b = 0; b < alive; b++)
        e[b] = (b < 2 || b == taylorEnd || b == taylorEnd + 1) ? std::exp(-kappa[b] * a) : e[b - 2] * e[b - 2];
}

// Decays and kept shares of every mode and band over one sub-step; the last
// sub-step's are kept, so that the bulk and the series step of a sub-step
// work them out once. The decays past the last normal one are 0 (kappa
// grows with the index); those from `vanishedFrom` on are 0 already.
struct SubStepFactors {
    double a = -1.0;
    double decay[kBulkEntries];
    double kept[kBulkEntries];
    int vanishedFrom = 0;
    double farDecay = 1.0, farKept = 1.0;  // of the modes past the last band
};
SubStepFactors subStep;

// Number of leading rates (kappa grows with the index) that `holds` accepts,
// for a test that holds up to some rate and fails past it. A sub-step asks
// this twice of over a hundred rates: the first few are walked (the answer
// is often among them), the rest found by halving.
template <typename Test>
int entries_where(const double* kappa, int count, Test holds)
{
    constexpr int kWalked = 4;
    int n = 0;
    for (; n < count && n < kWalked; n++)
        if (!holds(kappa[n])) return n;
    return static_cast<int>(std::partition_point(kappa + n, kappa + count, holds) - kappa);
}

// The decays; taylorEnd is the first entry past the Taylor range.
void decays(double a, int taylorEnd, SubStepFactors& f)
{
    int alive = normal_mode_decays(kPi * kPi * a);
    mode_decays(kPi * kPi * a, alive, f.decay);
    if (alive == kBulkModes) {
        const double* kappa = modeRates.kappa + kBulkModes;
        const int bands = entries_where(kappa, kBulkBands, [a](double k) { return !(k * a > kExpUnderflow); });
        const int bandTaylorEnd = taylorEnd > kBulkModes ? taylorEnd - kBulkModes : 0;
        band_decays(a, bands, bandTaylorEnd < bands ? bandTaylorEnd : bands, f.decay + kBulkModes);
        alive += bands;
    }
    for (int i = alive; i < f.vanishedFrom; i++) f.decay[i] = 0.0;
    f.vanishedFrom = alive;
}

// The kept shares: the Taylor series for small x (entries before
// taylorEnd), (1 - decay)/x from there; where the decay is 0 that is 1/x.
void kept_shares(double a, int taylorEnd, const double* decay, double* kept)
{
    const double inverseA = 1.0 / a;
    for (int i = 0; i < taylorEnd; i++) kept[i] = kept_fraction_series(modeRates.kappa[i] * a);
    int i = taylorEnd;
#if defined(__SSE2__)
    // Two entries at a time, with the plain loop's arithmetic.
    const __m128d one = _mm_set1_pd(1.0), inverse = _mm_set1_pd(inverseA);
    for (; i + 2 <= kBulkEntries; i += 2) {
        const __m128d share = _mm_mul_pd(_mm_sub_pd(one, _mm_loadu_pd(decay + i)), _mm_loadu_pd(modeRates.inverseKappa + i));
        _mm_storeu_pd(kept + i, _mm_mul_pd(share, inverse));
    }
#endif
    for (; i < kBulkEntries; i++) kept[i] = (1.0 - decay[i]) * modeRates.inverseKappa[i] * inverseA;
}

const SubStepFactors& sub_step_factors(double a)
{
    if (a == subStep.a) return subStep;
    const int taylorEnd =
        entries_where(modeRates.kappa, kBulkEntries, [a](double k) { return k * a < kKeptSeriesEnd; });
    decays(a, taylorEnd, subStep);
    kept_shares(a, taylorEnd, subStep.decay, subStep.kept);
    const double far = modeRates.farKappa * a;
    subStep.farDecay = far < kExpUnderflow ? std::exp(-far) : 0.0;
    subStep.farKept = far < kKeptSeriesEnd ? kept_fraction_series(far) : (1.0 - subStep.farDecay) / far;
    subStep.a = a;
    return subStep;
}

double reduced_step(double D, double dt, double rmax)
{
    return D * dt / (rmax * rmax);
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

namespace {

// Index k of the last series term kept when the first decays by exp(-base)
// over a sub-step: the terms after it fall below 1e-4 of the first.
// Term n is dropped once base ((n + 1)^2 - 1) reaches -ln 1e-4
// (compared in the exponent: the ratio itself underflows for hot steps).
// The search starts from the last answer: successive sub-steps keep nearly
// the same number of terms.
int last_series_term(double base)
{
    constexpr double lnRatio = -9.210340371976182;  // ln 1e-4
    auto dropped = [base](int n) { return -base * ((n + 1) * (n + 1) - 1) <= lnRatio; };
    static int n = 49;  // the first term dropped, 49 when none below 49 is
    while (n > 1 && dropped(n - 1)) n--;
    while (n < 49 && !dropped(n)) n++;
    return n - 1;
}

}  // namespace

int he_series_terms(double D, double dt, double rmax, double* termexp)
{
    const double base = D * dt * kPi * kPi / (rmax * rmax);
    const int k = last_series_term(base);
    // The decays of the kept terms and of the first one dropped.
    squared_index_powers(std::exp(-base), k + 2 < 49 ? k + 2 : 49, termexp);
    return k;
}

namespace {

// The sphere's profile between the grain model's sub-steps lives either on
// the grid (HeInitial, after a finite-difference step or when a caller has
// set it) or as the amplitudes of the series terms (after a series step).
// Series steps act on the amplitudes alone; the grid is worked out from them
// only where it is read: a finite-difference step, and the profile at the end.
// On the grid's interior nodes the terms are orthogonal under the trapezoid
// rule, so a profile taken to amplitudes and back is the same profile.
double HeAmplitude[HE_SERIES_TERMS];
bool profileOnGrid = true;

double basis_of(int n, int j, double invA2, const double (*sinr)[52])
{
    return Nn == HE_MAX_INTERVALS ? HeSin43[n][j] * invA2 : sinr[n][j];
}

// Amplitudes of terms 0..last of the grid profile HeInitial; the terms above
// `last` are dropped.
void project_grid(int last, const double (*sin2)[52])
{
    const bool fine = (Nn == HE_MAX_INTERVALS);
    for (int n = 0; n < HE_SERIES_TERMS; n++) {
        if (n > last) {
            HeAmplitude[n] = 0.0;
            continue;
        }
        double sum = 0.0;
        for (int j = 0; j <= Nn; j++) {
            const double s2 = fine ? HeSin243[n][j] : sin2[n][j];
            sum += trapezoid_weight(j) * rA[j] * HeInitial[j] * s2;
        }
        HeAmplitude[n] = dr * sum;
    }
}

// HeA and HeInitial from the amplitudes of the kProductionTerms terms.
void synthesise_grid(double rmax, const double (*sinr)[52])
{
    const double invA2 = 1.0 / (rmax * rmax);
    for (int j = 0; j <= Nn; j++) HeA[j] = 0.0;
    for (int n = 0; n < kProductionTerms; n++) {
        const double amp = HeAmplitude[n];
        if (amp == 0.0) continue;
        for (int j = 0; j <= Nn; j++) HeA[j] += amp * basis_of(n, j, invA2, sinr);
    }
}

// The rim of the grid profile HeA: zero in the profile carried on
// (HeInitial); in HeA, the rim of a profile that does not fall towards it (a
// closed grain) follows its neighbour so that the averages do not see an
// artificial step. The test is relative: rounding alone leaves a flat
// profile a few ulps off level.
void settle_rim()
{
    HeA[Nn] = 0.0;
    for (int j = 0; j <= Nn; j++) HeInitial[j] = HeA[j];
    double tsum = 0.0, scale = 0.0;
    for (int j = 0; j <= Nn - 2; j++) {
        tsum += HeA[j] - HeA[j + 1];
        const double size = std::fabs(HeA[j]);
        if (size > scale) scale = size;
    }
    if (tsum < 1e-20 + 1e-6 * scale) HeA[Nn] = HeA[Nn - 1];
}

// Projection of the production factors on every term, once per call (the
// factors do not change during a call).
void project_production(const double (*sin2)[52])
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

// A series step on the amplitudes: the He present at the start decays term
// by term (the terms that have died out are dropped), and the He produced
// during the sub-step, integrated exactly in time for a constant rate, keeps
// (1 - exp(-x))/x of it in term n. Every term takes production: it feeds the
// fast terms too.
void series_amplitudes(int k, const SubStepFactors& f, double HeProd, const double (*sin2)[52])
{
    if (profileOnGrid) project_grid(k, sin2);
    if (!productionProjected) project_production(sin2);
    int n = 0;
    for (; n <= k; n++) HeAmplitude[n] = HeAmplitude[n] * f.decay[n] + HeProd * productionInt[n] * f.kept[n];
    for (; n < kProductionTerms; n++) HeAmplitude[n] = HeProd * productionInt[n] * f.kept[n];
    profileOnGrid = false;
}

}  // namespace

void he_series_reset()
{
    productionProjected = false;
    profileOnGrid = true;
}

void he_series_advance(double D, double dt, double HeProd, double rmax, const double (*sin2)[52],
                       const double (*sinr)[52], int broken)
{
    const int k = last_series_term(D * dt * kPi * kPi / (rmax * rmax));
    if (k > kMaxSeriesK) {
        if (!profileOnGrid) he_series_profile(rmax, sinr);
        finite_diff_on(HeInitial, D, dt, HeProd, pd, 0);
        for (int j = 0; j <= Nn; j++) HeA[j] = HeInitial[j];
        settle_rim();
        profileOnGrid = true;
    } else {
        series_amplitudes(k, sub_step_factors(reduced_step(D, dt, rmax)), HeProd, sin2);
    }
    if (broken) finite_diff_on(HeBC, D, dt, HeProd, 1.0, 1);
}

void he_series_profile(double rmax, const double (*sinr)[52])
{
    if (profileOnGrid) return;
    synthesise_grid(rmax, sinr);
    settle_rim();
    profileOnGrid = true;
}

void he_series_step(double D, double dt, double HeProd, double rmax, const double (*sin2)[52],
                    const double (*sinr)[52], int broken)
{
    profileOnGrid = true;  // the caller's HeInitial
    he_series_advance(D, dt, HeProd, rmax, sin2, sinr, broken);
    he_series_profile(rmax, sinr);
}

namespace {

// ---- Bulk He by modes --------------------------------------------------------------
// The grain's He content follows from the modes of the sphere one by one:
// mode n (n = 1, 2, ...) of a unit production holds U_n, with
// dU_n/dt = -n^2 pi^2 D U_n / a^2 + P, and the volume mean is
// sum_n w_n U_n, where w_n is the production factors' share of mode n
// (sum of all w_n: the volume mean of the factors). Modes 1..kBulkModes are
// followed one by one; the modes above them, which carry the thin layer
// at the rim that a 50-interval grid cannot resolve, are followed in bands
// of a quarter octave, weighted as 1/n^2 (the share of high modes of any
// factors that are piecewise linear, with the rim value setting the scale).
struct BulkModes {
    double weight[kBulkEntries];  // w of modes 1..49, then of the bands
    double U[kBulkEntries];
    double farWeight = 0.0;       // modes past the last band, followed as one
    double farU = 0.0;
    double factorMean = 1.0;
    double modesMean = 0.0;       // sum of weight * U, after the last sub-step
};
BulkModes bulk[HE_BULK_GROUPS];

// Integrals over [x0, x1] of x sin(kx) and x^2 sin(kx).
double x_sin(double k, double x) { return std::sin(k * x) / (k * k) - x * std::cos(k * x) / k; }
double x2_sin(double k, double x)
{
    return 2.0 * x * std::sin(k * x) / (k * k) + (2.0 / (k * k * k) - x * x / k) * std::cos(k * x);
}

// Projection 2 int_0^1 x s(x) sin(n pi x) dx of the factors s, linear
// between the nodes (x = j/Nn).
double factor_projection(const double* factors, int n)
{
    const double k = n * kPi;
    double sum = 0.0;
    for (int j = 0; j < Nn; j++) {
        const double x0 = static_cast<double>(j) / Nn, x1 = static_cast<double>(j + 1) / Nn;
        const double beta = (factors[j + 1] - factors[j]) * Nn;
        const double alpha = factors[j] - beta * x0;
        sum += alpha * (x_sin(k, x1) - x_sin(k, x0)) + beta * (x2_sin(k, x1) - x2_sin(k, x0));
    }
    return 2.0 * sum;
}

// Volume mean 3 int_0^1 x^2 s(x) dx of the factors, linear between the nodes.
template <typename T>
double factor_mean(const T* factors)
{
    double sum = 0.0;
    for (int j = 0; j < Nn; j++) {
        const double x0 = static_cast<double>(j) / Nn, x1 = static_cast<double>(j + 1) / Nn;
        const double beta = (factors[j + 1] - factors[j]) * Nn;
        const double alpha = factors[j] - beta * x0;
        sum += alpha * (x1 * x1 * x1 - x0 * x0 * x0) + 0.75 * beta * (x1 * x1 * x1 * x1 - x0 * x0 * x0 * x0);
    }
    return sum;
}

// Share of each band of the modes above kBulkModes, as 1/n^2.
void set_band_weights(BulkModes& m, double tail)
{
    double lower = kBulkModes + 0.5;
    const double total = 1.0 / lower;  // sum over n > 49 of 1/n^2, as an integral
    for (int b = 0; b < kBulkBands; b++) {
        const double upper = lower * kBandRatio;
        m.weight[kBulkModes + b] = tail * (1.0 / lower - 1.0 / upper) / total;
        lower = upper;
    }
    m.farWeight = tail * (1.0 / lower) / total;
}

// The modes' weights of a grain's production factors. The grains of a
// sample share their factors whenever their sizes and ejection distances do,
// and a chain asks for the same few grains at every iteration: the weights
// of the last few sets of factors are kept, so that their projections (a
// sine and cosine per node and mode) are worked out once.
struct BulkWeights {
    int nodes = -1;
    double factors[HE_GRID_CAP];
    double weight[kBulkEntries];
    double farWeight = 0.0;
    double factorMean = 1.0;
};
constexpr int kKeptWeightSets = 8;
BulkWeights keptWeights[kKeptWeightSets];
int nextWeightSet = 0;

bool sameFactors(const BulkWeights& w, const double* factors)
{
    if (w.nodes != Nn) return false;
    for (int j = 0; j <= Nn; j++)
        if (!(w.factors[j] == factors[j])) return false;
    return true;
}

void work_out_weights(BulkWeights& w, const double* factors)
{
    BulkModes m;
    m.factorMean = factor_mean(factors);
    double explicitShare = 0.0;
    for (int n = 1; n <= kBulkModes; n++) {
        const double mean = 3.0 * ((n % 2) ? 1.0 : -1.0) / (n * kPi);  // volume mean of sin(n pi x)/x
        m.weight[n - 1] = factor_projection(factors, n) * mean;
        explicitShare += m.weight[n - 1];
    }
    set_band_weights(m, m.factorMean - explicitShare);
    w.nodes = Nn;
    for (int j = 0; j <= Nn; j++) w.factors[j] = factors[j];
    for (int i = 0; i < kBulkEntries; i++) w.weight[i] = m.weight[i];
    w.farWeight = m.farWeight;
    w.factorMean = m.factorMean;
}

const BulkWeights& bulk_weights(const double* factors)
{
    for (const BulkWeights& w : keptWeights)
        if (sameFactors(w, factors)) return w;
    BulkWeights& w = keptWeights[nextWeightSet];
    nextWeightSet = (nextWeightSet + 1) % kKeptWeightSets;
    work_out_weights(w, factors);
    return w;
}

bool validGroup(int group) { return group >= 0 && group < HE_BULK_GROUPS; }

}  // namespace

void he_bulk_setup(int group, const double* factors)
{
    if (!validGroup(group)) return;
    BulkModes& m = bulk[group];
    const BulkWeights& w = bulk_weights(factors);
    for (int i = 0; i < kBulkEntries; i++) m.weight[i] = w.weight[i];
    m.farWeight = w.farWeight;
    m.factorMean = w.factorMean;
    for (int i = 0; i < kBulkEntries; i++) m.U[i] = 0.0;
    m.farU = 0.0;
    m.modesMean = 0.0;
}

namespace {

// Advances the modes of one group over a sub-step and returns their weighted
// sum, in two running sums (even and odd entries) so that the loop runs two
// entries at a time; the plain loop after the vector one is the same
// arithmetic, for the last entry and for machines without SSE2.
double advance_modes(BulkModes& m, double P, const SubStepFactors& f)
{
    double even = 0.0, odd = 0.0;
    int i = 0;
#if defined(__SSE2__)
    const __m128d production = _mm_set1_pd(P);
    __m128d sums = _mm_setzero_pd();
    for (; i + 2 <= kBulkEntries; i += 2) {
        const __m128d U = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(m.U + i), _mm_loadu_pd(f.decay + i)),
                                     _mm_mul_pd(production, _mm_loadu_pd(f.kept + i)));
        _mm_storeu_pd(m.U + i, U);
        sums = _mm_add_pd(sums, _mm_mul_pd(_mm_loadu_pd(m.weight + i), U));
    }
    even = _mm_cvtsd_f64(sums);
    odd = _mm_cvtsd_f64(_mm_unpackhi_pd(sums, sums));
#endif
    for (; i < kBulkEntries; i++) {
        m.U[i] = m.U[i] * f.decay[i] + P * f.kept[i];
        ((i % 2) ? odd : even) += m.weight[i] * m.U[i];
    }
    return even + odd;
}

}  // namespace

void he_bulk_step(double D, const double* productions, int groups, double dt, double rmax)
{
    const SubStepFactors& f = sub_step_factors(reduced_step(D, dt, rmax));
    for (int g = 0; g < groups && g < HE_BULK_GROUPS; g++) {
        BulkModes& m = bulk[g];
        m.modesMean = advance_modes(m, productions[g], f);
        m.farU = m.farU * f.farDecay + productions[g] * f.farKept;
    }
}

double he_bulk_mean(int groups)
{
    double mean = 0.0;
    for (int g = 0; g < groups && g < HE_BULK_GROUPS; g++) mean += bulk[g].farWeight * bulk[g].farU + bulk[g].modesMean;
    return mean;
}

double he_bulk_factor_mean(int group)
{
    return validGroup(group) ? bulk[group].factorMean : 1.0;
}

double he_sphere_volume_mean(const double* values)
{
    return factor_mean(values);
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
    (void)rmax;
    // Exact volume means of 1 and of the factors (linear between the nodes).
    const double plain = HeProdSUM;
    const double weighted = HeProdSUM * factor_mean(splace);
    if (final) return weighted;
    return haveProfile ? plain + weighted : plain;
}
