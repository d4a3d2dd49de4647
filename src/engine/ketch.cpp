// Fission-track annealing of one thermal history.
//
// Every model here is a law g(r) = h(t, T) of the reduced length r: fanning,
// g = c0 + c1 (ln t - c2) / (f(T) - c3), or parallel, g = c0 + c1 (ln t -
// c2 f(T)), with f(T) = ln(1/T) (curvilinear) or 1/T (Arrhenius) and a
// model-specific transform g(r). Because g depends on r alone, a track
// cohort carries g from one step to the next: the equivalent time at the new
// temperature is read straight from g, and r is needed only at the end.
//
// The history is cut into steps following Ketcham, Donelick & Donelick
// (2000): at most 8 deg C per step, at most 3.5 deg C within 10 deg C of the
// total-annealing temperature, and at least 100 base steps; near the present
// at most a tenth of the age, a 25th where an apatite is hot enough to anneal
// fast and its front of total annealing may lie. The tracks born at each
// step boundary are annealed to the present; a step's tracks are counted at
// its boundary lengths (their eq. 9, here by Simpson's rule), in parts where
// those differ much.
#include "ketch.h"
#include "out_of_memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "forward_resolution.h"
#include "numerics.h"
#include "track_kernels.h"
#include "units.h"

namespace {

constexpr double kLnSecondsPerHour = 8.188689492788110;  // ln 3600

struct AnnealLaw {
    int transform;
    double alpha, beta;
    double c0, c1, c2, c3;
    int arrhenius;      // 1: f(T) = 1/T, 0: f(T) = ln(1/T)
    int parallel;       // 1: g = c0 + c1 (ln t - c2 f(T)); c3 unused
    double lnTimeUnit;  // ln of the seconds in the law's time unit
};

// Ketcham, Donelick & Carlson (1999), fanning curvilinear simultaneous fit of
// the most resistant apatite (B2), c-axis projected lengths; Ketcham,
// Donelick & Donelick (2000) eq. 1. t in s.
constexpr AnnealLaw kKetcham1999 = {TRANSFORM_BOXCOX, -0.12327, -11.988, -19.844, 0.38951,
                                    -51.253, -7.6423, 0, 0, 0.0};
// Ketcham et al. (2007a), fanning curvilinear (their simplified Box-Cox form,
// Table 5c), c-axis projected lengths. t in s.
constexpr AnnealLaw kKetcham2007 = {TRANSFORM_INV_POWER, 0.04672, 0.0, 0.39528, 0.01073,
                                    -65.12969, -7.91715, 0, 0, 0.0};
// Laslett et al. (1987), Durango, fanning Arrhenius, unprojected mean lengths. t in s.
constexpr AnnealLaw kLaslett1987 = {TRANSFORM_BOXCOX, 0.35, 2.7, -4.87, 0.000168, -28.12, 0.0,
                                    1, 0, 0.0};
// Guenthner et al. (2013), zircon fanning curvilinear re-fit of the Yamada et
// al. (2007) data (same form as Ketcham et al. 2007a; C0 = 6.24534 as
// Guenthner provided it). Stands for the long-term zircon model, whose own
// fit is not available. t in s.
constexpr AnnealLaw kGuenthner2013 = {TRANSFORM_NEG_INV_POWER, -0.057206897, 0.0, -6.24534,
                                      0.11977, -314.93688, -14.2868, 0, 0, 0.0};
// Tagami et al. (1998), alpha-damaged zircon: ln(1 - r) = a + b T ln t + c T,
// the fanning Arrhenius form with C0 = a, C1 = b, C2 = -c/b, C3 = 0. The time
// unit is not stated with the constants; hours, the unit of the laboratory
// data they were fitted to, give plausible laboratory annealing where seconds
// erase every track.
constexpr AnnealLaw kTagami1998 = {TRANSFORM_LOG, 0.0, 0.0, -10.77, 2.599e-4, -1.026e-2 / 2.599e-4,
                                   0.0, 1, 0, kLnSecondsPerHour};
// Yamada, Murakami & Tagami (2007), parallel curvilinear:
// ln(-ln r) = c0 + c1 (ln t - b ln(1/T)), t in hours.
constexpr AnnealLaw kYamada2007PC = {TRANSFORM_LOGLOG, 0.0, 0.0, -63.37, 0.212, 43.00, 0.0,
                                     0, 1, kLnSecondsPerHour};

// Zircon initial lengths (um): Yamada et al. (2007) parallel curvilinear
// mu_max for the short-term model; the other two are the customary values
// of the sample settings.
constexpr double kL0Tagami = 11.35;
constexpr double kL0YamadaLong = 11.63;
constexpr double kL0YamadaShort = 11.17;
constexpr double kL0Apatite = 16.3;

// Reduced lengths below which a cohort holds no countable tracks: c-axis
// projected 0.55 (Ketcham's code; the density law's quadratic would reach 0
// at 0.527), Laslett mean length 0.4095 (end of the density table), zircon
// 0.36 (the total-annealing length of Guenthner et al. 2013).
constexpr double kApatiteProjectedDead = 0.55;
constexpr double kLaslettDead = 0.4095;
constexpr double kZirconDead = 0.36;

// Time stepping, Ketcham, Donelick & Donelick (2000) eq. 5 and text.
constexpr double kMaxStepDT = 8.0;        // deg C per step
constexpr double kMaxStepDTNearTA = 3.5;  // within kTABand of the total-annealing temperature
constexpr double kTABand = 10.0;
constexpr double kBaseSteps = 100.0;
// Near the present a step lasts at most this fraction of its age (finer
// than the rules above where they would leave a young annealing front
// inside one step), down to ages of kYoungestFraction of the history; for
// an apatite down to kYoungestMa (kHotYoungestMa above kHotTempC) if that
// is older: tracks younger than that are a few per cent of an age of
// interest, and finer steps there would only cost. A hot apatite's
// youngest tracks still shorten fast, which its mean length shows.
constexpr double kMaxAgeFraction = 0.1;
constexpr double kYoungestFraction = 1e-4;
constexpr double kYoungestMa = 0.1;
constexpr double kHotYoungestMa = 0.05;
// A young apatite age is set by where its oldest surviving tracks were
// born, on a late cooling from or just before a late peak of temperatures
// that anneal tracks within the age, and the steps around that point decide
// it: at a tenth of the age, ages of 0.5-25 Ma missed their converged value
// by up to 0.4 %. Where the apatite is above kHotTempC and that front of
// total annealing may lie (see frontEdges) a step lasts at most a 25th of
// its age (with the steps counted by Simpson's rule in parts where their
// lengths change much, a 20th left 0.13 % on a spike to 140 C); elsewhere it
// keeps the tenth, and where every track survives a hot step changes by at
// most kAliveMaxDT (on a late peak its young tracks anneal fast).
constexpr double kHotAgeFraction = 0.04;
constexpr double kAliveMaxDT = 3.0;
constexpr double kHotTempC = 70.0;
constexpr double kMinCoolingRate = 0.01;  // K/Myr: a slower segment counts as this slow

// Total uranium-238 decay constant (1/Ma) of the cohort weights.
constexpr double kLambda238 = 1.55125e-4;

bool isKetchamModel(int model) {
    return model == ANNEAL_KETCHAM1999 || model == ANNEAL_KETCHAM2007;
}
bool isLaslettModel(int model) {
    return model == ANNEAL_LASLETT_DURANGO || model == ANNEAL_LASLETT1987;
}

const AnnealLaw* lawOf(int model) {
    switch (model) {
        case ANNEAL_LASLETT_DURANGO:
        case ANNEAL_LASLETT1987: return &kLaslett1987;
        case ANNEAL_KETCHAM1999: return &kKetcham1999;
        case ANNEAL_KETCHAM2007: return &kKetcham2007;
        case ANNEAL_TAGAMI1998: return &kTagami1998;
        case ANNEAL_YAMADA_LONG: return &kGuenthner2013;
        case ANNEAL_YAMADA_SHORT: return &kYamada2007PC;
        default: return nullptr;
    }
}

// The law's temperature term of a step: f(T) - c3 for a fanning law, f(T)
// for a parallel one.
double temperatureTerm(const AnnealLaw& law, double tempK) {
    const double f = law.arrhenius ? 1.0 / tempK : -std::log(tempK);
    return law.parallel ? f : f - law.c3;
}

double lawG(const AnnealLaw& law, double lnSeconds, double tempTerm) {
    const double lnTime = lnSeconds - law.lnTimeUnit;
    if (law.parallel) return law.c0 + law.c1 * (lnTime - law.c2 * tempTerm);
    return law.c0 + law.c1 * (lnTime - law.c2) / tempTerm;
}

double gToReducedLength(const AnnealLaw& law, double g) {
    return CohortReducedLength({law.transform, law.alpha, law.beta, false, 0.0, 1.0}, g);
}

double reducedLengthToG(const AnnealLaw& law, double r) {
    switch (law.transform) {
        case TRANSFORM_BOXCOX:
            return (std::pow((1.0 - std::pow(r, law.beta)) / law.beta, law.alpha) - 1.0) / law.alpha;
        case TRANSFORM_INV_POWER: return std::pow(1.0 / r - 1.0, law.alpha);
        case TRANSFORM_NEG_INV_POWER: return -std::pow(1.0 / r - 1.0, law.alpha);
        case TRANSFORM_LOGLOG: return std::log(-std::log(r));
        default: return std::log(1.0 - r);
    }
}

double clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// ---- Kinetic parameters -------------------------------------------------------
// Cl wt % to apfu, Carlson, Donelick & Ketcham (1999) as Ketcham's code has it.
double clWtToApfu(double wt) { return 0.2978 * wt; }

// Dpar etched in 5.0 M HNO3 (Barbarand et al. 2003) to its 5.5 M equivalent
// (Carlson et al. 1999), Ketcham et al. (2007a).
double dparAt55Molar(double dpar, int etchant) { return etchant != 0 ? 0.9231 * dpar + 0.2515 : dpar; }

// Ketcham, Donelick & Donelick (2000) eq. 4a. Dpar is held to 1.75 um, the
// most resistant calibrated value (rmr0 0.840227), so that rmr0 is continuous
// there; the relation reaches 0 at 4.58 um.
double rmr0Ketcham1999Dpar(double dpar) {
    if (dpar < 1.75) dpar = 1.75;
    return 1.0 - std::exp(0.647 * (dpar - 1.75) - 1.834);
}

// Ketcham, Donelick & Donelick (2000) eq. 4b; 0 for |Cl - 1| <= 0.13 apfu,
// where the relation turns negative.
double rmr0Ketcham1999Cl(double apfu) {
    const double d = std::fabs(apfu - 1.0);
    if (d <= 0.13) return 0.0;
    return 1.0 - std::exp(2.107 * (1.0 - d) - 1.834);
}

// OH apfu, Carlson, Donelick & Ketcham (1999) as Ketcham's code has it; also
// used with the 2007 model, for which no OH relation was published.
double rmr0FromOH(double apfu) {
    return 0.84 * (1.0 - std::pow(1.0 - std::fabs(apfu - 1.0), 4.5));
}

// Ketcham et al. (2007a) Fig. 6b, 5.5 M Dpar. The relation equals 0.84 at
// 1.60 um and is held there below, so that rmr0 is continuous.
double rmr0Ketcham2007Dpar(double dpar) {
    if (dpar >= 4.58) return 0.0;
    if (dpar <= 1.60) return 0.84;
    return 0.84 * std::pow((4.58 - dpar) / 2.98, 0.21);
}

// Ketcham et al. (2007a) Fig. 6a; 0 for |Cl - 1| <= 0.13 apfu.
double rmr0Ketcham2007Cl(double apfu) {
    const double d = std::fabs(apfu - 1.0);
    if (d <= 0.13) return 0.0;
    return 0.83 * std::pow((d - 0.13) / 0.87, 0.23);
}

double rmr0FromCl(int model, double apfu) {
    return model == ANNEAL_KETCHAM1999 ? rmr0Ketcham1999Cl(apfu) : rmr0Ketcham2007Cl(apfu);
}

double rmr0FromDpar(int model, double dpar) {
    return model == ANNEAL_KETCHAM1999 ? rmr0Ketcham1999Dpar(dpar) : rmr0Ketcham2007Dpar(dpar);
}

// 5.5 M Dpar that the model's relation maps to the given rmr0.
double dparForRmr0(int model, double rmr0) {
    if (model == ANNEAL_KETCHAM1999) return 1.75 + (std::log(1.0 - rmr0) + 1.834) / 0.647;
    return 4.58 - 2.98 * std::pow(rmr0 / 0.84, 1.0 / 0.21);
}

// ---- Initial lengths (um) ---------------------------------------------------------
struct LengthRelation {
    double projected0, projectedSlope, mean0, meanSlope;
};
double lengthFrom(const LengthRelation& rel, int projected, double x) {
    return projected == 1 ? rel.projected0 + rel.projectedSlope * x : rel.mean0 + rel.meanSlope * x;
}
// Carlson, Donelick & Ketcham (1999) eqs. 1 and 2: 5.5 M Dpar.
constexpr LengthRelation kL0Dpar55 = {16.10, 0.205, 15.63, 0.283};
// Ketcham et al. (2007) as HeFTy uses it: 5.0 M Dpar (the unprojected
// relation reproduces HeFTy's 15.82 um at 1.65 um).
constexpr LengthRelation kL0Dpar50 = {15.582, 0.287, 15.391, 0.258};
// Carlson, Donelick & Ketcham (1999): Cl apfu, OH apfu, Cl wt %.
constexpr LengthRelation kL0ClApfu = {16.49, 0.407, 16.18, 0.544};
constexpr LengthRelation kL0OHApfu = {16.57, 0.0, 16.18, 0.0};
constexpr LengthRelation kL0ClWt = {16.495, 0.17317, 16.288, 0.13824};

double initialLengthFromKinetics(int model, int kinparType, double value, int projected, int etchant) {
    switch (kinparType) {
        case KIN_DPAR: return lengthFrom(etchant != 0 ? kL0Dpar50 : kL0Dpar55, projected, value);
        case KIN_CL_APFU:
        case KIN_ECL: return lengthFrom(kL0ClApfu, projected, value);
        case KIN_OH_APFU: return lengthFrom(kL0OHApfu, projected, value);
        case KIN_CL_WT: return lengthFrom(kL0ClWt, projected, value);
        default: {
            const double rmr0 = KetchamRmr0(model, kinparType, value, etchant);
            return lengthFrom(kL0Dpar55, projected, dparForRmr0(model, rmr0));
        }
    }
}

// ---- Length to density ------------------------------------------------------------
// Laslett-model tables of Ketcham's code: at the unprojected reduced lengths
// kLaslettRm, the reduced density and the c-axis projected reduced length.
constexpr int kLaslettTable = 18;
constexpr double kLaslettRm[kLaslettTable] = {1.0, 0.95881, 0.917508, 0.876082, 0.834515, 0.792789,
                                              0.750883, 0.708769, 0.666416, 0.644024, 0.592261,
                                              0.543816, 0.499281, 0.460204, 0.428183, 0.403557,
                                              0.385398, 0.0};
constexpr double kLaslettDensity[kLaslettTable] = {1.0, 0.956529, 0.912921, 0.869161, 0.82523,
                                                   0.781104, 0.736758, 0.692159, 0.647269, 0.541049,
                                                   0.442989, 0.358767, 0.286844, 0.225362, 0.172461,
                                                   0.126281, 0.085095, 0.0};
constexpr double kLaslettRc[kLaslettTable] = {1.0, 0.970588, 0.941176, 0.911765, 0.882353, 0.852941,
                                              0.823529, 0.794118, 0.764706, 0.735294, 0.705882,
                                              0.676471, 0.647059, 0.617647, 0.588235, 0.558824,
                                              0.529412, 0.0};

// Linear interpolation in a Laslett table (rm descending).
double laslettLookup(const double* values, double rm) {
    if (rm >= kLaslettRm[0]) return values[0];
    for (int i = 1; i < kLaslettTable; ++i) {
        if (rm < kLaslettRm[i]) continue;
        const double f = (rm - kLaslettRm[i]) / (kLaslettRm[i - 1] - kLaslettRm[i]);
        return values[i] + f * (values[i - 1] - values[i]);
    }
    return 0.0;
}

// Reduced density of c-axis projected reduced length rc: Ketcham, Donelick &
// Donelick (2000) eqs. 7a/7b in the continuous form of Ketcham's code
// (1.600 rc - 0.599 above 0.757, quadratic down to the 0.55 cut-off).
double projectedDensity(double rc) {
    if (rc > 0.757) return 1.6 * rc - 0.599;
    if (rc >= kApatiteProjectedDead) return 9.205 * rc * rc - 9.157 * rc + 2.269;
    return 0.0;
}

// Zircon: 1.25 (r - 0.2) (Tagami et al. 1999, as Guenthner et al. 2013 use
// it), none below the total-annealing length.
double zirconDensity(double r) { return r >= kZirconDead ? 1.25 * (r - 0.2) : 0.0; }

double standardDensity(int model) { return IsZirconModel(model) ? 1.0 : FT_STANDARD_DENSITY; }

// Reduced length (of the law) below which a cohort holds no countable tracks.
double deadReducedLength(const FTKinetics& kin) {
    if (isKetchamModel(kin.model))
        return kin.rmr0 + (1.0 - kin.rmr0) * std::pow(kApatiteProjectedDead, 1.0 / kin.kappa);
    if (isLaslettModel(kin.model)) return kLaslettDead;
    return kZirconDead;
}

// The apatite's own reduced length (c-axis projected for the Ketcham models,
// the law's length otherwise) of a cohort whose law length is r.
double frameLength(const FTKinetics& kin, double r) {
    if (!isKetchamModel(kin.model)) return r;
    return r > kin.rmr0 ? std::pow((r - kin.rmr0) / (1.0 - kin.rmr0), kin.kappa) : 0.0;
}

struct CohortLengths {
    double rc, rm, density;
};

CohortLengths cohortLengths(const FTKinetics& kin, double r) {
    CohortLengths c;
    if (isKetchamModel(kin.model)) {
        c.rc = r;
        c.rm = ProjectedToMeanReduced(r, kin.cf);
        c.density = projectedDensity(r);
    } else if (isLaslettModel(kin.model)) {
        c.rm = r;
        c.rc = laslettLookup(kLaslettRc, r);
        c.density = r >= kLaslettDead ? laslettLookup(kLaslettDensity, r) : 0.0;
    } else {
        c.rm = c.rc = r;
        c.density = zirconDensity(r);
    }
    return c;
}

// ---- Workspace ---------------------------------------------------------------------
// Per counted cohort: the production weight's two exponentials (the decay
// factor at the step's ends).
constexpr int kExpsPerCohort = 2;

// Sized once for the run (ReserveAnnealingSteps) and grown only by a history
// that needs more steps than any before it.
struct StepWorkspace {
    std::vector<double> startMa;   // older end of each step (Ma)
    std::vector<double> dtMa;      // duration (Ma)
    std::vector<double> tempK;     // mean temperature (K)
    std::vector<double> rampK;     // temperature change over the step (K)
    std::vector<double> rampHalf, rateExponent, rampWork;  // the steps' rate temperatures, worked together
    std::vector<int> wideStep;
    std::vector<double> cohortG;   // state of the tracks born at the step's start
    std::vector<double> cohortR;   // their reduced lengths at the present
    std::vector<double> lnDt;      // ln of each step's duration in seconds
    std::vector<double> tempTerm;  // the law's temperature term of each step
    std::vector<CohortStep> cohortSteps;  // each step's maps for the cohort loop
    // Runs of short steps (see planRuns): the first step of each step's run,
    // the youngest cohort old enough to take the run as one step (-1: none),
    // and at the run's first step that one step.
    std::vector<int> runStart, runOldest;
    std::vector<CohortStep> runSteps;
    std::vector<double> runShare;  // each step's annealing at gDead against its run's first step
    double runMaxMa = 0.0, runMaxK = 0.0, runAgeFraction = 0.0;  // the limits of a run
    // The cohorts counted into the age and the length distribution: their
    // Gaussians' means and standard deviations (um), their weights (density
    // times the live fraction of the step) and their Gaussians on the bins.
    std::vector<double> countedMean, countedSd, countedWeight;
    std::vector<BinnedGaussian> countedGaussian;
    std::vector<double> expArgs, exps;  // the counted cohorts' exponentials, kExpsPerCohort each
    // The birth ages (Ma) and present lengths of the cohorts that bound the
    // counted parts, from the present back (see countTracks).
    std::vector<double> boundAge, boundR, boundDensity;
    std::vector<unsigned char> boundAtPoint;  // 1: the bound is born at a point of the history
    // Steps split where their tracks' lengths change much (see planParts):
    // each step's part count and its first inner cohort; the inner cohorts'
    // states and reduced lengths.
    std::vector<int> parts, firstPart;
    std::vector<double> partG, partR;
    std::vector<double> partT, partLnDt;  // the inner cohorts' first steps: mean temperature, ln of the duration
    int capacity = 0, countedCapacity = 0;
};
StepWorkspace s_work;

// Steps whose tracks' lengths change by more than this (the apatite's own
// reduced length) are split into parts (see planParts), at most kMaxParts.
// Lengths fall monotonically from 1 at the present to the dead length, so
// the inner cohorts of all split steps number at most kMaxInnerCohorts.
constexpr double kMaxPartLengthChange = 0.01;
constexpr int kMaxParts = 64;
// The step that ends at the present takes kPresentHalvings more.
constexpr int kPresentHalvings = 8;
constexpr int kMaxInnerCohorts = 100 + kPresentHalvings;
static_assert((kMaxInnerCohorts - kPresentHalvings) * kMaxPartLengthChange >= 1.0, "every split fits the reserve");


void ensurePartCapacity(int parts) {
    if (parts + kCohortScratch <= static_cast<int>(s_work.partG.size())) return;
    try {
        s_work.partG.resize(parts + kCohortScratch, 0.0);
        s_work.partR.resize(parts);
        s_work.partT.resize(parts);
        s_work.partLnDt.resize(parts);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory("annealing steps");
    }
}

// The counted cohorts: a step's, or its parts' where it is split.
void ensureCountedCapacity(int counted) {
    if (counted <= s_work.countedCapacity) return;
    try {
        s_work.countedMean.resize(counted);
        s_work.countedSd.resize(counted);
        s_work.countedWeight.resize(counted);
        s_work.countedGaussian.resize(counted);
        s_work.expArgs.resize(kExpsPerCohort * counted);
        s_work.exps.resize(kExpsPerCohort * counted);
        s_work.boundAge.resize(counted + 1);
        s_work.boundR.resize(counted + 1);
        s_work.boundDensity.resize(counted + 1);
        s_work.boundAtPoint.resize(counted + 1);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory("annealing steps");
    }
    s_work.countedCapacity = counted;
}

void ensureCapacity(int steps) {
    if (steps <= s_work.capacity) return;
    try {
        s_work.startMa.resize(steps);
        s_work.dtMa.resize(steps);
        s_work.tempK.resize(steps);
        s_work.rampK.resize(steps);
        s_work.rampHalf.resize(steps);
        s_work.rateExponent.resize(steps);
        s_work.rampWork.resize(2 * steps);
        s_work.wideStep.resize(steps);
        s_work.cohortG.resize(steps + kCohortScratch);  // the cohort loop's scratch past the last step
        s_work.cohortR.resize(steps);
        s_work.lnDt.resize(steps);
        s_work.tempTerm.resize(steps);
        s_work.cohortSteps.resize(steps);
        s_work.runStart.resize(steps);
        s_work.runOldest.resize(steps);
        s_work.runSteps.resize(steps);
        s_work.runShare.resize(steps);
        s_work.parts.resize(steps);
        s_work.firstPart.resize(steps);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory("annealing steps");
    }
    s_work.capacity = steps;
    ensureCountedCapacity(steps + kMaxInnerCohorts);
    ensurePartCapacity(kMaxInnerCohorts);
}

// ---- Time stepping -------------------------------------------------------------------
// Total-annealing temperature (deg C) of end-member F-apatite cooling at
// `rate` K/Myr: T_A = 377.67 R^0.019837 K, Ketcham, Donelick & Donelick (2000) eq. 5.
double totalAnnealingTempC(double rate) {
    return 377.67 * std::pow(rate > kMinCoolingRate ? rate : kMinCoolingRate, 0.019837) - KELVIN_OFFSET;
}

struct StepRule {
    double maxDT, maxDTNearTA;  // deg C per step away from and near T_A
    double maxDt;               // Ma per step
    double ageFraction;         // near the present: at most this fraction of the age
    double hotAgeFraction;      // the same above kHotTempC
    double youngest;            // Ma: the age scale below which steps stop shrinking
    double hotYoungest, coolYoungest;  // the same for an apatite above and below kHotTempC
    double allDeadBeyond;       // Ma: tracks born before this have all vanished today (see frontEdges)
    double allAliveWithin;      // Ma: tracks born after this all survive today (see frontEdges)
    bool apatite;               // steps are finer near T_A and when hot
};

// The limits of one piece of a segment: its temperature step, its
// fraction of the age and the age below which steps stop shrinking.
struct PieceLimits {
    double maxDT, ageFraction, youngest;
};

StepRule stepRule(int model, double spanMa) {
    const double refine = StepRefinementFactor();
    StepRule rule;
    rule.maxDT = kMaxStepDT / refine;
    rule.maxDTNearTA = kMaxStepDTNearTA / refine;
    rule.maxDt = spanMa / (kBaseSteps * refine);
    rule.ageFraction = kMaxAgeFraction / refine;
    rule.hotAgeFraction = kHotAgeFraction / refine;
    rule.youngest = spanMa * kYoungestFraction;
    rule.hotYoungest = std::fmax(rule.youngest, kHotYoungestMa);
    rule.coolYoungest = std::fmax(rule.youngest, kYoungestMa);
    rule.apatite = !IsZirconModel(model);
    rule.allDeadBeyond = HUGE_VAL;
    rule.allAliveWithin = -HUGE_VAL;
    return rule;
}

// Step positions of one piece of a segment. In the stretched time
// S(t) = ln((t + y)/y)/f (younger than t*), S(t*) + a (t - t*) (older), with
// a the larger of 1/maxDt and the temperature rate over its limit, equal
// steps of S keep every step within both limits and within the fraction f
// of its age near the present.
struct StretchedTime {
    double a, f, y, tStar, sStar;
    double at(double t) const { return t <= tStar ? std::log((t + y) / y) / f : sStar + a * (t - tStar); }
};

StretchedTime stretchedTime(const StepRule& rule, double rateDTperMa, const PieceLimits& limits) {
    StretchedTime st;
    st.a = std::fmax(1.0 / rule.maxDt, rateDTperMa / limits.maxDT);
    st.f = limits.ageFraction;
    st.y = limits.youngest;
    st.tStar = std::fmax(1.0 / (st.a * st.f) - st.y, 0.0);
    st.sStar = std::log((st.tStar + st.y) / st.y) / st.f;
    return st;
}

// Cuts a piece of a segment (linear in temperature) into steps within its
// limits into the workspace from index m; returns the step count.
int cutPiece(double t0, double T0, double t1, double T1, const PieceLimits& limits, const StepRule& rule, int m) {
    const double dt = t0 - t1;
    if (!(dt > 0.0)) return 0;
    const StretchedTime st = stretchedTime(rule, std::fabs(T1 - T0) / dt, limits);
    const double S0 = st.at(t0), S1 = st.at(t1);
    double n = std::ceil((S0 - S1) * (1.0 - 1e-12));
    if (!(n >= 1.0)) n = 1.0;
    const int pieces = static_cast<int>(n);
    ensureCapacity(m + pieces);
    const double stepS = (S0 - S1) / pieces, tempPerMa = (T1 - T0) / dt;
    // In the young part, y e^(f S) shrinks by the same factor every step: one
    // exponential for the piece, not one a step.
    const double shrink = std::exp(-st.f * stepS);
    double grown = -1.0;  // y e^(f S) of the last young step, once there is one
    double older = t0;
    for (int p = 0; p < pieces; ++p) {
        const double S = S0 - stepS * (p + 1);
        double younger = t1;
        if (p + 1 < pieces && S > st.sStar) {
            younger = st.tStar + (S - st.sStar) * (1.0 / st.a);
        } else if (p + 1 < pieces) {
            grown = grown < 0.0 ? st.y * std::exp(st.f * S) : grown * shrink;
            younger = grown - st.y;
        }
        const double middle = 0.5 * (older + younger);
        s_work.startMa[m + p] = older;
        s_work.dtMa[m + p] = older - younger;
        s_work.tempK[m + p] = T0 + tempPerMa * (t0 - middle) + KELVIN_OFFSET;
        s_work.rampK[m + p] = tempPerMa * (older - younger);
        older = younger;
    }
    return pieces;
}

// The limits of a piece whose temperatures lie around `midC`, on one side of
// kHotTempC; `nearTA`: within the band around T_A.
// `olderMa`, `youngerMa`: the piece's ends. The finer steps place the
// front of total annealing: tracks born before the last of them to survive
// today, or after the first of them to vanish, need no finer steps than a
// cool apatite's.
PieceLimits pieceLimits(const StepRule& rule, bool nearTA, double midC, double olderMa, double youngerMa) {
    const double maxDT = nearTA ? rule.maxDTNearTA : rule.maxDT;
    if (!rule.apatite) return {maxDT, rule.ageFraction, rule.youngest};
    const bool hot = midC > kHotTempC;
    const bool mayDie = hot && youngerMa < rule.allDeadBeyond;
    const bool fine = mayDie && olderMa > rule.allAliveWithin;
    const double aliveMaxDT = kAliveMaxDT / StepRefinementFactor();
    return {mayDie && !fine ? std::fmin(maxDT, aliveMaxDT) : maxDT, fine ? rule.hotAgeFraction : rule.ageFraction,
            hot ? rule.hotYoungest : rule.coolYoungest};
}

// A hold's tracks anneal alike whenever they were born, their lengths
// smooth in the log of their age: it keeps the tenth of the age.
PieceLimits holdLimits(const StepRule& rule, double tempC) {
    const bool apatite = rule.apatite;
    return {rule.maxDT, rule.ageFraction,
            !apatite ? rule.youngest : (tempC > kHotTempC ? rule.hotYoungest : rule.coolYoungest)};
}

// Cuts the segment i -> i+1 at the edges of the band around T_A and at
// kHotTempC, each part with its own limits; returns the step count.
int cutSegment(double t0, double T0, double t1, double T1, const StepRule& rule, int m) {
    if (!rule.apatite || T0 == T1) return cutPiece(t0, T0, t1, T1, holdLimits(rule, T0), rule, m);
    const double TA = totalAnnealingTempC(std::fabs(T1 - T0) / (t0 - t1));
    double cuts[3] = {TA - kTABand, TA + kTABand, kHotTempC};
    std::sort(cuts, cuts + 3);
    if (T1 < T0) std::reverse(cuts, cuts + 3);
    double ta = t0, Ta = T0;
    int count = 0;
    for (double edge : cuts) {
        if (!((edge - Ta) * (T1 - edge) > 0.0)) continue;  // not strictly inside what is left
        const double te = t0 + (edge - T0) / (T1 - T0) * (t1 - t0);
        const double mid = 0.5 * (Ta + edge);
        count += cutPiece(ta, Ta, te, edge, pieceLimits(rule, std::fabs(mid - TA) < kTABand, mid, ta, te), rule, m + count);
        ta = te;
        Ta = edge;
    }
    const double mid = 0.5 * (Ta + T1);
    return count + cutPiece(ta, Ta, t1, T1, pieceLimits(rule, std::fabs(mid - TA) < kTABand, mid, ta, t1), rule, m + count);
}

// Whether the step rule changes at `edge` inside the segment i -> i+1: it
// does on a hot ramp (holds keep the tenth of the age throughout).
bool ruleChangesWithin(const double* t, const double* T, int i, double edge) {
    return t[i] > edge && edge > t[i + 1] && T[i] != T[i + 1] && std::fmax(T[i], T[i + 1]) > kHotTempC;
}

// Cuts the history into steps, a segment also at rule.allDeadBeyond and
// rule.allAliveWithin where the step rule changes there.
int cutHistory(int n, const double* t, const double* T, const StepRule& rule) {
    int m = 0;
    for (int i = 0; i + 1 < n; ++i) {
        double ta = t[i], Ta = T[i];
        for (double edge : {rule.allDeadBeyond, rule.allAliveWithin}) {
            if (!rule.apatite || !(ta > edge) || !ruleChangesWithin(t, T, i, edge)) continue;
            const double Te = T[i] + (edge - t[i]) / (t[i + 1] - t[i]) * (T[i + 1] - T[i]);
            m += cutSegment(ta, Ta, edge, Te, rule, m);
            ta = edge;
            Ta = Te;
        }
        m += cutSegment(ta, Ta, t[i + 1], T[i + 1], rule, m);
    }
    return m;
}

// The age past which no track survives today (HUGE_VAL: none such) and
// that within which every track does (-HUGE_VAL: none such); see
// boundingStates.
struct FrontEdges {
    double allDeadBeyond, allAliveWithin;
};
FrontEdges frontEdges(const AnnealLaw& law, double gDead, int n, const double* t, const double* T, double from);

// Splits the history into steps; returns their count. The workspace grows
// as the pieces need (rarely: the run reserves it for its histories).
int buildSteps(const AnnealLaw& law, double gDead, int model, int n, const double* t, const double* T) {
    StepRule rule = stepRule(model, t[0] - t[n - 1]);
    // The edges matter only to pieces above kHotTempC; a history never that
    // hot spares their search.
    if (rule.apatite && *std::max_element(T, T + n) > kHotTempC) {
        const FrontEdges edges = frontEdges(law, gDead, n, t, T, rule.hotYoungest);
        rule.allDeadBeyond = edges.allDeadBeyond;
        rule.allAliveWithin = edges.allAliveWithin;
    }
    s_work.runMaxMa = rule.maxDt;
    s_work.runMaxK = kMaxStepDTNearTA / StepRefinementFactor();
    s_work.runAgeFraction = rule.ageFraction;
    return cutHistory(n, t, T, rule);
}

bool historyIsUsable(int n, const double* t, const double* T) {
    if (n < 2 || n > KETCH_MAX_POINTS) return false;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(t[i]) || !std::isfinite(T[i]) || T[i] + KELVIN_OFFSET <= 0.0) return false;
        if (i > 0 && t[i] > t[i - 1]) return false;
    }
    return t[0] > t[n - 1];
}

