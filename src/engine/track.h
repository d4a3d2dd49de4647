#pragma once
// The forward-model driver: scores the working thermal history (rtime,
// rtemp, offset, points 0..ntime) against the data sets of a run (fission
// tracks, (U-Th-Sm)/He analyses with their measured profile and 4He/3He
// release, vitrinite reflectance, luminescence, multi-domain step heating),
// fills the proposal's prediction arrays and, in output mode, writes each
// set's block of the run summary. Also the fission-track pieces that other parts share:
// c-axis projection, the central age of a set of grains, the count and
// length log-likelihoods and the synthetic fission-track data.

#include <cmath>
#include <cstdio>

#include "ketch.h"
#include "run_state.h"

// ---- Capacities -------------------------------------------------------------
constexpr int TRACK_STORED_POINTS = 50;   // points of a set's stored path (output_tto)
constexpr int TT_PATH_CAP = 5002;         // entries of Tt_Top / Tt_Bottom rows
constexpr int TRACK_PATH_CAP = KETCH_MAX_POINTS;  // points of a path the driver evaluates
// Points a stratigraphic constraint puts before the history in a set's path
// (the pre-depositional point and the deposition).
constexpr int TRACK_PATH_CONSTRAINT_POINTS = 2;

// Log-likelihood given to a set whose path the annealing model cannot use
// (not finite, times out of order, longer than TRACK_PATH_CAP).
constexpr double TRACK_IMPOSSIBLE_LL = -1.0e30;

// GEN_SYNTHETIC values (run_state.h): 1 one forward calculation, 2 a forward
// calculation that also writes synthetic data sets.
constexpr int GEN_SYNTHETIC_FORWARD = 1;
constexpr int GEN_SYNTHETIC_DATA = 2;

// ---- Proposal predictions (filled by tracks) ----------------------------------
extern double MeanFTAPred_P[MAXSETS];     // predicted FT age (Ma)
extern double MeanMTLPred_P[MAXSETS];     // predicted mean track length (um)
extern double MeanKinPred_P[MAXSETS];     // kinetic value used
extern double MeanHeAPred_P[MAXHE][MAXSETS];  // predicted He age per analysis
extern double MeanHeAObs_P[MAXHE][MAXSETS];   // He age in use per analysis
extern double MeanVR_P[MAXSETS];          // predicted vitrinite reflectance
extern double Mfdist1[MAXSETS][FT_LENGTH_BINS + 1];  // length distribution, bins 1..200
extern double MeanFTOldestTrack[MAXSETS]; // age of the oldest track (Ma), -1 none
// The model's two oldest-track values per set: the age of the oldest track
// (Ma) and its present length (um); both -1 when no track survives.
extern double Moldest_track[MAXSETS][2];
// The kinetic value as the sample file gave it (kinetic_par is the sampled one);
// the reader sets it with each reading of the set's file.
extern double Store_kinetic_par[MAXSETS];

// Running moments of the chain (row 0 mean, row 1 standard deviation) that the
// output block prints beside the model's own values; the sampler fills them.
extern double MeanFTAPred[2][MAXSETS];
extern double MeanMTLPred[2][MAXSETS];
extern double MeanKinPred[2][MAXSETS];
extern double MeanFTOldestTrackMean[2][MAXSETS];  // age of the oldest track
extern double MeanVRPred[2][MAXSETS];             // vitrinite reflectance
extern double MeanHeAObs[MAXHE][2][MAXSETS];      // resampled observed He age [a][row][s]
extern double MeanHeAPred[MAXHE][2][MAXSETS];     // predicted He age [a][row][s]

// ---- Per-analysis and per-set values the run state does not carry yet --------
// (defined here until their owners take them over; see the driver's notes)
// Full-crystal length slot of each He analysis, read and written by the
// broken-crystal routines through get_he.
extern float MHe_L0[MAXHE][MAXSETS];
// Measured intra-grain profile, per point (the profile reader fills them; the
// AGEPROFILE block prints them): observed age and its error (Ma), the
// concentration as read and its error.
extern double ProfileAgeObs[MAXSETS][MAXPROFILE];
extern double ProfileAgeErr[MAXSETS][MAXPROFILE];
extern double UCaSTORE[MAXSETS][MAXPROFILE];
extern double UCaErr[MAXSETS][MAXPROFILE];
// 1 while a drawn history is run forward from the drawing window (set by the
// application shell): the driver then keeps the He model's running-age log.
extern int ForwardRun;

// Grain model constants the driver hands to the He damage models (Flowers et
// al. 2009: the most resistant apatite of the Ketcham et al. 2007 annealing
// model and its companion exponent 1.04 - rmr0).
constexpr double HE_DAMAGE_RMR0 = 0.83;
constexpr double HE_DAMAGE_KAPPA = 1.04 - HE_DAMAGE_RMR0;

// ---- Paths evaluated per set ----------------------------------------------------
extern int output_ntime[MAXSETS];         // last stored point index (at most 49)
extern float* output_tto[3][MAXSETS];     // times, set temperatures, offsets
// A stratigraphic box's points are no point of the chain's history and have
// no offset of their own: theirs is stored as NaN, kept out of every average.
inline bool PathOffsetIsDefined(float offset) { return !std::isnan(offset); }
extern float Tt_Top[2][TT_PATH_CAP];      // path of the upper reference sample (times, temps)
extern float Tt_Bottom[2][TT_PATH_CAP];   // path of the lower reference sample
extern int NTt_Top, NTt_Bottom;           // their last indices

