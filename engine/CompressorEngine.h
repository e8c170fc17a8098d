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
    void applyFullUpdate();
    void computeHostRateCoefficients();
    void computeInternalRateCoefficients();

    double sampleRate = 48000.0;
    double internalRate = 96000.0;
    int32_t maxBlock = 0;
    int32_t oversamplingFactor = 2;

    DspParams params;

    int32_t activeSlot = 0;
    float slotFade = 1.0f;
    float slotFadeStep = 1.0f;
    float makeupFromDb = 0.0f;
    float makeupToDb = 0.0f;

    float inputGainDbNow = 0.0f;
    float outputGainDbNow = 0.0f;
    float mixNow = 1.0f;
    float bypassMix = 0.0f;
    float autoGainDbNow = 0.0f;
    float logAttackNow = 0.0f;
    float logReleaseNow = 0.0f;
    float colourDriveDbNow = 0.0f;
    float colourDriveNow = 0.03f;
    float colourBiasNow = 0.01f;
    float shelfAmountNow = 0.0f;
    float hpfAmountNow = 1.0f;
    float colourAmountNow = 1.0f;
    float midWeightNow = 1.0f;
    float sideWeightNow = 1.0f;

    float appliedHpfHz = -1.0f;

    float gainSmoothCoef = 1.0f;
    float bypassStep = 1.0f;
    float autoGainCoef = 1.0f;
    float weightSmoothCoef = 1.0f;
    float driveSmoothCoef = 1.0f;
    float colourSmoothCoef = 1.0f;
    float timingSmoothCoef = 1.0f;
    float onePole150HzCoef = 1.0f;
    float onePole20msCoef = 1.0f;
    float hpfSmoothCoef = 1.0f;

    uint8_t needsFullUpdate = 1;
    uint8_t externalSidechainActive = 0;
    float chunkMaxGrDb = 0.0f;
    uint8_t reconfigPending = 0;
    uint8_t appliedMidSide = 0;
    uint8_t appliedScListen = 0;
    uint8_t appliedDelta = 0;
    float reconfigGain = 1.0f;
    float reconfigStep = 1.0f;
    int32_t reconfigHold = 0;
};

} // namespace solk
