// 4He/3He step heating. At set-up the measured 3He release of a
// proton-irradiated grain (uniform 3He) is inverted for one diffusivity per
// heating step; during a run the modelled present-day 4He profile of the
// same grain is degassed through the same schedule with those diffusivities
// to predict the 4He/3He ratio of every step.
//
// Diffusion through a step is solved on a sphere with a zero rim, either by
// the eigenfunction series (long times) or by the method of images (short
// times). Early steps release only the outermost shell, so the fit resolves
// them on a grid refined towards the rim, and integrates the short-time
// kernels on a fine uniform grid onto which the profile is splined.
#include "hediff_stepheat.h"

#include "hediff.h"
#include "hediff_models.h"
#include "input_limits.h"
#include "text_lines.h"
#include "checked_file.h"

#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>
#include "text_reading.h"

int He43SHORT[MAXSETS][HE43_STEP_CAP];
double He43R1[MAXSETS];
double He43ErrorScaling[MAXSETS];
double He3SumF[MAXSETS];
double Rtotal_av[MAXSETS];
double RHe43total[MAXSETS][HE43_STEP_CAP];
double He43Misfit[MAXSETS];
double He43Misfit1 = 0.0;
FILE* He43SyntheticStream = nullptr;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kGasConstant = 8.31451;     // J/(mol K)
constexpr double kRimAlpha = 5.0;            // strength of the rim refinement
constexpr double kSeriesRatio = 1e-6;        // last series factor relative to the first
constexpr int kMaxFactors = 51;              // series factors formed at most
constexpr double kGeneralImageTol = 1e-6;    // far images below this are dropped
constexpr double kUniformImageTol = 1e-4;    // ... below this share of the first image
constexpr double kKernelReach = 50.0;        // exp(-50): kernel values beyond are nil
constexpr double kSwitchFraction = 0.1;      // cumulative 3He fraction ending the refined grid
constexpr double kGolden = 0.618034;
constexpr double kMisfitTol = 0.001;         // relative misfit that ends a search
constexpr double kRiseTol = 1e-4;            // a node may not end this far above its start
constexpr int kMaxFineIntervals = 100000;    // interpolation grid of the short-time integrals

const char* const kDiffName = "43HeDiff.txt";
const char* const kRerunName = "43HeDiffRERUN.txt";

// ---- Small helpers ----------------------------------------------------------------

void uniform_grid(double rmax, double* r)
{
    for (int i = 0; i <= HE43_INTERVALS; i++) r[i] = i * rmax / HE43_INTERVALS;
}

bool valid_set(int s)
{
    return s >= 0 && s < MAXSETS;
}

// The set's step rows exist and its step count fits them.
bool step_rows_ready(int s)
{
    if (!valid_set(s)) return false;
    const int n = MNHensteps[s];
    if (n < 1 || n > HE43_MAX_STEPS) return false;
    return He43use[s] && He43ti[s] && He43tem[s] && He3atoms[s] && He3atomserr[s] && del3HeF[s] &&
           FHe3total[s] && He3diff[s] && He3[s] && He43[s] && He43err[s];
}

// Switch step K: the step before the first whose measured cumulative fraction
// reaches 10 %, -1 when none does.
int switch_step(int s)
{
    for (int i = 1; i <= MNHensteps[s]; i++)
        if (He3[s][i] >= kSwitchFraction) return i - 1;
    return -1;
}

// A profile on a uniform fine grid. Integrals use every `stride`-th point: a
// Gaussian kernel several times wider than the grid is integrated as exactly
// by a sub-grid of eight points per standard deviation.
struct FineProfile {
    const double* w;  // values at x_i = i h, i = 0..n
    int n;
    double h;
    int stride = 1;
};

// Int w(x) x (x - mu)^p G(x - mu) dx, G(u) = exp(-u^2 / fourDt), p = 0 or 1,
// by the trapezoid rule over the kernel's reach (beyond it G < exp(-50)).
// The ends of the grain add nothing (a factor x at the centre, a zero rim),
// so the sub-grid need not end on them. Along the sub-grid G follows the
// recurrence G(u + s) = G(u) q, q <- q exp(-2 s^2 / fourDt); on a grid coarse
// against the kernel every value is taken directly.
double gaussian_moment(const FineProfile& fp, double mu, double reach, double fourDt, int p)
{
    const double top = fp.n * fp.h;
    const double lo = std::fmax(mu - reach, 0.0), hi = std::fmin(mu + reach, top);
    if (hi < lo) return 0.0;
    int ilo = static_cast<int>(std::ceil(lo / fp.h));
    const int ihi = std::min(static_cast<int>(std::floor(hi / fp.h)), fp.n);
    ilo = (std::max(ilo, 0) + fp.stride - 1) / fp.stride * fp.stride;
    if (ilo > ihi) return 0.0;
    const double step = fp.h * fp.stride;
    const bool recur = step * step <= fourDt;
    const double d0 = ilo * fp.h - mu;
    double g = std::exp(-d0 * d0 / fourDt);
    double q = std::exp(-(2.0 * d0 * step + step * step) / fourDt);
    const double c = std::exp(-2.0 * step * step / fourDt);
    double sum = 0.0;
    for (int i = ilo; i <= ihi; i += fp.stride) {
        const double x = i * fp.h;
        const double d = x - mu;
        if (!recur) g = std::exp(-d * d / fourDt);
        const double weight = (i == 0 || i == fp.n) ? 0.5 : 1.0;
        sum += weight * fp.w[i] * x * (p ? d : 1.0) * g;
        if (recur) {
            g *= q;
            q *= c;
        }
    }
    return sum * step;
}

// ---- Diffusion through one step -------------------------------------------------

// Series tables of a grid, for term t (m = t + 1) and node j with rho =
// r[j]/rmax: sin(pi m rho), and 2 sin(pi m rho)/rho (2 pi m at the centre).
// The step grids are fixed fractions of the radius, so each grid's tables
// are made once.
struct SeriesTables {
    double sinm[HE_SERIES_TERMS][HE43_NODES];   // as HeSin243
    double sinr[HE_SERIES_TERMS][HE43_NODES];   // as HeSin43
};

void fill_tables(const double* r, double rmax, SeriesTables* tab)
{
    for (int t = 0; t < HE_SERIES_TERMS; t++) {
        const int m = t + 1;
        for (int j = 0; j <= HE43_INTERVALS; j++) {
            const double rho = r[j] / rmax;
            const double s = std::sin(kPi * m * rho);
            tab->sinm[t][j] = s;
            tab->sinr[t][j] = (rho > 0.0) ? 2.0 * s / rho : 2.0 * kPi * m;
        }
    }
}

const SeriesTables& grid_tables(bool refined)
{
    static SeriesTables tables[2];
    static bool ready[2] = {false, false};
    const int g = refined ? 1 : 0;
    if (!ready[g]) {
        double r[HE43_NODES];
        uniform_grid(1.0, r);
        if (refined) transform_r(HE43_INTERVALS, r);
        fill_tables(r, 1.0, &tables[g]);
        ready[g] = true;
    }
    return tables[g];
}

