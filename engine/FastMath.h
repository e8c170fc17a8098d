#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace solk
{

// Fast approximations used on every sample. Each scalar function has a four-wide SSE2 twin that performs the
// same single-precision operations in the same order, so both give bit-identical results.

namespace fastmath_detail
{
inline uint32_t bitsOf(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline float floatOf(uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

constexpr uint32_t kMantissaMask = 0x007FFFFFu;
constexpr uint32_t kExponentOfOne = 0x3F800000u;
constexpr float kSqrtTwo = 1.4142135f;
constexpr float kTwoOverLn2 = 2.88539f;
constexpr float kTanhLimit = 4.97f;
} // namespace fastmath_detail

// log2 x for positive normal x, from the odd series of 2 atanh((m - 1) / (m + 1)) with m in [0.707, 1.414].
inline float fastLog2(float x)
{
    using namespace fastmath_detail;
    const uint32_t bits = bitsOf(x);
    float m = floatOf((bits & kMantissaMask) | kExponentOfOne);
    int32_t e = static_cast<int32_t>((bits >> 23) & 0xFFu) - 127;
    if (m > kSqrtTwo)
    {
        m = m * 0.5f;
        e = e + 1;
    }
    const float s = (m - 1.0f) / (m + 1.0f);
    const float q = s * s;
    return s * (((q * 0.14285715f + 0.2f) * q + 0.33333334f) * q + 1.0f) * kTwoOverLn2 +
           static_cast<float>(e);
}

// 2^x with the exponent saturated at +-126; a NaN argument saturates low instead of reaching the integer
// conversion.
inline float fastExp2(float x)
{
    using namespace fastmath_detail;
    const float a = x >= -126.0f ? std::min(x, 126.0f) : -126.0f;
    const int32_t n = a >= 0.0f ? static_cast<int32_t>(a + 0.5f) : -static_cast<int32_t>(0.5f - a);
    const float f = a - static_cast<float>(n);
    const float p =
        ((((0.0013333558f * f + 0.009618129f) * f + 0.05550411f) * f + 0.2402265f) * f + 0.6931472f) * f +
        1.0f;
    return p * floatOf(static_cast<uint32_t>(n + 127) << 23);
}

// [7/6] Pade approximant of tanh; the argument is clamped where the approximant would pass 1 (a NaN argument
// clamps low, as in the four-wide form).
inline float fastTanh(float x)
{
    using namespace fastmath_detail;
    const float c = x >= -kTanhLimit ? std::min(x, kTanhLimit) : -kTanhLimit;
    const float q = c * c;
    return (((q + 378.0f) * q + 17325.0f) * q + 135135.0f) * c /
           (((28.0f * q + 3150.0f) * q + 62370.0f) * q + 135135.0f);
}

inline __m128 fastLog2x4(__m128 x)
{
    using namespace fastmath_detail;
    const __m128i bits = _mm_castps_si128(x);
    __m128 m = _mm_castsi128_ps(
        _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(static_cast<int32_t>(kMantissaMask))),
                     _mm_set1_epi32(static_cast<int32_t>(kExponentOfOne))));
    __m128i e =
        _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(0xFF)), _mm_set1_epi32(127));
    const __m128 above = _mm_cmpgt_ps(m, _mm_set1_ps(kSqrtTwo));
    m = _mm_or_ps(_mm_and_ps(above, _mm_mul_ps(m, _mm_set1_ps(0.5f))), _mm_andnot_ps(above, m));
    e = _mm_sub_epi32(e, _mm_castps_si128(above)); // a true mask is -1
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 s = _mm_div_ps(_mm_sub_ps(m, one), _mm_add_ps(m, one));
    const __m128 q = _mm_mul_ps(s, s);
    __m128 poly = _mm_add_ps(_mm_mul_ps(q, _mm_set1_ps(0.14285715f)), _mm_set1_ps(0.2f));
    poly = _mm_add_ps(_mm_mul_ps(poly, q), _mm_set1_ps(0.33333334f));
    poly = _mm_add_ps(_mm_mul_ps(poly, q), one);
    return _mm_add_ps(_mm_mul_ps(_mm_mul_ps(s, poly), _mm_set1_ps(kTwoOverLn2)), _mm_cvtepi32_ps(e));
}

inline __m128 fastExp2x4(__m128 x)
{
    const __m128 half = _mm_set1_ps(0.5f);
    // _mm_max_ps returns its second operand when the first is NaN, as the scalar form does.
    const __m128 a = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-126.0f)), _mm_set1_ps(126.0f));
    const __m128i up = _mm_cvttps_epi32(_mm_add_ps(a, half));
    const __m128i down = _mm_sub_epi32(_mm_setzero_si128(), _mm_cvttps_epi32(_mm_sub_ps(half, a)));
    const __m128i nonNegative = _mm_castps_si128(_mm_cmpge_ps(a, _mm_setzero_ps()));
    const __m128i n = _mm_or_si128(_mm_and_si128(nonNegative, up), _mm_andnot_si128(nonNegative, down));
    const __m128 f = _mm_sub_ps(a, _mm_cvtepi32_ps(n));
    __m128 p = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.0013333558f), f), _mm_set1_ps(0.009618129f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(0.05550411f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(0.2402265f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(0.6931472f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(1.0f));
    const __m128 scale = _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(n, _mm_set1_epi32(127)), 23));
    return _mm_mul_ps(p, scale);
}

inline __m128 fastTanhx4(__m128 x)
{
    using namespace fastmath_detail;
    const __m128 c = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-kTanhLimit)), _mm_set1_ps(kTanhLimit));
    const __m128 q = _mm_mul_ps(c, c);
    __m128 num = _mm_add_ps(q, _mm_set1_ps(378.0f));
    num = _mm_add_ps(_mm_mul_ps(num, q), _mm_set1_ps(17325.0f));
    num = _mm_add_ps(_mm_mul_ps(num, q), _mm_set1_ps(135135.0f));
    num = _mm_mul_ps(num, c);
    __m128 den = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(28.0f), q), _mm_set1_ps(3150.0f));
    den = _mm_add_ps(_mm_mul_ps(den, q), _mm_set1_ps(62370.0f));
    den = _mm_add_ps(_mm_mul_ps(den, q), _mm_set1_ps(135135.0f));
    return _mm_div_ps(num, den);
}

} // namespace solk
