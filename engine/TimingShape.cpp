/*
 * Maps smoothed attack and release times, given as natural logarithms of milliseconds, onto
 * clamped logarithmic 0-to-1 ramps, and turns a stereo mode number into mid and side weights.
 */
#include "engine/TimingShape.h"

#include "engine/Clamp01.h"

#include <algorithm>
#include <cmath>

namespace solk
{

float releaseCharacter(float logReleaseNow)
{
    return clamp01(std::log(300.0f / std::exp(logReleaseNow)) / std::log(6.0f));
}

float punchReleaseBlend(float logAttackNow, float logReleaseNow)
{
    const float punch = clamp01((logAttackNow - std::log(0.2f)) / std::log(200.0f));
    const float fastRelease = clamp01((std::log(1200.0f) - logReleaseNow) / std::log(30.0f));
    // With the fastest attack and the slowest release, punch is 0 and fastRelease is 0, so the
    // blend is 0.5 * (0 + 1 - 0) = 0.5.
    return 0.5f * (punch + 1.0f - fastRelease);
}

MidSideWeights stereoModeWeights(int32_t stereoMode)
{
    switch (stereoMode)
    {
    case 1:
        return {1.0f, 0.0f};
    case 2:
        return {0.0f, 1.0f};
    default:
        return {1.0f, 1.0f};
    }
}

} // namespace solk
