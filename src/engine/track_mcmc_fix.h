#pragma once
// The MCMC sampler `trackmcmc`: its entry, the progress hook, and the globals
// that every file of the sampler shares (run modes and settings, the run
// state every run starts from, the history and its stored copy, the output
// file handles, the prior bounds and the per-sample start state).
//
// The sampler is one module split over several files (moves, acceptance,
// records, restart, summaries, zoning, data moves); each keeps its own
// globals in its own header and reads these.
//
// Globals already defined elsewhere and used by the sampler, not repeated:
// run_state.h (GEN_SYNTHETIC, BinaryOutput, the per-set data), prior_file.h
// (ntime, timee, etime, temp, etemp, ttfixed, offset, offmin, offmax,
// poffmin, poffmax, joffset, NFIX, rnfixed, FixPresTemp ...), track.h
// (OUTPUT3, store_best_LL, NO_STRATAGE, ForwardRun, the running moments
// MeanFTAPred ..., output_ntime, output_tto, lengthred), hediff_stepheat.h
// (IX, IY, IZ, He43Misfit, RHe43total), osl.h (OSLwrite, NStepsLast, oslfp,
// oslsample, OSLMisfit), Argon.h (ARGONDONE, ArgonMisfit).

#include <cstdio>
#include <ctime>
#include <initializer_list>

#include "run_state.h"
#include "track.h"
#include "osl.h"
#include "Argon.h"
#include "hediff_stepheat.h"
#include "detrital.h"
#include "he_zoning.h"
#include "length_tail_sketch.h"
#include "hediff_models.h"

// ---- Capacities ---------------------------------------------------------------
constexpr int MCMC_NMOVES = 11;          // moves 1..10 (entry 0 unused) in icount, iaccept
constexpr int MCMC_NSKIP = 20;           // kinds of proposals outside the prior
constexpr int MCMC_MAXPOINTS_COUNT = 51; // jcount: kept samples per number of points 0..50
constexpr int MCMC_KINPAR_KINDS = 6;     // kinds of kinetic parameter (Dpar ... eff. Cl)
constexpr int MCMC_NZONES = 14;          // zones of a zoned He grain
constexpr int DETRITAL_NPDF = NGRID;     // points of a detrital age grid (0..200)
constexpr int NHypsometricDist = 20;     // bins of the hypsometry estimate
constexpr int MCMC_MAXHYPSO = MAXHYPSO;  // hypsometric elevations (51)
constexpr int MCMC_MAXSTORES = 3;        // rows of a sampled-grain store
constexpr float lengthred0 = 0.893f;     // starting initial-length ratio

// ---- Entry and progress hook ----------------------------------------------------
// One whole run (see the argument list in the run control). Everything it
// produces goes to files in the run directory and to the global run state.
void trackmcmc(int FixTt, int RERUN, int BURN, int M, int ITHIN, float sigtime, float sigtemp,
               float sigoffset, float TSCALE, float OFFSCALE, float FTscale, float MHescale,
               float VRscale, int GaussianProposal, int RejectComplex);

// Called once per iteration with the iteration number; non-zero asks to cancel.
// Null: the run is never cancelled (no user interface attached). The user
// interface points it at its own hook before a run.
extern int (*fDialog)(int);

// ---- Globals of the application shell the sampler reads (and acc it writes) -------
// Defined in the engine so that the engine links without the user interface.
extern int Gradient;                 // offsets are a temperature gradient (deg C/km)
extern int NTIME_MIN;                // smallest number of history points (default 1)
extern int PredictIgnoredAtEnd;      // excluded samples still get predictions at the end
extern float MinHeErrorScale;        // range of the He error-scale factors (default 1)
extern float MaxHeErrorScale;        //   ... (default 100)
extern int OutOldestTrack;           // oldest-track log written (always 1)
extern float acc[MCMC_NMOVES];       // acceptance rate of moves 1..10 in entries 0..9

// ---- Run arguments kept as globals for the other files of the sampler ---------------
extern int FixTt;                    // 1: history fixed, every iteration is move 6
extern int RERUN;                    // 0 prior, 1 last model, 2 ML model, 3 user model
extern int BURN;                     // burn-in iterations
extern int M;                        // post-burn-in iterations (1 for thinning 0)
extern int ITHIN;                    // thinning after decoding (>= 1 in a chain)
extern float sigtime, sigtemp;       // time and temperature proposal scales (magnitudes)
extern float sigoffset;              // offset proposal scale (1 with one data set)
extern float TSCALE;                 // scale of a born point's temperature (magnitude)
extern float OFFSCALE;               // scale of a born point's offset (1 with one data set)
extern float FTscale, MHescale, VRscale; // data-parameter resampling scales
extern int GaussianProposal;         // out-of-prior proposals retried (see iattemptMax)
extern int RejectComplex;            // acceptance rule for more complex models

