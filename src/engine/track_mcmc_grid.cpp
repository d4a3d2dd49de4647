// The history density grid of the sampler: its sizes and memory, the
// accumulation of every kept history (get_averageTTP), and, at the end of a
// run, the cut of each set's time span and the per-column credible interval
// and mode written to "MCMC_tto_fix.txt".
#include "track_mcmc_summary.h"

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "input_limits.h"
#include "prior_file.h"
#include "track_mcmc_records.h"

int ntemp = 0;
int iav = 0;
int jav = 0;
int noff = 0;
int ntempoff = 0;
double iav_scale = 1.0;
int NDATASETS = 0;
int NTEMP = 0;
int NOFF = 0;
int NTEMPOFF = 0;
int IAV = 0;

int*** temphist = nullptr;
int** naverage = nullptr;
double** avtemp = nullptr;
double** sdtemp = nullptr;
float* avoffset = nullptr;
float* sdoffset = nullptr;
int* noffset = nullptr;
int* noffsetLeftOut = nullptr;
int GridSetCount = 0;
int GridRowCount = 0;
int GridColumnCount = 0;

double* TimePDF = nullptr;
double* TempPDF = nullptr;
double* TempOffsetPDF = nullptr;

double* avrtime = nullptr;
double* avrtemp = nullptr;
double* sdrtemp = nullptr;
int* tempmode = nullptr;
int* CI_lower = nullptr;
int* CI_upper = nullptr;
float* avoff = nullptr;
float* sdoff = nullptr;
float* avrtimestore = nullptr;
int Navrtimestore = 0;
int ExpectedCapacity = 0;
const float CredibleUpper = 0.975f;
const float CredibleLower = 0.025f;

