#pragma once
// What the sampler does after its chain: the history density grid and the
// expected thermal history of every data set, the maximum-likelihood and
// maximum-posterior re-runs, the expected and mode models, the hypsometry
// estimate and detrital end tables, the run report with "MCMC_run.txt", and
// the release of the run's memory. Also the small numeric services the rest
// of the sampler calls (get_averageTTP, the hypsometry conversions, mycatch).
//
// Grid layout. Column i of a set's grid is the time i * iav_scale Ma (column
// 0 the present); row r is the temperature r - TOFFSET deg C; row
// TOFFSET + ntempoff + 1 holds each column's total count.

#include <cstdio>

#include "track_mcmc_fix.h"

// ---- Density grid sizes (fixed before the chain) -------------------------------
extern int ntemp;          // rint(stempmax)
extern int iav, jav;       // time columns of the grid (iav is cut per set at the end)
extern int noff;           // rint(1 + offmax1)
extern int ntempoff;       // ntemp + noff, or rint(stempmaxplot) when larger
extern double iav_scale;   // Ma per time column
// Copies kept for the chain's marginals and the report.
extern int NDATASETS, NTEMP, NOFF, NTEMPOFF, IAV;

// ---- Density grid and running column statistics ----------------------------------
// temphist[s][row][column] for s = 0..ndata_sets; naverage, avtemp, sdtemp
// [s][column]; avoffset, sdoffset [column]. Null when not allocated.
extern int*** temphist;
extern int** naverage;
extern double** avtemp;     // running mean temperature per column
extern double** sdtemp;     // running population variance per column
extern float* avoffset;     // running mean offset per column (profile runs)
extern float* sdoffset;     // running population variance of the offset
extern int* noffset;        // offsets averaged per column
extern int* noffsetLeftOut; // a box's points per column, which have no offset
// Capacities as allocated (get_averageTTP checks every cell against them).
extern int GridSetCount, GridRowCount, GridColumnCount;

// ---- Chain marginals (binned by the bookkeeping of each kept sample) --------------
// TimePDF: IAV + 3 cells by floor(time); TempPDF: NTEMP + TOFFSET + 3 cells by
// floor(temp + TOFFSET); TempOffsetPDF: NTEMPOFF + TOFFSET + 3 cells by
// floor(offset + TOFFSET) (row i is the offset i - TOFFSET).
extern double* TimePDF;
extern double* TempPDF;
extern double* TempOffsetPDF;

// ---- Expected and mode models of one set (index p: 0 oldest .. iav present) -------
extern double* avrtime;     // time of point p (Ma)
extern double* avrtemp;     // mean temperature
extern double* sdrtemp;     // its sample standard deviation
extern int* tempmode;       // modal temperature row (deg C)
extern int* CI_lower;       // credible interval bounds (deg C)
extern int* CI_upper;
extern float* avoff;        // offset mean / spread of set 0 and of set nzr2
extern float* sdoff;
extern float* avrtimestore; // their times
extern int Navrtimestore;   // their last index
extern int ExpectedCapacity; // entries of the arrays above
extern const float CredibleUpper;  // 0.975
extern const float CredibleLower;  // 0.025

// ---- Results of the expected and mode re-runs ---------------------------------------
extern double LikeExp, likeMode;     // log-likelihoods of the last set's re-runs
extern double sumlike, modelike;     // their sums over the sets
extern double DetritalExp_Like, DetritalMode_Like;
extern double NoDetritalLL_Exp, NoDetritalLL_Mode;
extern double NoDetritalLL_ML, NoDetritalLL_MP;  // after the ML / MP re-runs
extern float Detrital_pdf_Exp[NGRID], Detrital_pdf_AHe_Exp[NGRID], Detrital_pdf_ZHe_Exp[NGRID],
    Detrital_pdf_Length_Exp[NGRID];
extern float Detrital_pdf_Mode[NGRID], Detrital_pdf_AHe_Mode[NGRID], Detrital_pdf_ZHe_Mode[NGRID],
    Detrital_pdf_Length_Mode[NGRID];
extern double DetritalWProbExp[MAXHYPSO], DetritalWProbMode[MAXHYPSO];
extern int DetritalSampledExp, DetritalSampledMode;

// ---- Contract with the sampler's other files ------------------------------------------
// Grid sizes from the prior bounds and the zero-filled grid, marginals and
// expected-model arrays; called once the prior is read, only for a run with a
// chain. A failed allocation prints "pointer problem temphist" and leaves the
// run without a grid (nothing is then accumulated or written).
void AllocateRunGrids(void);
// The ML and MP stores take the starting state (after its first scoring).
void StoreStartingBestModels(void);
// Everything after the chain: timings, spreads, ML / MP re-runs, expected and
// mode models, detrital tables, report, "MCMC_run.txt", closing and freeing.
void RunEndPhases(void);

// ---- Numeric services ---------------------------------------------------------------------
// Adds data set kk's history (points 0..N, times decreasing to the present) to
// the density grid and the running column statistics; offsets only when
// kk == kmax > 0. Prints "IN AVER %d kmax = %d \n" for kk outside 0..kmax
// (a negative kk, or one past the grid, then adds nothing). Time cells past
// the grid are not counted; a temperature outside the grid's rows counts in
// its lowest or highest row.
void get_averageTTP(int kk, int kmax, float* aveoff, float* sdoff, int** naverage, int N,
                    float* time, float* temp, float* off);
