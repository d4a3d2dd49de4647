#pragma once
// What the sampler keeps of its chain: the records of every kept sample in
// the sample files, the running means and spreads of the sampled and
// predicted quantities, the tail lists of the predicted track-length
// distributions, the maximum-likelihood and maximum-posterior models, and the
// restart file "MTReRun.txt" from which a later run continues.
//
// A kept sample is an iteration i with i > BURN and i % ITHIN == 0. The
// sample files announce M / ITHIN records; the real count can be one more
// (BURN not a multiple of ITHIN) or fewer (a cancelled run), so their readers
// read to the end of the file.
//
// Sample files are text (tab-separated) or binary by BinaryOutput: binary
// values are native int32 / float32 / float64 written one at a time, with no
// padding; a text record holds the same values in the same order.

#include <cstdio>

#include "track_mcmc_fix.h"

// ---- Capacities ------------------------------------------------------------------------
constexpr int MCMC_STORE_POINTS = 51;   // points of a best-model path (50 points, N <= 49, + 1)
constexpr int RADIAL_PROFILE_POINTS = 201;  // entries 0..200 of an averaged radial profile
constexpr double RECORD_END_MARKER = -42.42;  // end of a binary prediction record
constexpr int BINARY_SECTION_MARKER = -42;   // header end / summary marker of binary files

// ---- Kept-sample counter -------------------------------------------------------------------
// Kept samples so far; raised at the start of each kept sample, before any
// running statistic uses it, so the first kept sample sees 1.
extern int Niter;

// ---- Running moments of the data parameters (row 0 mean, row 1 sum of squared
// deviations; the end of the run turns row 1 into sqrt(S / Niter)) ----------------------
// (The moments of the predictions, MeanFTAPred ... MeanHeAPred, are in track.h.)
extern double MeanFTalpha[2][MAXSETS];          // fission-track error scale
extern double MeanLLo[2][MAXSETS];              // reduced initial track length
extern double MeanHe43alpha[2][MAXSETS];        // 4He/3He error scale
extern double MeanVRObs[2][MAXSETS];            // vitrinite value in use
extern double MeanVRalpha[2][MAXSETS];          // vitrinite error scale
extern double MeanHealpha[MAXHE][2][MAXSETS];   // He error scale (or eU / Eb variation)

// ---- Best-model stores -------------------------------------------------------------------------
// ML: the kept sample with the highest log-likelihood; MP: with the highest
// log-likelihood + log prior. The comparisons are strict (ties keep the
// earlier sample; a NaN never enters).
extern double maxlik, maxlogpost;               // ML model: log-likelihood, + log prior
extern double maxlikP, maxlogpostP;             // MP model: log-likelihood, + log prior
extern int ntimenmaxL, ntimenmaxP;              // index of the model's present-day point
// The luminescence draws that scored each best model, and the running mean of
// the kept samples' draws (the expected and mode models are scored with it).
extern OslDraws OSLDrawsML[MAXSETS], OSLDrawsMP[MAXSETS], OSLDrawsMean[MAXSETS];
extern float timemaxL[MCMC_STORE_POINTS], tempmaxL[MCMC_STORE_POINTS], offmaxL[MCMC_STORE_POINTS];
extern float timemaxP[MCMC_STORE_POINTS], tempmaxP[MCMC_STORE_POINTS], offmaxP[MCMC_STORE_POINTS];
extern int ttfixedMAX[MCMC_STORE_POINTS];       // fixed-point marks (ML only)
extern float Present_temp_ML[MAXSETS], Present_temp_MP[MAXSETS];
extern float temp_fixed_ML[MAXSETS][MAXFIXED], temp_fixed_MP[MAXSETS][MAXFIXED];
extern float time_fixed_ML[MAXSETS][MAXFIXED], time_fixed_MP[MAXSETS][MAXFIXED];
extern float pre_depn_ML[MAXSETS][2], pre_depn_MP[MAXSETS][2];
extern double kinetic_par_ML[MAXSETS], kinetic_par_MP[MAXSETS];
extern double lengthredML[MAXSETS], lengthredMP[MAXSETS];
extern float MFTalpha_ML[MAXSETS], MFTalpha_MP[MAXSETS];
extern float MVR_obs_ML[MAXSETS], MVR_obs_MP[MAXSETS];
extern float MVRalpha_ML[MAXSETS], MVRalpha_MP[MAXSETS];
extern float MHe_obs_ML[MAXHE][MAXSETS], MHe_obs_MP[MAXHE][MAXSETS];
extern float MHealpha_ML[MAXHE][MAXSETS], MHealpha_MP[MAXHE][MAXSETS];
extern float MHe43alpha_ML[MAXSETS], MHe43alpha_MP[MAXSETS];
extern int M_IsZoned_ML[MAXSETS], M_IsZoned_MP[MAXSETS];
// (MHeVaryeU_ML/_MP, StoreGrainsML/MP, Detrital_pdf*_ML: track_mcmc_fix.h;
// Z_R_zonedML ... Z_SmSpatialMP: run_state.h.)
extern float Detrital_pdf_MP[DETRITAL_NPDF], Detrital_pdf_AHe_MP[DETRITAL_NPDF],
    Detrital_pdf_ZHe_MP[DETRITAL_NPDF], Detrital_pdf_Length_MP[DETRITAL_NPDF];
extern double DetritalML_Like, DetritalMP_Like;  // log-likelihood of the stored model
extern double DetritalWElevML[MCMC_MAXHYPSO], DetritalWElevMP[MCMC_MAXHYPSO];  // weights
extern int DetritalSampledML, DetritalSampledMP;  // grains of the stored model