// The law at one step's temperature as two linear maps: g to the ln of the
// equivalent seconds, and the ln of seconds to g.
struct StepLaw {
    double lnTime0, lnTimePerG;  // ln t_eq = lnTime0 + lnTimePerG g
    double g0, gPerLnTime;       // g = g0 + gPerLnTime ln t
};

StepLaw stepLaw(const AnnealLaw& law, double tempTerm) {
    StepLaw s;
    if (law.parallel) {
        s.lnTimePerG = 1.0 / law.c1;
        s.lnTime0 = law.c2 * tempTerm + law.lnTimeUnit - law.c0 * s.lnTimePerG;
        s.gPerLnTime = law.c1;
        s.g0 = law.c0 - law.c1 * (law.lnTimeUnit + law.c2 * tempTerm);
    } else {
        s.lnTimePerG = tempTerm / law.c1;
        s.lnTime0 = law.c2 + law.lnTimeUnit - law.c0 * s.lnTimePerG;
        s.gPerLnTime = law.c1 / tempTerm;
        s.g0 = law.c0 - (law.lnTimeUnit + law.c2) * s.gPerLnTime;
    }
    return s;
}

CohortStep cohortStep(const StepLaw& law, double lnDt) {
    return {law.lnTime0, law.lnTimePerG, law.g0, law.gPerLnTime, lnDt};
}