// ---- Run modes (decided once at the start of the run) ---------------------------------
// GEN_SYNTHETIC (run_state.h): 0 ordinary; 1 thinning 0 (M = ITHIN = 1, IRV = 1,
// move 10 only, no acceptance); 2 thinning -1 (one forward calculation that
// also writes synthetic data). The forward-only branch: GEN_SYNTHETIC == 2
// or BURN + M <= 1 (a run of no iteration evaluates its one history too).
extern int IRV;                      // 1 for a thinning-0 run
extern int JTHIN;                    // 5 * ITHIN (1 when 0)
extern int KTHIN;                    // 1 on every JTHIN-th iteration's scoring, else 0
extern int predepflag;               // 1: constraint-only mode (sigtime < 0)
extern int tempflag;                 // 1: uniform pre-depositional temperature (sigtemp < 0)
extern int idatasingle;              // 1: one data set per constraint redraw, 0: all (TSCALE < 0)
extern int idataset1, idataset2;     // data-set range of an all-sets redraw (0, ndata_sets)
extern int idatadiv;                 // 1
extern int SINGLE;                   // 1: the run has one data set (no offsets sampled)
extern double sigtime_predep;        // pre-depositional time move scale
extern double sigtemp_predep;        // pre-depositional temperature move scale
extern float betatime;               // time proposal scale (= sigtime)
extern int iattemptMax;              // tries of an out-of-prior proposal (100 or 2)
extern int iattemptMaxBirth;         // tries of a birth (100)
extern int icancel;                  // non-zero once the user asked to cancel
extern clock_t t_start;              // processor clock at the start of the chain
extern int ForwardOnlyRun;           // 1 while the run takes the forward-only branch

// ---- Run state every run starts from (reset at each start) ----------------------------
extern int icount[MCMC_NMOVES];      // proposals per move 1..10
extern int iaccept[MCMC_NMOVES];     // acceptances per move 1..10
extern int NForwardSkip[MCMC_NSKIP]; // proposals outside the prior, per kind
extern int jcount[MCMC_MAXPOINTS_COUNT]; // kept samples per number of history points
extern int NBIRTH, NDEATH;           // complexity-rule counters
extern int NFT_sample, NHe_sample, NVR_sample, NHe43_sample, NLLo_sample, NAr_sample,
    NUThZoning_sample;               // per-kind resampling counters
extern int SampleFT, SampleHe, SampleVR, SampleHe43, SampleLLo, SampleHeZoning; // kinds resampled
extern int AVERAGE;                  // 1 only for the expected-model re-runs
extern float nav_prop;               // fraction cutting the density grid's time span (0.5)
extern int HECORRK;                  // He-model switch cleared before the chain and re-runs
extern int postburnin;               // current iteration once past the burn-in, else 0
// Iterations the chain ran in its burn-in and after it. A cancel makes the
// cancelled iteration the last one, so a cancelled run ran fewer than BURN
// and M; the end-of-run report gives these.
extern int BurnInRun, PostBurnInRun;
// Share of the post-burn-in iterations whose proposal fell outside the prior
// (NForwardSkip[0] counts those iterations only); 0 before any has run. The
// run report and the post-run dialog both show this figure.
double OutsidePriorShare();
extern double time_taken_burn;       // seconds of processor time for the burn-in
extern double time_taken_total;      // ... for the whole chain
extern float HeMinIn, HeMaxIn;       // He error-scale range (copied from the settings)
extern float kinpar_limits[2][MCMC_KINPAR_KINDS]; // lower / upper kinetic limits by kind
extern double logpost;               // log prior of the current model
extern int KDetritalComp;            // detrital components (1 when none)
extern int Njumps;                   // move columns in use (5, or 6 with data moves)
extern double lik;                   // log-likelihood of the current model
extern double DICMEAN;               // mean of the gathered log-likelihoods
extern int idatamove;                // data set of the current data-parameter move

