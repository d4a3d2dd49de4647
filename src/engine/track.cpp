// The forward-model driver `tracks` and the fission-track pieces it is made
// of: per-set paths, the fission-track term with its composition groups, the
// prior's rate and reheating penalties, the run-summary block, c-axis
// projection, the central age and the synthetic fission-track data.
#include "track.h"

#include <cmath>

#include "random.h"
#include "special_functions.h"

// ---- Globals of the driver ---------------------------------------------------
double MeanFTAPred_P[MAXSETS];
double MeanMTLPred_P[MAXSETS];
double MeanKinPred_P[MAXSETS];
double MeanHeAPred_P[MAXHE][MAXSETS];
double MeanHeAObs_P[MAXHE][MAXSETS];
double MeanVR_P[MAXSETS];
double Mfdist1[MAXSETS][FT_LENGTH_BINS + 1];
double MeanFTOldestTrack[MAXSETS];
double Moldest_track[MAXSETS][2];
double Store_kinetic_par[MAXSETS];
double MeanFTAPred[2][MAXSETS];
double MeanMTLPred[2][MAXSETS];
double MeanKinPred[2][MAXSETS];

int output_ntime[MAXSETS];
namespace {
float s_outputRows[3][MAXSETS][TRACK_STORED_POINTS];
}  // namespace
float* output_tto[3][MAXSETS] = {};
float Tt_Top[2][TT_PATH_CAP];
float Tt_Bottom[2][TT_PATH_CAP];
int NTt_Top = 0, NTt_Bottom = 0;

int iNoReheat = 0;
double store_best_LL = 0.0;
int OUTPUT3 = 0;
int NO_STRATAGE = 1;
int THIS_IS_EXPECTED = 0;
int ndata_upperD = 0;
int NDATAAFT_depth = -1, NDATAHe_depth = -1, NDATAZHe_depth = -1;
double lengthred[MAXSETS] = {};
long ISEED = -1, JSEED = -2;
FILE* TrackSummaryStream = nullptr;