// Long-time series from a general profile w0 on the grid of the tables.
void series_general(const double* r, const double* w0, double a, const double* e, int terms,
                    const SeriesTables& tab, double* w)
{
    for (int j = 0; j <= HE43_INTERVALS; j++) w[j] = 0.0;
    for (int t = 0; t < terms; t++) {
        double integral = 0.0;
        for (int j = 0; j < HE43_INTERVALS; j++) {
            const double f0 = r[j] * w0[j] * tab.sinm[t][j];
            const double f1 = r[j + 1] * w0[j + 1] * tab.sinm[t][j + 1];
            integral += 0.5 * (f0 + f1) * (r[j + 1] - r[j]);
        }
        const double amp = integral * e[t] / (a * a);
        for (int j = 0; j <= HE43_INTERVALS; j++) w[j] += amp * tab.sinr[t][j];
    }
}

// Long-time series from a uniform start w0.
// Degassing of a step, long times: the sphere's eigenfunction series with a
// zero rim (Crank 1975, ch. 6); the diffusivity of each step from its
// measured 3He release, as Shuster & Farley (2004, 2005) invert the release
// of a proton-irradiated grain (uniform 3He) for 4He/3He thermochronometry.
void series_uniform(double w0, const double* e, int terms, const SeriesTables& tab, double* w)
{
    for (int j = 0; j <= HE43_INTERVALS; j++) {
        double sum = 0.0;
        for (int t = 0; t < terms; t++) {
            const int m = t + 1;
            const double sign = (m % 2 == 0) ? 1.0 : -1.0;
            sum += sign / m * tab.sinr[t][j] * e[t];
        }
        w[j] = -w0 / kPi * sum;
    }
}

// Short-time (image) solution from a uniform start w0, nodes r[0..200].
// Degassing of a step, short times: the method of images, the profile
// convolved with the Gaussian kernel of free diffusion and mirrored in the
// rim (Carslaw & Jaeger 1959, ch. 9; Crank 1975, ch. 6).
void short_uniform(const double* r, double w0, double a, double Dt, double* w)
{
    const double s = 2.0 * std::sqrt(Dt);
    double first[HE43_NODES];
    double sum[HE43_NODES];
    for (int j = 0; j <= HE43_INTERVALS; j++) sum[j] = 0.0;
    for (int n = 0; n <= 2; n++) {
        const double k = 2.0 * n + 1.0;
        bool finished = false;
        for (int j = HE43_INTERVALS; j >= 0; j--) {
            double term;
            if (r[j] > 0.0)
                term = (a / r[j]) * (std::erfc((k * a - r[j]) / s) - std::erfc((k * a + r[j]) / s));
            else
                term = 2.0 * a / std::sqrt(kPi * Dt) * std::exp(-k * k * a * a / (4.0 * Dt));
            if (n == 0)
                first[j] = term;
            else if (first[j] > 0.0 && term < kUniformImageTol * first[j])
                finished = true;
            sum[j] += term;
        }
        if (finished) break;
    }
    for (int j = 0; j <= HE43_INTERVALS; j++) w[j] = w0 * (1.0 - sum[j]);
}

// Short-time (image) solution from a general profile given on a fine uniform
// grid, evaluated at the nodes r[0..200]. The far images (n >= 1) stop
// being added, for this and every node further in, once one of them is
// negligible.
void short_general(const double* r, const FineProfile& profile, double a, double Dt, double* w)
{
    constexpr double kPointsPerSigma = 8.0;
    FineProfile fp = profile;
    const double perPoint = std::sqrt(2.0 * Dt) / kPointsPerSigma;
    fp.stride = perPoint > fp.h ? static_cast<int>(std::fmin(perPoint / fp.h, fp.n)) : 1;
    const double fourDt = 4.0 * Dt;
    const double reach = std::sqrt(kKernelReach * fourDt);
    const double norm = 1.0 / (2.0 * std::sqrt(kPi * Dt));
    bool farImages = true;
    for (int j = HE43_INTERVALS; j >= 0; j--) {
        const double rj = r[j];
        if (rj > 0.0) {
            // The direct term and its image through the centre.
            double total = gaussian_moment(fp, rj, reach, fourDt, 0) - gaussian_moment(fp, -rj, reach, fourDt, 0);
            for (int n = 0; n <= 2; n++) {
                if (n >= 1 && !farImages) break;
                const double c = 2.0 * (n + 1) * a;
                const double image =
                    gaussian_moment(fp, c + rj, reach, fourDt, 0) - gaussian_moment(fp, c - rj, reach, fourDt, 0);
                total += image;
                if (n >= 1 && std::fabs(image * norm / rj) < kGeneralImageTol) farImages = false;
            }
            w[j] = total * norm / rj;
        } else {
            // Limit r -> 0 of every term divided by r.
            double total = gaussian_moment(fp, 0.0, reach, fourDt, 1) / Dt;
            for (int n = 0; n <= 2; n++) {
                if (n >= 1 && !farImages) break;
                total += gaussian_moment(fp, 2.0 * (n + 1) * a, reach, fourDt, 1) / Dt;
            }
            w[j] = total * norm;
        }
    }
}

// ---- Writing the step-heating files ------------------------------------------------

// 0 until the first block of a set-up is written: that block truncates both
// files. The last set written catches a new set-up that was not announced.
int filesStarted = 0;
int lastSetWritten = -1;

char* file_in_run_directory(const char* name)
{
    const char* prefix = myfoo ? myfoo : "";
    const size_t len = std::strlen(prefix) + std::strlen(name) + 1;
    char* path = static_cast<char*>(std::malloc(len));
    if (path) std::snprintf(path, len, "%s%s", prefix, name);
    return path;
}

FILE* open_block_file(const char* name, int truncate)
{
    char* path = file_in_run_directory(name);
    if (!path) return nullptr;
    const char* mode = BinaryOutput ? (truncate ? "wb" : "ab+") : (truncate ? "w" : "a+");
    FILE* f = OpenOutputFile(path, mode);
    if (!f) std::printf("Cannot open %s for the 4He/3He step-heating results\n", path);
    std::free(path);
    return f;
}

// Decides, once per block, whether it truncates the files.
int block_truncates(int s)
{
    const int truncate = !filesStarted || s <= lastSetWritten;
    filesStarted = 1;
    lastSetWritten = s;
    return truncate;
}

void put_i32(FILE* f, int v)
{
    const int32_t x = v;
    std::fwrite(&x, sizeof x, 1, f);
}

void put_f64(FILE* f, double v)
{
    std::fwrite(&v, sizeof v, 1, f);
}

int signed_step(int s, int step)
{
    return He43use[s][step] > 0 ? step : -step;
}

void write_block_header(FILE* f, int s, int n, const char* textFormat)
{
    if (BinaryOutput) {
        put_i32(f, s);
        put_i32(f, n);
    } else {
        std::fprintf(f, textFormat, s, n);
    }
}

// One record of the set-up block of "43HeDiff.txt".
struct DiffRecord {
    int step;          // signed step number
    int evaluations;
    double values[12];
};

