// The forward-model driver `tracks` and the fission-track pieces it is made
// of: per-set paths, the fission-track term with its composition groups, the
// prior's rate and reheating penalties, the run-summary block, c-axis
// projection, the central age and the synthetic fission-track data.
#include "track.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Argon.h"
#include "BurnhamEasyRo.h"
#include "central_age_fit.h"
#include "detrital.h"
#include "he_variation.h"
#include "hediff.h"
#include "hediff_models.h"
#include "hediff_profile.h"
#include "hediff_stepheat.h"
#include "osl.h"
#include "projection_flag.h"
#include "random.h"
#include "special_functions.h"
#include "track_kernels.h"
#include "units.h"
#include "checked_file.h"
#include "text_reading.h"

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
double MeanFTOldestTrackMean[2][MAXSETS];
double MeanVRPred[2][MAXSETS];
double MeanHeAObs[MAXHE][2][MAXSETS];
double MeanHeAPred[MAXHE][2][MAXSETS];
float MHe_L0[MAXHE][MAXSETS];
double ProfileAgeObs[MAXSETS][MAXPROFILE];
double ProfileAgeErr[MAXSETS][MAXPROFILE];
double UCaSTORE[MAXSETS][MAXPROFILE];
double UCaErr[MAXSETS][MAXPROFILE];
int ForwardRun = 0;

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
int s_pathPoints = 0;  // points of the path of the set scored last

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
        output_tto[2][s][k] = src >= 0 ? static_cast<float>(pointOffset(src)) : std::nanf("");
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

