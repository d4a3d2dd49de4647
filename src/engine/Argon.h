#pragma once
// 40Ar/39Ar (or 4He) multi-domain diffusion: the step-heating spectrum a set of
// independent diffusion domains gives after a thermal history (`lovera`), the
// laboratory schedule derived from the observed release, the reader of the
// "Ar" and "He" companion files, the head of "4039ArDiff.txt", and the
// driver's per-set scoring and summary writer.

#include <cstdio>

#include "run_state.h"

// ---- State this module owns -------------------------------------------------------
extern double telab[NGRID];   // laboratory temperature of each step of the latest call (K)
extern double tilab[NGRID];   // duration of each step of the latest call (Myr)

// Relative tolerance of each set's laboratory series. (run_state.h has
// `converge` as an int flag; the tolerance needs a double, so it lives here.)
extern double ArSeriesTolerance[MAXSETS];

// The laboratory temperature (deg C) and duration (s) of each step as the file
// gives them. Kept for reference only: the model derives its own schedule.
extern double ArStepTempIn[MAXSETS][NGRID];
extern double ArStepDurationIn[MAXSETS][NGRID];

// The sampler's flag (0 until its first argon evaluation of a run): while it
// is 0, lovera with Niter = -1 derives the schedule. Defined here.
extern int ARGONDONE;

// Misfit of each set's latest evaluation (a driver global by origin, defined here).
extern double ArgonMisfit[MAXSETS];

// Message of the last failed reader call or schedule derivation.
extern char ArgonFileMessage[1200];

// ---- Model ---------------------------------------------------------------------------
// Predicts set NDATA's step ages for the history hetime[0..ntime] (Ma, oldest
// first), hetemp[0..ntime] (deg C). Fills Arage[s][1..labsteps],
// cumloss39[s][0..labsteps] and bulkage[s]; returns the misfit, minus the
// mean squared normalised age residual over the used steps (0 when no step
// is used). Niter = -1 with ARGONDONE = 0 first re-derives the schedule.
// iwrite non-zero appends the model tables to myfoo + "4039ArDiff1.txt".
double lovera(int Niter, int NDATA, int ntime, double* hetime, double* hetemp, int iwrite);

// Derives set s's laboratory schedule telabSTORE[s][1..labsteps] by
// bisection: each step's temperature is the one at which a 600 s step brings
// the cumulative 39Ar release to the observed fraction. Returns 0, or the
// number of the first step whose fraction cannot be reached between 10 and
// 10000 deg C (telabSTORE is then left unchanged and ArgonFileMessage says why).
int DeriveArgonSchedule(int s);

// ---- Companion files "Ar" and "He" (layout in docs/step-heating-file.md) ---------------
// Read set `sample`'s multi-domain data, check them, and derive the schedule.
// Set MNAr[s] = 1, HaveAr = 1 and He43MDD (0 for "Ar", 1 for "He"). Return 0,
// or 1 with ArgonFileMessage naming the file and line (the set's data are
// then cleared, MNAr[s] = 0).
int Get_ArData(const char* path, int sample);
int Get_HeMDDData(const char* path, int sample);

// Writes set s's observed section to myfoo + "4039ArDiff.txt": created
// ("w"/"wb" by BinaryOutput) when `create` is non-zero (the run's first set
// with such data), appended to ("a"/"ab") otherwise. Returns 0, or 1 when the
// file cannot be opened.
int WriteArgonObservedHead(int s, int create);

// ---- Driver hooks ---------------------------------------------------------------------
// ArgonMisfit[s] = lovera(Niter, s, npoints - 1, time, temp, iwrite) for the
// history of npoints points (oldest first); returns it as the set's argon
// log-likelihood term (0 for a set without such data).
double ArgonLogLikelihood(int s, const double* time, const double* temp, int npoints, int Niter, int iwrite);

// Output mode: the set's "Argon" block of the run summary.
void WriteArgonSummaryBlock(FILE* fp, int s);