void write_diff_record(FILE* f, const DiffRecord& rec)
{
    if (BinaryOutput) {
        put_i32(f, rec.step);
        put_i32(f, rec.evaluations);
        for (double v : rec.values) put_f64(f, v);
        return;
    }
    const double* v = rec.values;
    std::fprintf(f, "%d %d %lg %lg %lg %lg %lg %lg %lg %lg %lg %lg %lg %lg\n", rec.step, rec.evaluations, v[0],
                 v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
}

DiffRecord make_diff_record(int s, int step, int evaluations, double bestMisfit, double He3sum, double lastF)
{
    DiffRecord rec;
    rec.step = signed_step(s, step);
    rec.evaluations = evaluations;
    const double D = He3diff[s][step];
    const double values[12] = {He43ti[s][step], He43tem[s][step], bestMisfit, He3atoms[s][step],
                               del3HeF[s][step], He3atoms[s][step] / He3sum, FHe3total[s][step],
                               1.0 / He43tem[s][step], D, std::log(D), lastF, He3[s][step]};
    std::memcpy(rec.values, values, sizeof values);
    return rec;
}

// The set's block of "43HeDiffRERUN.txt".
void write_rerun_block(int s, double lastF, int truncate)
{
    FILE* f = open_block_file(kRerunName, truncate);
    if (!f) return;
    const int n = MNHensteps[s];
    write_block_header(f, s, n, "%d %d\n");
    for (int step = 1; step <= n; step++) {
        const double v[8] = {He43ti[s][step],  He43tem[s][step], He3atoms[s][step], del3HeF[s][step],
                             FHe3total[s][step], He3diff[s][step], lastF,            He3[s][step]};
        if (BinaryOutput) {
            put_i32(f, signed_step(s, step));
            for (double x : v) put_f64(f, x);
        } else {
            std::fprintf(f, "%d %lg %lg %lg %lg %lg %lg %lg %lg\n", signed_step(s, step), v[0], v[1], v[2], v[3],
                         v[4], v[5], v[6], v[7]);
        }
    }
    std::fclose(f);
}

// ---- The fit of one sample --------------------------------------------------------

// The unit-concentration profile of the 3He at the start: 1 on every node.
// The rim of 1 stands for a concentration that is uniform right up to the
// surface; the first step drains it.
void unit_profile(double* w)
{
    for (int j = 0; j <= HE43_INTERVALS; j++) w[j] = 1.0;
}

double unit_content_on(const double* r)
{
    double w[HE43_NODES];
    unit_profile(w);
    return he43_content(r, w, HE43_INTERVALS);
}

double unit_content(double rmax)
{
    double r[HE43_NODES];
    uniform_grid(rmax, r);
    return unit_content_on(r);
}

// Measured releases in units of the unit-concentration model grain.
void normalise_release(int s, double He3sum)
{
    const double scale = He3sum / (He3total[s] / 1e6);
    for (int i = 1; i <= MNHensteps[s]; i++) {
        He3atoms[s][i] *= scale;
        He3atomserr[s][i] *= scale;
    }
}

// The grid, starting profile and interpolation grid of one heating step,
// shared by the fit and the prediction so that both degas on the same grids.
struct StepFit {
    int s, k, K;
    double a;                        // grain radius (m)
    double t;                        // step duration (s)
    double target;                   // measured cumulative fraction after the step
    double Fbefore;                  // modelled cumulative fraction before the step
    double unitContent;              // content of the unit profile on the step's grid
    double Hstart;                   // content of the starting profile
    double r[HE43_NODES];            // grid of the step
    double w0[HE43_NODES];           // starting profile on it
    // The start as level + rest: the first step degasses its uniform part
    // `level` by the closed-form uniform solution (as the fit degasses the
    // 3He) and the rest, which vanishes at the rim, by the general one.
    // Later steps have level 0 and rest = w0.
    double level = 0.0;
    bool hasRest = false;
    double rest[HE43_NODES];
    std::vector<double> fine;        // rest on the interpolation grid
    FineProfile fp{nullptr, 0, 0.0};
    const SeriesTables* tables = nullptr;  // series tables of the step's grid
    int clampRises = 0;              // last allowed repeat: hold rising nodes instead
    int shortUsed = 0;               // the short-time form was used in this attempt
};

struct Evaluation {
    int problem = 0;                 // the profile rose: node, value, start
    int node = 0;
    double value = 0.0, start = 0.0;
    int usedShort = 0;
    double delta = 0.0, F = 0.0, H = 0.0;
    double w[HE43_NODES] = {};
};

// Cubic spline through a profile, evaluated anywhere inside the grain; the
// ends of the grain take the profile's end values. A degassed profile gets
// the natural spline through nodes 0..199 only: its rim node, forced to
// zero, would make it ring. A grain's profile before the first step is
// splined through its rim as well: on the uniform grid the last interval is
// wider than the rim layer that small first steps release.
struct ProfileSpline {
    double x[HE43_NODES + 1], y[HE43_NODES + 1], y2[HE43_NODES + 1];
    double centre, rim, a;
    int points = HE43_INTERVALS;

    void fit(const double* r, const double* w, double radius, bool throughRim)
    {
        points = throughRim ? HE43_NODES : HE43_INTERVALS;
        for (int j = 0; j < points; j++) {
            x[j + 1] = r[j];
            y[j + 1] = w[j];
        }
        if (throughRim) {
            // Flat at the centre (spherical symmetry); at the rim the slope of
            // the cubic through the last four nodes, which decides what a
            // thin first step releases.
            const int n = HE43_INTERVALS;
            const double h = r[n] - r[n - 1];
            const double rimSlope = (11.0 * w[n] - 18.0 * w[n - 1] + 9.0 * w[n - 2] - 2.0 * w[n - 3]) / (6.0 * h);
            spline(x, y, points, 0.0, rimSlope, y2);
        } else {
            spline(x, y, points, 1.0e30, 1.0e30, y2);
        }
        centre = w[0];
        rim = w[HE43_INTERVALS];
        a = radius;
    }
    double at(double radius)
    {
        if (radius <= 0.0) return centre;
        if (radius >= a) return rim;
        double v;
        splint(x, y, y2, points, radius, &v);
        return v;
    }
    // Values at i h for i = 1..N-1, inside the grain: the same cubic as
    // splint, with the bracketing interval walked forward instead of searched.
    void fill_uniform(double h, int N, double* out) const
    {
        int klo = 1;
        for (int i = 1; i < N; i++) {
            const double xi = i * h;
            while (klo < points - 1 && x[klo + 1] <= xi) klo++;
            const int khi = klo + 1;
            const double span = x[khi] - x[klo];
            const double A = (x[khi] - xi) / span, B = (xi - x[klo]) / span;
            const double curvature = (A * A * A - A) * y2[klo] + (B * B * B - B) * y2[khi];
            out[i] = A * y[klo] + B * y[khi] + curvature * span * span / 6.0;
        }
    }
};

// The interpolation grid of the step: uniform, N intervals, with the starting
// profile splined onto it.
void interpolate_start(StepFit& sf, ProfileSpline& sp, int N)
{
    if (sf.fine.size() < static_cast<size_t>(N) + 1) sf.fine.resize(static_cast<size_t>(N) + 1);
    const double h = sf.a / N;
    sf.fine[0] = sp.centre;
    sf.fine[N] = sp.rim;
    sp.fill_uniform(h, N, sf.fine.data());
    sf.fp = FineProfile{sf.fine.data(), N, h, 1};
}

// The profile after the step at diffusivity D, on the step's grid, by the
// short-time form when forced or when the series would need more than 50
// terms; the centre takes node 1's value and the rim is 0. The 3He fit and
// the 4He prediction both degas through here, so that the two releases of a
// step carry the same discretisation. Returns whether the short-time form
// was used (for no time at all: whether it was forced).
int degas_step(const StepFit& sf, double D, int forceShort, double* w)
{
    const double Dt = D * sf.t;
    double e[kMaxFactors];
    const int terms = (Dt > 0.0 && !forceShort) ? he43_series_terms(D, sf.t, sf.a, e) : 0;
    int usedShort = forceShort;
    if (!(Dt > 0.0)) {
        for (int j = 0; j <= HE43_INTERVALS; j++) w[j] = sf.w0[j];
    } else {
        usedShort = (terms == 0);
        if (sf.level != 0.0) {
            if (usedShort)
                short_uniform(sf.r, sf.level, sf.a, Dt, w);
            else
                series_uniform(sf.level, e, terms, *sf.tables, w);
        }
        if (sf.hasRest) {
            double g[HE43_NODES];
            if (usedShort)
                short_general(sf.r, sf.fp, sf.a, Dt, g);
            else
                series_general(sf.r, sf.rest, sf.a, e, terms, *sf.tables, g);
            for (int j = 0; j <= HE43_INTERVALS; j++) w[j] = (sf.level != 0.0) ? w[j] + g[j] : g[j];
        } else if (sf.level == 0.0) {
            for (int j = 0; j <= HE43_INTERVALS; j++) w[j] = 0.0;
        }
    }
    w[0] = w[1];
    w[HE43_INTERVALS] = 0.0;
    return usedShort;
}

// Nothing is created by diffusion: every node is held within [0, start], so
// the modelled release of a step is never negative.
void hold_within_start(const StepFit& sf, double* w)
{
    for (int j = 0; j <= HE43_INTERVALS; j++) {
        if (w[j] > sf.w0[j]) w[j] = sf.w0[j];
        if (w[j] < 0.0) w[j] = 0.0;
    }
}

Evaluation evaluate_step(StepFit& sf, double D)
{
    Evaluation ev;
    const int forceShort = (sf.k < sf.K) || sf.shortUsed;
    ev.usedShort = degas_step(sf, D, forceShort, ev.w);
    if (ev.usedShort && D * sf.t > 0.0) sf.shortUsed = 1;
    for (int j = 0; j < HE43_INTERVALS; j++) {
        if (ev.w[j] > sf.w0[j] + kRiseTol && !sf.clampRises) {
            ev.problem = 1;
            ev.node = j;
            ev.value = ev.w[j];
            ev.start = sf.w0[j];
            return ev;
        }
    }
    hold_within_start(sf, ev.w);
    ev.H = he43_content(sf.r, ev.w, HE43_INTERVALS);
    // Released fractions are counted against the unit content of the grid
    // they are computed on, so that the grid's own quadrature error cancels.
    ev.F = sf.Fbefore + (sf.Hstart - ev.H) / sf.unitContent;
    ev.delta = sf.target > 0.0 ? (ev.F - sf.target) / sf.target : ev.F;
    return ev;
}

// Outcome of the diffusivity search of one attempt at a step.
struct SearchResult {
    int problem = 0;
    Evaluation problemEval;
    int evaluations = 0;
    double bestD = 0.0, bestAbs = 1e300, lastF = 0.0;
    Evaluation best;
};

// Golden-section search on |delta|, after expanding D until delta changes sign.
SearchResult search_diffusivity(StepFit& sf, double Dstart)
{
    SearchResult res;
    sf.shortUsed = 0;
    // 0: go on; 1: converged or out of evaluations; 2: the profile rose.
    auto run = [&](double D, double* delta) {
        Evaluation ev = evaluate_step(sf, D);
        res.evaluations++;
        if (ev.problem) {
            res.problem = 1;
            res.problemEval = ev;
            return 2;
        }
        *delta = ev.delta;
        res.lastF = ev.F;
        // A misfit that is not a number (no usable target) ranks last.
        const double absDelta = std::isfinite(ev.delta) ? std::fabs(ev.delta) : 1e300;
        if (absDelta < res.bestAbs || res.evaluations == 1) {
            res.bestAbs = absDelta;
            res.bestD = D;
            res.best = ev;
        }
        if (std::fabs(ev.delta) <= kMisfitTol || res.evaluations >= HE43_MAX_EVALS) return 1;
        return 0;
    };

    double D = Dstart, delta = 0.0, prevD = 0.0, prevDelta = 0.0;
    bool havePrev = false;
    double L = 0.0, U = 0.0;
    for (;;) {
        if (run(D, &delta)) return res;
        if (havePrev && ((delta > 0.0) != (prevDelta > 0.0))) {
            L = std::fmin(D, prevD);
            U = std::fmax(D, prevD);
            break;
        }
        prevD = D;
        prevDelta = delta;
        havePrev = true;
        D *= (delta > 0.0) ? 0.25 : 5.0;
    }
    double a = U - kGolden * (U - L), b = L + kGolden * (U - L);
    double da = 0.0, db = 0.0;
    if (run(a, &da) || run(b, &db) || run(b, &db)) return res;
    for (;;) {
        int st;
        if (std::fabs(db) > std::fabs(da)) {
            U = b;
            b = a;
            db = da;
            a = U - kGolden * (U - L);
            st = run(a, &da);
        } else {
            L = a;
            a = b;
            da = db;
            b = L + kGolden * (U - L);
            st = run(b, &db);
        }
        if (st) return res;
    }
}

double starting_diffusivity(int s, int k, double Do, double Ea, double a, double t)
{
    double D = (k == 0) ? Do * std::exp(-Ea / (kGasConstant * He43tem[s][1])) : He3diff[s][k];
    // Without usable kinetics, start where the step releases a thin rim.
    if (!(D > 0.0) || !std::isfinite(D)) D = 1e-6 * a * a / t;
    return D;
}

void write_problem_lines(FILE* f, const StepFit& sf, const Evaluation& ev)
{
    if (!f || BinaryOutput) return;
    std::fprintf(f, "Problem Timestep %d %d %lg %lg \n", sf.k, ev.node, ev.value, ev.start);
    std::fprintf(f, "Repeat\n");
}

// How the start of a step is given.
enum class StepStart {
    Unit,       // the fit's first step: 1 everywhere, no interpolation
    Grain,      // the prediction's first step: a grain's profile, its rim the surface's concentration
    Degassed,   // the profile a previous step left, its rim forced to 0
};

// Splits the first step's start into its rim value and the rest (see StepFit).
void split_first_start(StepFit& sf, int N)
{
    sf.level = sf.w0[HE43_INTERVALS];
    sf.hasRest = false;
    for (int j = 0; j <= HE43_INTERVALS; j++) {
        sf.rest[j] = sf.w0[j] - sf.level;
        if (sf.rest[j] != 0.0) sf.hasRest = true;
    }
    for (int i = 0; i <= N; i++) sf.fine[i] -= sf.level;
}

// Sets the grid, starting profile and interpolation grid of step k.
// rPrev/wPrev: the profile carried from the previous step and its grid, moved
// onto the step's grid when that changes.
void prepare_step(StepFit& sf, double* rPrev, double* wPrev, StepStart start)
{
    const bool uniformStart = (start == StepStart::Unit);
    const int k = sf.k, K = sf.K;
    if (k <= K) {
        uniform_grid(sf.a, sf.r);
        if (k < K) transform_r(HE43_INTERVALS, sf.r);
    } else {
        std::memcpy(sf.r, rPrev, sizeof sf.r);
    }
    sf.tables = &grid_tables(k < K);
    int N = HE43_INTERVALS;
    if (uniformStart) {
        unit_profile(wPrev);
        std::memcpy(rPrev, sf.r, sizeof sf.r);
    } else {
        if (k != K) {
            const double last = sf.r[HE43_INTERVALS] - sf.r[HE43_INTERVALS - 1];
            const double ratio = sf.a / last;
            N = ratio < kMaxFineIntervals ? static_cast<int>(ratio) + 1 : kMaxFineIntervals;
        }
        static ProfileSpline sp;
        sp.fit(rPrev, wPrev, sf.a, start == StepStart::Grain);
        interpolate_start(sf, sp, N);
        if (std::memcmp(rPrev, sf.r, sizeof sf.r) != 0) {
            // The grid changes (the refined grid starts or ends here): carry
            // on with the profile on the new grid.
            for (int j = 0; j <= HE43_INTERVALS; j++) wPrev[j] = sp.at(sf.r[j]);
            std::memcpy(rPrev, sf.r, sizeof sf.r);
        }
    }
    std::memcpy(sf.w0, wPrev, sizeof sf.w0);
    if (uniformStart) {
        sf.level = 1.0;
        sf.hasRest = false;
    } else if (start == StepStart::Grain) {
        split_first_start(sf, N);
    } else {
        sf.level = 0.0;
        sf.hasRest = true;
        std::memcpy(sf.rest, sf.w0, sizeof sf.rest);
    }
    sf.unitContent = unit_content_on(sf.r);
    sf.Hstart = he43_content(sf.r, sf.w0, HE43_INTERVALS);
}

// The set's step data can be fitted: rows, step count, radius, a 3He total,
// positive durations and temperatures.
bool fit_inputs_usable(int s)
{
    if (!step_rows_ready(s) || !(He43R1[s] > 0.0) || !(He3total[s] > 0.0)) {
        std::printf("4He/3He fit of sample %d: no usable step data (steps %d, radius %g um, 3He total %g)\n", s,
                    valid_set(s) ? MNHensteps[s] : 0, valid_set(s) ? He43R1[s] : 0.0,
                    valid_set(s) ? He3total[s] : 0.0);
        return false;
    }
    for (int i = 1; i <= MNHensteps[s]; i++) {
        if (!(He43ti[s][i] > 0.0) || !(He43tem[s][i] > 0.0)) {
            std::printf("4He/3He fit of sample %d: step %d has duration %g s and temperature %g K\n", s, i,
                        He43ti[s][i], He43tem[s][i]);
            return false;
        }
    }
    return true;
}

// The search of one step, repeated with a ten times larger starting
// diffusivity while its profile rises above the start; the last allowed
// repeat holds rising nodes instead, so every step ends.
SearchResult fit_step(StepFit& sf, double D0, FILE* f)
{
    double factor = 1.0;
    sf.clampRises = 0;
    for (int repeat = 0;; repeat++) {
        SearchResult res = search_diffusivity(sf, D0 * factor);
        if (!res.problem) return res;
        write_problem_lines(f, sf, res.problemEval);
        factor *= 10.0;
        if (repeat + 1 >= HE43_MAX_REPEATS) {
            std::printf("4He/3He fit of sample %d, step %d: the profile rose in %d attempts; "
                        "it is repeated once more with rising nodes held at their starting values\n",
                        sf.s, sf.k + 1, HE43_MAX_REPEATS);
            sf.clampRises = 1;
        }
    }
}

}  // namespace

