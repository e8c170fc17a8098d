#include "engine/CompressorEngine.h"

#include "engine/OversamplingLatency.h"
#include "engine/ParameterLimits.h"
#include "engine/SampleSanitise.h"

#include <algorithm>
#include <cmath>

namespace solk
{

namespace
{

constexpr int32_t kMaxChannels = 2;

float onePoleAt(double rate, double timeMs)
{
    return static_cast<float>(1.0 - std::exp(-1000.0 / (rate * timeMs)));
}

float sanitisedRms(const float* const* channels, int32_t numChannels, int32_t numSamples)
{
    if (numChannels < 1 || numSamples < 1)
        return 0.0f;
    float sumSquares = 0.0f;
    for (int32_t c = 0; c < numChannels; ++c)
        for (int32_t i = 0; i < numSamples; ++i)
        {
            const float x = sanitiseSample(channels[c][i]);
            sumSquares += x * x;
        }
    return std::sqrt(sumSquares / static_cast<float>(numChannels * numSamples));
}

float peakMagnitude(const float* const* channels, int32_t numChannels, int32_t numSamples)
{
    float peak = 0.0f;
    for (int32_t c = 0; c < numChannels; ++c)
        for (int32_t i = 0; i < numSamples; ++i)
            peak = std::max(peak, std::fabs(channels[c][i]));
    return peak;
}

} // namespace

CompressorEngine::CompressorEngine() = default;

void CompressorEngine::prepare(double newSampleRate, int32_t newMaxBlock)
{
    sampleRate = newSampleRate;
    maxBlock = std::max<int32_t>(1, newMaxBlock);
    computeHostRateCoefficients();
    setOversampling(oversamplingFactor);
    reset();
}

void CompressorEngine::computeHostRateCoefficients()
{
    gainSmoothCoef = onePoleAt(sampleRate, 6.5217395);
    autoGainCoef = onePoleAt(sampleRate, 300.0);
    needsFullUpdate = 1;
    const float rate = static_cast<float>(sampleRate);
    reconfigStep = 1.0f / (rate * 0.005f);
    bypassStep = 1.0f / (rate * 0.02f);
}

void CompressorEngine::reset()
{
    reconfigPending = 0;
    reconfigHold = 0;
    slotFade = 1.0f;
    reconfigGain = 1.0f;
    needsFullUpdate = 1;
}

void CompressorEngine::setOversampling(int32_t factor)
{
    oversamplingFactor = usedOversamplingFactor(factor);
    internalRate = oversamplingFactor * sampleRate;
    computeInternalRateCoefficients();
}

void CompressorEngine::computeInternalRateCoefficients()
{
    weightSmoothCoef = onePoleAt(internalRate, 6.5217395);
    driveSmoothCoef = onePoleAt(internalRate, 10.869565);
    colourSmoothCoef = onePoleAt(internalRate, 4.3478260);
    hpfSmoothCoef = colourSmoothCoef;
    timingSmoothCoef = onePoleAt(internalRate, 1.875);
    onePole150HzCoef = onePoleAt(internalRate, 1.0610329);
    onePole20msCoef = onePoleAt(internalRate, 20.0);
    slotFadeStep = 1.0f / (static_cast<float>(internalRate) * 0.03f);
}

void CompressorEngine::setParameters(const DspParams& p)
{
    params = withinLimits(p);
    if (params.scHpfHz >= 1.0f && params.scHpfHz != appliedHpfHz)
        appliedHpfHz = params.scHpfHz;

    if (needsFullUpdate != 0)
    {
        applyFullUpdate();
        return;
    }
    const bool midSideWanted = params.stereoMode != 0;
    reconfigPending = (params.oversampling != oversamplingFactor || midSideWanted != (appliedMidSide != 0) ||
                       params.scListen != appliedScListen || params.delta != appliedDelta)
                          ? 1
                          : 0;
}

void CompressorEngine::applyFullUpdate()
{
    if (params.oversampling != oversamplingFactor)
        setOversampling(params.oversampling);
    appliedMidSide = params.stereoMode != 0 ? 1 : 0;
    appliedScListen = params.scListen;
    appliedDelta = params.delta;
    reconfigGain = 1.0f;
    reconfigPending = 0;

    autoGainDbNow = 0.0f;
    inputGainDbNow = params.inputGainDb;
    outputGainDbNow = params.outputGainDb;
    mixNow = params.mix;
    colourDriveDbNow = params.colourDriveDb;
    logAttackNow = std::log(params.attackMs);
    logReleaseNow = std::log(params.releaseMs);
    midWeightNow = params.stereoMode == 2 ? 0.0f : 1.0f;
    sideWeightNow = params.stereoMode == 1 ? 0.0f : 1.0f;
    hpfAmountNow = params.scHpfHz >= 1.0f ? 1.0f : 0.0f;
    slotFade = 1.0f;
    needsFullUpdate = 0;
}

void CompressorEngine::processBlock(float* const* channels, int32_t numChannels, int32_t numSamples,
                                    const float* const* sidechain, int32_t numSidechainChannels)
{
    const int32_t n = std::min(numChannels, kMaxChannels);
    lastInputRms = sanitisedRms(channels, n, numSamples);
    lastMaxGrDb = process(channels, n, numSamples, bypassRequested != 0, sidechain, numSidechainChannels);
    lastOutputPeak = peakMagnitude(channels, n, numSamples);
}

float CompressorEngine::process(float* const* channels, int32_t numChannels, int32_t numSamples, bool bypass,
                                const float* const* sidechain, int32_t numSidechainChannels)
{
    if (maxBlock == 0 || numChannels <= 0)
        return 0.0f;
    const int32_t used = std::min(numChannels, kMaxChannels);
    const int32_t usedSidechain =
        sidechain == nullptr ? 0 : std::clamp(numSidechainChannels, 0, kMaxChannels);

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

} // namespace solk