// ---- Restart file ----------------------------------------------------------------------------------
// Why the last ReadRestartFile refused the file ("<path>, line <n>: ..."), or
// why the start check refused the run's start; "" when neither did.
extern char RestartFileMessage[1200];

// ---- Contract with the sampler's other files ----------------------------------------------------------
// Pre-loop: the heads of "Corvane_predictions.txt" (stream3) and
// "Corvane_Hierachical.txt" (stream6), written set by set.
void WriteSampleFileHeads(void);
// Pre-loop: the count M / ITHIN in the predictions, hierarchical,
// 4He/3He (binary run marker) and pre-depositional files.
void WriteKeptSampleCounts(void);
// Restart of kind RERUN (1 the last model, 2 the maximum-likelihood model):
// reads myfoo + "MTReRun.txt" and installs the model. The file stays until
// the continuation passes the start check (RemoveRestartFile), so that a
// refused continuation can be tried again once the prior or samples change.
// Returns 0 when read; 1 when the file is missing, short or malformed
// (RestartFileMessage says where; nothing is installed; the run then stops
// before its chain); -1 for any other kind.
//
// The chain's state is taken where the samples as they are now let it: each
// item's marks, eU variation, Eb range and bounds are the samples', never the
// file's. A carried value of an item no longer varied, or outside its present
// bounds, gives way to the value the sample gives it, with a line naming
// the sample, the item and both values (ContinuedRunNotes, the run summary
// and standard output). Samples that now have deposition constraints the
// chain did not have refuse the continuation (1, RestartFileMessage).
int ReadRestartFile(int RERUN);
// Removes myfoo + "MTReRun.txt": the continuation that read it has started.
void RemoveRestartFile(void);
// The notes of the last run's start, one per line: what a continuation took
// in place of carried values ("Continued run: ..."), and what a new run drew
// again to start inside the prior and samples ("New run: ..."). The window's
// log shows them.
const char* ContinuedRunNotes(void);
// Adds a line "Continued run: <sample's file>, <item>: <what>" (s =
// CONTINUED_RUN_PRIOR: "the prior", CONTINUED_RUN_SAMPLES: "the samples" in
// place of the file) to the notes, the run summary and standard output.
constexpr int CONTINUED_RUN_PRIOR = -1;
constexpr int CONTINUED_RUN_SAMPLES = -2;
void NoteContinuedRun(int s, const char* item, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Adds "New run: <what>" to the notes, the run summary and standard output.
void NoteNewRun(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ForgetContinuedRunNotes(void);
// End of run: writes "MTReRun.txt" (the chain's last state, then the ML
// model, installing the ML model as it goes), the ML lines of the
// pre-depositional file, closes both and the oldest-track file, and prepares
// the first re-run.
void WriteRestartFile(void);
// Iteration step 9 for kept iteration i: records, running moments, chain
// line, expected-history accumulation, detrital statistics, best-model stores.
void RecordKeptSample(int i);

// ---- Records written by the accept / reject decision of a kept iteration --------------------------------
// Each writes only through an open handle and only when its data exist.
// Pre-depositional record of iteration i; accepted: 1 before the stores are
// refreshed, 0 before the stored values are put back.
void WritePredepRecord(int i, int accepted);
// 4He/3He release record of set s ("43HeDiff.txt").
void WriteHe43Record(int i, int s);
// 40Ar/39Ar step-age record of set s ("4039ArDiff.txt").
void WriteArgonRecord(int i, int s);
// Luminescence record of set s ("OSLSummary.txt"), ending "Acc" or "Rej".
void WriteOSLRecord(int i, int s, int accepted);

// ---- Best-model stores -----------------------------------------------------------------------------------
// Copy the current state into the ML / MP store (the comparison values
// maxlik ... maxlogpostP are left to the caller).
void TakeMLStore(void);
void TakeMPStore(void);
// The kept-sample comparison: a strictly better log-likelihood replaces the
// ML store, a strictly better log-likelihood + log prior the MP store.
void UpdateBestModelStores(void);

// ---- Pieces (exposed for the tests and the end-of-run summaries) -------------------------------------------
// 1 when iteration i is a kept sample of a run with burn-in burn and thinning ithin.
int IsKeptSample(int i, int burn, int ithin);
// Running moment update with x as the n-th value: mean += (x - mean) / n,
// sum += (x - old mean) * (x - new mean).
void UpdateRunningMoment(double x, int n, double* mean, double* sum);
// The single-precision form: the value, mean and sum kept in float, the
// update made in double.
void UpdateRunningMomentF(double x, int n, float* mean, float* sum);
// Number of He analyses of set s that the sample files list (0 for a detrital set).
int ListedHeAnalyses(int s);
// Column count of the predictions file: the values of one record, its five
// leading fields included and the end marker not (5 + per set 7, 4 per
// listed He analysis and 4 with vitrinite data).
int PredictionColumnCount(void);
// One value in the run's form (text with fmt, or binary of the named width).
void RecordInt(FILE* fp, const char* fmt, int v);
void RecordFloat(FILE* fp, const char* fmt, double v);
void RecordDouble(FILE* fp, const char* fmt, double v);
// An integer written as "%d" text but as a float64 / float32 binary value.
void RecordIndexAsDouble(FILE* fp, const char* fmt, int v);
void RecordIndexAsFloat(FILE* fp, const char* fmt, int v);
// Text that only the text form has (line ends, separators).
void RecordText(FILE* fp, const char* text);