// temperatureTerm of every step, the logarithms worked together.
void temperatureTerms(const AnnealLaw& law, const double* tempK, double* term, int m) {
    if (law.arrhenius) {
        for (int k = 0; k < m; ++k) term[k] = 1.0 / tempK[k];
    } else {
        ActiveTrackKernels().logarithms(tempK, term, m);
        if (!law.parallel) {
            for (int k = 0; k < m; ++k) term[k] = -term[k] - law.c3;
            return;
        }
        for (int k = 0; k < m; ++k) term[k] = -term[k];
    }
    if (!law.parallel)
        for (int k = 0; k < m; ++k) term[k] -= law.c3;
}

// ---- The front of total annealing ---------------------------------------------------
// The age past which no track survives today, and that within which every
// track does. A track's state rises with the temperatures it sees, so the
// history held over each of its pieces at the piece's coolest (hottest)
// temperature leaves a state below (above) the track's own; older tracks
// see all that younger ones do and more. The pieces double in length from
// `from` Ma before the present; tracks born at their ends are followed
// through them by the cohort loop. Past kDeadMargin times those bounds the
// steps' own errors cannot bring a track back or end it early.
constexpr double kDeadMargin = 1.25;
constexpr int kMaxBoundPieces = 40;  // from 1e-4 of the history on, 2^40 covers any

