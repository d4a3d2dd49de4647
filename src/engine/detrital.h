#pragma once
// The detrital age and hypsometry model. A detrital sample is a set of single
// grains from a river draining a catchment: fission-track ages (with counts
// and composition groups), track lengths and (U-Th-Sm)/He ages of apatite
// (AHe) and zircon (ZHe) grains of several sizes. For every scored thermal
// history the forward-model driver predicts each profile sample's ages and
// length distribution; SampleDetrital carries them to the catchment's
// hypsometric elevations, turns each predicted age into a grain-age
// distribution on a 201-point grid, mixes them over the catchment with the
// hypsometric weights (or with weights fitted by non-negative least squares)
// and scores the observed grains. In the synthetic-data mode it also draws a
// synthetic detrital sample.
//
// Every distribution lies on one of the fixed grids: three age grids of 201
// points (point j = lower end + j * step), a length grid of 0.1 um steps
// (indices 1..200 carry a length distribution) and 20 one-micron bins.

#include <cstddef>
#include <cstdio>

#include "run_state.h"

// ---- Capacities -------------------------------------------------------------
constexpr int DETRITAL_NBINS = 20;               // one-micron length bins
constexpr int DETRITAL_MAXCLASSES = 10;          // grain-size classes per mineral
constexpr int DETRITAL_MAXPOINTS = MAXSETS;      // profile points the driver stores
constexpr int DETRITAL_MAXGROUPS = MAXCOMPBINS;  // composition groups
constexpr int DETRITAL_AFT_GRAINS = 100;         // AFT grains per generator call (prediction)
constexpr int DETRITAL_HE_GRAINS = 50;           // He grains per generator call (prediction)
// Grains StoreGrains holds per hypsometric point and group. The prediction
// draws 100, a synthetic run ceil(100 * weight); grains past the store's end
// are generated but not stored.
constexpr int DETRITAL_STORE_PER_POINT = 200;

// ---- Age grids (set by the sampler before its chain) ---------------------------
extern float Detrital_pdfx[NGRID], DetritalAHe_pdfx[NGRID], DetritalZHe_pdfx[NGRID];
extern float Detrital_delta_age, DetritalAHe_delta_age, DetritalZHe_delta_age;

// ---- Observed distributions (fixed for a run; built before the chain) ----------
extern float DetritalAFTHypObs[NGRID];  // AFT age density on Detrital_pdfx, sums to 1
extern float DetritalAHeHypObs[NGRID];  // AHe age density on DetritalAHe_pdfx
extern float DetritalZHeHypObs[NGRID];  // ZHe age density on DetritalZHe_pdfx
extern float DetritalLenHypObs[NGRID];  // length density, entry j = [0.1 j, 0.1 (j+1)) um
extern float HistObs[DETRITAL_NBINS];   // length histogram, 1 um bins
extern float HistPred[DETRITAL_NBINS];  // one point's predicted histogram (fit rows)

// ---- Driver's predictions for the placeholder profile samples -------------------
// Stored by tracks, one entry per profile point n in the run's sample order
// (decreasing elevation); NDATAAFT_depth / NDATAHe_depth / NDATAZHe_depth
// (track.h) index the last stored point. StoreLengths[n][kc][1..200] (run
// state) holds each point's length distribution.
extern float DetritalAFTPredDepth[DETRITAL_MAXPOINTS];                          // elevation (m)
extern float DetritalFTage[DETRITAL_MAXPOINTS][DETRITAL_MAXGROUPS];             // AFT age per group
extern float DetritalFTage1[DETRITAL_MAXPOINTS][DETRITAL_MAXGROUPS];            // the same, driver mode 2
extern float DetritalHeAgePredDepth[DETRITAL_MAXPOINTS];                        // AHe point elevation
extern double DetritalHeAgePredicted[DETRITAL_MAXPOINTS][DETRITAL_MAXCLASSES];  // Ma per class
extern double DetritalHeAgePredictedRadius[DETRITAL_MAXPOINTS][DETRITAL_MAXCLASSES];  // class radius
extern float DetritalZHeAgePredDepth[DETRITAL_MAXPOINTS];
extern double DetritalZHeAgePredicted[DETRITAL_MAXPOINTS][DETRITAL_MAXCLASSES];
extern double DetritalZHeAgePredictedRadius[DETRITAL_MAXPOINTS][DETRITAL_MAXCLASSES];

