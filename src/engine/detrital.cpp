// The detrital forward model: predicted catchment distributions from the
// profile's predictions, the observed distributions, the detrital
// log-likelihood, the catchment-weight fit and the model's memory.
#include "detrital.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hediff_models.h"
#include "track.h"
#include "checked_file.h"

// ---- Globals -------------------------------------------------------------------
float Detrital_pdfx[NGRID]{}, DetritalAHe_pdfx[NGRID]{}, DetritalZHe_pdfx[NGRID]{};
float Detrital_delta_age = 0, DetritalAHe_delta_age = 0, DetritalZHe_delta_age = 0;

float DetritalAFTHypObs[NGRID]{};
float DetritalAHeHypObs[NGRID]{};
float DetritalZHeHypObs[NGRID]{};
float DetritalLenHypObs[NGRID]{};
float HistObs[DETRITAL_NBINS]{};
float HistPred[DETRITAL_NBINS]{};

float DetritalAFTPredDepth[DETRITAL_MAXPOINTS]{};
float DetritalFTage[DETRITAL_MAXPOINTS][DETRITAL_MAXGROUPS]{};
float DetritalFTage1[DETRITAL_MAXPOINTS][DETRITAL_MAXGROUPS]{};
float DetritalHeAgePredDepth[DETRITAL_MAXPOINTS]{};
double DetritalHeAgePredicted[DETRITAL_MAXPOINTS][DETRITAL_MAXCLASSES]{};
double DetritalHeAgePredictedRadius[DETRITAL_MAXPOINTS][DETRITAL_MAXCLASSES]{};
float DetritalZHeAgePredDepth[DETRITAL_MAXPOINTS]{};
double DetritalZHeAgePredicted[DETRITAL_MAXPOINTS][DETRITAL_MAXCLASSES]{};
double DetritalZHeAgePredictedRadius[DETRITAL_MAXPOINTS][DETRITAL_MAXCLASSES]{};

float* Detrital_pdf[NGRID]{};
float DetritalAFT_pdf[NGRID]{}, DetritalAHe_pdf[NGRID]{}, DetritalZHe_pdf[NGRID]{};
float DetritalHypPDFSum[NGRID]{}, DetritalHypLenPDFSum[NGRID]{};
float DetritalHypAHePDFSum[NGRID]{}, DetritalHypZHePDFSum[NGRID]{};
float** DetritalAHe_pdfR = nullptr;
float** DetritalZHe_pdfR = nullptr;
float** DetritalAFTElev = nullptr;
float** DetritalLenElev = nullptr;
float** DetritalAHeElev = nullptr;
float** DetritalZHeElev = nullptr;

float DetritalHypPDFSumA[NGRID]{}, DetritalHypLenPDFSumA[NGRID]{};
float DetritalHypAHePDFSumA[NGRID]{}, DetritalHypZHePDFSumA[NGRID]{};
float DetritalAFT_pdfA[NGRID]{}, DetritalAHe_pdfA[NGRID]{}, DetritalZHe_pdfA[NGRID]{};
double DetritalWProb[MAXHYPSO]{};
double DetritalWElev[MAXHYPSO]{};

double DetritalLike = 0.0;
double NoDetritalLL = 0.0;
double DetritalLikeP = 0.0;
double DetritalLikePAHe = 0.0, DetritalLikePAHeI = 0.0;
double DetritalLikePZHe = 0.0, DetritalLikePZHeI = 0.0;

int DetritalSampled = 0;
int DetritalAHeSampled = 0, DetritalZHeSampled = 0;
int Kiteration = 0;
int NDetritalCompR = 0;

double DetritalHypPDF[NGRID]{}, DetritalHypAHePDF[NGRID]{}, DetritalHypZHePDF[NGRID]{};
float DetritalHypLenPDF[NGRID]{}, DetritalHypLenLPDF[NGRID]{}, DetritalHypLenUPDF[NGRID]{};
float DetritalHypLenInterp_x[NGRID]{}, DetritalHypLen_x[NGRID]{};
float DetritalAHe_pdfInterp[NGRID]{}, DetritalAHe_pdfInterpx[NGRID]{}, DetritalAHe_pdfInterpSum[NGRID]{};
float DetritalZHe_pdfInterp[NGRID]{}, DetritalZHe_pdfInterpx[NGRID]{}, DetritalZHe_pdfInterpSum[NGRID]{};

FILE* streamPDF = nullptr;
FILE* streamD = nullptr;

float*** Detrital_pdf_save = nullptr;
float*** Detrital_pdfHe_save = nullptr;
float*** Detrital_pdfZHe_save = nullptr;

int In_N_Hypsometry = 0;
int In_NdataDet = 0;
float** Ain = nullptr;
float* bin = nullptr;
float* xinitial = nullptr;
double* answer = nullptr;

int HeError = 0;
double HePercentV = 0.0;
double HeErrorV = 0.0;
int VRError = 0;
double VRPercentV = 0.0;
double VRErrorV = 0.0;

// ---- Shared pieces -------------------------------------------------------------------

FILE* OpenDetritalFile(const char* name, const char* mode)
{
    char path[PATHBUF + 64];
    std::snprintf(path, sizeof path, "%s%s", myfoo != nullptr ? myfoo : "", name);
    return OpenOutputFile(path, mode);
}

template <typename T>
static void normaliseRange(T* v, int lo, int hi)
{
    double sum = 0.0;
    for (int j = lo; j <= hi; j++) sum += v[j];
    if (!(sum > 0.0)) sum = 1.0;
    for (int j = lo; j <= hi; j++) v[j] = static_cast<T>(v[j] / sum);
}

void NormaliseDetrital(float* v, int lo, int hi)
{
    normaliseRange(v, lo, hi);
}
void NormaliseDetrital(double* v, int lo, int hi)
{
    normaliseRange(v, lo, hi);
}

int DetritalSyntheticMode(void)
{
    return GEN_SYNTHETIC >= 2 ? 1 : 0;
}

static int groupCount(void)
{
    return NDetritalComp > 0 ? NDetritalComp : 1;
}

int DetritalGrainStoreCapacity(void)
{
    return DETRITAL_STORE_PER_POINT * std::max(NHypsometry, 0) * groupCount();
}

// ---- Hypsometry ------------------------------------------------------------------------

void Convert_Hypsometry_to_WeightD(int N, double* Weight, double* Hypsometry)
{
    if (N < 1) return;
    if (N == 1) {
        Weight[0] = Hypsometry[0] / 2.0;  // the value after the last point counts as 0
        return;
    }
    Weight[0] = (Hypsometry[0] + Hypsometry[1]) / 2.0;
    for (int i = 1; i < N - 1; i++) Weight[i] = (Hypsometry[i + 1] - Hypsometry[i - 1]) / 2.0;
    Weight[N - 1] = (Hypsometry[N - 1] - Hypsometry[N - 2]) / 2.0;
}

// ---- Memory ----------------------------------------------------------------------------

namespace {

template <typename T>
T* zeroed(long count)
{
    return count > 0 ? static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T))) : nullptr;
}

// rows x cols, zero-filled, each row its own block; null when any fails.
template <typename T>
T** zeroedRows(int rows, int cols)
{
    T** r = zeroed<T*>(rows);
    if (r == nullptr) return nullptr;
    for (int i = 0; i < rows; i++) {
        r[i] = zeroed<T>(cols);
        if (r[i] == nullptr) {
            for (int k = 0; k < i; k++) std::free(r[k]);
            std::free(r);
            return nullptr;
        }
    }
    return r;
}

template <typename T>
void freeRows(T**& r, int rows)
{
    if (r == nullptr) return;
    for (int i = 0; i < rows; i++) std::free(r[i]);
    std::free(r);
    r = nullptr;
}

// Row counts the arrays were allocated with, so that the release frees what
// was allocated even after the counts changed.
int s_stateHypso = 0, s_stateAHeRows = 0, s_stateZHeRows = 0, s_stateGroups = 0;
int s_runGroups = 0, s_runAHeRows = 0, s_runZHeRows = 0, s_runElevRows = 0;
int s_storeGrainsRows = 0;