// The bounding states today of tracks born at the older ends of the
// pieces, oldest first: with each piece at its coolest temperature into
// low, at its hottest into high. ends[k]: the age (Ma) of the older end of
// the k-th piece from the oldest. Returns the piece count.
int boundingStates(const AnnealLaw& law, int n, const double* t, const double* T, double from, double* low,
                   double* high, double* ends) {
    const double present = t[n - 1], span = t[0] - present;
    double end[kMaxBoundPieces + 1];  // piece i lies between end[i] and end[i + 1] before the present
    end[0] = 0.0;
    int pieces = 1;
    for (double e = from; pieces < kMaxBoundPieces && e < span; e *= 2.0) end[pieces++] = e;
    end[pieces] = span;
    // The pieces' coolest and hottest temperatures (deg C), from the present back.
    double temp[2 * kMaxBoundPieces];
    int k = n - 1;  // the oldest point at or after the piece's younger end
    double atEnd = T[n - 1];
    for (int i = 0; i < pieces; ++i) {
        const double older = present + end[i + 1];
        double coolest = atEnd, hottest = atEnd;
        for (; k > 0 && t[k - 1] < older; --k) {
            coolest = std::fmin(coolest, T[k - 1]);
            hottest = std::fmax(hottest, T[k - 1]);
        }
        atEnd = k > 0 ? T[k] + (older - t[k]) / (t[k - 1] - t[k]) * (T[k - 1] - T[k]) : T[0];
        temp[i] = std::fmin(coolest, atEnd) + KELVIN_OFFSET;
        temp[kMaxBoundPieces + i] = std::fmax(hottest, atEnd) + KELVIN_OFFSET;
    }
    const TrackKernels& kernels = ActiveTrackKernels();
    temperatureTerms(law, temp, temp, pieces);
    temperatureTerms(law, temp + kMaxBoundPieces, temp + kMaxBoundPieces, pieces);
    // The pieces double in length but for the oldest, which ends at the history's start.
    const double lnFirst = std::log(from * SECONDS_PER_MYR), ln2 = std::log(2.0);
    for (int bound = 0; bound < 2; ++bound) {
        double* g = bound == 0 ? low : high;
        for (int j = 0; j < pieces; ++j) {  // from the oldest piece
            const int i = pieces - 1 - j;
            const double lnDt = i + 1 == pieces ? std::log((end[i + 1] - end[i]) * SECONDS_PER_MYR)
                                                : lnFirst + (i > 0 ? (i - 1) * ln2 : 0.0);
            const CohortStep step = cohortStep(stepLaw(law, temp[bound * kMaxBoundPieces + i]), lnDt);
            if (j > 0) kernels.advanceCohorts(step, g, j);
            g[j] = step.g0 + step.gPerLnTime * step.lnDt;
            ends[j] = end[i + 1];
        }
    }
    return pieces;
}

FrontEdges frontEdges(const AnnealLaw& law, double gDead, int n, const double* t, const double* T, double from) {
    double low[kMaxBoundPieces + kCohortScratch] = {}, high[kMaxBoundPieces + kCohortScratch] = {};
    double ends[kMaxBoundPieces];
    const int pieces = boundingStates(law, n, t, T, from, low, high, ends);
    FrontEdges edges = {HUGE_VAL, -HUGE_VAL};
    for (int k = pieces - 1; k >= 0; --k)  // youngest first
        if (!(low[k] < gDead)) {
            edges.allDeadBeyond = t[n - 1] + kDeadMargin * ends[k];
            break;
        }
    for (int k = 0; k < pieces; ++k)  // oldest first
        if (high[k] < gDead) {
            edges.allAliveWithin = t[n - 1] + ends[k] / kDeadMargin;
            break;
        }
    return edges;
}


// How steeply the annealing rate dg/dt at state g rises with temperature,
// d ln(rate) / d ln T at the step's temperature (its law term `term`): for a
// fanning law, rate = c1 / (term t_eq) with ln t_eq = c2 + term (g - c0) / c1;
// for a parallel one, ln t_eq = (g - c0) / c1 + c2 f(T).
// `lnTimeScale` is the state's part of it, (g - c0) / c1, the same for
// every step.
double rateExponent(const AnnealLaw& law, double lnTimeScale, double tempK, double term) {
    if (law.parallel) return law.arrhenius ? law.c2 / tempK : law.c2;
    const double k = lnTimeScale + 1.0 / term;
    return law.arrhenius ? k / tempK : k;
}

// Ramps narrower than this fraction of the temperature are left at their
// mean (the change would be below 1e-7 K), as are those the power mean
// would not describe.
constexpr double kNarrowRamp = 1e-4;
constexpr double kWidestRamp = 0.5;

// Below this (k + 1) x the power mean's ln(mean) is its series
// a x^2 + (b - a^2/2) x^4 + (c - a b + a^3/3) x^6 + (d - a c - b^2/2 + a^2 b - a^4/4) x^8,
// with a, b, c, d the binomial coefficients C(n, 3), C(n, 5), C(n, 7),
// C(n, 9) over n = k + 1. The terms left out change it by less than 2e-10
// of itself, the step's annealing rate by less than 1e-11; the difference of
// the two powers loses about -log10(x) of its digits.
constexpr double kSeriesReach = 0.25;

bool takesSeries(double x, double k) { return x == 0.0 || (k + 1.0) * x < kSeriesReach; }

// RampPowerMeanLn, inline for the loop over the steps.
inline double rampPowerMeanSeries(double x, double n) {
    const double a = (n - 1.0) * (n - 2.0) / 6.0;
    const double b = a * (n - 3.0) * (n - 4.0) / 20.0;
    const double c = b * (n - 5.0) * (n - 6.0) / 42.0;
    const double d = c * (n - 7.0) * (n - 8.0) / 72.0;
    const double x2 = x * x;
    const double c2 = a, c4 = b - 0.5 * a * a, c6 = c - a * b + a * a * a / 3.0;
    const double c8 = d - a * c - 0.5 * b * b + a * a * b - 0.25 * a * a * a * a;
    return x2 * (c2 + x2 * (c4 + x2 * (c6 + x2 * c8)));
}

