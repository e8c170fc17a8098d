#pragma once

#include "engine/DetectorVector.h"
#include "engine/GainCurves.h"

#include <cstdint>

// The detector's steps without memory over a whole span, eight samples of a channel at a time, each the same
// operations as its four-lane form. Only on a processor with AVX2.
namespace solk::avx2
{

// Levels in dB of both channels, floored.
void levelsDbSpan(const float (&level)[2][kDetectorSpan], float (&levelDb)[2][kDetectorSpan]);

// curveGainReductionsDb over a whole span of one channel.
void curveSpan(const GainCurveSet& curves, int32_t mode, const float* xDb, float* out, float blend);

} // namespace solk::avx2
