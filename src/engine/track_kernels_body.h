#pragma once
// The bodies of the fission-track kernels, included by one source compiled
// for the baseline instruction set and one compiled for AVX2. They are
// written once on GCC's generic vectors (eight floats, four doubles) so that
// both compile them to the very same operations lane by lane: the same bits
// on every machine, whichever runs.
// Everything here has internal linkage (and is inlined), so the two
// compilations never mix and no vector crosses a call.
// No FMA: a fused multiply-add would round differently from the baseline.

#if defined(__AVX__)
#include <immintrin.h>
#endif

#include "track_kernels.h"

// Only the two kernel sources include this, and no vector crosses a call
// between them: the note on the vector ABI does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef float Lanes __attribute__((vector_size(32)));
typedef int IntLanes __attribute__((vector_size(32)));
typedef unsigned UnsignedLanes __attribute__((vector_size(32)));
typedef float Quad __attribute__((vector_size(16)));
constexpr int kLanes = 8;
// Blocks of eight cohorts in flight together: one block's chain of some
// fifty dependent operations runs beside three others instead of waiting on
// itself.
constexpr int kGroup = 4;
static_assert(kLanes - 1 <= kCohortScratch, "a last block reaches past the caller's scratch");

#define COHORT_INLINE inline __attribute__((always_inline))
#define UNROLLED _Pragma("GCC unroll 16")

COHORT_INLINE Lanes broadcast(float x) { return Lanes{} + x; }

typedef double Doubles __attribute__((vector_size(32)));
typedef long long Longs __attribute__((vector_size(32)));
typedef unsigned long long UnsignedLongs __attribute__((vector_size(32)));
typedef float FloatQuad __attribute__((vector_size(16)));
typedef double UnalignedDoubles __attribute__((vector_size(32), aligned(8), may_alias));
constexpr int kDoubles = 4;

COHORT_INLINE Doubles broadcastDouble(double x) { return Doubles{} + x; }

// Lanes 4 H .. 4 H + 3 as doubles (exact, so both builds agree). The AVX
// build names its one instruction: GCC turns the generic conversion into
// two conversions of two lanes each with a round trip through the stack,
// which held up the cohort loop.
template <int H>
COHORT_INLINE Doubles halfToDoubles(Lanes v)
{
    const FloatQuad half = H == 0 ? __builtin_shufflevector(v, v, 0, 1, 2, 3) : __builtin_shufflevector(v, v, 4, 5, 6, 7);
#if defined(__AVX__)
    return (Doubles)_mm256_cvtps_pd((__m128)half);
#else
    return __builtin_convertvector(half, Doubles);
#endif
}

// a + b x, lane by lane over a group of U vectors.
template <int U>
COHORT_INLINE void affine(float a, float b, const Lanes* x, Lanes* out)
{
    UNROLLED
    for (int u = 0; u < U; ++u) out[u] = a + b * x[u];
}

// ln(1 + exp(-d)) for 0 <= d <= kLogAddCut, from the cubic pieces of
// CohortLogAddTable. Each cohort waits on this at every step, and a table
// look-up is the shortest chain of dependent operations that reaches the
// accuracy (a polynomial exp and log take three times as long).
template <int U>
COHORT_INLINE void logOnePlusExpNeg(Lanes* v)
{
    IntLanes offset[U];
    Lanes w[U];
    UNROLLED
    for (int u = 0; u < U; ++u) {
        const Lanes x = v[u] * static_cast<float>(CohortLogAdd::kPerUnit);
        const IntLanes piece = __builtin_convertvector(x, IntLanes);  // x >= 0: truncation is the floor
        w[u] = x - __builtin_convertvector(piece, Lanes);
        offset[u] = piece * static_cast<int>(sizeof(CohortLogAddTable.coef[0]));
    }
    const char* table = reinterpret_cast<const char*>(CohortLogAddTable.coef);
    UNROLLED
    for (int u = 0; u < U; ++u) {
        // Each lane's four coefficients in one load, then the 8 x 4 block
        // turned into four vectors of one coefficient each.
        Quad q[kLanes];
        UNROLLED
        for (int l = 0; l < kLanes; ++l)
            q[l] = *reinterpret_cast<const Quad*>(table + static_cast<unsigned>(offset[u][l]));
        const Lanes p0 = __builtin_shufflevector(q[0], q[4], 0, 1, 2, 3, 4, 5, 6, 7);
        const Lanes p1 = __builtin_shufflevector(q[1], q[5], 0, 1, 2, 3, 4, 5, 6, 7);
        const Lanes p2 = __builtin_shufflevector(q[2], q[6], 0, 1, 2, 3, 4, 5, 6, 7);
        const Lanes p3 = __builtin_shufflevector(q[3], q[7], 0, 1, 2, 3, 4, 5, 6, 7);
        const Lanes t0 = __builtin_shufflevector(p0, p1, 0, 8, 1, 9, 4, 12, 5, 13);
        const Lanes t1 = __builtin_shufflevector(p0, p1, 2, 10, 3, 11, 6, 14, 7, 15);
        const Lanes t2 = __builtin_shufflevector(p2, p3, 0, 8, 1, 9, 4, 12, 5, 13);
        const Lanes t3 = __builtin_shufflevector(p2, p3, 2, 10, 3, 11, 6, 14, 7, 15);
        const Lanes c0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
        const Lanes c1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
        const Lanes c2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
        const Lanes c3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
        v[u] = c0 + w[u] * (c1 + w[u] * (c2 + w[u] * c3));
    }
}