// ---- Predicted catchment distributions (recomputed by every SampleDetrital) -----
// Detrital_pdf[j] is a row of NDetritalComp + 1 floats (AFT per group at grid
// point j); DetritalAHe_pdfR / DetritalZHe_pdfR hold one 201-point row per
// grain-size class; the four per-point tables hold NHypsometry + 1 rows of
// 201 floats. The sampler allocates these before its chain
// (AllocateDetritalRunArrays does it for callers without one).
extern float* Detrital_pdf[NGRID];
extern float DetritalAFT_pdf[NGRID], DetritalAHe_pdf[NGRID], DetritalZHe_pdf[NGRID];
extern float DetritalHypPDFSum[NGRID], DetritalHypLenPDFSum[NGRID];
extern float DetritalHypAHePDFSum[NGRID], DetritalHypZHePDFSum[NGRID];
extern float** DetritalAHe_pdfR;
extern float** DetritalZHe_pdfR;
extern float** DetritalAFTElev;
extern float** DetritalLenElev;
extern float** DetritalAHeElev;
extern float** DetritalZHeElev;

// ---- Catchment-weight fit results -----------------------------------------------
extern float DetritalHypPDFSumA[NGRID], DetritalHypLenPDFSumA[NGRID];
extern float DetritalHypAHePDFSumA[NGRID], DetritalHypZHePDFSumA[NGRID];
extern float DetritalAFT_pdfA[NGRID], DetritalAHe_pdfA[NGRID], DetritalZHe_pdfA[NGRID];
extern double DetritalWProb[MAXHYPSO];  // weights of the last fit (start: HypsoPPoInitial)
extern double DetritalWElev[MAXHYPSO];  // elevations of the points (HypsoElev)

// ---- Likelihood ---------------------------------------------------------------------
extern double DetritalLike;                         // detrital log-likelihood of the scored history
extern double NoDetritalLL;                         // the same before the catchment-weight fit
extern double DetritalLikeP;                        // AFT + length + class-mixed AHe and ZHe terms
extern double DetritalLikePAHe, DetritalLikePAHeI;  // AHe: radius-interpolated, class-mixed
extern double DetritalLikePZHe, DetritalLikePZHeI;  // ZHe likewise

// ---- Counters and call state --------------------------------------------------------
extern int DetritalSampled;  // AFT grains generated this evaluation
extern int DetritalAHeSampled, DetritalZHeSampled;
extern int Kiteration;      // the iteration SampleDetrital was called with
extern int NDetritalCompR;  // highest composition group (0 without groups)

// ---- Scratch distributions reused by every call ---------------------------------------
extern double DetritalHypPDF[NGRID], DetritalHypAHePDF[NGRID], DetritalHypZHePDF[NGRID];
extern float DetritalHypLenPDF[NGRID], DetritalHypLenLPDF[NGRID], DetritalHypLenUPDF[NGRID];
extern float DetritalHypLenInterp_x[NGRID], DetritalHypLen_x[NGRID];
extern float DetritalAHe_pdfInterp[NGRID], DetritalAHe_pdfInterpx[NGRID], DetritalAHe_pdfInterpSum[NGRID];
extern float DetritalZHe_pdfInterp[NGRID], DetritalZHe_pdfInterpx[NGRID], DetritalZHe_pdfInterpSum[NGRID];

// ---- Logs (appended by every call; null while closed) ---------------------------------
extern FILE* streamPDF;  // "DetritalHypPDF.txt"
extern FILE* streamD;    // "DetritalResampler.txt"

// ---- Generator outputs (per point, grid point and group or class) -----------------------
// Detrital_pdf_save[i][j][kc], Detrital_pdfHe_save[i][j][r], Detrital_pdfZHe_save[i][j][r]:
// the work arrays of SampleDetrital, valid during a call.
extern float*** Detrital_pdf_save;
extern float*** Detrital_pdfHe_save;
extern float*** Detrital_pdfZHe_save;

// ---- System of the catchment-weight fit (valid during a call) ----------------------------
extern int In_N_Hypsometry;  // columns: hypsometric points
extern int In_NdataDet;      // rows: 201 AFT + 20 length + 201 AHe + 201 ZHe as present
extern float** Ain;          // Ain[row][column]
extern float* bin;           // observed vector
extern float* xinitial;      // start weights of the solver
extern double* answer;       // fitted weights

