#pragma once
// Run-wide state and helpers shared by Tessalyn's normal and skew-t mixture
// samplers: the loaded data, the run directory, the progress hook, the
// run-wide settings and output handles, the rescaling of ages onto [0, 1],
// the weights prior and the sorting / bounded-insertion routines.
//
// The data globals belong to the application's data reader, which fills them
// before a run; they are defined here so that the samplers link on their own.

#include <cstdio>
#include <string>

// --- Capacities ------------------------------------------------------------
const int MIX_MAX_COMPONENTS = 50; // KM never exceeds this
const int MIX_MAX_GRID = 1000;     // density-grid intervals

// --- Loaded data (filled by the data reader; the samplers only read them) ----
extern int R1;     // number of grains
// xx and err are malloc-owned, R1 + 1 entries each (the reader frees them).
extern double* xx; // ages in Ma, R1 entries, ascending
extern double* err; // 1-sigma errors in Ma, same order
extern char* myfoo;  // run directory with trailing separator, foolength + 1 bytes
extern int foolength;

// Progress and cancel hook, called with the iteration number at the start of
// every iteration; non-zero means the user cancelled. Null: never cancelled.
extern int (*fDialog)(int);

// --- Run-wide settings of both samplers ---------------------------------------
extern int R;           // number of data the chain works on
extern int KM;          // maximum number of components (<= MIX_MAX_COMPONENTS)
extern int UPALPHA;     // 1: the error scale factor is sampled
extern int SIGMA_BOUND; // 1: component standard deviations are bounded
extern int BUIN;        // burn-in iterations
extern int MAX;         // total iterations (after set-up: burn-in + post-burn-in)
extern int MAX1;        // post-burn-in iterations
extern int ithin;       // thinning interval (>= 1)
extern int KC;          // number of components monitored; 0 for none
extern int n;           // iteration counter of the normal chain
extern int prop_flag;   // 1 while a proposal lies outside the data range

// Names of the per-k chain files ("Tessalyn_Norm_01.txt" ...) and whether
// each has been opened during the run.
struct filenam {
    char filename[21];
};
extern filenam files[MIX_MAX_COMPONENTS];
extern int SAMPLE[MIX_MAX_COMPONENTS];

// --- Output handles ---------------------------------------------------------
extern FILE* fileout;  // run log
extern FILE* filecred; // monitored-k parameters per kept sample
extern FILE* filetmp;  // iteration trace (normal sampler)
extern FILE* fileAge;  // "SampledAges.txt"
extern FILE* fileOUT[MIX_MAX_COMPONENTS]; // per-k chain files
extern FILE* fileLL;
extern FILE* fileMAP;

// Deviance information criterion per k and its effective number of
// parameters (KM + 1 entries each). malloc-owned: every set-up frees the
// previous arrays, whichever sampler made them, and allocates anew.
extern double* DIC;
extern double* pD;

// --- Run-directory files ---------------------------------------------------
// Opens myfoo + name with the given fopen mode; null when it cannot.
FILE* open_in_run_dir(const char* name, const char* mode);
// Copies the first dirlength bytes of directory and a terminator into myfoo
// (grown with realloc, so the buffer is malloc-owned) and sets foolength.
void set_run_directory(const char* directory, int dirlength);

// --- Records written every iteration -------------------------------------------
// The characters printf would write for "%lf", "%lg" and "%d", put straight
// into the file's buffer: the records of every iteration cost about as much
// as the iteration itself when printf parses its format for each number.
// A null file is skipped.
void put_lf(FILE* f, double v);
void put_lg(FILE* f, double v);
void put_d(FILE* f, int v);
void put_text(FILE* f, const char* s);
// The line of a kept iteration in "SampledAges.txt":
// "%d %d %lg %d %d %lf " then "%lf " per sampled age, then "\n".
void write_sampled_ages_line(FILE* f, int n, int k, double like, int nacc, int nacc1, double alpha, const double* y,
                             int count);
// A chain line of the run log: "%d %d %lf %lf %lf\n".
void write_chain_line(FILE* f, int n, int k, double like, double logpost, double alpha);

// --- Rescaling ---------------------------------------------------------------
// Largest (b != 0) or smallest (b == 0) of vec[0..a-1]; vec[0] when a <= 1.
double maxmin(double* vec, int a, int b);
// y -> (y - xmin) / (xmax - xmin), epsilon -> epsilon / (xmax - xmin).
void forward_transform_data(int R, double* y, double* epsilon, double escale, double xmax, double xmin);
// y -> y (xmax - xmin) + xmin; when ii > 0 also epsilon -> epsilon (xmax - xmin).
void reverse_transform_data(int R, double* y, double* epsilon, double escale, double xmax, double xmin, int ii);

// --- Prior of a component's mean ---------------------------------------------
// A birth draws the new mean from N(xi, 1 / kappa) cut at 0 by drawing again,
// a density normalised on [0, inf); every other move keeps the means inside
// [lo, hi] (the data's two-sigma range), so the prior the chain holds is that
// normal confined to [max(lo, 0), hi] and normalised there. The birth's log
// ratio needs ln(proposal normaliser / prior normaliser), returned here; a
// death subtracts it.
double birth_mean_log_ratio(double xi, double kappa, double lo, double hi);
// ln of the mass of N(xi, 1 / kappa) on [max(lo, 0), hi], the normaliser of
// that prior.
double mean_prior_log_mass(double xi, double kappa, double lo, double hi);

// --- Proposals outside the data range ----------------------------------------
// The log-likelihood of a proposal whose new mean or location left the data's
// two-sigma range (prop_flag set): minus infinity, so that the proposal is
// refused however flat the likelihood is (a multiple of the likelihood would
// vanish with it). Clears prop_flag.
double range_checked_likelihood(double like);

// --- Delayed rejection of the true ages ----------------------------------------
// A second-stage proposal z from y, after the first stage proposed ystar
// from y and was refused, is tested against the path that would reach y from
// z through the same refused ystar; the two paths differ in the density of
// their first-stage proposal, N(ystar; z, step) against N(ystar; y, step),
// whose log ratio this returns.
double first_stage_proposal_log_ratio(double ystar, double y, double z, double step);

// --- Weights prior -----------------------------------------------------------
// Log density of k weights under the symmetric Dirichlet(delta), expressed
// through the log-ratios to the last weight; 0 for k = 1.
double priorp(double* pi, double delta, int k);

// --- Sorting -----------------------------------------------------------------
// pro6[0..k-1] = indices of mu in increasing order; ties keep storage order.
void sort(double* mu, int* pro6, int k);
// Heapsort of ra[1..n] ascending (ra[0] unused).
void k1sort(int n, float* ra);
// x[1..NX] ascending holds the NX smallest values seen; inserts xp (< x[NX])
// and drops the largest.
void velksortlow(int NX, float* x, float xp);
// x[1..NX] ascending holds the NX largest values seen; inserts xp (> x[1])
// and drops the smallest.
void velksorthigh(int NX, float* x, float xp);

// --- Files the user keeps ------------------------------------------------------
// The text goes to a temporary file beside path, which replaces the file only
// once it is complete, so a failed write never loses the previous file.
FILE* begin_replacement(const std::string& path, std::string& tmp);
// Closes the stream, which then replaces the file; false (the old file
// untouched) when anything failed.
bool finish_replacement(FILE* f, const std::string& tmp, const std::string& path);
