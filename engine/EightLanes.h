#pragma once

// Helpers for eight consecutive samples in AVX2 lanes. For the wide kernel files only: include it after
// WideTarget.h, so that the helpers take the file's instruction set and namespace.
#include <immintrin.h>

namespace solk::SOLK_WIDE
{

inline __m256 splat(float x)
{
    return _mm256_set1_ps(x);
}

inline __m256 absolute(__m256 v)
{
    return _mm256_andnot_ps(splat(-0.0f), v);
}

inline __m256 negated(__m256 v)
{
    return _mm256_xor_ps(v, splat(-0.0f));
}

inline __m256 select(__m256 mask, __m256 whenTrue, __m256 whenFalse)
{
    return _mm256_or_ps(_mm256_and_ps(mask, whenTrue), _mm256_andnot_ps(mask, whenFalse));
}

// (first, v0, ..., v6): each lane sees the sample before it.
inline __m256 laggedByOne(__m256 v, float first)
{
    const __m256 shifted = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
    return _mm256_blend_ps(shifted, splat(first), 1);
}

inline float lastLane(__m256 v)
{
    const __m128 high = _mm256_extractf128_ps(v, 1);
    return _mm_cvtss_f32(_mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 3, 3)));
}

// Eight samples of two channels stored interleaved (channel 0, channel 1) sample by sample.
inline void interleave(__m256 channel0, __m256 channel1, float* out)
{
    const __m256 low = _mm256_unpacklo_ps(channel0, channel1);  // samples 0, 1 | 4, 5
    const __m256 high = _mm256_unpackhi_ps(channel0, channel1); // samples 2, 3 | 6, 7
    _mm256_storeu_ps(out, _mm256_permute2f128_ps(low, high, 0x20));
    _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(low, high, 0x31));
}

inline void deinterleave(const float* in, __m256& channel0, __m256& channel1)
{
    const __m256 first = _mm256_loadu_ps(in);                        // samples 0..3
    const __m256 second = _mm256_loadu_ps(in + 8);                   // samples 4..7
    const __m256 low = _mm256_permute2f128_ps(first, second, 0x20);  // samples 0, 1 | 4, 5
    const __m256 high = _mm256_permute2f128_ps(first, second, 0x31); // samples 2, 3 | 6, 7
    channel0 = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    channel1 = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
}

} // namespace solk::SOLK_WIDE