bool countsWithinCapacity(const char* who)
{
    const bool ok = NHypsometry >= 1 && NHypsometry <= MAXHYPSO && NDetritalComp >= 0 &&
                    NDetritalComp <= MAXCOMPBINS && NDetritalAHeGrains >= 0 &&
                    NDetritalAHeGrains <= DETRITAL_MAXCLASSES && NDetritalZHeGrains >= 0 &&
                    NDetritalZHeGrains <= DETRITAL_MAXCLASSES;
    if (!ok)
        std::printf(
            "%s: detrital counts past capacity (hypsometric points %d of 1..%d, groups %d of "
            "0..%d, He classes %d and %d of 0..%d)\n",
            who, NHypsometry, MAXHYPSO, NDetritalComp, MAXCOMPBINS, NDetritalAHeGrains, NDetritalZHeGrains,
            DETRITAL_MAXCLASSES);
    return ok;
}

}  // namespace

void FreeDetritalStateArrays(void)
{
    freeRows(HypsoFTAge, s_stateHypso);
    freeRows(HypsoAHeAge, s_stateAHeRows);
    freeRows(HypsoZHeAge, s_stateZHeRows);
    if (StoreLengths != nullptr) {
        for (int n = 0; n < DETRITAL_MAXPOINTS + 2; n++) freeRows(StoreLengths[n], s_stateGroups);
        std::free(StoreLengths);
        StoreLengths = nullptr;
    }
    freeRows(StoreGrains, s_storeGrainsRows);
    s_stateHypso = s_stateAHeRows = s_stateZHeRows = s_stateGroups = s_storeGrainsRows = 0;
}

int AllocateDetritalStateArrays(void)
{
    FreeDetritalStateArrays();
    if (!countsWithinCapacity("AllocateDetritalStateArrays")) return 1;
    const int groups = NDetritalComp + 1;
    s_stateHypso = NHypsometry;
    s_stateAHeRows = std::max(1, NDetritalAHeGrains);
    s_stateZHeRows = std::max(1, NDetritalZHeGrains);
    s_stateGroups = groups;
    s_storeGrainsRows = 5;
    HypsoFTAge = zeroedRows<double>(NHypsometry, groups);
    HypsoAHeAge = zeroedRows<double>(s_stateAHeRows, NHypsometry);
    HypsoZHeAge = zeroedRows<double>(s_stateZHeRows, NHypsometry);
    StoreGrains = zeroedRows<double>(5, DetritalGrainStoreCapacity());
    StoreLengths = zeroed<double**>(DETRITAL_MAXPOINTS + 2);
    bool ok = HypsoFTAge && HypsoAHeAge && HypsoZHeAge && StoreGrains && StoreLengths;
    for (int n = 0; ok && n < DETRITAL_MAXPOINTS + 2; n++) {
        StoreLengths[n] = zeroedRows<double>(groups, NGRID);
        ok = StoreLengths[n] != nullptr;
    }
    if (!ok) {
        std::printf(" Out of memory : detrital state arrays\n");
        FreeDetritalStateArrays();
        return 1;
    }
    return 0;
}

void FreeDetritalRunArrays(void)
{
    for (int j = 0; j < NGRID; j++) {
        std::free(Detrital_pdf[j]);
        Detrital_pdf[j] = nullptr;
    }
    freeRows(DetritalAHe_pdfR, s_runAHeRows);
    freeRows(DetritalZHe_pdfR, s_runZHeRows);
    freeRows(DetritalAFTElev, s_runElevRows);
    freeRows(DetritalLenElev, s_runElevRows);
    freeRows(DetritalAHeElev, s_runElevRows);
    freeRows(DetritalZHeElev, s_runElevRows);
    s_runGroups = s_runAHeRows = s_runZHeRows = s_runElevRows = 0;
}

int AllocateDetritalRunArrays(void)
{
    FreeDetritalRunArrays();
    if (!countsWithinCapacity("AllocateDetritalRunArrays")) return 1;
    s_runGroups = NDetritalComp + 1;
    s_runAHeRows = std::max(1, NDetritalAHeGrains);
    s_runZHeRows = std::max(1, NDetritalZHeGrains);
    s_runElevRows = NHypsometry + 1;
    bool ok = true;
    for (int j = 0; ok && j < NGRID; j++) {
        Detrital_pdf[j] = zeroed<float>(s_runGroups);
        ok = Detrital_pdf[j] != nullptr;
    }
    DetritalAHe_pdfR = zeroedRows<float>(s_runAHeRows, NGRID);
    DetritalZHe_pdfR = zeroedRows<float>(s_runZHeRows, NGRID);
    DetritalAFTElev = zeroedRows<float>(s_runElevRows, NGRID);
    DetritalLenElev = zeroedRows<float>(s_runElevRows, NGRID);
    DetritalAHeElev = zeroedRows<float>(s_runElevRows, NGRID);
    DetritalZHeElev = zeroedRows<float>(s_runElevRows, NGRID);
    ok = ok && DetritalAHe_pdfR && DetritalZHe_pdfR && DetritalAFTElev && DetritalLenElev &&
         DetritalAHeElev && DetritalZHeElev;
    if (!ok) {
        std::printf(" Out of memory : detrital run arrays\n");
        FreeDetritalRunArrays();
        return 1;
    }
    return 0;
}

// ---- Work arrays kept between calls -----------------------------------------------------
// The per-point distributions and the fit's system are sized by the run's
// counts; they are cleared on every call and reallocated only when the counts
// change, so the chain's evaluations allocate nothing.

namespace {

struct WorkCube {
    float*** p = nullptr;    // p[i][j][k]
    float* block = nullptr;  // the values, contiguous
    int n1 = 0, n2 = 0, n3 = 0;
};

void releaseCube(WorkCube& c)
{
    if (c.p != nullptr) {
        for (int i = 0; i < c.n1; i++) std::free(c.p[i]);
        std::free(c.p);
    }
    std::free(c.block);
    c = WorkCube{};
}

bool ensureCube(WorkCube& c, int n1, int n2, int n3)
{
    if (c.p != nullptr && c.n1 == n1 && c.n2 == n2 && c.n3 == n3) {
        std::memset(c.block, 0, sizeof(float) * static_cast<size_t>(n1) * n2 * n3);
        return true;
    }
    releaseCube(c);
    c.block = zeroed<float>(static_cast<long>(n1) * n2 * n3);
    c.p = zeroed<float**>(n1);
    if (c.block == nullptr || c.p == nullptr) {
        releaseCube(c);
        return false;
    }
    c.n1 = n1;
    for (int i = 0; i < n1; i++) {
        c.p[i] = zeroed<float*>(n2);
        if (c.p[i] == nullptr) {
            releaseCube(c);
            return false;
        }
        for (int j = 0; j < n2; j++) c.p[i][j] = c.block + (static_cast<size_t>(i) * n2 + j) * n3;
    }
    c.n2 = n2;
    c.n3 = n3;
    return true;
}

WorkCube s_P, s_Q, s_H, s_Z;

// The fit's system; the globals Ain, bin, xinitial and answer point into it
// during a call (anyone may point them elsewhere between calls).
struct FitSystem {
    int rows = 0, cols = 0;
    float* block = nullptr;
    float** rowPtr = nullptr;
    float* b = nullptr;
    float* x0 = nullptr;
    double* ans = nullptr;
};
FitSystem s_fit;

void releaseFit()
{
    std::free(s_fit.block);
    std::free(s_fit.rowPtr);
    std::free(s_fit.b);
    std::free(s_fit.x0);
    std::free(s_fit.ans);
    s_fit = FitSystem{};
}

bool ensureFit(int rows, int cols)
{
    if (s_fit.block == nullptr || s_fit.rows != rows || s_fit.cols != cols) {
        releaseFit();
        const int r = std::max(rows, 1), c = std::max(cols, 1);
        s_fit.block = zeroed<float>(static_cast<long>(r) * c);
        s_fit.rowPtr = zeroed<float*>(r);
        s_fit.b = zeroed<float>(r);
        s_fit.x0 = zeroed<float>(c);
        s_fit.ans = zeroed<double>(c);
        if (!s_fit.block || !s_fit.rowPtr || !s_fit.b || !s_fit.x0 || !s_fit.ans) {
            releaseFit();
            return false;
        }
        for (int k = 0; k < rows; k++) s_fit.rowPtr[k] = s_fit.block + static_cast<size_t>(k) * cols;
        s_fit.rows = rows;
        s_fit.cols = cols;
    } else {
        std::memset(s_fit.block, 0,
                    sizeof(float) * static_cast<size_t>(std::max(rows, 1)) * std::max(cols, 1));
        std::memset(s_fit.b, 0, sizeof(float) * std::max(rows, 1));
        std::memset(s_fit.x0, 0, sizeof(float) * std::max(cols, 1));
        std::memset(s_fit.ans, 0, sizeof(double) * std::max(cols, 1));
    }
    In_NdataDet = rows;
    In_N_Hypsometry = cols;
    Ain = s_fit.rowPtr;
    bin = s_fit.b;
    xinitial = s_fit.x0;
    answer = s_fit.ans;
    return true;
}

}  // namespace