namespace {

// ---- Constants -----------------------------------------------------------------
constexpr double kPi = 3.141592653589793;
constexpr double kLambdaMa = 1.55125e-4;             // 238U total decay constant (1/Ma)
constexpr double kAgeFactor = 6446.414182111201;     // 1/lambda (Ma)
constexpr double kRatioFactor = 7.75625e-11;         // lambda (1/yr) x geometry 0.5
constexpr double kMinBinProbability = 1e-10;         // floor of a length bin's probability
constexpr double kMinSpontaneousFraction = 1e-300;   // keeps ln theta finite at age 0
constexpr int kHistogramBins = 20;                   // 1 um bins of the observed lengths
constexpr int kSyntheticGrains = 20;                 // grains of a set without counts
constexpr double kSyntheticTracksPerGrain = 100.0;   // Ns + Ni of such a grain
constexpr double kMaxSyntheticTracksPerGrain = 1.0e7;  // keeps a grain's count an int
constexpr int kSyntheticLengths = 100;               // lengths of a set without lengths

// ---- Per-call workspace (no allocation on the scoring path) ---------------------
double s_pathTime[TRACK_PATH_CAP];
double s_pathTemp[TRACK_PATH_CAP];
int s_pathSource[TRACK_PATH_CAP];  // history point of each path point, -1 for constraint points
FTPrediction s_setPrediction;
FTPrediction s_groupPrediction;
double s_finalAge[MAXSETS];
double s_predictedSD[MAXSETS];
double s_predictedMTL[MAXSETS];

bool inRange(int s) { return s >= 0 && s < MAXSETS; }

// Grain and length counts of set s, held to the capacity of their arrays
// (also when some other writer than the reader has set them).
int grainCount(int s) {
    const int n = MN_crystal[s];
    return n < 0 ? 0 : (n > MAXGRAINS ? MAXGRAINS : n);
}
int lengthCount(int s) {
    const int n = MN_obstrack[s];
    return n < 0 ? 0 : (n > MAXLENGTHS ? MAXLENGTHS : n);
}

// The 0.1 um bin (1..200) of a length; lengths outside 0..20 um (or not a
// number) fall into the end bins.
int lengthBin(double l) {
    if (!(l > 0.0)) return 1;
    if (l >= FT_LENGTH_BINS * FT_BIN_WIDTH) return FT_LENGTH_BINS;
    const int b = static_cast<int>(std::ceil(l / FT_BIN_WIDTH));
    return b < 1 ? 1 : (b > FT_LENGTH_BINS ? FT_LENGTH_BINS : b);
}

double scaleDown(double ll) { return ll < 0.0 ? ll * 1000.0 : ll / 1000.0; }

// ---- c-axis projection schemes ------------------------------------------------
// A track's length varies with its angle to the c axis between c (parallel)
// and a = A c + B (perpendicular): as an ellipse for long tracks (measured
// length at least minEllipse) and linearly in the angle for short ones.
struct ProjectionScheme {
    double A, B, minEllipse;
};
constexpr ProjectionScheme kDonelick1999 = {1.632, -10.879, 12.96};
constexpr ProjectionScheme kKetcham2007[3] = {
    {1.56, -9.64, 12.0},    // 5.5 M etchant
    {1.71, -12.40, 12.0},   // 5.0 M etchant
    {1.65, -11.10, 12.0},   // third set
};

const ProjectionScheme& projectionScheme(int etchmodel, int Model) {
    if (Model != 1) return kDonelick1999;
    if (etchmodel < 0 || etchmodel > 2) etchmodel = 0;
    return kKetcham2007[etchmodel];
}

// An angle to the c axis folded into 0..90 degrees, with its sine and cosine.
struct TrackAngle {
    double sn, cs, degrees;
};

TrackAngle trackAngle(double angle) {
    const double rad = angle * kPi / 180.0;
    TrackAngle a;
    a.sn = std::fabs(std::sin(rad));
    a.cs = std::fabs(std::cos(rad));
    a.degrees = std::atan2(a.sn, a.cs) * 180.0 / kPi;
    return a;
}

double ellipseLength(const ProjectionScheme& p, double c, double sn, double cs) {
    const double a = p.A * c + p.B;
    if (!(a > 0.0)) return 0.0;
    return 1.0 / std::sqrt(sn * sn / (a * a) + cs * cs / (c * c));
}

double linearLength(const ProjectionScheme& p, double c, double angle) {
    return c + (p.A * c + p.B - c) * angle / 90.0;
}

// Solves ellipseLength(c) = length for c >= length: Newton's method on
// h(c) = sin^2/a^2 + cos^2/c^2 - 1/length^2, which falls and is convex in c,
// so the iterates rise monotonically from c = length to the root.
double solveEllipse(const ProjectionScheme& p, double length, double sn, double cs) {
    const double target = 1.0 / (length * length);
    double c = length;
    for (int i = 0; i < 50; ++i) {
        const double a = p.A * c + p.B;
        if (!(a > 0.0)) return length;
        const double h = sn * sn / (a * a) + cs * cs / (c * c) - target;
        if (!(h > 0.0)) return c;
        const double slope = -2.0 * sn * sn * p.A / (a * a * a) - 2.0 * cs * cs / (c * c * c);
        const double step = -h / slope;
        c += step;
        if (step < 1e-13 * c) break;
    }
    return c;
}

// ---- Paths -------------------------------------------------------------------------
bool hasStratigraphicStart(int s) {
    return ConstrainStratAge != 0 && time_fixed[s][0] > 0.0f;
}

double pointOffset(int k) { return offset != nullptr ? offset[k] : 0.0; }

void addPathPoint(int* n, double time, double temperature, int source) {
    s_pathTime[*n] = time;
    s_pathTemp[*n] = temperature;
    s_pathSource[*n] = source;
    ++*n;
}

// Builds set s's path into s_pathTime/s_pathTemp; returns its point count,
// or 0 when it does not fit the workspace.
int buildSetPath(int s, double scale) {
    int n = 0;
    double startBefore = HUGE_VAL;
    if (hasStratigraphicStart(s)) {
        startBefore = time_fixed[s][0];
        if (!IGNORE_PREDEP[s] && pre_depn[s][0] > time_fixed[s][0])
            addPathPoint(&n, pre_depn[s][0], pre_depn[s][1], -1);
        addPathPoint(&n, time_fixed[s][0], temp_fixed[s][0], -1);
    }
    for (int k = 0; k <= ntime; ++k) {
        if (!(rtime[k] < startBefore)) continue;
        if (n >= TRACK_PATH_CAP) return 0;
        addPathPoint(&n, rtime[k], rtemp[k] + pointOffset(k) * scale, k);
    }
    if (n > 0 && FixPresTemp == 0) s_pathTemp[n - 1] = Present_temp[s];
    return n;
}

void storeSetPath(int s, int n) {
    if (output_tto[0][s] == nullptr)
        for (int r = 0; r < 3; ++r) output_tto[r][s] = s_outputRows[r][s];
    const int stored = n < TRACK_STORED_POINTS ? n : TRACK_STORED_POINTS;
    const int first = n - stored;  // a longer path keeps its youngest points
    for (int k = 0; k < stored; ++k) {
        output_tto[0][s][k] = static_cast<float>(s_pathTime[first + k]);
        output_tto[1][s][k] = static_cast<float>(s_pathTemp[first + k]);
        const int src = s_pathSource[first + k];
        output_tto[2][s][k] = src >= 0 ? static_cast<float>(pointOffset(src)) : 0.0f;
    }
    output_ntime[s] = stored - 1;
}

void storeReferencePath(float (*row)[TT_PATH_CAP], int* last, int n) {
    const int stored = n < TT_PATH_CAP ? n : TT_PATH_CAP;
    for (int k = 0; k < stored; ++k) {
        row[0][k] = static_cast<float>(s_pathTime[k]);
        row[1][k] = static_cast<float>(s_pathTemp[k]);
    }
    *last = stored - 1;
}

// ---- Fission-track term ---------------------------------------------------------------
bool setHasTrackModel(int s) { return !NOTRACKS[s] && KnownAnnealingModel(annealmodel[s]); }

double lengthScaleOf(int s) {
    return lengthredperturb[s] ? lengthred[s] / FT_LENGTHRED_REFERENCE : 1.0;
}

int etchModelOf(int s) { return UCL[s] == 0 ? 0 : 1; }

int setUpSetKinetics(FTKinetics* kin, int s, double value) {
    return SetUpKinetics(kin, annealmodel[s], kinpar[s], value, Projected[s], Cftracks[s], UCL[s],
                         setinitiallength[s], initiallength[s], lengthScaleOf(s));
}

bool inBin(double c, double lo, double hi) { return c >= lo && c <= hi; }

// Kinetic value of composition group g: the mean composition of the set's
// grains and lengths in the bin (the bin's middle when it holds none).
double groupKineticValue(int s, int g, int* members) {
    const double lo = CompBinL[s][g], hi = CompBinU[s][g];
    double sum = 0.0;
    int n = 0;
    for (int i = 0; i < grainCount(s); ++i)
        if (inBin(MGrainComp[s][i], lo, hi)) { sum += MGrainComp[s][i]; ++n; }
    for (int i = 0; i < lengthCount(s); ++i)
        if (inBin(MLengthComp[s][i], lo, hi)) { sum += MLengthComp[s][i]; ++n; }
    *members = n;
    return n > 0 ? sum / n : 0.5 * (lo + hi);
}

bool countsUsable(int s) { return grainCount(s) > 0 && Mzeta[s] > 0.0 && Mrho_d[s] > 0.0; }

double dataLogLikelihood(int s, const FTPrediction& pred, const double* comp, const double* lcomp,
                         double lo, double hi) {
    double ll = 0.0;
    if (countsUsable(s))
        ll += FTCountLogLikelihood(grainCount(s), MNs[s], MNi[s], comp, lo, hi, pred.age, Mzeta[s],
                                   Mrho_d[s]);
    if (lengthCount(s) > 0)
        ll += FTLengthLogLikelihood(lengthCount(s), MLength[s], MLengthAngle[s], lcomp, lo, hi,
                                    Projected[s] == 1 && !IsZirconModel(annealmodel[s]),
                                    etchModelOf(s), pred.fdist);
    return ll;
}

// Scores each composition group with its own kinetic value.
double groupsLogLikelihood(int s, const double* t, const double* T, int n) {
    double ll = 0.0;
    const int groups = NCompBins[s] < MAXCOMPBINS ? NCompBins[s] : MAXCOMPBINS;
    for (int g = 0; g < groups; ++g) {
        int members = 0;
        const double value = groupKineticValue(s, g, &members);
        if (members == 0) continue;
        FTKinetics kin;
        setUpSetKinetics(&kin, s, value);
        if (ketch_main(n, t, T, &kin, &s_groupPrediction)) return TRACK_IMPOSSIBLE_LL;
        ll += dataLogLikelihood(s, s_groupPrediction, MGrainComp[s], MLengthComp[s], CompBinL[s][g],
                                CompBinU[s][g]);
    }
    return ll;
}

void clearSetPredictions(int s) {
    for (int b = 0; b <= FT_LENGTH_BINS; ++b) Mfdist1[s][b] = 0.0;
    s_finalAge[s] = 0.0;
    s_predictedSD[s] = 0.0;
    s_predictedMTL[s] = 0.0;
    MeanFTOldestTrack[s] = -1.0;
    Moldest_track[s][0] = Moldest_track[s][1] = -1.0;
}

void storeSetPredictions(int s, const FTPrediction& pred, int IKK) {
    for (int b = 0; b <= FT_LENGTH_BINS; ++b) Mfdist1[s][b] = pred.fdist[b];
    s_finalAge[s] = pred.age;
    s_predictedSD[s] = pred.sdLength;
    s_predictedMTL[s] = pred.meanLength;
    MeanFTOldestTrack[s] = pred.oldestTrack;
    Moldest_track[s][0] = pred.oldestTrack;
    Moldest_track[s][1] = pred.oldestLength;
    if (OUTPUT3 || IKK) {
        MeanFTAPred_P[s] = pred.age;
        MeanMTLPred_P[s] = pred.meanLength;
        MeanKinPred_P[s] = kinetic_par[s];
    }
}

double ScoreFissionTrackSet(int s, const double* t, const double* T, int n, int IKK) {
    clearSetPredictions(s);
    if (!setHasTrackModel(s)) return 0.0;
    if (Store_kinetic_par[s] == 0.0) Store_kinetic_par[s] = kinetic_par[s];
    FTKinetics kin;
    setUpSetKinetics(&kin, s, kinetic_par[s]);
    if (ketch_main(n, t, T, &kin, &s_setPrediction)) return TRACK_IMPOSSIBLE_LL;
    storeSetPredictions(s, s_setPrediction, IKK);
    const double ll = NCompBins[s] > 0
                          ? groupsLogLikelihood(s, t, T, n)
                          : dataLogLikelihood(s, s_setPrediction, nullptr, nullptr, 0.0, 0.0);
    return MFTalpha[s] * ll;
}

// ---- Other data kinds -----------------------------------------------------------------
// Each data kind scores one set on the set's path and returns its weighted
// log-likelihood term. The He, vitrinite, luminescence and argon models plug
// in here; until then a set's term of that kind is 0.
double ScoreHeliumSet(int, const double*, const double*, int, int, int) { return 0.0; }
double ScoreVitriniteSet(int, const double*, const double*, int, int) { return 0.0; }
double ScoreLuminescenceSet(int, const double*, const double*, int, int) { return 0.0; }
double ScoreArgonSet(int, const double*, const double*, int, int, int) { return 0.0; }

// ---- Output block of the run summary -----------------------------------------------
void writeObservedHistogram(FILE* fp, int s) {
    int counts[kHistogramBins] = {};
    const bool projected = Projected[s] == 1 && !IsZirconModel(annealmodel[s]);
    for (int i = 0; i < lengthCount(s); ++i) {
        double l = MLength[s][i];
        if (projected) l = caxisproj(l, MLengthAngle[s][i], etchModelOf(s), 1);
        ++counts[(lengthBin(l) - 1) / 10];
    }
    for (int b = 0; b < kHistogramBins; ++b) std::fprintf(fp, "%d %f %d\n", b + 1, b + 0.5, counts[b]);
}

void writeLengthTable(FILE* fp, int s) {
    writeObservedHistogram(fp, s);
    std::fprintf(fp, "Predicted length distribution\n");
    std::fprintf(fp, "Bin Length Pred Lower Upper\n");
    for (int b = 1; b <= FT_LENGTH_BINS; ++b)
        std::fprintf(fp, "%d %f %f %f %f\n", b, b * FT_BIN_WIDTH, Mfdist1[s][b], Mfdist1[s][b],
                     Mfdist1[s][b]);
}

void writeFissionTrackLines(FILE* fp, int s) {
    const double observedMTL = Projected[s] == 1 ? -MMean_length[s] : MMean_length[s];
    std::fprintf(fp, "Oldest trk = %f %f %f %lg %lg\n", Depth[s], s_finalAge[s], MFT_age[s],
                 Moldest_track[s][0], Moldest_track[s][1]);
    std::fprintf(fp, "%f %f %f %f %f %f %f %f %f %f %f %lf %lf %lf\n", Depth[s], s_finalAge[s],
                 MFT_age[s], MFTage_error[s], s_predictedMTL[s],
                 observedMTL, Mlength_error[s], s_predictedSD[s], Msd[s], Moldest_track[s][0],
                 Moldest_track[s][1], Store_kinetic_par[s], kinetic_par[s], kinetic_par_error[s]);
    std::fprintf(fp, "%lf %lf %lf %lf %lf %lf %d\n", MeanFTAPred[0][s], MeanFTAPred[1][s],
                 MeanMTLPred[0][s], MeanMTLPred[1][s], MeanKinPred[0][s], MeanKinPred[1][s],
                 IGNORE_ALL[s]);
}

void writeSetBlock(FILE* fp, int s, double scale, double setLL) {
    std::fprintf(fp, "\n\nSample ID %d Elevation %f scale = %f LL = %f %f\n", s, Depth[s], scale,
                 store_best_LL, setLL);
    writeFissionTrackLines(fp, s);
    std::fprintf(fp, "He = %d %lg\n", MNHe[s], 0.0);
    writeLengthTable(fp, s);
}

// ---- Synthetic data -------------------------------------------------------------------
bool writesSyntheticData() {
    return GEN_SYNTHETIC == GEN_SYNTHETIC_DATA;
}

void writeSyntheticFiles(int lower, int upper) {
    for (int s = lower; s < upper; ++s) {
        if (!setHasTrackModel(s) || Detrital[s]) continue;
        char path[PATHBUF + 64];
        std::snprintf(path, sizeof path, "%sSyntheticFT%d.txt", myfoo != nullptr ? myfoo : "", s);
        WriteSyntheticFTSample(s, path, s_finalAge[s]);
    }
}

// ---- One set ----------------------------------------------------------------------------
double scoreSet(int s, int IKK, int Niter, double* scaleOut) {
    const double scale = SetElevationScale(s);
    *scaleOut = scale;
    const int n = buildSetPath(s, scale);
    if (n < 2) {
        clearSetPredictions(s);
        return TRACK_IMPOSSIBLE_LL;
    }
    storeSetPath(s, n);
    if (ConstrainStratAge) {
        if (s == nzr2) storeReferencePath(Tt_Top, &NTt_Top, n);
        if (s == nzr1) storeReferencePath(Tt_Bottom, &NTt_Bottom, n);
    }
    double ll = ScoreFissionTrackSet(s, s_pathTime, s_pathTemp, n, IKK);
    ll += ScoreHeliumSet(s, s_pathTime, s_pathTemp, n, IKK, Niter);
    ll += ScoreVitriniteSet(s, s_pathTime, s_pathTemp, n, IKK);
    ll += ScoreLuminescenceSet(s, s_pathTime, s_pathTemp, n, Niter);
    ll += ScoreArgonSet(s, s_pathTime, s_pathTemp, n, Niter, IKK);
    return ll;
}

bool setIsScored(int s, int IKK) {
    if (IGNORE_ALL[s]) return IKK == 1;  // ignored sets are only predicted for output
    return true;
}

void resetDetritalCounters(int ndata_lower, int Niter) {
    if (Niter < -9 && ndata_lower != 0) return;
    NDATAAFT_depth = NDATAHe_depth = NDATAZHe_depth = -1;
}

}  // namespace

