// Fission-track annealing of one thermal history.
//
// Every model here is a fanning law g(r) = c0 + c1 (ln t - c2) / (f(T) - c3),
// with f(T) = ln(1/T) (curvilinear) or 1/T (Arrhenius) and a model-specific
// transform g(r) of the reduced length r. Because g depends on r alone, a
// cohort can carry g from one step to the next: the equivalent time at the
// new temperature is read straight from g, and r is needed only at the end.
#include "ketch.h"

#include <cmath>

namespace {

constexpr double kSecondsPerMyr = 3.15576e13;
constexpr double kKelvin = 273.15;

// Reduced-length transforms of the laws.
constexpr int TRANSFORM_BOXCOX = 0;      // [((1 - r^beta)/beta)^alpha - 1] / alpha
constexpr int TRANSFORM_INV_POWER = 1;   // (1/r - 1)^alpha
constexpr int TRANSFORM_LOG = 2;         // ln(1 - r)
// -(1/r - 1)^alpha for a law with alpha < 0 written with c0 and c1 negated, so
// that g grows with annealing as it does for every other law.
constexpr int TRANSFORM_NEG_INV_POWER = 3;

struct AnnealLaw {
    int transform;
    double alpha, beta;
    double c0, c1, c2, c3;
    int arrhenius;  // 1: f(T) = 1/T, 0: f(T) = ln(1/T)
};

// Ketcham, Donelick & Carlson (1999), fanning curvilinear fit of the most
// resistant apatite; t in seconds.
constexpr AnnealLaw kKetcham1999 = {TRANSFORM_BOXCOX, -0.12327, -11.988, -19.844, 0.38951,
                                    -51.253, -7.6423, 0};
// Ketcham et al. (2007), fanning curvilinear, c-axis projected lengths.
constexpr AnnealLaw kKetcham2007 = {TRANSFORM_INV_POWER, 0.04672, 0.0, 0.39528, 0.01073,
                                    -65.12969, -7.91715, 0};
// Laslett et al. (1987), Durango, unprojected mean lengths.
constexpr AnnealLaw kLaslett1987 = {TRANSFORM_BOXCOX, 0.35, 2.7, -4.87, 0.000168, -28.12, 0.0, 1};
// Yamada et al. (2007), zero-damage zircon, fanning curvilinear fit (the same
// constants anneal zircon radiation damage in the He model).
constexpr AnnealLaw kYamadaLong = {TRANSFORM_NEG_INV_POWER, -0.05721, 0.0, -6.24534, 0.11977,
                                   -314.937, -14.2868, 0};
// Tagami et al. (1998) and the short-term zircon calibration: fanning
// Arrhenius laws ln(1 - r) = c0 + c1 T (ln t - c2) matched to their
// partial-annealing zones (10 Myr isothermal: r = 0.9 at 230 / 250 deg C and
// r = 0.4 at 310 / 330 deg C).
constexpr AnnealLaw kTagami1998 = {TRANSFORM_LOG, 0.0, 0.0, -13.57, 3.64e-4, -28.16, 0.0, 1};
constexpr AnnealLaw kYamadaShort = {TRANSFORM_LOG, 0.0, 0.0, -14.02, 3.64e-4, -28.16, 0.0, 1};

// Zircon initial lengths (um) of the sample settings.
constexpr double kL0Tagami = 11.35;
constexpr double kL0YamadaLong = 11.63;
constexpr double kL0YamadaShort = 11.17;
constexpr double kL0Apatite = 16.3;

// Reduced densities at which a cohort stops contributing (RcDensity's zeros).
constexpr double kApatiteProjectedDensityZero = 0.55;
constexpr double kLaslettDensityZero = 0.44;
constexpr double kZirconDensityZero = 0.488;

// Time stepping: a step changes temperature by at most kMaxStepDT and lasts
// at most 1/kMinTimeSteps of the history; both grow together when a history
// would need more than KETCH_MAX_STEPS steps.
constexpr double kMaxStepDT = 2.5;
constexpr double kMinTimeSteps = 60.0;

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
        case ANNEAL_YAMADA_LONG: return &kYamadaLong;
        case ANNEAL_YAMADA_SHORT: return &kYamadaShort;
        default: return nullptr;
    }
}

