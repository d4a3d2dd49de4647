#include "normal_shared.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "mix_random.h"
#include "checked_file.h"

int R1 = 0;
double* xx = nullptr;
double* err = nullptr;
char* myfoo = nullptr;
int foolength = 0;
int (*fDialog)(int) = nullptr;

int R = 0;
int KM = 0;
int UPALPHA = 0;
int SIGMA_BOUND = 0;
int BUIN = 0;
int MAX = 0;
int MAX1 = 0;
int ithin = 1;
int KC = 0;
int n = 0;
int prop_flag = 0;

filenam files[MIX_MAX_COMPONENTS];
int SAMPLE[MIX_MAX_COMPONENTS];

FILE* fileout = nullptr;
FILE* filecred = nullptr;
FILE* filetmp = nullptr;
FILE* fileAge = nullptr;
FILE* fileOUT[MIX_MAX_COMPONENTS];
FILE* fileLL = nullptr;
FILE* fileMAP = nullptr;

double* DIC = nullptr;
double* pD = nullptr;

FILE* open_in_run_dir(const char* name, const char* mode)
{
    std::string path = myfoo ? std::string(myfoo) : std::string();
    path += name;
    FILE* f = OpenOutputFile(path.c_str(), mode);
    // Records go out every iteration: a large buffer keeps the writes few.
    if (f)
        std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    return f;
}

namespace {

void put_chars(FILE* f, const char* first, const char* last)
{
    fwrite_unlocked(first, 1, static_cast<size_t>(last - first), f);
}

// to_chars gives printf's text for finite values ("as if by printf in the C
// locale"); the rare others keep printf itself.
void put_formatted(FILE* f, double v, std::chars_format form, const char* printf_form)
{
    if (!f)
        return;
    if (!std::isfinite(v)) {
        std::fprintf(f, printf_form, v);
        return;
    }
    char buf[400]; // fixed notation of the largest double needs 316
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, form, 6);
    if (r.ec != std::errc()) {
        std::fprintf(f, printf_form, v);
        return;
    }
    put_chars(f, buf, r.ptr);
}

} // namespace

void put_lf(FILE* f, double v) { put_formatted(f, v, std::chars_format::fixed, "%lf"); }
void put_lg(FILE* f, double v) { put_formatted(f, v, std::chars_format::general, "%lg"); }

void put_d(FILE* f, int v)
{
    if (!f)
        return;
    char buf[16];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    put_chars(f, buf, r.ptr);
}

void put_text(FILE* f, const char* s)
{
    if (f)
        fputs_unlocked(s, f);
}

void write_sampled_ages_line(FILE* f, int n, int k, double like, int nacc, int nacc1, double alpha, const double* y,
                             int count)
{
    if (!f)
        return;
    put_d(f, n);
    put_text(f, " ");
    put_d(f, k);
    put_text(f, " ");
    put_lg(f, like);
    put_text(f, " ");
    put_d(f, nacc);
    put_text(f, " ");
    put_d(f, nacc1);
    put_text(f, " ");
    put_lf(f, alpha);
    put_text(f, " ");
    for (int i = 0; i < count; i++) {
        put_lf(f, y[i]);
        put_text(f, " ");
    }
    put_text(f, "\n");
}

void write_chain_line(FILE* f, int n, int k, double like, double logpost, double alpha)
{
    if (!f)
        return;
    put_d(f, n);
    put_text(f, " ");
    put_d(f, k);
    for (double v : {like, logpost, alpha}) {
        put_text(f, " ");
        put_lf(f, v);
    }
    put_text(f, "\n");
}

void set_run_directory(const char* directory, int dirlength)
{
    // The shell's length counts characters; never read past the string's end
    // whatever length it passes.
    size_t len = directory ? std::strlen(directory) : 0;
    if (dirlength >= 0 && static_cast<size_t>(dirlength) < len)
        len = static_cast<size_t>(dirlength);
    char* buf = static_cast<char*>(std::realloc(myfoo, len + 1));
    if (!buf)
        return;
    if (len > 0)
        std::memcpy(buf, directory, len);
    buf[len] = '\0';
    myfoo = buf;
    foolength = static_cast<int>(len);
}

double maxmin(double* vec, int a, int b)
{
    double best = vec[0];
    for (int i = 1; i < a; i++) {
        if (b != 0 ? vec[i] > best : vec[i] < best)
            best = vec[i];
    }
    return best;
}

void forward_transform_data(int R, double* y, double* epsilon, double /*escale*/, double xmax, double xmin)
{
    const double span = xmax - xmin;
    for (int i = 0; i < R; i++) {
        y[i] = 0.0 + (y[i] - xmin) / span;
        epsilon[i] = epsilon[i] / span;
    }
}

void reverse_transform_data(int R, double* y, double* epsilon, double /*escale*/, double xmax, double xmin, int ii)
{
    const double span = xmax - xmin;
    for (int i = 0; i < R; i++) {
        y[i] = y[i] * span + xmin;
        if (ii > 0)
            epsilon[i] = epsilon[i] * span;
    }
}

