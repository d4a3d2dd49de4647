#include "track_kernels.h"

#include "numerics.h"
#include "track_kernels_body.h"

CohortLogAdd::CohortLogAdd()
{
    for (int i = 0; i + 1 < kLogAddPieces; ++i) {
        double piece[4];
        LogAddPieceCoefficients(i, 1.0 / kLogAddPiecesPerUnit, piece);
        for (int c = 0; c < 4; ++c) coef[i][c] = static_cast<float>(piece[c]);
    }
    for (float& c : coef[kLogAddPieces - 1]) c = 0.0f;
}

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