double temperatureTerm(const AnnealLaw& law, double tempK) {
    return (law.arrhenius ? 1.0 / tempK : -std::log(tempK)) - law.c3;
}

double lawG(const AnnealLaw& law, double lnTime, double tempTerm) {
    return law.c0 + law.c1 * (lnTime - law.c2) / tempTerm;
}

double lawLnEquivTime(const AnnealLaw& law, double g, double tempTerm) {
    return law.c2 + (g - law.c0) * tempTerm / law.c1;
}

double gToReducedLength(const AnnealLaw& law, double g) {
    double r;
    switch (law.transform) {
        case TRANSFORM_BOXCOX: {
            const double y = 1.0 + law.alpha * g;
            // Off the law's range: no annealing yet (alpha > 0) or erased (alpha < 0).
            if (!(y > 0.0)) return law.alpha > 0.0 ? 1.0 : 0.0;
            const double base = 1.0 - law.beta * std::pow(y, 1.0 / law.alpha);
            if (!(base > 0.0)) return 0.0;
            r = std::pow(base, 1.0 / law.beta);
            break;
        }
        case TRANSFORM_INV_POWER:
            if (!(g > 0.0)) return 1.0;
            r = 1.0 / (std::pow(g, 1.0 / law.alpha) + 1.0);
            break;
        case TRANSFORM_NEG_INV_POWER:
            if (!(g < 0.0)) return 0.0;
            r = 1.0 / (std::pow(-g, 1.0 / law.alpha) + 1.0);
            break;
        default:
            r = 1.0 - std::exp(g);
            break;
    }
    if (!(r > 0.0)) return 0.0;
    return r > 1.0 ? 1.0 : r;
}

double reducedLengthToG(const AnnealLaw& law, double r) {
    switch (law.transform) {
        case TRANSFORM_BOXCOX:
            return (std::pow((1.0 - std::pow(r, law.beta)) / law.beta, law.alpha) - 1.0) / law.alpha;
        case TRANSFORM_INV_POWER: return std::pow(1.0 / r - 1.0, law.alpha);
        case TRANSFORM_NEG_INV_POWER: return -std::pow(1.0 / r - 1.0, law.alpha);
        default: return std::log(1.0 - r);
    }
}

// Reduced length (of the law) below which a cohort holds no countable tracks.
double deadReducedLength(const FTKinetics& kin) {
    if (isKetchamModel(kin.model))
        return kin.rmr0 + (1.0 - kin.rmr0) * std::pow(kApatiteProjectedDensityZero, 1.0 / kin.kappa);
    if (isLaslettModel(kin.model)) return kLaslettDensityZero;
    return kZirconDensityZero;
}

double clWtToApfu(double wt) { return wt * 2.0 / 6.812; }  // pure chlorapatite: 2 apfu at 6.812 wt %

double dparAt55Molar(double dpar, int etchant) { return etchant != 0 ? 0.9231 * dpar + 0.2515 : dpar; }

double rmr0FromHalogen(double apfu, double slope) {
    return 1.0 - std::exp(slope * (1.0 - std::fabs(apfu - 1.0)) - 1.834);
}

double rmr0FromDpar(int model, double dpar) {
    if (model == ANNEAL_KETCHAM1999) return 1.0 - std::exp(0.647 * (dpar - 1.75) - 1.834);
    if (dpar >= 4.58) return 0.0;
    return 0.84 * std::pow((4.58 - dpar) / 2.98, 0.21);
}

double clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Dpar (5.5 M) that the 2007 relation maps to the given rmr0.
double dparForRmr0(double rmr0) { return 4.58 - 2.98 * std::pow(rmr0 / 0.84, 1.0 / 0.21); }