// ---- History and its stored copy (a rejected proposal returns to it) ------------------
// The chain's history is the prior_file.h arrays timee/temp/offset/ttfixed with
// N the index of the present-day point; the stored copy has the same capacity
// (prior_capacity entries), allocated by the sampler.
extern int N;
extern int sN;
extern double* stime;
extern double* stemp;
extern float* soffset;
extern int* sttfixed;
extern int stored_capacity;          // entries of the stored copy

// ---- Prior bounds (derived from the prior file) ----------------------------------------
extern float ptimemin, ptimemax;     // free boxes before the present: time extent
extern float ptempmin, ptempmax;     // ... temperature extent
extern float stimemax;               // largest time of any point or constraint (40 before)
extern float stempmin, stempmax;     // temperature extent of boxes and constraints
extern float stempminplot, stempmaxplot; // temperature extent of the density grid
extern float PreDepUpperlimit;       // upper time of the pre-depositional point
extern float offmin1, offmax1;       // range offsets are drawn from
extern int TOFFSET;                  // |floor(stempminplot)|: temperature shift of grid rows
extern float ptempminpresent, ptempmaxpresent; // present-day box
extern float sigtemp_present;        // step of the present-day temperature (box width / 10)
extern float temperature_prior;      // 1 / (ptempmax - ptempmin)
extern float offprior, poffprior;    // prior densities of the offsets
extern float tempmin1, tempmax1;     // pre-depositional temperature range
extern float t_llimit, t_ulimit;     // lower / upper time of the last free box before the present
                                     // (the time moves range over the whole prior, as births do)

// ---- Stratigraphic constraints: stores and running statistics per data set -------------
extern float time_fixed_store[MAXSETS][MAXFIXED];
extern float temp_fixed_store[MAXSETS][MAXFIXED];
extern float pre_depn_store[MAXSETS][2];
extern float time_fixed_AV[MAXSETS][MAXFIXED], time_fixed_SD[MAXSETS][MAXFIXED];
extern float temp_fixed_AV[MAXSETS][MAXFIXED], temp_fixed_SD[MAXSETS][MAXFIXED];
extern float pre_depn_AV[MAXSETS][2], pre_depn_SD[MAXSETS][2];
extern float Present_temp_store[MAXSETS];   // stored present-day temperature
extern float Present_temp_AV[MAXSETS];      // its running mean
extern int Ipre_dep[3][MAXSETS];            // pre-depositional proposals per kind
extern int Iaccpre_dep[2][MAXSETS];         // ... and acceptances

// ---- Per-sample start state ----------------------------------------------------------------
extern int MFTIgnore[MAXSETS];              // fission-track data left out of the likelihood
extern int MHeIgnore[MAXHE][MAXSETS];       // He analysis left out
extern double OSLageMean[2][MAXSETS];       // running mean / spread of the OSL age
extern double OSLMisfitMean[2][MAXSETS];    // running mean / spread of the kept states' luminescence misfit
extern double oslsamplemean[NOSLPAR + 1][2][MAXSETS]; // of the sampled OSL kinetics, 1..7
// Running mean [0] / spread [1] of each luminescence analysis's own prediction.
extern double OSLPredictedMean[2][MAXSETS][OSL_MAX_ANALYSES];
extern double* M_USpatialExp[2][MAXSETS];   // expected radial profiles (202 entries), rows 0/1
extern double* M_ThSpatialExp[2][MAXSETS];
extern double* M_SmSpatialExp[2][MAXSETS];
extern int NFT_data, NHe_data, NVR_data, NHe43_data, NLLo_data; // resampled data per kind
extern int count_acc[MAXSETS][4];           // data-move acceptances per set
extern int count_prop[MAXSETS][4];          // data-move proposals per set
extern double kinetic_par_store[MAXSETS], kinetic_par_prior[MAXSETS];
extern float MVR_obs_store[MAXSETS], MVR_obs_prior[MAXSETS];
extern float MHe_obs_store[MAXHE][MAXSETS], MHe_obs_prior[MAXHE][MAXSETS];
extern double lengthredstore[MAXSETS];
// He variation (eU scaling in % or Eb in J/mol) per set and analysis [s][a]:
// ML and MP models, current and stored; the proposal's MHeVaryeU_P is the He
// model's (hediff_models.h). Fixed capacity, so no rows to allocate.
extern float MHeVaryeU_ML[MAXSETS][MAXHE];
extern float MHeVaryeU_MP[MAXSETS][MAXHE];
extern float MHeVaryeU_C[MAXSETS][MAXHE];
extern float MHeVaryeU_Store[MAXSETS][MAXHE];
extern double He43MisfitStore[MAXSETS];
extern double RHe43totalStore[MAXSETS][HE43_STEP_CAP];
extern double ArageStore[MAXSETS][NGRID];
extern double ArgonMisfitStore[MAXSETS];
extern float OSLageStore[MAXSETS];
extern double OSLMisfitStore[MAXSETS];
extern double oslstore[MAXSETS][NOSLPAR + 1];
extern double* M_USpatialStore[MAXSETS];    // stored radial profiles (201 entries)
extern double* M_ThSpatialStore[MAXSETS];
extern double* M_SmSpatialStore[MAXSETS];

