/*
 * Runs one chunk of at most maxBlock host-rate samples through the engine and writes the result
 * back into the host buffers. processChunk first applies a pending reconfiguration if the output
 * has faded to silence. It then sanitises and gains the input, encodes mid/side if that mode is
 * on, oversamples program and sidechain, runs the compression core at the internal rate,
 * downsamples and decodes. writeOutput aligns the dry signal to the wet latency and mixes wet,
 * dry, bypass and the reconfiguration fade, taking a faster path when no ramp moves. Smoothed
 * values advance once per sample, shared by all channels.
 */
#include "engine/CompressorEngine.h"

#include "engine/OversamplingLatency.h"
#include "engine/SampleSanitise.h"
#include "engine/Smoothing.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>

namespace solk
{

namespace
{

// log2(10) / 20: decibels to a power of two.
constexpr float kDbToLog2 = 0.16609640f;
// Extra samples held in silence after a switch, on top of the oversampling latency, before the
// output fades back in.
constexpr int32_t kReconfigurationHoldMargin = 96;

float dbToGain(float db)
{
    // Example: 6 dB gives exp2(0.99658) ≈ 1.995; -6 dB gives about 0.501.
    return std::exp2(db * kDbToLog2);
}

// The one-half scaling lets decodeMidSide, which adds and subtracts without scaling, restore the
// input. Example: L = 1, R = 0.5 gives M = 0.75, S = 0.25, which decode back to L = 1, R = 0.5.
void encodeMidSide(float* left, float* right, int32_t numSamples)
{
    for (int32_t i = 0; i < numSamples; ++i)
    {
        const float mid = 0.5f * (left[i] + right[i]);
        const float side = 0.5f * (left[i] - right[i]);
        left[i] = mid;
        right[i] = side;
    }
}

void decodeMidSide(float* mid, float* side, int32_t numSamples)
{
    for (int32_t i = 0; i < numSamples; ++i)
    {
        const float left = mid[i] + side[i];
        const float right = mid[i] - side[i];
        mid[i] = left;
        side[i] = right;
    }
}

} // namespace

void CompressorEngine::processChunk(float* const* audio, int32_t numChannels, int32_t numSamples, bool bypass,
                                    const float* const* sidechain, int32_t numSidechainChannels)
{
    // A pending change waits until stepOutputRamps has brought reconfigGain down to 0, so the
    // switch happens in silence.
    if (reconfigPending != 0 && reconfigGain <= 0.0f)
        applyPendingReconfiguration();
    // Mid/side needs two channels; a mono chunk ignores the setting.
    const bool midSide = numChannels == 2 && appliedMidSide != 0;
    // The external sidechain is used only when it is enabled and the host actually supplied
    // channels.
    const bool useSidechain = params.externalSidechain != 0 && numSidechainChannels > 0;
    externalSidechainActive = useSidechain ? 1 : 0;

    readInput(audio, numChannels, numSamples);
    if (midSide)
        encodeMidSide(channels[0].wetBuffer.data(), channels[1].wetBuffer.data(), numSamples);
    float* program[2] = {};
    upsampleProgram(numChannels, numSamples, program);
    const float* side[2] = {};
    if (useSidechain)
    {
        loadSidechain(sidechain, numSidechainChannels, numChannels, numSamples, midSide);
        for (int32_t c = 0; c < numChannels; ++c)
            side[c] = channels[c].sidechainStage.upsample(channels[c].sidechainBuffer.data(), numSamples);
    }

    // The core runs at the internal rate: 512 host samples at 2x become 1024 core samples.
    const int32_t internalSamples = numSamples * oversamplingFactor;
    if (numChannels == 2)
        processCoreStereo(internalSamples, useSidechain, program, side);
    else
        processCore(1, internalSamples, false, useSidechain, program, side);

    // Downsampling writes back into the wet buffers, which writeOutput then mixes with the dry
    // ones.
    downsampleProgram(numChannels, numSamples);
    if (midSide)
        decodeMidSide(channels[0].wetBuffer.data(), channels[1].wetBuffer.data(), numSamples);
    writeOutput(audio, numChannels, numSamples, bypass);
}

// Runs once the fade-out has reached silence, so nothing of the switch is heard.
void CompressorEngine::applyPendingReconfiguration()
{
    const uint8_t midSideWanted = params.stereoMode != 0 ? 1 : 0;
    const bool factorChanged = params.oversampling != oversamplingFactor;
    const bool midSideChanged = midSideWanted != appliedMidSide;
    if (factorChanged)
        setOversampling(params.oversampling);
    if (midSideChanged)
        resetMidSidePath();
    appliedScListen = params.scListen;
    appliedDelta = params.delta;
    appliedMidSide = midSideWanted;
    reconfigPending = 0;
    // Only a factor or mid/side change resets filters, so only these need the output held silent
    // long enough for the new path's latency to fill. Listen and delta changes alone switch with
    // no hold. The hold counts host-rate output samples in stepOutputRamps.
    reconfigHold = (factorChanged || midSideChanged)
                       ? oversamplingLatency(oversamplingFactor) + kReconfigurationHoldMargin
                       : 0;
}

// Mid and side replace left and right in the program path: its filters and colour histories would otherwise
// carry the old signal into the new one. The sidechain, the dry path and the shelves are unaffected.
void CompressorEngine::resetMidSidePath()
{
    for (ChannelState& channel : channels)
    {
        channel.mainStage.reset();
        channel.colour.clearHistories();
    }
    stereoHalfband.clear();
}

// Sanitises the chunk into the dry buffers and applies the smoothed input gain to the wet ones.
void CompressorEngine::readInput(float* const* audio, int32_t numChannels, int32_t numSamples)
{
    // Fast path when the input gain has settled: one gain serves the whole chunk.
    if (inputGainDbNow == params.inputGainDb)
    {
        const float inputGain = dbToGain(inputGainDbNow);
        for (int32_t c = 0; c < numChannels; ++c)
        {
            float* dry = channels[c].dryBuffer.data();
            float* wet = channels[c].wetBuffer.data();
            for (int32_t i = 0; i < numSamples; ++i)
            {
                // The dry buffer keeps the input without the input gain; delta output removes that
                // gain from the wet signal to compare against it.
                dry[i] = sanitiseSample(audio[c][i]);
                wet[i] = dry[i] * inputGain;
            }
        }
        return;
    }
    // The loop is sample-major, so both channels get the same smoothed gain at each sample.
    // dbToGain is recomputed only on samples where smoothTowards returns true.
    float inputGain = dbToGain(inputGainDbNow);
    for (int32_t i = 0; i < numSamples; ++i)
    {
        if (smoothTowards(inputGainDbNow, params.inputGainDb, gainSmoothCoef))
            inputGain = dbToGain(inputGainDbNow);
        for (int32_t c = 0; c < numChannels; ++c)
        {
            const float x = sanitiseSample(audio[c][i]);
            channels[c].dryBuffer[static_cast<size_t>(i)] = x;
            channels[c].wetBuffer[static_cast<size_t>(i)] = x * inputGain;
        }
    }
}

void CompressorEngine::loadSidechain(const float* const* sidechain, int32_t numSidechainChannels,
                                     int32_t numChannels, int32_t numSamples, bool midSide)
{
    for (int32_t c = 0; c < numChannels; ++c)
    {
        // A mono sidechain feeds both channels: with one sidechain channel, channel 1 also reads
        // sidechain[0].
        const float* source = sidechain[std::min(c, numSidechainChannels - 1)];
        float* target = channels[c].sidechainBuffer.data();
        for (int32_t i = 0; i < numSamples; ++i)
            target[i] = sanitiseSample(source[i]);
    }
    // The sidechain is put into the same mid/side domain as the program, so each detector channel
    // sees the matching signal.
    if (midSide)
        encodeMidSide(channels[0].sidechainBuffer.data(), channels[1].sidechainBuffer.data(), numSamples);
}

void CompressorEngine::upsampleProgram(int32_t numChannels, int32_t numSamples, float** program)
{
    // Stereo at 2x shares one half-band for both channels and writes into each main stage's
    // bufferA. downsampleProgram and alignDry take the same branch, so the buffers and latencies
    // match.
    if (numChannels == 2 && oversamplingFactor == 2)
    {
        program[0] = channels[0].mainStage.bufferA.data();
        program[1] = channels[1].mainStage.bufferA.data();
        stereoHalfband.upsample(channels[0].wetBuffer.data(), channels[1].wetBuffer.data(), program[0],
                                program[1], numSamples);
        return;
    }
    for (int32_t c = 0; c < numChannels; ++c)
        program[c] = channels[c].mainStage.upsample(channels[c].wetBuffer.data(), numSamples);
}

void CompressorEngine::downsampleProgram(int32_t numChannels, int32_t numSamples)
{
    if (numChannels == 2 && oversamplingFactor == 2)
    {
        stereoHalfband.downsample(channels[0].mainStage.bufferA.data(), channels[1].mainStage.bufferA.data(),
                                  channels[0].wetBuffer.data(), channels[1].wetBuffer.data(), numSamples);
        return;
    }
    for (int32_t c = 0; c < numChannels; ++c)
        channels[c].mainStage.downsample(channels[c].wetBuffer.data(), numSamples);
}

// The make-up that keeps the output level of a signal at the input knob's nominal level where it was.
float CompressorEngine::autoGainTarget() const
{
    if (params.autoGain == 0)
        return 0.0f;
    // The curve is read at a level 18 dB under the input gain setting.
    const float level = params.inputGainDb - 18.0f;
    const float blend = punchReleaseBlend(logAttackNow, logReleaseNow);
    const float g = curveGainReductionDb(gainCurves, slots[activeSlot].mode, level, blend);
    // d rises from 0 to 1 as g goes from 0 to 3 dB, and (2 - d) d eases in the mode's make-up.
    // Example: g = 1.5 gives d = 0.5, so 0.75 of makeupToDb is applied. With makeupToDb = 4 and an
    // input gain of 6 dB, the target is 1.5 - 3 - 6 = -7.5 dB. The result is clamped to ±30 dB.
    const float d = std::min(std::max(g, 0.0f) / 3.0f, 1.0f);
    return std::clamp(g - (2.0f - d) * d * makeupToDb - params.inputGainDb, -30.0f, 30.0f);
}

// Gives the chunk's dry signal, in place, the wet path's latency (and, at 2x, its phase).
void CompressorEngine::alignDry(int32_t numChannels, int32_t numSamples)
{
    if (numChannels == 2 && oversamplingFactor == 2)
    {
        stereoDryHalfband.interpolateAndDecimate(channels[0].dryBuffer.data(), channels[1].dryBuffer.data(),
                                                 numSamples);
        return;
    }
    for (int32_t c = 0; c < numChannels; ++c)
        channels[c].dryDelay.processInPlace(channels[c].dryBuffer.data(), numSamples);
}

void CompressorEngine::writeOutput(float* const* audio, int32_t numChannels, int32_t numSamples, bool bypass)
{
    // The dry signal is aligned first, so wet and dry line up sample for sample in the mix.
    alignDry(numChannels, numSamples);
    const float bypassTarget = bypass ? 1.0f : 0.0f;
    const float gainTarget = autoGainTarget();
    if (outputSettled(bypassTarget, gainTarget))
        writeSettledOutput(audio, numChannels, numSamples);
    else
        writeMovingOutput(audio, numChannels, numSamples, bypassTarget, gainTarget);
}

// True when no gain, mix, bypass or reconfiguration ramp would move during the chunk.
bool CompressorEngine::outputSettled(float bypassTarget, float gainTarget) const
{
    return outputGainDbNow == params.outputGainDb && autoGainDbNow == gainTarget && mixNow == params.mix &&
           bypassMix == bypassTarget && reconfigPending == 0 && reconfigHold <= 0 && !(reconfigGain < 1.0f);
}

// What writeMovingOutput computes when nothing moves, without the per-sample smoothing.
void CompressorEngine::writeSettledOutput(float* const* audio, int32_t numChannels, int32_t numSamples)
{
    // With no ramp moving, its values fold into per-chunk constants. Example: mixNow 0.25 gives
    // dryShare 0.75.
    const float outputGain = dbToGain(autoGainDbNow + outputGainDbNow);
    const float inputGainInverse = dbToGain(-inputGainDbNow);
    const float dryShare = 1.0f - mixNow;
    const float wetShare = 1.0f - bypassMix;
    for (int32_t c = 0; c < numChannels; ++c)
    {
        const float* wet = channels[c].wetBuffer.data();
        const float* dry = channels[c].dryBuffer.data();
        float* out = audio[c];
        // Listen takes precedence over delta, as in writeMovingOutput, and sends the wet signal
        // without output gain or mix. Delta removes the input gain from the wet signal before
        // subtracting it from the dry signal.
        if (appliedScListen != 0)
            for (int32_t i = 0; i < numSamples; ++i)
                out[i] = (wetShare * wet[i] + bypassMix * dry[i]) * reconfigGain;
        else if (appliedDelta != 0)
            for (int32_t i = 0; i < numSamples; ++i)
                out[i] =
                    (wetShare * (dry[i] - wet[i] * inputGainInverse) + bypassMix * dry[i]) * reconfigGain;
        else
            for (int32_t i = 0; i < numSamples; ++i)
                out[i] =
                    (wetShare * (wet[i] * outputGain * mixNow + dryShare * dry[i]) + bypassMix * dry[i]) *
                    reconfigGain;
    }
}

// The smoothed output values of each sample of a piece of the chunk.
struct OutputRamps
{
    // Pieces of 64 samples keep the ramp arrays small enough for the stack; the 16-byte alignment
    // allows the aligned loads in writeRampedChannel.
    static constexpr int32_t kPiece = 64;
    alignas(16) float gain[kPiece];
    alignas(16) float mix[kPiece];
    alignas(16) float bypass[kPiece];
    alignas(16) float reconfig[kPiece];
};

namespace
{

enum class OutputSignal
{
    mixed,
    delta,
    listen
};

// ((1 - bypass) s + bypass dry) reconfig, s being the chosen signal; four samples at once.
template <OutputSignal signal>
__m128 outputFour(__m128 w, __m128 dry, __m128 gain, __m128 mix, __m128 bypass, __m128 reconfig,
                  __m128 inputGainInverse)
{
    const __m128 one = _mm_set1_ps(1.0f);
    // The branch depends on a template argument, so each instance keeps only one formula; listen
    // leaves s as the wet sample.
    __m128 s = w;
    if (signal == OutputSignal::delta)
        s = _mm_sub_ps(dry, _mm_mul_ps(w, inputGainInverse));
    else if (signal == OutputSignal::mixed)
        s = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(w, gain), mix), _mm_mul_ps(_mm_sub_ps(one, mix), dry));
    return _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, bypass), s), _mm_mul_ps(bypass, dry)), reconfig);
}