// ---- Synthetic-data error settings of the He ages and VR values -----------------------------
// Set by the synthetic-data options dialog; read by the synthetic detrital
// sample. (Defined here until the shell's option globals exist in the engine.)
extern int HeError;        // add an analytical error to synthetic He ages
extern double HePercentV;  // relative error (%) when HeErrorV is not positive
extern double HeErrorV;    // absolute error (Ma)
// The same for synthetic vitrinite reflectance values.
extern int VRError;        // add an analytical error to synthetic VR values
extern double VRPercentV;  // relative error (%), -1 when not given
extern double VRErrorV;    // absolute error, -1 when not given

// ---- Observed distributions (run once before the chain) -------------------------------------
// Each age builder puts a normal kernel (+-3 errors, clamped to the grid) per
// grain on its grid and normalises the 201 values to sum 1. A grain with a
// non-positive error adds nothing (its kernel is undefined).
void get_AFTobs_PDF(int N, double* SingleAge, double* SingleAgeErr);
void get_AHeobs_PDF(int N, float* SingleAge, float* SingleAgeErr);
void get_ZHeobs_PDF(int N1, int N, float* SingleAge, float* SingleAgeErr);
// Histogram HistObs and its 0.1 um spread DetritalLenHypObs of N lengths,
// each divided by N. A length outside [0, 20) um is clamped into the first
// or last bin so that both results still sum to 1.
void get_Lenobs_PDF(int N, double* Len);

// ---- The forward model -------------------------------------------------------------------------
// Detrital log-likelihood of the history the driver has just evaluated
// (predictions of the stored profile points). ndata_upper: the driver's upper
// set bound (set ndata_upper - 1 gives the synthetic draw counts);
// Niteration: the driver's iteration number. Returns 0 without touching
// anything (and says why on standard output) when the run state lacks the
// arrays the model needs.
double SampleDetrital(int ndata_upper, int Niteration);

// Locates x in the monotone table xx[1..n] (Numerical Recipes' hunt). *jlo is
// the guess on entry and the result on return: for an ascending table
// xx[jlo] < x <= xx[jlo+1], 0 below and n above.
void hunt(float* xx, int n, float x, int* jlo);

// Displacement interpolation between the distributions Top and Bottom on the
// grid Length (entries 0..nx-1) at the relative weights MeanTop, MeanBottom
// (normalised here); values into IPDF, locations into ILength. With CDF = 0
// Top and Bottom come back unchanged.
void InterpolateCDF_to_PDF(int CDF, int nx, float* Top, float MeanTop, float* Bottom, float MeanBottom,
                           float* Length, float* ILength, float* IPDF);

// ---- Grain generators -----------------------------------------------------------------------
// Draw a batch of synthetic grains from one predicted age and add each
// grain's age density into the work array of point NDATA (group kc or class
// radius). In the synthetic-data mode they also write the grains to
// "SyntheticData.txt".
void Generate_Detrital_data(double age, int NDATA, double Depth, double Weight, int kweights, int kc,
                            int ihyp);
void Generate_DetritalAHe_data(double age, int NDATA, double Depth, double Weight, int kweights, int radius);
void Generate_DetritalZHe_data(double age, int NDATA, double Depth, double Weight, int kweights, int radius);

// ---- Synthetic detrital sample helpers -------------------------------------------------------------
// Value at (px, py) of the minimum-curvature quadratic surface through the
// four corners (x[k], y[k], z[k]); bilinear on a rectangle.
float get_sampled_Heage(float* x, float* y, float* z, float px, float py);
// Solves a x = b for a[1..n][1..n], b[1..n] by Gaussian elimination with
// partial pivoting; a and b are overwritten, x[1..n] written.
void gauss(double** a, double* b, double* x, int n);

// ---- Non-negative least squares -----------------------------------------------------------------
// Solves min ||Ain x - bin|| over x >= 0 (In_NdataDet x In_N_Hypsometry)
// exactly. *n: number of weights, answer[0..*n-1]: the (unnormalised)
// solution, *mI / *mF: residual norm at xinitial / at the solution, *its:
// the last iteration number (one iteration per column that enters).
void kmain(int* n, double* answer, double* mI, double* mF, int* its);