void FreeDetritalWorkArrays(void)
{
    releaseCube(s_P);
    releaseCube(s_Q);
    releaseCube(s_H);
    releaseCube(s_Z);
    releaseFit();
    Ain = nullptr;
    bin = nullptr;
    xinitial = nullptr;
    answer = nullptr;
    Detrital_pdf_save = Detrital_pdfHe_save = Detrital_pdfZHe_save = nullptr;
}

// ---- Observed distributions ---------------------------------------------------------------

namespace {

// Window index of an age on a grid: truncated toward zero, then held to 0..200.
int clampedGridIndex(double value, float lower, float step)
{
    const double k = (value - lower) / step;
    if (!(k > 0.0)) return 0;  // also catches NaN
    if (k >= NGRID - 1) return NGRID - 1;
    return static_cast<int>(k);
}

// Adds a normal kernel per grain (grains first..first+n-1) to out on grid,
// then normalises the 201 values.
template <typename T>
void observedAgeDensity(float* out, const float* grid, float lower, float step, int first, int n,
                        const T* age, const T* err)
{
    std::fill(out, out + NGRID, 0.0f);
    if (step > 0.0f) {
        for (int g = first; g < first + n; g++) {
            const double a = age[g];
            const double s = err[g];
            if (!(s > 0.0)) continue;  // a zero error has no kernel
            const int lo = clampedGridIndex(a - 3.0 * s, lower, step);
            const int hi = clampedGridIndex(a + 3.0 * s, lower, step);
            for (int k = lo; k <= hi; k++) {
                const double z = (a - grid[k]) / s;
                out[k] += static_cast<float>(0.3989422804 / s * std::exp(-z * z / 2.0));
            }
        }
    }
    double sum = 0.0;
    for (int k = 0; k < NGRID; k++) sum += out[k];
    if (!(sum > 0.0)) return;
    for (int k = 0; k < NGRID; k++) out[k] = static_cast<float>(out[k] / sum);
}

}  // namespace

void get_AFTobs_PDF(int N, double* SingleAge, double* SingleAgeErr)
{
    if (SingleAge == nullptr || SingleAgeErr == nullptr) N = 0;
    observedAgeDensity(DetritalAFTHypObs, Detrital_pdfx, Detrital_AgeMin_Obs, Detrital_delta_age, 0,
                       std::max(N, 0), SingleAge, SingleAgeErr);
}

void get_AHeobs_PDF(int N, float* SingleAge, float* SingleAgeErr)
{
    if (SingleAge == nullptr || SingleAgeErr == nullptr) N = 0;
    observedAgeDensity(DetritalAHeHypObs, DetritalAHe_pdfx, DetritalAHe_AgeMin_Obs, DetritalAHe_delta_age, 0,
                       std::max(N, 0), SingleAge, SingleAgeErr);
}

void get_ZHeobs_PDF(int N1, int N, float* SingleAge, float* SingleAgeErr)
{
    if (SingleAge == nullptr || SingleAgeErr == nullptr) N = 0;
    observedAgeDensity(DetritalZHeHypObs, DetritalZHe_pdfx, DetritalZHe_AgeMin_Obs, DetritalZHe_delta_age,
                       std::max(N1, 0), std::max(N, 0), SingleAge, SingleAgeErr);
}

void get_Lenobs_PDF(int N, double* Len)
{
    std::fill(HistObs, HistObs + DETRITAL_NBINS, 0.0f);
    std::fill(DetritalLenHypObs, DetritalLenHypObs + NGRID - 1, 0.0f);
    if (Len == nullptr || N <= 0) return;
    for (int i = 0; i < N; i++) {
        const double l = Len[i];
        // A length outside [0, 20) um has no bin; it counts in the nearest
        // one so that both distributions still sum to 1.
        int k = l > 0.0 ? static_cast<int>(std::min(std::floor(l), 19.0)) : 0;
        std::printf("Len %d %lf %d\n", i, l, k);
        HistObs[k] += 1.0f;
        for (int m = 10 * k; m < 10 * k + 10; m++) DetritalLenHypObs[m] += 0.1f;
    }
    for (int k = 0; k < DETRITAL_NBINS; k++) HistObs[k] /= static_cast<float>(N);
    for (int m = 0; m < NGRID; m++) DetritalLenHypObs[m] /= static_cast<float>(N);
}

// ---- Table search and displacement interpolation --------------------------------------------

void hunt(float* xx, int n, float x, int* jlo)
{
    if (n < 1) {
        *jlo = 0;
        return;
    }
    const bool ascnd = xx[n] > xx[1];
    int jhi;
    if (*jlo <= 0 || *jlo > n) {
        *jlo = 0;
        jhi = n + 1;
    } else {
        int inc = 1;
        if ((x >= xx[*jlo]) == ascnd) {
            if (*jlo == n) return;
            jhi = *jlo + 1;
            while ((x >= xx[jhi]) == ascnd) {
                *jlo = jhi;
                inc += inc;
                jhi = *jlo + inc;
                if (jhi > n) {
                    jhi = n + 1;
                    break;
                }
            }
        } else {
            if (*jlo == 1) {
                *jlo = 0;
                return;
            }
            jhi = (*jlo)--;
            while ((x < xx[*jlo]) == ascnd) {
                jhi = *jlo;
                inc <<= 1;
                if (inc >= jhi) {
                    *jlo = 0;
                    break;
                }
                *jlo = jhi - inc;
            }
        }
    }
    while (jhi - *jlo != 1) {
        const int jm = (jhi + *jlo) >> 1;
        if ((x > xx[jm]) == ascnd)
            *jlo = jm;
        else
            jhi = jm;
    }
}

void InterpolateCDF_to_PDF(int CDF, int nx, float* Top, float MeanTop, float* Bottom, float MeanBottom,
                           float* Length, float* ILength, float* IPDF)
{
    if (nx < 2 || nx > NGRID) return;
    float S = MeanTop + MeanBottom;
    if (!(S > 0.0f)) {
        // No weight on either side: split evenly rather than divide by zero.
        MeanTop = MeanBottom = 1.0f;
        S = 2.0f;
    }
    MeanTop /= S;
    MeanBottom /= S;
    const float dl = Length[1] - Length[0];

    float Td[NGRID], Bd[NGRID], NewL[NGRID];
    int ind[NGRID];
    if (CDF == 0) {
        for (int i = 0; i < nx; i++) {
            Td[i] = Top[i];
            Bd[i] = Bottom[i];
        }
        for (int i = 1; i < nx; i++) {
            Top[i] += Top[i - 1];
            Bottom[i] += Bottom[i - 1];
        }
        const float tTop = Top[nx - 1] > 0.0f ? Top[nx - 1] : 1.0f;
        const float tBottom = Bottom[nx - 1] > 0.0f ? Bottom[nx - 1] : 1.0f;
        for (int i = 0; i < nx; i++) {
            Top[i] /= tTop;
            Bottom[i] /= tBottom;
        }
    } else {
        const float step = dl != 0.0f ? dl : 1.0f;
        for (int i = 0; i < nx - 1; i++) {
            Td[i] = (Top[i + 1] - Top[i]) / step;
            Bd[i] = (Bottom[i + 1] - Bottom[i]) / step;
        }
        Td[nx - 1] = Bd[nx - 1] = 0.0f;
    }

    int k = 0;
    for (int i = 0; i < nx; i++) {
        float best = 2.0f;
        int jbest = k;
        for (int j = k; j < nx; j++) {
            const float d = std::fabs(Top[j] - Bottom[i]);
            if (d <= best) {
                best = d;
                jbest = j;
            }
        }
        ind[i] = jbest;
        k = std::max(jbest - 1, 0);
        NewL[i] = Length[ind[i]] * MeanTop + Length[i] * MeanBottom;
    }
    for (int i = 0; i < nx; i++) {
        float v = Td[ind[i]] * Bd[i];
        if (v > 0.0f) v /= Bd[i] * MeanTop + Td[ind[i]] * MeanBottom;
        IPDF[i] = v;
        ILength[i] = NewL[i];
        if (CDF == 0) {
            Top[i] = Td[i];
            Bottom[i] = Bd[i];
        }
    }
}

// ---- The forward model ----------------------------------------------------------------------