// Length envelopes of the kept samples, per set: for each of the 201 length
// bins a count of the predicted values in buckets of bounded relative width
// (LengthTailSketch), from which the lenlimit-th lowest value (the 2.5 %
// quantile) and lenlimit-th highest (the 97.5 % quantile) are read. Its size
// does not depend on the run's length. Allocated by AllocateLengthEnvelopes
// for a run with a chain.
constexpr int LENGTH_ENVELOPE_BINS = 201;
extern int lenlimit;                        // floor(0.025 * M / ITHIN), at least 1
extern LengthTailSketch* length_tails[MAXSETS];  // [201]
void AllocateLengthEnvelopes(void);
void FreeLengthEnvelopes(void);             // safe when nothing is allocated

// ---- Output files (opened at the start of the run; null when absent or not opened) -------
extern FILE* stream;             // "CorvaneSummary.txt" (a+), run summary
extern FILE* OldestTrackStream;  // "OldestTrack.txt" (w+)
extern FILE* stream2;            // "MCMC_tto_fix.txt" density grid (text or binary)
extern FILE* stream3;            // "Corvane_predictions.txt"; reused for "MCMC_run.txt"
extern FILE* stream4;            // "MTReRun.txt" restart file; shared with other writers
extern FILE* stream5;            // "Corvane_predep.txt"
extern FILE* stream6;            // "Corvane_Hierachical.txt"
extern FILE* stream7;            // "Corvane_LLo.txt" (HaveLLo)
extern FILE* ofp;                // "4039ArDiff.txt" (HaveAr, a+/ab+)
extern FILE* Hestream1;          // "43HeDiff.txt" (HaveHe43, a+/ab+)
extern FILE* HeZonestream;       // "HeZoned.txt" (HaveHe43, a+)
extern FILE* DetritalStream;     // "Detrital.txt" (HaveDetrital, a+)
extern FILE* streamHyp;          // "DetritalHypsoSamples.txt" (w, DoHyp != 0)
// (oslfp "OSLSummary.txt" is declared in osl.h; streamD "DetritalResampler.txt"
// and streamPDF "DetritalHypPDF.txt" in detrital.h.)