// Cumulative curve of N weights: H[0] = 0, H[j] = H[j-1] + W[j-1].
void Convert_Weight_to_Hypsometry(int N, double* Weight, float* Hypsometry);
void Convert_Weight_to_HypsometryF(int N, float* Weight, float* Hypsometry);
// Do-nothing handler installed for SIGSEGV while the grid rows are released.
void mycatch(int signal);

// ---- Helpers shared by the end-of-run files ----------------------------------------------------
// One native value of a binary output file.
void WriteBinaryInt32(FILE* out, int v);
void WriteBinaryFloat32(FILE* out, float v);
void WriteBinaryFloat64(FILE* out, double v);
// sqrt(sum / Niter): a running sum of squared deviations as a spread over the
// kept samples; 0 when nothing was kept.
double SpreadOfKeptSamples(double sum);
// NHypsometry within the capacity of the weight arrays.
int HypsometryPointCount(void);

// ---- Pieces of the end of run (exposed for the tests) ----------------------------------------
// End of the loop: every running second moment becomes a spread (sqrt(S /
// Niter)), the oldest-track, luminescence and stratigraphic-constraint files
// get their closing sections, and the predictions file is closed.
void FinishRunningMoments(void);
// Per set, the posterior means of the data parameters go to the hierarchical
// file and are installed for the expected models.
void SummariseHierarchicalParameters(void);
// Frees the grid, the marginals and the expected-model arrays (safe when
// nothing is allocated).
void ReleaseRunGrids(void);
// Running update of a mean and population variance with x as the n-th value.
void RunningMeanVariance(double x, int n, double* mean, double* var);
// The columns 0..returned kept for set jj: those reached by at least
// (int)(nav_prop * largest count) histories (1 when nav_prop <= 0).
int CutGridTimeSpan(int jj);
// Credible interval and mode of column i of set jj (mean: the column's mean
// temperature); writes the column to `out` (text or binary by BinaryOutput)
// when out is not null.
void SummariseGridColumn(int jj, int i, double mean, int* mode, int* lower, int* upper, FILE* out);
// Header lines of set jj's block of "MCMC_tto_fix.txt".
void WriteGridSetHeader(FILE* out, int jj);
void WriteGridSpanHeader(FILE* out, int lastColumn);
// Set jj's expected history from its grid (avrtime, avrtemp, sdrtemp,
// tempmode, CI_lower, CI_upper; the offsets for set 0 and nzr2), writing the
// set's block of "MCMC_tto_fix.txt" to gridOut (null: none). Returns the last
// point index (the cut span), -1 without a grid.
int BuildExpectedHistory(int jj, FILE* gridOut);
// The expected history's lines in the run summary.
void WriteExpectedHistory(FILE* out, int jj, int last);
// The mode path: path[0..last] holds the mean path on entry; the end points
// take the mode m (point 0 only when keepMeanAtStart is 0), the inner points
// the five-point smoothing of m in integer arithmetic.
void SmoothModePath(const int* m, int last, int keepMeanAtStart, double* path);
// Codes of the summary models in the detrital tables.
constexpr int DETRITAL_ML_MODEL = -1;
constexpr int DETRITAL_MP_MODEL = -2;
constexpr int DETRITAL_MODE_MODEL = -3;
constexpr int DETRITAL_EXPECTED_MODEL = -4;
// The four per-elevation detrital tables of the model just re-run (code -1
// ML, -2 MP, -4 expected, -3 mode) to "Detrital.txt"; nothing without
// detrital data.
void WriteDetritalElevationTables(int code);
// After the expected (code -4) or mode (-3) re-run of the set before the
// detrital set: its likelihoods, elevation tables, mixed AFT / AHe / ZHe and
// length densities, weights and sampled grains are kept for the end tables.
void KeepDetritalModel(double likelihood, int code);
// Writes "MCMC_run.txt" (path) through a temporary file and a rename.
// rates: the ten rates of moves 1..10; proposed[k]: the proposals of move k+1.
// Returns 0, or 1 when the file cannot be written (the old file then stays).
int WriteRunSettingsFile(const char* path, int burn, int m, int ithin, int gaussian, int rejectComplex,
                         const float scales[8], const float rates[10], const int proposed[10]);
// The report sections of the run summary (written by WriteRunReport).
void WriteOffsetAverage(FILE* out);
void WriteHistogramOfN(FILE* out);
void WriteMarginals(FILE* out);
void WriteMonitoringBlock(FILE* out);
// Offset average, histogram, marginals and monitoring block to the run
// summary, "MCMC_run.txt", then the closing of the run's files.
void WriteRunReport(void);
// Releases the run's memory (grid, envelopes, start-state rows, detrital run arrays).
void ReleaseRunMemory(void);
// Hypsometry estimate and detrital end tables (runs with detrital data).
void WriteHypsometryEstimate(void);
// The quantile positions of n sample lines: floor(0.025 n), floor(0.5 n), floor(0.975 n).
void HypsometryQuantilePositions(int n, int* iL, int* iE, int* iU);