// Each step's temperature moved from its mean to that of its mean annealing
// rate. Over a step whose temperature changes by dT the rate, close to T^k
// with k some 40 to 80 near total annealing, averages above its value at the
// mean temperature: taken there, a step of 8 K around 100 deg C anneals about
// 10 % too little, and a heating path or a late peak comes out up to half a
// per cent too old at the default step. The power mean of T over the linear
// ramp, ((T+^(k+1) - T-^(k+1)) / ((k + 1) dT))^(1/k), carries the rate
// exactly for a cohort at total annealing (g = gDead, which sets the age),
// and nearly so for the others; it leaves holds as they are. With x = dT/2T:
// mean = ((1 + x)^(k+1) - (1 - x)^(k+1)) / (2 x (k + 1)), T_rate = T mean^(1/k).
// Leaves ln(T_rate / T) = ln(mean) / k of each step in shift[0..m).
// Most steps are narrow enough for the series of ln(mean) below; only the
// others take the logarithms and exponentials, worked together.
void rateTemperatureShifts(const AnnealLaw& law, double gDead, int m, double* shift) {
    const TrackKernels& kernels = ActiveTrackKernels();
    const double* T = s_work.tempK.data();
    const double* ramp = s_work.rampK.data();
    const double* term = s_work.tempTerm.data();
    double* x = s_work.rampHalf.data();
    double* k = s_work.rateExponent.data();
    double* work = s_work.rampWork.data();  // 2 m: the wide steps' 1 + x from 0, 1 - x from m
    const double lnTimeScale = (gDead - law.c0) / law.c1;
    int* wideStep = s_work.wideStep.data();  // the steps that take the logarithms, in order
    int wide = 0;
    for (int j = 0; j < m; ++j) {
        x[j] = std::fabs(ramp[j]) / (2.0 * T[j]);
        k[j] = rateExponent(law, lnTimeScale, T[j], term[j]);
        if (!(x[j] > kNarrowRamp && x[j] < kWidestRamp && k[j] > 1.0)) x[j] = 0.0;
        if (!takesSeries(x[j], k[j])) {
            work[wide] = 1.0 + x[j];
            work[m + wide] = 1.0 - x[j];
            wideStep[wide++] = j;
        }
    }
    kernels.logarithms(work, work, wide);
    kernels.logarithms(work + m, work + m, wide);
    for (int i = 0; i < wide; ++i) {
        const int j = wideStep[i];
        work[i] *= k[j] + 1.0;
        work[m + i] *= k[j] + 1.0;
    }
    kernels.exponentials(work, work, wide);
    kernels.exponentials(work + m, work + m, wide);
    for (int i = 0; i < wide; ++i) {
        const int j = wideStep[i];
        work[i] = (work[i] - work[m + i]) / (2.0 * x[j] * (k[j] + 1.0));
    }
    kernels.logarithms(work, work, wide);
    // shift overlaps work[m..2m), read above; work[0..wide) is read at or before j.
    for (int i = 0, j = 0; j < m; ++j) {
        if (i < wide && wideStep[i] == j) {
            shift[j] = work[i++] / k[j];
        } else if (x[j] == 0.0) {
            shift[j] = 0.0;
        } else {
            shift[j] = rampPowerMeanSeries(x[j], k[j] + 1.0) / k[j];
        }
    }
}

// The steps' temperature terms moved to their rate temperatures. A law in
// ln(1/T) takes the shift of ln T as it is, without an exponential and a
// logarithm a step; one in 1/T needs the temperature itself.
void moveToRateTemperatures(const AnnealLaw& law, double gDead, int m) {
    double* term = s_work.tempTerm.data();
    double* shift = s_work.rampWork.data() + m;  // past the m values the shifts are worked from
    rateTemperatureShifts(law, gDead, m, shift);
    if (!law.arrhenius) {
        for (int j = 0; j < m; ++j) term[j] -= shift[j];
        return;
    }
    // The rate temperatures are worked in the shifts' place: the mean
    // temperatures stay, as the runs and the split steps' rests start from them.
    ActiveTrackKernels().exponentials(shift, shift, m);
    const double* T = s_work.tempK.data();
    for (int j = 0; j < m; ++j) shift[j] *= T[j];
    temperatureTerms(law, shift, term, m);
}

// The ln of a cohort's equivalent time at the step's temperature less that of
// the step's duration.
double lnTimeGap(const CohortStep& step, double g) { return step.lnTime0 + step.lnTimePerG * g - step.lnDt; }

// A cohort whose equivalent time at the step's temperature exceeds the
// step's duration kLogAddCut (e^24) times over gains less than 4e-11 from
// it in its ln-time, which the cohort loop adds as nothing: the step leaves
// it as it is. Over a history's thousands of steps that stays below 1e-6.
bool stepLeavesUnchanged(const CohortStep& step, double g) { return lnTimeGap(step, g) >= kLogAddCut; }

// The first cohort of from..k that the step changes, starting the search at
// the last step's: older cohorts are more annealed and have the longer
// equivalent times, so those left unchanged are the oldest, and from one step
// to the next the edge moves by a few cohorts.
int firstChanged(const CohortStep& step, const double* g, int from, int k, int lastEdge) {
    if (!(step.lnTimePerG > 0.0)) return from;  // the equivalent times would not rise with age
    int j = lastEdge < from ? from : (lastEdge > k ? k : lastEdge);
    while (j < k && stepLeavesUnchanged(step, g[j])) ++j;
    while (j > from && !stepLeavesUnchanged(step, g[j - 1])) --j;
    return j;
}

// ---- Runs of short steps --------------------------------------------------------------
// Near the present, and wherever the history is given with many points, the
// steps are far shorter than the step rules need: they are short for the
// young tracks' sake. A cohort born long before such a run of steps takes it
// as one step, as long as the run keeps to the rules (at most one base step
// long, its temperatures within the band of the finest temperature step), is
// short against the cohort's own age and anneals the cohort little (see
// kRunGap). That one step carries the run's annealing exactly for a cohort
// at total annealing, which sets the age, and to second order in the spread
// of the run's temperature terms for the others: the law's ln equivalent time
// is linear in the temperature term at a given state, so the term of the run,
// the mean of the steps' terms weighted by their annealing at that state,
// leaves no first-order error. Over a hold the run is exact. Each old cohort
// then takes one step where it took dozens.

// The run that starts at step k1 as one step: its temperature term and the
// duration that give the run's summed annealing at g = gDead.
CohortStep runStep(const AnnealLaw& law, double gDead, int k1, int m) {
    const double* share = s_work.runShare.data();
    const double* term = s_work.tempTerm.data();
    const int* start = s_work.runStart.data();
    double sum = 0.0, weighted = 0.0;
    for (int k = k1; k < m && start[k] == k1; ++k) {
        sum += share[k];
        weighted += share[k] * term[k];
    }
    const StepLaw atRunTerm = stepLaw(law, weighted / sum);
    double lnSum;
    ActiveTrackKernels().logarithms(&sum, &lnSum, 1);
    // Against the run's first step, the run at its own term lasts sum times
    // that step's annealing at gDead, in the run's equivalent time there.
    const double lnDt = lnSum - lnTimeGap(s_work.cohortSteps[k1], gDead) + lnTimeGap(cohortStep(atRunTerm, 0.0), gDead);
    return cohortStep(atRunTerm, lnDt);
}

double minOf(double a, double b) { return b < a ? b : a; }
double maxOf(double a, double b) { return b > a ? b : a; }

// The last step of the run that starts at k1 under the run limits.
int runEnd(int k1, int m) {
    const double* dt = s_work.dtMa.data();
    const double* T = s_work.tempK.data();
    const double* ramp = s_work.rampK.data();
    double duration = dt[k1];
    double low = T[k1] - 0.5 * std::fabs(ramp[k1]), high = T[k1] + 0.5 * std::fabs(ramp[k1]);
    int k2 = k1;
    while (k2 + 1 < m) {
        const double lo = minOf(low, T[k2 + 1] - 0.5 * std::fabs(ramp[k2 + 1]));
        const double hi = maxOf(high, T[k2 + 1] + 0.5 * std::fabs(ramp[k2 + 1]));
        if (duration + dt[k2 + 1] > s_work.runMaxMa || hi - lo > s_work.runMaxK) break;
        duration += dt[++k2];
        low = lo;
        high = hi;
    }
    return k2;
}

// The youngest cohort old enough to take the run k1..k2 as one step: born at
// least duration / ageFraction before the run; -1 when none is.
int oldestCohortOfRun(int k1, int k2) {
    const double* start = s_work.startMa.data();
    const double bornBy = start[k1] + (start[k1] - (start[k2] - s_work.dtMa[k2])) / s_work.runAgeFraction;
    int j = k1 - 1;
    while (j >= 0 && start[j] < bornBy) --j;
    return j;
}

// Each step's annealing at g = gDead relative to the first of its run, for
// the runs that some cohort takes as one step (0 for the other steps), over
// the steps first..last they span, the exponentials worked together.
void runShares(double gDead, int first, int last) {
    const CohortStep* steps = s_work.cohortSteps.data();
    const int* start = s_work.runStart.data();
    const int* oldest = s_work.runOldest.data();
    double* share = s_work.runShare.data();
    for (int k = first; k <= last; ++k) share[k] = oldest[k] >= 0 ? -lnTimeGap(steps[k], gDead) : 0.0;
    for (int k = last; k >= first; --k) share[k] -= share[start[k]];
    ActiveTrackKernels().exponentials(share + first, share + first, last - first + 1);
}

void planRuns(const AnnealLaw& law, double gDead, int m) {
    int* start = s_work.runStart.data();
    int* oldest = s_work.runOldest.data();
    int first = m, last = -1;  // the span of the runs taken as one step
    for (int k1 = 0; k1 < m;) {
        const int k2 = runEnd(k1, m);
        const int j = k2 > k1 ? oldestCohortOfRun(k1, k2) : -1;
        for (int k = k1; k <= k2; ++k) {
            start[k] = k1;
            oldest[k] = j;
        }
        if (j >= 0) {
            first = first < k1 ? first : k1;
            last = k2;
        }
        k1 = k2 + 1;
    }
    if (last < 0) return;
    runShares(gDead, first, last);
    for (int k1 = first; k1 <= last; ++k1)
        if (start[k1] == k1 && oldest[k1] >= 0) s_work.runSteps[k1] = runStep(law, gDead, k1, m);
}

// A cohort whose equivalent time exceeds the run's (merged) duration e^4
// times over gains at most 0.018 in its ln-time from the run: the run's one
// step errs by a second-order fraction of that. Cohorts that anneal more
// take the run's steps one by one.
constexpr double kRunGap = 4.0;

// The youngest of the cohorts from..last whose ln equivalent time exceeds
// the run's by kRunGap; from - 1 if none does. Older cohorts are the more
// annealed, so those that qualify are the oldest.
int youngestBarelyAnnealed(const CohortStep& run, const double* g, int from, int last) {
    if (!(run.lnTimePerG > 0.0)) return from - 1;
    int j = last;
    while (j >= from && lnTimeGap(run, g[j]) < kRunGap) --j;
    return j;
}