// ---- The prediction ------------------------------------------------------------------

namespace {

// The grain model's profile divided by its centre value (by its largest
// value when the centre holds no He). Its rim node is the concentration at
// the surface before the first step, as the 3He's 1 is: a grain that never
// lost He keeps it (the grain model's rim then follows its neighbour).
void relative_4he_profile(const double* profile, double* w)
{
    for (int j = 0; j <= HE43_INTERVALS; j++) w[j] = profile[j];
    double scale = w[0];
    if (!(scale > 0.0)) {
        scale = 0.0;
        for (int j = 0; j <= HE43_INTERVALS; j++) scale = std::fmax(scale, w[j]);
    }
    for (int j = 0; j <= HE43_INTERVALS; j++) w[j] = scale > 0.0 ? w[j] / scale : 0.0;
}

// RHe43total of every step. The 4He is degassed as the 3He was fitted: on
// the fit's grids (refined towards the rim until the switch step), its
// uniform part through the first step by the same closed form, and each step
// by the fit's diffusivity and form, so that a profile shaped like the 3He
// is released as the 3He was. Static: the interpolation buffer is kept from
// call to call.
void predict_ratios(int s, double a, double* rPrev, double* wPrev)
{
    static StepFit sf;
    static double wNew[HE43_NODES];
    sf.s = s;
    sf.a = a;
    sf.K = switch_step(s);
    RHe43total[s][0] = 0.0;
    for (int k = 0; k < MNHensteps[s]; k++) {
        sf.k = k;
        sf.t = He43ti[s][k + 1];
        prepare_step(sf, rPrev, wPrev, k == 0 ? StepStart::Grain : StepStart::Degassed);
        degas_step(sf, He3diff[s][k + 1], He43SHORT[s][k + 1], wNew);
        // Unlike the 3He, which only falls, the 4He of a grain with a rich
        // rim also moves inwards, and rises there: only what falls below 0 is
        // held.
        for (int j = 0; j <= HE43_INTERVALS; j++) wNew[j] = std::fmax(wNew[j], 0.0);
        const double d4 = sf.Hstart - he43_content(sf.r, wNew, HE43_INTERVALS);
        const double d3 = del3HeF[s][k + 1];
        RHe43total[s][k + 1] = (d3 > 0.0 && Rtotal_av[s] > 0.0) ? (d4 / d3) / Rtotal_av[s] : RHe43total[s][k];
        std::memcpy(wPrev, wNew, sizeof wNew);
    }
}

// Minus the mean absolute z-score of the used steps, with the log of the
// scaled error added when a fixed error scaling is set; 0 without a used step.
double ratio_misfit(int s)
{
    double sum = 0.0;
    int used = 0;
    for (int step = 1; step <= MNHensteps[s]; step++) {
        if (He43use[s][step] <= 0) continue;
        used++;
        const double sigma = He43err[s][step] * MHe43alpha[s] * He43ErrorScaling[s];
        const double z = sigma > 0.0 ? (RHe43total[s][step] - He43[s][step]) / sigma : 0.0;
        sum += std::fabs(z);
        if (He43ErrorScaling[s] != 1.0 && sigma > 0.0) sum += std::log(sigma);
    }
    return used > 0 ? -sum / used : 0.0;
}

// The prediction as a ready-made companion block, for a synthetic sample.
void write_synthetic_block(FILE* out, int s, double a)
{
    const double cm = a * 100.0;
    std::fprintf(out, "********** 4/3 data Cut here **********\n");
    std::fprintf(out, "! grain_radius(cm) grain_radius(cm) bulk[U](ppm) bulk[Th](ppm) age1 error scaling\n");
    std::fprintf(out, "%lf %lf %lf %lf %f %f %f %f\n", cm, cm, static_cast<double>(MHe_obs[0][1][s]),
                 static_cast<double>(MHe_obs[0][2][s]), HeA_age, 0.05f * HeA_age, 1.0, 1.0);
    std::fprintf(out, "! Iflag F +/- R/Rbulk +/-\n");
    for (int step = 1; step <= MNHensteps[s]; step++)
        std::fprintf(out, "%d\t%lf\t%lf\t%lf\t%lf\n", step, FHe3total[s][step], 0.05 * FHe3total[s][step],
                     RHe43total[s][step], 0.05 * RHe43total[s][step]);
    std::fprintf(out,
                 "********** To here and paste into a separate file with the same name + 43, e.g. "
                 "SampleName43.txt ********** Misfit = %lf\n",
                 He43Misfit1);
}

}  // namespace

