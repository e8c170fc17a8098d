#pragma once

// The eight-lane twins of FastMath.h's four-lane functions: the same single-precision operations in the same
// order, so every lane gives the scalar function's result. For the wide kernel files only: include it after
// WideTarget.h, and FastMath.h before that, so that FastMath.h's own inline functions stay plain SSE2
// wherever they are emitted.
#include <immintrin.h>

namespace solk::SOLK_WIDE
{

inline __m256 fastLog2x8(__m256 x)
{
    using namespace fastmath_detail;
    const __m256i bits = _mm256_castps_si256(x);
    __m256 m = _mm256_castsi256_ps(
        _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(static_cast<int32_t>(kMantissaMask))),
                        _mm256_set1_epi32(static_cast<int32_t>(kExponentOfOne))));
    __m256i e = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(0xFF)),
                                 _mm256_set1_epi32(127));
    const __m256 above = _mm256_cmp_ps(m, _mm256_set1_ps(kSqrtTwo), _CMP_GT_OS);
    m = _mm256_or_ps(_mm256_and_ps(above, _mm256_mul_ps(m, _mm256_set1_ps(0.5f))),
                     _mm256_andnot_ps(above, m));
    e = _mm256_sub_epi32(e, _mm256_castps_si256(above)); // a true mask is -1
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 s = _mm256_div_ps(_mm256_sub_ps(m, one), _mm256_add_ps(m, one));
    const __m256 q = _mm256_mul_ps(s, s);
    __m256 poly = _mm256_add_ps(_mm256_mul_ps(q, _mm256_set1_ps(0.14285715f)), _mm256_set1_ps(0.2f));
    poly = _mm256_add_ps(_mm256_mul_ps(poly, q), _mm256_set1_ps(0.33333334f));
    poly = _mm256_add_ps(_mm256_mul_ps(poly, q), one);
    return _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(s, poly), _mm256_set1_ps(kTwoOverLn2)),
                         _mm256_cvtepi32_ps(e));
}

inline __m256 fastExp2x8(__m256 x)
{
    const __m256 half = _mm256_set1_ps(0.5f);
    // max returns its second operand when the first is NaN, as the scalar form does.
    const __m256 a = _mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(-126.0f)), _mm256_set1_ps(126.0f));
    const __m256i up = _mm256_cvttps_epi32(_mm256_add_ps(a, half));
    const __m256i down =
        _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_cvttps_epi32(_mm256_sub_ps(half, a)));
    const __m256i nonNegative = _mm256_castps_si256(_mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GE_OS));
    const __m256i n =
        _mm256_or_si256(_mm256_and_si256(nonNegative, up), _mm256_andnot_si256(nonNegative, down));
    const __m256 f = _mm256_sub_ps(a, _mm256_cvtepi32_ps(n));
    __m256 p = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.0013333558f), f), _mm256_set1_ps(0.009618129f));
    p = _mm256_add_ps(_mm256_mul_ps(p, f), _mm256_set1_ps(0.05550411f));
    p = _mm256_add_ps(_mm256_mul_ps(p, f), _mm256_set1_ps(0.2402265f));
    p = _mm256_add_ps(_mm256_mul_ps(p, f), _mm256_set1_ps(0.6931472f));
    p = _mm256_add_ps(_mm256_mul_ps(p, f), _mm256_set1_ps(1.0f));
    const __m256 scale =
        _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_add_epi32(n, _mm256_set1_epi32(127)), 23));
    return _mm256_mul_ps(p, scale);
}

inline __m256 fastTanhx8(__m256 x)
{
    using namespace fastmath_detail;
    const __m256 c = _mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(-kTanhLimit)), _mm256_set1_ps(kTanhLimit));
    const __m256 q = _mm256_mul_ps(c, c);
    __m256 num = _mm256_add_ps(q, _mm256_set1_ps(378.0f));
    num = _mm256_add_ps(_mm256_mul_ps(num, q), _mm256_set1_ps(17325.0f));
    num = _mm256_add_ps(_mm256_mul_ps(num, q), _mm256_set1_ps(135135.0f));
    num = _mm256_mul_ps(num, c);
    __m256 den = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(28.0f), q), _mm256_set1_ps(3150.0f));
    den = _mm256_add_ps(_mm256_mul_ps(den, q), _mm256_set1_ps(62370.0f));
    den = _mm256_add_ps(_mm256_mul_ps(den, q), _mm256_set1_ps(135135.0f));
    return _mm256_div_ps(num, den);
}

} // namespace solk::SOLK_WIDE
