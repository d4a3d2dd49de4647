#include "track_kernels.h"

#include <cmath>

#include "track_kernels_body.h"

CohortLogAdd::CohortLogAdd()
{
    const double width = 1.0 / kLogAddPiecesPerUnit;
    const auto value = [](double d) { return std::log1p(std::exp(-d)); };
    const auto slope = [width](double d) { return -width / (1.0 + std::exp(d)); };  // per piece
    for (int i = 0; i + 1 < kLogAddPieces; ++i) {
        const double y0 = value(i * width), y1 = value((i + 1) * width);
        const double m0 = slope(i * width), m1 = slope((i + 1) * width);
        coef[i][0] = static_cast<float>(y0);
        coef[i][1] = static_cast<float>(m0);
        coef[i][2] = static_cast<float>(3.0 * (y1 - y0) - 2.0 * m0 - m1);
        coef[i][3] = static_cast<float>(2.0 * (y0 - y1) + m0 + m1);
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