// ---- Driver state -----------------------------------------------------------------
extern int iNoReheat;          // set to 1 when a scored path reheats while NoReheat is on
extern double store_best_LL;   // running log-likelihood over the sets of one call
extern int OUTPUT3;            // 1 once the chain records samples: fill the _P arrays
extern int NO_STRATAGE;        // 1: no stratigraphic-age constraint excuses reheating
extern int THIS_IS_EXPECTED;   // 0 in the chain, 1 / 2 in the final per-sample runs
extern int ndata_upperD;       // upper end (exclusive) of the last call's set range
extern int NDATAAFT_depth, NDATAHe_depth, NDATAZHe_depth;  // detrital placeholder counters
extern double lengthred[MAXSETS];  // sampled reduced initial length ratio (0.8..1.0)
extern long ISEED, JSEED;      // seeds of the synthetic data (ran3; negative re-seeds)
extern int SingleModel;        // 1 while tracks runs in output mode (defined by the He grain module)
// The run summary the output mode writes to; the sampler points it at its
// open "CorvaneSummary.txt". Null: the output mode writes no summary block.
extern FILE* TrackSummaryStream;

// ---- The driver ------------------------------------------------------------------
// Scores the working history against sets ndata_lower..ndata_upper-1 and
// stores the log-likelihood in *lik. IKK = 1 also writes each set's summary
// block. Niter: i - BURN in the chain, -1 for a whole-model output run,
// -10 / -20 for the expected / mode model of one set. In a run with a
// detrital sample it also stores each placeholder sample's predictions for
// the detrital model and, once per evaluation of the whole run, runs that
// model (SampleDetrital): its log-likelihood is added (DetritalOnlyLike 0) or
// taken alone (1), or left out (2).
void tracks(double* lik, int IKK, int ndata_lower, int ndata_upper, int Niter);

// ---- Pieces of the driver, exposed for the sampler and the tests -----------------
// 1 when a temperature rises between consecutive points 0..last.
int PathReheats(const double* temperature, int last);
// 1 when a step's rate exceeds maxRate (deg C/Ma) and its temperature change
// exceeds tolerance; maxRate <= 0 switches the rate limit off.
int PathBreaksRate(const double* time, const double* temperature, int last, double maxRate,
                   double tolerance);
// The prior's scaling of a log-likelihood: a reheating path (reheatPenalty)
// and a rate breach each multiply a negative value by 1000 and divide a
// positive one by 1000; a rate breach then subtracts 1e30.
double ApplyHistoryPenalties(double ll, int reheatPenalty, int rateBroken);

// Alpha-ejection factor Ft of a sphere of radius `radius` with stopping
// distance `stopping` (same unit; Farley, Wolf & Silver 1996); 1 without
// ejection, 0 when the stopping distance reaches the diameter.
double SphereEjectionFactor(double radius, double stopping);

// Elevation scale of set s: 0 for the upper reference sample nzr2, 1 for the
// lower one nzr1, linear in elevation between; 0 with one set.
double SetElevationScale(int s);

// Count log-likelihood of the grains i in 0..n-1 (with comp[i] in [lo, hi]
// when comp is given): Ns_i binomial in Ns_i + Ni_i with the spontaneous-track
// probability of the predicted age (Gallagher 1995).
double FTCountLogLikelihood(int n, const double* Ns, const double* Ni, const double* comp, double lo,
                            double hi, double age, double zeta, double rhod);
// Age (Ma) of a count ratio Ns/Ni for zeta and rho_d, and the inverse.
double FTAgeFromRatio(double ratio, double zeta, double rhod);
double FTRatioFromAge(double age, double zeta, double rhod);
// Age and error (Ma) of one grain of ns spontaneous and ni > 0 induced tracks
// with dosimeter count Nd (0: no dosimeter term); a grain without spontaneous tracks gets the
// age of its upper 95 % count-ratio limit as its error.
void FTSingleGrainAge(double ns, double ni, double zeta, double rhod, double Nd, double* age, double* err);
// Sum of ln(density) of the observed lengths under fdist (bins 1..200).
// With projected = 1 each length is first c-axis projected with its angle.
double FTLengthLogLikelihood(int n, const double* length, const double* angle, const double* comp,
                             double lo, double hi, int projected, int etchmodel,
                             const double* fdist);

// ---- c-axis projection -------------------------------------------------------------
// Projected length (um) of a track of `length` um at `angle` degrees to the
// c axis. Model 1: Ketcham et al. (2007a), etchmodel 0 = 5.5 M, 1 = 5.0 M,
// 2 = third set; any other Model: Donelick et al. (1999), etchmodel ignored.
double caxisproj(double length, double angle, int etchmodel, int Model);
// The measured length that caxisproj maps back to `projected` at `angle`.
double caxisunproj(double projected, double angle, int etchmodel, int Model);

// ---- Central age -------------------------------------------------------------------
// Central age (Ma), its relative dispersion (fraction) and standard error of
// the Nc grains Ns[1..Nc], Ni[1..Nc]; appends a line to myfoo + "CAge.txt".
void Gen_Central_age(double* centage, double* relerr, double* std_err, int Nc, double* Ns,
                     double* Ni, float zeta, float totco, float rho_d);

// ---- Synthetic data ----------------------------------------------------------------
// Writes set s's synthetic fission-track sample (counts from the predicted
// age, lengths drawn from Mfdist1[s]) to `path` in the sample data file's
// layout. Draws with ran3(&ISEED). Returns 0, or 1 when the file cannot be made.
int WriteSyntheticFTSample(int s, const char* path, double predictedAge);
