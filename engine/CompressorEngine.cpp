#include "engine/CompressorEngine.h"

#include "engine/OversamplingLatency.h"

#include <algorithm>
#include <cmath>

namespace solk
{

namespace
{
constexpr int32_t kMaxChannels = 2;
}

CompressorEngine::CompressorEngine() = default;

void CompressorEngine::prepare(double newSampleRate, int32_t newMaxBlock)
{
    sampleRate = newSampleRate;
    maxBlock = std::max<int32_t>(1, newMaxBlock);
    setOversampling(oversamplingFactor);
    reset();
}

void CompressorEngine::reset()
{
    needsFullUpdate = 1;
}

void CompressorEngine::setOversampling(int32_t factor)
{
    oversamplingFactor = usedOversamplingFactor(factor);
    internalRate = oversamplingFactor * sampleRate;
}

void CompressorEngine::setParameters(const DspParams& p)
{
    params = p;
    if (needsFullUpdate != 0)
    {
        if (usedOversamplingFactor(p.oversampling) != oversamplingFactor)
            setOversampling(p.oversampling);
        needsFullUpdate = 0;
    }
}

void CompressorEngine::processBlock(float* const* channels, int32_t numChannels, int32_t numSamples,
                                    const float* const* sidechain, int32_t numSidechainChannels)
{
    const int32_t n = std::min(numChannels, kMaxChannels);
    float sumSquares = 0.0f;
    for (int32_t c = 0; c < n; ++c)
        for (int32_t i = 0; i < numSamples; ++i)
            sumSquares += channels[c][i] * channels[c][i];
    lastInputRms = (n < 1 || numSamples < 1) ? 0.0f : std::sqrt(sumSquares / static_cast<float>(n * numSamples));

    lastMaxGrDb = process(channels, n, numSamples, bypassRequested != 0, sidechain, numSidechainChannels);

    float peak = 0.0f;
    for (int32_t c = 0; c < n; ++c)
        for (int32_t i = 0; i < numSamples; ++i)
            peak = std::max(peak, std::fabs(channels[c][i]));
    lastOutputPeak = peak;
}

float CompressorEngine::process(float* const* channels, int32_t numChannels, int32_t numSamples, bool bypass,
                                const float* const* sidechain, int32_t numSidechainChannels)
{
    if (maxBlock == 0 || numChannels <= 0)
        return 0.0f;
    const int32_t used = std::min(numChannels, kMaxChannels);
    const int32_t usedSidechain = sidechain == nullptr ? 0 : std::min(numSidechainChannels, kMaxChannels);

    float largest = 0.0f;
    for (int32_t position = 0; position < numSamples;)
    {
        const int32_t length = std::min(numSamples - position, maxBlock);
        float* main[kMaxChannels] = {};
        const float* side[kMaxChannels] = {};
        for (int32_t c = 0; c < used; ++c)
            main[c] = channels[c] + position;
        for (int32_t c = 0; c < usedSidechain; ++c)
            side[c] = sidechain[c] + position;
        chunkMaxGrDb = 0.0f;
        processChunk(main, used, length, bypass, usedSidechain > 0 ? side : nullptr, usedSidechain);
        largest = std::max(chunkMaxGrDb, largest);
        position += length;
    }
    return largest;
}

void CompressorEngine::processChunk(float* const*, int32_t, int32_t, bool, const float* const*, int32_t)
{
    // Pass-through until the signal flow is in place.
}

} // namespace solk
