#include "random.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "special_functions.h"

// ---------------------------------------------------------------------------
// Wichmann-Hill generator, Applied Statistics algorithm AS 183 (1982).
// Kept in single precision: the sampler's chains are reproduced bit for bit
// from the seeds, so the arithmetic must not change.

namespace {

const float UNIF_FLOOR = 1.0e-10f;

// One step x <- a x mod m in Schrage's form, which stays inside int.
int wichmann_hill_step(int x, int a, int m, int q, int r)
{
    x = a * (x % q) - r * (x / q);
    if (x <= 0)
        x += m;
    return x;
}

const double TWO_PI = 6.283185307179586;

} // namespace

void UNIF(float* U, int* JX, int* JY, int* JZ)
{
    *JX = wichmann_hill_step(*JX, 171, 30269, 177, 2);
    *JY = wichmann_hill_step(*JY, 172, 30307, 176, 35);
    *JZ = wichmann_hill_step(*JZ, 170, 30323, 178, 63);
    const float sum = static_cast<float>(*JX) / 30269.0f + static_cast<float>(*JY) / 30307.0f
                      + static_cast<float>(*JZ) / 30323.0f;
    // Fractional part (exact in float); |sum| < 3 * 2^31 / 30269 fits an int
    // even for seeds outside their ranges.
    float u = sum - static_cast<float>(static_cast<int>(sum));
    // Keeps ln U finite for every caller.
    if (u <= 0.0f)
        u = UNIF_FLOOR;
    if (u >= 1.0f)
        u = 1.0f;
    *U = u;
}

void NORMAL(int N, int* JX, int* JY, int* JZ, float* Z)
{
    for (int i = 0; i < N; i++) {
        float u1;
        float u2;
        UNIF(&u1, JX, JY, JZ);
        UNIF(&u2, JX, JY, JZ);
        const double radius = std::sqrt(-2.0 * std::log(static_cast<double>(u1)));
        const double angle = TWO_PI * static_cast<double>(u2);
        // One deviate per pair: u1 itself picks which of the two it is.
        Z[i] = static_cast<float>(u1 <= 0.5f ? radius * std::cos(angle) : radius * std::sin(angle));
    }
}

// ---------------------------------------------------------------------------
// Subtractive generator of Knuth (Seminumerical Algorithms, 3.6) in the form
// of Numerical Recipes' ran3. One table serves the whole process.

namespace {

const long RAN3_MBIG = 1000000000L;
const long RAN3_MSEED = 161803398L;
const double RAN3_FAC = 1.0 / RAN3_MBIG;
const int RAN3_TABLE = 55;

long ran3_table[RAN3_TABLE + 1]; // entries 1..55
int ran3_next = 0;
int ran3_nextp = 0;
bool ran3_seeded = false;

long wrap_mbig(long v)
{
    return v < 0 ? v + RAN3_MBIG : v;
}

void ran3_seed(long idum)
{
    // |LONG_MIN| does not exist; its neighbour stands in so that every long
    // is a valid seed.
    const long magnitude = (idum == LONG_MIN) ? LONG_MAX : std::labs(idum);
    long mj = std::labs(RAN3_MSEED - magnitude) % RAN3_MBIG;
    ran3_table[RAN3_TABLE] = mj;
    long mk = 1;
    for (int i = 1; i < RAN3_TABLE; i++) {
        const int ii = (21 * i) % RAN3_TABLE;
        ran3_table[ii] = mk;
        mk = wrap_mbig(mj - mk);
        mj = ran3_table[ii];
    }
    // Warm the table up.
    for (int k = 1; k <= 4; k++)
        for (int i = 1; i <= RAN3_TABLE; i++)
            ran3_table[i] = wrap_mbig(ran3_table[i] - ran3_table[1 + (i + 30) % RAN3_TABLE]);
    ran3_next = 0;
    ran3_nextp = 31;
    ran3_seeded = true;
}

} // namespace

double ran3(long* idum)
{
    if (*idum < 0 || !ran3_seeded) {
        ran3_seed(*idum);
        *idum = 1;
    }
    if (++ran3_next == RAN3_TABLE + 1)
        ran3_next = 1;
    if (++ran3_nextp == RAN3_TABLE + 1)
        ran3_nextp = 1;
    const long mj = wrap_mbig(ran3_table[ran3_next] - ran3_table[ran3_nextp]);
    ran3_table[ran3_next] = mj;
    return mj * RAN3_FAC;
}

// ---------------------------------------------------------------------------
// Binomial deviates (Numerical Recipes' bnldev on ran3).