namespace nsNNLS {

class vector {
public:
    explicit vector(size_t n);
    vector(size_t n, double* external);  // wraps entries it does not own
    ~vector();
    vector(const vector&) = delete;
    vector& operator=(const vector&) = delete;
    size_t length() const { return size; }
    double* getData() { return data; }
    double get(size_t i) const { return data[i]; }
    void set(size_t i, double v) { data[i] = v; }
    void zeroOut();
    double ddot(const vector* v) const;
    double norm2() const;
    void add(const vector* v);
    void sub(const vector* v);
    void copy(const vector* v);
    void scalePlusAdd(double a, const vector* v);

private:
    size_t size;
    double* data;
    bool external;
};

class matrix {
public:
    virtual ~matrix() {}
    virtual int load(const char* fn, bool asbin) = 0;
    virtual double operator()(size_t i, size_t j) const = 0;
    virtual double get(size_t i, size_t j) const = 0;
    virtual void set(size_t i, size_t j, double v) = 0;
    virtual int get_row(size_t i, vector* r) = 0;
    virtual int get_col(size_t j, vector* c) = 0;
    virtual int get_diag(vector* d) = 0;
    virtual int set_row(size_t i, const vector* r) = 0;
    virtual int set_col(size_t j, const vector* c) = 0;
    virtual int set_diag(const vector* d) = 0;
    virtual double norm(double p) = 0;
    virtual double norm(const char* kind) = 0;
    virtual int apply(double (*fn)(double)) = 0;
    virtual int scale(double s) = 0;
    virtual int add_const(double c) = 0;
    virtual int row_daxpy(size_t i, double a, const vector* r) = 0;
    virtual int col_daxpy(size_t j, double a, const vector* c) = 0;
    // r = A x (transposed false, r of M entries) or r = A^T x (true, N entries).
    virtual int dot(bool transposed, const vector* x, vector* r) const = 0;
    virtual size_t memoryUsage() const = 0;
    // The entries in row-major order when the matrix keeps them so, else null.
    virtual const double* rowMajor() const { return nullptr; }

    void setsize(size_t m, size_t n)
    {
        M = m;
        N = n;
    }
    size_t nrows() const { return M; }
    size_t ncols() const { return N; }

protected:
    size_t memory = 0;
    size_t M = 0;
    size_t N = 0;
};

class denseMatrix : public matrix {
public:
    denseMatrix() {}
    denseMatrix(size_t m, size_t n);  // m x n zeros
    ~denseMatrix() override;
    denseMatrix(const denseMatrix&) = delete;
    denseMatrix& operator=(const denseMatrix&) = delete;
    // asbin false: copies the detrital fit's system (Ain) into the matrix.
    int load(const char* fn, bool asbin) override;
    double operator()(size_t i, size_t j) const override { return data[i * N + j]; }
    double get(size_t i, size_t j) const override { return data[i * N + j]; }
    void set(size_t i, size_t j, double v) override { data[i * N + j] = v; }
    int get_row(size_t, vector*) override { return -1; }
    int get_col(size_t, vector*) override { return -1; }
    int get_diag(vector*) override { return -1; }
    int set_row(size_t, const vector*) override { return -1; }
    int set_col(size_t, const vector*) override { return -1; }
    int set_diag(const vector*) override { return -1; }
    double norm(double) override { return -1.0; }
    double norm(const char*) override { return -1.0; }
    int apply(double (*fn)(double)) override;
    int scale(double s) override;
    int add_const(double c) override;
    int row_daxpy(size_t, double, const vector*) override { return -1; }
    int col_daxpy(size_t, double, const vector*) override { return -1; }
    int dot(bool transposed, const vector* x, vector* r) const override;
    size_t memoryUsage() const override { return M * N * sizeof(double); }
    const double* rowMajor() const override { return data; }

private:
    void allocate(size_t m, size_t n);
    size_t size = 0;
    double* data = nullptr;
};

// Lawson and Hanson's active-set method: it moves one weight at a time
// into the passive set, solves the unconstrained least squares over that
// set, and steps back to the boundary when a weight would turn negative. It
// ends at the exact constrained minimum (up to rounding) after a few steps
// per column, whatever the problem's scale and wherever it starts.
class nnls {
public:
    struct Out {
        int iter = -1;    // last iteration performed (-1 before the first)
        double mI = 0.0;  // ||A x - b|| at the start weights
        double mF = 0.0;  // ||A x - b|| at the solution
    };

