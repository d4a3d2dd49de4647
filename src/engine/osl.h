#pragma once
// Optically stimulated luminescence models: the single-trap apparent age `osl`
// and the full trapping/thermal-loss/tunnelling model `oslTovin`, the
// correlated-normal draw of its seven kinetic parameters, the reader of a
// sample's "OS" companion file, and the per-set scoring and summary writers
// the forward-model driver calls.

#include <cstddef>
#include <cstdio>

#include "run_state.h"

// ---- Capacities and limits ----------------------------------------------------
constexpr int OSL_MAX_ANALYSES = 20;   // luminescence analyses per set
constexpr int OSL_FIRST_SUBSTEPS = 25; // sub-steps per interval of the first pass
constexpr int OSL_MAX_PASSES = 10;     // refinement passes: 25 ... 12800 sub-steps
// Refinement also stops before a pass would integrate more points than this
// (long driver paths would otherwise need gigabytes at the finest pass).
constexpr int OSL_MAX_POINTS = 1000000;
constexpr int OSL_NDIST = 150;         // electron-hole distances of the tunnelling model
constexpr int OSL_NCURVE = 100;        // intervals of the resampled curve (101 points)

// Misfit given to an evaluation whose every refinement pass ends in a
// not-a-number or infinite trapped fraction: the history is then as good as
// impossible, and no NaN reaches the likelihood.
constexpr double OSL_FAILED_MISFIT = -1.0e30;

// ---- Per-set state this module owns ---------------------------------------------
// (These are per-sample run-state values that run_state.h does not carry; they
// are defined in osl.cpp until the run state takes them over.)
extern double oslsd[MAXSETS][NOSLPAR + 1];      // standard deviations, positions 1..7
extern double oslsample[MAXSETS][NOSLPAR + 1];  // latest draw, positions 1..7 (0 unused)
// Observed trapped fraction [0] and its error [1] of each analysis of a set;
// OSLDATA[s] carries analysis 0 for the sampler's summaries.
extern double OSLObs[MAXSETS][OSL_MAX_ANALYSES][2];

// Globals of the forward-model driver and the sampler that only this model
// reads or writes (defined in osl.cpp; see the report for their owners).
extern int NStepsLast[MAXSETS];  // sub-steps per interval of the latest converged pass
extern int OSLwrite;             // 1: write the predicted curve to oslfp
extern FILE* oslfp;              // "OSLSummary.txt", opened by the sampler; may be null
extern float OSLAGE[MAXSETS];    // apparent age of the single-trap model per set
extern double OSLMisfit[MAXSETS];// summed misfit of the set's analyses
// Each analysis draws its own kinetics, so each has its own prediction: those
// of the latest evaluation, and the copies kept with the chain's current model.
extern double OSLPredicted[MAXSETS][OSL_MAX_ANALYSES];
extern double OSLPredictedStore[MAXSETS][OSL_MAX_ANALYSES];

// The kinetic draw of each analysis of a set, positions 1..7 (0 unused). A
// state of the chain is scored with the draws of its own evaluation, so a
// model reported from that state is re-run with them, never with new ones.
struct OslDraws {
  double p[OSL_MAX_ANALYSES][NOSLPAR + 1];
};
extern OslDraws OSLDraws[MAXSETS];       // those of the latest evaluation
extern OslDraws OSLDrawsStore[MAXSETS];  // those of the chain's current model

// ---- Models ----------------------------------------------------------------------
// Apparent age (Ma) of the single-trap model along the history
// temperature[0..ntime] (deg C), time[0..ntime] (Ma, oldest first). The trap
// is empty wherever the path runs above the closure temperature (60 C).
float osl(double* temperature, double* time, int ntime);

// Full model for analysis NAnalysis of set NDATA. Draws the seven kinetic
// parameters (or takes the analysis' held draw, see HoldLuminescenceDraws)
// and keeps them in OSLDraws, integrates the trapped fraction with refinement by doubling
// until two passes predict the present alike within 0.2 % (at most
// OSL_MAX_PASSES passes) and returns the trapped fraction at the present,
// extrapolated from the last two passes; *OSLMisfit = -((OSLOBS - prediction) / OSLERR)^2. Appends its log
// to myfoo + "OSL_out.txt" (evaluation goes on without the log when the file
// cannot be opened).
double oslTovin(int Iteration, int NDATA, int NAnalysis, double* Temp, double* time, int ntime,
                double OSLOBS, double OSLERR, double* OSLMisfit);

// Upper Cholesky factor U of A over rows and columns 1..N (N at most 7);
// rows that are not positive definite are zero and counted in *nullity.
void cholesky(double A[][8], double U[][8], int N, int* nullity);

// v[1..N] = mu[1..N] + P^T z for standard normal z (own persistent seed).
void ranmvn(int N, double* mu, double P[][8], double* v);

// Standard normal deviate (polar Box-Muller on ranosl).
double gasdev(int* idum);

// Uniform deviate in (0, 1): three shuffled linear congruential generators.
// A negative *idum re-seeds.
double ranosl(int* idum);

// ---- Companion file "OS" -------------------------------------------------------------
// Reads the luminescence companion file `path` into set `sample` (layout in
// docs/luminescence-file.md): the analyses, the seven kinetic means, their
// covariance, its standard deviations and Cholesky factor. Sets HaveOSL[s],
// NumberOSL[s], OSLDATA[s] and HaveOSLData. Returns 0, or 1 with
// OSLFileMessage naming the file and line; on failure the set's luminescence
// data are left cleared (NumberOSL[s] = 0).
int Get_OSLData(const char* path, int sample);
extern char OSLFileMessage[1200];

// ---- Driver hooks ----------------------------------------------------------------------
// Scores set s against the history of npoints points temp[0..npoints-1]
// (deg C), time[0..npoints-1] (Ma, oldest first):
// OSLAGE[s] from `osl`, one `oslTovin` per analysis; fills OSLPredicted[s],
// OSLPRED[s] (the last analysis' prediction) and OSLMisfit[s] (sum of the
// misfits), and
// returns that sum as the set's luminescence log-likelihood term. 0 for a set
// without luminescence data.
double LuminescenceLogLikelihood(int s, const double* time, const double* temp, int npoints, int Iteration);

// Output mode: one line per analysis of set s to the run summary,
// "OSL %d %lf %lf %lf %lg %f\n" (analysis from 1, observed, error, the
// analysis' own prediction, set misfit, single-trap age). Nothing for a set
// without luminescence data.
void WriteLuminescenceSummary(FILE* fp, int s);

// Keep the set's per-analysis predictions and draws with the chain's current
// model, and take them back when a proposal is rejected.
void StoreLuminescencePredictions(int s);
void RestoreLuminescencePredictions(int s);

// Until released, every evaluation of set s scores each analysis with its
// draw in `draws` instead of a new one: a reported model is re-run with the
// draw that scored it. A null `draws` or a set outside the run does nothing.
void HoldLuminescenceDraws(int s, const OslDraws* draws);
// Every set draws afresh again.
void ReleaseLuminescenceDraws(void);
// True while set s's draws are held.
bool LuminescenceDrawsHeld(int s);
// The draws start from the generator's first number again, so that a run
// repeats whatever ran before it in the process (held draws stay held).
void ReseedLuminescenceDraws(void);
// Adds the current model's draws of set s as the count-th kept sample to the
// running mean `mean` (count from 1).
void AccumulateLuminescenceDraws(int s, int count, OslDraws* mean);