// ---- Public pieces ---------------------------------------------------------------------

int PathReheats(const double* temperature, int last) {
    for (int k = 0; k < last; ++k)
        if (temperature[k + 1] > temperature[k]) return 1;
    return 0;
}

int PathBreaksRate(const double* time, const double* temperature, int last, double maxRate,
                   double tolerance) {
    if (!(maxRate > 0.0)) return 0;
    for (int k = 0; k < last; ++k) {
        const double dT = std::fabs(temperature[k + 1] - temperature[k]);
        if (!(dT > tolerance)) continue;
        const double dt = time[k] - time[k + 1];
        if (!(dt > 0.0) || dT / dt > maxRate) return 1;
    }
    return 0;
}

double ApplyHistoryPenalties(double ll, int reheatPenalty, int rateBroken) {
    if (reheatPenalty) ll = scaleDown(ll);
    if (rateBroken) ll = scaleDown(ll) - 1.0e30;
    return ll;
}

double SetElevationScale(int s) {
    if (ndata_sets < 2 || !inRange(nzr1) || !inRange(nzr2) || !inRange(s)) return 0.0;
    const double span = static_cast<double>(Depth[nzr2]) - Depth[nzr1];
    if (span == 0.0) return 0.0;
    return (static_cast<double>(Depth[nzr2]) - Depth[s]) / span;
}