// ---- Public routines ----------------------------------------------------------------

void transform_r(int nr, double* r)
{
    if (nr < 1 || nr > HE43_INTERVALS) return;
    const double rmax = r[nr];
    const double T = 1.0 - std::exp(kRimAlpha);
    double mapped[HE43_NODES];
    for (int i = 0; i <= nr; i++) mapped[i] = rmax - ((1.0 - std::exp(kRimAlpha * r[i] / rmax)) / T) * rmax;
    for (int i = 0; i <= nr; i++) r[nr - i] = mapped[i];
}

int he43_series_terms(double D, double t, double a, double* e)
{
    const double base = D * t * kPi * kPi / (a * a);
    const double logLimit = std::log(kSeriesRatio);
    for (int m = 1; m <= kMaxFactors; m++) {
        e[m - 1] = std::exp(-base * m * m);
        // Compared in the exponent: the factors underflow on hot steps.
        if (m >= 2 && -base * (m * m - 1.0) <= logLimit) return (m <= 50) ? m - 1 : 0;
    }
    return 0;
}

double he43_content(const double* r, const double* w, int nr)
{
    double sum = 0.0;
    for (int j = 0; j < nr; j++)
        sum += (r[j] * r[j] * w[j] + r[j + 1] * r[j + 1] * w[j + 1]) * (r[j + 1] - r[j]) / 2.0;
    return 4.0 * kPi * sum;
}

