/*
 * Moves one channel between host rate and internal rate: upsample fills bufferA with n times
 * factor samples, the core works on it in place, and downsample reads it back into n outputs. The
 * 2x path uses the polyphase allpass pair, the 4x path two FIR half-band stages chained through
 * bufferB. prepare must run first, since it loads the filters and sizes both buffers.
 */
#include "engine/OversamplingStage.h"

#include "engine/OversamplingLatency.h"

#include <algorithm>

namespace solk
{

void OversamplingStage::prepare(int32_t maxBlock)
{
    warmUpOversampling();
    iirUp.load();
    loadHalfbandIir(iirDown);
    const HalfbandFirKernels& kernels = halfbandFirKernels();
    firUp[0].setup(kernels.firstStage);
    firDown[0].setup(kernels.firstStage);
    firUp[1].setup(kernels.secondStage);
    firDown[1].setup(kernels.secondStage);
    // Eight times maxBlock holds the 4 n samples of bufferA at 4x; a maxBlock of 0 still gets 8
    // floats.
    const size_t length = 8 * static_cast<size_t>(std::max<int32_t>(maxBlock, 1));
    bufferA.assign(length, 0.0f);
    bufferB.assign(length, 0.0f);
}

void OversamplingStage::setFactor(int32_t newFactor)
{
    factor = (newFactor == 2 || newFactor == 4) ? newFactor : 1;
    reset();
}

void OversamplingStage::reset()
{
    iirUp.clear();
    iirDown.clear();
    for (int s = 0; s < 2; ++s)
    {
        firUp[s].reset();
        firDown[s].reset();
    }
}

float* OversamplingStage::upsample(const float* input, int32_t n)
{
    float* a = bufferA.data();
    switch (factor)
    {
    case 2:
        iirUp.process(input, a, n);
        break;
    case 4:
        firUp[0].process(input, bufferB.data(), n);
        firUp[1].process(bufferB.data(), a, 2 * n);
        break;
    default:
        std::copy(input, input + n, a);
        break;
    }
    return a;
}

void OversamplingStage::downsample(float* output, int32_t n)
{
    const float* a = bufferA.data();
    switch (factor)
    {
    case 2:
        for (int32_t i = 0; i < n; ++i)
            output[i] = iirDown.process(a[2 * i], a[2 * i + 1]);
        break;
    case 4:
        // The stages run in the reverse order of upsample: 4x to 2x into bufferB, then 2x to host
        // rate.
        firDown[1].process(a, bufferB.data(), 2 * n);
        firDown[0].process(bufferB.data(), output, n);
        break;
    default:
        std::copy(a, a + n, output);
        break;
    }
}

} // namespace solk