namespace {

constexpr int LAST = NGRID - 1;  // last grid index (200)

// One (U-Th-Sm)/He mineral of the detrital sample: its grains, grid, the
// driver's predictions and the distributions the model builds for it.
struct DetritalHeKind {
    const char* name;    // "AHe" / "ZHe" (log tags)
    int first, count;    // grains first..first+count-1 of DetritalHeAge / DetritalHeR
    int classes;         // grain-size classes
    const double* prop;  // observed class shares
    float* pdfx;
    float** pdfR;
    float* pdf;
    float* pdfA;
    double* hypPDF;  // one point's mixture over classes
    float* hypSum;
    float* hypSumA;
    float** elev;
    double** hypsoAge;  // [class][point]
    int depth;          // index of the last stored point
    const float* predDepth;
    double (*predAge)[DETRITAL_MAXCLASSES];
    double (*predRadius)[DETRITAL_MAXCLASSES];
    float* interp;
    float* interpx;
    float* interpSum;
    WorkCube* cube;
    long seed;  // JSEED before the mineral's generator calls
    void (*generate)(double, int, double, double, int, int);
    int rowOffset;  // first row of its block in the fit
};

DetritalHeKind apatite()
{
    return DetritalHeKind{"AHe",
                          0,
                          NDetritalAHe,
                          NDetritalAHeGrains,
                          DetritalPropAHeR,
                          DetritalAHe_pdfx,
                          DetritalAHe_pdfR,
                          DetritalAHe_pdf,
                          DetritalAHe_pdfA,
                          DetritalHypAHePDF,
                          DetritalHypAHePDFSum,
                          DetritalHypAHePDFSumA,
                          DetritalAHeElev,
                          HypsoAHeAge,
                          NDATAHe_depth,
                          DetritalHeAgePredDepth,
                          DetritalHeAgePredicted,
                          DetritalHeAgePredictedRadius,
                          DetritalAHe_pdfInterp,
                          DetritalAHe_pdfInterpx,
                          DetritalAHe_pdfInterpSum,
                          &s_H,
                          -28543251L,
                          Generate_DetritalAHe_data,
                          0};
}

DetritalHeKind zircon()
{
    return DetritalHeKind{"ZHe",
                          NDetritalAHe,
                          NDetritalZHe,
                          NDetritalZHeGrains,
                          DetritalPropZHeR,
                          DetritalZHe_pdfx,
                          DetritalZHe_pdfR,
                          DetritalZHe_pdf,
                          DetritalZHe_pdfA,
                          DetritalHypZHePDF,
                          DetritalHypZHePDFSum,
                          DetritalHypZHePDFSumA,
                          DetritalZHeElev,
                          HypsoZHeAge,
                          NDATAZHe_depth,
                          DetritalZHeAgePredDepth,
                          DetritalZHeAgePredicted,
                          DetritalZHeAgePredictedRadius,
                          DetritalZHe_pdfInterp,
                          DetritalZHe_pdfInterpx,
                          DetritalZHe_pdfInterpSum,
                          &s_Z,
                          -28543251L,
                          Generate_DetritalZHe_data,
                          0};
}

// Rows of the fit's blocks, in the order AFT, lengths, AHe, ZHe.
struct FitLayout {
    int aft = -1, len = -1, ahe = -1, zhe = -1, rows = 0;
};

FitLayout fitLayout()
{
    FitLayout f;
    if (NDetritalAFT > 0) {
        f.aft = f.rows;
        f.rows += NGRID;
    }
    if (NDetritalLength > 0) {
        f.len = f.rows;
        f.rows += DETRITAL_NBINS;
    }
    if (NDetritalAHe > 0) {
        f.ahe = f.rows;
        f.rows += NGRID;
    }
    if (NDetritalZHe > 0) {
        f.zhe = f.rows;
        f.rows += NGRID;
    }
    return f;
}

// Ascending AFT table of group 0 (elevation, age), kept for the synthetic draws.
float s_aftZ[DETRITAL_MAXPOINTS + 2], s_aftA[DETRITAL_MAXPOINTS + 2];

bool missing(const void* p, const char* what)
{
    if (p != nullptr) return false;
    std::printf("SampleDetrital: %s is not allocated; detrital likelihood not computed\n", what);
    return true;
}

// Everything an evaluation reads or writes must exist and be within capacity.
bool stateReady(int N)
{
    if (!countsWithinCapacity("SampleDetrital")) return false;
    if (N > DETRITAL_MAXPOINTS) {
        std::printf("SampleDetrital: %d stored profile points, more than %d\n", N, DETRITAL_MAXPOINTS);
        return false;
    }
    if (missing(HypsoElev, "HypsoElev") || missing(HypsoPPo, "HypsoPPo") ||
        missing(HypsoPPoInitial, "HypsoPPoInitial"))
        return false;
    if (NDetritalAFT > 0 &&
        (missing(DetritalAge, "DetritalAge") || missing(HypsoFTAge, "HypsoFTAge") ||
         missing(Detrital_pdf[0], "Detrital_pdf") || missing(DetritalAFTElev, "DetritalAFTElev") ||
         missing(StoreGrains, "StoreGrains")))
        return false;
    if (NDetritalLength > 0 &&
        (missing(DetritalLength, "DetritalLength") || missing(StoreLengths, "StoreLengths") ||
         missing(DetritalLenElev, "DetritalLenElev")))
        return false;
    if (NDetritalAHe + NDetritalZHe > 0 &&
        (missing(DetritalHeAge, "DetritalHeAge") || missing(DetritalHeR, "DetritalHeR")))
        return false;
    const DetritalHeKind he[2] = {apatite(), zircon()};
    for (const DetritalHeKind& m : he) {
        if (m.count <= 0) continue;
        if (m.classes < 1) {
            std::printf("SampleDetrital: %s grains without grain-size classes\n", m.name);
            return false;
        }
        if (missing(m.pdfR, "the per-class He distributions") || missing(m.elev, "the He tables") ||
            missing(m.hypsoAge, "the He ages at the hypsometric points"))
            return false;
    }
    // Arrays sized by this unit must still match the counts they were sized for.
    const bool stateMismatch =
        s_stateHypso > 0 && (s_stateHypso != NHypsometry || s_stateGroups != NDetritalComp + 1 ||
                             s_stateAHeRows < NDetritalAHeGrains || s_stateZHeRows < NDetritalZHeGrains);
    const bool runMismatch =
        s_runElevRows > 0 && (s_runElevRows != NHypsometry + 1 || s_runGroups != NDetritalComp + 1 ||
                              s_runAHeRows < NDetritalAHeGrains || s_runZHeRows < NDetritalZHeGrains);
    if (stateMismatch || runMismatch) {
        std::printf("SampleDetrital: the detrital arrays were sized for other counts; allocate them again\n");
        return false;
    }
    if (NDATAHe_depth >= DETRITAL_MAXPOINTS || NDATAZHe_depth >= DETRITAL_MAXPOINTS) {
        std::printf("SampleDetrital: more than %d stored He profile points\n", DETRITAL_MAXPOINTS);
        return false;
    }
    return true;
}

int clampGroup(int kc)
{
    return std::min(std::max(kc, 0), NDetritalCompR);
}

// ---- Step 7: AFT ages at the hypsometric points ----------------------------------

void predictAFTAges(int N)
{
    const int synthetic = DetritalSyntheticMode();
    for (int kc = 0; kc <= NDetritalCompR; kc++) {
        float z[DETRITAL_MAXPOINTS + 2] = {}, a[DETRITAL_MAXPOINTS + 2] = {};
        if (synthetic && streamD) std::fprintf(streamD, "Hyp  kc = %d %d\n", kc, NDetritalCompR);
        for (int i = 1; i <= N; i++) {
            z[i] = DetritalAFTPredDepth[N - i];
            a[i] = THIS_IS_EXPECTED == 2 ? DetritalFTage1[N - i][kc] : DetritalFTage[N - i][kc];
            if (synthetic && streamD)
                std::fprintf(streamD, "Hyp AFT %d\t %d \t%d \t%f\t%f\n", i, kc, N - i, z[i], a[i]);
        }
        // The lowest elevation is lowered by 0.1 % so that a hypsometric
        // elevation equal to it falls inside the table.
        z[1] = 0.999f * z[1];
        z[0] = z[1];
        a[0] = a[1];
        for (int i = 0; i < NHypsometry; i++) {
            const double E = HypsoElev[i];
            int jlo = 0;
            hunt(z, N, static_cast<float>(E), &jlo);
            if (jlo == 0) std::printf("jlo = 0 %d %lf %lf %lf\n", i, E, z[jlo], z[jlo + 1]);
            double age;
            if (jlo <= 0) {
                age = a[1];  // below the table: the lowest sample's age
            } else if (jlo >= N) {
                age = a[N];  // above the table: the highest sample's age
            } else {
                age = a[jlo] + (static_cast<double>(a[jlo + 1]) - a[jlo]) * (E - z[jlo]) /
                                   (static_cast<double>(z[jlo + 1]) - z[jlo]);
            }
            HypsoFTAge[i][kc] = age;
            if (synthetic && streamD)
                std::fprintf(streamD, "Hyp AFT Inter3 %d \t %lf\t%lf\t%d\t %f\t%f\n", i, E, age, jlo, z[jlo],
                             z[std::min(jlo + 1, N + 1)]);
        }
        if (kc == 0) {
            std::copy(z, z + DETRITAL_MAXPOINTS + 2, s_aftZ);
            std::copy(a, a + DETRITAL_MAXPOINTS + 2, s_aftA);
        }
    }
}

// ---- Step 8: He ages at the hypsometric points (natural spline in elevation) --------

void predictHeAges(const DetritalHeKind& m)
{
    const int synthetic = DetritalSyntheticMode();
    const int M = m.depth + 1;
    const bool apatiteKind = m.first == 0;
    if (synthetic && streamD) {
        for (int n = 0; n <= m.depth; n++)
            for (int r = 0; r < m.classes; r++)
                std::fprintf(streamD, "%s \t%d\t%d\t%f\t%f\t%f\n", m.name, n, r, m.predDepth[n],
                             m.predAge[n][r], m.predRadius[n][r]);
    }
    for (int r = 0; r < m.classes; r++) {
        double z[DETRITAL_MAXPOINTS + 1] = {}, a[DETRITAL_MAXPOINTS + 1] = {},
                                      y2[DETRITAL_MAXPOINTS + 1] = {};
        if (synthetic && streamD && apatiteKind)
            std::fprintf(streamD, "THIS_IS_EXPECTED %d NDATAHe_depth = %d\n", THIS_IS_EXPECTED, m.depth);
        for (int i = 1; i <= M; i++) {
            z[i] = m.predDepth[M - i];
            a[i] = m.predAge[M - i][r];
            // The spline needs distinct elevations: the lower of two equal
            // ones is moved down by a pseudo-random whole number of metres
            // (at least one, so that they do differ).
            if (i >= 2 && std::fabs(z[i] - z[i - 1]) < 1e-5) z[i - 1] -= 1 + std::rand() % 32767;
            if (synthetic && streamD)
                std::fprintf(streamD, "%s %d\t%lf\t%lf\t%d \t%d \t%d\n", apatiteKind ? "He Pred" : "ZHe Pred",
                             i, z[i], a[i], i, M - i, r);
        }
        spline(z, a, M, 1e30, 1e30, y2);
        for (int i = 0; i < NHypsometry; i++) {
            double v = 0.0;
            splint(z, a, y2, M, HypsoElev[i], &v);
            m.hypsoAge[r][i] = std::fabs(v);
            if (synthetic && streamD)
                std::fprintf(streamD, "He Inter3 %d \t %lf\t%lf\n", i, HypsoElev[i], m.hypsoAge[r][i]);
        }
    }
}

// ---- Step 10: predicted distributions ------------------------------------------------

void aftDistributions(const FitLayout& f, int fit)
{
    // The fission-track generator starts from this seed at every evaluation,
    // so that one history always gets the same distributions.
    JSEED = -9876543L;
    std::fill(DetritalHypPDFSum, DetritalHypPDFSum + NGRID, 0.0f);
    float*** P = s_P.p;
    for (int i = 0; i < NHypsometry; i++) {
        std::fill(DetritalHypPDF, DetritalHypPDF + NGRID, 0.0);
        for (int kc = 0; kc <= NDetritalCompR; kc++) {
            Generate_Detrital_data(HypsoFTAge[i][kc], i, HypsoElev[i], HypsoPPo[i], 0, kc, i);
            double sum = 0.0;
            for (int j = 0; j <= LAST; j++) sum += P[i][j][kc];
            if (!(sum > 0.0)) sum = 1.0;
            for (int j = 0; j <= LAST; j++) {
                P[i][j][kc] = static_cast<float>(P[i][j][kc] / sum);
                Detrital_pdf[j][kc] += static_cast<float>(P[i][j][kc] * HypsoPPo[i]);
            }
        }
        for (int j = 0; j <= LAST; j++)
            for (int kc = 0; kc <= NDetritalCompR; kc++)
                DetritalHypPDF[j] += P[i][j][kc] * DetritalPropAFTA[kc];
        NormaliseDetrital(DetritalHypPDF, 0, LAST);
        for (int j = 0; j <= LAST; j++) {
            DetritalAFTElev[i][j] = static_cast<float>(DetritalHypPDF[j]);
            DetritalHypPDFSum[j] += static_cast<float>(DetritalHypPDF[j] * HypsoPPo[i]);
        }
        if (fit) {
            for (int j = 0; j <= LAST; j++) Ain[f.aft + j][i] = static_cast<float>(DetritalHypPDF[j]);
            if (i == 0)
                for (int j = 0; j <= LAST; j++) bin[f.aft + j] = DetritalAFTHypObs[j];
        }
    }
    NormaliseDetrital(DetritalHypPDFSum, 0, LAST);
}

// Profile points bracketing elevation E in the descending length table
// z[1..N]: k (higher) and k + 1 (lower), and the weight w2 of the lower one.
void bracketLengths(const float* z, int N, double E, int* k, float* w2)
{
    if (N < 2) {
        *k = 0;
        *w2 = 0.0f;
        return;
    }
    int jlo = 0;
    hunt(const_cast<float*>(z), N, static_cast<float>(E), &jlo);
    // Outside the table the nearest pair of points is used (held to their
    // ends by the weight), never a slot past the stored points.
    jlo = std::min(std::max(jlo - 1, 0), N - 2);
    *k = jlo;
    const float span = z[jlo + 2] - z[jlo + 1];
    float w = span != 0.0f ? static_cast<float>((E - z[jlo + 1]) / span) : 0.0f;
    *w2 = std::min(std::max(w, 0.0f), 1.0f);
}

void lengthDistributions(const FitLayout& f, int fit, int N)
{
    float*** Q = s_Q.p;
    std::fill(DetritalHypLenPDFSum + 1, DetritalHypLenPDFSum + NGRID, 0.0f);
    for (int kc = 0; kc <= NDetritalCompR; kc++) {
        double* sum = StoreLengths[N][kc];
        double* cum = StoreLengths[N + 1][kc];
        std::fill(sum, sum + NGRID, 0.0);
        std::fill(cum, cum + NGRID, 0.0);
        for (int j = 1; j <= LAST; j++)
            for (int n = 0; n < N; n++) sum[j] += StoreLengths[n][kc][j];
        NormaliseDetrital(sum, 1, LAST);
        for (int j = 1; j <= LAST; j++) cum[j] = cum[j - 1] + sum[j];
    }
    float z[DETRITAL_MAXPOINTS + 2] = {};
    for (int i = 1; i <= N; i++) z[i] = DetritalAFTPredDepth[i - 1];
    z[0] = z[1];
    z[N] = 0.999f * z[N];

    for (int i = 0; i < NHypsometry; i++) {
        const double E = HypsoElev[i];
        std::fill(HistPred, HistPred + DETRITAL_NBINS, 0.0f);
        int k;
        float w2;
        bracketLengths(z, N, E, &k, &w2);
        const float w1 = 1.0f - w2;
        const int kLower = N >= 2 ? k + 1 : k;
        for (int kc = 0; kc <= NDetritalCompR; kc++) {
            for (int j = 0; j <= LAST; j++) {
                DetritalHypLenLPDF[j] = static_cast<float>(StoreLengths[k][kc][j]);
                DetritalHypLenUPDF[j] = static_cast<float>(StoreLengths[kLower][kc][j]);
            }
            NormaliseDetrital(DetritalHypLenLPDF, 0, LAST);
            NormaliseDetrital(DetritalHypLenUPDF, 0, LAST);
            // The interpolation fills entries 0..199 only: entry 200 must not
            // carry the previous point's value into this one.
            DetritalHypLenPDF[LAST] = 0.0f;
            InterpolateCDF_to_PDF(0, LAST, DetritalHypLenLPDF, w1, DetritalHypLenUPDF, w2, DetritalHypLen_x,
                                  DetritalHypLenInterp_x, DetritalHypLenPDF);
            NormaliseDetrital(DetritalHypLenPDF, 0, LAST);
            for (int j = 0; j <= LAST; j++) Q[i][j][kc] = DetritalHypLenPDF[j];
        }
        for (int j = 1; j <= LAST; j++) {
            double mix = 0.0;
            for (int kc = 0; kc <= NDetritalCompR; kc++) {
                mix += Q[i][j][kc] * DetritalPropAFTL[kc];
                Q[NHypsometry][j][kc] += static_cast<float>(Q[i][j][kc] * HypsoPPo[i]);
            }
            DetritalHypLenPDF[j] = static_cast<float>(mix);
        }
        NormaliseDetrital(DetritalHypLenPDF, 1, LAST);
        for (int j = 1; j <= LAST; j++) {
            DetritalLenElev[i][j] = DetritalHypLenPDF[j];
            HistPred[(j - 1) / 10] += DetritalHypLenPDF[j];
            DetritalHypLenPDFSum[j] += static_cast<float>(DetritalHypLenPDF[j] * HypsoPPo[i]);
        }
        NormaliseDetrital(HistPred, 0, DETRITAL_NBINS - 1);
        if (fit) {
            for (int b = 0; b < DETRITAL_NBINS; b++) Ain[f.len + b][i] = HistPred[b];
            if (i == 0)
                for (int b = 0; b < DETRITAL_NBINS; b++) bin[f.len + b] = HistObs[b];
        }
    }
    for (int kc = 0; kc <= NDetritalCompR; kc++) {
        double sum = 0.0;
        for (int j = 1; j <= LAST; j++) sum += Q[NHypsometry][j][kc];
        if (!(sum > 0.0)) sum = 1.0;
        for (int j = 1; j <= LAST; j++)
            Q[NHypsometry][j][kc] = static_cast<float>(Q[NHypsometry][j][kc] / sum);
    }
    NormaliseDetrital(DetritalHypLenPDFSum, 1, LAST);
}

void writePointLogRows(const DetritalHeKind& m)
{
    if (streamPDF == nullptr) return;
    for (int j = 0; j <= LAST; j++) {
        std::fprintf(streamPDF, "%lf\t%lf\t", m.pdfx[j], m.hypPDF[j]);
        for (int r = 0; r < m.classes; r++) std::fprintf(streamPDF, "%lf\t", m.pdfR[r][j]);
        std::fprintf(streamPDF, "\n");
    }
}

void heDistributions(const DetritalHeKind& m, int fit)
{
    JSEED = m.seed;
    std::fill(m.hypSum, m.hypSum + NGRID, 0.0f);
    float*** H = m.cube->p;
    for (int i = 0; i < NHypsometry; i++) {
        for (int r = 0; r < m.classes; r++) {
            if (r == 0) std::fill(m.hypPDF, m.hypPDF + NGRID, 0.0);
            m.generate(m.hypsoAge[r][i], i, HypsoElev[i], HypsoPPo[i], 0, r);
            double sum = 0.0;
            for (int j = 0; j <= LAST; j++) sum += H[i][j][r];
            if (!(sum > 0.0)) sum = 1.0;
            for (int j = 0; j <= LAST; j++) {
                H[i][j][r] = static_cast<float>(H[i][j][r] / sum);
                m.hypPDF[j] += H[i][j][r] * m.prop[r];
                m.pdfR[r][j] += static_cast<float>(H[i][j][r] * HypsoPPo[i]);
            }
        }
        NormaliseDetrital(m.hypPDF, 0, LAST);
        for (int j = 0; j <= LAST; j++) {
            m.elev[i][j] = static_cast<float>(m.hypPDF[j]);
            m.hypSum[j] += static_cast<float>(m.hypPDF[j] * HypsoPPo[i]);
        }
        if (fit) {
            for (int j = 0; j <= LAST; j++) Ain[m.rowOffset + j][i] = static_cast<float>(m.hypPDF[j]);
            if (i == 0) {
                const float* obs = m.first == 0 ? DetritalAHeHypObs : DetritalZHeHypObs;
                for (int j = 0; j <= LAST; j++) bin[m.rowOffset + j] = obs[j];
            }
            if (Kiteration == -13) writePointLogRows(m);
        }
    }
    NormaliseDetrital(m.hypSum, 0, LAST);
    for (int r = 0; r < m.classes; r++) NormaliseDetrital(m.pdfR[r], 0, LAST);
}

// ---- Step 11: catchment mixtures ----------------------------------------------------------

void mixAFTGroups(float* out)
{
    for (int kc = 0; kc <= NDetritalCompR; kc++) {
        double sum = 0.0;
        for (int j = 0; j <= LAST; j++) sum += Detrital_pdf[j][kc];
        if (!(sum > 0.0)) sum = 1.0;
        for (int j = 0; j <= LAST; j++) {
            Detrital_pdf[j][kc] = static_cast<float>(Detrital_pdf[j][kc] / sum);
            out[j] += static_cast<float>(Detrital_pdf[j][kc] * DetritalPropAFTA[kc]);
        }
    }
    NormaliseDetrital(out, 0, LAST);
}

void mixHeClasses(const DetritalHeKind& m, float* out)
{
    for (int j = 0; j <= LAST; j++) {
        double v = 0.0;
        for (int r = 0; r < m.classes; r++) v += m.pdfR[r][j] * m.prop[r];
        out[j] = static_cast<float>(v);
    }
    NormaliseDetrital(out, 0, LAST);
}

// ---- The detrital log-likelihood --------------------------------------------------------------

double aftTerm(float groupFloor)
{
    double term = 0.0;
    if (!(Detrital_delta_age > 0.0f)) return term;
    for (int i = 0; i < NDetritalAFT; i++) {
        const int kc = clampGroup(DetritalAgeComp != nullptr ? DetritalAgeComp[i] : 0);
        const double x = (DetritalAge[i] - Detrital_AgeMin_Obs) / Detrital_delta_age;
        // Truncation toward zero: up to one step below the grid still counts at 0.
        if (!(x > -1.0 && x < NGRID)) continue;
        const int j = static_cast<int>(x);
        if (!(Detrital_pdf[j][kc] > 0.0f)) Detrital_pdf[j][kc] = groupFloor;
        if (!(DetritalAFT_pdf[j] > 0.0f)) DetritalAFT_pdf[j] = 1e-7f;
        term += std::log(Detrital_pdf[j][kc]);
    }
    return term;
}

double lengthTerm(float* lenSum)
{
    double term = 0.0;
    float*** Q = s_Q.p;
    for (int i = 0; i < NDetritalLength; i++) {
        const double x = 10.0 * DetritalLength[i];
        const int j = x > 0.0 ? static_cast<int>(std::min(x, 199.0)) : 0;
        const int kc = clampGroup(DetritalLengthComp != nullptr ? DetritalLengthComp[i] : 0);
        if (!(lenSum[j] > 0.0f)) lenSum[j] = 1e-6f;
        double p = 0.5 * (static_cast<double>(Q[NHypsometry][j][kc]) + Q[NHypsometry][j + 1][kc]);
        if (!(p > 0.0)) p = 1e-6;
        term += std::log(p);
    }
    return term;
}

// The two He terms of one mineral: radius-interpolated (*interpolated) and
// class-mixed (*mixed). log: write the class walk's "HHE" lines to streamD.
void heTerms(const DetritalHeKind& m, bool log, double* interpolated, double* mixed)
{
    *interpolated = *mixed = 0.0;
    if (m.count <= 0) return;
    const double* R = m.predRadius[0];
    std::fill(m.interpSum, m.interpSum + NGRID, 0.0f);
    int r = -1;
    for (int g = 0; g < m.count; g++) {
        const int i = m.first + g;
        const float Rg = DetritalHeR[i];
        do {
            r++;
            if (log && streamD) std::fprintf(streamD, "HHE %d %d %f %f \n", g, r, Rg, R[r]);
        } while (Rg > R[r] && r < m.classes - 1);
        if (g > 0 && r > 0 && std::fabs(Rg - DetritalHeR[i - 1]) > 0.001f) {
            const double span = R[r] - R[r - 1];
            const float w2 = span > 0.0 ? static_cast<float>(1.0 - (R[r] - Rg) / span) : 1.0f;
            const float w1 = 1.0f - w2;
            std::fill(m.interp, m.interp + NGRID, 0.0f);
            std::fill(m.interpx, m.interpx + NGRID, 0.0f);
            InterpolateCDF_to_PDF(0, LAST, m.pdfR[r - 1], w1, m.pdfR[r], w2, m.pdfx, m.interpx, m.interp);
            for (int k = 0; k <= LAST; k++) m.interpSum[k] += m.interp[k];
            NormaliseDetrital(m.interp, 0, LAST);
        }
        if (m.classes == 1 || g == 0) {
            for (int k = 0; k <= LAST; k++) {
                m.interpx[k] = m.pdfx[k];
                m.interp[k] = m.pdfR[0][k];
                m.interpSum[k] += m.interp[k];
            }
        }
        r = r - 1;
    }
    NormaliseDetrital(m.interpSum, 0, LAST);

    for (int g = 0; g < m.count; g++) {
        const float age = DetritalHeAge[m.first + g];
        int k = LAST;
        for (int q = 0; q <= LAST; q++)
            if (age <= m.interpx[q]) {
                k = q;
                break;
            }
        if (k == 0) k = 1;
        double dA = 0.5 * (static_cast<double>(m.interpSum[k]) + m.interpSum[k - 1]);
        double dA1 = 0.5 * (static_cast<double>(m.pdf[k]) + m.pdf[k - 1]);
        if (!(dA > 0.0)) dA = 1e-10;
        if (!(dA1 > 0.0)) dA1 = 1e-10;
        *interpolated += std::log(dA);
        *mixed += std::log(dA1);
    }
}

// All terms; aftGroupFloor 1e-7 before the fit, 1e-4 after it.
double scoreGrains(float aftGroupFloor, float* lenSum, bool logWalk)
{
    const double aft = NDetritalAFT > 0 ? aftTerm(aftGroupFloor) : 0.0;
    const double len = NDetritalLength > 0 ? lengthTerm(lenSum) : 0.0;
    heTerms(apatite(), logWalk, &DetritalLikePAHe, &DetritalLikePAHeI);
    heTerms(zircon(), false, &DetritalLikePZHe, &DetritalLikePZHeI);
    DetritalLikeP = aft + len + DetritalLikePAHeI + DetritalLikePZHeI;
    return DetritalLikeP;
}

void writeElevationHeader(FILE* fp)
{
    std::fprintf(fp, "Elev(m)\t");
    for (int i = 0; i < NHypsometry; i++) std::fprintf(fp, "%f\t", HypsoElev[i]);
    std::fprintf(fp, "\n");
}

void writeElevationTable(FILE* fp, const float* x, float** table, int from)
{
    for (int j = from; j <= LAST; j++) {
        std::fprintf(fp, "%f\t", x != nullptr ? x[j] : 0.1f * j);
        for (int i = 0; i < NHypsometry; i++) std::fprintf(fp, "%f\t", table[i][j]);
        std::fprintf(fp, "\n");
    }
}

void writeResamplerTables(int Niteration)
{
    if (streamD == nullptr) return;
    if (Niteration < -1000000 && NDetritalAFT > 0) {
        std::fprintf(streamD, "AFTAgeElevDistributions %d", Niteration);
        writeElevationHeader(streamD);
        writeElevationTable(streamD, Detrital_pdfx, DetritalAFTElev, 0);
    }
    if (Niteration < -100000 && NDetritalLength > 0) {
        std::fprintf(streamD, "AFTLenElevDistributions %d", Niteration);
        writeElevationHeader(streamD);
        writeElevationTable(streamD, nullptr, DetritalLenElev, 0);
    }
}

void writeHypTables(int Niteration)
{
    if (streamPDF == nullptr || !(Niteration < -100000)) return;
    if (NDetritalAHe > 0) {
        std::fprintf(streamPDF, "AHeAgeElevDistributions %d", NHypsometry);
        writeElevationHeader(streamPDF);
        writeElevationTable(streamPDF, DetritalAHe_pdfx, DetritalAHeElev, 0);
    }
    if (NDetritalZHe > 0) {
        std::fprintf(streamPDF, "ZHeAgeElevDistributions %d", NHypsometry);
        writeElevationHeader(streamPDF);
        writeElevationTable(streamPDF, DetritalZHe_pdfx, DetritalZHeElev, 0);
    }
}

// ---- Step 15: the catchment-weight fit -------------------------------------------------------

void normaliseColumnBlock(int column, int row, int rows)
{
    double sum = 0.0;
    for (int k = row; k < row + rows; k++) sum += Ain[k][column];
    if (!(sum > 0.0)) return;
    for (int k = row; k < row + rows; k++) Ain[k][column] = static_cast<float>(Ain[k][column] / sum);
}

// Fitted weights normalised to sum 1. A solution without weight (a river
// that no elevation's distribution explains) would leave every catchment distribution empty and, in
// mode 2, stay empty for the rest of the run: it falls back to the start
// weights, or to equal weights when those carry nothing either.
void normaliseFittedWeights(int n)
{
    double s = 0.0;
    for (int i = 0; i < n; i++) s += answer[i];
    if (!(s > 0.0)) {
        for (int i = 0; i < n; i++) answer[i] = std::max(0.0f, xinitial[i]);
        for (int i = 0; i < n; i++) s += answer[i];
        if (!(s > 0.0)) {
            for (int i = 0; i < n; i++) answer[i] = 1.0;
            s = n;
        }
    }
    for (int i = 0; i < n; i++) answer[i] /= s;
}

void refitAFT()
{
    float*** P = s_P.p;
    std::fill(DetritalHypPDFSumA, DetritalHypPDFSumA + NGRID, 0.0f);
    for (int i = 0; i < NHypsometry; i++) {
        for (int j = 0; j <= LAST; j++) {
            double mix = 0.0;
            for (int kc = 0; kc <= NDetritalCompR; kc++) {
                Detrital_pdf[j][kc] += static_cast<float>(P[i][j][kc] * answer[i]);
                mix += P[i][j][kc] * DetritalPropAFTA[kc];
            }
            DetritalHypPDF[j] = mix;
        }
        NormaliseDetrital(DetritalHypPDF, 0, LAST);
        for (int j = 0; j <= LAST; j++)
            DetritalHypPDFSumA[j] += static_cast<float>(DetritalHypPDF[j] * answer[i]);
    }
    NormaliseDetrital(DetritalHypPDFSumA, 0, LAST);
    mixAFTGroups(DetritalAFT_pdfA);
}

void refitLengths()
{
    float*** Q = s_Q.p;
    std::fill(DetritalHypLenPDFSumA + 1, DetritalHypLenPDFSumA + NGRID, 0.0f);
    for (int j = 1; j <= LAST; j++)
        for (int kc = 0; kc <= NDetritalCompR; kc++) Q[NHypsometry][j][kc] = 0.0f;
    for (int i = 0; i < NHypsometry; i++) {
        for (int j = 1; j <= LAST; j++) {
            double mix = 0.0;
            for (int kc = 0; kc <= NDetritalCompR; kc++) {
                mix += Q[i][j][kc] * DetritalPropAFTL[kc];
                Q[NHypsometry][j][kc] += static_cast<float>(Q[i][j][kc] * answer[i]);
            }
            DetritalHypLenPDF[j] = static_cast<float>(mix);
        }
        NormaliseDetrital(DetritalHypLenPDF, 1, LAST);
        for (int j = 1; j <= LAST; j++)
            DetritalHypLenPDFSumA[j] += static_cast<float>(DetritalHypLenPDF[j] * answer[i]);
    }
    NormaliseDetrital(DetritalHypLenPDFSumA, 1, LAST);
}

void refitHe(const DetritalHeKind& m)
{
    float*** H = m.cube->p;
    std::fill(m.hypSumA, m.hypSumA + NGRID, 0.0f);
    for (int i = 0; i < NHypsometry; i++) {
        std::fill(m.hypPDF, m.hypPDF + NGRID, 0.0);
        for (int r = 0; r < m.classes; r++)
            for (int j = 0; j <= LAST; j++) {
                m.hypPDF[j] += H[i][j][r] * m.prop[r];
                m.pdfR[r][j] += static_cast<float>(H[i][j][r] * answer[i]);
            }
        NormaliseDetrital(m.hypPDF, 0, LAST);
        for (int j = 0; j <= LAST; j++) m.hypSumA[j] += static_cast<float>(m.hypPDF[j] * answer[i]);
    }
    NormaliseDetrital(m.hypSumA, 0, LAST);
    for (int r = 0; r < m.classes; r++) NormaliseDetrital(m.pdfR[r], 0, LAST);
    mixHeClasses(m, m.pdfA);
}

void clearCatchment(float* a)
{
    std::fill(a, a + NGRID, 0.0f);
}

void clearHeCatchment(const DetritalHeKind& m, float* mixed)
{
    for (int r = 0; r < m.classes; r++) clearCatchment(m.pdfR[r]);
    clearCatchment(mixed);
}

double fitCatchmentWeights(const FitLayout& f)
{
    const DetritalHeKind ahe = apatite(), zhe = zircon();
    for (int i = 0; i < NHypsometry; i++) {
        xinitial[i] = static_cast<float>(DoHyp == 2 ? DetritalWProb[i] : HypsoPPoInitial[i]);
        if (f.aft >= 0) normaliseColumnBlock(i, f.aft, NGRID);
        if (f.len >= 0) normaliseColumnBlock(i, f.len, DETRITAL_NBINS);
        if (f.ahe >= 0) normaliseColumnBlock(i, f.ahe, NGRID);
        if (f.zhe >= 0) normaliseColumnBlock(i, f.zhe, NGRID);
    }
    int n = 0, its = 0;
    double mI = 0.0, mF = 0.0;
    kmain(&n, answer, &mI, &mF, &its);
    n = std::min(std::max(n, 0), NHypsometry);
    normaliseFittedWeights(n);
    for (int i = 0; i < n; i++) DetritalWProb[i] = answer[i];

    if (NDetritalAFT > 0) {
        for (int j = 0; j <= LAST; j++)
            for (int kc = 0; kc <= NDetritalCompR; kc++) Detrital_pdf[j][kc] = 0.0f;
        clearCatchment(DetritalAFT_pdfA);
    }
    if (NDetritalAHe > 0) clearHeCatchment(ahe, DetritalAHe_pdfA);
    if (NDetritalZHe > 0) clearHeCatchment(zhe, DetritalZHe_pdfA);
    DetritalSampled = DetritalAHeSampled = DetritalZHeSampled = 0;

    if (NDetritalAFT > 0) refitAFT();
    if (NDetritalLength > 0) refitLengths();
    if (NDetritalAHe > 0) refitHe(ahe);
    if (NDetritalZHe > 0) refitHe(zhe);

    for (int j = 0; j <= LAST; j++) {
        DetritalAFT_pdf[j] = DetritalAFT_pdfA[j];
        DetritalAHe_pdf[j] = DetritalAHe_pdfA[j];
        DetritalZHe_pdf[j] = DetritalZHe_pdfA[j];
        DetritalHypLenPDFSum[j] = DetritalHypLenPDFSumA[j];
    }
    return scoreGrains(1e-4f, DetritalHypLenPDFSumA, false);
}

bool allocateCallArrays(const FitLayout& f)
{
    const int groups = NDetritalComp + 1;
    const DetritalHeKind ahe = apatite(), zhe = zircon();
    bool ok = ensureFit(f.rows, NHypsometry);
    ok = ok && ensureCube(s_P, NHypsometry, NGRID, groups);
    ok = ok && ensureCube(s_Q, NHypsometry + 1, NGRID, groups);
    ok = ok && ensureCube(s_H, NHypsometry, NGRID, ahe.classes + 1);
    ok = ok && ensureCube(s_Z, NHypsometry, NGRID, zhe.classes + 1);
    if (!ok) {
        std::printf(" Out of memory : detrital work arrays\n");
        return false;
    }
    Detrital_pdf_save = s_P.p;
    Detrital_pdfHe_save = s_H.p;
    Detrital_pdfZHe_save = s_Z.p;
    return true;
}

void clearElevationTables()
{
    for (int i = 0; i < NHypsometry; i++) {
        if (NDetritalAFT > 0) clearCatchment(DetritalAFTElev[i]);
        if (NDetritalAHe > 0) clearCatchment(apatite().elev[i]);
        if (NDetritalZHe > 0) clearCatchment(zircon().elev[i]);
    }
    if (NDetritalLength > 0)
        for (int i = 0; i <= NHypsometry; i++) clearCatchment(DetritalLenElev[i]);
}

}  // namespace