// Eight cohorts a block: their states in two vectors of doubles, the
// ln(1 + exp(-d)) of all eight in one vector of floats. The table's single
// precision costs nothing: its value is at most ln 2 and is added to the
// ln-time, so its rounding (some 4e-8 there, relatively 6e-8 where the step
// adds little) stays far below the step's own contribution.
template <int U>
COHORT_INLINE void advanceGroup(const CohortStep& step, Doubles* g)
{
    constexpr int V = 2 * U;
    Doubles hi[V];
    Lanes d[U];
    const Doubles b = broadcastDouble(step.lnDt);
    UNROLLED
    for (int v = 0; v < V; ++v) {
        const Doubles a = step.lnTime0 + step.lnTimePerG * g[v];
        hi[v] = a > b ? a : b;
        g[v] = (Doubles)((Longs)(a - b) & 0x7fffffffffffffffLL);  // |a - b|, held in g until the new state
    }
    UNROLLED
    for (int u = 0; u < U; ++u) {
        const FloatQuad low = __builtin_convertvector(g[2 * u], FloatQuad);
        const FloatQuad high = __builtin_convertvector(g[2 * u + 1], FloatQuad);
        d[u] = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
        d[u] = d[u] < kLogAddCut ? d[u] : broadcast(kLogAddCut);  // also catches NaN and infinity
    }
    logOnePlusExpNeg<U>(d);
    UNROLLED
    for (int u = 0; u < U; ++u) {
        hi[2 * u] += halfToDoubles<0>(d[u]);
        hi[2 * u + 1] += halfToDoubles<1>(d[u]);
    }
    UNROLLED
    for (int v = 0; v < V; ++v) g[v] = step.g0 + step.gPerLnTime * hi[v];
}

template <int U>
COHORT_INLINE void advanceBlocks(const CohortStep& step, double* g)
{
    Doubles v[2 * U];
    UNROLLED
    for (int i = 0; i < 2 * U; ++i) v[i] = *reinterpret_cast<const UnalignedDoubles*>(g + i * kDoubles);
    advanceGroup<U>(step, v);
    UNROLLED
    for (int i = 0; i < 2 * U; ++i) *reinterpret_cast<UnalignedDoubles*>(g + i * kDoubles) = v[i];
}

// Whole blocks only: the cohorts past n are the caller's scratch.
inline void advanceAll(const CohortStep& step, double* g, int n)
{
    int blocks = (n + kLanes - 1) / kLanes;
    for (; blocks >= kGroup; blocks -= kGroup, g += kGroup * kLanes) advanceBlocks<kGroup>(step, g);
    switch (blocks) {
        case 1: advanceBlocks<1>(step, g); break;
        case 2: advanceBlocks<2>(step, g); break;
        case 3: advanceBlocks<3>(step, g); break;
        default: break;
    }
}

// ---- Double precision: exp and log on four lanes ----------------------------


constexpr double kRoundDouble = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
constexpr double kLn2High = 0.693147180369123816490;  // ln 2 in two parts, the first
constexpr double kLn2Low = 1.90821492927058770002e-10;  // exact in a product with any exponent

