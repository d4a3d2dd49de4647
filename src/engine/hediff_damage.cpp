// Radiation-damage history of a He analysis and the damage-dependent
// diffusivity of each He sub-step. The history (one damage value per damage
// sub-step) is built once per sample and model and reused, scaled by the eU
// ratio, by the following analyses; it is interpolated in time by a natural
// spline of its logarithm.
//
// The store grows with the history: long or strongly oscillating histories
// make far more damage sub-steps than a fixed table would hold.
#include "he_parents.h"
#include "he_variation.h"
#include "hediff.h"
#include "hediff_models.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DAMAGE_AVX2_COHORTS 1
#define AVX2_TARGET __attribute__((target("avx2")))
// The cohorts' vectors of four lanes meet functions of no target only where
// these are inlined: no vector crosses a call, and the note on the vector
// ABI does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "forward_resolution.h"

namespace {

// Gautheron et al. (2009), code 1.
constexpr double kD0 = 2e-7, kEaa = 109200.0, kEb = 31400.0, kCc = 9.5067e-21;
// RDAAM (Flowers et al. 2009) and the Willett model.
constexpr double kPsi = 1e-13, kOmega = 1e-22, kEtrap = 34000.0;
constexpr double kEL = 122293.2366683762, kD0L = 6.0714e-05, kD0a2L = 17553.34835;
constexpr double kLambdaF = 8.46e-11, kLambdaD = 0.000155125, kNq = 0.91, kLetch = 8.1;
constexpr double kAdamC2Ea = -21820.0, kAdamAlphaE0 = 2.816155551274269e25;
// ZRDAAM (Guenthner et al. 2013), code 3.
constexpr double kZrEl = 165.0, kZrD0Lattice = 193188.0, kZrD0N17 = 0.0034, kZrEaN17 = 71.0;
constexpr double kZrR = 0.008314472, kZrBa = 5.48e-19, kZrInterconnect = 3.0, kZrSV = 1.669;
constexpr double kZrLintLattice = 45920.0;

constexpr double kGas = 8.31451;           // per-sub-step laws
constexpr double kGasWillett = 8.3144598;  // Willett damage step
constexpr double kDamageFloor = 1e-10;
// Sub-steps of a hold over the whole history: one per cohort span at least.
constexpr double kDamageStepsPerHistory = 100.0;
// Kelvins per damage sub-step. The annealing of a sub-step is taken at its
// middle temperature shifted towards the sub-step's mean annealing rate (see
// FanningDamageStep), whose error falls faster than the square of the step. An
// apatite's damage anneals where its He diffuses: a late reheating to 110 C
// of a slab, which keeps a tenth of its He through it and so magnifies the
// error of the damage about fivefold, is 0.03 % from the age with ten times
// finer sub-steps at 0.5 K (0.18 % at the middle temperature alone, 0.19 %
// with the shift at 1 K). Zircon damage anneals far above the zircon's He
// partial retention zone: 2 K keep its ages within 0.01 %.
constexpr double kDamageTempStep = 0.5;
constexpr double kZirconDamageTempStep = 2.0;
// Halvings of the last damage sub-step of a segment that ends at a peak of
// temperature (1/2, 1/4, ... and the last piece twice). A grain that is open
// there keeps, as it cools, the He of its last diffusion times before the
// peak, which sees the damage of those times, read between the ends of the
// damage sub-steps: one sub-step of a long heating to 92 C, ending 70 ka ago,
// moved the age of a damaged apatite by 0.15 % when the same history was
// given with more points (0.03 % with four halvings, and no closer with more).
constexpr int kPeakHalvings = 4;

// ---- Damage history (kept between calls) ----
std::vector<double> HeRaddam(1, 0.0);      // [i], i = 1..rdtime_max
std::vector<double> timeRDInterp(1, 0.0);  // end time of damage sub-step i (s)
int rdtime = 0, rdtime_max = 0;
int RadDamPrevious = -1;
double eUref = 1.0;
double eUrefFD[HE_GRID_CAP];
double eUFD[HE_GRID_CAP];

// ---- Model parameters of the call ----
double modelEa = 0.0, modelDo = 0.0, modelErad = 0.0, modelCc = kCc;

// ---- Cohorts ----
// Tracks are gathered in cohorts 1..cohorts of equal spans of the history;
// their number follows the accuracy, as the time steps do.
int cohorts = HE_COHORTS;
std::vector<double> track_age;
std::vector<int> FTflag;
std::vector<char> doseFinal;
// A cohort of a fanning law whose tracks no longer count (density 0): its
// law only shortens them further, so it is left alone from then on.
std::vector<char> noDensity;
std::vector<double> lengths;
std::vector<double> lawValue;  // fanning laws: the law value p behind lengths[h]
std::vector<double> AlphaDamage;
std::vector<double> AlphaDamageFD;  // cohort h, node k at [h * HE_GRID_CAP + k]

double& fd_dose(int h, int k)
{
    return AlphaDamageFD[static_cast<size_t>(h) * HE_GRID_CAP + k];
}

// Grows rows that are kept between calls to at least n entries each.
template <typename... Rows>
void grow_rows(size_t n, Rows&... rows)
{
    (void)std::initializer_list<int>{(rows.size() < n ? rows.resize(n) : void(), 0)...};
}

// Sizes the cohorts' arrays for `count` cohorts (kept between calls).
void size_cohorts(int count, bool fv)
{
    cohorts = count;
    const size_t n = count + 3;
    grow_rows(n, track_age, FTflag, doseFinal, noDensity, lengths, lawValue, AlphaDamage);
    if (fv) grow_rows(n * HE_GRID_CAP, AlphaDamageFD);
}
// Cohort starts (s): a new cohort at least every 1/HE_COHORTS of the history
// and wherever the temperature has moved kCohortTempStep from the current
// cohort's start, both finer by the refinement. A cohort's tracks are aged as
// one, at the temperature of the moment, so its span must see one
// temperature: 100 equal spans of a 200 Myr history left a 2 Myr cohort to
// form across a late cooling from 110 C, and moved the age by 0.3 %.
constexpr double kCohortTempStep = 2.0;  // K
std::vector<double> cohortStarts;

// The longest damage sub-steps and cohort spans of each segment, set by how
// fast the tracks die at its hotter end (see TrackLifetimeRule below), at
// least 1/kMostLifetimeSteps of the history: a grain held hot for long holds
// only the damage of its last lifetimes, and the history's steps stay bounded.
constexpr double kMostLifetimeSteps = 4000.0;
// The spans of one segment of the history: `fine` within [fineFrom,
// fineTo) (s), `coarse` elsewhere (HUGE_VAL: no bound).
struct SegmentSpans {
    double coarse = HUGE_VAL, fine = HUGE_VAL;
    double fineFrom = 0.0, fineTo = 0.0;
    double at(double time) const { return time >= fineFrom && time < fineTo ? fine : coarse; }
    // The end of a span that starts at `time`: a coarse span stops where
    // the fine stretch begins.
    double spanEnd(double time) const
    {
        const double end = time + at(time);
        return time < fineFrom && end > fineFrom ? fineFrom : end;
    }
};
SegmentSpans lifetime_spans(const double* ti, const double* tem, int i, int nt);
// Coldest temperature (K) of the history from point i to the present.
std::vector<double> coldestAhead;
void find_coldest_ahead(const double* tem, int nt)
{
    coldestAhead.resize(nt + 1);
    coldestAhead[nt] = tem[nt];
    for (int i = nt - 1; i >= 0; i--) coldestAhead[i] = std::min(tem[i], coldestAhead[i + 1]);
}
// How much a damage slows the lattice's diffusion at temp (K): D_lattice/D - 1.
double slowing_of(int code, double damage, double temp);
struct TrackLifetimeRule {
    bool active = false;
    int code = 0;
    double pDead = 0.0;
    double doseRate = 0.0;  // dose per second, of the sample's richest grain
    double duration = 0.0;
};
TrackLifetimeRule lifetimeRule;

void place_cohorts(const double* ti, const double* tem, int nt)
{
    const double refine = CohortRefinementFactor();
    const double span = ti[nt] / (HE_COHORTS * refine);
    const double step = kCohortTempStep / refine;
    cohortStarts.assign(1, ti[0]);
    double startTemp = tem[0];
    for (int i = 0; i < nt; i++) {
        const double slope = (tem[i + 1] - tem[i]) / (ti[i + 1] - ti[i]);
        SegmentSpans spans = lifetime_spans(ti, tem, i, nt);
        spans.coarse = std::min(span, spans.coarse / refine);
        spans.fine = std::min(span, spans.fine / refine);
        for (;;) {
            double next = spans.spanEnd(cohortStarts.back());
            if (slope != 0.0)
                for (const double target : {startTemp - step, startTemp + step}) {
                    const double t = ti[i] + (target - tem[i]) / slope;
                    if (t > cohortStarts.back() && t >= ti[i] && t < next) next = t;
                }
            if (!(next < ti[i + 1])) break;
            cohortStarts.push_back(next);
            startTemp = tem[i] + (next - ti[i]) * slope;
        }
    }
}

// Cohorts 1..steadyCohorts are steady (see update_cohorts); none before
// firstCountingCohort counts. Both only grow while a history is built.
int steadyCohorts = 0;
int firstCountingCohort = 1;

// ---- Spline of ln Q against time ----
std::vector<double> splX, splY, splY2;
int splPiece = 1;  // piece of the last look-up: the sub-steps walk forward in time
// The spline is fitted to the stored history; a grain that reuses the
// history finds it fitted already (the history and the floor's rule are
// those of the fit).
bool splineCurrent = false;
int splineArbel = 0;

// ---- Willett state ----
double EDD_Previous = 0.0, EDD_This = 0.0, EDD_Total = 0.0;

void grow_store(int index)
{
    if (static_cast<int>(HeRaddam.size()) <= index + 1) {
        const size_t n = std::max<size_t>(2 * HeRaddam.size(), index + 2);
        HeRaddam.resize(n, 0.0);
        timeRDInterp.resize(n, 0.0);
    }
}

void clear_history()
{
    splineCurrent = false;
    std::fill(HeRaddam.begin(), HeRaddam.end(), 0.0);
    rdtime = 0;
    rdtime_max = 0;
}

// ---- Density of an apatite cohort against its fanning-law value ----
// A live cohort's density takes two powers per sub-step (its reduced length
// from p, then the c-axis projected length); they dominated the damage
// model's cost. For the apatite fanning codes the density is tabulated
// against p once per rmr0 and kappa, in cubic Hermite pieces through exact
// values and slopes, with a node at the kink of the density law (projected
// length 0.757) and the table ending at the dead length 0.55.
constexpr int kDensityPieces = 512;  // per side of the kink
constexpr double kDensityKink = 0.757, kDensityDead = 0.55;

struct DensityTable {
    int code = -1;
    double rmr0 = 0.0, kappa = 0.0;
    double pKink = 0.0, pDead = 0.0;
    double piecesPerValue[2] = {0.0, 0.0};  // pieces per unit of p on each side
    double coef[2][kDensityPieces][4];
};
constexpr int kKeptDensityTables = 4;
DensityTable densityTables[kKeptDensityTables];
int nextDensityTable = 0;
const DensityTable* cohortDensityTable = nullptr;  // of the call; null: no table

// Reduced length converted for the density law of each code.
double converted_length(double L, int code, double rmr0, double kappa)
{
    if (code == 4 || code == 6) return L > 0.0 ? L : 0.0;
    if (L > rmr0) return std::pow((L - rmr0) / (1.0 - rmr0), kappa);
    return 0.0;
}

bool tabulatesDensity(const HeDamageCall* c)
{
    return DamageLawIsFanning(c->code) && c->code != 3 && c->rmr0 >= 0.0 && c->rmr0 < 1.0 &&
           c->kappa > 0.0;
}

// The law value whose reduced length converts to the projected length rc
// (the reduced length falls as p grows).
double law_value_of_projected(double rc, const HeDamageCall* c)
{
    const double L = c->rmr0 + (1.0 - c->rmr0) * std::pow(rc, 1.0 / c->kappa);
    double lo = 0.0, hi = 1.0;
    while (FanningDamageLength(hi, c->code) > L && hi < 1e6) hi *= 2.0;
    for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; i++) {
        const double mid = 0.5 * (lo + hi);
        if (FanningDamageLength(mid, c->code) > L)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Density at law value p and its slope d(density)/dp, by the density law's
// branch above the kink (side 0, small p) or below it (side 1). At p = 0 the
// tracks are unannealed (the limit of the law, which itself is not defined there).
void density_and_slope(double p, const HeDamageCall* c, int side, double* value, double* slope)
{
    const double L = p > 0.0 ? FanningDamageLength(p, c->code) : 1.0;
    const double rc = converted_length(L, c->code, c->rmr0, c->kappa);
    *value = side == 0 ? 1.6 * rc - 0.599 : 9.205 * rc * rc - 9.157 * rc + 2.269;
    *slope = 0.0;
    if (!(p > 0.0) || !(L > c->rmr0)) return;
    const double dRc = c->kappa * rc / (L - c->rmr0) * FanningDamageLengthSlope(p, c->code);
    *slope = (side == 0 ? 1.6 : 2.0 * 9.205 * rc - 9.157) * dRc;
}

// Coefficients in u = 0..1 of the cubic through (value y0, slope m0) and
// (y1, m1) at the ends of a piece of the given width.
void hermite_piece(double y0, double m0, double y1, double m1, double width, double* k)
{
    k[0] = y0;
    k[1] = m0 * width;
    k[2] = 3.0 * (y1 - y0) - (2.0 * m0 + m1) * width;
    k[3] = 2.0 * (y0 - y1) + (m0 + m1) * width;
}

void fill_density_side(DensityTable& t, const HeDamageCall* c, int side, double from, double to)
{
    const double width = (to - from) / kDensityPieces;
    double y0, m0;
    density_and_slope(from, c, side, &y0, &m0);
    for (int i = 0; i < kDensityPieces; i++) {
        double y1, m1;
        density_and_slope(i + 1 == kDensityPieces ? to : from + (i + 1) * width, c, side, &y1, &m1);
        hermite_piece(y0, m0, y1, m1, width, t.coef[side][i]);
        y0 = y1;
        m0 = m1;
    }
}

const DensityTable* density_table(const HeDamageCall* c)
{
    if (!tabulatesDensity(c)) return nullptr;
    for (const DensityTable& t : densityTables)
        if (t.code == c->code && t.rmr0 == c->rmr0 && t.kappa == c->kappa) return &t;
    DensityTable& t = densityTables[nextDensityTable];
    nextDensityTable = (nextDensityTable + 1) % kKeptDensityTables;
    t.code = c->code;
    t.rmr0 = c->rmr0;
    t.kappa = c->kappa;
    t.pKink = law_value_of_projected(kDensityKink, c);
    t.pDead = law_value_of_projected(kDensityDead, c);
    fill_density_side(t, c, 0, 0.0, t.pKink);
    fill_density_side(t, c, 1, t.pKink, t.pDead);
    t.piecesPerValue[0] = kDensityPieces / t.pKink;
    t.piecesPerValue[1] = kDensityPieces / (t.pDead - t.pKink);
    return &t;
}

inline __attribute__((always_inline)) double tabulated_density(const DensityTable& t, double p)
{
    if (!(p > 0.0) || !(p <= t.pDead)) return 0.0;
    const int side = p > t.pKink ? 1 : 0;
    const double x = (p - (side ? t.pKink : 0.0)) * t.piecesPerValue[side];
    int i = static_cast<int>(x);
    if (i >= kDensityPieces) i = kDensityPieces - 1;
    const double u = x - i;
    const double* k = t.coef[side][i];
    const double d = k[0] + u * (k[1] + u * (k[2] + u * k[3]));
    return d > 0.0 ? d : 0.0;
}

// ---- Reduced length of a zircon cohort against its fanning-law value ----
// Zircon cohorts have no density table (their density law takes the reduced
// length itself), and the power in the length, taken for every live cohort at
// every sub-step, was a quarter of a zircon grain's cost. The length is
// tabulated once against p in cubic Hermite pieces through exact values and
// slopes, from a length of kZirconTableShortest (below the density law's
// total-annealing length) to within kZirconTableLongest of 1; outside that
// range the law is worked out in full. The pieces' error is below 1e-9 of a
// length, which moves no age by more than 1e-7.
constexpr int kLengthPieces = 1024;
constexpr double kZirconTableShortest = 0.3, kZirconTableLongest = 1e-9;

struct LengthTable {
    double pFrom = 0.0, pTo = 0.0, piecesPerValue = 0.0;
    double coef[kLengthPieces][4];
};

// The law value of reduced length L, by bisection: the zircon length grows with p.
double zircon_value_of_length(double L)
{
    double lo = 0.0, hi = 1.0;
    while (FanningDamageLength(hi, 3) < L && hi < 1e6) hi *= 2.0;
    for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; i++) {
        const double mid = 0.5 * (lo + hi);
        if (FanningDamageLength(mid, 3) < L)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

const LengthTable& zircon_length_table()
{
    static const LengthTable table = [] {
        LengthTable t;
        t.pFrom = zircon_value_of_length(kZirconTableShortest);
        t.pTo = zircon_value_of_length(1.0 - kZirconTableLongest);
        const double width = (t.pTo - t.pFrom) / kLengthPieces;
        t.piecesPerValue = kLengthPieces / (t.pTo - t.pFrom);
        double y0 = FanningDamageLength(t.pFrom, 3), m0 = FanningDamageLengthSlope(t.pFrom, 3);
        for (int i = 0; i < kLengthPieces; i++) {
            const double p1 = i + 1 == kLengthPieces ? t.pTo : t.pFrom + (i + 1) * width;
            const double y1 = FanningDamageLength(p1, 3), m1 = FanningDamageLengthSlope(p1, 3);
            hermite_piece(y0, m0, y1, m1, width, t.coef[i]);
            y0 = y1;
            m0 = m1;
        }
        return t;
    }();
    return table;
}

// Reduced length of a cohort at law value p.
double cohort_length(double p, int code)
{
    if (code == 3) {
        const LengthTable& t = zircon_length_table();
        if (p >= t.pFrom && p < t.pTo) {
            const double x = (p - t.pFrom) * t.piecesPerValue;
            int i = static_cast<int>(x);
            if (i >= kLengthPieces) i = kLengthPieces - 1;
            const double u = x - i;
            const double* k = t.coef[i];
            return k[0] + u * (k[1] + u * (k[2] + u * k[3]));
        }
    }
    return FanningDamageLength(p, code);
}

// The started cohorts of a damage sub-step and, with a density table, their
// damage sum (dose times density), formed as the cohorts advance.
struct CohortStep {
    int started = 0;
    bool summed = false;
    double sum = 0.0;
};

// Forms the dose of cohort h up to `time`. A cohort's window closes at the
// next cohort's start; its dose is final from then on and need not be formed
// again.
void update_dose(const HeDamageCall* c, int h, double time)
{
    if (doseFinal[h]) return;
    const double upto = std::min(time, track_age[h + 1]);
    doseFinal[h] = (time >= track_age[h + 1]);
    if (c->constantD) {
        AlphaDamage[h] = get_hprod(track_age[h], upto);
    } else {
        // Every node holds the same parents, so one node's dose serves all.
        const double dose = get_hprodFD(track_age[h], upto, 0);
        for (int k = 0; k <= Nn; k++) fd_dose(h, k) = dose;
    }
}

// ---- Steady cohorts ----
// A started cohort whose dose is final and whose density comes from the
// table only advances its law value and adds dose times density to the damage
// sum: nearly all cohorts of a sub-step. They run two at a time, with a
// running sum for each of the two positions of a pair; the plain loop forms
// the same sums with the same arithmetic (the advance without its NaN test:
// a law value that is not > 0 is not advanced).
struct SteadyCohorts {
    const FanningDamageStep* step;
    const DensityTable* table;
    const double* dose;  // dose of cohort h at dose[h * doseStride]
    int doseStride;
};

// Cohort h's step; returns its addition to the damage sum.
double steady_cohort(const SteadyCohorts& k, int h)
{
    if (noDensity[h]) return 0.0;
    if (lawValue[h] > 0.0) lawValue[h] = k.step->advance(lawValue[h]);
    const double rho = tabulated_density(*k.table, lawValue[h]);
    if (!(rho > 0.0)) {
        noDensity[h] = true;
        return 0.0;
    }
    return k.dose[h * k.doseStride] * rho;
}

#if defined(__SSE2__)
// The terms of FanningDamageStep::advance of several cohorts (two or four
// lanes, the same operations lane by lane), c0 + (ln(exp(a) + exp(lnDt)) -
// c2) back: returns a, with w shifted towards the step's mean rate, and sets
// `back`. Always inlined: no vector crosses a call.
template <typename Lanes>
inline __attribute__((always_inline)) Lanes advance_terms(const FanningDamageStep& s, const Lanes& p, Lanes* back)
{
    const Lanes a0 = s.c2 + s.lnTimePerValue * (p - s.c0);
    const Lanes q = (a0 - s.c2) * s.invW;
    const Lanes shift = s.convexity * ((1.0 - s.invW) - q);
    *back = s.valuePerLnTime * (1.0 - shift * s.invW);
    return a0 + q * shift;
}

// The position of ln(1 + exp(-|a - lnDt|)) in pieces of LogAddExpTable
// (held at its end, whose piece is zero), as LogAddExp finds it.
template <typename Lanes>
inline __attribute__((always_inline)) Lanes log_add_position(const Lanes& a, double lnDt)
{
    const Lanes d = a - lnDt;
    const Lanes magnitude = d < 0.0 ? -d : d;
    const Lanes end = Lanes{} + LOG_ADD_END;
    return (magnitude < end ? magnitude : end) * LOG_ADD_PER_UNIT;
}

// The advanced law values from advance_terms' a and back and the table's
// ln(1 + exp(-|a - lnDt|)); lanes not `moves` keep p.
template <typename Lanes>
inline __attribute__((always_inline)) Lanes advanced_of(const FanningDamageStep& s, const Lanes& a,
                                                        const Lanes& back, const Lanes& logAdd, const Lanes& p,
                                                        const Lanes& moves)
{
    const Lanes lnDt = Lanes{} + s.lnDt;
    const Lanes lnSum = (a > lnDt ? a : lnDt) + logAdd;
    const Lanes advanced = s.c0 + back * (lnSum - s.c2);
    return (decltype(p < p))moves ? advanced : p;
}

// The law values p of two cohorts advanced over the step, as
// FanningDamageStep::advance; those not `live` or not > 0 are kept.
__m128d advanced_pair(const FanningDamageStep& s, __m128d p, __m128d live)
{
    __m128d back;
    const __m128d a = advance_terms(s, p, &back);
    const __m128d at = log_add_position(a, s.lnDt);
    const __m128i piece = _mm_cvttpd_epi32(at);
    const __m128d u = _mm_sub_pd(at, _mm_cvtepi32_pd(piece));
    const double* e0 = LogAddExpTable.coef[_mm_cvtsi128_si32(piece)];
    const double* e1 = LogAddExpTable.coef[_mm_cvtsi128_si32(_mm_shuffle_epi32(piece, 1))];
    const __m128d lo0 = _mm_load_pd(e0), lo1 = _mm_load_pd(e1), up0 = _mm_load_pd(e0 + 2), up1 = _mm_load_pd(e1 + 2);
    __m128d poly = _mm_unpackhi_pd(up0, up1);
    poly = _mm_add_pd(_mm_unpacklo_pd(up0, up1), _mm_mul_pd(u, poly));
    poly = _mm_add_pd(_mm_unpackhi_pd(lo0, lo1), _mm_mul_pd(u, poly));
    poly = _mm_add_pd(_mm_unpacklo_pd(lo0, lo1), _mm_mul_pd(u, poly));
    return advanced_of(s, a, back, poly, p, _mm_and_pd(live, _mm_cmpgt_pd(p, _mm_setzero_pd())));
}

// The table's densities at two law values, as tabulated_density.
__m128d tabulated_pair(const DensityTable& t, __m128d law)
{
    const __m128d zero = _mm_setzero_pd();
    // The density from the table's side of the kink.
    const __m128d side = _mm_cmpgt_pd(law, _mm_set1_pd(t.pKink));
    const __m128d from = _mm_and_pd(side, _mm_set1_pd(t.pKink));
    const __m128d scale = _mm_or_pd(_mm_and_pd(side, _mm_set1_pd(t.piecesPerValue[1])),
                                    _mm_andnot_pd(side, _mm_set1_pd(t.piecesPerValue[0])));
    const __m128d x = _mm_mul_pd(_mm_sub_pd(law, from), scale);
    const __m128d held = _mm_min_pd(_mm_max_pd(x, zero), _mm_set1_pd(kDensityPieces - 1));
    const __m128i index = _mm_cvttpd_epi32(held);
    const __m128d v = _mm_sub_pd(x, _mm_cvtepi32_pd(index));
    const int sides = _mm_movemask_pd(side);
    const double* k0 = t.coef[sides & 1][_mm_cvtsi128_si32(index)];
    const double* k1 = t.coef[(sides >> 1) & 1][_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))];
    const __m128d dlo0 = _mm_loadu_pd(k0), dlo1 = _mm_loadu_pd(k1), dup0 = _mm_loadu_pd(k0 + 2), dup1 = _mm_loadu_pd(k1 + 2);
    __m128d density = _mm_unpackhi_pd(dup0, dup1);
    density = _mm_add_pd(_mm_unpacklo_pd(dup0, dup1), _mm_mul_pd(v, density));
    density = _mm_add_pd(_mm_unpackhi_pd(dlo0, dlo1), _mm_mul_pd(v, density));
    density = _mm_add_pd(_mm_unpacklo_pd(dlo0, dlo1), _mm_mul_pd(v, density));
    const __m128d inTable = _mm_and_pd(_mm_cmpgt_pd(law, zero), _mm_cmple_pd(law, _mm_set1_pd(t.pDead)));
    return _mm_and_pd(inTable, _mm_max_pd(density, zero));
}

// Whether each of cohorts h and h + 1 counts (a mask); marks those that died.
__m128d count_pair(int h, __m128d live, __m128d density)
{
    const __m128d counts = _mm_and_pd(live, _mm_cmpgt_pd(density, _mm_setzero_pd()));
    const int dies = _mm_movemask_pd(_mm_andnot_pd(counts, live));
    if (dies & 1) noDensity[h] = true;
    if (dies & 2) noDensity[h + 1] = true;
    return counts;
}

__m128d live_pair(int h)
{
    return _mm_castsi128_pd(_mm_set_epi64x(noDensity[h + 1] ? 0 : -1, noDensity[h] ? 0 : -1));
}

__m128d dose_pair(const SteadyCohorts& k, int h)
{
    return _mm_set_pd(k.dose[(h + 1) * k.doseStride], k.dose[h * k.doseStride]);
}

// Steady cohorts h and h + 1: their addition to the two running sums.
__m128d steady_pair(const SteadyCohorts& k, int h)
{
    const __m128d live = live_pair(h);
    const __m128d law = advanced_pair(*k.step, _mm_loadu_pd(lawValue.data() + h), live);
    _mm_storeu_pd(lawValue.data() + h, law);
    const __m128d density = tabulated_pair(*k.table, law);
    return _mm_and_pd(count_pair(h, live, density), _mm_mul_pd(dose_pair(k, h), density));
}
#endif

#if defined(DAMAGE_AVX2_COHORTS)
// Set before any constructor may ask (the processor's features are read first).
bool wideCohorts = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// Four cohorts at a time where the processor has AVX2: the same operations,
// lane by lane, as the pairs above and the plain loop (no fused
// multiply-add, which rounds otherwise), and their shares summed in the
// same order (the steady ones into the pairs' two running sums, the young
// ones one by one), so that a run gives the same bits on every machine. The
// table look-ups gather their coefficients.
AVX2_TARGET __m256d broadcast(double x) { return _mm256_set1_pd(x); }

AVX2_TARGET __m256d select_quad(__m256d mask, __m256d yes, __m256d no)
{
    return _mm256_or_pd(_mm256_and_pd(mask, yes), _mm256_andnot_pd(mask, no));
}

// Coefficient `c` of the pieces at `offsets` (doubles from `coef`).
AVX2_TARGET __m256d gathered(const double* coef, int c, __m128i offsets)
{
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), coef + c, offsets, all, 8);
}