// printf into the run summary `stream`; nothing when it is not open.
void WriteSummary(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One native little-endian value of a binary output file (nothing when fp is null).
void WriteBinaryI32(FILE* fp, int value);
void WriteBinaryF32(FILE* fp, float value);
// Opens run file `name` (myfoo + name) with `mode`; null when it cannot be opened.
FILE* OpenRunFile(const char* name, const char* mode);
// Closes *fp when open and sets it to null.
void CloseRunFile(FILE** fp);
// Mode of a file whose form follows BinaryOutput: text `textMode` or binary `binaryMode`.
const char* RunFileMode(const char* textMode, const char* binaryMode);

// ---- Detrital run state (set up at run start when the run has detrital data) --------------
// The age grids, steps, predicted densities, their per-point tables, the
// current weights and the logs streamPDF / streamD are the detrital model's
// (detrital.h); these are the sampler's own.
extern double DetritalWProbMax;
extern double DetritalWProbS[MCMC_MAXHYPSO];   // stored hypsometric weights
extern double DetritalWElevS[MCMC_MAXHYPSO];   // stored elevation factors
extern double DetritalWsumStore;               // sum of the starting weights
extern float* Detrital_pdf_store[DETRITAL_NPDF]; // rows of KDetritalComp floats
extern double* StoreGrainsML[MCMC_MAXSTORES];    // NHypsometry * KDetritalComp * 200 each
extern double* StoreGrainsMP[MCMC_MAXSTORES];
extern double* StoreGrainsExp[MCMC_MAXSTORES];
extern double* StoreGrainsMode[MCMC_MAXSTORES];
extern float Detrital_pdf_mean[DETRITAL_NPDF], Detrital_pdf_sd[DETRITAL_NPDF];
extern float Detrital_pdf_Length_mean[DETRITAL_NPDF], Detrital_pdf_Length_sd[DETRITAL_NPDF];
extern float Detrital_pdf_AHe_mean[DETRITAL_NPDF], Detrital_pdf_AHe_sd[DETRITAL_NPDF];
extern float Detrital_pdf_ZHe_mean[DETRITAL_NPDF], Detrital_pdf_ZHe_sd[DETRITAL_NPDF];
extern double DetritalWElevMean[MCMC_MAXHYPSO], DetritalWElevSD[MCMC_MAXHYPSO];
extern float** HypsometricDist;            // [NHypsometry + 1][NHypsometricDist]
extern float** HypsometricDistCum;
extern float** HypsometricDistEstimate;
extern int NlinesHyp;                      // sample lines in "DetritalHypsoSamples.txt"
// The four maximum-likelihood detrital densities (filled by the forward-only
// branch and the ML re-run).
extern float Detrital_pdf_ML[DETRITAL_NPDF], Detrital_pdf_AHe_ML[DETRITAL_NPDF],
    Detrital_pdf_ZHe_ML[DETRITAL_NPDF], Detrital_pdf_Length_ML[DETRITAL_NPDF];

// ---- Phases of the run (exposed for the tests and the other files of the sampler) ----------
// Phase 1: clears the run state above and decodes the signs of sigtime,
// sigtemp (stored magnitudes in the globals of the same names).
void ResetRunState(float sigtimeIn, float sigtempIn);
// Part of phase 7: set s's running moments of the kept samples start at 0
// (and its initial-length ratio and acceptance counts at their start).
void ClearRunningMoments(int s);
// Phase 6: the run modes from the thinning (sets GEN_SYNTHETIC, IRV, M, ITHIN, JTHIN).
void DecodeRunModes(int burn, int m, int ithin);
// 1 when the run takes the forward-only branch (GEN_SYNTHETIC 2, or BURN + M <= 1).
int IsForwardOnlyRun(void);
// Phase 2 and the detrital files: opens the output files of the run.
void OpenRunOutputFiles(void);
// Closes every output file the sampler holds (safe when none is open).
void CloseRunOutputFiles(void);
// Phase 4: observed detrital summary and detrital set-up.
void SetUpDetritalRun(void);
// Frees what SetUpDetritalRun allocated (safe when nothing is allocated).
void FreeDetritalRun(void);
// Phase 7: reads the prior and derives bounds, offsets and per-sample state.
// Returns 0, or 1 when the prior file cannot be read (message printed).
int ReadPriorAndBounds(void);
// The run reads the prior's single-path form (a given history, no boxes to
// draw it from): a new synthetic-data run, or one of at most one iteration.
int PriorGivesOnePath(void);
// Phase 9 (the parts that are the sampler's own): starting history for a
// new run, envelopes' companions and the stratigraphic start.
void SetStartingHistory(void);
// Present-day offset, NFIX and the thinning switch after the starting history.
void StartPresentDayOffsetAndNFIX(void);
// The starting model's "EEK" lines in the run summary.
void WriteStartingModel(void);
void StratigraphicStart(void);
// Part of phase 12: stores of the current data parameters and the counts of resampled data.
void PrepareDataParameterStores(void);
// Grows the stored copy of the history to the prior's capacity.
void EnsureStoredHistoryCapacity(void);
// Copies the history into the stored copy (sN, stime, stemp, soffset, sttfixed).
void StoreCurrentHistory(void);
// Orders the history points 0..N by decreasing time (the oldest first),
// carrying temperature, offset and fixed index.
void OrderHistoryPoints(void);
// Frees the stored copy and the sort rows (safe when nothing is allocated).
void FreeStoredHistory(void);
// Phase 10: the forward-only run.
void RunForwardOnly(void);
// Its detrital summary in "Detrital.txt": the evaluation's densities stand as
// the maximum-likelihood ones, in the layout of an inversion's summary.
void WriteForwardDetritalSummary(void);
// Frees the per-sample rows the start state allocated (zoning rows and radial profile stores).
void FreeStartStateRows(void);
