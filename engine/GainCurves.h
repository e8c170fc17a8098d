#pragma once

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace solk
{

// Gain reduction in dB on a grid of 2048 input levels from -120 dB to +40 dB; the last entry holds the slope
// at +40 dB for extrapolating above the grid.
constexpr int32_t kGainCurveGridSize = 2048;
using GainCurve = std::array<float, kGainCurveGridSize + 1>;

constexpr int32_t kRatioModeCount = 5;
using ModeMakeupTable = std::array<float, kRatioModeCount>;

// One curve per ratio mode; mode 0 ("2:1") blends a narrow and a wide knee.
struct GainCurveSet
{
    GainCurve curve1{};
    GainCurve curve2{};
    GainCurve curve3{};
    GainCurve curve4{};
    GainCurve kneeA{};
    GainCurve kneeB{};
};

struct CurveParams
{
    float thresholdDb;
    float kneeDb;
    float ratioLow;
    float ratioHigh;
    float grLowDb;
    float grHighDb;
};

CurveParams gainCurvePreset(int32_t mode, float kneeDb);
float gainCurveSlope(const CurveParams& p, float xDb, float grDb);
float integrateGainCurve(GainCurve& curve, const CurveParams& p);
void buildGainCurves(GainCurveSet& curves, ModeMakeupTable& modeMakeupDb);

// Linear interpolation in the table; constant below -120 dB, extrapolated with the stored end slope above +40
// dB. A NaN level reads the table's start rather than an index outside it.
inline float lookupDbTable(const GainCurve& curve, float xDb)
{
    constexpr float kEntriesPerDb = 12.79375f;
    const float b = (xDb + 120.0f) * kEntriesPerDb;
    if (!(b > 0.0f))
        return curve[0];
    if (b >= static_cast<float>(kGainCurveGridSize - 1))
        return curve[kGainCurveGridSize - 1] + (xDb - 40.0f) * curve[kGainCurveGridSize];
    const int32_t i = static_cast<int32_t>(b);
    const auto entry = static_cast<std::size_t>(i); // b > 0 here, so i >= 0
    return curve[entry] + (b - static_cast<float>(i)) * (curve[entry + 1] - curve[entry]);
}

// The gain reduction that ratio mode `mode` asks for at a steady level of xDb; blend (0..1) moves mode 0
// from its narrow to its wide knee.
inline float curveGainReductionDb(const GainCurveSet& curves, int32_t mode, float xDb, float blend)
{
    switch (mode)
    {
    case 0:
    {
        const float a = lookupDbTable(curves.kneeA, xDb);
        const float b = lookupDbTable(curves.kneeB, xDb);
        return a + (b - a) * blend;
    }
    case 2:
        return lookupDbTable(curves.curve2, xDb);
    case 3:
        return lookupDbTable(curves.curve3, xDb);
    case 4:
        return lookupDbTable(curves.curve4, xDb);
    default:
        return lookupDbTable(curves.curve1, xDb);
    }
}

// lookupDbTable for four levels, lane by lane the same operations.
inline __m128 lookupDbTable4(const GainCurve& curve, __m128 xDb)
{
    constexpr float kEntriesPerDb = 12.79375f;
    constexpr float kLastEntry = static_cast<float>(kGainCurveGridSize - 1);
    const __m128 b = _mm_mul_ps(_mm_add_ps(xDb, _mm_set1_ps(120.0f)), _mm_set1_ps(kEntriesPerDb));
    const __m128 below = _mm_cmpngt_ps(b, _mm_setzero_ps()); // NaN reads the table's start
    const __m128 above = _mm_cmpge_ps(b, _mm_set1_ps(kLastEntry));
    // Inside the table the index is b truncated; the clamp only keeps the other lanes' reads in range.
    const __m128i index =
        _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(b, _mm_setzero_ps()), _mm_set1_ps(kLastEntry - 1.0f)));
    alignas(16) int32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    const float* c = curve.data();
    const __m128 low = _mm_setr_ps(c[i[0]], c[i[1]], c[i[2]], c[i[3]]);
    const __m128 high = _mm_setr_ps(c[i[0] + 1], c[i[1] + 1], c[i[2] + 1], c[i[3] + 1]);
    const __m128 inside =
        _mm_add_ps(low, _mm_mul_ps(_mm_sub_ps(b, _mm_cvtepi32_ps(index)), _mm_sub_ps(high, low)));
    const __m128 extrapolated =
        _mm_add_ps(_mm_set1_ps(c[kGainCurveGridSize - 1]),
                   _mm_mul_ps(_mm_sub_ps(xDb, _mm_set1_ps(40.0f)), _mm_set1_ps(c[kGainCurveGridSize])));
    const __m128 upper = _mm_or_ps(_mm_and_ps(above, extrapolated), _mm_andnot_ps(above, inside));
    return _mm_or_ps(_mm_and_ps(below, _mm_set1_ps(c[0])), _mm_andnot_ps(below, upper));
}

// curveGainReductionDb for count levels (count a multiple of four, or the array padded to one), with the
// mode's curve chosen once.
inline void curveGainReductionsDb(const GainCurveSet& curves, int32_t mode, const float* xDb, float* out,
                                  int32_t count, float blend)
{
    if (mode == 0)
    {
        for (int32_t k = 0; k < count; k += 4)
        {
            const __m128 x = _mm_loadu_ps(xDb + k);
            const __m128 a = lookupDbTable4(curves.kneeA, x);
            const __m128 b = lookupDbTable4(curves.kneeB, x);
            _mm_storeu_ps(out + k, _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(blend))));
        }
        return;
    }
    const GainCurve& curve = mode == 2   ? curves.curve2
                             : mode == 3 ? curves.curve3
                             : mode == 4 ? curves.curve4
                                         : curves.curve1;
    for (int32_t k = 0; k < count; k += 4)
        _mm_storeu_ps(out + k, lookupDbTable4(curve, _mm_loadu_ps(xDb + k)));
}

// The make-up of a ratio mode; a mode outside 0..4 reads as mode 1 (the curve it falls back to), whose
// make-up is 0.
inline float modeMakeupFor(const ModeMakeupTable& modeMakeupDb, int32_t mode)
{
    return (mode >= 0 && mode < kRatioModeCount) ? modeMakeupDb[static_cast<std::size_t>(mode)]
                                                 : modeMakeupDb[1];
}

} // namespace solk