// e as a double, |e| < 2^51, without a 64-bit conversion instruction.
COHORT_INLINE Doubles toDoubles(Longs e)
{
    return (Doubles)((Longs)broadcastDouble(kRoundDouble) + e) - kRoundDouble;
}

// exp(x) to within 2 ulp: x = n ln 2 + r with |r| <= ln(2)/2, exp(r) by its
// Taylor polynomial of degree 12 (Estrin's scheme), 2^n into the exponent.
// Below -700 the result is 0 (it would be subnormal); above 709 it is held
// at exp(709).
COHORT_INLINE Doubles expDoubles(Doubles x)
{
    const Doubles low = broadcastDouble(-700.0), high = broadcastDouble(709.0);
    const Longs tiny = x < low;
    x = x < low ? low : x;
    x = x > high ? high : x;
    const Doubles shifted = x * 1.44269504088896340736 + kRoundDouble;
    const Longs n = (Longs)shifted - (Longs)broadcastDouble(kRoundDouble);
    const Doubles k = shifted - kRoundDouble;
    const Doubles r = (x - k * kLn2High) - k * kLn2Low;
    const Doubles r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const Doubles p01 = 1.0 + r;
    const Doubles p23 = 1.0 / 2.0 + r * (1.0 / 6.0);
    const Doubles p45 = 1.0 / 24.0 + r * (1.0 / 120.0);
    const Doubles p67 = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const Doubles p89 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const Doubles p1011 = 1.0 / 3628800.0 + r * (1.0 / 39916800.0);
    const Doubles p0to3 = p01 + r2 * p23, p4to7 = p45 + r2 * p67, p8to11 = p89 + r2 * p1011;
    const Doubles p = (p0to3 + r4 * p4to7) + r8 * (p8to11 + r4 * (1.0 / 479001600.0));
    const Doubles e = (Doubles)((UnsignedLongs)p + ((UnsignedLongs)n << 52));
    return (Doubles)((Longs)e & ~tiny);
}

// ln(x) for positive normal x to within 2 ulp: x = 2^e m with m in
// [sqrt(1/2), sqrt(2)), ln(m) = 2 atanh(s), s = (m - 1)/(m + 1) <= 0.172, by
// its odd series to s^21.
COHORT_INLINE Doubles logDoubles(Doubles x)
{
    const Longs bits = (Longs)x;
    Longs e = ((bits >> 52) & 0x7ff) - 1023;
    Doubles m = (Doubles)((bits & 0x000fffffffffffffLL) | 0x3ff0000000000000LL);
    const Longs big = m > 1.41421356237309504880;
    m = big ? m * 0.5 : m;
    e -= big;  // true is -1
    const Doubles s = (m - 1.0) / (m + 1.0);
    const Doubles t = s * s, t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
    const Doubles q01 = 1.0 + t * (1.0 / 3.0);
    const Doubles q23 = 1.0 / 5.0 + t * (1.0 / 7.0);
    const Doubles q45 = 1.0 / 9.0 + t * (1.0 / 11.0);
    const Doubles q67 = 1.0 / 13.0 + t * (1.0 / 15.0);
    const Doubles q89 = 1.0 / 17.0 + t * (1.0 / 19.0);
    const Doubles q = ((q01 + t2 * q23) + t4 * (q45 + t2 * q67)) + t8 * (q89 + t2 * (1.0 / 21.0));
    const Doubles ed = toDoubles(e);
    return ed * kLn2High + ((s + s) * q + ed * kLn2Low);
}

// ---- Single precision on eight lanes: the cohorts' reduced lengths ---------------
// The lengths need some six digits (a millionth of a micrometre is far below
// what any length is measured to), so they take exp and log in single
// precision, eight cohorts an instruction.