double FTRatioFromAge(double age, double zeta, double rhod) {
    return std::expm1(kLambdaMa * age) / (kRatioFactor * zeta * rhod);
}

double FTAgeFromRatio(double ratio, double zeta, double rhod) {
    return kAgeFactor * std::log1p(kRatioFactor * zeta * rhod * ratio);
}

double FTCountLogLikelihood(int n, const double* Ns, const double* Ni, const double* comp, double lo,
                            double hi, double age, double zeta, double rhod) {
    const double ratio = age > 0.0 ? FTRatioFromAge(age, zeta, rhod) : 0.0;
    double theta = ratio / (1.0 + ratio);
    if (!(theta > kMinSpontaneousFraction)) theta = kMinSpontaneousFraction;
    const double lnTheta = std::log(theta);
    const double lnOneMinus = std::log1p(-theta);
    double ll = 0.0;
    for (int i = 0; i < n; ++i) {
        if (comp != nullptr && !inBin(comp[i], lo, hi)) continue;
        const double ns = Ns[i], ni = Ni[i];
        if (ns < 0.0 || ni < 0.0) continue;
        ll += std::lgamma(ns + ni + 1.0) - std::lgamma(ns + 1.0) - std::lgamma(ni + 1.0) +
              ns * lnTheta + ni * lnOneMinus;
    }
    return ll;
}