// c0 + u (c1 + u (c2 + u c3)) of the pieces at `offsets`.
AVX2_TARGET __m256d piece_quad(const double* coef, __m128i offsets, __m256d u)
{
    __m256d poly = gathered(coef, 3, offsets);
    poly = _mm256_add_pd(gathered(coef, 2, offsets), _mm256_mul_pd(u, poly));
    poly = _mm256_add_pd(gathered(coef, 1, offsets), _mm256_mul_pd(u, poly));
    return _mm256_add_pd(gathered(coef, 0, offsets), _mm256_mul_pd(u, poly));
}

AVX2_TARGET __m256d advanced_quad(const FanningDamageStep& s, __m256d p, __m256d live)
{
    __m256d back;
    const __m256d a = advance_terms(s, p, &back);
    const __m256d at = log_add_position(a, s.lnDt);
    const __m128i piece = _mm256_cvttpd_epi32(at);
    const __m256d poly = piece_quad(&LogAddExpTable.coef[0][0], _mm_slli_epi32(piece, 2),
                                    _mm256_sub_pd(at, _mm256_cvtepi32_pd(piece)));
    return advanced_of(s, a, back, poly, p, _mm256_and_pd(live, _mm256_cmp_pd(p, _mm256_setzero_pd(), _CMP_GT_OQ)));
}

