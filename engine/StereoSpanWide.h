#pragma once

#include "engine/ColourClipper.h"
#include "engine/StereoCoreSpan.h"
#include "engine/VectorPath.h"

#include <cstdint>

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

// The two-channel core's wide kernels. The steps without memory take a whole span, eight samples of a channel
// at a time, each mirroring its four-lane form operation for operation; the overlapped loops are the shared
// ones of StereoCoreSpan.h built for the wide path.
struct StereoSpanKernels
{
    // out = x + amount * the clipper's residue, for one channel.
    void (*clipSpan)(CubicClipper& clipper, const float* in, float* out, float amount);
    // The gain change before the DC blocker, with the inputs, gain reductions and changes interleaved.
    void (*gainChangeSpan)(stereo_core::StereoSpan& span);
    // The output clipper, sidechain listen and the largest gain reduction.
    void (*writeSpan)(const WideOutputSpan& o, float& largestGr);
    // Drive scales and shaper inputs; previousGr is each channel's gain reduction before the span.
    void (*driveSpan)(stereo_core::StereoSpan& span, stereo_core::ColourPairs& colour,
                      const core::ColourDrive& drive, const float (&previousGr)[2]);
    // The shaper's residues divided by the drive scales, interleaved.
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

// Used for whole spans only.
inline const StereoSpanKernels* wideStereoSpanKernels()
{
    return activeWideKernels(avx2::stereoSpanKernels, avx512::stereoSpanKernels);
}

} // namespace solk