namespace {

const double PI = 3.141592653589793;

// What depends only on n, or only on p, is kept from the previous call.
int bnl_nold = -1;
float bnl_en = 0.0f;
float bnl_oldg = 0.0f;
float bnl_pold = -1.0f;
float bnl_pc = 0.0f;
float bnl_plog = 0.0f;
float bnl_pclog = 0.0f;

float binomial_direct(float p, int n, long* idum)
{
    float bnl = 0.0f;
    for (int j = 1; j <= n; j++)
        if (ran3(idum) < p)
            ++bnl;
    return bnl;
}

// Few expected successes: count the events of a Poisson process of mean am
// that fall in unit time, capped at n.
float binomial_poisson(float am, int n, long* idum)
{
    const float g = static_cast<float>(std::exp(-am));
    float t = 1.0f;
    int j;
    for (j = 0; j <= n; j++) {
        t *= static_cast<float>(ran3(idum));
        if (t < g)
            break;
    }
    return static_cast<float>(j <= n ? j : n);
}

// Rejection from a Lorentzian envelope around the mean.
float binomial_rejection(float p, float am, int n, long* idum)
{
    if (n != bnl_nold) {
        bnl_en = static_cast<float>(n);
        bnl_oldg = static_cast<float>(gammln(bnl_en + 1.0));
        bnl_nold = n;
    }
    if (p != bnl_pold) {
        bnl_pc = 1.0f - p;
        bnl_plog = static_cast<float>(std::log(p));
        bnl_pclog = static_cast<float>(std::log(bnl_pc));
        bnl_pold = p;
    }
    const float sq = static_cast<float>(std::sqrt(2.0 * am * bnl_pc));
    float em;
    float t;
    do {
        float y;
        do {
            const float angle = static_cast<float>(PI * ran3(idum));
            y = static_cast<float>(std::tan(angle));
            em = sq * y + am;
        } while (em < 0.0f || em >= (bnl_en + 1.0f));
        em = std::floor(em);
        t = static_cast<float>(1.2 * sq * (1.0 + y * y)
                               * std::exp(bnl_oldg - gammln(em + 1.0) - gammln(bnl_en - em + 1.0)
                                          + em * bnl_plog + (bnl_en - em) * bnl_pclog));
    } while (ran3(idum) > t);
    return em;
}

} // namespace

float bnldev(float pp, int n, long* idum)
{
    // Work with the smaller of p and 1 - p and mirror the count at the end.
    const float p = (pp <= 0.5f ? pp : 1.0f - pp);
    const float am = n * p;
    float bnl;
    if (n < 25)
        bnl = binomial_direct(p, n, idum);
    else if (am < 1.0f)
        bnl = binomial_poisson(am, n, idum);
    else
        bnl = binomial_rejection(p, am, n, idum);
    if (p != pp)
        bnl = n - bnl;
    return bnl;
}

// ---------------------------------------------------------------------------
// Multi-stream uniform generator: L'Ecuyer's combined multiple recursive
// generator MRG32k3a (Operations Research 47, 1999), with the streams spaced
// 2^127 steps apart as in L'Ecuyer, Simard, Chen & Kelton (Operations
// Research 50, 2002). Every stream starts from the package's default seed
// 12345 advanced by whole jumps, so the sequence is the same in every run of
// the program.

namespace {

const int64_t MRG_M1 = 4294967087LL;
const int64_t MRG_M2 = 4294944443LL;
const int64_t MRG_A12 = 1403580LL;
const int64_t MRG_A13N = 810728LL;
const int64_t MRG_A21 = 527612LL;
const int64_t MRG_A23N = 1370589LL;
const double MRG_NORM = 2.328306549295727688e-10; // 1 / (m1 + 1)
const int MRG_JUMP_LOG2 = 127;

typedef uint64_t Matrix3[3][3];

int64_t stream_start[RANDOM_STREAMS][6];
int64_t stream_state[RANDOM_STREAMS][6];
int current_stream = 0;
bool streams_ready = false;

void matrix_product(const Matrix3 a, const Matrix3 b, uint64_t m, Matrix3 out)
{
    Matrix3 r;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            uint64_t s = 0;
            for (int k = 0; k < 3; k++)
                s = (s + (a[i][k] * b[k][j]) % m) % m; // each product < 2^64
            r[i][j] = s;
        }
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            out[i][j] = r[i][j];
}

// Advances one component (three words) of a state by the matrix.
void apply_jump(const Matrix3 a, uint64_t m, int64_t* words)
{
    uint64_t r[3];
    for (int i = 0; i < 3; i++) {
        uint64_t s = 0;
        for (int k = 0; k < 3; k++)
            s = (s + (a[i][k] * static_cast<uint64_t>(words[k])) % m) % m;
        r[i] = s;
    }
    for (int i = 0; i < 3; i++)
        words[i] = static_cast<int64_t>(r[i]);
}

// One-step matrices of the two recurrences raised to the power 2^127 by
// repeated squaring, so no long constants need to be carried.
void stream_jump_matrices(Matrix3 a1, Matrix3 a2)
{
    const Matrix3 step1 = {{0, 1, 0}, {0, 0, 1}, {static_cast<uint64_t>(MRG_M1 - MRG_A13N), MRG_A12, 0}};
    const Matrix3 step2 = {{0, 1, 0}, {0, 0, 1}, {static_cast<uint64_t>(MRG_M2 - MRG_A23N), 0, MRG_A21}};
    matrix_product(step1, step1, MRG_M1, a1);
    matrix_product(step2, step2, MRG_M2, a2);
    for (int i = 1; i < MRG_JUMP_LOG2; i++) {
        matrix_product(a1, a1, MRG_M1, a1);
        matrix_product(a2, a2, MRG_M2, a2);
    }
}

