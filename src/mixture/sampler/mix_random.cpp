#include "mix_random.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "special_functions.h"

unsigned long mt[624];
int mti = 625;
int iset = 0;
float gset = 0.0f;

namespace {

const int MT_N = 624;
const int MT_M = 397;
const unsigned long MATRIX_A = 0x9908b0dfUL;
const unsigned long UPPER_MASK = 0x80000000UL;
const unsigned long LOWER_MASK = 0x7fffffffUL;
const unsigned long WORD_MASK = 0xffffffffUL; // unsigned long may be 64 bits
const unsigned long mag01[2] = {0x0UL, MATRIX_A};

// Slightly below 2^-32, so that (y + 1) * factor stays below 1 even for
// y = 2^32 - 1.
const double UNIT_FACTOR = 2.328306436538694e-10;
const double E_CONST = 2.718281828459045;

void twist_word(int kk, int next, int far)
{
    const unsigned long y = (mt[kk] & UPPER_MASK) | (mt[next] & LOWER_MASK);
    mt[kk] = (mt[far] ^ (y >> 1) ^ mag01[y & 0x1UL]) & WORD_MASK;
}

void refill_block()
{
    if (mti == MT_N + 1)
        sgenrand(4357);
    int kk;
    for (kk = 0; kk < MT_N - MT_M; kk++)
        twist_word(kk, kk + 1, kk + MT_M);
    for (; kk < MT_N - 1; kk++)
        twist_word(kk, kk + 1, kk + (MT_M - MT_N));
    twist_word(MT_N - 1, 0, MT_M - 1);
    mti = 0;
}

unsigned long temper(unsigned long y)
{
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680UL;
    y ^= (y << 15) & 0xefc60000UL;
    y ^= (y >> 18);
    return y & WORD_MASK;
}

// Ahrens-Dieter for shape a <= 1, unit scale.
double gamma_small_shape(double a)
{
    for (;;) {
        const double u1 = genrand();
        const double u2 = genrand();
        if (u1 <= E_CONST / (a + E_CONST)) {
            const double x = std::exp(std::log((a + E_CONST) * u1 / E_CONST) / a);
            if (u2 <= std::exp(-x))
                return x;
        } else {
            const double x = -std::log((a + E_CONST) * (1.0 - u1) / (a * E_CONST));
            if (u2 <= std::exp((a - 1.0) * std::log(x)))
                return x;
        }
    }
}

// Cheng-Feast ratio of uniforms for shape a > 1, unit scale.
double gamma_large_shape(double a)
{
    const double c1 = a - 1.0;
    const double c2 = (a - 1.0 / (6.0 * a)) / c1;
    const double c3 = 2.0 / c1;
    const double c4 = c3 + 2.0;
    const double c5 = 1.0 / std::sqrt(a);
    for (;;) {
        double u1 = genrand();
        const double u2 = genrand();
        if (a > 2.5)
            u1 = u2 + c5 * (1.0 - 1.86 * u1);
        if (u1 <= 0.0 || u1 >= 1.0)
            continue;
        const double w = c2 * u2 / u1;
        if (c3 * u1 + w + 1.0 / w <= c4)
            return c1 * w;
        if (c3 * std::log(u1) - std::log(w) + w < 1.0)
            return c1 * w;
    }
}

} // namespace

void sgenrand(unsigned long seed)
{
    mt[0] = seed & WORD_MASK;
    for (mti = 1; mti < MT_N; mti++)
        mt[mti] = (69069UL * mt[mti - 1]) & WORD_MASK;
    mti = MT_N;
}

double genrand(void)
{
    if (mti >= MT_N)
        refill_block();
    const unsigned long y = temper(mt[mti++]);
    // y + 1 must not wrap: 0xffffffff maps to just below 1, never to 0.
    return (static_cast<double>(y) + 1.0) * UNIT_FACTOR;
}

double gasdev(void)
{
    if (iset) {
        iset = 0;
        return static_cast<double>(gset);
    }
    double v1, v2, rsq;
    do {
        v1 = 2.0 * genrand() - 1.0;
        v2 = 2.0 * genrand() - 1.0;
        rsq = v1 * v1 + v2 * v2;
    } while (rsq >= 1.0 || rsq == 0.0);
    const double fac = std::sqrt(-2.0 * std::log(rsq) / rsq);
    gset = static_cast<float>(v1 * fac);
    iset = 1;
    return v2 * fac;
}

double rgamma(double a, double b)
{
    if (a <= 0.0 || b <= 0.0)
        return 0.0;
    const double x = (a <= 1.0) ? gamma_small_shape(a) : gamma_large_shape(a);
    return x / b;
}

double exponen(double x)
{
    if (x > 302.0)
        return 1e300;
    if (x < -302.0)
        return 0.0;
    return std::exp(x);
}

double gammaln(double xx)
{
    return gammln(xx);
}

// The same shapes come back again and again (a skew-t component's constant
// at every move, a hand-over's two tails at every grain it carries): the last
// pairs asked for are kept, keyed by their exact bits, so a value is worked
// out as before once and then reused unchanged.
double betafn(double alpha, double beta)
{
    struct Kept {
        std::uint64_t alpha, beta;
        double value;
        bool used;
    };
    static thread_local Kept kept[64];
    std::uint64_t a, b;
    std::memcpy(&a, &alpha, sizeof a);
    std::memcpy(&b, &beta, sizeof b);
    const std::uint64_t h = ((a ^ (a >> 29)) * 0x9E3779B97F4A7C15ull) ^ ((b ^ (b >> 31)) * 0xC2B2AE3D27D4EB4Full);
    Kept& k = kept[h >> 58];
    if (!k.used || k.alpha != a || k.beta != b)
        k = {a, b, gammaln(alpha + beta) - (gammaln(alpha) + gammaln(beta)), true};
    return k.value;
}

double betapdf(double pi, double alpha, double beta)
{
    return gammaln(alpha + beta) - gammaln(alpha) - gammaln(beta) + (alpha - 1.0) * std::log(pi)
           + (beta - 1.0) * std::log(1.0 - pi);
}

double norma(double dat, double mu, double prec)
{
    // A chain weighs one grain's observation at several true ages in a row
    // (its age now and at each stage of a proposal), all with the grain's
    // one precision: the logarithm of the last precision is kept.
    static thread_local double last_prec = 0.0, last_log = -HUGE_VAL;
    if (!(prec == last_prec)) {
        last_log = std::log(prec);
        last_prec = prec;
    }
    return -0.918938533 + 0.5 * last_log - 0.5 * prec * (dat - mu) * (dat - mu);
}

double norma1(double dat, double mu, double prec)
{
    return norma(dat, mu, prec);
}

double gammadens(double dat, double alpha, double lambda)
{
    return alpha * std::log(lambda) - gammaln(alpha) + (alpha - 1.0) * std::log(dat) - lambda * dat;
}

double gammadens1(double dat, double alpha, double lambda)
{
    return (alpha - 1.0) * std::log(dat) - lambda * dat;
}