template <OutputSignal signal>
void writeRampedChannel(float* out, const float* wet, const float* dry, const OutputRamps& r, int32_t length,
                        float inputGainInverse)
{
    const __m128 inverse = _mm_set1_ps(inputGainInverse);
    int32_t i = 0;
    for (; i + 4 <= length; i += 4)
        _mm_storeu_ps(out + i,
                      outputFour<signal>(_mm_loadu_ps(wet + i), _mm_loadu_ps(dry + i),
                                         _mm_load_ps(r.gain + i), _mm_load_ps(r.mix + i),
                                         _mm_load_ps(r.bypass + i), _mm_load_ps(r.reconfig + i), inverse));
    // The tail of up to three samples goes through the same formula one lane at a time.
    for (; i < length; ++i)
        _mm_store_ss(out + i,
                     outputFour<signal>(_mm_load_ss(wet + i), _mm_load_ss(dry + i), _mm_load_ss(r.gain + i),
                                        _mm_load_ss(r.mix + i), _mm_load_ss(r.bypass + i),
                                        _mm_load_ss(r.reconfig + i), inverse));
}

} // namespace

void CompressorEngine::writeMovingOutput(float* const* audio, int32_t numChannels, int32_t numSamples,
                                         float bypassTarget, float gainTarget)
{
    // Listen wins over delta, matching writeSettledOutput.
    const bool deltaOut = appliedDelta != 0 && appliedScListen == 0;
    const bool listen = appliedScListen != 0;
    // Uses the input gain as readInput left it at the end of this chunk's smoothing.
    const float inputGainInverse = dbToGain(-inputGainDbNow);
    float outputGain = dbToGain(autoGainDbNow + outputGainDbNow);
    OutputRamps ramps;
    for (int32_t start = 0; start < numSamples; start += OutputRamps::kPiece)
    {
        const int32_t length = std::min(OutputRamps::kPiece, numSamples - start);
        // Ramps advance once per piece, before the channel loop. Every channel therefore gets the
        // same values, and the smoothing moves once per sample whatever the channel count.
        stepOutputRamps(ramps, length, bypassTarget, gainTarget, outputGain);
        for (int32_t c = 0; c < numChannels; ++c)
        {
            float* out = audio[c] + start;
            const float* wet = channels[c].wetBuffer.data() + start;
            const float* dry = channels[c].dryBuffer.data() + start;
            if (deltaOut)
                writeRampedChannel<OutputSignal::delta>(out, wet, dry, ramps, length, inputGainInverse);
            else if (listen)
                writeRampedChannel<OutputSignal::listen>(out, wet, dry, ramps, length, inputGainInverse);
            else
                writeRampedChannel<OutputSignal::mixed>(out, wet, dry, ramps, length, inputGainInverse);
        }
    }
}