void plant_streams()
{
    Matrix3 a1;
    Matrix3 a2;
    stream_jump_matrices(a1, a2);
    for (int w = 0; w < 6; w++)
        stream_start[0][w] = 12345;
    for (int s = 1; s < RANDOM_STREAMS; s++) {
        for (int w = 0; w < 6; w++)
            stream_start[s][w] = stream_start[s - 1][w];
        apply_jump(a1, MRG_M1, stream_start[s]);
        apply_jump(a2, MRG_M2, stream_start[s] + 3);
    }
    streams_ready = true;
}

void ensure_streams()
{
    if (!streams_ready)
        ResetRandom();
}

// Wichura's AS 241 (PPND16, Applied Statistics 37, 1988): the normal
// quantile to about 1e-16 relative accuracy. Coefficients in ascending
// powers.
double horner(const double* c, int n, double r)
{
    double v = c[n - 1];
    for (int i = n - 2; i >= 0; i--)
        v = v * r + c[i];
    return v;
}

double inverse_normal(double p)
{
    static const double a[8] = {
        3.3871328727963666080e+0, 1.3314166789178437745e+2, 1.9715909503065514427e+3, 1.3731693765509461125e+4,
        4.5921953931549871457e+4, 6.7265770927008700853e+4, 3.3430575583588128105e+4, 2.5090809287301226727e+3};
    static const double b[8] = {
        1.0, 4.2313330701600911252e+1, 6.8718700749205790830e+2, 5.3941960214247511077e+3,
        2.1213794301586595867e+4, 3.9307895800092710610e+4, 2.8729085735721942674e+4, 5.2264952788528545610e+3};
    static const double c[8] = {
        1.42343711074968357734e+0, 4.63033784615654529590e+0, 5.76949722146069140550e+0, 3.64784832476320460504e+0,
        1.27045825245236838258e+0, 2.41780725177450611770e-1, 2.27238449892691845833e-2, 7.74545014278341407640e-4};
    static const double d[8] = {
        1.0, 2.05319162663775882187e+0, 1.67638483018380384940e+0, 6.89767334985100004550e-1,
        1.48103976427480074590e-1, 1.51986665636164571966e-2, 5.47593808499534494600e-4, 1.05075007164441684324e-9};
    static const double e[8] = {
        6.65790464350110377720e+0, 5.46378491116411436990e+0, 1.78482653991729133580e+0, 2.96560571828504891230e-1,
        2.65321895265761230930e-2, 1.24266094738807843860e-3, 2.71155556874348757815e-5, 2.01033439929228813265e-7};
    static const double f[8] = {
        1.0, 5.99832206555887937690e-1, 1.36929880922735805310e-1, 1.48753612908506148525e-2,
        7.86869131145613259100e-4, 1.84631831751005468180e-5, 1.42151175831644588870e-7, 2.04426310338993978564e-15};
    const double q = p - 0.5;
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q * horner(a, 8, r) / horner(b, 8, r);
    }
    double r = (q < 0.0) ? p : 1.0 - p;
    r = std::sqrt(-std::log(r));
    double x;
    if (r <= 5.0) {
        r -= 1.6;
        x = horner(c, 8, r) / horner(d, 8, r);
    } else {
        r -= 5.0;
        x = horner(e, 8, r) / horner(f, 8, r);
    }
    return (q < 0.0) ? -x : x;
}

} // namespace

void ResetRandom(void)
{
    if (!streams_ready)
        plant_streams();
    for (int s = 0; s < RANDOM_STREAMS; s++)
        for (int w = 0; w < 6; w++)
            stream_state[s][w] = stream_start[s][w];
    current_stream = 0;
}

int SelectStream(int s)
{
    if (s < 0 || s >= RANDOM_STREAMS)
        return 0;
    ensure_streams();
    current_stream = s;
    return 1;
}

double Random(void)
{
    ensure_streams();
    int64_t* w = stream_state[current_stream];
    int64_t p1 = (MRG_A12 * w[1] - MRG_A13N * w[0]) % MRG_M1;
    if (p1 < 0)
        p1 += MRG_M1;
    w[0] = w[1];
    w[1] = w[2];
    w[2] = p1;
    int64_t p2 = (MRG_A21 * w[5] - MRG_A23N * w[3]) % MRG_M2;
    if (p2 < 0)
        p2 += MRG_M2;
    w[3] = w[4];
    w[4] = w[5];
    w[5] = p2;
    // Never 0 or 1, so the inverse normal below stays finite.
    return (p1 > p2) ? (p1 - p2) * MRG_NORM : (p1 - p2 + MRG_M1) * MRG_NORM;
}

double Normal(double m, double s)
{
    return m + s * inverse_normal(Random());
}
