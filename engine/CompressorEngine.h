#pragma once

#include "engine/DspParams.h"

#include <cstdint>
#include <vector>

namespace solk
{

// The plug-in's audio engine. Plain C++: no framework, no locks, no allocation after prepare.
class CompressorEngine
{
public:
    CompressorEngine();

    void prepare(double newSampleRate, int32_t newMaxBlock);
    void setParameters(const DspParams& p);
    void processBlock(float* const* channels, int32_t numChannels, int32_t numSamples,
                      const float* const* sidechain, int32_t numSidechainChannels);
    float process(float* const* channels, int32_t numChannels, int32_t numSamples, bool bypass,
                  const float* const* sidechain, int32_t numSidechainChannels);
    void reset();
    void setOversampling(int32_t factor);

    int32_t getOversamplingFactor() const { return oversamplingFactor; }
    int32_t getMaxBlock() const { return maxBlock; }
    double getSampleRate() const { return sampleRate; }

    // Written by the processor before each block.
    uint8_t bypassRequested = 0;

    // Meters of the last block.
    float lastMaxGrDb = 0.0f;
    float lastOutputPeak = 0.0f;
    float lastInputRms = 0.0f;

private:
    void processChunk(float* const* channels, int32_t numChannels, int32_t numSamples, bool bypass,
                      const float* const* sidechain, int32_t numSidechainChannels);

    double sampleRate = 48000.0;
    double internalRate = 96000.0;
    int32_t maxBlock = 0;
    int32_t oversamplingFactor = 2;
    DspParams params;
    uint8_t needsFullUpdate = 1;
    float chunkMaxGrDb = 0.0f;
};

} // namespace solk
