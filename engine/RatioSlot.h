#pragma once

#include <cstdint>

namespace solk
{

// How a ratio mode's detector behaves.
struct DetectorPreset
{
    uint8_t rms = 0;          // square and average the input instead of taking its magnitude
    uint8_t scaledAttack = 0; // shorten attack times below 1 ms further
    uint8_t averaging = 0;    // add the averaging envelopes
    float holdRatio = 0.4f;
    float attackScale = 1.0f;
    float releaseScale = 1.0f;
};

// Per-sample coefficients of the detector at the internal rate. All are one-pole coefficients except
// holdRatio and avgBlend (weights) and avgReleaseRate (a linear rate). The defaults are instant.
struct BallisticsCoefficients
{
    float attack = 1.0f;
    float rms = 1.0f;
    float release = 1.0f;
    float slowRelease = 1.0f;
    float slowAttack = 1.0f;
    float holdRatio = 1.0f;
    float avgInput = 1.0f;
    float avgAttack = 1.0f;
    float avgAttack4 = 1.0f;
    float avgRelease = 1.0f;
    float avgReleaseRate = 1.0f;
    float activity = 1.0f;
    float avgBlend = 1.0f;
};

// One of the engine's two ratio-mode slots: the mode, its detector preset and the current coefficients.
struct RatioSlot
{
    int32_t mode = 1;
    DetectorPreset preset;
    BallisticsCoefficients ballistics;
};

DetectorPreset detectorPreset(int32_t mode);
BallisticsCoefficients computeBallistics(const DetectorPreset& preset, float attackMs, float releaseMs,
                                         double rate);

} // namespace solk