AVX2_TARGET __m256d tabulated_quad(const DensityTable& t, __m256d law)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d side = _mm256_cmp_pd(law, broadcast(t.pKink), _CMP_GT_OQ);
    const __m256d from = _mm256_and_pd(side, broadcast(t.pKink));
    const __m256d scale = select_quad(side, broadcast(t.piecesPerValue[1]), broadcast(t.piecesPerValue[0]));
    const __m256d x = _mm256_mul_pd(_mm256_sub_pd(law, from), scale);
    const __m256d held = _mm256_min_pd(_mm256_max_pd(x, zero), broadcast(kDensityPieces - 1));
    const __m128i index = _mm256_cvttpd_epi32(held);
    const __m256d v = _mm256_sub_pd(x, _mm256_cvtepi32_pd(index));
    // The side's 512 pieces come first: side * 512 + index pieces of 4.
    const __m128i sides = _mm256_cvtpd_epi32(_mm256_and_pd(side, broadcast(kDensityPieces)));
    const __m128i offsets = _mm_slli_epi32(_mm_add_epi32(sides, index), 2);
    const __m256d density = piece_quad(&t.coef[0][0][0], offsets, v);
    const __m256d inTable = _mm256_and_pd(_mm256_cmp_pd(law, zero, _CMP_GT_OQ), _mm256_cmp_pd(law, broadcast(t.pDead), _CMP_LE_OQ));
    return _mm256_and_pd(inTable, _mm256_max_pd(density, zero));
}