double FTLengthLogLikelihood(int n, const double* length, const double* angle, const double* comp,
                             double lo, double hi, int projected, int etchmodel,
                             const double* fdist) {
    double ll = 0.0;
    for (int i = 0; i < n; ++i) {
        if (comp != nullptr && !inBin(comp[i], lo, hi)) continue;
        double l = length[i];
        if (projected == 1) l = caxisproj(l, angle[i], etchmodel, 1);
        const double p = fdist[lengthBin(l)] > kMinBinProbability ? fdist[lengthBin(l)]
                                                                   : kMinBinProbability;
        ll += std::log(p / FT_BIN_WIDTH);
    }
    return ll;
}

double caxisproj(double length, double angle, int etchmodel, int Model) {
    const ProjectionScheme& p = projectionScheme(etchmodel, Model);
    const TrackAngle a = trackAngle(angle);
    if (length >= p.minEllipse) return solveEllipse(p, length, a.sn, a.cs);
    return (length - p.B * a.degrees / 90.0) / (1.0 + (p.A - 1.0) * a.degrees / 90.0);
}

double caxisunproj(double projected, double angle, int etchmodel, int Model) {
    const ProjectionScheme& p = projectionScheme(etchmodel, Model);
    const TrackAngle a = trackAngle(angle);
    const double ellipse = ellipseLength(p, projected, a.sn, a.cs);
    if (ellipse >= p.minEllipse) return ellipse;
    return linearLength(p, projected, a.degrees);
}

