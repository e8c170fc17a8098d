#pragma once

#include "engine/StereoHalfband.h"
#include "engine/VectorPath.h"

#include <cstdint>

namespace solk
{

// StereoHalfband's runs with both allpass chains of a pass in the lanes of one AVX2 register: lanes 0 and 1
// are the first chain's channels, lanes 2 and 3 the second's. Each lane takes the same operations on the same
// operands as in the two-lane form, so the results are identical. Only for filters of the design length.
struct StereoHalfbandKernels
{
    void (*upsample)(StereoHalfband& filter, const float* in0, const float* in1, float* out0, float* out1,
                     int32_t n);
    void (*downsample)(StereoHalfband& filter, const float* in0, const float* in1, float* out0, float* out1,
                       int32_t n);
    void (*interpolateAndDecimate)(StereoHalfband& filter, float* samples0, float* samples1, int32_t n);
};

namespace avx2
{
extern const StereoHalfbandKernels stereoHalfbandKernels;
}
namespace avx512
{
extern const StereoHalfbandKernels stereoHalfbandKernels;
}

inline const StereoHalfbandKernels* wideStereoHalfbandKernels()
{
    return activeWideKernels(avx2::stereoHalfbandKernels, avx512::stereoHalfbandKernels);
}

} // namespace solk
