#pragma once

#include "engine/ColourClipper.h"
#include "engine/StereoCoreSpan.h"

#include <cstdint>

// The two-channel core's steps without memory over a whole span, eight samples of a channel at a time. Each
// mirrors its four-lane form operation for operation, so both give the same bits. Only on a processor with
// AVX2.
namespace solk::avx2
{

// out = x + amount * the clipper's residue, for a whole span of one channel.
void clipSpan(CubicClipper& clipper, const float* in, float* out, float amount);

// The span's gain change before the DC blocker, and its inputs, gain reductions and changes interleaved.
void gainChangeSpan(stereo_core::StereoSpan& span);

// The output clipper, sidechain listen and the largest gain reduction of a whole span.
struct OutputSpan
{
    CubicClipper* clippers[2];
    float* out[2];
    const stereo_core::StereoSpan& span;
    const float* x4Pairs;
    float amount;
    bool listen;
};
void writeSpan(const OutputSpan& o, float& largestGr);

} // namespace solk::avx2
