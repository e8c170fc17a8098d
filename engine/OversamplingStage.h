#pragma once

#include "engine/Allpass.h"
#include "engine/HalfbandFir.h"
#include "engine/HalfbandIir.h"

#include <cstdint>
#include <vector>

namespace solk
{

// Takes one channel of a chunk up to the internal rate (1x copy, 2x polyphase IIR, 4x two FIR half-band
// stages) and back down. The core works in place on the buffer that upsample returns, which downsample then
// reads.
struct OversamplingStage
{
    int32_t factor = 1;
    AllpassInterpolator iirUp;
    AllpassPair iirDown;
    FirInterpolator firUp[2]; // [0] between 1x and 2x, [1] between 2x and 4x
    FirDecimator firDown[2];
    std::vector<float> bufferA;
    std::vector<float> bufferB;

    // Not real-time safe: sizes the buffers for chunks of up to maxBlock host samples.
    void prepare(int32_t maxBlock);
    // 2 and 4 as asked, anything else 1; resets the filters.
    void setFactor(int32_t newFactor);
    void reset();
    // n <= maxBlock. Returns bufferA holding n * factor samples.
    float* upsample(const float* input, int32_t n);
    // Reads n * factor samples from bufferA.
    void downsample(float* output, int32_t n);
};

} // namespace solk
