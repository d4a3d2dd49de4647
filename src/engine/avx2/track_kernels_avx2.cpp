// Compiled with -mavx2 (and without FMA); reached only where the processor
// has AVX2.
#include "track_kernels_body.h"

const TrackKernels& Avx2BuildTrackKernels()
{
    static const TrackKernels kernels = TrackKernelsOfThisBuild();
    return kernels;
}
