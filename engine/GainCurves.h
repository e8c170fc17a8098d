#pragma once

#include <array>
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
    return curve[i] + (b - static_cast<float>(i)) * (curve[i + 1] - curve[i]);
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

// curveGainReductionDb for count levels, with the mode's curve chosen once.
inline void curveGainReductionsDb(const GainCurveSet& curves, int32_t mode, const float* xDb, float* out,
                                  int32_t count, float blend)
{
    if (mode == 0)
    {
        for (int32_t k = 0; k < count; ++k)
        {
            const float a = lookupDbTable(curves.kneeA, xDb[k]);
            const float b = lookupDbTable(curves.kneeB, xDb[k]);
            out[k] = a + (b - a) * blend;
        }
        return;
    }
    const GainCurve& curve = mode == 2   ? curves.curve2
                             : mode == 3 ? curves.curve3
                             : mode == 4 ? curves.curve4
                                         : curves.curve1;
    for (int32_t k = 0; k < count; ++k)
        out[k] = lookupDbTable(curve, xDb[k]);
}

// The make-up of a ratio mode; a mode outside 0..4 reads as mode 1 (the curve it falls back to), whose
// make-up is 0.
inline float modeMakeupFor(const ModeMakeupTable& modeMakeupDb, int32_t mode)
{
    return (mode >= 0 && mode < kRatioModeCount) ? modeMakeupDb[mode] : modeMakeupDb[1];
}

} // namespace solk