int HeStepHeat_diff(double Do, double Ea, int s)
{
    if (!fit_inputs_usable(s)) return 1;
    const int n = MNHensteps[s];
    const int truncate = block_truncates(s);
    FILE* f = open_block_file(kDiffName, truncate);
    if (f) write_block_header(f, s, n, "Sample %d %d\n");

    StepFit sf;
    sf.s = s;
    sf.a = He43R1[s] * 1e-6;
    He43tem[s][0] = He43tem[s][1];
    const double He3sum = unit_content(sf.a);
    He3SumF[s] = He3sum;
    normalise_release(s, He3sum);
    sf.K = switch_step(s);
    FHe3total[s][0] = del3HeF[s][0] = He3diff[s][0] = 0.0;
    He43SHORT[s][0] = 0;

    double rPrev[HE43_NODES], wPrev[HE43_NODES];
    uniform_grid(sf.a, rPrev);
    double lastF = 0.0;
    for (int k = 0; k < n; k++) {
        sf.k = k;
        sf.t = He43ti[s][k + 1];
        sf.target = He3[s][k + 1];
        sf.Fbefore = FHe3total[s][k];
        prepare_step(sf, rPrev, wPrev, k == 0 ? StepStart::Unit : StepStart::Degassed);
        const SearchResult res = fit_step(sf, starting_diffusivity(s, k, Do, Ea, sf.a, sf.t), f);
        He3diff[s][k + 1] = res.bestD;
        He43SHORT[s][k + 1] = res.best.usedShort;
        del3HeF[s][k + 1] = sf.Hstart - res.best.H;
        FHe3total[s][k + 1] = res.best.F;
        lastF = res.lastF;
        if (f) write_diff_record(f, make_diff_record(s, k + 1, res.evaluations, res.bestAbs, He3sum, lastF));
        // Carry the profile of the stored diffusivity, so that the next step
        // starts from the state the stored fit describes.
        std::memcpy(wPrev, res.best.w, sizeof wPrev);
        std::memcpy(rPrev, sf.r, sizeof rPrev);
    }
    if (f) std::fclose(f);
    write_rerun_block(s, lastF, truncate);
    return 0;
}

void HeStepHeatProfile(int s, const double* profile4He)
{
    if (!step_rows_ready(s) || !(He43R1[s] > 0.0)) {
        std::printf("4He/3He prediction of sample %d: no fitted step data\n", s);
        if (valid_set(s)) He43Misfit[s] = He43Misfit1 = 0.0;
        return;
    }
    static double rStart[HE43_NODES], wStart[HE43_NODES];
    const double a = He43R1[s] * 1e-6;
    uniform_grid(a, rStart);
    relative_4he_profile(profile4He, wStart);
    Rtotal_av[s] = He3SumF[s] > 0.0 ? he43_content(rStart, wStart, HE43_INTERVALS) / He3SumF[s] : 0.0;
    predict_ratios(s, a, rStart, wStart);
    He43Misfit1 = ratio_misfit(s);
    He43Misfit[s] = He43Misfit1;
    if (GEN_SYNTHETIC > 1 && He43SyntheticStream) write_synthetic_block(He43SyntheticStream, s, a);
}

void HeStepHeat(int s)
{
    HeStepHeatProfile(s, HeA);
}

// ---- Taking a fit back from "43HeDiffRERUN.txt" ------------------------------------

namespace {

constexpr int kRerunValues = 8;

struct RerunBlock {
    int present;
    int n;
    int step[HE43_STEP_CAP];                 // signed step numbers, 1..n
    double v[HE43_STEP_CAP][kRerunValues];
};

// Blocks of the previous set-up's file, taken when a set-up begins.
RerunBlock rerunCache[MAXSETS];

bool read_i32(FILE* f, int* v)
{
    int32_t x;
    if (std::fread(&x, sizeof x, 1, f) != 1) return false;
    *v = x;
    return true;
}

bool read_f64(FILE* f, double* v)
{
    return std::fread(v, sizeof *v, 1, f) == 1;
}

bool block_header_ok(int s, int n)
{
    return valid_set(s) && n >= 1 && n <= HE43_MAX_STEPS;
}

// One block after its header; false when the file ends or a value is malformed.
bool read_binary_steps(FILE* f, RerunBlock* b)
{
    for (int i = 1; i <= b->n; i++) {
        if (!read_i32(f, &b->step[i])) return false;
        for (int q = 0; q < kRerunValues; q++)
            if (!read_f64(f, &b->v[i][q])) return false;
    }
    return true;
}

bool read_text_steps(FILE* f, RerunBlock* b)
{
    char line[1024];
    for (int i = 1; i <= b->n; i++) {
        if (!std::fgets(line, sizeof line, f)) return false;
        double* v = b->v[i];
        if (std::sscanf(line, "%d %lg %lg %lg %lg %lg %lg %lg %lg", &b->step[i], &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7]) != 1 + kRerunValues)
            return false;
    }
    return true;
}

// Reads every complete block of the file into blocks[] (a later block of a
// set replaces an earlier one). The text and binary forms are told apart by
// the second byte: a binary file starts with a small int32, a text file with
// digits and blanks. Returns 0, 1 when the file cannot be opened, 2 when it
// ends inside a block or holds something else.
int parse_rerun_file(const char* path, RerunBlock* blocks)
{
    for (int s = 0; s < MAXSETS; s++) blocks[s].present = 0;
    const char* refused = nullptr;
    FILE* f = OpenRegularFile(path, "rb", &refused);
    if (!f) {
        if (refused) std::printf("%s: %s\n", path, refused);
        return 1;
    }
    unsigned char head[2] = {1, 1};
    const size_t got = std::fread(head, 1, 2, f);
    std::rewind(f);
    const bool binary = (got == 2 && head[1] == 0);
    RerunBlock b;
    int status = 0;
    for (;;) {
        int s = 0, n = 0;
        if (binary) {
            if (!read_i32(f, &s)) break;
            if (!read_i32(f, &n)) {
                status = 2;
                break;
            }
        } else {
            char line[1024];
            if (!std::fgets(line, sizeof line, f)) break;
            if (std::strspn(line, " \t\r\n") == std::strlen(line)) continue;
            if (std::sscanf(line, "%d %d", &s, &n) != 2) {
                status = 2;
                break;
            }
        }
        if (!block_header_ok(s, n)) {
            status = 2;
            break;
        }
        b.n = n;
        if (!(binary ? read_binary_steps(f, &b) : read_text_steps(f, &b))) {
            status = 2;
            break;
        }
        b.present = 1;
        blocks[s] = b;
    }
    std::fclose(f);
    return status;
}