namespace {

// Age (Ma) of a count ratio for b = 7.75625e-11 zeta rho_d.
double ratioAge(double b, double ratio) { return kAgeFactor * std::log1p(b * ratio); }

// A grain's weight in the random-effects model.
double grainWeight(double m, double q, double eta) {
    return m / ((m - 1.0) * q + eta * (1.0 - eta));
}

bool grainCounts(double ns, double ni) { return ns + ni > 0.0; }

// Age and error of a single grain; without spontaneous tracks the error is
// the age of the upper 95 % limit of its count ratio.
void singleGrainAge(double b, double Nd, double ns, double ni, double* age, double* err) {
    *age = ratioAge(b, ns / ni);
    if (ns > 0.0) {
        *err = *age * std::sqrt(1.0 / ns + 1.0 / ni + 1.0 / Nd);
        return;
    }
    const double p = invbetai(0.95, 1.0, ni);
    const double x = p * ni / (1.0 - p);
    const double theta = x / (ni + x);
    *err = ratioAge(b, theta / (1.0 - theta));
}

// Galbraith's central age: 20 passes of the random-effects iteration over
// the grains with tracks (1-based Ns, Ni), no convergence test.
void centralAgeIteration(int Nc, const double* Ns, const double* Ni, double b, double Nd,
                         double* age, double* sigmaOut, double* err) {
    double n = 0.0, sz = 0.0, sz2 = 0.0, sumNs = 0.0, sumNi = 0.0;
    for (int i = 1; i <= Nc; ++i) {
        if (!grainCounts(Ns[i], Ni[i])) continue;
        const double z = std::log((Ns[i] + 0.5) / (Ni[i] + 0.5));
        n += 1.0;
        sz += z;
        sz2 += z * z;
        sumNs += Ns[i];
        sumNi += Ni[i];
    }
    const double spread = sz2 - sz * sz / n;
    double sigma = 0.6 * std::sqrt(spread > 0.0 ? spread : 0.0) / (n - 1.0);
    double eta = sumNs / (sumNs + sumNi);
    double mu = std::log(sumNs / sumNi);
    double sw = 0.0;
    for (int pass = 0; pass < 20; ++pass) {
        const double q = std::pow(sigma * eta * (1.0 - eta), 2);
        const double etaOld = eta;
        double swy = 0.0;
        sw = 0.0;
        for (int i = 1; i <= Nc; ++i) {
            if (!grainCounts(Ns[i], Ni[i])) continue;
            const double m = Ns[i] + Ni[i];
            const double w = grainWeight(m, q, etaOld);
            sw += w;
            swy += w * Ns[i] / m;
        }
        eta = swy / sw;
        mu = std::log(eta / (1.0 - eta));
        double swr = 0.0;
        for (int i = 1; i <= Nc; ++i) {
            if (!grainCounts(Ns[i], Ni[i])) continue;
            const double m = Ns[i] + Ni[i];
            const double r = grainWeight(m, q, etaOld) * (Ns[i] / m - eta);
            swr += r * r;
        }
        sigma *= std::sqrt(swr / sw);
    }
    const double info = sw * std::pow(eta * (1.0 - eta), 2);
    const double rel = (Nd <= 0.0 || !(info > 0.0)) ? 1.0 : std::sqrt(1.0 / info + 1.0 / Nd);
    *age = ratioAge(b, std::exp(mu));
    *sigmaOut = sigma;
    *err = *age * rel;
}

void appendCentralAgeLog(double age, double err, double dispersion, int Nc) {
    char path[PATHBUF + 16];
    std::snprintf(path, sizeof path, "%sCAge.txt", myfoo != nullptr ? myfoo : "");
    FILE* fp = std::fopen(path, "a");
    if (fp == nullptr) {
        std::printf(" Cannot open %s\n", path);
        return;
    }
    std::fprintf(fp, "%f %f %f %d\n", age, err, dispersion, Nc);
    std::fclose(fp);
}

}  // namespace