// Advances the cohorts from..to-1 through the step, keeping the states past
// `to` that the kernel's last block would overwrite.
void advanceRange(const CohortStep& step, double* g, int from, int to) {
    double kept[kCohortScratch];
    for (int i = 0; i < kCohortScratch; ++i) kept[i] = g[to + i];
    ActiveTrackKernels().advanceCohorts(step, g + from, to - from);
    for (int i = 0; i < kCohortScratch; ++i) g[to + i] = kept[i];
}

// Walks the tracks born at the start of each step through the steps after
// it. Cohorts die oldest first (an older cohort has seen everything a younger
// one has), so the loop starts at the youngest dead cohort: it is the only
// dead one whose present length still counts (it bounds the step in which
// the tracks vanish); older dead cohorts keep the state they died with. Nor
// does it touch the cohorts the step leaves unchanged.
// Returns the youngest dead cohort (0 if none died): the oldest one whose
// state is still read.
int annealCohorts(const AnnealLaw& law, int m, double gDead) {
    const TrackKernels& kernels = ActiveTrackKernels();
    double* g = s_work.cohortG.data();
    double* lnDt = s_work.lnDt.data();
    double* tempTerm = s_work.tempTerm.data();
    for (int k = 0; k < m; ++k) lnDt[k] = s_work.dtMa[k] * SECONDS_PER_MYR;
    kernels.logarithms(lnDt, lnDt, m);
    temperatureTerms(law, s_work.tempK.data(), tempTerm, m);
    moveToRateTemperatures(law, gDead, m);
    // Worked before the loop, which then waits on no division.
    CohortStep* steps = s_work.cohortSteps.data();
    for (int k = 0; k < m; ++k) steps[k] = cohortStep(stepLaw(law, tempTerm[k]), lnDt[k]);
    planRuns(law, gDead, m);
    const int* runStart = s_work.runStart.data();
    int firstAlive = 0, edge = 0;
    int merged = -1;  // the youngest cohort that takes the present run as one step
    for (int k = 0; k < m; ++k) {
        const CohortStep& step = steps[k];
        const int from = firstAlive > 0 ? firstAlive - 1 : 0;
        if (runStart[k] == k)
            merged = s_work.runOldest[k] >= from ? youngestBarelyAnnealed(s_work.runSteps[k], g, from, s_work.runOldest[k])
                                                 : -1;
        // The cohorts up to `merged` take the run as one step at its end.
        const int own = merged >= from ? merged + 1 : from;
        edge = firstChanged(step, g, own, k, edge);
        if (k > edge) kernels.advanceCohorts(step, g + edge, k - edge);
        if (merged >= from && (k + 1 == m || runStart[k + 1] != runStart[k])) {
            const CohortStep& run = s_work.runSteps[runStart[k]];
            advanceRange(run, g, firstChanged(run, g, from, merged + 1, from), merged + 1);
        }
        g[k] = step.g0 + step.gPerLnTime * step.lnDt;
        while (firstAlive <= k && !(g[firstAlive] < gDead)) ++firstAlive;
    }
    return firstAlive > 0 ? firstAlive - 1 : 0;
}

void clearPrediction(FTPrediction* out) {
    out->age = 0.0;
    out->oldestTrack = -1.0;
    out->oldestLength = -1.0;
    out->meanLength = 0.0;
    out->sdLength = 0.0;
    out->nsteps = 0;
    for (int b = 0; b <= FT_LENGTH_BINS; ++b) out->fdist[b] = 0.0;
}

// The sums run in four interleaved parts, which add up side by side instead
// of each addition waiting on the one before.
constexpr int kSumParts = 4;
static_assert(FT_LENGTH_BINS % kSumParts == 0, "the bins split evenly into the parts");

double sumOfParts(const double* part) { return (part[0] + part[1]) + (part[2] + part[3]); }

// Tracks shorter than about 2.15 um are not seen: the shortest of over
// 38,000 lengths measured by Carlson, Donelick & Ketcham (1999) was 2.18 um
// (Ketcham, Donelick & Donelick 2000), and the length model of Ketcham et al.
// (2007a) and Ketcham (2005) leaves lengths under 2.15 um out of the
// predicted distribution. Counting them would pull an unprojected mean length
// down by tenths of a micron on a strongly annealed history, where the wide
// Gaussians of the shortest tracks reach towards 0.
constexpr double kShortestSeenLength = 2.15;  // um
// The bins whose centre lies below it: 1..21, centres 0.05..2.05 um.
constexpr int kUnseenBins = 21;
static_assert((kUnseenBins - 0.5) * FT_BIN_WIDTH < kShortestSeenLength &&
                      (kUnseenBins + 0.5) * FT_BIN_WIDTH >= kShortestSeenLength,
              "the last unseen bin is the last whose centre lies below the shortest seen length");

void normaliseDistribution(FTPrediction* out) {
    for (int b = 1; b <= kUnseenBins; ++b) out->fdist[b] = 0.0;
    double sums[kSumParts] = {};
    for (int b = 1; b <= FT_LENGTH_BINS; b += kSumParts)
        for (int i = 0; i < kSumParts; ++i) sums[i] += out->fdist[b + i];
    const double sum = sumOfParts(sums);
    if (!(sum > 0.0)) return;
    const double perSum = 1.0 / sum;
    double means[kSumParts] = {}, squares[kSumParts] = {};
    for (int b = 1; b <= FT_LENGTH_BINS; b += kSumParts) {
        for (int i = 0; i < kSumParts; ++i) {
            out->fdist[b + i] *= perSum;
            const double x = (b + i - 0.5) * FT_BIN_WIDTH;
            means[i] += x * out->fdist[b + i];
            squares[i] += x * x * out->fdist[b + i];
        }
    }
    const double mean = sumOfParts(means), sq = sumOfParts(squares);
    out->meanLength = mean;
    const double var = sq - mean * mean;
    out->sdLength = var > 0.0 ? std::sqrt(var) : 0.0;
}

// Tracks born over one step, relative to the present production: the
// uranium-decay weight (exp(lambda t_old) - exp(lambda t_young)) / lambda,
// Ketcham, Donelick & Donelick (2000) eq. 6; its two exponentials are worked
// for all cohorts together.
void planProductionWeight(double startMa, double dtMa, double* expArgs) {
    expArgs[0] = kLambda238 * startMa;
    expArgs[1] = kLambda238 * (startMa - dtMa);
}

double productionWeight(const double* e) { return (e[0] - e[1]) / kLambda238; }

// The apatite's own reduced length below which its tracks are not counted.
double deadFrameLength(const FTKinetics& kin) {
    if (isKetchamModel(kin.model)) return kApatiteProjectedDead;
    return isLaslettModel(kin.model) ? kLaslettDead : kZirconDead;
}

// The part of a step whose tracks still count, with lengths falling linearly
// from `younger` to `older` over the step: the whole step, none, or the young
// part down to the dead length (the density drops to 0 there).
struct LivePart {
    double fraction, meanR;
};

LivePart livePart(double older, double younger, double dead) {
    if (!(younger >= dead)) return {0.0, 0.0};
    if (older >= dead) return {1.0, 0.5 * (older + younger)};
    const double fraction = younger > older ? (younger - dead) / (younger - older) : 1.0;
    return {fraction, 0.5 * (dead + younger)};
}

LengthTransform lengthTransform(const AnnealLaw& law, const FTKinetics& kin) {
    return {law.transform, law.alpha, law.beta, isKetchamModel(kin.model), kin.rmr0, kin.kappa};
}

// Neighbouring cohorts whose mean lengths and standard deviations nearly
// agree go into the distribution as one Gaussian of their summed weight and
// of their mixture's mean and variance. The mixture differs from that
// Gaussian only in its fourth and higher cumulants, by at most about
// (spread of the means / sd)^4 / 64 + 3/8 (spread of the sds / sd)^2 of its
// peak density, 4e-5 with these limits, and where the one Gaussian's cut at
// 4 sd falls a bin from its cohorts': within 1e-4 of the peak in all. A mean
// length moved by 0.002 um moves the density by 1e-3 of its peak. Near the
// present, where the steps are short, several cohorts share one Gaussian.
constexpr double kMergedSpread = 0.1;     // of the means, against the narrowest sd
constexpr double kMergedSdSpread = 1e-2;  // of the sds, against the narrowest

// A group of neighbouring cohorts being merged: the bounds of its mean
// lengths and sds, and the sums, weighted, of its lengths' offsets from the
// first one's mean and of their second moments about it.
struct CohortGroup {
    double origin, lowest, highest, narrowest, widest;
    double weight, offset, square;
};

CohortGroup startGroup(double mean, double sd, double weight) {
    return {mean, mean, mean, sd, sd, weight, 0.0, weight * sd * sd};
}

// Whether a cohort of this mean and sd may join the group.
bool joinsGroup(const CohortGroup& group, double mean, double sd) {
    const double low = minOf(group.lowest, mean), high = maxOf(group.highest, mean);
    const double narrowest = minOf(group.narrowest, sd), widest = maxOf(group.widest, sd);
    return high - low <= kMergedSpread * narrowest && widest - narrowest <= kMergedSdSpread * narrowest;
}

void addToGroup(CohortGroup* group, double mean, double sd, double weight) {
    const double d = mean - group->origin;
    group->lowest = minOf(group->lowest, mean);
    group->highest = maxOf(group->highest, mean);
    group->narrowest = minOf(group->narrowest, sd);
    group->widest = maxOf(group->widest, sd);
    group->weight += weight;
    group->offset += weight * d;
    group->square += weight * (sd * sd + d * d);
}

// The group's Gaussian into slot i of the counted cohorts.
void storeGroup(const CohortGroup& group, int i) {
    const double shift = group.weight > 0.0 ? group.offset / group.weight : 0.0;
    const double variance = group.weight > 0.0 ? group.square / group.weight - shift * shift : 0.0;
    s_work.countedMean[i] = group.origin + shift;
    s_work.countedSd[i] = variance > 0.0 ? std::sqrt(variance) : 0.0;
    s_work.countedWeight[i] = group.weight;
}

// Folds the n counted cohorts, their weights times their production, into
// groups (in place: a group is stored at or before its first cohort);
// returns the group count.
int mergeCohorts(int n) {
    const double* e = s_work.exps.data();
    int groups = 0;
    CohortGroup group{};
    for (int i = 0; i < n; ++i, e += kExpsPerCohort) {
        const double mean = s_work.countedMean[i], sd = s_work.countedSd[i];
        const double weight = s_work.countedWeight[i] * productionWeight(e);
        if (i > 0 && joinsGroup(group, mean, sd)) {
            addToGroup(&group, mean, sd, weight);
            continue;
        }
        if (i > 0) storeGroup(group, groups++);
        group = startGroup(mean, sd, weight);
    }
    if (n > 0) storeGroup(group, groups++);
    return groups;
}

