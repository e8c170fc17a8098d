#pragma once

#include "engine/Allpass.h"

#include <cstdint>

namespace solk
{

// The 2x IIR upsampler and downsampler for two channels in one pass; each channel gives exactly the result of
// the per-channel OversamplingStage at 2x.
struct StereoHalfband
{
    StereoAllpassChain upA;
    StereoAllpassChain upB;
    StereoAllpassChain downA;
    StereoAllpassChain downB;
    double held[2] = {0.0, 0.0};

    void load();
    void clear();

    // Writes 2 n samples per channel.
    void upsample(const float* in0, const float* in1, float* out0, float* out1, int32_t n);
    // Reads 2 n samples per channel, writes n.
    void downsample(const float* in0, const float* in1, float* out0, float* out1, int32_t n);
    // One host sample per channel up and straight back down: the dry path's match of the wet filters.
    void interpolateAndDecimate(float& sample0, float& sample1);
    // interpolateAndDecimate over n samples per channel, in place.
    void interpolateAndDecimate(float* samples0, float* samples1, int32_t n);

  private:
    void interpolate(float x0, float x1, float (&even)[2], float (&odd)[2]);
    void decimate(const float (&even)[2], const float (&odd)[2], float& out0, float& out1);
};

} // namespace solk
