/*
 * Gives engine tests access to CompressorEngine's private state, along with small signal and level
 * tools. StereoRun owns a stereo program and optional sidechain buffers and processes them in
 * place. It sets the same parameters before each block and keeps the largest gain reduction the
 * engine reports.
 */
#pragma once

#include "engine/CompressorEngine.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace solk
{

// Test access to the engine's internals.
struct CompressorEngineProbe
{
    // stereoEntry chooses the dedicated stereo core; otherwise the general core runs with two
    // channels, so tests can feed the same input through both entry points.
    static void runCore(CompressorEngine& engine, bool stereoEntry, int32_t numSamples, bool useSidechain,
                        float* const* main, const float* const* sidechain)
    {
        if (stereoEntry)
            engine.processCoreStereo(numSamples, useSidechain, main, sidechain);
        else
            engine.processCore(2, numSamples, true, useSidechain, main, sidechain);
    }
    static float chunkMaxGrDb(const CompressorEngine& engine) { return engine.chunkMaxGrDb; }
    static const ColourState& colour(const CompressorEngine& engine, int32_t channel)
    {
        return engine.channels[channel].colour;
    }
    static const DetectorState& detector(const CompressorEngine& engine, int32_t slot, int32_t channel)
    {
        return engine.slotEnvelopes[slot][channel];
    }
    static float slotFade(const CompressorEngine& engine) { return engine.slotFade; }
};

inline std::vector<float> sine(int32_t length, double frequency, double rate, float amplitude)
{
    std::vector<float> out(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        out[static_cast<size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * i / rate));
    return out;
}

// Root mean square over [from, to), summed in double; when from equals to, the division is 0/0 and
// the result is NaN.
inline float rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// Amplitude ratio to decibels: 0.5 gives about -6.02 dB, and 0 gives negative infinity.
inline float decibels(float ratio)
{
    return 20.0f * std::log10(ratio);
}

// Stereo program (and optional sidechain) run through an engine in blocks of a fixed length.
struct StereoRun
{
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> sideLeft;
    std::vector<float> sideRight;
    // Starts at 0 and grows across calls to process, so it is never negative and is not reset
    // between runs.
    float largestGrDb = 0.0f;

    // Splits the buffers into blocks of `block` samples, with a shorter last block. right must be
    // as long as left, and so must any non-empty sidechain buffer, because block pointers are
    // taken from each of them.
    void process(CompressorEngine& engine, const DspParams& p, int32_t block, int32_t sidechainChannels = 0,
                 int32_t channelCount = 2)
    {
        const int32_t length = static_cast<int32_t>(left.size());
        for (int32_t start = 0; start < length; start += block)
        {
            const int32_t n = std::min(block, length - start);
            float* io[] = {left.data() + start, right.data() + start};
            // An empty sidechain vector gives a null pointer; the array reaches the engine only
            // when sidechainChannels is above zero.
            const float* side[] = {sideLeft.empty() ? nullptr : sideLeft.data() + start,
                                   sideRight.empty() ? nullptr : sideRight.data() + start};
            engine.setParameters(p);
            engine.processBlock(io, channelCount, n, sidechainChannels > 0 ? side : nullptr,
                                sidechainChannels);
            largestGrDb = std::max(largestGrDb, engine.lastMaxGrDb);
        }
    }
};

// Defaults with everything that changes the level switched off: unity gains, no auto gain, no colour.
inline DspParams neutralParams(int32_t factor)
{
    // Only these five fields are set; every other field keeps its DspParams default.
    DspParams p;
    p.inputGainDb = 0.0f;
    p.colourDriveDb = 0.0f;
    p.autoGain = 0;
    p.colour = 0;
    p.oversampling = factor;
    return p;
}

} // namespace solk