// The counted cohorts' Gaussians, each weighted by its density, live
// fraction and production, into the length distribution. A Gaussian length
// distribution is cut at 4 standard deviations and put on the bins it
// reaches by its value at the first and its ratios from bin to bin: three
// exponentials per Gaussian instead of one per bin (the Gaussians were once
// most of the model's cost), all worked together.
void addGaussians(int n, double* fdist) {
    const TrackKernels& kernels = ActiveTrackKernels();
    kernels.exponentials(s_work.expArgs.data(), s_work.exps.data(), kExpsPerCohort * n);
    const int groups = mergeCohorts(n);
    BinnedGaussian* gaussians = s_work.countedGaussian.data();
    kernels.planGaussians({FT_BIN_WIDTH, FT_LENGTH_BINS}, s_work.countedMean.data(), s_work.countedSd.data(), groups,
                          gaussians);
    for (int i = 0; i < groups; ++i) {
        if (gaussians[i].firstBin > gaussians[i].lastBin) continue;
        gaussians[i].first *= s_work.countedWeight[i];
        kernels.addGaussian(gaussians[i], fdist, FT_LENGTH_BINS);
    }
}

// ---- Steps whose tracks' lengths change much --------------------------------------------
// A step's tracks are counted at the mean of the present lengths of the two
// cohorts born at its ends. Where those differ much, as across the front of
// total annealing or among the youngest tracks of an apatite that is hot
// today, which anneal fast, the mean misplaces the front and misweighs the
// lengths. Such a step is split after the fact: cohorts born within it take
// the rest of it as one step of its own and then the steps after it, and
// the step is counted in parts between them. The lengths of cohorts born
// in a step fall from one end to the other (an older cohort has seen
// everything a younger one has), so the two ends bound every part.

// ln of the power mean of T^k over a ramp of half-width x T (see
// rateTemperatureShifts), for one step.
double lnRampPowerMean(double x, double k) {
    if (takesSeries(x, k)) return rampPowerMeanSeries(x, k + 1.0);
    const double n = k + 1.0;
    return std::log((std::exp(n * std::log1p(x)) - std::exp(n * std::log1p(-x))) / (2.0 * x * n));
}

// The part of step j after `from` (a fraction of it, from its older end) as
// one step at the temperature of its mean annealing rate, given the ln of
// its mean temperature T (K) and of its duration in seconds.
CohortStep stepRest(const AnnealLaw& law, double gDead, int j, double from, double T, double lnT, double lnDt) {
    const double ramp = s_work.rampK[j];
    double term = law.arrhenius ? 1.0 / T : -lnT;
    if (!law.parallel) term -= law.c3;
    const double x = std::fabs(ramp) * (1.0 - from) / (2.0 * T);
    const double k = rateExponent(law, (gDead - law.c0) / law.c1, T, term);
    if (x > kNarrowRamp && x < kWidestRamp && k > 1.0) {
        const double shift = lnRampPowerMean(x, k) / k;
        if (law.arrhenius) {
            term = temperatureTerm(law, T * std::exp(shift));
        } else {
            term -= shift;
        }
    }
    return cohortStep(stepLaw(law, term), lnDt);
}

// The parts of each counted step firstRead..m-1 (1: the step as it is)
// into s_work.parts; the first of their inner cohorts into
// s_work.firstPart. Returns the inner cohorts' count.
int planParts(const FTKinetics& kin, int m, int firstRead, double dead) {
    const double* r = s_work.cohortR.data();
    int* parts = s_work.parts.data();
    int* first = s_work.firstPart.data();
    int count = 0;
    for (int j = firstRead; j < m; ++j) {
        const double younger = j + 1 < m ? r[j + 1] : frameLength(kin, 1.0);
        const double change = younger - r[j];
        parts[j] = 1;
        first[j] = count;
        if (!(younger >= dead) || !(change > kMaxPartLengthChange)) continue;
        parts[j] = static_cast<int>(std::fmin(std::ceil(change / kMaxPartLengthChange), kMaxParts));
        if (j + 1 == m) parts[j] += kPresentHalvings;
        count += parts[j] - 1;
    }
    return count;
}

// Where part i of step j starts, as a fraction of the step from its older
// end (i = parts: its end). Parts are equal, but in the step that ends at
// the present, where tracks are born unannealed and shorten as the log of
// their age, the youngest of them is halved kPresentHalvings times more when
// the step is split at all (planParts); an unsplit step is one part.
double partStart(int j, int i, int parts, int m) {
    if (i >= parts) return 1.0;
    const int equal = j + 1 == m && parts > 1 ? parts - kPresentHalvings : parts;
    if (i < equal) return static_cast<double>(i) / equal;
    return 1.0 - (1.0 / equal) / static_cast<double>(1 << (i + 1 - equal));  // exact: a power of two
}

// Anneals the inner cohorts of the split steps (oldest first) to the
// present and leaves their reduced lengths in s_work.partR. As in
// annealCohorts, older dead cohorts keep the state they died with.
void annealParts(const AnnealLaw& law, const FTKinetics& kin, double gDead, int m, int firstRead, int count) {
    ensurePartCapacity(count);
    const TrackKernels& kernels = ActiveTrackKernels();
    double* g = s_work.partG.data();
    const int* parts = s_work.parts.data();
    // The rests' mean temperatures and durations, and their logarithms worked together.
    double* restT = s_work.partT.data();
    double* lnRestT = s_work.partR.data();  // free until the lengths below
    double* lnRestDt = s_work.partLnDt.data();
    for (int k = firstRead, i0 = 0; k < m; ++k) {
        for (int i = 1; i < parts[k]; ++i, ++i0) {
            const double from = partStart(k, i, parts[k], m);
            restT[i0] = s_work.tempK[k] + 0.5 * s_work.rampK[k] * from;
            lnRestDt[i0] = s_work.dtMa[k] * (1.0 - from) * SECONDS_PER_MYR;
        }
    }
    kernels.logarithms(restT, lnRestT, count);
    kernels.logarithms(lnRestDt, lnRestDt, count);
    int born = 0, alive = 0, edge = 0;
    for (int k = firstRead; k < m; ++k) {
        // The youngest dead one too: its length may bound the front of total annealing.
        const int from = alive > 0 ? alive - 1 : 0;
        edge = firstChanged(s_work.cohortSteps[k], g, from, born, edge);
        if (born > edge) kernels.advanceCohorts(s_work.cohortSteps[k], g + edge, born - edge);
        for (int i = 1; i < parts[k]; ++i, ++born) {
            const CohortStep rest =
                    stepRest(law, gDead, k, partStart(k, i, parts[k], m), restT[born], lnRestT[born], lnRestDt[born]);
            g[born] = rest.g0 + rest.gPerLnTime * rest.lnDt;
        }
        while (alive < born && !(g[alive] < gDead)) ++alive;
    }
    kernels.reducedLengths(lengthTransform(law, kin), g, s_work.partR.data(), count);
}

// The present length of the tracks born midway between bounding cohorts p
// (younger) and p + 1, on the cubic through the bounds p - 1 to p + 2
// (lengths are smooth in the birth time), or on the quadratic of the three
// on one side where the other bound is a point of the history, at whose
// bend the lengths bend too; -1 next to the present (where lengths go as
// the log of the age), between two points of the history, and where the
// curve would leave the two bounds' range.
double midLength(const double* age, const double* r, const unsigned char* atPoint, int p, int bounds) {
    if (p < 1 || p + 1 >= bounds || (atPoint[p] && atPoint[p + 1])) return -1.0;
    const double x1 = age[p], x2 = age[p + 1], h = 0.5 * (x2 - x1);
    double mid;
    if (atPoint[p]) {
        if (p + 2 >= bounds) return -1.0;
        const double x3 = age[p + 2], b = x3 - x1 - h;
        mid = r[p] * b / (2.0 * (x3 - x1)) + r[p + 1] * b / (2.0 * (x3 - x2)) - r[p + 2] * h * h / ((x3 - x1) * (x3 - x2));
    } else if (atPoint[p + 1] || p + 2 >= bounds) {
        const double x0 = age[p - 1], a = x1 + h - x0;
        mid = -r[p - 1] * h * h / ((x1 - x0) * (x2 - x0)) + r[p] * a / (2.0 * (x1 - x0)) + r[p + 1] * a / (2.0 * (x2 - x0));
    } else {
        const double x0 = age[p - 1], x3 = age[p + 2];
        const double a = x1 + h - x0, b = x3 - x1 - h;  // the middle's distances
        mid = -r[p - 1] * h * h * b / ((x1 - x0) * (x2 - x0) * (x3 - x0)) +
              r[p] * a * h * b / ((x1 - x0) * (x2 - x1) * (x3 - x1)) +
              r[p + 1] * a * h * b / ((x2 - x0) * (x2 - x1) * (x3 - x2)) -
              r[p + 2] * a * h * h / ((x3 - x0) * (x3 - x1) * (x3 - x2));
    }
    return mid >= minOf(r[p], r[p + 1]) && mid <= maxOf(r[p], r[p + 1]) ? mid : -1.0;
}

// The tracks of a part whose lengths fall from `younger` to `older` through
// `mid` (-1: linearly) at its middle, wholly alive: their mean length and
// density by Simpson's rule. The mean of the two ends alone leaves the
// curvature of the lengths in the birth time out, which on a heating path
// adds up over the steps to some 0.05 % of an age at a tenth of the age a
// step.
// `olderDensity`, `youngerDensity`: the densities at the ends. The Laslett
// table's density bends sharply between its rows, where the rule would
// err more than the mean of the ends: it keeps that.
CohortLengths simpsonLengths(const FTKinetics& kin, double older, double younger, double mid, double olderDensity,
                             double youngerDensity) {
    if (!(mid > 0.0) || isLaslettModel(kin.model)) return cohortLengths(kin, 0.5 * (older + younger));
    const double midDensity = cohortLengths(kin, mid).density;
    const double sum = olderDensity + 4.0 * midDensity + youngerDensity;
    // The tracks' mean length weighs each length by its density.
    const double meanR = sum > 0.0 ? (olderDensity * older + 4.0 * midDensity * mid + youngerDensity * younger) / sum
                                   : (older + 4.0 * mid + younger) / 6.0;
    CohortLengths c = cohortLengths(kin, meanR);
    c.density = sum / 6.0;
    return c;
}

// Counts the tracks born between bounding cohorts p (younger) and p + 1
// as counted cohort n; returns the next n.
int countPart(const FTKinetics& kin, int p, int bounds, double dead, int n, double* densityTime, FTPrediction* out) {
    const double* age = s_work.boundAge.data();
    const double* bound = s_work.boundR.data();
    const double* density = s_work.boundDensity.data();
    const double olderR = bound[p + 1], youngerR = bound[p];
    const double startMa = age[p + 1], dtMa = age[p + 1] - age[p];
    const LivePart live = livePart(olderR, youngerR, dead);
    if (!(live.fraction > 0.0)) return n;
    const CohortLengths c = live.fraction < 1.0 ? cohortLengths(kin, live.meanR)
                                                : simpsonLengths(kin, olderR, youngerR, midLength(age, bound, s_work.boundAtPoint.data(), p, bounds),
                                                                 density[p + 1], density[p]);
    if (!(c.density > 0.0)) return n;
    const double r = kin.projected ? c.rc : c.rm;
    const double length = r * kin.l0;
    out->oldestTrack = startMa;
    out->oldestLength = length;
    *densityTime += c.density * live.fraction * dtMa;
    s_work.countedMean[n] = length;
    s_work.countedSd[n] = ReducedLengthSD(r, kin.projected) * kin.l0;
    s_work.countedWeight[n] = c.density * live.fraction;
    planProductionWeight(startMa, dtMa, s_work.expArgs.data() + kExpsPerCohort * n);
    return n + 1;
}