double standardDensity(int model) { return IsZirconModel(model) ? 1.0 : FT_STANDARD_DENSITY; }

double cohortDensity(int model, double rc, double rm) {
    // RcDensity's laws: apatite projected (Ketcham), Laslett unprojected, zircon.
    if (isKetchamModel(model)) {
        if (rc > 0.757) return 1.6 * rc - 0.599;
        if (rc >= 0.55) return 9.205 * rc * rc - 9.157 * rc + 2.269;
        return 0.0;
    }
    double d;
    if (isLaslettModel(model)) {
        d = rm > 0.65 ? rm : (rm - 0.44) / 0.3231;
    } else {
        d = 1.25 * (rm - 0.2);
        if (d < 0.36) d = 0.0;
    }
    return d < 0.0 ? 0.0 : d;
}

// ---- Workspace (the forward model allocates nothing) -----------------------
double s_stepStartMa[KETCH_MAX_STEPS];  // older end of each step (Ma)
double s_stepDtMa[KETCH_MAX_STEPS];     // duration (Ma)
double s_stepTempK[KETCH_MAX_STEPS];    // mean temperature (K)
double s_cohortG[KETCH_MAX_STEPS];      // annealing state of the cohort born in the step

int piecesForSegment(double dtMa, double dT, double maxDT, double maxDt) {
    if (!(dtMa > 0.0)) return 0;
    double n = std::ceil(std::fabs(dT) / maxDT);
    const double nt = std::ceil(dtMa / maxDt);
    if (nt > n) n = nt;
    if (n < 1.0) n = 1.0;
    if (n > KETCH_MAX_STEPS + 1.0) n = KETCH_MAX_STEPS + 1.0;
    return static_cast<int>(n);
}

int countSteps(int n, const double* t, const double* T, double maxDT, double maxDt) {
    int total = 0;
    for (int i = 0; i + 1 < n; ++i) {
        total += piecesForSegment(t[i] - t[i + 1], T[i + 1] - T[i], maxDT, maxDt);
        if (total > KETCH_MAX_STEPS) return total;
    }
    return total;
}

// Splits the history into steps; returns their count, or -1 when even one
// step per segment exceeds the workspace.
int buildSteps(int n, const double* t, const double* T) {
    const double span = t[0] - t[n - 1];
    double maxDT = kMaxStepDT;
    double maxDt = span / kMinTimeSteps;
    int total = countSteps(n, t, T, maxDT, maxDt);
    for (int attempt = 0; total > KETCH_MAX_STEPS && attempt < 60; ++attempt) {
        maxDT *= 1.5;
        maxDt *= 1.5;
        total = countSteps(n, t, T, maxDT, maxDt);
    }
    if (total > KETCH_MAX_STEPS || total < 1) return -1;
    int m = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const double dt = t[i] - t[i + 1];
        const double dT = T[i + 1] - T[i];
        const int pieces = piecesForSegment(dt, dT, maxDT, maxDt);
        for (int p = 0; p < pieces; ++p) {
            const double f0 = static_cast<double>(p) / pieces;
            const double f1 = static_cast<double>(p + 1) / pieces;
            s_stepStartMa[m] = t[i] - f0 * dt;
            s_stepDtMa[m] = dt / pieces;
            s_stepTempK[m] = T[i] + 0.5 * (f0 + f1) * dT + kKelvin;
            ++m;
        }
    }
    return m;
}

bool historyIsUsable(int n, const double* t, const double* T) {
    if (n < 2 || n > KETCH_MAX_POINTS) return false;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(t[i]) || !std::isfinite(T[i]) || T[i] + kKelvin <= 0.0) return false;
        if (i > 0 && t[i] > t[i - 1]) return false;
    }
    return t[0] > t[n - 1];
}