namespace {

// Spare columns beyond the prior's span and rows beyond the total row.
constexpr int kSpareColumns = 10;
constexpr int kSpareRows = 3;
// The end-of-run cut looks this many columns past the span at most.
constexpr int kCutReach = 6;

int RoundToInt(double x) { return static_cast<int>(std::nearbyint(x)); }

int TotalRow() { return TOFFSET + ntempoff + 1; }

template <typename T>
T* ZeroArray(int n)
{
    return n > 0 ? static_cast<T*>(calloc(static_cast<size_t>(n), sizeof(T))) : nullptr;
}

// The grid's rows and columns from the prior bounds: a span of up to 99 Ma is
// cut into 100 columns, a longer one into 1-Ma columns.
void SetGridSizes()
{
    ntemp = RoundToInt(stempmax);
    if (stimemax > PreDepUpperlimit) {
        iav = jav = RoundToInt(1.0 + stimemax);
        PreDepUpperlimit = stimemax;
    } else {
        iav = jav = RoundToInt(PreDepUpperlimit);
    }
    noff = RoundToInt(1.0 + offmax1);
    ntempoff = ntemp + noff;
    if (stempmaxplot > ntempoff) ntempoff = RoundToInt(stempmaxplot);
    if (ntime > iav) iav = ntime + 1;
    iav_scale = 1.0;
    if (iav <= 99) {
        iav_scale = stimemax / 100.0;
        if (PreDepUpperlimit > stimemax) iav_scale = PreDepUpperlimit / 100.0;
        iav = 100;
    }
    jav = iav;
}

int AllocateGridTables()
{
    GridSetCount = ndata_sets + 1;
    GridRowCount = TOFFSET + ntempoff + kSpareRows;
    GridColumnCount = iav + kSpareColumns;
    if (GridRowCount < kSpareRows || GridColumnCount < kSpareColumns) {
        printf("pointer problem temphist \n");
        return 1;
    }
    // The prior reader refuses priors whose grid would not fit; offsets that
    // the sample elevations scale (gradient mode) can still widen it.
    const double cells = static_cast<double>(GridSetCount) * GridRowCount * GridColumnCount;
    if (cells > GRID_MAX_CELLS) {
        printf("pointer problem temphist: %d x %d x %d cells are more than the %.0f a run may take\n", GridSetCount,
               GridRowCount, GridColumnCount, GRID_MAX_CELLS);
        return 1;
    }
    temphist = ZeroArray<int**>(GridSetCount);
    naverage = ZeroArray<int*>(GridSetCount);
    avtemp = ZeroArray<double*>(GridSetCount);
    sdtemp = ZeroArray<double*>(GridSetCount);
    if (!temphist || !naverage || !avtemp || !sdtemp) {
        printf("pointer problem temphist \n");
        return 1;
    }
    for (int s = 0; s < GridSetCount; s++) {
        temphist[s] = ZeroArray<int*>(GridRowCount);
        if (!temphist[s]) {
            printf("pointer problem temphist \n");
            return 1;
        }
        for (int r = 0; r < GridRowCount; r++) {
            temphist[s][r] = ZeroArray<int>(GridColumnCount);
            if (!temphist[s][r]) {
                printf("pointer problem temphist row %d\n", r);
                return 1;
            }
        }
        naverage[s] = ZeroArray<int>(GridColumnCount);
        avtemp[s] = ZeroArray<double>(GridColumnCount);
        sdtemp[s] = ZeroArray<double>(GridColumnCount);
        if (!naverage[s] || !avtemp[s] || !sdtemp[s]) {
            printf("pointer problem temphist \n");
            return 1;
        }
    }
    avoffset = ZeroArray<float>(GridColumnCount);
    sdoffset = ZeroArray<float>(GridColumnCount);
    noffset = ZeroArray<int>(GridColumnCount);
    noffsetLeftOut = ZeroArray<int>(GridColumnCount);
    return (avoffset && sdoffset && noffset && noffsetLeftOut) ? 0 : 1;
}

int AllocateMarginalsAndExpected()
{
    NDATASETS = ndata_sets;
    NTEMP = ntemp;
    NOFF = noff;
    NTEMPOFF = ntempoff;
    IAV = iav;
    TimePDF = ZeroArray<double>(IAV + 3);
    TempPDF = ZeroArray<double>(NTEMP + TOFFSET + 3);
    TempOffsetPDF = ZeroArray<double>(NTEMPOFF + TOFFSET + 3);
    ExpectedCapacity = GridColumnCount;
    avrtime = ZeroArray<double>(ExpectedCapacity);
    avrtemp = ZeroArray<double>(ExpectedCapacity);
    sdrtemp = ZeroArray<double>(ExpectedCapacity);
    tempmode = ZeroArray<int>(ExpectedCapacity);
    CI_lower = ZeroArray<int>(ExpectedCapacity);
    CI_upper = ZeroArray<int>(ExpectedCapacity);
    avoff = ZeroArray<float>(ExpectedCapacity);
    sdoff = ZeroArray<float>(ExpectedCapacity);
    avrtimestore = ZeroArray<float>(ExpectedCapacity);
    Navrtimestore = 0;
    return (avrtime && avrtemp && sdrtemp && tempmode && CI_lower && CI_upper && avoff && sdoff &&
            avrtimestore)
               ? 0
               : 1;
}

template <typename T>
void FreeAndClear(T*& p)
{
    free(p);
    p = nullptr;
}

// Frees set s's histogram rows with the do-nothing SIGSEGV handler in place.
void FreeHistogramRowsGuarded(int s)
{
    if (!temphist || !temphist[s]) return;
    void (*previous)(int) = signal(SIGSEGV, mycatch);
    for (int r = 0; r < GridRowCount; r++) free(temphist[s][r]);
    FreeAndClear(temphist[s]);
    if (previous != SIG_ERR) signal(SIGSEGV, previous);
}

void AddOffsetToColumn(float* aveoff, float* sdoff, int column, int n, float value)
{
    // Computed in double from the stored floats, stored back as floats in
    // three steps, so that the running values round as they always have.
    double mean = aveoff[column];
    double d = value - mean;
    aveoff[column] = static_cast<float>(mean + d / n);
    sdoff[column] = static_cast<float>(sdoff[column] + d * (d / n));
    sdoff[column] = static_cast<float>(sdoff[column] * (1.0 - 1.0 / n));
}

// The offset joins the column's running values with the column's count of
// histories, less the box points left out so far, as its own count.
void AddDefinedOffsetToColumn(float* aveoff, float* sdoff, int column, int n, float O)
{
    if (!PathOffsetIsDefined(O)) {
        ++noffsetLeftOut[column];
        return;
    }
    ++noffset[column];
    AddOffsetToColumn(aveoff, sdoff, column, n - noffsetLeftOut[column], O);
}

// Row of temperature T; a temperature outside the grid counts in the nearest
// edge row, so that every column's rows still add up to its total.
int TemperatureRow(float T)
{
    int row = RoundToInt(T) + TOFFSET;
    if (row < 0) return 0;
    if (row > TOFFSET + ntempoff) return TOFFSET + ntempoff;
    return row;
}

void AddToColumn(int kk, int** counts, int column, float T, int withOffset, float* aveoff,
                 float* sdoff, float O)
{
    int n = ++counts[kk][column];
    temphist[kk][TemperatureRow(T)][column] += 1;
    temphist[kk][TotalRow()][column] += 1;
    RunningMeanVariance(T, n, &avtemp[kk][column], &sdtemp[kk][column]);
    if (withOffset) AddDefinedOffsetToColumn(aveoff, sdoff, column, n, O);
}

}  // namespace

