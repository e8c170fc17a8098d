#pragma once

#include "engine/Allpass.h"
#include "engine/HalfbandIir.h"

#include <cstdint>
#include <vector>

namespace solk
{

// Gives one channel of the dry signal the wet path's delay: at 2x the same IIR interpolate-and-decimate pair
// (so the phase matches too), at 4x a plain delay of the FIR chain's latency, at 1x nothing.
struct DryDelay
{
    static constexpr int32_t kBufferLength = 256;

    int32_t factor = 1;
    int32_t delay = 0;
    int32_t writePosition = 0;
    AllpassInterpolator up;
    AllpassPair down;
    std::vector<float> buffer;

    // Not real-time safe.
    void prepare();
    void configure(int32_t newFactor);
    void reset();
    float process(float x);
    // process over n samples, in place.
    void processInPlace(float* x, int32_t n);

  private:
    void delayInPlace(float* x, int32_t n);
};

} // namespace solk