AVX2_TARGET __m256d live_quad(int h)
{
    return _mm256_castsi256_pd(_mm256_set_epi64x(noDensity[h + 3] ? 0 : -1, noDensity[h + 2] ? 0 : -1,
                                                 noDensity[h + 1] ? 0 : -1, noDensity[h] ? 0 : -1));
}

// Whether each of cohorts h..h + 3 counts (a mask); marks those that died.
AVX2_TARGET __m256d count_quad(int h, __m256d live, __m256d density)
{
    const __m256d counts = _mm256_and_pd(live, _mm256_cmp_pd(density, _mm256_setzero_pd(), _CMP_GT_OQ));
    const int dies = _mm256_movemask_pd(_mm256_andnot_pd(counts, live));
    for (int i = 0; i < 4; i++)
        if (dies & (1 << i)) noDensity[h + i] = true;
    return counts;
}

AVX2_TARGET __m256d dose_quad(const SteadyCohorts& k, int h)
{
    return _mm256_set_pd(k.dose[(h + 3) * k.doseStride], k.dose[(h + 2) * k.doseStride],
                         k.dose[(h + 1) * k.doseStride], k.dose[h * k.doseStride]);
}

// The shares of four cohorts added to the pairs' two running sums, as two pairs.
AVX2_TARGET __m128d add_quad(__m128d sums, __m256d share)
{
    sums = _mm_add_pd(sums, _mm256_castpd256_pd128(share));
    return _mm_add_pd(sums, _mm256_extractf128_pd(share, 1));
}

AVX2_TARGET __m128d steady_quads(const SteadyCohorts& k, int* h, int last, __m128d sums)
{
    for (; *h + 3 <= last; *h += 4) {
        const __m256d live = live_quad(*h);
        const __m256d law = advanced_quad(*k.step, _mm256_loadu_pd(lawValue.data() + *h), live);
        _mm256_storeu_pd(lawValue.data() + *h, law);
        const __m256d density = tabulated_quad(*k.table, law);
        sums = add_quad(sums, _mm256_and_pd(count_quad(*h, live, density), _mm256_mul_pd(dose_quad(k, *h), density)));
    }
    return sums;
}

#endif

// Steps cohorts first..last (steady) and returns their addition to the damage sum.
double steady_cohorts(const SteadyCohorts& k, int first, int last)
{
    double sums[2] = {0.0, 0.0};
    int h = first;
#if defined(__SSE2__)
    __m128d pairSums = _mm_setzero_pd();
#if defined(DAMAGE_AVX2_COHORTS)
    if (wideCohorts) pairSums = steady_quads(k, &h, last, pairSums);
#endif
    for (; h + 1 <= last; h += 2) pairSums = _mm_add_pd(pairSums, steady_pair(k, h));
    _mm_storeu_pd(sums, pairSums);
#endif
    for (; h <= last; h++) sums[(h - first) % 2] += steady_cohort(k, h);
    return sums[0] + sums[1];
}

// Age at `time` of the tracks of cohort h, taken at the middle of the part
// of its span formed by then: its tracks form evenly over the span, and
// the middle makes the error of a cohort's single age second order in its
// span, where its start made it first order (and every cohort too annealed).
double formed_age(int h, double time)
{
    const double formedTo = std::min(time, track_age[h + 1]);
    return time - 0.5 * (track_age[h] + formedTo);
}

// A young cohort's tracks differ much in age: the fanning laws anneal as
// ln(age), and a cohort's middle age stands for all its tracks only once the
// cohort is old against its span. While the cohort is forming or was closed
// fewer than kYoungSpans spans ago, its density is the mean over its tracks
// (formed evenly over the span and annealed, for their spread about the
// middle, at the present temperature), by Gauss-Legendre points in the
// square root of the age within the span, which smooths the ln of the
// youngest ages. With the middle age alone the youngest cohorts' damage set
// an error that fell only as the cohorts' span: 0.1 % of the age of a slab
// reheated late to 110 C. The cohort itself still advances from its middle
// age, which stands for its tracks better the older it grows. A cohort
// dies over about a span as its tracks do (see dying_cohort_density) only
// while it is young: with its middle age alone it dies at once, a step down
// of the damage (0.2 % of a grain's damage, in the cohorts of 2 Myr of a
// hold at 92 C, moved the age of a grain just out of it by 0.16 %); 24
// spans take in the dying cohorts of such holds at 92-104 C.
constexpr double kYoungSpans = 24.0;
constexpr int kTrackAgePoints = 6;
constexpr double kGaussNodes[kTrackAgePoints] = {0.033765242898423986, 0.16939530676686776, 0.3806904069584015,
                                                0.6193095930415985,   0.8306046932331322,  0.966234757101576};
constexpr double kGaussWeights[kTrackAgePoints] = {0.08566224618958517, 0.18038078652406930, 0.23395696728634552,
                                                  0.23395696728634552, 0.18038078652406930, 0.08566224618958517};
// Three Gauss-Legendre points on 0..1: 1/2 and 1/2 -+ kGaussThreeNode.
constexpr double kGaussThreeNode = 0.3872983346207417;  // sqrt(3/5) / 2
constexpr double kGaussThreeOuterWeight = 5.0 / 18.0, kGaussThreeMiddleWeight = 8.0 / 18.0;

// Spans since cohort h closed at `time` (0 while it forms); negative: not young.
double young_spans(int h, double time)
{
    const double span = track_age[h + 1] - track_age[h];
    const double since = time - track_age[h + 1];
    if (since <= 0.0) return 0.0;
    return since < kYoungSpans * span ? since / span : -1.0;
}

// ln(age) of the points of a forming cohort less the ln of its middle age.
struct FormingShifts {
    double at[kTrackAgePoints];
    FormingShifts()
    {
        for (int i = 0; i < kTrackAgePoints; i++) at[i] = std::log(2.0 * kGaussNodes[i] * kGaussNodes[i]);
    }
};
const FormingShifts kFormingShifts;

// Mean density of the tracks of a cohort closed u spans ago (ages in spans
// u..u + 1) whose middle age has law value p, at `valuePerLnAge` of the law
// value per unit of ln(age). Forming, and just after closing, the ln of the
// youngest ages needs the points in the square root of the age; from a
// quarter span on three points in the age, the middle one at p itself, take
// the mean ln(age) within 7e-4 (a law value within 1e-5).
double dying_cohort_density(const DensityTable& t, double p, double u, double valuePerLnAge, double alive);

double young_cohort_density(const DensityTable& t, double p, double u, double valuePerLnAge)
{
    // The oldest tracks, ln(1 + 1/(2u + 1)) in ln(age) past the middle, may
    // have died (ln(1 + z) <= z spares the logarithm where they plainly live).
    const double oldestShift = 0.5 / (u + 0.5);
    if (p + oldestShift * valuePerLnAge > t.pDead && valuePerLnAge > 0.0) {
        const double reach = (t.pDead - p) / valuePerLnAge;
        if (reach < std::log1p(oldestShift)) {
            const double alive = (u + 0.5) * std::exp(reach) - u;
            return alive > 0.0 ? dying_cohort_density(t, p, u, valuePerLnAge, alive) : 0.0;
        }
    }
    if (u >= 0.25) {
        const double r = kGaussThreeNode / (u + 0.5);
        double lower, upper;  // ln(1 - r), ln(1 + r)
        if (u >= 1.0) {
            // By their series in r (r <= 0.26: the terms past r^13 are below 1e-9).
            const double r2 = r * r;
            const double odd = r * (1.0 + r2 * (1.0 / 3 + r2 * (1.0 / 5 + r2 * (1.0 / 7 + r2 * (1.0 / 9 + r2 * (1.0 / 11 + r2 / 13))))));
            const double even = -r2 * (1.0 / 2 + r2 * (1.0 / 4 + r2 * (1.0 / 6 + r2 * (1.0 / 8 + r2 * (1.0 / 10 + r2 / 12)))));
            lower = even - odd;
            upper = even + odd;
        } else {
            lower = std::log1p(-r);
            upper = std::log1p(r);
        }
        return kGaussThreeOuterWeight * (tabulated_density(t, p + lower * valuePerLnAge) +
                                         tabulated_density(t, p + upper * valuePerLnAge)) +
               kGaussThreeMiddleWeight * tabulated_density(t, p);
    }
    const double lnMiddle = std::log(u + 0.5);
    double mean = 0.0;
    for (int i = 0; i < kTrackAgePoints; i++) {
        const double y = kGaussNodes[i];
        const double shift = u > 0.0 ? std::log(u + y * y) - lnMiddle : kFormingShifts.at[i];
        mean += kGaussWeights[i] * 2.0 * y * tabulated_density(t, p + shift * valuePerLnAge);
    }
    return mean;
}

// A young cohort whose older tracks have died: the mean density over its
// span of the tracks that live, those of the youngest `alive` share of the
// span, by the points in the square root of the age over that share. Taken
// at the three points of the whole span, the cohort's damage fell in three
// steps as each point died, and such a step among short damage sub-steps
// set the damage's spline swinging about it.
double dying_cohort_density(const DensityTable& t, double p, double u, double valuePerLnAge, double alive)
{
    const double lnMiddle = std::log(u + 0.5);
    double mean = 0.0;
    for (int i = 0; i < kTrackAgePoints; i++) {
        const double y = kGaussNodes[i];
        const double shift = std::log(u + alive * y * y) - lnMiddle;
        mean += kGaussWeights[i] * 2.0 * y * tabulated_density(t, p + shift * valuePerLnAge);
    }
    return alive * mean;
}