// Lengths measured with their angles (projected here) and lengths given as
// projected already are both compared with the model's c-axis projected
// lengths: its projected initial length and spread.
int setUpSetKinetics(FTKinetics* kin, int s, double value) {
    const int modelProjected = ProjectionFlagChosen(Projected[s]) ? 1 : 0;
    return SetUpKinetics(kin, annealmodel[s], kinpar[s], value, modelProjected, Cftracks[s], UCL[s],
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

// ---- Likelihood pieces that depend on the data alone ------------------------------------
// ln of the binomial coefficient of a grain's counts, Ns + Ni over Ns.
double countCombinations(double ns, double ni) {
    return std::lgamma(ns + ni + 1.0) - std::lgamma(ns + 1.0) - std::lgamma(ni + 1.0);
}

// Count log-likelihood of the grains in 0..n-1 (in the composition range when
// comp is given); `combinations` holds each grain's countCombinations when
// the caller has them, else null.
double countLogLikelihood(int n, const double* Ns, const double* Ni, const double* combinations,
                          const double* comp, double lo, double hi, double age, double zeta, double rhod) {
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
        const double c = combinations != nullptr ? combinations[i] : countCombinations(ns, ni);
        ll += c + ns * lnTheta + ni * lnOneMinus;
    }
    return ll;
}

// The length the length likelihood bins: c-axis projected with its angle
// when the set's lengths are.
double likelihoodLength(double length, double angle, int projected, int etchmodel) {
    return projected == 1 ? caxisproj(length, angle, etchmodel, 1) : length;
}

// The density (per um) of a length bin under fdist, held above a floor.
double binDensity(const double* fdist, int bin) {
    const double p = fdist[bin] > kMinBinProbability ? fdist[bin] : kMinBinProbability;
    return p / FT_BIN_WIDTH;
}

double binLogDensity(const double* fdist, int bin) { return std::log(binDensity(fdist, bin)); }

// What the likelihood of set s takes from its data alone: each grain's
// binomial coefficient and each length's bin. Worked out again only when the
// data differ from those it was worked out for (the data moves and the
// sheets may change them between calls), so that the scoring loop repeats
// no c-axis projection or ln Gamma.
struct SetDataTerms {
    int grains = -1, lengths = -1, projected = -1, etchmodel = -1;
    std::vector<double> ns, ni, combinations;
    std::vector<double> length, angle;
    std::vector<int> bin;
};
SetDataTerms s_dataTerms[MAXSETS];

bool sameValues(const std::vector<double>& kept, const double* now, int n) {
    for (int i = 0; i < n; ++i)
        if (!(kept[i] == now[i])) return false;
    return true;
}

const double* grainCombinations(int s) {
    SetDataTerms& d = s_dataTerms[s];
    const int n = grainCount(s);
    if (d.grains == n && sameValues(d.ns, MNs[s], n) && sameValues(d.ni, MNi[s], n)) return d.combinations.data();
    d.ns.assign(MNs[s], MNs[s] + n);
    d.ni.assign(MNi[s], MNi[s] + n);
    d.combinations.resize(n);
    for (int i = 0; i < n; ++i) d.combinations[i] = countCombinations(d.ns[i], d.ni[i]);
    d.grains = n;
    return d.combinations.data();
}

const int* lengthBins(int s, int projected, int etchmodel) {
    SetDataTerms& d = s_dataTerms[s];
    const int n = lengthCount(s);
    const double* angle = MLengthAngle[s];
    const bool angles = projected == 1 && angle != nullptr;
    if (d.lengths == n && d.projected == projected && d.etchmodel == etchmodel && sameValues(d.length, MLength[s], n) &&
        (!angles || sameValues(d.angle, angle, n)))
        return d.bin.data();
    d.length.assign(MLength[s], MLength[s] + n);
    d.angle.assign(n, 0.0);
    if (angles) d.angle.assign(angle, angle + n);
    d.bin.resize(n);
    for (int i = 0; i < n; ++i)
        d.bin[i] = lengthBin(likelihoodLength(d.length[i], d.angle[i], projected, etchmodel));
    d.lengths = n;
    d.projected = projected;
    d.etchmodel = etchmodel;
    return d.bin.data();
}

// The lengths' bin densities, then their logarithms: grown to the longest
// set of lengths scored.
std::vector<double> s_lengthDensities;

double binnedLengthLogLikelihood(int n, const int* bins, const double* comp, double lo, double hi,
                                 const double* fdist) {
    if (static_cast<int>(s_lengthDensities.size()) < n) s_lengthDensities.resize(n);
    double* density = s_lengthDensities.data();
    int counted = 0;
    for (int i = 0; i < n; ++i)
        if (comp == nullptr || inBin(comp[i], lo, hi)) density[counted++] = binDensity(fdist, bins[i]);
    // The logarithms worked together, several to an instruction.
    ActiveTrackKernels().logarithms(density, density, counted);
    double ll = 0.0;
    for (int i = 0; i < counted; ++i) ll += density[i];
    return ll;
}

bool countsUsable(int s) { return grainCount(s) > 0 && Mzeta[s] > 0.0 && Mrho_d[s] > 0.0; }

double dataLogLikelihood(int s, const FTPrediction& pred, const double* comp, const double* lcomp,
                         double lo, double hi) {
    double ll = 0.0;
    if (countsUsable(s))
        ll += countLogLikelihood(grainCount(s), MNs[s], MNi[s], grainCombinations(s), comp, lo, hi, pred.age,
                                 Mzeta[s], Mrho_d[s]);
    if (lengthCount(s) > 0) {
        const int projected = Projected[s] == 1 && !IsZirconModel(annealmodel[s]);
        ll += binnedLengthLogLikelihood(lengthCount(s), lengthBins(s, projected, etchModelOf(s)), lcomp, lo, hi,
                                        pred.fdist);
    }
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
// Each data kind scores one set on the set's path (t, T: n points, oldest
// first) and returns its log-likelihood term, already weighted by the kind's
// error-scale factor.

// Fields of a He analysis record MHe_obs[a][field][s].
constexpr int kHeU = 1, kHeTh = 2, kHeAge = 3, kHeError = 4, kHeRadius = 5, kHeLength = 6, kHeSm = 11;
constexpr int kHePassed[3] = {8, 9, 12};  // handed to the grain model unread

int heAnalysisCount(int s) {
    const int n = MNHe[s];
    return n < 0 ? 0 : (n > MAXHE ? MAXHE : n);
}

// An analysis marked -1 for resampling is left out of the misfit (but predicted).
int heAnalysisIgnored(int s, int a) { return MySampleHe[a][s] < 0 ? 1 : 0; }

bool setHasHelium(int s) { return heAnalysisCount(s) > 0 && !Detrital[s]; }

bool setHasStepHeating(int s) {
    return MNHe43[s] != 0 && MNHensteps[s] > 0 && MNHensteps[s] <= HE43_MAX_STEPS;
}

// The He grain model writes "RunningHeAges.txt" in these runs.
bool runningLogActive() { return SingleModel != 0 || ForwardCalculation != 0 || ForwardRun != 0; }

void runningLogPath(char* path, std::size_t size) {
    std::snprintf(path, size, "%sRunningHeAges.txt", myfoo != nullptr ? myfoo : "");
}

long runningLogSize() {
    char path[PATHBUF + 32];
    runningLogPath(path, sizeof path);
    const char* refused = nullptr;
    FILE* fp = OpenRegularFile(path, "rb", &refused);
    if (fp == nullptr) return 0;
    long size = 0;
    if (std::fseek(fp, 0, SEEK_END) == 0) size = std::ftell(fp);
    std::fclose(fp);
    return size < 0 ? 0 : size;
}

// Byte range of each analysis' block in the running-age log of the current
// evaluation (both 0: no block).
long s_runningStart[MAXHE], s_runningEnd[MAXHE];

double heEU(int s, int a) { return MHe_obs[a][kHeU][s] + 0.235 * MHe_obs[a][kHeTh][s]; }

float predictHeAge(int s, int a, const double* t, const double* T, int n) {
    // get_he takes plain pointers (its historical interface) and copies the history.
    return get_he(a, n - 1, const_cast<double*>(t), const_cast<double*>(T), MHe_obs[a][kHeRadius][s] * 1.0e-6f,
                  MHe_eject[a][s], MDo[a][s], MEa[a][s], s, a, MRaddam[a][s], MHe_obs[a][kHeU][s],
                  MHe_obs[a][kHeTh][s], MHe_obs[a][kHeSm][s], MHe_obs[a][kHePassed[0]][s],
                  MHe_obs[a][kHePassed[1]][s], MHe_obs[a][kHePassed[2]][s], heEU(s, a), HE_DAMAGE_RMR0,
                  HE_DAMAGE_KAPPA, 1.0e-6 * MHe_obs[a][kHeLength][s], &MHe_L0[a][s]);
}

// An analysis without a positive error (times its scale) cannot be weighed:
// it is predicted but adds no term, rather than an infinite one.
bool heAnalysisScored(int s, int a) {
    return !heAnalysisIgnored(s, a) && MHe_obs[a][kHeError][s] * MHealpha[a][s] > 0.0f;
}

// Marks the profile slot of analysis a as not filled; the grain model puts
// its node count there when it completes.
void clearProfileSlot(int a) { Rhe[a][0] = -1.0f; }

// Node count of analysis a's final profile, which the grain model leaves in
// the centre's radius slot; 0 when it did not complete the profile.
int profileNodes(int a) {
    const float marker = Rhe[a][0];
    if (!(marker >= 1.0f) || marker > static_cast<float>(HE_GRID_CAP - 3)) return 0;
    return static_cast<int>(marker) + 1;
}

// Radius (m) of node j of analysis a's profile; node 0 is the centre.
double nodeRadius(int a, int j) { return j == 0 ? 0.0 : Rhe[a][j]; }

// Predicted age of analysis a at radius r (m), linear between its node ages.
double profileAgeAt(int a, int nodes, double r) {
    if (nodes < 1) return 0.0;
    for (int j = 1; j < nodes; ++j) {
        if (r > nodeRadius(a, j)) continue;
        const double span = nodeRadius(a, j) - nodeRadius(a, j - 1);
        const double f = span > 0.0 ? (r - nodeRadius(a, j - 1)) / span : 0.0;
        return HeProfile_age[a][j - 1] + f * (HeProfile_age[a][j] - HeProfile_age[a][j - 1]);
    }
    return HeProfile_age[a][nodes - 1];
}

int profilePoints(int s) {
    const int n = Nprofile[s];
    return n < 0 ? 0 : (n > MAXPROFILE - 1 ? MAXPROFILE - 1 : n);
}

// The measured profile's ages against the ages analysis 0 predicts at the
// same radii, weighted like the analysis.
double profileLogLikelihood(int s) {
    const int nodes = profileNodes(0);
    if (!HaveProfile[s] || nodes < 2 || !(MHealpha[0][s] > 0.0f)) return 0.0;
    double ll = 0.0;
    for (int k = 0; k < profilePoints(s); ++k) {
        if (!(ProfileAgeErr[s][k] > 0.0)) continue;
        ll += He_GLikelihood(static_cast<float>(profileAgeAt(0, nodes, Rprofile[s][k])),
                             static_cast<float>(ProfileAgeObs[s][k]), static_cast<float>(ProfileAgeErr[s][k]),
                             2.0f, MHealpha[0][s]);
    }
    return ll;
}

// The grain profile of analysis a has two readers: the measured profile's
// misfit (analysis 0) and the summary block written after this evaluation.
bool heProfileRead(int s, int a, int IKK) {
    return (IKK == 1 && TrackSummaryStream != nullptr) || (a == 0 && HaveProfile[s]);
}

double ScoreHeliumSet(int s, const double* t, const double* T, int n, int IKK) {
    if (!setHasHelium(s)) return 0.0;
    const bool logRanges = runningLogActive();
    double ll = 0.0;
    for (int a = 0; a < heAnalysisCount(s); ++a) {
        s_runningStart[a] = s_runningEnd[a] = 0;
        if (logRanges) s_runningStart[a] = runningLogSize();
        clearProfileSlot(a);
        HeProfileWanted = heProfileRead(s, a, IKK);
        const float age = predictHeAge(s, a, t, T, n);
        HeProfileWanted = 1;
        if (logRanges) s_runningEnd[a] = runningLogSize();
        MHe_age[a][s] = age;
        if (OUTPUT3 || IKK) {
            MeanHeAPred_P[a][s] = age;
            MeanHeAObs_P[a][s] = MHe_obs[a][kHeAge][s];
        }
        if (a == 0) ll += profileLogLikelihood(s);
        if (!heAnalysisScored(s, a)) continue;
        ll += He_GLikelihood(age, MHe_obs[a][kHeAge][s], MHe_obs[a][kHeError][s], 2.0f, MHealpha[a][s]);
    }
    // The grain model predicts the 4He/3He release with analysis 0; the
    // misfit carries the set's error scale MHe43alpha.
    if (setHasStepHeating(s)) ll += He43Misfit[s];
    return ll;
}

bool setHasVitrinite(int s) { return NVR[s] > 0 || MNVR_E[s] > 0; }

double ScoreVitriniteSet(int s, const double* t, const double* T, int n, int IKK) {
    if (!setHasVitrinite(s)) return 0.0;
    double predicted = 0.0;
    const double ll = VitriniteLogLikelihood(s, t, T, n, &predicted);
    if (OUTPUT3 || IKK) MeanVR_P[s] = predicted;
    // Only a calibrating value constrains the history; the others are predicted.
    return MVRconstrain[s] ? ll : 0.0;
}

double ScoreLuminescenceSet(int s, const double* t, const double* T, int n, int Niter) {
    if (NumberOSL[s] <= 0) return 0.0;
    return LuminescenceLogLikelihood(s, t, T, n, Niter);
}

double ScoreArgonSet(int s, const double* t, const double* T, int n, int Niter, int IKK) {
    if (MNAr[s] <= 0) return 0.0;
    return ArgonLogLikelihood(s, t, T, n, Niter, IKK);
}

// ---- Output block of the run summary -----------------------------------------------
// The fission-track values of one part of a sample's block: the whole sample,
// or one composition group (lengths and grains in [lo, hi]).
struct FTBlockValues {
    double predAge, predMTL, predSD, oldest, oldestLength, kinetic;
    double obsAge, obsAgeError, obsMTL, obsMTLError, obsSD;
    const double* fdist;
    bool filtered;
    double lo, hi;
};

bool lengthsProjected(int s) { return Projected[s] == 1 && !IsZirconModel(annealmodel[s]); }

double observedLength(int s, int i) {
    const double l = MLength[s][i];
    return lengthsProjected(s) ? caxisproj(l, MLengthAngle[s][i], etchModelOf(s), 1) : l;
}

FTBlockValues wholeSetValues(int s) {
    FTBlockValues v;
    v.predAge = s_finalAge[s];
    v.predMTL = s_predictedMTL[s];
    v.predSD = s_predictedSD[s];
    v.oldest = Moldest_track[s][0];
    v.oldestLength = Moldest_track[s][1];
    v.kinetic = kinetic_par[s];
    v.obsAge = MFT_age[s];
    v.obsAgeError = MFTage_error[s];
    v.obsMTL = MMean_length[s];
    v.obsMTLError = Mlength_error[s];
    v.obsSD = Msd[s];
    v.fdist = Mfdist1[s];
    v.filtered = false;
    v.lo = v.hi = 0.0;
    return v;
}

// Observed pooled age of the group's grains (-1 and error 0 without counts)
// and the mean, error and spread of its lengths (0 without lengths).
void groupObservedValues(int s, FTBlockValues* v) {
    double ns = 0.0, ni = 0.0;
    for (int i = 0; i < grainCount(s); ++i) {
        if (!inBin(MGrainComp[s][i], v->lo, v->hi)) continue;
        ns += MNs[s][i];
        ni += MNi[s][i];
    }
    v->obsAge = -1.0;
    v->obsAgeError = 0.0;
    if (ns > 0.0 && ni > 0.0 && countsUsable(s)) {
        v->obsAge = FTAgeFromRatio(ns / ni, Mzeta[s], Mrho_d[s]);
        const double nd = Mtotco[s] > 0.0 ? 1.0 / Mtotco[s] : 0.0;
        v->obsAgeError = v->obsAge * std::sqrt(1.0 / ns + 1.0 / ni + nd);
    }
    double sum = 0.0, sq = 0.0;
    int n = 0;
    for (int i = 0; i < lengthCount(s); ++i) {
        if (!inBin(MLengthComp[s][i], v->lo, v->hi)) continue;
        const double l = observedLength(s, i);
        sum += l;
        sq += l * l;
        ++n;
    }
    v->obsMTL = v->obsMTLError = v->obsSD = 0.0;
    if (n > 0) {
        v->obsMTL = sum / n;
        const double var = sq / n - v->obsMTL * v->obsMTL;
        v->obsSD = var > 0.0 ? std::sqrt(var) : 0.0;
        v->obsMTLError = v->obsSD / std::sqrt(static_cast<double>(n));
    }
}

// Group g's values; its prediction is made again on the set's path (output
// mode only). Returns false when the group's kinetics cannot be evaluated.
bool groupValues(int s, int g, FTBlockValues* v) {
    *v = wholeSetValues(s);
    v->filtered = true;
    v->lo = CompBinL[s][g];
    v->hi = CompBinU[s][g];
    int members = 0;
    v->kinetic = groupKineticValue(s, g, &members);
    groupObservedValues(s, v);
    FTKinetics kin;
    setUpSetKinetics(&kin, s, v->kinetic);
    if (s_pathPoints < 2 || ketch_main(s_pathPoints, s_pathTime, s_pathTemp, &kin, &s_groupPrediction))
        return false;
    v->predAge = s_groupPrediction.age;
    v->predMTL = s_groupPrediction.meanLength;
    v->predSD = s_groupPrediction.sdLength;
    v->oldest = s_groupPrediction.oldestTrack;
    v->oldestLength = s_groupPrediction.oldestLength;
    v->fdist = s_groupPrediction.fdist;
    return true;
}

void writeObservedHistogram(FILE* fp, int s, const FTBlockValues& v) {
    int counts[kHistogramBins] = {};
    for (int i = 0; i < lengthCount(s); ++i) {
        if (v.filtered && !inBin(MLengthComp[s][i], v.lo, v.hi)) continue;
        ++counts[(lengthBin(observedLength(s, i)) - 1) / 10];
    }
    for (int b = 0; b < kHistogramBins; ++b)
        std::fprintf(fp, "%d %f %f\n", b + 1, b + 0.5, static_cast<double>(counts[b]));
}

// 20 observed 1 um bins, two empty lines, the 200 predicted 0.1 um bins
// (predicted value and its lower and upper value: one model, so all three agree).
void writeLengthTable(FILE* fp, int s, const FTBlockValues& v) {
    writeObservedHistogram(fp, s, v);
    std::fprintf(fp, "\n\n");
    for (int b = 1; b <= FT_LENGTH_BINS; ++b)
        std::fprintf(fp, "%d %f %f %f %f\n", b, b * FT_BIN_WIDTH, v.fdist[b], v.fdist[b], v.fdist[b]);
}

void writeOldestTrackLine(FILE* fp, int s, const FTBlockValues& v) {
    std::fprintf(fp, "Oldest trk = %f %f %f %lg %lg\n", Depth[s], v.oldest, v.obsAge,
                 MeanFTOldestTrackMean[0][s], MeanFTOldestTrackMean[1][s]);
}

void writeFissionTrackLines(FILE* fp, int s, const FTBlockValues& v) {
    // Negative: the observed mean is of projected lengths.
    const double observedMTL = ProjectionFlagChosen(Projected[s]) ? -v.obsMTL : v.obsMTL;
    std::fprintf(fp, "%f %f %f %f %f %f %f %f %f %f %f %lf %lf %lf\n", Depth[s], v.predAge, v.obsAge,
                 v.obsAgeError, v.predMTL, observedMTL, v.obsMTLError, v.predSD, v.obsSD, v.oldest,
                 v.oldestLength, Store_kinetic_par[s], v.kinetic, kinetic_par_error[s]);
    std::fprintf(fp, "%lf %lf %lf %lf %lf %lf %d\n", MeanFTAPred[0][s], MeanFTAPred[1][s],
                 MeanMTLPred[0][s], MeanMTLPred[1][s], MeanKinPred[0][s], MeanKinPred[1][s],
                 IGNORE_ALL[s]);
}

// The set's stratigraphic flag, its box, and the path it was evaluated on.
void writePathLines(FILE* fp, int s) {
    const int strat = hasStratigraphicStart(s) ? 1 : 0;
    std::fprintf(fp, "%d\n", strat);
    if (strat)
        std::fprintf(fp, "%f %f %f %f\n", time_cen_fixed[s][0], time_err_fixed[s][0],
                     temp_cen_fixed[s][0], temp_err_fixed[s][0]);
    const int last = output_tto[0][s] != nullptr ? output_ntime[s] : -1;
    std::fprintf(fp, "%d\n", last);
    for (int k = 0; k <= last; ++k) {
        if (ndata_sets > 1)
            std::fprintf(fp, "%f %f %f\n", output_tto[0][s][k], output_tto[1][s][k],
                         PathOffsetIsDefined(output_tto[2][s][k]) ? output_tto[2][s][k] : 0.0f);
        else
            std::fprintf(fp, "%f %f\n", output_tto[0][s][k], output_tto[1][s][k]);
    }
}

// Copies analysis a's block of the running-age log, without its closing "&".
void copyRunningBlock(FILE* fp, int a) {
    if (s_runningEnd[a] <= s_runningStart[a]) return;
    char path[PATHBUF + 32];
    runningLogPath(path, sizeof path);
    const char* refused = nullptr;
    FILE* in = OpenRegularFile(path, "rb", &refused);
    if (in == nullptr) return;
    if (std::fseek(in, s_runningStart[a], SEEK_SET) == 0) {
        char line[1024];
        while (std::ftell(in) < s_runningEnd[a] && std::fgets(line, sizeof line, in) != nullptr) {
            if (std::strcmp(line, "&\n") == 0 || std::strcmp(line, "&") == 0) break;
            std::fputs(line, fp);
        }
    }
    std::fclose(in);
}

// The U, Th and Sm (ppm) the grain model gave analysis a: a zoned grain's
// are its zoning's volume means (of each parent the analysis line holds).
struct HeComposition {
    double U, Th, Sm;
};

HeComposition modelledComposition(int s, int a) {
    HeComposition c{MHe_obs[a][kHeU][s], MHe_obs[a][kHeTh][s], MHe_obs[a][kHeSm][s]};
    if (a != 0 || M_IsZoned[s] == 0) return c;
    if (c.U > 0.0) c.U = Usum[s];
    if (c.Th > 0.0) c.Th = Thsum[s];
    if (c.Sm > 0.0) c.Sm = Smsum[s];
    return c;
}

void writeHeAnalysisLine(FILE* fp, int s, int a) {
    const HeComposition modelled = modelledComposition(s, a);
    const double U = modelled.U, Th = modelled.Th, Sm = modelled.Sm;
    const double radius = MHe_obs[a][kHeRadius][s];
    const double sphereFt = SphereEjectionFactor(radius * 1.0e-6, MHe_eject[a][s]);
    // A zoned grain retains the He of its own zoning, not a uniform grain's.
    const double ft = (a == 0 && M_IsZoned[s] != 0) ? ZonedEjectionFactor(s, sphereFt) : sphereFt;
    const double observed = MHe_obs[a][kHeAge][s];
    const double closure = (HeClosureTime[s] != nullptr && a <= MNHe[s]) ? HeClosureTime[s][a] : 0.0;
    std::fprintf(fp, "HeR = %f Pred Age = %f Obs Age = %f Error = %f ", radius, MHe_age[a][s], observed,
                 MHe_obs[a][kHeError][s]);
    // An analysis whose eU or Eb the chain varies gives the value the model
    // ran in the place of its error scaling.
    if (HeVariesEb(s, a))
        std::fprintf(fp, "Eb = %f ", MHeVaryeU_P[s][a]);
    else if (HeVariesEU(s, a))
        std::fprintf(fp, "eU Scaling = %f ", MHeVaryeU_P[s][a]);
    else
        std::fprintf(fp, "Error Scaling = %f ", MHealpha[a][s]);
    std::fprintf(fp, "HeClosureTime %f %d eU = %lg Ft = %lg CorrAge = %lg U = %f Th = %f Sm = %f \n", closure,
                 HeMineral[a][s], U + 0.235 * Th, ft, ft > 0.0 ? observed / ft : observed, U, Th, Sm);
    std::fprintf(fp, "%f %f %f %f %d\n", MeanHeAObs[a][0][s], MeanHeAObs[a][1][s], MeanHeAPred[a][0][s],
                 MeanHeAPred[a][1][s], heAnalysisIgnored(s, a));
}

// Node count of analysis a's final profile (0 when the grain model did not
// complete it); the slot that carried it is set back to the centre radius.
int takeProfileNodes(int a) {
    const int nodes = profileNodes(a);
    if (nodes > 0) Rhe[a][0] = 0.0f;
    return nodes;
}

void writeAgeProfileBlock(FILE* fp, int s, int a, int nodes) {
    if (!HaveProfile[s]) return;
    const int points = profilePoints(s);
    std::fprintf(fp, "AGEPROFILE\n%d %d\n", points, M_IsZoned[s]);
    for (int k = 0; k < points; ++k)
        std::fprintf(fp, "%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\n", Rprofile[s][k] * 1.0e6,
                     profileAgeAt(a, nodes, Rprofile[s][k]), ProfileAgeObs[s][k], ProfileAgeErr[s][k],
                     UCa[s][k], UCaSTORE[s][k], UCaErr[s][k]);
}

// Entries of the set's zoning rows on the radial grid (the grid of analysis 0).
int zoningGridEntries(int s) { return ZoningGridEntries(s); }

double zoningValue(const double* row, int index, int entries) {
    return (row != nullptr && index >= 0 && index < entries) ? row[index] : 0.0;
}

void writeHeProfileBlock(FILE* fp, int s, int a, int nodes) {
    std::fprintf(fp, "HeProfile %d\n", nodes);
    const bool zoned = a == 0 && M_IsZoned[s] != 0;
    if (zoned)
        std::fprintf(fp, "Radius\tNorm. He\tSplaceU\tSplaceTh\tSplaceSm\tHe Age\tU. conc\tTh conc.\tSm conc\tEu\n");
    else
        std::fprintf(fp, "Radius\tNorm. He\tSplaceU\tSplaceTh\tSplaceSm\tHe Age\n");
    if (nodes < 1) return;
    if (Hehe[a][0] == 0.0f) Hehe[a][0] = 1.0e-10f;
    const double centre = Hehe[a][0];
    const double rim = Rhe[a][nodes - 1];
    const int entries = zoningGridEntries(s);
    // alpha_eject reads the grain's squared radius from the grain model's
    // global, which the last modelled analysis left; this analysis' own here.
    const double grainRadiusSq = rmaxsq;
    rmaxsq = rim * rim;
    // A grain that is not zoned places its uranium as the grain model did:
    // the alpha retention, shaped by the measured profile when there is one.
    std::vector<double> radii(nodes);
    std::vector<float> placement(nodes);
    for (int j = 0; j < nodes && !zoned; ++j) {
        radii[j] = Rhe[a][j];
        placement[j] = MHe_eject[a][s] > 1.0e-12f && j > 0 ? alpha_eject(radii[j], rim, MHe_eject[a][s]) : 1.0f;
    }
    if (!zoned && HaveProfile[s]) ScaleByMeasuredProfile(s, radii.data(), nodes - 1, placement.data());
    for (int j = 0; j < nodes; ++j) {
        const double r = Rhe[a][j];
        if (zoned) {
            const double U = zoningValue(M_USpatial[s], j, entries);
            const double Th = zoningValue(M_ThSpatial[s], j, entries);
            std::fprintf(fp, "%f\t%f\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\n", r * 1.0e6, Hehe[a][j] / centre,
                         zoningValue(SplaceU[s], j + 1, entries), zoningValue(SplaceTh[s], j + 1, entries),
                         zoningValue(SplaceSm[s], j + 1, entries), HeProfile_age[a][j], U, Th,
                         zoningValue(M_SmSpatial[s], j, entries), U + 0.235 * Th);
        } else {
            std::fprintf(fp, "%f\t%f\t%f\t%f\t%f\t%lf\n", r * 1.0e6, Hehe[a][j] / centre, placement[j], 0.0, 0.0,
                         HeProfile_age[a][j]);
        }
    }
    rmaxsq = grainRadiusSq;
}

// He count line and, when `analyses`, every analysis with its notes, its
// sampled line and (without composition groups) its profile blocks.
void writeHeliumLines(FILE* fp, int s, bool analyses, bool profiles) {
    const int n = analyses && setHasHelium(s) ? heAnalysisCount(s) : 0;
    // A set without step-heating data has no misfit of its own (the array
    // may still hold a value from an earlier run's sample).
    std::fprintf(fp, "He = %d %lg\n", n, setHasStepHeating(s) ? He43Misfit[s] : 0.0);
    for (int a = 0; a < n; ++a) {
        copyRunningBlock(fp, a);
        writeHeAnalysisLine(fp, s, a);
        if (!profiles) continue;
        const int nodes = takeProfileNodes(a);
        writeAgeProfileBlock(fp, s, a, nodes);
        writeHeProfileBlock(fp, s, a, nodes);
    }
}

// One part of a sample's block: the whole sample, or one composition group.
// The vitrinite line and the He analyses go with the first part only, so
// that no reader counts them twice.
void writeDataPart(FILE* fp, int s, const FTBlockValues& v, bool first, bool profiles) {
    if (first && setHasVitrinite(s)) WriteVitriniteSummaryLine(fp, s, MeanVRPred[0][s], MeanVRPred[1][s]);
    writeOldestTrackLine(fp, s, v);
    writeFissionTrackLines(fp, s, v);
    writeHeliumLines(fp, s, first, profiles);
    writeLengthTable(fp, s, v);
}

int compositionGroups(int s) {
    const int n = NCompBins[s];
    return n < 0 ? 0 : (n > MAXCOMPBINS ? MAXCOMPBINS : n);
}

void countGroupMembers(int s, int g, int* grains, int* lengths) {
    *grains = *lengths = 0;
    for (int i = 0; i < grainCount(s); ++i)
        if (inBin(MGrainComp[s][i], CompBinL[s][g], CompBinU[s][g])) ++*grains;
    for (int i = 0; i < lengthCount(s); ++i)
        if (inBin(MLengthComp[s][i], CompBinL[s][g], CompBinU[s][g])) ++*lengths;
}

// Each group's part, then "MultiTotal" and the sample's totals (data line,
// sampled line, length table; no oldest-track line, which readers count per group).
void writeCompositionGroups(FILE* fp, int s) {
    const int groups = compositionGroups(s);
    for (int g = 0; g < groups; ++g) {
        int grains = 0, lengths = 0;
        countGroupMembers(s, g, &grains, &lengths);
        std::fprintf(fp, "MultiComp %d %d %f %f %f Nc= %d %d Nl= %d %d\n", g + 1, groups, CompBinL[s][g],
                     CompBinU[s][g], 0.5 * (CompBinL[s][g] + CompBinU[s][g]), grains, grainCount(s), lengths,
                     lengthCount(s));
        FTBlockValues v;
        if (!groupValues(s, g, &v)) v = wholeSetValues(s);
        writeDataPart(fp, s, v, g == 0, false);
    }
    std::fprintf(fp, "MultiTotal\n");
    const FTBlockValues total = wholeSetValues(s);
    writeFissionTrackLines(fp, s, total);
    writeLengthTable(fp, s, total);
}

void write43HeBlock(FILE* fp, int s) {
    if (!setHasStepHeating(s) || He43ti[s] == nullptr || He43tem[s] == nullptr || FHe3total[s] == nullptr ||
        He3[s] == nullptr || He43[s] == nullptr || He43err[s] == nullptr || He3diff[s] == nullptr)
        return;
    const int n = MNHensteps[s];
    std::fprintf(fp, "43He\n%d %lg %lf\n", n, He43Misfit[s], static_cast<double>(MHe43alpha[s]));
    std::fprintf(fp, "i\tTemp\tTime\tFcalc\tFobs\tRcalc\tRobs\tRerror\tDiffusivity\n");
    for (int k = 1; k <= n; ++k)
        std::fprintf(fp, "%d\t%5.2lf\t%6.3lf\t%6.4lf\t%6.4lf\t%6.4lf\t%6.4lf\t%6.4lf\t%lg\n", k,
                     He43tem[s][k] - KELVIN_OFFSET, He43ti[s][k] / 3600.0, FHe3total[s][k], He3[s][k],
                     RHe43total[s][k], He43[s][k], He43err[s][k], He3diff[s][k]);
}

void writeZoningBlock(FILE* fp, int s) {
    if (M_IsZoned[s] == 0 || Z_R_zoned[s] == nullptr || Z_USpatial[s] == nullptr ||
        Z_ThSpatial[s] == nullptr || Z_SmSpatial[s] == nullptr)
        return;
    int zones = M_IsZoned[s] < 0 ? -M_IsZoned[s] : M_IsZoned[s];
    if (zones > MAXZONES) zones = MAXZONES;
    std::fprintf(fp, "Zoning %d\n", M_IsZoned[s] < 0 ? -zones : zones);
    for (int k = 0; k < zones; ++k)
        std::fprintf(fp, "%6.2lf\t%6.2lf\t%6.2lf\t%6.2lf\t%6.2lf\n", Z_R_zoned[s][k] * 1.0e6, Z_USpatial[s][k],
                     Z_ThSpatial[s][k], Z_SmSpatial[s][k], Z_USpatial[s][k] + 0.235 * Z_ThSpatial[s][k]);
    std::fprintf(fp, "Crystal Averages U =\t%7.2lf\tTh =\t%7.2lf\tSm =\t%2.2lf\n", Usum[s], Thsum[s], Smsum[s]);
}

// The sample line names the sample's own log-likelihood in both of its LL
// fields: a running sum over a profile's samples there would be read as the
// sample's own fit.
void writeSetBlock(FILE* fp, int s, double scale, double setLL) {
    std::fprintf(fp, "\n\nSample ID %d Elevation %f scale = %f LL = %f %f\n", s, Depth[s], scale, setLL,
                 setLL);
    writePathLines(fp, s);
    if (compositionGroups(s) > 0)
        writeCompositionGroups(fp, s);
    else
        writeDataPart(fp, s, wholeSetValues(s), true, true);
    write43HeBlock(fp, s);
    writeZoningBlock(fp, s);
    WriteArgonSummaryBlock(fp, s);
    WriteLuminescenceSummary(fp, s);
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

// In the synthetic-data mode the grain model writes the step-heated grain's
// predicted 4He/3He release as a ready-made companion block; it goes to a
// file of the set's own beside its synthetic fission-track sample.
FILE* openSyntheticStepHeating(int s) {
    if (!writesSyntheticData() || !setHasHelium(s) || !setHasStepHeating(s)) return nullptr;
    char path[PATHBUF + 64];
    std::snprintf(path, sizeof path, "%sSyntheticHe43_%d.txt", myfoo != nullptr ? myfoo : "", s);
    FILE* fp = OpenOutputFile(path, "w");
    if (fp == nullptr) std::printf("Cannot open file %s \n", path);
    return fp;
}

double scoreHeliumWithSyntheticBlock(int s, const double* t, const double* T, int n, int IKK) {
    FILE* block = openSyntheticStepHeating(s);
    if (block == nullptr) return ScoreHeliumSet(s, t, T, n, IKK);
    FILE* const previous = He43SyntheticStream;
    He43SyntheticStream = block;
    const double ll = ScoreHeliumSet(s, t, T, n, IKK);
    He43SyntheticStream = previous;
    std::fclose(block);
    return ll;
}

// ---- One set ----------------------------------------------------------------------------
double scoreSet(int s, int IKK, int Niter, double* scaleOut) {
    const double scale = SetElevationScale(s);
    *scaleOut = scale;
    const int n = buildSetPath(s, scale);
    s_pathPoints = n;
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
    ll += scoreHeliumWithSyntheticBlock(s, s_pathTime, s_pathTemp, n, IKK);
    ll += ScoreVitriniteSet(s, s_pathTime, s_pathTemp, n, IKK);
    ll += ScoreLuminescenceSet(s, s_pathTime, s_pathTemp, n, Niter);
    ll += ScoreArgonSet(s, s_pathTime, s_pathTemp, n, Niter, IKK);
    return ll;
}

// ---- Placeholder samples of a detrital run ----------------------------------------------
// The detrital model reads the profile through what the driver stores for
// each placeholder sample it evaluates: the sample's elevation, its predicted
// fission-track age and length distribution per detrital composition group
// and its predicted He ages per grain-size class (one analysis per class,
// apatite and zircon apart). The stores hold DETRITAL_MAXPOINTS points.

bool isPlaceholderPoint(int s) { return HaveDetrital != 0 && DummySample[s] != 0 && !Detrital[s]; }

int detritalGroupCount() {
    if (NDetritalComp <= 0) return 1;
    return NDetritalComp < DETRITAL_MAXGROUPS ? NDetritalComp : DETRITAL_MAXGROUPS;
}

// The mode model's stores (the driver's mode 2): the sampler evaluates a
// set's mode model right after its expected model, so these take the mode
// model's predictions at the point the expected model counted, and are
// copied over the model's stores before the mode model's detrital call.
double s_modeLengths[DETRITAL_MAXPOINTS][DETRITAL_MAXGROUPS][FT_LENGTH_BINS + 1];
double s_modeAHeAge[DETRITAL_MAXPOINTS][DETRITAL_MAXCLASSES];
double s_modeZHeAge[DETRITAL_MAXPOINTS][DETRITAL_MAXCLASSES];

bool modeModelCall() { return THIS_IS_EXPECTED == 2; }

// Takes the slot of a store for the point now evaluated: the next one, or in
// a mode-model call the one the expected model took. False (and a note when
// the store is full) when there is none.
bool takeDetritalSlot(int* last, const char* what) {
    if (modeModelCall()) return *last >= 0 && *last < DETRITAL_MAXPOINTS;
    if (*last + 1 >= DETRITAL_MAXPOINTS) {
        std::printf("Detrital profile: more than %d %s points, the rest are not used\n", DETRITAL_MAXPOINTS,
                    what);
        return false;
    }
    ++*last;
    return true;
}

// Kinetic value of detrital group g: the middle of the group's composition
// range, or the sample's own value when the detrital sample has no groups.
double placeholderKineticValue(int s, int g) {
    if (NDetritalComp <= 0) return kinetic_par[s];
    return 0.5 * (DetritalCompL[g] + DetritalCompU[g]);
}

// The prediction of group g on the set's path: the set's own when the
// detrital sample has no groups and the set was scored, else a fresh one.
const FTPrediction* placeholderPrediction(int s, int g) {
    if (NDetritalComp <= 0 && setHasTrackModel(s)) return &s_setPrediction;
    FTKinetics kin;
    setUpSetKinetics(&kin, s, placeholderKineticValue(s, g));
    if (ketch_main(s_pathPoints, s_pathTime, s_pathTemp, &kin, &s_groupPrediction)) return nullptr;
    return &s_groupPrediction;
}

void storePlaceholderFissionTrack(int s) {
    if (!KnownAnnealingModel(annealmodel[s]) || !takeDetritalSlot(&NDATAAFT_depth, "fission-track")) return;
    const int n = NDATAAFT_depth;
    DetritalAFTPredDepth[n] = Depth[s];
    float(*ages)[DETRITAL_MAXGROUPS] = THIS_IS_EXPECTED == 2 ? DetritalFTage1 : DetritalFTage;
    for (int g = 0; g < detritalGroupCount(); ++g) {
        const FTPrediction* pred = placeholderPrediction(s, g);
        ages[n][g] = pred != nullptr ? static_cast<float>(pred->age) : 0.0f;
        double* lengths = modeModelCall() ? s_modeLengths[n][g] : (StoreLengths ? StoreLengths[n][g] : nullptr);
        if (lengths == nullptr) continue;
        for (int j = 1; j <= FT_LENGTH_BINS; ++j) lengths[j] = pred != nullptr ? pred->fdist[j] : 0.0;
    }
}

// Before the mode model's detrital call: its lengths and He ages replace the
// expected model's in the stores the detrital model reads.
void useModeModelStores() {
    for (int n = 0; n <= NDATAAFT_depth && n < DETRITAL_MAXPOINTS && StoreLengths != nullptr; ++n)
        for (int g = 0; g < detritalGroupCount(); ++g)
            for (int j = 1; j <= FT_LENGTH_BINS; ++j) StoreLengths[n][g][j] = s_modeLengths[n][g][j];
    for (int n = 0; n <= NDATAHe_depth && n < DETRITAL_MAXPOINTS; ++n)
        for (int r = 0; r < DETRITAL_MAXCLASSES; ++r) DetritalHeAgePredicted[n][r] = s_modeAHeAge[n][r];
    for (int n = 0; n <= NDATAZHe_depth && n < DETRITAL_MAXPOINTS; ++n)
        for (int r = 0; r < DETRITAL_MAXCLASSES; ++r) DetritalZHeAgePredicted[n][r] = s_modeZHeAge[n][r];
}

struct HeStore {
    int mineral;     // HeMineral code: 0 apatite, 1 zircon
    int* last;       // NDATAHe_depth or NDATAZHe_depth
    float* depth;    // elevation of each point
    double (*age)[DETRITAL_MAXCLASSES];
    double (*modeAge)[DETRITAL_MAXCLASSES];  // the mode model's ages
    double (*radius)[DETRITAL_MAXCLASSES];
    const char* what;
};

int analysesOfMineral(int s, int mineral) {
    int n = 0;
    for (int a = 0; a < heAnalysisCount(s); ++a) n += HeMineral[a][s] == mineral;
    return n;
}

void storePlaceholderHe(int s, const HeStore& store) {
    if (!setHasHelium(s) || analysesOfMineral(s, store.mineral) == 0) return;
    if (!takeDetritalSlot(store.last, store.what)) return;
    const int n = *store.last;
    store.depth[n] = Depth[s];
    double(*age)[DETRITAL_MAXCLASSES] = modeModelCall() ? store.modeAge : store.age;
    int r = 0;
    for (int a = 0; a < heAnalysisCount(s) && r < DETRITAL_MAXCLASSES; ++a) {
        if (HeMineral[a][s] != store.mineral) continue;
        age[n][r] = MHe_age[a][s];
        store.radius[n][r] = MHe_obs[a][kHeRadius][s];
        ++r;
    }
}

void storePlaceholderPredictions(int s) {
    if (!isPlaceholderPoint(s) || s_pathPoints < 2) return;
    storePlaceholderFissionTrack(s);
    storePlaceholderHe(s, {0, &NDATAHe_depth, DetritalHeAgePredDepth, DetritalHeAgePredicted, s_modeAHeAge,
                           DetritalHeAgePredictedRadius, "AHe"});
    storePlaceholderHe(s, {1, &NDATAZHe_depth, DetritalZHeAgePredDepth, DetritalZHeAgePredicted, s_modeZHeAge,
                           DetritalZHeAgePredictedRadius, "ZHe"});
}

// The detrital model runs once per evaluation of the whole run (a call over
// more than one set), and in the final per-sample runs on the call of the
// set just before the detrital one, when every profile point is stored.
bool detritalModelDue(int ndata_lower, int ndata_upper) {
    if (!HaveDetrital) return false;
    return ndata_upper - 1 != ndata_lower || (THIS_IS_EXPECTED != 0 && ndata_upper == ndata_sets - 1);
}

// The set's log-likelihood enters the sum unless the set is only predicted:
// an ignored set or a placeholder sample. (The run assembly marks the
// detrital sample ignored: the detrital model scores its grains.)
bool setOnlyPredicted(int s) { return IGNORE_ALL[s] || DummySample[s]; }

bool setIsScored(int s, int IKK) {
    if (IGNORE_ALL[s]) return IKK == 1;  // ignored sets are only predicted for output
    return true;
}

// An output evaluation starts the He model's running-age log afresh, so that
// the blocks it copies into the run summary are this evaluation's own.
void startRunningLog() {
    if (!SingleModel && !ForwardRun) return;
    char path[PATHBUF + 32];
    runningLogPath(path, sizeof path);
    std::remove(path);
}

// Which evaluation this is: 0 one of the chain's, 1 the expected model's and
// 2 the mode model's final per-sample run. The final runs are write-out calls
// numbered -10 and -20; the chain numbers its burn-in iterations below zero
// as well, so the iteration number alone does not tell them apart.
int finalRunModel(int IKK, int Niter) {
    if (IKK != 1 || Niter >= -9) return 0;
    return Niter < -11 ? 2 : 1;
}

// The final per-sample runs count on across their calls from the first
// set's. A mode-model call follows the expected-model call of the same set
// and stores beside it, so it resets nothing (a reset there would leave it
// no point to store at). Every chain evaluation starts afresh.
void resetDetritalCounters(int ndata_lower) {
    if (modeModelCall()) return;
    if (THIS_IS_EXPECTED == 1 && ndata_lower != 0) return;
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

double SphereEjectionFactor(double radius, double stopping) {
    if (!(stopping > 1.0e-12) || !(radius > 0.0)) return 1.0;
    if (stopping >= 2.0 * radius) return 0.0;
    const double x = stopping / radius;
    return 1.0 - 0.75 * x + x * x * x / 16.0;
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
    return countLogLikelihood(n, Ns, Ni, nullptr, comp, lo, hi, age, zeta, rhod);
}

double FTLengthLogLikelihood(int n, const double* length, const double* angle, const double* comp,
                             double lo, double hi, int projected, int etchmodel,
                             const double* fdist) {
    double ll = 0.0;
    for (int i = 0; i < n; ++i) {
        if (comp != nullptr && !inBin(comp[i], lo, hi)) continue;
        ll += binLogDensity(fdist, lengthBin(likelihoodLength(length[i], angle[i], projected, etchmodel)));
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

// Galbraith's central age over the grains with tracks (1-based Ns, Ni).
void centralAgeIteration(int Nc, const double* Ns, const double* Ni, double b, double Nd,
                         double* age, double* sigmaOut, double* err) {
    std::vector<double> ns, ni;
    for (int i = 1; i <= Nc; ++i) {
        if (!grainCounts(Ns[i], Ni[i])) continue;
        ns.push_back(Ns[i]);
        ni.push_back(Ni[i]);
    }
    const CentralAgeFit fit = fitCentralAge(ns.data(), ni.data(), static_cast<int>(ns.size()));
    const std::string note = centralAgeConvergenceNote(fit);
    if (!note.empty()) std::printf(" %s\n", note.c_str());
    *age = ratioAge(b, std::exp(fit.mu));
    *sigmaOut = fit.sigma;
    *err = *age * centralAgeRelativeError(fit, Nd);
}

void appendCentralAgeLog(double age, double err, double dispersion, int Nc) {
    char path[PATHBUF + 16];
    std::snprintf(path, sizeof path, "%sCAge.txt", myfoo != nullptr ? myfoo : "");
    FILE* fp = OpenOutputFile(path, "a");
    if (fp == nullptr) {
        std::printf(" Cannot open %s\n", path);
        return;
    }
    std::fprintf(fp, "%f %f %f %d\n", age, err, dispersion, Nc);
    std::fclose(fp);
}

}  // namespace

void FTSingleGrainAge(double ns, double ni, double zeta, double rhod, double Nd, double* age, double* err) {
    // Without a dosimeter count its term drops out of the error.
    const double dosimeter = Nd > 0.0 ? Nd : HUGE_VAL;
    singleGrainAge(kRatioFactor * zeta * rhod, dosimeter, ns, ni, age, err);
}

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
    FILE* fp = OpenOutputFile(path, "w");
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
    const bool angles = ProjectionFlagCarriesAngles(Projected[s]);
    for (int i = 0; i < nLengths; ++i) {
        if (angles) std::fprintf(fp, "%lf %lf\n", s_synLength[i], s_synAngle[i]);
        else std::fprintf(fp, "%lf\n", s_synLength[i]);
    }
    std::fclose(fp);
    return 0;
}

// ---- The driver ---------------------------------------------------------------------------

void tracks(double* lik, int IKK, int ndata_lower, int ndata_upper, int Niter) {
    THIS_IS_EXPECTED = finalRunModel(IKK, Niter);
    ndata_upperD = ndata_upper;
    resetDetritalCounters(ndata_lower);
    const bool detritalDue = detritalModelDue(ndata_lower, ndata_upper);
    if (ndata_lower < 0) ndata_lower = 0;
    if (ndata_upper > ndata_sets) ndata_upper = ndata_sets;
    if (ndata_upper > MAXSETS) ndata_upper = MAXSETS;
    if (rtime == nullptr || rtemp == nullptr || ntime < 1) {
        *lik = TRACK_IMPOSSIBLE_LL;
        return;
    }
    if (IKK == 1) SingleModel = 1;
    startRunningLog();

    const int reheats = PathReheats(rtemp, ntime);
    if (reheats && NoReheat) iNoReheat = 1;
    // The mode model's path is built from one-degree rows on a fine time grid:
    // its steps are the grid's, not a history's, so the rate rule that keeps
    // proposals inside the prior would always rule it out.
    const int rateBroken = !modeModelCall() && PathBreaksRate(rtime, rtemp, ntime, MaxdTdt, RateTolerance);

    double total = 0.0;
    for (int s = ndata_lower; s < ndata_upper; ++s) {
        if (!setIsScored(s, IKK)) continue;
        double scale = 0.0;
        double setLL = scoreSet(s, IKK, Niter, &scale);
        storePlaceholderPredictions(s);
        if (setOnlyPredicted(s)) setLL = 0.0;
        total += setLL;
        store_best_LL += setLL;
        if (IKK == 1 && TrackSummaryStream != nullptr)
            writeSetBlock(TrackSummaryStream, s, scale, setLL);
    }
    if (writesSyntheticData()) writeSyntheticFiles(ndata_lower, ndata_upper);
    if (detritalDue) {
        if (modeModelCall()) useModeModelStores();
        const double detritalLL = SampleDetrital(ndata_upperD, Niter);
        if (DetritalOnlyLike == 1) total = detritalLL;
        else if (DetritalOnlyLike == 0) total += detritalLL;
    }

    *lik = ApplyHistoryPenalties(total, NoReheat && reheats && NO_STRATAGE, rateBroken);
    if (IKK == 1) SingleModel = 0;
}