// One smoothing step per sample of every output ramp; the gain is re-derived only when a gain moved.
void CompressorEngine::stepOutputRamps(OutputRamps& ramps, int32_t length, float bypassTarget,
                                       float gainTarget, float& outputGain)
{
    for (int32_t i = 0; i < length; ++i)
    {
        const bool outputMoved = smoothTowards(outputGainDbNow, params.outputGainDb, gainSmoothCoef);
        const bool autoMoved = smoothTowards(autoGainDbNow, gainTarget, autoGainCoef);
        if (outputMoved || autoMoved)
            outputGain = dbToGain(outputGainDbNow + autoGainDbNow);
        smoothTowards(mixNow, params.mix, gainSmoothCoef);
        // Bypass moves linearly and stops exactly at 0 or 1.
        if (bypassMix < bypassTarget)
            bypassMix = std::min(bypassMix + bypassStep, 1.0f);
        else if (bypassMix > bypassTarget)
            bypassMix = std::max(bypassMix - bypassStep, 0.0f);
        // While a change is pending, reconfigGain falls to 0; it then holds at 0 for reconfigHold
        // samples and rises back to 1. At 48000 Hz each leg takes 240 samples. processChunk
        // applies the change only at the start of the next chunk, so the silence lasts until then.
        if (reconfigPending != 0)
            reconfigGain = std::max(reconfigGain - reconfigStep, 0.0f);
        else if (reconfigHold > 0)
            --reconfigHold;
        else if (reconfigGain < 1.0f)
            reconfigGain = std::min(reconfigGain + reconfigStep, 1.0f);
        ramps.gain[i] = outputGain;
        ramps.mix[i] = mixNow;
        ramps.bypass[i] = bypassMix;
        ramps.reconfig[i] = reconfigGain;
    }
}

} // namespace solk
