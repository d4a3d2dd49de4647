#pragma once
// The fission-track model's inner loops over its track cohorts: the
// annealing step applied to every live cohort (most of the model's cost),
// the cohorts' reduced lengths, and the exponentials of their length
// distributions. Each runs several cohorts per instruction and has a second
// build for AVX2, chosen at run time; both builds give the same bits, so a
// run repeats exactly on any machine.

#include "log_add_pieces.h"

// Reduced-length transforms of the annealing laws (g as a function of r).
constexpr int TRANSFORM_BOXCOX = 0;      // [((1 - r^beta)/beta)^alpha - 1] / alpha
constexpr int TRANSFORM_INV_POWER = 1;   // (1/r - 1)^alpha
constexpr int TRANSFORM_LOG = 2;         // ln(1 - r)
// -(1/r - 1)^alpha for a law with alpha < 0 written with c0 and c1 negated, so
// that g grows with annealing as it does for every other law.
constexpr int TRANSFORM_NEG_INV_POWER = 3;
constexpr int TRANSFORM_LOGLOG = 4;      // ln(-ln r)

// One annealing step: the maps ln t = lnTime0 + lnTimePerG g and
// g = g0 + gPerLnTime ln t at the step's temperature, and the ln of its
// duration in seconds. The state g and these maps are in double precision:
// a long hold adds thousands of steps to each cohort, late ones moving its
// ln-time by 1e-4 or less, and single precision (which holds an ln-time of
// 30 to some 2e-6, and rounds the map's large terms to 1e-5) lets the
// rounding of each step add up to a drift of a few tenths of a per cent in
// the age.
struct CohortStep {
    double lnTime0, lnTimePerG, g0, gPerLnTime, lnDt;
};

// The cohort loop runs whole vectors: a caller keeps kCohortScratch doubles
// past g + n that the loop may overwrite (finite values keep it at speed).
constexpr int kCohortScratch = 8;

// Past this gap between the two ln-times the shorter adds less than 1e-10.
constexpr float kLogAddCut = 24.0f;

// The cohort loop's ln(1 + exp(-d)), pieces 1/32 wide in single precision
// (absolute error below 1e-9 before rounding); the piece at kLogAddCut is zero.
typedef LogAddPieces<float, 32, static_cast<int>(kLogAddCut)> CohortLogAdd;
extern const CohortLogAdd CohortLogAddTable;

// A law's transform back to its reduced length r (clamped to 0..1), and for
// the Ketcham models the apatite's own length ((r - rmr0)/(1 - rmr0))^kappa
// (0 at or below rmr0).
struct LengthTransform {
    int transform;
    double alpha, beta;
    bool toApatiteFrame;
    double rmr0, kappa;
};

// A Gaussian over the length bins firstBin..lastBin: its value at the first
// bin, the ratio from the first bin to the second, and the constant ratio
// of successive ratios, exp(-h^2) for bins h standard deviations wide.
struct BinnedGaussian {
    int firstBin, lastBin;
    double first, ratio, ratioStep;
};

// The length bins the cohorts' Gaussians fall on: `bins` bins `width` um
// wide, numbered from 1.
struct LengthBins {
    double width;
    int bins;
};

// The same for one cohort in double precision, by the standard library (the
// model's own check of the kernels).
double CohortReducedLength(const LengthTransform& law, double g);

struct TrackKernels {
    // Advances g[0..n) through the step.
    void (*advanceCohorts)(const CohortStep& step, double* g, int n);
    // The reduced lengths of the cohorts g[0..n) into r[0..n), to some six
    // digits; reads the scratch past g + n as the cohort loop does.
    void (*reducedLengths)(const LengthTransform& law, const double* g, double* r, int n);
    // exp(x[i]) into y[i], i < n, to within 2 units in the last place;
    // arguments below -700 give 0. y may be x.
    void (*exponentials)(const double* x, double* y, int n);
    // ln(x[i]) into y[i] for positive normal x[i], to within 2 units in the
    // last place. y may be x.
    void (*logarithms)(const double* x, double* y, int n);
    // Adds the Gaussian to bins[firstBin..lastBin], four bins at a time; the
    // bins up to bins[binsEnd] may be rewritten whole (unchanged past lastBin).
    void (*addGaussian)(const BinnedGaussian& gaussian, double* bins, int binsEnd);
    // The Gaussians of unit area, cut at 4 standard deviations, of means
    // mean[i] and standard deviations sd[i] (um) on the bins they reach, into
    // out[i], i < n. One without a positive finite sd reaches no bin
    // (firstBin > lastBin).
    void (*planGaussians)(const LengthBins& bins, const double* mean, const double* sd, int n,
                          BinnedGaussian* out);
};

const TrackKernels& ActiveTrackKernels();
// The two builds, for tests that hold them to the same bits: the AVX2 one is
// null where the processor or the build has none.
const TrackKernels& BaselineTrackKernels();
const TrackKernels* Avx2TrackKernels();