namespace {
// P(N(xi, 1 / kappa) > t), accurate in both tails.
double normal_upper_tail(double t, double xi, double kappa)
{
    return 0.5 * std::erfc((t - xi) * std::sqrt(kappa) / std::sqrt(2.0));
}
} // namespace

double mean_prior_log_mass(double xi, double kappa, double lo, double hi)
{
    const double from = lo > 0.0 ? lo : 0.0;
    return std::log(normal_upper_tail(from, xi, kappa) - normal_upper_tail(hi, xi, kappa));
}

double birth_mean_log_ratio(double xi, double kappa, double lo, double hi)
{
    return std::log(normal_upper_tail(0.0, xi, kappa)) - mean_prior_log_mass(xi, kappa, lo, hi);
}

double range_checked_likelihood(double like)
{
    const bool outside = prop_flag == 1;
    prop_flag = 0;
    return outside ? -std::numeric_limits<double>::infinity() : like;
}

double first_stage_proposal_log_ratio(double ystar, double y, double z, double step)
{
    const double from_y = ystar - y, from_z = ystar - z;
    return (from_y * from_y - from_z * from_z) / (2.0 * step * step);
}

double priorp(double* pi, double delta, int k)
{
    if (k <= 1)
        return 0.0;
    const double last = pi[k - 1];
    double sum_ratio = 0.0;
    double sum_log_ratio = 0.0;
    for (int i = 0; i < k - 1; i++) {
        sum_log_ratio += std::log(pi[i] / last);
        sum_ratio += pi[i] / last;
    }
    return delta * sum_log_ratio - k * delta * std::log(1.0 + sum_ratio) + gammaln(k * delta) - k * gammaln(delta);
}

void sort(double* mu, int* pro6, int k)
{
    if (k <= 0)
        return;
    // Selection keeps equal values in storage order: only a strictly smaller
    // value displaces the candidate.
    bool placed[MIX_MAX_COMPONENTS + 1] = {false};
    const int count = k > MIX_MAX_COMPONENTS + 1 ? MIX_MAX_COMPONENTS + 1 : k;
    for (int pos = 0; pos < count; pos++) {
        int best = -1;
        for (int i = 0; i < count; i++) {
            if (placed[i])
                continue;
            if (best < 0 || mu[i] < mu[best])
                best = i;
        }
        placed[best] = true;
        pro6[pos] = best;
    }
}

void k1sort(int n, float* ra)
{
    if (n < 2)
        return;
    int l = (n >> 1) + 1;
    int ir = n;
    for (;;) {
        float rra;
        if (l > 1) {
            rra = ra[--l];
        } else {
            rra = ra[ir];
            ra[ir] = ra[1];
            if (--ir == 1) {
                ra[1] = rra;
                return;
            }
        }
        int i = l;
        int j = l + l;
        while (j <= ir) {
            if (j < ir && ra[j] < ra[j + 1])
                j++;
            if (rra < ra[j]) {
                ra[i] = ra[j];
                i = j;
                j <<= 1;
            } else {
                j = ir + 1;
            }
        }
        ra[i] = rra;
    }
}

namespace {

// Binary search over x[1..NX] (ascending) for the slot of xp; returns the
// upper end imax of the final bracket, the first entry greater than xp.
int bracket_upper(int NX, const float* x, float xp)
{
    int imin = 1;
    int imax = NX;
    int icurr = static_cast<int>(std::nearbyint(static_cast<float>(1 + NX) / 2.0f));
    int steps = 0;
    while (imax - imin > 1 && steps < NX) {
        if (x[icurr] > xp) {
            imax = icurr;
            icurr = (imin + imax + 1) / 2;
        } else {
            imin = icurr;
            icurr = (imin + imax) / 2;
        }
        steps++;
    }
    return imax;
}

} // namespace

void velksortlow(int NX, float* x, float xp)
{
    if (NX < 1)
        return;
    if (xp < x[1]) {
        for (int i = NX; i > 1; i--)
            x[i] = x[i - 1];
        x[1] = xp;
        return;
    }
    const int imax = bracket_upper(NX, x, xp);
    for (int i = NX; i > imax; i--)
        x[i] = x[i - 1];
    x[imax] = xp;
}

void velksorthigh(int NX, float* x, float xp)
{
    if (NX < 1)
        return;
    if (xp > x[NX]) {
        for (int i = 0; i < NX; i++)
            x[i] = x[i + 1];
        x[NX] = xp;
        return;
    }
    const int imax = bracket_upper(NX, x, xp);
    for (int i = 1; i < imax - 1; i++)
        x[i] = x[i + 1];
    x[imax - 1] = xp;
}

FILE* begin_replacement(const std::string& path, std::string& tmp)
{
    tmp = path;
    return OpenOutputFile(path.c_str(), "w");
}

bool finish_replacement(FILE* f, const std::string&, const std::string&)
{
    // The stream replaces its file at the close, and only when every write went through.
    return std::fclose(f) == 0;
}