double SampleDetrital(int ndata_upper, int Niteration)
{
    const int synthetic = DetritalSyntheticMode();
    if (!stateReady(NDATAAFT_depth + 1)) return 0.0;

    // Step 1.
    if (synthetic) DetritalSyntheticBegin(ndata_upper);
    Kiteration = Niteration;
    NDetritalCompR = NDetritalComp > 0 ? NDetritalComp - 1 : 0;
    // Step 2.
    streamD = OpenDetritalFile("DetritalResampler.txt", "a+");
    streamPDF = OpenDetritalFile("DetritalHypPDF.txt", "a+");
    // Steps 3 and 4.
    const FitLayout layout = fitLayout();
    const int fit = DoHyp != 0;
    if (!allocateCallArrays(layout)) {
        if (streamD) std::fclose(streamD);
        if (streamPDF) std::fclose(streamPDF);
        streamD = streamPDF = nullptr;
        return 0.0;
    }
    for (int i = 0; i < NHypsometry; i++) {
        const float w = static_cast<float>(DoHyp == 2 ? DetritalWProb[i] : HypsoPPoInitial[i]);
        xinitial[i] = w;
        HypsoPPo[i] = w;
        DetritalWElev[i] = HypsoElev[i];
    }
    clearElevationTables();
    for (int j = 0; j <= LAST; j++) DetritalHypLen_x[j] = 0.1f * j;
    // Step 6.
    NDATAAFT_depth++;
    const int N = NDATAAFT_depth;
    DetritalHeKind ahe = apatite(), zhe = zircon();
    ahe.rowOffset = layout.ahe;
    zhe.rowOffset = layout.zhe;

    // Steps 7 and 8.
    if (NDetritalAFT > 0 && N >= 1) {
        predictAFTAges(N);
        if (synthetic) DetritalSyntheticDrawAFT(s_aftZ, s_aftA, N);
    }
    if (NDATAHe_depth > 1 && NDetritalAHe > 0) {
        predictHeAges(ahe);
        if (synthetic) DetritalSyntheticDrawHe(0);
    }
    if (NDATAZHe_depth > 1 && NDetritalZHe > 0) {
        predictHeAges(zhe);
        if (synthetic) DetritalSyntheticDrawHe(1);
    }
    // Step 9.
    if (NDetritalAFT > 0) {
        for (int j = 0; j <= LAST; j++)
            for (int kc = 0; kc <= NDetritalCompR; kc++) Detrital_pdf[j][kc] = 0.0f;
        clearCatchment(DetritalAFT_pdf);
    }
    if (NDetritalAHe > 0) clearHeCatchment(ahe, DetritalAHe_pdf);
    if (NDetritalZHe > 0) clearHeCatchment(zhe, DetritalZHe_pdf);
    DetritalSampled = DetritalAHeSampled = DetritalZHeSampled = 0;
    // Step 10.
    if (NDetritalAFT > 0) aftDistributions(layout, fit);
    if (NDetritalLength > 0 && N >= 1) lengthDistributions(layout, fit, N);
    if (NDetritalAHe > 0) heDistributions(ahe, fit);
    if (NDetritalZHe > 0) heDistributions(zhe, fit);
    // Step 11.
    if (NDetritalAFT > 0) mixAFTGroups(DetritalAFT_pdf);
    if (NDetritalAHe > 0) mixHeClasses(ahe, DetritalAHe_pdf);
    if (NDetritalZHe > 0) mixHeClasses(zhe, DetritalZHe_pdf);
    // Step 12: in the synthetic-data mode DetritalLike keeps the previous value.
    if (!synthetic) {
        DetritalLike = scoreGrains(1e-7f, DetritalHypLenPDFSum, true);
        writeResamplerTables(Niteration);
    }
    double result = DetritalLike;
    // Steps 13 and 14.
    if (synthetic) DetritalSyntheticWrite();
    if (streamD) std::fclose(streamD);
    streamD = nullptr;
    // Step 15.
    if (fit) {
        const double after = fitCatchmentWeights(layout);
        NoDetritalLL = DetritalLike;
        DetritalLike = after;
        result = after;
    }
    // Step 16.
    writeHypTables(Niteration);
    if (streamPDF) std::fclose(streamPDF);
    streamPDF = nullptr;
    // Step 17.
    if (THIS_IS_EXPECTED == 1) NDATAAFT_depth--;
    return result;
}