// Cohort h's share of the damage sum, its law value known for the step;
// `valuePerLnAge` 0 for a cohort whose law value did not advance.
double counted_share(const SteadyCohorts& k, int h, double time, double valuePerLnAge)
{
    // A young cohort counts by the mean density of its tracks: where the
    // tracks die within a span, its middle ones are gone while its
    // youngest, which a hot grain's damage is made of, still count.
    const double spans = young_spans(h, time);
    const bool young = valuePerLnAge != 0.0 && spans >= 0.0;
    const double rho = young ? young_cohort_density(*k.table, lawValue[h], spans, valuePerLnAge)
                             : tabulated_density(*k.table, lawValue[h]);
    if (!(rho > 0.0)) {
        if (!young || spans > 0.0) noDensity[h] = true;
        return 0.0;
    }
    return k.dose[h * k.doseStride] * rho;
}

// A closed cohort (its dose final) that is not steady: its step and its
// share of the damage sum.
double closed_cohort(const SteadyCohorts& k, int h, double time)
{
    if (noDensity[h]) return 0.0;
    if (!(lawValue[h] > 0.0)) return counted_share(k, h, time, 0.0);
    lawValue[h] = k.step->advance(lawValue[h]);
    return counted_share(k, h, time, k.step->valuePerLnTime);
}

#if defined(DAMAGE_AVX2_COHORTS)
// ln(1 - r) and ln(1 + r) of four values r <= 0.26 by their series, as
// young_cohort_density takes them.
AVX2_TARGET void log_one_less_and_more_quad(__m256d r, __m256d* lower, __m256d* upper)
{
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d odd = _mm256_add_pd(broadcast(1.0 / 11), _mm256_div_pd(r2, broadcast(13.0)));
    for (const double k : {1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3, 1.0})
        odd = _mm256_add_pd(broadcast(k), _mm256_mul_pd(r2, odd));
    odd = _mm256_mul_pd(r, odd);
    __m256d even = _mm256_add_pd(broadcast(1.0 / 10), _mm256_div_pd(r2, broadcast(12.0)));
    for (const double k : {1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 2})
        even = _mm256_add_pd(broadcast(k), _mm256_mul_pd(r2, even));
    even = _mm256_mul_pd(_mm256_xor_pd(r2, broadcast(-0.0)), even);
    *lower = _mm256_sub_pd(even, odd);
    *upper = _mm256_add_pd(even, odd);
}

// Four closed cohorts that are not steady: their shares added to `sum` in
// order. Nearly all are of the common case, run together: young, a span old
// at least, their oldest tracks plainly alive (see young_cohort_density).
// The others (and those no longer counting) run one by one as closed_cohort
// steps them, which gives the same bits. False, with nothing changed, where
// the step's law does not fan. Young cohorts are most of a hot grain's
// cohorts at each damage sub-step.
AVX2_TARGET bool young_quad(const SteadyCohorts& k, int h, double time, double* sum)
{
    const double perLnAge = k.step->valuePerLnTime;
    if (!(perLnAge > 0.0)) return false;
    const DensityTable& t = *k.table;
    const __m256d v = broadcast(perLnAge);
    const __m256d live = live_quad(h);
    const __m256d p = _mm256_loadu_pd(lawValue.data() + h);
    const __m256d closedAt = _mm256_loadu_pd(track_age.data() + h + 1);
    const __m256d span = _mm256_sub_pd(closedAt, _mm256_loadu_pd(track_age.data() + h));
    const __m256d since = _mm256_sub_pd(broadcast(time), closedAt);
    const __m256d u = _mm256_div_pd(since, span);
    const __m256d middle = _mm256_add_pd(u, broadcast(0.5));
    const __m256d law = advanced_quad(*k.step, p, live);
    const __m256d oldestShift = _mm256_div_pd(broadcast(0.5), middle);
    const __m256d oldestLive =
            _mm256_cmp_pd(_mm256_add_pd(law, _mm256_mul_pd(oldestShift, v)), broadcast(t.pDead), _CMP_LE_OQ);
    __m256d common = _mm256_and_pd(_mm256_cmp_pd(p, _mm256_setzero_pd(), _CMP_GT_OQ),
                                   _mm256_cmp_pd(u, broadcast(1.0), _CMP_GE_OQ));
    common = _mm256_and_pd(common, _mm256_cmp_pd(since, _mm256_mul_pd(broadcast(kYoungSpans), span), _CMP_LT_OQ));
    common = _mm256_and_pd(_mm256_and_pd(common, oldestLive), live);
    __m256d lower, upper;
    log_one_less_and_more_quad(_mm256_div_pd(broadcast(kGaussThreeNode), middle), &lower, &upper);
    const __m256d outer = _mm256_add_pd(tabulated_quad(t, _mm256_add_pd(law, _mm256_mul_pd(lower, v))),
                                        tabulated_quad(t, _mm256_add_pd(law, _mm256_mul_pd(upper, v))));
    const __m256d density = _mm256_add_pd(_mm256_mul_pd(broadcast(kGaussThreeOuterWeight), outer),
                                          _mm256_mul_pd(broadcast(kGaussThreeMiddleWeight), tabulated_quad(t, law)));
    _mm256_storeu_pd(lawValue.data() + h, select_quad(common, law, p));
    double shares[4];
    _mm256_storeu_pd(shares, _mm256_and_pd(count_quad(h, common, density), _mm256_mul_pd(dose_quad(k, h), density)));
    const int others = _mm256_movemask_pd(_mm256_andnot_pd(common, live));
    for (int i = 0; i < 4; i++) *sum += others & (1 << i) ? closed_cohort(k, h + i, time) : shares[i];
    return true;
}
#endif

// Steps the closed cohorts first..last that are not steady and adds their
// shares to the damage sum, one by one in order of age as the plain loop
// would add them.
void young_cohorts(const SteadyCohorts& k, int first, int last, double time, double* sum)
{
    int h = first;
#if defined(DAMAGE_AVX2_COHORTS)
    if (wideCohorts)
        while (h + 3 <= last && young_quad(k, h, time, sum)) h += 4;
#endif
    for (; h <= last; h++) *sum += closed_cohort(k, h, time);
}

// The history of the damage being built (times in s, temperatures in K).
const double* historyTime = nullptr;
const double* historyTemp = nullptr;
int historyLast = 0;

// Temperature of the history at `time` (K), on the straight line between points.
double history_temp(double time)
{
    const double* end = historyTime + historyLast + 1;
    const double* after = std::upper_bound(historyTime, end, time);
    if (after == historyTime) return historyTemp[0];
    if (after == end) return historyTemp[historyLast];
    const size_t i = static_cast<size_t>(after - historyTime) - 1;
    return historyTemp[i] + (historyTemp[i + 1] - historyTemp[i]) * (time - historyTime[i]) / (*after - historyTime[i]);
}

// The one temperature at which a forming cohort's tracks, all of its formed
// age, anneal as they did through the history: that of the middle of that
// age. The temperature of the moment, on a heating, anneals them as if they
// had spent their whole age at its hottest, an error that grows with the
// cohort's span and that a damage sub-step's middle temperature offsets in
// part, so that refining the cohorts or the sub-steps alone moved a
// late-reheated slab's age in opposite directions.
double forming_temp(double time, double age)
{
    return history_temp(time - 0.5 * age);
}

// Updates the cohorts for a damage sub-step ending at `time`.
CohortStep update_cohorts(const HeDamageCall* c, double time, double dt, double temp, double dTemp)
{
    const bool fanning = DamageLawIsFanning(c->code);
    const double lnTemp = fanning ? std::log(temp) : 0.0;
    const double lnDt = fanning ? std::log(dt) : 0.0;
    // A step that ends at absolute zero has no finite change of ln T: it
    // keeps the middle temperature.
    const double endsRatio = (temp + 0.5 * dTemp) / (temp - 0.5 * dTemp);
    const double dLnTemp = fanning && endsRatio > 0.0 && std::isfinite(endsRatio) ? std::log(endsRatio) : 0.0;
    const FanningDamageStep step = FanningDamageStepAt(lnDt, lnTemp, fanning ? c->code : 1, dLnTemp);
    // With a density table the reduced lengths are not needed (p > 0 is the
    // length's own test of p > 0), and each cohort's density joins the sum
    // as soon as its law value is known, as damage_sum would add it.
    const DensityTable* table = cohortDensityTable;
    CohortStep result;
    // Zircon's density follows from the reduced length, which each cohort
    // has just been given: its share joins the sum here too.
    const bool zirconSum = table == nullptr && c->code == 3;
    result.summed = table != nullptr || zirconSum;
    const SteadyCohorts k{&step, table, c->constantD ? AlphaDamage.data() : AlphaDamageFD.data(),
                          c->constantD ? 1 : HE_GRID_CAP};
    int h = 1;
    if (table) {
        // The steady cohorts lead: cohorts start, and their doses become
        // final, in order of age; a steady cohort stays steady.
        int& steady = steadyCohorts;
        while (steady < cohorts && time - track_age[steady + 1] > 1e-20 && FTflag[steady + 1] &&
               (noDensity[steady + 1] || (doseFinal[steady + 1] && young_spans(steady + 1, time) < 0.0)))
            steady++;
        // The oldest cohorts anneal first: those that no longer count are
        // mostly a run at the start, left out as a whole.
        int& first = firstCountingCohort;
        while (first <= steady && noDensity[first]) first++;
        result.sum = steady_cohorts(k, first, steady);
        // Then the closed cohorts that are still young.
        int closed = steady;
        while (closed < cohorts && FTflag[closed + 1] && doseFinal[closed + 1]) closed++;
        young_cohorts(k, steady + 1, closed, time, &result.sum);
        h = closed + 1;
    }
    for (; h <= cohorts && time - track_age[h] > 1e-20; h++) {
        if (noDensity[h]) continue;
        bool advanced = true;
        double lnAgeShiftValue = 0.0;  // law value per unit of ln(age) for the density's shift
        if (!FTflag[h] || !doseFinal[h]) {
            // A cohort still forming is as old as the middle of its formed
            // part: it takes that age afresh at each sub-step, as the part
            // grows, and is advanced only once its span has closed.
            FTflag[h] = 1;
            const double age = formed_age(h, time);
            const double formingTemp = forming_temp(time, age);
            if (fanning) {
                const double lnFormingTemp = std::log(formingTemp);
                lawValue[h] = FanningDamageValue(std::log(age), lnFormingTemp, c->code);
                lnAgeShiftValue = FanningDamageStepAt(0.0, lnFormingTemp, c->code).valuePerLnTime;
                if (!table) lengths[h] = cohort_length(lawValue[h], c->code);
            } else {
                lengths[h] = FTanneal(age, formingTemp, c->code);
            }
        } else if (table ? lawValue[h] > 0.0 : lengths[h] > 0.0) {
            if (fanning) {
                lawValue[h] = step.advance(lawValue[h]);
                lnAgeShiftValue = step.valuePerLnTime;
                if (!table) lengths[h] = cohort_length(lawValue[h], c->code);
            } else {
                const double te = EquivTime(lengths[h], temp, c->code);
                lengths[h] = FTanneal(dt + te, temp, c->code);
            }
        } else {
            advanced = false;  // fully annealed: keeps its values
        }
        if (advanced) update_dose(c, h, time);
        if (zirconSum) {
            const double rho = RcDensity(lengths[h], 3);
            if (rho > 0.0)
                result.sum += (c->constantD ? AlphaDamage[h] : fd_dose(h, 0)) * rho * 8.0;
            else
                noDensity[h] = true;
        }
        if (table) result.sum += counted_share(k, h, time, lnAgeShiftValue);
    }
    result.started = h - 1;
    return result;
}