void WriteBinaryInt32(FILE* out, int v)
{
    int32_t x = v;
    fwrite(&x, sizeof x, 1, out);
}

void WriteBinaryFloat32(FILE* out, float v) { fwrite(&v, sizeof v, 1, out); }

void WriteBinaryFloat64(FILE* out, double v) { fwrite(&v, sizeof v, 1, out); }

double SpreadOfKeptSamples(double sum) { return Niter > 0 ? std::sqrt(sum / Niter) : 0.0; }

int HypsometryPointCount(void)
{
    return NHypsometry < 0 ? 0 : (NHypsometry > MAXHYPSO ? MAXHYPSO : NHypsometry);
}

void RunningMeanVariance(double x, int n, double* mean, double* var)
{
    double d = x - *mean;
    *mean += d / n;
    *var = (*var + d * d / n) * (1.0 - 1.0 / n);
}

void AllocateRunGrids(void)
{
    ReleaseRunGrids();
    SetGridSizes();
    if (AllocateGridTables() != 0 || AllocateMarginalsAndExpected() != 0) {
        // The run goes on without a grid: nothing is accumulated or written.
        ReleaseRunGrids();
        SetGridSizes();
    }
}

void ReleaseRunGrids(void)
{
    FreeAndClear(TimePDF);
    FreeAndClear(TempPDF);
    FreeAndClear(TempOffsetPDF);
    for (int s = 0; s < GridSetCount; s++) {
        if (avtemp) FreeAndClear(avtemp[s]);
        if (sdtemp) FreeAndClear(sdtemp[s]);
        if (naverage) FreeAndClear(naverage[s]);
        FreeHistogramRowsGuarded(s);
    }
    FreeAndClear(temphist);
    FreeAndClear(naverage);
    FreeAndClear(avtemp);
    FreeAndClear(sdtemp);
    FreeAndClear(avoffset);
    FreeAndClear(sdoffset);
    FreeAndClear(noffset);
    FreeAndClear(noffsetLeftOut);
    FreeAndClear(avrtime);
    FreeAndClear(avrtemp);
    FreeAndClear(sdrtemp);
    FreeAndClear(tempmode);
    FreeAndClear(CI_lower);
    FreeAndClear(CI_upper);
    FreeAndClear(avoff);
    FreeAndClear(sdoff);
    FreeAndClear(avrtimestore);
    GridSetCount = GridRowCount = GridColumnCount = 0;
    ExpectedCapacity = 0;
    Navrtimestore = 0;
}

void mycatch(int signal) { (void)signal; }

void get_averageTTP(int kk, int kmax, float* aveoff, float* sdoff, int** naverage, int N,
                    float* time, float* temp, float* off)
{
    if (kk < 0 || kk > kmax) printf("IN AVER %d kmax = %d \n", kk, kmax);
    if (kk < 0 || kk >= GridSetCount || !temphist || !naverage || N < 0) return;
    const int withOffset = (kk == kmax && kmax > 0 && aveoff && sdoff && off && noffset && noffsetLeftOut) ? 1 : 0;
    int hi = RoundToInt(time[0] / iav_scale);
    for (int i = 0; i < N; i++) {
        int lo = RoundToInt(time[i + 1] / iav_scale);
        int span = hi - lo;
        for (int j = hi; j > lo; j--) {
            // Column 0 belongs to the present-day point; cells past the grid
            // (a history older than the prior's span) are not counted.
            if (j < 1 || j >= GridColumnCount) continue;
            float step = static_cast<float>(hi - j);
            float T = temp[i] - step * (temp[i] - temp[i + 1]) / static_cast<float>(span);
            float O = withOffset ? off[i] - step * (off[i] - off[i + 1]) / static_cast<float>(span)
                                 : 0.0f;
            AddToColumn(kk, naverage, j, T, withOffset, aveoff, sdoff, O);
        }
        hi = lo;
    }
    AddToColumn(kk, naverage, 0, temp[N], withOffset, aveoff, sdoff, withOffset ? off[N] : 0.0f);
}

