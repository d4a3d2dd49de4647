// Compiled with -mavx2 (and without FMA); called only where the processor has AVX2.
#include "cohort_advance_kernel.h"

void AdvanceCohortsAvx2(const CohortStep& step, float* g, int n) { advanceAll(step, g, n); }