// Walks every cohort through the steps after its birth. Cohorts die oldest
// first (an older cohort has seen everything a younger one has), so the
// loop starts at the oldest one still alive.
void annealCohorts(const AnnealLaw& law, int m, double gDead) {
    int firstAlive = 0;
    for (int k = 0; k < m; ++k) {
        const double F = temperatureTerm(law, s_stepTempK[k]);
        const double dt = s_stepDtMa[k] * kSecondsPerMyr;
        for (int j = firstAlive; j < k; ++j) {
            const double lnTeq = lawLnEquivTime(law, s_cohortG[j], F);
            s_cohortG[j] = lawG(law, std::log(std::exp(lnTeq) + dt), F);
        }
        s_cohortG[k] = lawG(law, std::log(dt), F);
        while (firstAlive <= k && !(s_cohortG[firstAlive] < gDead)) ++firstAlive;
    }
}

// Adds a Gaussian of the given weight, cut at 4 standard deviations, to the
// bins 1..200 it reaches.
void addGaussian(double* fdist, double mean, double sd, double weight) {
    if (!(sd > 0.0) || !std::isfinite(mean) || !std::isfinite(sd)) return;
    const double inv = 1.0 / sd;
    const double scale = weight * FT_BIN_WIDTH * inv * 0.3989422804014327;
    const double first = clamp(std::floor((mean - 4.0 * sd) / FT_BIN_WIDTH) + 1.0, 1.0, FT_LENGTH_BINS + 1.0);
    const double last = clamp(std::ceil((mean + 4.0 * sd) / FT_BIN_WIDTH), 0.0, FT_LENGTH_BINS);
    const int lo = static_cast<int>(first), hi = static_cast<int>(last);
    for (int b = lo; b <= hi; ++b) {
        const double z = ((b - 0.5) * FT_BIN_WIDTH - mean) * inv;
        fdist[b] += scale * std::exp(-0.5 * z * z);
    }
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

void normaliseDistribution(FTPrediction* out) {
    double sum = 0.0;
    for (int b = 1; b <= FT_LENGTH_BINS; ++b) sum += out->fdist[b];
    if (!(sum > 0.0)) return;
    double mean = 0.0, sq = 0.0;
    for (int b = 1; b <= FT_LENGTH_BINS; ++b) {
        out->fdist[b] /= sum;
        const double x = (b - 0.5) * FT_BIN_WIDTH;
        mean += x * out->fdist[b];
        sq += x * x * out->fdist[b];
    }
    out->meanLength = mean;
    const double var = sq - mean * mean;
    out->sdLength = var > 0.0 ? std::sqrt(var) : 0.0;
}

// Reduced lengths of a cohort in both frames from the law's reduced length.
void cohortReducedLengths(const FTKinetics& kin, double r, double* rc, double* rm) {
    if (isKetchamModel(kin.model)) {
        *rc = r > kin.rmr0 ? std::pow((r - kin.rmr0) / (1.0 - kin.rmr0), kin.kappa) : 0.0;
        *rm = ProjectedToMeanReduced(*rc);
    } else if (isLaslettModel(kin.model)) {
        *rm = r;
        *rc = MeanToProjectedReduced(r);
    } else {
        *rm = r;
        *rc = r;
    }
}

}  // namespace

bool KnownAnnealingModel(int code) { return lawOf(code) != nullptr; }

bool IsZirconModel(int code) {
    return code == ANNEAL_TAGAMI1998 || code == ANNEAL_YAMADA_LONG || code == ANNEAL_YAMADA_SHORT;
}

double KetchamRmr0(int model, int kinparType, double value, int etchant) {
    double rmr0;
    switch (kinparType) {
        case KIN_DPAR: rmr0 = rmr0FromDpar(model, dparAt55Molar(value, etchant)); break;
        case KIN_CL_APFU:
        case KIN_ECL: rmr0 = rmr0FromHalogen(value, 2.107); break;
        case KIN_OH_APFU: rmr0 = rmr0FromHalogen(value, 2.143); break;
        case KIN_CL_WT: rmr0 = rmr0FromHalogen(clWtToApfu(value), 2.107); break;
        case KIN_RMR0: rmr0 = value; break;
        default: rmr0 = rmr0FromDpar(model, 1.75); break;  // no kinetic value: Durango-like
    }
    if (!std::isfinite(rmr0)) rmr0 = 0.84;
    return clamp(rmr0, 0.0, 0.99);
}