int CutGridTimeSpan(int jj)
{
    if (!naverage || jj < 0 || jj >= GridSetCount) return -1;
    int navMax = 0;
    for (int i = 0; i < GridColumnCount; i++)
        if (naverage[jj][i] > navMax) navMax = naverage[jj][i];
    int threshold = nav_prop > 0.0f ? static_cast<int>(nav_prop * static_cast<float>(navMax)) : 1;
    int reach = jav + kCutReach;
    if (reach > GridColumnCount) reach = GridColumnCount;
    int i = 0;
    while (i < reach && naverage[jj][i] >= threshold) i++;
    iav = i - 1;
    return iav;
}

void WriteGridSetHeader(FILE* out, int jj)
{
    if (!out) return;
    if (BinaryOutput) {
        WriteBinaryInt32(out, -100);
        WriteBinaryInt32(out, jj);
        WriteBinaryInt32(out, -100);
        WriteBinaryInt32(out, static_cast<int>(Depth[jj]));
    } else {
        fprintf(out, "Sample %d Elevation %f\n", jj, Depth[jj]);
    }
}

void WriteGridSpanHeader(FILE* out, int lastColumn)
{
    if (!out) return;
    if (BinaryOutput) {
        WriteBinaryInt32(out, lastColumn);
        WriteBinaryInt32(out, ntempoff + TOFFSET);
        WriteBinaryFloat64(out, iav_scale);
        WriteBinaryInt32(out, TOFFSET);
    } else {
        fprintf(out, "%d %d %lf %d\n", lastColumn, ntempoff + TOFFSET, iav_scale, TOFFSET);
    }
}

void SummariseGridColumn(int jj, int i, double mean, int* mode, int* lower, int* upper, FILE* out)
{
    *mode = 0;
    *lower = static_cast<int>(std::floor(mean)) - TOFFSET;
    *upper = static_cast<int>(std::ceil(mean)) - TOFFSET;
    if (!temphist || jj < 0 || jj >= GridSetCount || i < 0 || i >= GridColumnCount) return;
    int total = temphist[jj][TotalRow()][i];
    float upperCount = std::ceil(static_cast<float>(total) * CredibleUpper);
    float lowerCount = std::floor(static_cast<float>(total) * CredibleLower);
    int best = -100;
    int sum = 0;
    for (int r = 0; r < ntempoff + TOFFSET; r++) {
        int count = temphist[jj][r][i];
        sum += count;
        if (sum < lowerCount) *lower = r - TOFFSET;
        if (sum < upperCount) *upper = r - TOFFSET;
        if (count > best) {
            *mode = r - TOFFSET;
            best = count;
        }
        if (out) {
            if (BinaryOutput)
                WriteBinaryInt32(out, count);
            else
                fprintf(out, "%d ", count);
        }
    }
    if (out) {
        if (BinaryOutput)
            WriteBinaryInt32(out, sum);
        else
            fprintf(out, "%d\n", sum);
    }
}

// ---- Expected history of one set --------------------------------------------------

namespace {

// Sample standard deviation from a running population variance; a column of
// one history (or none) has no spread to show and prints 0.
double SampleSd(double populationVariance, int n)
{
    if (n <= 1) return 0.0;
    return std::sqrt(populationVariance * n / (n - 1));
}

// Every history of a profile has an offset at the present day, so a column
// none of them gave an offset lies wholly before the samples' deposition.
bool ColumnLacksAnOffset(int column)
{
    return noffset && noffset[0] > 0 && noffset[column] == 0;
}

template <typename T>
void ShiftTowardEnd(T* a, int last)
{
    for (int p = last + 1; p >= 1; p--) a[p] = a[p - 1];
}

}  // namespace

