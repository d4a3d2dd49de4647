#pragma once
// One annealing step applied to every live track cohort: each cohort's state
// g (in the annealing law's transformed length) to the ln of its equivalent
// time at the step's temperature, plus the step's duration, and back. This
// is most of the fission-track model's cost, so it runs eight cohorts at a
// time, on AVX2 where the processor has it.

// The step's two linear maps, ln t = lnTime0 + lnTimePerG g and
// g = g0 + gPerLnTime ln t, and the ln of its duration in seconds.
struct CohortStep {
    float lnTime0, lnTimePerG, g0, gPerLnTime, lnDt;
};

// Past this gap between the two ln-times the shorter adds less than 1e-10.
constexpr float kLogAddCut = 24.0f;

// ln(1 + exp(-d)) in cubic Hermite pieces 1/32 wide (absolute error below
// 1e-9 before rounding to single precision); the piece at kLogAddCut is zero.
constexpr int kLogAddPiecesPerUnit = 32;
constexpr int kLogAddPieces = static_cast<int>(kLogAddCut) * kLogAddPiecesPerUnit + 1;
struct CohortLogAdd {
    alignas(16) float coef[kLogAddPieces][4];
    CohortLogAdd();
};
extern const CohortLogAdd CohortLogAddTable;

// Advances g[0..n) through the step. The loop runs whole vectors: the
// caller keeps kCohortScratch floats past g + n that it may overwrite
// (finite values keep the loop at full speed).
constexpr int kCohortScratch = 8;
void AdvanceCohorts(const CohortStep& step, float* g, int n);

// The two builds of the loop, for tests that hold them to the same bits.
void AdvanceCohortsBaseline(const CohortStep& step, float* g, int n);
void AdvanceCohortsAvx2(const CohortStep& step, float* g, int n);
bool CohortAvx2Available();