// Grains without any track (Ns + Ni = 0) carry no information and are left out.
void Gen_Central_age(double* centage, double* relerr, double* std_err, int Nc, double* Ns,
                     double* Ni, float zeta, float totco, float rho_d) {
    *centage = *relerr = *std_err = 0.0;
    if (Nc < 1) return;
    const double b = kRatioFactor * static_cast<double>(zeta) * static_cast<double>(rho_d);
    int used = 0, first = 0;
    double sumNs = 0.0;
    for (int i = Nc; i >= 1; --i) {
        if (!grainCounts(Ns[i], Ni[i])) continue;
        ++used;
        first = i;
        sumNs += Ns[i];
    }
    if (used == 0) return;
    if (used == 1 || sumNs <= 0.0)
        singleGrainAge(b, totco, Ns[first], Ni[first], centage, std_err);
    else
        centralAgeIteration(Nc, Ns, Ni, b, totco, centage, relerr, std_err);
    appendCentralAgeLog(*centage, *std_err, *relerr, Nc);
}

// ---- Synthetic fission-track sample ------------------------------------------------------

namespace {

int s_synNs[MAXGRAINS], s_synNi[MAXGRAINS];
double s_synNsD[MAXGRAINS + 1], s_synNiD[MAXGRAINS + 1];
double s_synLength[MAXLENGTHS], s_synAngle[MAXLENGTHS];

void drawSyntheticCounts(int s, int nGrains, double theta) {
    for (int i = 0; i < nGrains; ++i) {
        double tracksInGrain = kSyntheticTracksPerGrain;
        if (grainCount(s) > 0) tracksInGrain = MNs[s][i] + MNi[s][i];
        if (!(tracksInGrain >= 1.0)) tracksInGrain = 1.0;
        if (tracksInGrain > kMaxSyntheticTracksPerGrain) tracksInGrain = kMaxSyntheticTracksPerGrain;
        const int m = static_cast<int>(tracksInGrain + 0.5);
        s_synNs[i] = static_cast<int>(bnldev(static_cast<float>(theta), m, &ISEED) + 0.5f);
        s_synNi[i] = m - s_synNs[i];
        s_synNsD[i + 1] = s_synNs[i];
        s_synNiD[i + 1] = s_synNi[i];
    }
}

// Draws a length from the set's distribution: its bin by the cumulative sum,
// its place in the bin uniformly.
double drawSyntheticLength(int s, double total) {
    const double u = ran3(&ISEED) * total;
    double cum = 0.0;
    int b = 1;
    for (; b < FT_LENGTH_BINS; ++b) {
        cum += Mfdist1[s][b];
        if (cum >= u) break;
    }
    return (b - 1 + ran3(&ISEED)) * FT_BIN_WIDTH;
}

int drawSyntheticLengths(int s, int nLengths, int projected, double* mean, double* sd) {
    double total = 0.0;
    for (int b = 1; b <= FT_LENGTH_BINS; ++b) total += Mfdist1[s][b];
    *mean = *sd = 0.0;
    if (!(total > 0.0)) return 0;
    double sum = 0.0, sq = 0.0;
    for (int i = 0; i < nLengths; ++i) {
        double l = drawSyntheticLength(s, total);
        if (projected) {
            // Written as measured at a random angle; the summary lines use the
            // length the reader will project it back to (the projection is not
            // continuous where its two regimes meet).
            s_synAngle[i] = 90.0 * ran3(&ISEED);
            s_synLength[i] = caxisunproj(l, s_synAngle[i], etchModelOf(s), 1);
            l = caxisproj(s_synLength[i], s_synAngle[i], etchModelOf(s), 1);
        } else {
            s_synAngle[i] = 0.0;
            s_synLength[i] = l;
        }
        sum += l;
        sq += l * l;
    }
    *mean = sum / nLengths;
    const double var = sq / nLengths - *mean * *mean;
    *sd = var > 0.0 ? std::sqrt(var) : 0.0;
    return nLengths;
}

void writeSyntheticHeader(FILE* fp, int s, int nLengths, int nGrains, double zeta, double rhod,
                          double nd) {
    std::fprintf(fp, "Synthetic sample %d\n", s);
    std::fprintf(fp, "%f %f %f\n", X[s], Y[s], Depth[s]);
    std::fprintf(fp, "0\t%d\t%d\t%lf\t%lf\t%lf\n", nLengths, nGrains, zeta, rhod, nd);
    std::fprintf(fp, "%d\n", annealmodel[s]);
    std::fprintf(fp, "%d %lf %lf\n", kinpar[s] >= 0 ? kinpar[s] : 0, kinetic_par[s],
                 kinetic_par_error[s]);
    std::fprintf(fp, "%d %f\n", setinitiallength[s], initiallength[s]);
    std::fprintf(fp, "%d\n%d\n%d\n", Projected[s], Cftracks[s], UCL[s]);
}

}  // namespace