int BuildExpectedHistory(int jj, FILE* gridOut)
{
    if (!temphist || !naverage || jj < 0 || jj >= GridSetCount) return -1;
    WriteGridSetHeader(gridOut, jj);
    int last = CutGridTimeSpan(jj);
    WriteGridSpanHeader(gridOut, last);
    const int keepsOffsets = (jj == 0 || jj == nzr2);
    for (int i = 0; i <= last; i++) {
        int n = naverage[jj][i];
        int p = last - i;
        avrtime[p] = iav_scale * i;
        avrtemp[p] = avtemp[jj][i];
        sdrtemp[p] = SampleSd(sdtemp[jj][i], n);
        if (keepsOffsets) {
            if (DeltaT == 0.0f) avoffset[i] = 0.0f;
            avoff[p] = ColumnLacksAnOffset(i) ? std::nanf("") : avoffset[i];
            sdoff[p] = static_cast<float>(SampleSd(sdoffset[i], noffsetLeftOut ? n - noffsetLeftOut[i] : n));
            avrtimestore[p] = static_cast<float>(avrtime[p]);
            Navrtimestore = last;
        }
        SummariseGridColumn(jj, i, avrtemp[p], &tempmode[p], &CI_lower[p], &CI_upper[p], gridOut);
    }
    // With a stratigraphic constraint the oldest point is repeated, so the
    // path keeps a point at the constraint's own time. The path grows by that
    // point: counted as before, it lost its present-day point and the
    // expected and mode models ended one grid step before the present.
    if (ConstrainStratAge && last >= 0 && last + 1 < ExpectedCapacity) {
        ShiftTowardEnd(avrtime, last);
        ShiftTowardEnd(avrtemp, last);
        ShiftTowardEnd(tempmode, last);
        ShiftTowardEnd(CI_lower, last);
        ShiftTowardEnd(CI_upper, last);
        ShiftTowardEnd(sdrtemp, last);
        ++last;
    }
    return last;
}

void WriteExpectedHistory(FILE* out, int jj, int last)
{
    if (!out || !naverage || jj < 0 || jj >= GridSetCount || last >= ExpectedCapacity) return;
    fprintf(out, "%d %lf\n", last, iav_scale);
    const int keepsOffsets = (jj == 0 || jj == nzr2);
    for (int p = 0; p <= last; p++) {
        float mean = static_cast<float>(avrtemp[p]);
        float sd = static_cast<float>(sdrtemp[p]);
        float below = mean - 2.0f * sd;
        float above = mean + 2.0f * sd;
        int count = naverage[jj][last - p];
        if (keepsOffsets)
            fprintf(out, "%lf %f %f %f %f %f %f %f %d %f %f\n", avrtime[p], mean,
                    static_cast<double>(tempmode[p]), static_cast<double>(CI_lower[p]),
                    static_cast<double>(CI_upper[p]), sd, below, above, count,
                    PathOffsetIsDefined(avoff[p]) ? avoff[p] : 0.0f, sdoff[p]);
        else
            fprintf(out, "%lf %f %f %f %f %f %f %f %d %f\n", avrtime[p], mean,
                    static_cast<double>(tempmode[p]), static_cast<double>(CI_lower[p]),
                    static_cast<double>(CI_upper[p]), sd, below, above, count, 0.0);
    }
}

void SmoothModePath(const int* m, int last, int keepMeanAtStart, double* path)
{
    if (last < 0) return;
    if (!keepMeanAtStart) path[0] = m[0];
    if (last >= 1) path[1] = m[1];
    if (last >= 1) path[last - 1] = m[last - 1];
    path[last] = m[last];
    for (int p = 2; p <= last - 2; p++)
        path[p] = (-3 * m[p - 2] + 12 * m[p - 1] + 17 * m[p] + 12 * m[p + 1] - 3 * m[p + 2]) / 35;
}

// ---- Hypsometry conversions ------------------------------------------------------------

void Convert_Weight_to_Hypsometry(int N, double* Weight, float* Hypsometry)
{
    if (N <= 0) return;
    Hypsometry[0] = 0.0f;
    for (int j = 1; j < N; j++)
        Hypsometry[j] = static_cast<float>(static_cast<double>(Hypsometry[j - 1]) + Weight[j - 1]);
}

void Convert_Weight_to_HypsometryF(int N, float* Weight, float* Hypsometry)
{
    if (N <= 0) return;
    Hypsometry[0] = 0.0f;
    for (int j = 1; j < N; j++) Hypsometry[j] = Hypsometry[j - 1] + Weight[j - 1];
}