// exp(x) to within 2e-7 relative: as expDoubles with a polynomial of degree
// 7. Below -80 the result is 0 (it would soon be subnormal); above 88 it is
// held at exp(88).
COHORT_INLINE Lanes expFloats(Lanes x)
{
    constexpr float kRound = 12582912.0f;  // 1.5 * 2^23
    const IntLanes tiny = x < -80.0f;
    x = x < -80.0f ? broadcast(-80.0f) : x;
    x = x > 88.0f ? broadcast(88.0f) : x;
    const Lanes shifted = x * 1.44269504088896341f + kRound;
    const IntLanes n = (IntLanes)shifted - (IntLanes)broadcast(kRound);
    const Lanes k = shifted - kRound;
    const Lanes r = (x - k * 0.693359375f) - k * -2.12194440e-4f;  // ln 2 in two parts
    constexpr float kTaylor[] = {1.0f / 720.0f, 1.0f / 120.0f, 1.0f / 24.0f, 1.0f / 6.0f, 0.5f, 1.0f, 1.0f};
    Lanes p = broadcast(1.0f / 5040.0f);
    UNROLLED
    for (float c : kTaylor) p = p * r + c;
    const Lanes e = (Lanes)((UnsignedLanes)p + ((UnsignedLanes)n << 23));
    return (Lanes)((IntLanes)e & ~tiny);
}

// ln(x) for positive normal x to within 2e-7 of its magnitude or 1e-7: as
// logDoubles with the series to s^9 (Horner's scheme: no power of a tiny s
// falls below the normal range).
COHORT_INLINE Lanes logFloats(Lanes x)
{
    const IntLanes bits = (IntLanes)x;
    IntLanes e = ((bits >> 23) & 0xff) - 127;
    Lanes m = (Lanes)((bits & 0x7fffff) | 0x3f800000);
    const IntLanes big = m > 1.41421356237309504880f;
    m = big ? m * 0.5f : m;
    e -= big;  // true is -1
    const Lanes s = (m - 1.0f) / (m + 1.0f);
    const Lanes t = s * s;
    constexpr float kSeries[] = {1.0f / 7.0f, 1.0f / 5.0f, 1.0f / 3.0f, 1.0f};
    Lanes q = broadcast(1.0f / 9.0f);
    UNROLLED
    for (float c : kSeries) q = q * t + c;
    return __builtin_convertvector(e, Lanes) * 0.693147180559945309f + (s + s) * q;
}

// x^p for x > 0.
COHORT_INLINE Lanes powFloats(Lanes x, float p) { return expFloats(logFloats(x) * p); }

COHORT_INLINE Lanes positiveOrOne(Lanes x) { return x > 0.0f ? x : broadcast(1.0f); }

// The law's reduced length of g, clamped to 0..1.
COHORT_INLINE Lanes lawLength(const LengthTransform& law, Lanes g)
{
    const Lanes zero = broadcast(0.0f), one = broadcast(1.0f);
    const float alpha = static_cast<float>(law.alpha), beta = static_cast<float>(law.beta);
    const float inverseAlpha = static_cast<float>(1.0 / law.alpha);
    Lanes r;
    switch (law.transform) {
        case TRANSFORM_BOXCOX: {
            // Off the law's range: no annealing yet (alpha > 0) or erased (alpha < 0).
            const Lanes y = 1.0f + alpha * g;
            const Lanes base = 1.0f - beta * powFloats(positiveOrOne(y), inverseAlpha);
            r = powFloats(positiveOrOne(base), static_cast<float>(1.0 / law.beta));
            r = base > 0.0f ? r : zero;
            r = y > 0.0f ? r : broadcast(law.alpha > 0.0 ? 1.0f : 0.0f);
            break;
        }
        case TRANSFORM_INV_POWER:
            r = 1.0f / (powFloats(positiveOrOne(g), inverseAlpha) + 1.0f);
            r = g > 0.0f ? r : one;
            break;
        case TRANSFORM_NEG_INV_POWER:
            r = 1.0f / (powFloats(positiveOrOne(-g), inverseAlpha) + 1.0f);
            r = g < 0.0f ? r : zero;
            break;
        case TRANSFORM_LOGLOG: r = expFloats(-expFloats(g)); break;
        default: r = 1.0f - expFloats(g); break;
    }
    r = r > 0.0f ? r : zero;  // also NaN
    return r > 1.0f ? one : r;
}

COHORT_INLINE Lanes reducedLengthLanes(const LengthTransform& law, Lanes g)
{
    const Lanes r = lawLength(law, g);
    if (!law.toApatiteFrame) return r;
    const float rmr0 = static_cast<float>(law.rmr0);
    const Lanes scaled = (r - rmr0) / (1.0f - rmr0);
    const Lanes frame = powFloats(positiveOrOne(scaled), static_cast<float>(law.kappa));
    return r > rmr0 ? frame : broadcast(0.0f);
}