// Puts a kept block into the set's step arrays and re-derives what the file
// does not hold: the unit grain's content, the normalised 3He errors and
// which steps the fit had to solve with the short-time form (those before
// the switch step).
int apply_rerun_block(int s, const RerunBlock& b, bool keepUseFlags)
{
    if (!b.present || !step_rows_ready(s) || b.n != MNHensteps[s]) return 1;
    for (int i = 1; i <= b.n; i++) {
        const double* v = b.v[i];
        if (!keepUseFlags) He43use[s][i] = b.step[i] > 0 ? 1 : 0;
        He43ti[s][i] = v[0];
        He43tem[s][i] = v[1];
        He3atoms[s][i] = v[2];
        del3HeF[s][i] = v[3];
        FHe3total[s][i] = v[4];
        He3diff[s][i] = v[5];
        He3[s][i] = v[7];
    }
    He43tem[s][0] = He43tem[s][1];
    FHe3total[s][0] = del3HeF[s][0] = He3diff[s][0] = 0.0;
    const double He3sum = unit_content(He43R1[s] * 1e-6);
    He3SumF[s] = He3sum;
    if (He3total[s] > 0.0)
        for (int i = 1; i <= b.n; i++) He3atomserr[s][i] *= He3sum / (He3total[s] / 1e6);
    const int K = switch_step(s);
    He43SHORT[s][0] = 0;
    for (int k = 0; k < b.n; k++) He43SHORT[s][k + 1] = (k < K);
    return 0;
}

bool same_value(double kept, double read)
{
    return std::fabs(kept - read) <= 1e-5 * std::fabs(read) + 1e-300;
}

// A kept block belongs to the set's measurements when it has their schedule
// and their cumulative 3He fractions (to the precision of the text form);
// a block of another sample that had the same index is not taken back.
bool block_fits_measurements(int s, const RerunBlock& b)
{
    if (!b.present || !step_rows_ready(s) || b.n != MNHensteps[s]) return false;
    for (int i = 1; i <= b.n; i++) {
        if (!same_value(b.v[i][0], He43ti[s][i]) || !same_value(b.v[i][1], He43tem[s][i]) ||
            !same_value(b.v[i][7], He3[s][i]))
            return false;
    }
    return true;
}

// The set-up block of a set whose fit was taken back: no search was made, and
// the misfit is that of the stored cumulative fraction.
void write_reloaded_blocks(int s, double lastF)
{
    const int truncate = block_truncates(s);
    FILE* f = open_block_file(kDiffName, truncate);
    if (f) {
        const int n = MNHensteps[s];
        write_block_header(f, s, n, "Sample %d %d\n");
        for (int step = 1; step <= n; step++) {
            const double target = He3[s][step];
            const double misfit = target > 0.0 ? std::fabs((FHe3total[s][step] - target) / target) : 0.0;
            write_diff_record(f, make_diff_record(s, step, 0, misfit, He3SumF[s], lastF));
        }
        std::fclose(f);
    }
    write_rerun_block(s, lastF, truncate);
}

}  // namespace

void BeginHe43Setup()
{
    filesStarted = 0;
    lastSetWritten = -1;
    char* path = file_in_run_directory(kRerunName);
    if (!path) {
        for (RerunBlock& b : rerunCache) b.present = 0;
        return;
    }
    if (parse_rerun_file(path, rerunCache) == 2)
        std::printf("%s: only its complete leading blocks are used\n", path);
    std::free(path);
}

int ReloadHe43Sample(int s)
{
    // The use flags just read are the user's current choice; the fit does not depend on them.
    if (!valid_set(s) || !block_fits_measurements(s, rerunCache[s]) || apply_rerun_block(s, rerunCache[s], true))
        return 1;
    write_reloaded_blocks(s, rerunCache[s].v[rerunCache[s].n][6]);
    return 0;
}

int ReadHe43RerunBlock(const char* path, int s)
{
    static RerunBlock blocks[MAXSETS];
    if (!valid_set(s)) return 1;
    const int status = parse_rerun_file(path, blocks);
    if (status == 1) return 1;
    return apply_rerun_block(s, blocks[s], false);
}

int RemoveHe43RerunFile(const char* prefix)
{
    std::string path = std::string(prefix ? prefix : "") + kRerunName;
    errno = 0;
    if (std::remove(path.c_str()) == 0 || errno == ENOENT) return 0;
    return 1;
}

// ---- The "43" companion file ---------------------------------------------------------