    nnls(matrix* A, vector* b, int maxit);
    ~nnls();
    nnls(const nnls&) = delete;
    nnls& operator=(const nnls&) = delete;
    // Start weights (entries 0..N-1), only for the residual reported as mI:
    // the solution does not depend on them.
    void setStart(const double* x0);
    int optimize();
    vector* getSolution() { return x; }
    const Out& output() const { return out; }
    void cleanUp();

private:
    void initialize();
    void useEntries();
    void formGram();
    double residualNorm(const vector* w);  // ||A w - b||, leaving A w - b in ax
    void dual();                           // w = A^T (b - A x)
    size_t collectPassive();               // the passive columns into order; their count
    bool factorPassive(size_t p);          // Cholesky factor of the passive block of A^T A
    void solveFactored(size_t p);          // rhs = (passive block)^-1 rhs, by the factor
    bool solvePassive();                   // z = the least squares over the passive set
    void refinePassive(size_t p);
    double stopTolerance() const;
    void enter(size_t entering);
    size_t enteringColumn(double tol) const;
    bool passiveAllPositive() const;
    void stepTowardsZ();                   // x moves towards z to the first boundary met

    matrix* A;
    vector* b;
    int maxit;
    double* start = nullptr;
    vector* x = nullptr;
    vector* z = nullptr;
    vector* ax = nullptr;
    vector* w = nullptr;      // the dual: A^T (b - A x)
    vector* atb = nullptr;    // A^T b
    vector* dense = nullptr;  // a row-major copy of A when A keeps none
    const double* entries = nullptr;  // A's entries, row-major
    vector* gram = nullptr;   // A^T A, N x N row-major
    vector* work = nullptr;   // the passive block of A^T A and its factor, N x N
    vector* rhs = nullptr;
    bool* passive = nullptr;
    bool* refused = nullptr;  // columns that cannot enter until x moves again
    size_t* order = nullptr;  // the passive columns in order
    Out out;
};

}  // namespace nsNNLS

// ---- Hypsometry ------------------------------------------------------------------------------
// Per-point weights of the cumulative hypsometric curve Hypsometry[0..N-1]:
// each point takes half of its neighbouring intervals, the first point also
// the curve's value there; the weights sum to Hypsometry[N-1]. With N = 1 the
// single weight is Hypsometry[0] / 2.
void Convert_Hypsometry_to_WeightD(int N, double* Weight, double* Hypsometry);

// ---- Memory ----------------------------------------------------------------------------------
// Allocates, zero-filled, the run-state arrays the detrital model writes and
// the sample reader has to size: HypsoFTAge, HypsoAHeAge, HypsoZHeAge,
// StoreLengths, StoreGrains (from NHypsometry, NDetritalComp and the class
// counts). Returns 0, or 1 (nothing kept) when a count is past its capacity
// or memory runs out.
int AllocateDetritalStateArrays(void);
void FreeDetritalStateArrays(void);
// Allocates, zero-filled, the arrays the sampler sets up before its chain:
// Detrital_pdf rows, DetritalAHe_pdfR / DetritalZHe_pdfR and the four
// per-point tables. Returns 0 or 1 as above.
int AllocateDetritalRunArrays(void);
void FreeDetritalRunArrays(void);
// Releases the work arrays SampleDetrital keeps between calls.
void FreeDetritalWorkArrays(void);

// ---- Pieces shared by the model's source files ----------------------------------------------
// Opens myfoo + name (the working directory) with the mode; null on failure.
FILE* OpenDetritalFile(const char* name, const char* mode);
// Divides v[lo..hi] by its sum; a sum that is not positive divides by 1.
void NormaliseDetrital(float* v, int lo, int hi);
void NormaliseDetrital(double* v, int lo, int hi);
// 1 in the synthetic-data mode (GEN_SYNTHETIC of 2 or more).
int DetritalSyntheticMode(void);
// Grains StoreGrains holds: 200 x NHypsometry x max(1, NDetritalComp).
int DetritalGrainStoreCapacity(void);
// The synthetic detrital sample, in the order SampleDetrital calls them:
// counts and draw arrays; AFT draws over the ascending AFT table z[0..N],
// a[0..N] of group 0; AHe (mineral 0) or ZHe (mineral 1) draws; the output
// to "SyntheticData.txt" with the release of the draw arrays.
void DetritalSyntheticBegin(int ndata_upper);
void DetritalSyntheticDrawAFT(const float* z, const float* a, int N);
void DetritalSyntheticDrawHe(int mineral);
void DetritalSyntheticWrite(void);