// The damage value of a sum of dose times density. The dose counts alphas in
// 238U-chain equivalents per gram; the Gautheron law takes them back as ppm
// of uranium, through the molar mass that made them atoms.
double damage_of_sum(int code, double sum, double duration)
{
    if (code == 3) return sum;
    if (code == 2) return sum * kLambdaF * 3.2 / kLambdaD * kNq * kLetch * 1e-4;
    return sum * modelCc * duration / (avogadro * 1e-6) * he_parents::kMolarU;
}

// Damage value of the started cohorts; node k on the finite-volume path,
// k < 0 on the series path (every node holds the same dose). Zircon's and
// the tabulated laws' sums come formed from the cohort step.
double damage_sum(const HeDamageCall* c, const CohortStep& cohorts, int k, double duration)
{
    const bool fanning = DamageLawIsFanning(c->code);
    double sum = cohorts.sum;
    for (int h = 1; !cohorts.summed && h <= cohorts.started; h++) {
        if (noDensity[h]) continue;
        const double a = (k < 0) ? AlphaDamage[h] : fd_dose(h, k);
        const double rho = RcDensity(converted_length(lengths[h], c->code, c->rmr0, c->kappa), c->code);
        if (!(rho > 0.0)) {
            noDensity[h] = fanning;
            continue;
        }
        sum += a * rho;
    }
    return damage_of_sum(c->code, sum, duration);
}

// One Willett step: anneals the damage-dependent excess Ea and returns the
// diffusivity over a^2 of the annealed damage (1/s).
double willett_step(double dt, double temp)
{
    const double Pd = get_prodADAM(dt) * 3.2;
    const double current = 1e-4 * (kLambdaF * Pd / kLambdaD) * kNq * kLetch;
    EDD_This = EDD_Previous + current;
    EDD_Total += current;
    const double Ea = ArbelEaDo(EDD_This, 1);
    const double excess = std::max(Ea - kEL / 1000.0, 0.0);
    const double alphaE0 = kAdamAlphaE0 * std::exp(kAdamC2Ea / temp) * dt / secmy;
    const double EaNew = Ea + excess * (std::exp(-alphaE0) - 1.0);
    const double eps = ArbelEaDo(EaNew, -1);
    EDD_Previous = eps;
    return kD0a2L * std::exp(-kEL / (kGasWillett * temp))
           / (std::exp(kEtrap / (kGasWillett * temp)) * eps * (kOmega * eps * eps + kPsi) + 1.0);
}

// Stores Q for a damage sub-step ending at `time` (on the finite-volume
// path every node holds the same dose, so node 0's value serves all).
// A sub-step that does not advance time replaces the previous entry, so the
// spline always sees strictly increasing abscissae.
void store_damage(const HeDamageCall* c, double time, const CohortStep& cohorts, double duration, double willettQ)
{
    if (rdtime == 0 || time > timeRDInterp[rdtime]) rdtime += 1;
    grow_store(rdtime);
    HeRaddam[rdtime] = Arbel ? willettQ : damage_sum(c, cohorts, c->constantD ? -1 : 0, duration);
    timeRDInterp[rdtime] = time;
    rdtime_max = rdtime;
}

// Damage sub-steps of the history: end time (s), length (s) and middle
// temperature (K) of each, from the accuracy alone, so that a history given
// with more points gets the same damage: at most dTemp0 of temperature change
// and a fixed share of the history's duration each.
struct DamageStep {
    double end, dt, temp, dTemp;  // dTemp: the change of temperature over the step (K)
};
std::vector<DamageStep> damageSteps;

// Damage sub-steps from `start` to `end` (s) as halves of halves, on the
// segment whose temperature runs from T0 (K) at t0 with `slope` (K/s).
void halve_last_damage_step(double start, double end, double T0, double t0, double slope)
{
    double piece = end - start;
    for (int k = 0; k <= kPeakHalvings; k++) {
        if (k < kPeakHalvings) piece *= 0.5;
        const double to = k < kPeakHalvings ? start + piece : end;
        const double middleTemp = T0 + slope * (0.5 * (start + to) - t0);
        damageSteps.push_back(DamageStep{to, to - start, middleTemp, slope * (to - start)});
        start = to;
    }
}

// Damage sub-steps from t0 to t1 (s), the temperature starting at T0 (K)
// with `slope` (K/s): none longer than `longest` (s) or changing the
// temperature by more than dTemp0; `peak`: halved towards t1.
void plan_piece(double t0, double t1, double T0, double slope, double dTemp0, double longest, double duration,
                bool peak)
{
    const double dtSeg = t1 - t0, dTSeg = slope * dtSeg;
    const int m = std::max({1, static_cast<int>(std::ceil(std::fabs(dTSeg) / dTemp0)),
                            static_cast<int>(std::ceil(dtSeg / longest))});
    double dTemp = dTSeg / m, dt = dtSeg / m;
    for (int j = 1; j <= m; j++) {
        if (j == m && peak) {
            halve_last_damage_step(t0 + (m - 1) * dt, t1, T0, t0, slope);
            break;
        }
        double time = t0 + j * dt;
        if (time > duration || time > t1) {
            time -= dt;
            dt = (time + dt > duration ? duration : t1) - time;
            dTemp = slope * dt;
            time += dt;
        }
        damageSteps.push_back(DamageStep{time, dt, T0 + (j - 0.5) * dTemp, dTemp});
    }
}

// The damage history is read through a natural cubic spline of ln Q, whose
// slope is continuous at every stored sub-step: a long sub-step next to a
// short one takes on the short one's slope over all its length. A hold of
// 200 Myr at 98 C, in sub-steps of 1.75 Myr, cooled 10 ka ago in sub-steps
// of 71 years: a cohort that died at the first of these lowered the damage
// by 0.01 %, the spline swung 85 % high over the hold's last Myr, and the
// age came out 13 % old. Graded so that no sub-step is more than
// kStepGrowth times as long as a neighbour, a long sub-step passes on at
// most a few times its neighbour's change.
constexpr double kStepGrowth = 2.0;

// The part from `from` to `to` (s) of a damage sub-step, on its straight
// line of temperature.
DamageStep part_of_step(const DamageStep& whole, double from, double to)
{
    const double middle = whole.end - 0.5 * whole.dt;
    const double slope = whole.dTemp / whole.dt;
    return DamageStep{to, to - from, whole.temp + slope * (0.5 * (from + to) - middle), slope * (to - from)};
}

// Lengths, from the neighbour outwards, of parts of a sub-step of length
// dt next to one of length `neighbour`, each at most kStepGrowth times the
// one before it.
std::vector<double> graded_lengths(double dt, double neighbour)
{
    std::vector<double> parts;
    double rest = dt, last = neighbour;
    while (rest > (kStepGrowth + 1.0) * last) {
        last *= kStepGrowth;
        parts.push_back(last);
        rest -= last;
    }
    if (rest > kStepGrowth * last) {
        parts.push_back(0.5 * rest);
        parts.push_back(0.5 * rest);
    } else {
        parts.push_back(rest);
    }
    return parts;
}

// Splits `steps` (in order of time when `forward`, else reversed) where a
// sub-step is more than kStepGrowth times as long as the one before it.
std::vector<DamageStep> graded_steps(const std::vector<DamageStep>& steps, bool forward)
{
    std::vector<DamageStep> out;
    out.reserve(steps.size());
    for (const DamageStep& step : steps) {
        const double before = out.empty() ? 0.0 : out.back().dt;
        if (!(before > 0.0) || !(step.dt > kStepGrowth * before)) {
            out.push_back(step);
            continue;
        }
        // Forward the parts run from the sub-step's start, else back from its end.
        double at = forward ? step.end - step.dt : step.end;
        for (double length : graded_lengths(step.dt, before)) {
            const double next = forward ? at + length : at - length;
            out.push_back(forward ? part_of_step(step, at, next) : part_of_step(step, next, at));
            at = next;
        }
        // The last part ends exactly where the sub-step does.
        const double last = out.back().end, first = last - out.back().dt;
        out.back() = forward ? part_of_step(step, first, step.end) : part_of_step(step, step.end - step.dt, last);
    }
    return out;
}

void grade_damage_steps()
{
    std::vector<DamageStep> steps = graded_steps(damageSteps, true);
    std::reverse(steps.begin(), steps.end());
    steps = graded_steps(steps, false);
    std::reverse(steps.begin(), steps.end());
    damageSteps.swap(steps);
}

