/*
 * Provides the AVX2 forms of the detector's memoryless steps, eight samples of one channel per
 * vector, and exports them as the detectorKernels table of function pointers. levelsDbSpan floors
 * levels and converts them to dB. curveSpan maps dB levels through a gain curve with
 * lookupDbTable, or blends the two knee curves when mode is 0. Both work only on whole spans.
 */
#include "engine/DetectorWide.h"

#include "engine/Detector.h"
#include "engine/FastMath.h"

#include <immintrin.h>

// Compiled for AVX2 (never FMA); only called once the processor is known to have it.
#pragma GCC push_options
#include "engine/WideTarget.h"

#include "engine/EightLanes.h"
#include "engine/FastMathWide.h"

namespace solk::SOLK_WIDE
{

namespace
{

// lookupDbTable4 on eight lanes.
__m256 lookupDbTable(const GainCurve& curve, __m256 xDb)
{
    constexpr float kEntriesPerDb = 12.79375f;
    constexpr float kLastEntry = static_cast<float>(kGainCurveGridSize - 1);
    // b is a fractional table index: an xDb of -120 gives 0, and b = 3.25 reads c[3] + 0.25 ×
    // (c[4] − c[3]).
    const __m256 b = _mm256_mul_ps(_mm256_add_ps(xDb, splat(120.0f)), splat(kEntriesPerDb));
    const __m256 below = _mm256_cmp_ps(b, _mm256_setzero_ps(), _CMP_NGT_US); // NaN reads the table's start
    const __m256 above = _mm256_cmp_ps(b, splat(kLastEntry), _CMP_GE_OS);
    // The index is clamped to 0..kLastEntry−1, so both gathers stay inside the table even for
    // lanes whose result is replaced by the below or above value.
    const __m256i index =
        _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(b, _mm256_setzero_ps()), splat(kLastEntry - 1.0f)));
    const float* c = curve.data();
    const __m256 low = _mm256_i32gather_ps(c, index, 4);
    const __m256 high = _mm256_i32gather_ps(c + 1, index, 4);
    const __m256 inside = _mm256_add_ps(
        low, _mm256_mul_ps(_mm256_sub_ps(b, _mm256_cvtepi32_ps(index)), _mm256_sub_ps(high, low)));
    // Past the grid, the result is a line through c[kGainCurveGridSize − 1] at xDb 40, whose slope
    // per dB is the extra entry c[kGainCurveGridSize].
    const __m256 extrapolated =
        _mm256_add_ps(splat(c[kGainCurveGridSize - 1]),
                      _mm256_mul_ps(_mm256_sub_ps(xDb, splat(40.0f)), splat(c[kGainCurveGridSize])));
    return select(below, splat(c[0]), select(above, extrapolated, inside));
}

} // namespace

void levelsDbSpan(const float (&level)[2][kDetectorSpan], float (&levelDb)[2][kDetectorSpan])
{
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t k = 0; k < kDetectorSpan; k += 8)
        {
            const __m256 floored = _mm256_max_ps(_mm256_loadu_ps(level[c] + k), splat(kLevelFloor));
            _mm256_storeu_ps(levelDb[c] + k, _mm256_mul_ps(fastLog2x8(floored), splat(kDbPerOctave)));
        }
}

void curveSpan(const GainCurveSet& curves, int32_t mode, const float* xDb, float* out, float blend)
{
    if (mode == 0)
    {
        for (int32_t k = 0; k < kDetectorSpan; k += 8)
        {
            const __m256 x = _mm256_loadu_ps(xDb + k);
            const __m256 a = lookupDbTable(curves.kneeA, x);
            const __m256 b = lookupDbTable(curves.kneeB, x);
            _mm256_storeu_ps(out + k, _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), splat(blend))));
        }
        return;
    }
    // Modes other than 0, 2, 3 and 4 fall back to curve1.
    const GainCurve& curve = mode == 2   ? curves.curve2
                             : mode == 3 ? curves.curve3
                             : mode == 4 ? curves.curve4
                                         : curves.curve1;
    for (int32_t k = 0; k < kDetectorSpan; k += 8)
        _mm256_storeu_ps(out + k, lookupDbTable(curve, _mm256_loadu_ps(xDb + k)));
}

const DetectorKernels detectorKernels{&levelsDbSpan, &curveSpan};

} // namespace solk::SOLK_WIDE

#pragma GCC pop_options
