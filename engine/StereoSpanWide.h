#pragma once

#include "engine/ColourClipper.h"
#include "engine/StereoCoreSpan.h"

#include "engine/VectorPath.h"

#include <cstdint>

// The two-channel core's steps without memory over a whole span, eight samples of a channel at a time. Each
// mirrors its four-lane form operation for operation, so both give the same bits. Only on a processor with
// AVX2.
namespace solk
{

// What writeSpan needs of a span's output.
struct WideOutputSpan
{
    CubicClipper* clippers[2];
    float* out[2];
    const stereo_core::StereoSpan& span;
    const float* x4Pairs;
    float amount;
    bool listen;
};

// out = x + amount * the clipper's residue, for a whole span of one channel.
// The span's gain change before the DC blocker, and its inputs, gain reductions and changes interleaved.
// The output clipper, sidechain listen and the largest gain reduction of a whole span.
struct StereoSpanKernels
{
    void (*clipSpan)(CubicClipper& clipper, const float* in, float* out, float amount);
    void (*gainChangeSpan)(stereo_core::StereoSpan& span);
    void (*writeSpan)(const WideOutputSpan& o, float& largestGr);
    void (*driveSpan)(stereo_core::StereoSpan& span, stereo_core::ColourPairs& colour,
                      const core::ColourDrive& drive, const float (&previousGr)[2]);
    void (*divideResidue)(const stereo_core::StereoSpan& span, stereo_core::ColourPairs& colour);
    void (*overlapHighPassAndFeed)(const stereo_core::OverlapSpans& o, const float* const* key,
                                   float hpfAmount);
    void (*overlapFollowAndFinish)(const stereo_core::OverlapSpans& o, DetectorState4& detector,
                                   const BallisticsCoefficients4& k, bool hold, bool averaging);
};

namespace avx2
{
extern const StereoSpanKernels stereoSpanKernels;
}
namespace avx512
{
extern const StereoSpanKernels stereoSpanKernels;
}

inline const StereoSpanKernels* wideStereoSpanKernels()
{
    return activeWideKernels(avx2::stereoSpanKernels, avx512::stereoSpanKernels);
}

} // namespace solk