void plan_damage_steps(const HeDamageCall* c, const double* ti, const double* tem, int nt)
{
    damageSteps.clear();
    const double duration = ti[nt];
    const int refine = static_cast<int>(StepRefinementFactor());
    const double lawStep = c->code == 3 ? kZirconDamageTempStep : kDamageTempStep;
    const double dTemp0 = ((Arbel && c->constantD) ? 0.25 : lawStep) / refine;
    const double longestStep = duration / (kDamageStepsPerHistory * refine);
    for (int i = 0; i < nt; i++) {
        const double slope = (tem[i + 1] - tem[i]) / (ti[i + 1] - ti[i]);
        const SegmentSpans spans = lifetime_spans(ti, tem, i, nt);
        const bool peak = tem[i + 1] > tem[i] && (i + 1 == nt || tem[i + 2] < tem[i + 1]);
        // The segment in pieces of one span rule each: before, within and
        // after its fine stretch.
        const double cuts[4] = {ti[i], std::clamp(spans.fineFrom, ti[i], ti[i + 1]),
                                std::clamp(spans.fineTo, ti[i], ti[i + 1]), ti[i + 1]};
        for (int k = 0; k < 3; k++) {
            if (!(cuts[k + 1] > cuts[k])) continue;
            const double lifeStep = spans.at(cuts[k]) / refine;
            plan_piece(cuts[k], cuts[k + 1], tem[i] + slope * (cuts[k] - ti[i]), slope, dTemp0,
                       std::min(longestStep, lifeStep), duration, peak && cuts[k + 1] == ti[i + 1]);
        }
    }
    grade_damage_steps();
}

// Moves each cohort start to the nearest end of a damage sub-step, so that
// a cohort spans whole sub-steps: a start within a sub-step leaves that
// sub-step's damage to be formed from two cohorts, one of them aged over part
// of its span, and the ages jump about as the boundaries slide past the
// sub-steps (by 0.5 % on a late reheating of a prism).
void snap_cohorts_to_steps(double duration)
{
    size_t k = 0, kept = 1;
    for (size_t i = 1; i < cohortStarts.size(); i++) {
        const double t = cohortStarts[i];
        while (k + 1 < damageSteps.size() && damageSteps[k + 1].end <= t) k++;
        double snapped = damageSteps[k].end;
        if (k + 1 < damageSteps.size() && damageSteps[k + 1].end - t < t - snapped) snapped = damageSteps[k + 1].end;
        if (snapped > cohortStarts[kept - 1] && snapped < duration) cohortStarts[kept++] = snapped;
    }
    cohortStarts.resize(kept);
}

// Cohorts of the planned damage sub-steps, none started.
void start_cohorts(const HeDamageCall* c, const double* ti, const double* tem, int nt, double duration)
{
    place_cohorts(ti, tem, nt);
    snap_cohorts_to_steps(duration);
    size_cohorts(static_cast<int>(cohortStarts.size()), !c->constantD);
    for (int h = 1; h <= cohorts; h++) {
        track_age[h] = cohortStarts[h - 1];
        FTflag[h] = 0;
        noDensity[h] = false;
        doseFinal[h] = false;
        lengths[h] = 0.0;
        AlphaDamage[h] = 0.0;
    }
    track_age[cohorts + 1] = duration;
    steadyCohorts = 0;
    firstCountingCohort = 1;
}

void build_history(const HeDamageCall* c, double duration)
{
    clear_history();
    EDD_This = 0.0;
    for (const DamageStep& step : damageSteps) {
        double willettQ = 0.0;
        CohortStep cohorts;
        if (Arbel)
            willettQ = willett_step(step.dt, step.temp);
        else
            cohorts = update_cohorts(c, step.end, step.dt, step.temp, step.dTemp);
        store_damage(c, step.end, cohorts, duration, willettQ);
    }
}

void fit_history_spline()
{
    if (splineCurrent && splineArbel == Arbel) return;
    splineCurrent = true;
    splineArbel = Arbel;
    grow_rows(rdtime_max + 2, splX, splY, splY2);
    for (int i = 1; i <= rdtime_max; i++) {
        splX[i] = timeRDInterp[i];
        double q = HeRaddam[i];
        if (!Arbel && q < kDamageFloor) q = kDamageFloor;
        splY[i] = std::log(q);
    }
    spline(splX.data(), splY.data(), rdtime_max, 1e30, 1e30, splY2.data());
}

double zircon_diffusivity(double dam, double temp, double rmax)
{
    const double fa = 1.0 - std::exp(-kZrBa * dam);
    if (fa <= 1e-30) return 1e-12;
    const double rho = rmax * 1e6;  // radius in microns
    const double DI = 1.0 - std::exp(-kZrBa * dam * kZrInterconnect);
    const double lint = 4.2 / (fa * kZrSV) - 2.5;
    const double tort = (kZrLintLattice / lint) * (kZrLintLattice / lint);
    const double Dtort = (kZrD0Lattice / tort) * std::exp(-kZrEl / (kZrR * temp));
    const double DtortA2 = Dtort / ((1.0 - DI) * (1.0 - DI) * rho * rho * 1e-8);
    const double DN17 = kZrD0N17 * std::exp(-kZrEaN17 / (kZrR * temp));
    const double DN17A2 = DN17 / (rho * rho * DI * DI * 1e-8);
    const double DA2 = 1.0 / ((1.0 - DI) / DtortA2 + DI / DN17A2);
    return DA2 * rho * rho * 1e-12;
}

// The temperature terms of the damage laws: the undamaged lattice's
// diffusivity Do exp(-Ea/RT) and the trapping factor exp(Erad/RT). The
// grains of a sample follow the same history and so ask for the same
// temperatures in the same order: the terms of the last grain's calls are
// kept in call order and taken again where temperature and constants match.
struct ArrheniusTerms {
    double temp, Do, Ea, Erad;
    double lattice, trapping;
};
constexpr size_t kKeptArrheniusCalls = 1 << 16;  // calls of a grain past these are not kept
std::vector<ArrheniusTerms> arrheniusByCall;
size_t arrheniusCall = 0;
ArrheniusTerms unkeptArrhenius;

const ArrheniusTerms& arrhenius_terms(double temp)
{
    if (arrheniusCall == arrheniusByCall.size() && arrheniusCall < kKeptArrheniusCalls)
        arrheniusByCall.push_back(ArrheniusTerms{-1.0, 0, 0, 0, 0, 0});
    ArrheniusTerms& t = arrheniusCall < arrheniusByCall.size() ? arrheniusByCall[arrheniusCall] : unkeptArrhenius;
    arrheniusCall++;
    if (t.temp == temp && t.Do == modelDo && t.Ea == modelEa && t.Erad == modelErad) return t;
    t = ArrheniusTerms{temp, modelDo, modelEa, modelErad, modelDo * std::exp(-modelEa / (kGas * temp)),
                       std::exp(modelErad / (kGas * temp))};
    return t;
}

// The stored damage of a grain that reuses its sample's history, scaled to
// its own eU.
double damage_scale(const HeDamageCall* c)
{
    double feU;
    if (c->constantD)
        feU = c->reuse ? c->eU / eUref : 1.0;
    else
        feU = c->reuse ? eUFD[0] / eUrefFD[0] : 1.0;
    return feU * c->eUFactor;
}

// The apatite laws: the lattice's diffusivity slowed by trapping at the damage.
double apatite_diffusivity(int code, double damage, double lattice, double trapping)
{
    return code == 2 ? lattice / (damage * (kOmega * damage * damage + kPsi) * trapping + 1.0)
                     : lattice / (damage * trapping + 1.0);
}

// Where a grain's damage slows its He and the tracks that make it die
// within a short time, the damage is that of the tracks of that time alone:
// cohorts and damage sub-steps that span much of it misjudge it. A slow
// burial of a grain of high eU to 102 C (400 Ma, 600 ppm) kept its damage in
// cohorts of 4 Myr, where a fresh track dies within about 1 Myr: the damage
// at the present was 4 % low, and the age 8 % off. Where the tracks of one
// lifetime (at the sample's highest eU, as every grain of the sample may
// take this history) slow the lattice's diffusion by at least
// kDamageCountsFrom, no cohort and no damage sub-step spans more than
// 1/kSpansPerLifetime of the lifetime, on each segment of the history at
// its hotter end. (Taken at the hottest temperature ahead, the rule also
// refined the long cold past of a late reheating, at three times the cost,
// for changes below 0.01 %.)
constexpr double kDamageCountsFrom = 1e-3;
constexpr double kSpansPerLifetime = 8.0;

// The tracks of the last lifetimes before a segment's hotter end outlive it
// where the history cools afterwards, and their damage slows the He far
// more at the colder temperatures that follow (trapping grows as the
// temperature falls). Where their damage counts only there, the spans are
// bounded over the last kKeptLifetimes lifetimes before the hotter end
// alone (or the first after it, on a cooling). A grain of 64 ppm eU held at
// 105-116 C for 46 Myr and then cooled had the damage of the hold's end
// formed in cohorts of over 2 Myr, where a fresh track lives 1.4 Myr: the
// cohorts that straddled the lifetime kept too few of their tracks, and the
// age was 0.3 % off.
constexpr double kKeptLifetimes = 2.0;

// Seconds a fresh track takes at temp (K) to reach the density law's dead
// length: the law value grows linearly with ln(time).
double track_lifetime(double temp)
{
    const FanningDamageStep s = FanningDamageStepAt(0.0, std::log(temp), lifetimeRule.code);
    return std::exp(s.c2 + (lifetimeRule.pDead - s.c0) / s.valuePerLnTime);
}

SegmentSpans lifetime_spans(const double* ti, const double* tem, int i, int nt)
{
    SegmentSpans spans;
    const TrackLifetimeRule& r = lifetimeRule;
    const bool hotterYounger = tem[i + 1] >= tem[i];
    const double hotter = hotterYounger ? tem[i + 1] : tem[i];
    if (!r.active || !(hotter > 0.0)) return spans;
    const double life = track_lifetime(hotter);
    if (!(life > 0.0) || !std::isfinite(life)) return spans;
    const double damage = damage_of_sum(r.code, r.doseRate * life, r.duration);
    spans.fine = std::max(life / kSpansPerLifetime, ti[nt] / kMostLifetimeSteps);
    // A stretch that starts with the segment takes in the span begun before
    // it, and one that ends with it the span begun at its end.
    if (slowing_of(r.code, damage, hotter) >= kDamageCountsFrom) {
        spans.fineFrom = -HUGE_VAL;
        spans.fineTo = HUGE_VAL;
    } else if (slowing_of(r.code, damage, coldestAhead[i + 1]) >= kDamageCountsFrom) {
        spans.fineFrom = hotterYounger ? ti[i + 1] - kKeptLifetimes * life : -HUGE_VAL;
        spans.fineTo = hotterYounger ? HUGE_VAL : ti[i] + kKeptLifetimes * life;
    }
    return spans;
}