// Reads whole vectors of g (the cohorts' scratch lies past g + n) and writes
// r[0..n) only.
inline void reducedLengths(const LengthTransform& law, const double* g, double* r, int n)
{
    for (int j = 0; j < n; j += kLanes) {
        const FloatQuad low = __builtin_convertvector(*reinterpret_cast<const UnalignedDoubles*>(g + j), FloatQuad);
        const FloatQuad high =
                __builtin_convertvector(*reinterpret_cast<const UnalignedDoubles*>(g + j + kDoubles), FloatQuad);
        const Lanes lanes = reducedLengthLanes(law, __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7));
        const int count = n - j < kLanes ? n - j : kLanes;
        if (count == kLanes) {
            *reinterpret_cast<UnalignedDoubles*>(r + j) = halfToDoubles<0>(lanes);
            *reinterpret_cast<UnalignedDoubles*>(r + j + kDoubles) = halfToDoubles<1>(lanes);
        } else {
            for (int i = 0; i < count; ++i) r[j + i] = lanes[i];
        }
    }
}

template <Doubles (*F)(Doubles)>
inline void eachDouble(const double* x, double* y, int n)
{
    int j = 0;
    for (; j + kDoubles <= n; j += kDoubles)
        *reinterpret_cast<UnalignedDoubles*>(y + j) = F(*reinterpret_cast<const UnalignedDoubles*>(x + j));
    if (j == n) return;
    Doubles rest = broadcastDouble(1.0);
    for (int i = j; i < n; ++i) rest[i - j] = x[i];
    rest = F(rest);
    for (int i = j; i < n; ++i) y[i] = rest[i - j];
}

inline Doubles expLanes(Doubles x) { return expDoubles(x); }
inline Doubles logLanes(Doubles x) { return logDoubles(x); }

// Eight bins a step in two vectors: lane i of the first holds bin b + i,
// of the second bin b + 4 + i, and each goes on eight bins by the product
// of the eight ratios in between, R^8 q^28 for R its own ratio and q the
// ratio step; that product itself goes on by q^64. Two chains of products
// run side by side instead of one waiting on itself.
inline void addGaussian(const BinnedGaussian& gaussian, double* bins, int binsEnd)
{
    const double q = gaussian.ratioStep, q2 = q * q, q4 = q2 * q2, q8 = q4 * q4;
    const double r = gaussian.ratio;
    Doubles low = gaussian.first * Doubles{1.0, r, r * (r * q), r * (r * q) * (r * q2)};
    const double r4 = (r * r) * (r * r);
    // From bin b + i to bin b + 4 + i: R_i^4 q^6.
    const Doubles toHigh = (r4 * (q4 * q2)) * Doubles{1.0, q4, q8, q8 * q4};
    Doubles high = low * toHigh;
    // From bin b + i to bin b + 8 + i: R_i^8 q^28, and from those of b to b + 4: q^32.
    Doubles lowAdvance = (r4 * r4) * ((q8 * q8) * (q8 * q4)) * Doubles{1.0, q8, q8 * q8, q8 * q8 * q8};
    const double q32 = (q8 * q8) * (q8 * q8), q64 = q32 * q32;
    Doubles highAdvance = lowAdvance * q32;
    int b = gaussian.firstBin;
    for (; b + 2 * kDoubles - 1 <= gaussian.lastBin; b += 2 * kDoubles) {
        *reinterpret_cast<UnalignedDoubles*>(bins + b) += low;
        *reinterpret_cast<UnalignedDoubles*>(bins + b + kDoubles) += high;
        low *= lowAdvance;
        high *= highAdvance;
        lowAdvance *= q64;
        highAdvance *= q64;
    }
    const int left = gaussian.lastBin - b + 1;  // fewer than eight
    if (left <= 0) return;
    if (b + 2 * kDoubles - 1 <= binsEnd) {
        // The last eight bins whole, the lanes past lastBin adding zero.
        const Doubles lane = {0.0, 1.0, 2.0, 3.0};
        *reinterpret_cast<UnalignedDoubles*>(bins + b) += (Doubles)((Longs)low & (Longs)(lane < left));
        *reinterpret_cast<UnalignedDoubles*>(bins + b + kDoubles) +=
                (Doubles)((Longs)high & (Longs)(lane + kDoubles < left));
        return;
    }
    for (int i = 0; b + i <= gaussian.lastBin && i < kDoubles; ++i) bins[b + i] += low[i];
    for (int i = 0; b + kDoubles + i <= gaussian.lastBin; ++i) bins[b + kDoubles + i] += high[i];
}