int WriteSyntheticFTSample(int s, const char* path, double predictedAge) {
    if (!inRange(s)) return 1;
    FILE* fp = std::fopen(path, "w");
    if (fp == nullptr) {
        std::printf("Cannot open file %s \n", path);
        return 1;
    }
    // A set without its own calibration gets a typical one, so its counts stay usable.
    const double zeta = Mzeta[s] > 0.0 ? Mzeta[s] : 350.0;
    const double rhod = Mrho_d[s] > 0.0 ? Mrho_d[s] : 1.0e6;
    const double nd = Mtotco[s] > 0.0 ? Mtotco[s] : 5000.0;
    const int nGrains = grainCount(s) > 0 ? grainCount(s) : kSyntheticGrains;
    int nLengths = lengthCount(s) > 0 ? lengthCount(s) : kSyntheticLengths;

    const double ratio = predictedAge > 0.0 ? FTRatioFromAge(predictedAge, zeta, rhod) : 0.0;
    drawSyntheticCounts(s, nGrains, ratio / (1.0 + ratio));
    const bool projected = Projected[s] == 1 && !IsZirconModel(annealmodel[s]);
    double mean, sd;
    nLengths = drawSyntheticLengths(s, nLengths, projected, &mean, &sd);
    double age, dispersion, ageError;
    Gen_Central_age(&age, &dispersion, &ageError, nGrains, s_synNsD, s_synNiD,
                    static_cast<float>(zeta), static_cast<float>(nd), static_cast<float>(rhod));

    writeSyntheticHeader(fp, s, nLengths, nGrains, zeta, rhod, nd);
    std::fprintf(fp, "%lf %lf\n%lf %lf\n%lf %lf\n", age, ageError, mean,
                 nLengths > 0 ? sd / std::sqrt(static_cast<double>(nLengths)) : 0.0, sd, 0.0);
    for (int i = 0; i < nGrains; ++i) std::fprintf(fp, "%d %d\n", s_synNs[i], s_synNi[i]);
    const bool angles = Projected[s] == 1 || Projected[s] == -1;
    for (int i = 0; i < nLengths; ++i) {
        if (angles) std::fprintf(fp, "%lf %lf\n", s_synLength[i], s_synAngle[i]);
        else std::fprintf(fp, "%lf\n", s_synLength[i]);
    }
    std::fclose(fp);
    return 0;
}

// ---- The driver ---------------------------------------------------------------------------

void tracks(double* lik, int IKK, int ndata_lower, int ndata_upper, int Niter) {
    THIS_IS_EXPECTED = Niter < -11 ? 2 : (Niter < -9 ? 1 : 0);
    ndata_upperD = ndata_upper;
    resetDetritalCounters(ndata_lower, Niter);
    if (ndata_lower < 0) ndata_lower = 0;
    if (ndata_upper > ndata_sets) ndata_upper = ndata_sets;
    if (ndata_upper > MAXSETS) ndata_upper = MAXSETS;
    if (rtime == nullptr || rtemp == nullptr || ntime < 1) {
        *lik = TRACK_IMPOSSIBLE_LL;
        return;
    }
    if (IKK == 1) SingleModel = 1;

    const int reheats = PathReheats(rtemp, ntime);
    if (reheats && NoReheat) iNoReheat = 1;
    const int rateBroken = PathBreaksRate(rtime, rtemp, ntime, MaxdTdt, RateTolerance);

    double total = 0.0;
    for (int s = ndata_lower; s < ndata_upper; ++s) {
        if (!setIsScored(s, IKK)) continue;
        double scale = 0.0;
        double setLL = scoreSet(s, IKK, Niter, &scale);
        if (IGNORE_ALL[s] || DummySample[s]) setLL = 0.0;  // predicted, not scored
        total += setLL;
        store_best_LL += setLL;
        if (IKK == 1 && TrackSummaryStream != nullptr)
            writeSetBlock(TrackSummaryStream, s, scale, setLL);
    }
    if (writesSyntheticData()) writeSyntheticFiles(ndata_lower, ndata_upper);

    *lik = ApplyHistoryPenalties(total, NoReheat && reheats && NO_STRATAGE, rateBroken);
    if (IKK == 1) SingleModel = 0;
}