double slowing_of(int code, double damage, double temp)
{
    const double lattice = modelDo * std::exp(-modelEa / (kGas * temp));
    const double trapping = std::exp(modelErad / (kGas * temp));
    return lattice / apatite_diffusivity(code, damage, lattice, trapping) - 1.0;
}

// The sample's highest eU over that of the grain in hand.
double richest_grain_share(const HeDamageCall* c)
{
    double most = c->eU;
    for (int a = 0; a < MNHe[c->s] && a < MAXHE; a++)
        most = std::max(most, static_cast<double>(MHe_obs[a][1][c->s]) + 0.235 * MHe_obs[a][2][c->s]);
    return c->eU > 0.0 ? most / c->eU : 1.0;
}

void set_lifetime_rule(const HeDamageCall* c, const DensityTable* table, double duration)
{
    TrackLifetimeRule& r = lifetimeRule;
    r.active = table != nullptr && !Arbel && duration > 0.0;
    if (!r.active) return;
    r.code = c->code;
    r.pDead = table->pDead;
    r.duration = duration;
    const double dose = c->constantD ? get_hprod(0.0, duration) : get_hprodFD(0.0, duration, 0);
    r.doseRate = dose / duration * richest_grain_share(c);
}

}  // namespace

int he_damage_setup(HeDamageCall* c, double U2380, double U2350, double T2320)
{
    if (c->code > 3 || Arbel) c->reuse = 0;
    // The grain's own variation only: another analysis's value means
    // nothing here (an Eb in J/mol would scale the damage a hundredfold).
    c->eUFactor = HeVariesEU(c->s, c->a) ? 1.0 + 0.01 * MHeVaryeU_P[c->s][c->a] : 1.0;
    modelEa = c->Ea;
    modelDo = c->Do;
    if (c->code >= 4 && c->code <= 6) {
        const int a = c->a, s = c->s;
        modelCc = MG2015c[a][s] / secmy;
        modelErad = HeVariesEb(s, a) ? MHeVaryeU_P[s][a] : MG2015Eb[a][s];
        c0G = MG2015coeffs[0][a][s];
        c1G = MG2015coeffs[1][a][s];
        c2G = MG2015coeffs[2][a][s];
        if (c->code == 5) {
            c->rmr0 = c0G;
            c->kappa = 1.04 - c->rmr0;
        }
    }
    if (c->reuse == 0) {
        RadDamPrevious = c->code;
    } else if (RadDamPrevious != c->code) {
        c->reuse = 0;
        RadDamPrevious = c->code;
    }
    if (c->code > 0 && c->reuse == 0) {
        const int a = c->a, s = c->s;
        eUref = MHe_obs[a][1][s] + 0.235 * MHe_obs[a][2][s];
        eUref *= c->eUFactor;
        if (eUref < 0.1) eUref = 0.1;
    }
    if (!c->constantD) {
        for (int k = 0; k <= Nn; k++) {
            eUFD[k] = U2380 + U2350 + 0.235 * T2320;
            if (c->reuse == 0) eUrefFD[k] = eUFD[k];
        }
    }
    return c->reuse;
}

void he_damage_prepare(HeDamageCall* c, const double* ti, const double* tem, int nt)
{
    if (c->constantD) {
        get_atoms();
    } else {
        for (int k = 0; k <= Nn; k++) get_atomsFD(k);
    }
    if (Arbel) {
        EDD_Total = EDD_Previous = EDD_This = ArbelEaDo(0.0, 0);
        U238A = c->constantD ? atomsU238 : atomsU238FD[0];
        U235A = c->constantD ? atomsU235 : atomsU235FD[0];
        T232A = c->constantD ? atomsTh232 : atomsTh232FD[0];
        SmA = c->constantD ? atomsSm : atomsSmFD[0];
    }
    switch (c->code) {
    case 1:
        modelEa = kEaa;
        modelDo = kD0;
        modelErad = kEb;
        modelCc = kCc;
        break;
    case 2:
        modelEa = kEL;
        modelDo = kD0L;
        modelErad = kEtrap;
        break;
    default:
        break;  // 3 uses its own law; 4..6 were loaded at set-up
    }
    const double duration = ti[nt];
    historyTime = ti;
    historyTemp = tem;
    historyLast = nt;
    cohortDensityTable = density_table(c);
    set_lifetime_rule(c, cohortDensityTable, duration);
    find_coldest_ahead(tem, nt);
    plan_damage_steps(c, ti, tem, nt);
    start_cohorts(c, ti, tem, nt, duration);
    arrheniusCall = 0;
    if (c->reuse == 0 || rdtime_max < 1) build_history(c, duration);
    fit_history_spline();
}

double he_damage_diffusivity(const HeDamageCall* c, double time, double temp)
{
    // Held to the stored history: a cubic carried past its ends could stray
    // anywhere, while the damage outside them is that of the nearest end.
    if (rdtime_max >= 1) {
        if (time < splX[1]) time = splX[1];
        if (time > splX[rdtime_max]) time = splX[rdtime_max];
    }
    const double lnQ = splint_near(splX.data(), splY.data(), splY2.data(), rdtime_max, time, &splPiece);
    const double Qi = std::exp(lnQ);
    double D;
    if (Arbel) {
        D = Qi * c->rmax * c->rmax;
    } else {
        const double scaled = Qi * damage_scale(c);
        if (c->code == 3) {
            D = zircon_diffusivity(Qi <= 2e-10 ? 0.0 : scaled, temp, c->rmax);
        } else {
            const ArrheniusTerms& t = arrhenius_terms(temp);
            D = apatite_diffusivity(c->code, scaled, t.lattice, t.trapping);
        }
    }
    if (!c->constantD && Dmean_FD)
        for (int k = 0; k <= Nn; k++) Dmean_FD[k] = D;
    return D;
}

// Where trapping dominates, D falls as exp(-(E_lattice + E_trap)/RT); the
// zircon law is steepest when its tortuous lattice path dominates; the
// Willett step traps with the RDAAM law.
double he_damage_steepest_energy(const HeDamageCall* c)
{
    double E = c->Ea;
    if (Arbel)
        E = std::max(E, kEL + kEtrap);
    else if (c->code == 3)
        E = std::max(E, 1000.0 * kZrEl);
    else if (c->code > 0)
        E = std::max(E, modelEa + modelErad);
    return E;
}

// The apatite laws slow as the damage grows: at a temperature their fastest
// diffusion within a span of time comes with the span's least damage. The
// least is taken over the stored sub-steps from the one before the span to
// the one after, halved for the spline's swing between them.
double he_damage_diffusivity_ceiling(const HeDamageCall* c, double from, double to, double temp)
{
    if (Arbel || c->code == 3 || rdtime_max < 1) return 0.0;
    const double* first = splX.data() + 1;
    const double* last = first + rdtime_max;
    const double* at = std::lower_bound(first, last, from);
    size_t i = at == first ? 1 : static_cast<size_t>(at - splX.data()) - 1;
    double leastLnQ = splY[i];
    for (; i < static_cast<size_t>(rdtime_max) && splX[i] < to; i++) leastLnQ = std::min(leastLnQ, splY[i + 1]);
    const double scaled = 0.5 * std::exp(leastLnQ) * damage_scale(c);
    const double lattice = modelDo * std::exp(-modelEa / (kGas * temp));
    return apatite_diffusivity(c->code, scaled, lattice, std::exp(modelErad / (kGas * temp)));
}

// Zircon's damage anneals far above its He partial retention zone, and its
// ages meet finer steps without this bound.
double he_damage_log_change(const HeDamageCall* c, double from, double to, double temp)
{
    if (Arbel || c->code == 3 || rdtime_max < 2) return 0.0;
    const double scale = damage_scale(c);
    const double lattice = modelDo * std::exp(-modelEa / (kGas * temp));
    const double trapping = std::exp(modelErad / (kGas * temp));
    auto lnD = [&](size_t i) {
        return std::log(apatite_diffusivity(c->code, std::exp(splY[i]) * scale, lattice, trapping));
    };
    // From the stored sub-step before `from` to the one after `to`.
    const double* first = splX.data() + 1;
    const double* at = std::lower_bound(first, first + rdtime_max, from);
    size_t i = at == first ? 1 : static_cast<size_t>(at - splX.data()) - 1;
    double change = 0.0, last = lnD(i);
    for (; i < static_cast<size_t>(rdtime_max) && splX[i] < to; i++) {
        const double next = lnD(i + 1);
        change += std::fabs(next - last);
        last = next;
    }
    return change;
}

int he_damage_steps()
{
    return rdtime_max;
}

double he_damage_value(int i)
{
    return (i >= 1 && i <= rdtime_max) ? HeRaddam[i] : 0.0;
}

double he_damage_time(int i)
{
    return (i >= 1 && i <= rdtime_max) ? timeRDInterp[i] : 0.0;
}

bool he_damage_wide_cohorts(bool wide)
{
#if defined(DAMAGE_AVX2_COHORTS)
    wideCohorts = wide && __builtin_cpu_supports("avx2");
    return wideCohorts;
#else
    (void)wide;
    return false;
#endif
}

void he_damage_release()
{
    std::vector<double>(1, 0.0).swap(HeRaddam);
    std::vector<double>(1, 0.0).swap(timeRDInterp);
    std::vector<double>().swap(splX);
    std::vector<double>().swap(splY);
    std::vector<double>().swap(splY2);
    std::vector<ArrheniusTerms>().swap(arrheniusByCall);
    arrheniusCall = 0;
    rdtime = rdtime_max = 0;
    RadDamPrevious = -1;
    splineCurrent = false;
}
