#pragma once
// Fission-track annealing of one thermal history: the annealing models by
// code, time stepping by equivalent time (after Ketcham, Donelick & Donelick
// 2000, finer by ForwardStepRefinement), initial track lengths, the
// predicted length distribution and the fission-track age.
//
// Histories come oldest point first, times in Ma (decreasing), temperatures
// in deg C. Inside, times are in seconds and temperatures in kelvin.

// Annealing-model codes of the sample data file.
constexpr int ANNEAL_LASLETT_DURANGO = 1;   // Laslett et al. 1987, Durango (fanning Arrhenius)
constexpr int ANNEAL_KETCHAM1999 = 100;     // Ketcham, Donelick & Carlson 1999 (fanning curvilinear)
constexpr int ANNEAL_LASLETT1987 = 102;     // Laslett et al. 1987 through the Ketcham routine
constexpr int ANNEAL_KETCHAM2007 = 105;     // Ketcham et al. 2007, c-axis projected lengths
constexpr int ANNEAL_TAGAMI1998 = 106;      // Tagami et al. 1998, zircon (fanning Arrhenius, t in hours)
constexpr int ANNEAL_YAMADA_LONG = 107;     // Yamada et al. 2007 long term, zircon (Guenthner et al. 2013 fit)
constexpr int ANNEAL_YAMADA_SHORT = 108;    // Yamada et al. 2007 short term, zircon (parallel curvilinear)

// Kinetic-parameter types of the sample data file.
constexpr int KIN_DPAR = 0;       // Dpar (um)
constexpr int KIN_CL_APFU = 1;    // Cl (apfu)
constexpr int KIN_OH_APFU = 2;    // OH (apfu)
constexpr int KIN_CL_WT = 3;      // Cl (wt %)
constexpr int KIN_RMR0 = 4;       // rmr0 itself
constexpr int KIN_ECL = 5;        // effective Cl (apfu)

// Length distribution: 0.1 um bins, bin b (1..200) covers ((b-1)/10, b/10] um.
constexpr int FT_LENGTH_BINS = 200;
constexpr double FT_BIN_WIDTH = 0.1;

// History points accepted by ketch_main.
constexpr int KETCH_MAX_POINTS = 5002;

// Reduced density of the age standard that model ages are scaled by: the
// Durango spontaneous mean length 14.47 um (Donelick & Miller 1991) over the
// induced 16.21 um (Carlson et al. 1999), Ketcham, Donelick & Donelick (2000).
constexpr double FT_STANDARD_DENSITY = 0.893;

// The reduced initial length ratio `lengthred` at which the given initial
// length is used unchanged (the sampler starts every set there).
constexpr double FT_LENGTHRED_REFERENCE = 0.893;

// True for the codes a sample file may carry (1, 100, 102, 105-108); the
// reader refuses any other code (among them 101, 103 and 104).
bool KnownAnnealingModel(int code);

// True for the zircon models (106-108).
bool IsZirconModel(int code);

// rmr0 of the Ketcham models from a kinetic value. Model 100 uses the
// relations of Carlson, Donelick & Ketcham (1999), model 105 those of Ketcham
// et al. (2007). A Dpar measured with the 5.0 M etchant (etchant != 0) is
// converted to its 5.5 M equivalent first. The result is held to [0, 0.99].
double KetchamRmr0(int model, int kinparType, double value, int etchant);

// Exponent kappa of the rmr0 conversion: 1 - rmr0 (1999), 1.04 - rmr0 held
// to at most 1 (2007).
double KetchamKappa(int model, double rmr0);

// Initial track length (um) for the model, in the frame asked for
// (projected = 1: c-axis projected, otherwise unprojected). calcInitial = 1
// derives it from the kinetic value (models 100 and 105 only) with the
// relations of the etchant the lengths were etched with (etchant != 0:
// 5.0 M); otherwise the given length is used when positive, else the model's
// fixed value. Cf irradiation changes no initial length (cf is not used).
double InitialTrackLength(int model, int kinparType, double value, int projected, int cf,
                          int etchant, int calcInitial, double givenLength);

// Reduced length that the model's annealing law gives after `seconds` at
// `tempK` (for the Ketcham models that of the most resistant apatite, before
// the rmr0 conversion); 1 for an unknown model.
double AnnealedReducedLength(int model, double seconds, double tempK);

// ln of ((1 + x)^n - (1 - x)^n) / (2 n x), the mean of (1 + x u)^(n - 1)
// over u in -1..1, by its series in x^2, for n x < 0.25: how much a step
// whose temperature ramps by +-x of its mean raises an annealing rate that
// goes as T^(n - 1).
double RampPowerMeanLn(double x, double n);

// Unprojected reduced length of a track with c-axis projected reduced length
// rc (Cf-irradiated mounts: cf = 1), and the inverse.
double ProjectedToMeanReduced(double rc, int cf);
double MeanToProjectedReduced(double rm, int cf);

// Standard deviation of the lengths of one track cohort as a fraction of the
// initial length, for its reduced length r in the frame asked for.
double ReducedLengthSD(double r, int projected);

// What ketch_main needs of one kinetic group.
struct FTKinetics {
    int model;        // annealing-model code
    double rmr0;      // Ketcham models: reduced length at which tracks vanish
    double kappa;     // Ketcham models: exponent of the rmr0 conversion
    double l0;        // initial length (um) in the frame of `projected`
    int projected;    // 1: predict c-axis projected lengths
    int cf;           // 1: Cf-irradiated mount (projected/unprojected conversion)
};

// Fills *kin for a model, kinetic value and length options. lengthScale
// multiplies the initial length (1 unless the initial length is sampled).
// Returns 0, or 1 for an unknown model code (kin is then left as a
// no-annealing model that predicts nothing).
int SetUpKinetics(FTKinetics* kin, int model, int kinparType, double value, int projected,
                  int cf, int etchant, int calcInitial, double givenLength, double lengthScale);

// Result of one history.
struct FTPrediction {
    double age;            // fission-track age (Ma)
    double oldestTrack;    // age (Ma) of the oldest cohort still holding tracks, -1 none
    double oldestLength;   // its present length (um), -1 none
    double meanLength;     // mean of the length distribution (um)
    double sdLength;       // its standard deviation (um)
    double fdist[FT_LENGTH_BINS + 1];  // bins 1..200, sum 1 (all 0 without tracks)
    int nsteps;            // equivalent-time steps used
};

// Anneals the history points 0..npoints-1 and fills *out. Returns 0, or 1
// when the history is unusable (fewer than 2 or more than KETCH_MAX_POINTS
// points, times increasing, a value that is not finite, an unknown model);
// *out then holds age 0 and an empty distribution. Allocates nothing once
// the workspace holds the history's steps (see ReserveAnnealingSteps); a
// history that needs more grows the workspace rather than failing.
int ketch_main(int npoints, const double* time_ma, const double* temp_c, const FTKinetics* kin,
               FTPrediction* out);

// Largest number of annealing steps a history of `points` points whose
// temperatures stay within a span of `temperatureRange` deg C can need.
int AnnealingStepsBound(int points, double temperatureRange);
// Sizes the annealing workspace for `steps` steps (it never shrinks); the
// run set-up calls it once so that the scoring loop allocates nothing.
void ReserveAnnealingSteps(int steps);
