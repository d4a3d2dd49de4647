#pragma once
// The body of the track-cohort step, included by one source compiled for the
// baseline instruction set and one compiled for AVX2. It is written once on
// eight-lane float vectors so that both compile it to the very same
// operations lane by lane: the same bits on every machine, whichever runs.
// Everything here has internal linkage (and is inlined), so the two
// compilations never mix and no vector crosses a call.
// No FMA: a fused multiply-add would round differently from the baseline.

#include "cohort_advance.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef float Lanes __attribute__((vector_size(32)));
typedef int IntLanes __attribute__((vector_size(32)));
typedef float Quad __attribute__((vector_size(16)));
typedef float UnalignedLanes __attribute__((vector_size(32), aligned(4), may_alias));
constexpr int kLanes = 8;
// Vectors in flight together: one vector's chain of some fifty dependent
// operations runs beside three others instead of waiting on itself.
constexpr int kGroup = 4;
static_assert(kLanes - 1 <= kCohortScratch, "a last vector reaches past the caller's scratch");

#define COHORT_INLINE inline __attribute__((always_inline))
#define UNROLLED _Pragma("GCC unroll 16")

COHORT_INLINE Lanes broadcast(float x) { return Lanes{} + x; }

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
    IntLanes piece[U];
    Lanes w[U];
    UNROLLED
    for (int u = 0; u < U; ++u) {
        const Lanes x = v[u] * static_cast<float>(kLogAddPiecesPerUnit);
        piece[u] = __builtin_convertvector(x, IntLanes);  // x >= 0: truncation is the floor
        w[u] = x - __builtin_convertvector(piece[u], Lanes);
    }
    UNROLLED
    for (int u = 0; u < U; ++u) {
        // Each lane's four coefficients in one load, then the 8 x 4 block
        // turned into four vectors of one coefficient each.
        Quad q[kLanes];
        UNROLLED
        for (int l = 0; l < kLanes; ++l)
            q[l] = *reinterpret_cast<const Quad*>(CohortLogAddTable.coef[piece[u][l]]);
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

template <int U>
COHORT_INLINE void advanceGroup(const CohortStep& step, Lanes* g)
{
    Lanes a[U], hi[U], d[U];
    affine<U>(step.lnTime0, step.lnTimePerG, g, a);
    const Lanes b = broadcast(step.lnDt);
    UNROLLED
    for (int u = 0; u < U; ++u) {
        hi[u] = a[u] > b ? a[u] : b;
        const Lanes diff = a[u] - b;
        d[u] = diff < 0.0f ? -diff : diff;
        d[u] = d[u] < kLogAddCut ? d[u] : broadcast(kLogAddCut);  // also catches NaN
    }
    logOnePlusExpNeg<U>(d);
    UNROLLED
    for (int u = 0; u < U; ++u) hi[u] += d[u];
    affine<U>(step.g0, step.gPerLnTime, hi, g);
}

template <int U>
COHORT_INLINE void advanceVectors(const CohortStep& step, float* g)
{
    Lanes v[U];
    UNROLLED
    for (int u = 0; u < U; ++u) v[u] = *reinterpret_cast<const UnalignedLanes*>(g + u * kLanes);
    advanceGroup<U>(step, v);
    UNROLLED
    for (int u = 0; u < U; ++u) *reinterpret_cast<UnalignedLanes*>(g + u * kLanes) = v[u];
}

// Whole vectors only: the lanes past n are the caller's scratch.
inline void advanceAll(const CohortStep& step, float* g, int n)
{
    int vectors = (n + kLanes - 1) / kLanes;
    for (; vectors >= kGroup; vectors -= kGroup, g += kGroup * kLanes) advanceVectors<kGroup>(step, g);
    switch (vectors) {
        case 1: advanceVectors<1>(step, g); break;
        case 2: advanceVectors<2>(step, g); break;
        case 3: advanceVectors<3>(step, g); break;
        default: break;
    }
}

#undef COHORT_INLINE
#undef UNROLLED

}  // namespace

#pragma GCC diagnostic pop