// floor(x) for |x| < 2^51: x rounded to the nearest integer by the
// rounding constant, less one where that rounded up.
COHORT_INLINE Doubles floorDoubles(Doubles x)
{
    const Doubles nearest = (x + kRoundDouble) - kRoundDouble;
    return nearest > x ? nearest - 1.0 : nearest;
}

COHORT_INLINE Doubles clampDoubles(Doubles x, double low, double high)
{
    x = x < low ? broadcastDouble(low) : x;
    return x > high ? broadcastDouble(high) : x;
}

// Four Gaussians: their bins and the three exponentials that start them,
// exp(-z^2/2) at the first bin's centre (times the density's factor
// h / sqrt(2 pi)), its ratio to the next bin exp(-z h - h^2/2) and that
// ratio's own constant ratio exp(-h^2), for bins h standard deviations wide.
COHORT_INLINE void planGaussianLanes(const LengthBins& bins, Doubles mean, Doubles sd, Doubles* firstBin,
                                     Doubles* lastBin, Doubles* start, Doubles* ratio, Doubles* ratioStep)
{
    const Longs usable = (sd > 0.0) & (mean - mean == 0.0) & (sd - sd == 0.0);  // finite, sd > 0
    mean = usable ? mean : broadcastDouble(0.0);
    sd = usable ? sd : broadcastDouble(1.0);
    const double binsPerUm = 1.0 / bins.width, count = bins.bins;
    // Held inside -1..count + 1 before the floor (which then stays exact);
    // the clamps after give what clamping the floor itself would.
    const Doubles low = clampDoubles((mean - 4.0 * sd) * binsPerUm, -1.0, count + 1.0);
    const Doubles high = clampDoubles((mean + 4.0 * sd) * binsPerUm, -1.0, count + 1.0);
    const Doubles first = clampDoubles(floorDoubles(low) + 1.0, 1.0, count + 1.0);
    const Doubles last = clampDoubles(-floorDoubles(-high), 0.0, count);
    const Doubles inv = 1.0 / sd;
    const Doubles h = bins.width * inv;
    const Doubles z0 = ((first - 0.5) * bins.width - mean) * inv;
    *firstBin = usable ? first : broadcastDouble(1.0);
    *lastBin = usable ? last : broadcastDouble(0.0);
    *start = (Doubles)((Longs)(expDoubles(-0.5 * z0 * z0) * (h * 0.3989422804014327)) & usable);
    *ratio = expDoubles(-z0 * h - 0.5 * h * h);
    *ratioStep = expDoubles(-h * h);
}

inline void planGaussians(const LengthBins& bins, const double* mean, const double* sd, int n, BinnedGaussian* out)
{
    for (int j = 0; j < n; j += kDoubles) {
        const int count = n - j < kDoubles ? n - j : kDoubles;
        Doubles m{}, s{};  // lanes past n: no Gaussian
        if (count == kDoubles) {
            m = *reinterpret_cast<const UnalignedDoubles*>(mean + j);
            s = *reinterpret_cast<const UnalignedDoubles*>(sd + j);
        } else {
            for (int i = 0; i < count; ++i) {
                m[i] = mean[j + i];
                s[i] = sd[j + i];
            }
        }
        Doubles first, last, start, ratio, ratioStep;
        planGaussianLanes(bins, m, s, &first, &last, &start, &ratio, &ratioStep);
        for (int i = 0; i < count; ++i)
            out[j + i] = {static_cast<int>(first[i]), static_cast<int>(last[i]), start[i], ratio[i], ratioStep[i]};
    }
}

inline TrackKernels TrackKernelsOfThisBuild()
{
    return {advanceAll, reducedLengths, eachDouble<expLanes>, eachDouble<logLanes>, addGaussian, planGaussians};
}

#undef COHORT_INLINE
#undef UNROLLED

}  // namespace

