#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace solk
{

// Helpers for running four consecutive samples of one channel in SIMD lanes. The lanes are gathered from
// scalars in registers: a vector load over four fresh scalar stores would stall on store forwarding.
namespace lanes
{

// x[0..n-1] with n from 1 to 4; unused lanes repeat the last sample.
inline __m128 loadFour(const float* x, int32_t n)
{
    if (n == 4)
        return _mm_setr_ps(x[0], x[1], x[2], x[3]);
    const int32_t last = n - 1;
    return _mm_setr_ps(x[0], x[1 < last ? 1 : last], x[2 < last ? 2 : last], x[last]);
}

// The four doubles x[0..n-1] (unused lanes repeat the last) narrowed to single precision.
inline __m128 narrowFour(const double* x, int32_t n)
{
    const int32_t last = n - 1;
    const __m128d low = _mm_setr_pd(x[0], x[1 < last ? 1 : last]);
    const __m128d high = _mm_setr_pd(x[2 < last ? 2 : last], x[last]);
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

inline void storeFirst(__m128 v, float* out, int32_t n)
{
    if (n == 4)
    {
        _mm_storeu_ps(out, v);
        return;
    }
    alignas(16) float values[4];
    _mm_store_ps(values, v);
    for (int32_t k = 0; k < n; ++k)
        out[k] = values[k];
}

inline float lane(__m128 v, int32_t index)
{
    if (index == 3)
        return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
    alignas(16) float values[4];
    _mm_store_ps(values, v);
    return values[index];
}

// (first, v0, v1, v2): each lane sees the sample before it.
inline __m128 laggedByOne(__m128 v, float first)
{
    const __m128 shifted = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4));
    return _mm_move_ss(shifted, _mm_set_ss(first));
}

inline __m128 select(__m128 mask, __m128 whenTrue, __m128 whenFalse)
{
    return _mm_or_ps(_mm_and_ps(mask, whenTrue), _mm_andnot_ps(mask, whenFalse));
}

inline __m128 negated(__m128 v)
{
    return _mm_xor_ps(v, _mm_set1_ps(-0.0f));
}

inline __m128 absolute(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

} // namespace lanes

} // namespace solk
