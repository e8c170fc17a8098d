#pragma once

#include <cstdint>

namespace solk
{

// How the smoothed attack and release (natural logarithms of milliseconds) colour the compressor.

// 0 for releases of 300 ms and longer, 1 for 50 ms and shorter.
float releaseCharacter(float logReleaseNow);

// 0 for the fastest attack (0.2 ms) with the fastest release (40 ms), 1 for the slowest attack (40 ms) with
// the slowest release (1200 ms); moves mode 0 from its narrow to its wide knee.
float punchReleaseBlend(float logAttackNow, float logReleaseNow);

struct MidSideWeights
{
    float mid;
    float side;
};

// Stereo (0) and unknown modes weigh both, Mid (1) only the mid, Side (2) only the side.
MidSideWeights stereoModeWeights(int32_t stereoMode);

} // namespace solk