// The cohorts bounding the counted parts of the steps firstRead..m-1, from
// the present back, into s_work.boundAge and s_work.boundR, with their
// densities and whether they are born at one of the history's n points
// (times t); returns their count.
int listBounds(const FTKinetics& kin, int m, int firstRead, int n, const double* t) {
    double* age = s_work.boundAge.data();
    double* r = s_work.boundR.data();
    unsigned char* atPoint = s_work.boundAtPoint.data();
    const double* partR = s_work.partR.data();
    age[0] = s_work.startMa[m - 1] - s_work.dtMa[m - 1];
    r[0] = frameLength(kin, 1.0);  // the tracks born at the present are unannealed
    atPoint[0] = 1;
    int bounds = 1, point = n - 1;
    for (int j = m - 1; j >= firstRead; --j) {
        const int parts = s_work.parts[j];
        for (int i = parts - 1; i >= 0; --i, ++bounds) {
            age[bounds] = s_work.startMa[j] - partStart(j, i, parts, m) * s_work.dtMa[j];
            r[bounds] = i == 0 ? s_work.cohortR[j] : partR[s_work.firstPart[j] + i - 1];
            while (point > 0 && t[point] < age[bounds]) --point;
            atPoint[bounds] = t[point] == age[bounds];
        }
    }
    for (int p = 0; p < bounds; ++p) s_work.boundDensity[p] = cohortLengths(kin, r[p]).density;
    return bounds;
}

// Counts the steps' tracks (in parts where their lengths change much) into
// the age and the length distribution. Lengths fall with age, so the steps
// older than the first one that reaches the dead length hold no countable
// tracks; the cohorts older than `firstRead` are dead and were left as they
// died.
void countTracks(const AnnealLaw& law, const FTKinetics& kin, double gDead, int m, int firstRead, int points,
                 const double* t, FTPrediction* out) {
    const double dead = deadFrameLength(kin);
    const TrackKernels& kernels = ActiveTrackKernels();
    kernels.reducedLengths(lengthTransform(law, kin), s_work.cohortG.data() + firstRead,
                           s_work.cohortR.data() + firstRead, m - firstRead);
    const int inner = planParts(kin, m, firstRead, dead);
    if (inner > 0) annealParts(law, kin, gDead, m, firstRead, inner);
    ensureCountedCapacity(m + inner);
    const int bounds = listBounds(kin, m, firstRead, points, t);
    const double* r = s_work.boundR.data();
    int n = 0;
    double densityTime = 0.0;
    for (int p = 0; p + 1 < bounds && r[p] >= dead; ++p) n = countPart(kin, p, bounds, dead, n, &densityTime, out);
    out->age = densityTime / standardDensity(kin.model);
    addGaussians(n, out->fdist);
}

}  // namespace

bool KnownAnnealingModel(int code) { return lawOf(code) != nullptr; }

double RampPowerMeanLn(double x, double n) { return rampPowerMeanSeries(x, n); }

double CohortReducedLength(const LengthTransform& law, double g) {
    double r;
    switch (law.transform) {
        case TRANSFORM_BOXCOX: {
            const double y = 1.0 + law.alpha * g;
            // Off the law's range: no annealing yet (alpha > 0) or erased (alpha < 0).
            if (!(y > 0.0)) {
                r = law.alpha > 0.0 ? 1.0 : 0.0;
                break;
            }
            const double base = 1.0 - law.beta * std::pow(y, 1.0 / law.alpha);
            r = base > 0.0 ? std::pow(base, 1.0 / law.beta) : 0.0;
            break;
        }
        case TRANSFORM_INV_POWER:
            r = g > 0.0 ? 1.0 / (std::pow(g, 1.0 / law.alpha) + 1.0) : 1.0;
            break;
        case TRANSFORM_NEG_INV_POWER:
            r = g < 0.0 ? 1.0 / (std::pow(-g, 1.0 / law.alpha) + 1.0) : 0.0;
            break;
        case TRANSFORM_LOGLOG:
            r = std::exp(-std::exp(g));
            break;
        default:
            r = 1.0 - std::exp(g);
            break;
    }
    r = r > 0.0 ? (r > 1.0 ? 1.0 : r) : 0.0;  // also NaN
    if (!law.toApatiteFrame) return r;
    return r > law.rmr0 ? std::pow((r - law.rmr0) / (1.0 - law.rmr0), law.kappa) : 0.0;
}

bool IsZirconModel(int code) {
    return code == ANNEAL_TAGAMI1998 || code == ANNEAL_YAMADA_LONG || code == ANNEAL_YAMADA_SHORT;
}

double KetchamRmr0(int model, int kinparType, double value, int etchant) {
    double rmr0;
    switch (kinparType) {
        case KIN_DPAR: rmr0 = rmr0FromDpar(model, dparAt55Molar(value, etchant)); break;
        // Effective Cl is taken as Cl: its own definition was not available.
        case KIN_CL_APFU:
        case KIN_ECL: rmr0 = rmr0FromCl(model, value); break;
        case KIN_OH_APFU: rmr0 = rmr0FromOH(value); break;
        case KIN_CL_WT: rmr0 = rmr0FromCl(model, clWtToApfu(value)); break;
        case KIN_RMR0: rmr0 = value; break;
        default: rmr0 = rmr0FromDpar(model, 1.75); break;  // no kinetic value: Durango-like
    }
    if (!std::isfinite(rmr0)) rmr0 = 0.84;
    return clamp(rmr0, 0.0, 0.99);
}

double KetchamKappa(int model, double rmr0) {
    if (model == ANNEAL_KETCHAM1999) return 1.0 - rmr0;
    const double kappa = 1.04 - rmr0;
    return kappa < 1.0 ? kappa : 1.0;
}

double InitialTrackLength(int model, int kinparType, double value, int projected, int cf,
                          int etchant, int calcInitial, double givenLength) {
    (void)cf;
    if (isKetchamModel(model) && calcInitial == 1)
        return initialLengthFromKinetics(model, kinparType, value, projected, etchant);
    if (givenLength > 0.0) return givenLength;
    switch (model) {
        case ANNEAL_TAGAMI1998: return kL0Tagami;
        case ANNEAL_YAMADA_LONG: return kL0YamadaLong;
        case ANNEAL_YAMADA_SHORT: return kL0YamadaShort;
        default: return kL0Apatite;
    }
}

double AnnealedReducedLength(int model, double seconds, double tempK) {
    const AnnealLaw* law = lawOf(model);
    if (law == nullptr) return 1.0;
    return gToReducedLength(*law, lawG(*law, std::log(seconds), temperatureTerm(*law, tempK)));
}

// Ketcham, Donelick & Donelick (2000) eq. 8b (8a for Cf-irradiated mounts).
double ProjectedToMeanReduced(double rc, int cf) {
    const double rm = cf == 1 ? 1.396 * rc - 0.4017 : -1.499 * rc * rc + 4.150 * rc - 1.656;
    return rm > 0.0 ? rm : 0.0;
}

double MeanToProjectedReduced(double rm, int cf) {
    if (rm < 0.0) rm = 0.0;
    if (cf == 1) return (rm + 0.4017) / 1.396;
    const double disc = 4.150 * 4.150 - 4.0 * 1.499 * (1.656 + rm);
    return (4.150 - std::sqrt(disc > 0.0 ? disc : 0.0)) / (2.0 * 1.499);
}

// Carlson & Donelick (unpublished), as plotted in Ketcham, Donelick &
// Donelick (2000) Fig. 1 and used in Ketcham's code. Zircon tracks take the
// unprojected relation: none was published for them.
double ReducedLengthSD(double r, int projected) {
    if (projected == 1) return 0.1081 - 0.1642 * r + 0.1052 * r * r;
    return 0.4572 - 0.8815 * r + 0.4947 * r * r;
}

int SetUpKinetics(FTKinetics* kin, int model, int kinparType, double value, int projected, int cf,
                  int etchant, int calcInitial, double givenLength, double lengthScale) {
    kin->model = model;
    kin->projected = (projected == 1 && !IsZirconModel(model)) ? 1 : 0;
    kin->cf = cf == 1 ? 1 : 0;
    kin->rmr0 = 0.0;
    kin->kappa = 1.0;
    if (isKetchamModel(model)) {
        kin->rmr0 = KetchamRmr0(model, kinparType, value, etchant);
        kin->kappa = KetchamKappa(model, kin->rmr0);
    }
    kin->l0 = InitialTrackLength(model, kinparType, value, kin->projected, cf, etchant, calcInitial,
                                 std::fabs(givenLength)) *
              (lengthScale > 0.0 ? lengthScale : 1.0);
    return KnownAnnealingModel(model) ? 0 : 1;
}

int ketch_main(int npoints, const double* time_ma, const double* temp_c, const FTKinetics* kin,
               FTPrediction* out) {
    clearPrediction(out);
    const AnnealLaw* law = lawOf(kin->model);
    if (law == nullptr || !historyIsUsable(npoints, time_ma, temp_c)) return 1;
    const double gDead = reducedLengthToG(*law, deadReducedLength(*kin));
    const int m = buildSteps(*law, gDead, kin->model, npoints, time_ma, temp_c);
    out->nsteps = m;
    const int firstRead = annealCohorts(*law, m, gDead);
    countTracks(*law, *kin, gDead, m, firstRead, npoints, time_ma, out);
    normaliseDistribution(out);
    return 0;
}

int AnnealingStepsBound(int points, double temperatureRange) {
    if (points < 2) return 1;
    const double refine = StepRefinementFactor();
    const double range = std::fabs(temperatureRange);
    // Per segment: its temperature pieces at the finest temperature step,
    // five more at the edges of the band, of the hot range and of the front
    // of total annealing, and one for rounding; over the history: the base
    // steps and the young ones. Steps that shrink by a fraction f of the
    // age start where the base step reaches it, at most maxDt / f, and end
    // at the youngest age, at least kYoungestFraction of the span.
    const auto shrinkingSteps = [](double f) {
        return std::ceil(std::log(1.0 / (kBaseSteps * f * kYoungestFraction)) / f);
    };
    const double finestDT = std::fmin(kMaxStepDTNearTA, kAliveMaxDT);
    const double perSegment = std::ceil(range * refine / finestDT) + 6.0;
    const double bound = (points - 1) * perSegment + (kBaseSteps + shrinkingSteps(kHotAgeFraction)) * refine;
    return bound < 1e8 ? static_cast<int>(bound) : 100000000;
}

void ReserveAnnealingSteps(int steps) {
    if (steps > 0) ensureCapacity(steps);
}
