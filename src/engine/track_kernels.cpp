#include "track_kernels.h"

#include "track_kernels_body.h"

const CohortLogAdd CohortLogAddTable;

const TrackKernels& BaselineTrackKernels()
{
    static const TrackKernels kernels = TrackKernelsOfThisBuild();
    return kernels;
}

#if defined(__x86_64__) && defined(CORVANE_AVX2_KERNELS)
const TrackKernels& Avx2BuildTrackKernels();  // compiled for AVX2

const TrackKernels* Avx2TrackKernels()
{
    static const TrackKernels* kernels = __builtin_cpu_supports("avx2") ? &Avx2BuildTrackKernels() : nullptr;
    return kernels;
}
#else
const TrackKernels* Avx2TrackKernels() { return nullptr; }
#endif

const TrackKernels& ActiveTrackKernels()
{
    static const TrackKernels& kernels = Avx2TrackKernels() != nullptr ? *Avx2TrackKernels() : BaselineTrackKernels();
    return kernels;
}
