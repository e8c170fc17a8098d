#pragma once

#include "engine/DetectorVector.h"
#include "engine/GainCurves.h"
#include "engine/VectorPath.h"

#include <cstdint>

namespace solk
{

// The detector's steps without memory over a whole span, eight samples of a channel at a time, each the same
// operations as its four-lane form.
struct DetectorKernels
{
    // Levels in dB of both channels, floored.
    void (*levelsDbSpan)(const float (&level)[2][kDetectorSpan], float (&levelDb)[2][kDetectorSpan]);
    // curveGainReductionsDb for one channel.
    void (*curveSpan)(const GainCurveSet& curves, int32_t mode, const float* xDb, float* out, float blend);
};

namespace avx2
{
extern const DetectorKernels detectorKernels;
}
namespace avx512
{
extern const DetectorKernels detectorKernels;
}

inline const DetectorKernels* wideDetectorKernels()
{
    return activeWideKernels(avx2::detectorKernels, avx512::detectorKernels);
}

} // namespace solk
