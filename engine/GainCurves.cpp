/*
 * Builds the static gain-reduction curve for each ratio mode and the make-up offset for each mode.
 * gainCurvePreset supplies a threshold, knee and ratio range. gainCurveSlope turns these into how
 * fast gain reduction grows per dB of input, and integrateGainCurve steps that slope across the
 * grid. buildGainCurves must integrate every curve before it reads them back at -12 dB.
 */
#include "engine/GainCurves.h"

#include "engine/Clamp01.h"

#include <algorithm>
#include <initializer_list>

namespace solk
{

namespace
{

// The share of the full slope at level xDb is a linear ramp across the knee. With threshold -18
// and knee 15, it rises from 0 at -25.5 dB to 1 at -10.5 dB, and is 0.5 at -18. Without a knee it
// is a hard step at the threshold.
float kneeWeight(const CurveParams& p, float xDb)
{
    if (p.kneeDb > 0.0f)
        return clamp01((xDb - (p.thresholdDb - p.kneeDb / 2.0f)) / p.kneeDb);
    return xDb >= p.thresholdDb ? 1.0f : 0.0f;
}

// How far the ratio has moved from ratioLow towards ratioHigh, a smoothstep over the gain reduction.
float ratioWeight(const CurveParams& p, float grDb)
{
    if (p.grLowDb < p.grHighDb)
    {
        const float t = clamp01((grDb - p.grLowDb) / (p.grHighDb - p.grLowDb));
        return (3.0f - 2.0f * t) * (t * t);
    }
    // Equal bounds give a step instead of a division by zero.
    return grDb >= p.grLowDb ? 1.0f : 0.0f;
}

float makeupAtMinus12(const GainCurve& curve)
{
    return lookupDbTable(curve, -12.0f);
}

} // namespace

// Mode 1 and any unknown mode take the default. Only mode 0 uses the caller's kneeDb.
CurveParams gainCurvePreset(int32_t mode, float kneeDb)
{
    switch (mode)
    {
    case 0:
        return {-18.0f, kneeDb, 2.0f, 3.0f, 2.0f, 8.0f};
    case 2:
        return {-18.0f, 5.0f, 8.0f, 12.0f, 4.0f, 11.0f};
    case 3:
        return {-18.0f, 4.0f, 10.0f, 15.0f, 4.0f, 10.0f};
    case 4:
        return {-18.0f, 0.0f, 20.0f, 20.0f, 3.0f, 9.0f};
    default:
        return {-18.0f, 6.0f, 4.0f, 8.0f, 3.0f, 14.0f};
    }
}

float gainCurveSlope(const CurveParams& p, float xDb, float grDb)
{
    if (p.ratioLow <= 1.0f)
        return 0.0f;
    const float w = kneeWeight(p, xDb);
    // With mode 0's preset, 5 dB of reduction lies halfway between 2 and 8, so the smoothstep is
    // 0.5. That makes r 2.5 and the full slope 0.6.
    const float r = p.ratioLow + (p.ratioHigh - p.ratioLow) * ratioWeight(p, grDb);
    return (1.0f - 1.0f / r) * w;
}

// Midpoint rule in single precision; the value after the last step is not stored.
float integrateGainCurve(GainCurve& curve, const CurveParams& p)
{
    // The grid step in dB: 160 dB over 2047 intervals, the inverse of lookupDbTable's 12.79375
    // entries per dB.
    constexpr float h = 0.078163169f;
    constexpr float halfH = 0.039081585f;
    float g = 0.0f;
    for (int32_t i = 0; i < kGainCurveGridSize; ++i)
    {
        // The value is stored before the step, so entry i is the reduction at -120 dB plus i
        // steps.
        curve[i] = g;
        const float x = static_cast<float>(i) * h - 120.0f;
        const float k1 = gainCurveSlope(p, x, g);
        const float k2 = gainCurveSlope(p, x + halfH, g + k1 * halfH);
        g = std::max(g + k2 * h, 0.0f);
    }
    curve[kGainCurveGridSize] = gainCurveSlope(p, 40.0f, curve[kGainCurveGridSize - 1]);
    return curve[kGainCurveGridSize];
}

void buildGainCurves(GainCurveSet& curves, ModeMakeupTable& modeMakeupDb)
{
    for (GainCurve* curve :
         {&curves.curve1, &curves.curve2, &curves.curve3, &curves.curve4, &curves.kneeA, &curves.kneeB})
        curve->fill(0.0f);
    modeMakeupDb.fill(0.0f);

    integrateGainCurve(curves.curve1, gainCurvePreset(1, 0.0f));
    integrateGainCurve(curves.curve2, gainCurvePreset(2, 0.0f));
    integrateGainCurve(curves.curve3, gainCurvePreset(3, 0.0f));
    integrateGainCurve(curves.curve4, gainCurvePreset(4, 0.0f));
    integrateGainCurve(curves.kneeA, gainCurvePreset(0, 15.0f));
    integrateGainCurve(curves.kneeB, gainCurvePreset(0, 30.0f));

    // Aligns every mode's output with mode 1 at -12 dB input; SLAM is left 1.5 dB louder.
    const float reference = makeupAtMinus12(curves.curve1);
    const float kneeA = makeupAtMinus12(curves.kneeA);
    const float kneeB = makeupAtMinus12(curves.kneeB);
    // Mode 0's make-up matches an even blend of its two knees.
    modeMakeupDb[0] = (kneeA + (kneeB - kneeA) * 0.5f) - reference;
    modeMakeupDb[1] = 0.0f;
    modeMakeupDb[2] = makeupAtMinus12(curves.curve2) - reference;
    modeMakeupDb[3] = makeupAtMinus12(curves.curve3) - reference;
    modeMakeupDb[4] = makeupAtMinus12(curves.curve4) - reference - 1.5f;
}

} // namespace solk