double KetchamKappa(int model, double rmr0) {
    return (model == ANNEAL_KETCHAM1999 ? 1.0 : 1.04) - rmr0;
}

double InitialTrackLength(int model, int kinparType, double value, int projected, int cf,
                          int etchant, int calcInitial, double givenLength) {
    if (isKetchamModel(model) && calcInitial == 1) {
        const double dpar = kinparType == KIN_DPAR
                                ? dparAt55Molar(value, etchant)
                                : dparForRmr0(KetchamRmr0(model, kinparType, value, etchant));
        if (projected == 1) return cf == 1 ? 16.10 + 0.205 * dpar : 15.63 + 0.283 * dpar;
        return cf == 1 ? 15.83 + 0.19 * dpar : 15.391 + 0.258 * dpar;
    }
    if (givenLength > 0.0) return givenLength;
    switch (model) {
        case ANNEAL_TAGAMI1998: return kL0Tagami;
        case ANNEAL_YAMADA_LONG: return kL0YamadaLong;
        case ANNEAL_YAMADA_SHORT: return kL0YamadaShort;
        default: return kL0Apatite;
    }
}

// Ketcham et al. relation between projected and unprojected reduced lengths;
// it meets rm = rc at 1 and stays below rc.
double ProjectedToMeanReduced(double rc) {
    if (rc >= 1.0) return rc;
    const double rm = -1.499 * rc * rc + 4.150 * rc - 1.651;
    return rm > 0.0 ? rm : 0.0;
}

double MeanToProjectedReduced(double rm) {
    if (rm >= 1.0) return rm;
    if (rm < 0.0) rm = 0.0;
    const double disc = 4.150 * 4.150 - 4.0 * 1.499 * (1.651 + rm);
    return (4.150 - std::sqrt(disc > 0.0 ? disc : 0.0)) / (2.0 * 1.499);
}

double CohortLengthSD(double length, int projected) {
    if (projected == 1) return 0.0168 * length * length - 0.537 * length + 4.9;
    return 0.010 * length * length - 0.334 * length + 3.513;
}

int SetUpKinetics(FTKinetics* kin, int model, int kinparType, double value, int projected, int cf,
                  int etchant, int calcInitial, double givenLength, double lengthScale) {
    kin->model = model;
    kin->projected = (projected == 1 && !IsZirconModel(model)) ? 1 : 0;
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
    const int m = buildSteps(npoints, time_ma, temp_c);
    if (m < 1) return 1;
    out->nsteps = m;

    const double gDead = reducedLengthToG(*law, deadReducedLength(*kin));
    annealCohorts(*law, m, gDead);

    double densityTime = 0.0;
    for (int j = 0; j < m; ++j) {
        if (!(s_cohortG[j] < gDead)) continue;
        double rc, rm;
        cohortReducedLengths(*kin, gToReducedLength(*law, s_cohortG[j]), &rc, &rm);
        const double density = cohortDensity(kin->model, rc, rm);
        if (!(density > 0.0)) continue;
        const double length = (kin->projected ? rc : rm) * kin->l0;
        if (out->oldestTrack < 0.0) {
            out->oldestTrack = s_stepStartMa[j];
            out->oldestLength = length;
        }
        densityTime += density * s_stepDtMa[j];
        // Confined tracks are found in proportion to their length.
        const double weight = density * s_stepDtMa[j] * length;
        if (weight > 0.0) addGaussian(out->fdist, length, CohortLengthSD(length, kin->projected), weight);
    }
    out->age = densityTime / standardDensity(kin->model);
    normaliseDistribution(out);
    return 0;
}