namespace {

constexpr int kGrainFields = 5;
constexpr int kStepFields = 7;

int he43_report(const char* path, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TextComplainV(SetupMessage, sizeof SetupMessage, 1, path, line, format, args);
    va_end(args);
    return 1;
}

// 1: a record of at most TEXT_LINE_FIELDS fields; 0: end of file; -1: refused
// (reported).
int next_record(TextFile& r)
{
    const int got = TextNextRecord(&r);
    if (got > 0 && r.count > TEXT_LINE_FIELDS) return -TextFail(&r, "more than %d fields", TEXT_LINE_FIELDS);
    return got;
}

// The step numbers and flags of the file are small; anything past a million
// is a typing slip, not a count.
int integer_field(TextFile& r, int i, const char* name, int* v)
{
    // A whole number may also be written with an exponent (1e3).
    double x = 0;
    const bool number = TextParseNumber(r.field[i], &x) == TEXT_NUMBER;
    if (number && x == std::floor(x) && x >= -1000000.0 && x <= 1000000.0) {
        *v = static_cast<int>(x);
        return 0;
    }
    if (number && x == std::floor(x))
        return TextFail(&r, "field %d (%s) is %s, outside -1000000 to 1000000", i + 1, name, r.field[i]);
    return TextFail(&r, "field %d (%s) is not a whole number: \"%s\"", i + 1, name, r.field[i]);
}

struct He43File {
    double radius, scaling, scaleMin, scaleMax;
    int sampleScale;
    int n;
    int use[HE43_STEP_CAP];
    double minutes[HE43_STEP_CAP], celsius[HE43_STEP_CAP];
    double he3[HE43_STEP_CAP], he3err[HE43_STEP_CAP];
    double ratio[HE43_STEP_CAP], ratioErr[HE43_STEP_CAP];
};

// Field i (from 0), already read into v, is at most hi.
int field_at_most(TextFile* tf, int i, const char* name, double hi, double v)
{
    return v <= hi ? 0 : TextFail(tf, "field %d (%s) is %g, it must be at most %g", i + 1, name, v, hi);
}

int read_grain_record(TextFile& r, He43File* d)
{
    const int got = next_record(r);
    if (got < 0) return 1;
    if (got == 0) return TextFail(&r, "the file ends before the grain line");
    if (TextExpectFields(&r, kGrainFields,
                         "grain line (radius, error scaling, scale minimum, scale maximum, sample flag)"))
        return 1;
    if (TextNumberField(&r, 0, "grain radius, um", 0.0, true, &d->radius) ||
        field_at_most(&r, 0, "grain radius, um", LARGEST_GRAIN_RADIUS_UM, d->radius) ||
        TextNumberField(&r, 1, "error scaling", 0.0, true, &d->scaling) ||
        TextNumberField(&r, 2, "error-scale minimum", 0.0, true, &d->scaleMin) ||
        TextNumberField(&r, 3, "error-scale maximum", d->scaleMin, false, &d->scaleMax) ||
        integer_field(r, 4, "sample flag", &d->sampleScale))
        return 1;
    if (d->sampleScale != 0 && d->sampleScale != 1)
        return TextFail(&r, "field 5 (sample flag) is %d, it must be 0 or 1", d->sampleScale);
    return 0;
}

int read_count_record(TextFile& r, He43File* d)
{
    const int got = next_record(r);
    if (got < 0) return 1;
    if (got == 0) return TextFail(&r, "the file ends before the step count");
    if (TextExpectFields(&r, 1, "step count line") || integer_field(r, 0, "number of steps", &d->n)) return 1;
    if (d->n < 1 || d->n > HE43_MAX_STEPS)
        return TextFail(&r, "%d heating steps: 1 to %d are allowed", d->n, HE43_MAX_STEPS);
    return 0;
}

// The ratio misfit divides by the error: a ratio past +-1000 (bulk ratios are
// of order 1) or an error of less than 1e-6 would overflow it. The releases
// are summed, so each stays within single precision.
constexpr double kLargestRatio = 1000.0;
constexpr double kSmallestRatioError = 1e-6;
constexpr double kLongestStepMinutes = 1e6;

int check_step_magnitudes(TextFile& r, const He43File& d, int i)
{
    if (d.minutes[i] > kLongestStepMinutes)
        return TextFail(&r, "field 2 (duration, minutes) is %g, longer than %g minutes (two years)", d.minutes[i],
                        kLongestStepMinutes);
    if (d.ratio[i] > kLargestRatio)
        return TextFail(&r, "field 6 (4He/3He over bulk) is %g, beyond %g", d.ratio[i], kLargestRatio);
    if (d.ratioErr[i] > 0.0 && d.ratioErr[i] < kSmallestRatioError)
        return TextFail(&r, "field 7 (4He/3He error) is %g: 0, or at least %g", d.ratioErr[i], kSmallestRatioError);
    if (d.he3[i] > LARGEST_STORED_VALUE || d.he3err[i] > LARGEST_STORED_VALUE)
        return TextFail(&r, "the 3He release %g +- %g lies beyond 3.4e38", d.he3[i], d.he3err[i]);
    return 0;
}

int read_step_record(TextFile& r, He43File* d, int i)
{
    const int got = next_record(r);
    if (got < 0) return 1;
    if (got == 0) return TextFail(&r, "the file ends after %d of the %d announced steps", i - 1, d->n);
    if (TextExpectFields(&r, kStepFields, "step line (use, minutes, deg C, 3He, error, R/Rbulk, error)") ||
        integer_field(r, 0, "use flag", &d->use[i]) ||
        TextNumberField(&r, 1, "duration, minutes", 0.0, true, &d->minutes[i]) ||
        // A laboratory step runs at room temperature or above; below 0 C the
        // fitted diffusivity underflows to 0.
        TextNumberField(&r, 2, "temperature, deg C", 0.0, false, &d->celsius[i]) ||
        TextNumberField(&r, 3, "3He released", 0.0, false, &d->he3[i]) ||
        TextNumberField(&r, 4, "3He error", 0.0, false, &d->he3err[i]) ||
        TextNumberField(&r, 5, "4He/3He over bulk", -kLargestRatio, false, &d->ratio[i]) ||
        TextNumberField(&r, 6, "4He/3He error", 0.0, false, &d->ratioErr[i]))
        return 1;
    return check_step_magnitudes(r, *d, i);
}

int read_he43_records(TextFile& r, He43File* d)
{
    if (read_grain_record(r, d) || read_count_record(r, d)) return 1;
    for (int i = 1; i <= d->n; i++)
        if (read_step_record(r, d, i)) return 1;
    const int more = next_record(r);
    if (more < 0) return 1;
    if (more > 0)
        return TextFail(&r, "more lines than the %d announced steps (at most %d steps)", d->n, HE43_MAX_STEPS);
    double total = 0.0;
    for (int i = 1; i <= d->n; i++) total += d->he3[i];
    if (!(total > 0.0)) return TextFail(&r, "the 3He releases of the steps sum to zero");
    return 0;
}

template <typename T>
T* fresh_row(T*& row)
{
    std::free(row);
    row = static_cast<T*>(std::calloc(HE43_STEP_CAP, sizeof(T)));
    return row;
}

int store_he43_file(const char* path, int s, const He43File& d)
{
    if (!fresh_row(He43use[s]) || !fresh_row(He43ti[s]) || !fresh_row(He43tem[s]) || !fresh_row(He3atoms[s]) ||
        !fresh_row(He3atomserr[s]) || !fresh_row(del3HeF[s]) || !fresh_row(FHe3total[s]) ||
        !fresh_row(He3diff[s]) || !fresh_row(He3[s]) || !fresh_row(He43[s]) || !fresh_row(He43err[s]))
        return he43_report(path, 0, "out of memory for the step rows");
    double total = 0.0;
    for (int i = 1; i <= d.n; i++) total += d.he3[i];
    double cumulative = 0.0;
    for (int i = 1; i <= d.n; i++) {
        He43use[s][i] = d.use[i];
        He43ti[s][i] = d.minutes[i] * 60.0;
        He43tem[s][i] = d.celsius[i] + 273.15;
        He3atoms[s][i] = d.he3[i];
        He3atomserr[s][i] = d.he3err[i];
        cumulative += d.he3[i];
        He3[s][i] = cumulative / total;
        He43[s][i] = d.ratio[i];
        He43err[s][i] = d.ratioErr[i];
        He43SHORT[s][i] = 0;
    }
    He43tem[s][0] = He43tem[s][1];
    He3total[s] = total * 1e6;
    MNHe43[s] = 1;
    MNHensteps[s] = d.n;
    He43R1[s] = d.radius;
    He43ErrorScaling[s] = d.scaling;
    He43ErrorMin[s] = d.scaleMin;
    He43ErrorMax[s] = d.scaleMax;
    MySampleHe43[s] = d.sampleScale;
    MHe43alpha[s] = 1.0f;
    HaveHe43 = 1;
    return 0;
}

}  // namespace

int ReadHe43File(const char* path, int s)
{
    if (!path) path = "(no file name)";
    if (!valid_set(s)) return he43_report(path, 0, "data set %d is outside 0..%d", s, MAXSETS - 1);
    TextFile r;
    if (TextOpenRecords(&r, path, SetupMessage, sizeof SetupMessage)) return 1;
    static He43File d;
    const int status = read_he43_records(r, &d);
    TextClose(&r);
    if (status) return 1;
    return store_he43_file(path, s, d);
}

int LoadHe43Sample(const char* path, int s, double Do, double Ea)
{
    if (ReadHe43File(path, s)) return 1;
    if (Reload43[s] && ReloadHe43Sample(s) == 0) return 0;
    if (HeStepHeat_diff(Do, Ea, s)) return he43_report(path, 0, "its 3He release cannot be fitted");
    Reload43[s] = 1;
    return 0;
}
