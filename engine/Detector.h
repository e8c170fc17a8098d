#pragma once

#include "engine/GainCurves.h"
#include "engine/RatioSlot.h"

namespace solk
{

// Level detector and gain ballistics of one ratio slot for one channel. All values are in dB except
// meanSquare; all are 0 after a reset.
struct DetectorState
{
    float meanSquare = 0.0f;
    float envelope = 0.0f;     // gain reduction after attack and release
    float slowEnvelope = 0.0f; // slow follower of envelope that holds a floor under the gain reduction
    float average = 0.0f;      // 2 ms average of the static gain reduction (averaging presets)
    float fastAverage = 0.0f;
    float slowAverage = 0.0f;
    float activity = 0.0f; // slows the fall of slowAverage after sustained reduction
    float output = 0.0f;   // the gain reduction delivered last
};

// Releases are exponential up to this distance from the target and linear in dB beyond it.
constexpr float kLinearReleaseDb = 8.685889f;
constexpr float kLevelFloor = 1e-7f;
constexpr float kDbPerOctave = 6.0206f;

// r is the rectified detector sample (>= 0); returns the slot's gain reduction in dB.
float runDetector(float r, const RatioSlot& slot, DetectorState& st, const GainCurveSet& curves, float blend);

} // namespace solk
