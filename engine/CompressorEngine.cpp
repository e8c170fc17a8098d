/*
 * Sets up and runs the compressor engine. prepare sizes the per-channel buffers and derives the
 * host-rate and internal-rate coefficients. setOversampling redesigns everything tied to the
 * internal rate. setParameters either snaps every smoothed control to its target in a full update
 * or marks path changes that must wait for a silent switch. processBlock measures the input RMS,
 * has process split the block into chunks of at most maxBlock samples for processChunk, and
 * records the largest gain reduction and the output peak. Until prepare runs, maxBlock is 0 and
 * process does nothing.
 */
#include "engine/CompressorEngine.h"

#include "engine/OversamplingLatency.h"
#include "engine/ParameterLimits.h"
#include "engine/RatioSlotSwitch.h"
#include "engine/SampleSanitise.h"
#include "engine/Smoothing.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace solk
{

namespace
{

// Channels past the second are neither processed nor metered; processBlock and process both cap
// the count at this value.
constexpr int32_t kMaxChannels = 2;
constexpr double kPi = 3.14159265358979323846;

// Adds the squares of the sanitised samples to sum in sample order; the squares are taken four at a time.
float addSanitisedSquares(const float* x, int32_t count, float sum)
{
    // Clearing the sign bit with andnot gives each magnitude; the comparison mask then keeps
    // samples no larger than kMaxInputMagnitude and zeroes the rest.
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 limit = _mm_set1_ps(kMaxInputMagnitude);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 v = _mm_loadu_ps(x + i);
        // NaN fails the comparison and reads as 0, as in sanitiseSample.
        const __m128 kept = _mm_and_ps(_mm_cmple_ps(_mm_andnot_ps(signBit, v), limit), v);
        // The four squares are added one at a time rather than summed as a vector, so the total
        // equals a plain scalar loop over the same samples.
        alignas(16) float squares[4];
        _mm_store_ps(squares, _mm_mul_ps(kept, kept));
        for (float square : squares)
            sum += square;
    }
    // Handles the tail of up to three samples when count is not a multiple of four.
    for (; i < count; ++i)
    {
        const float kept = sanitiseSample(x[i]);
        sum += kept * kept;
    }
    return sum;
}

// Root mean square over every sample of every channel, with out-of-range and NaN samples counted
// as zero. Example: two channels of four samples at 0.5 give 8 × 0.25 = 2; divided by 8 that is
// 0.25, and the root is 0.5. No channels or no samples return 0 rather than dividing by zero.
float sanitisedRms(const float* const* audio, int32_t numChannels, int32_t numSamples)
{
    if (numChannels < 1 || numSamples < 1)
        return 0.0f;
    float sumSquares = 0.0f;
    // The running sum is passed through each channel in turn, so one total covers all channels.
    for (int32_t c = 0; c < numChannels; ++c)
        sumSquares = addSanitisedSquares(audio[c], numSamples, sumSquares);
    return std::sqrt(sumSquares / static_cast<float>(numChannels * numSamples));
}

// Four running maxima per channel; the order in which maxima are taken does not change the result.
float peakMagnitude(const float* const* audio, int32_t numChannels, int32_t numSamples)
{
    const __m128 signBit = _mm_set1_ps(-0.0f);
    // Peaks start at zero, so an empty block or all-NaN input reports 0.
    __m128 peaks = _mm_setzero_ps();
    float peak = 0.0f;
    for (int32_t c = 0; c < numChannels; ++c)
    {
        int32_t i = 0;
        for (; i + 4 <= numSamples; i += 4)
            peaks =
                _mm_max_ps(_mm_andnot_ps(signBit, _mm_loadu_ps(audio[c] + i)), peaks); // NaN keeps the peak
        // std::max(peak, NaN) also returns peak, because a comparison with NaN is false, so the
        // scalar tail ignores NaN the same way the vector loop does.
        for (; i < numSamples; ++i)
            peak = std::max(peak, std::fabs(audio[c][i]));
    }
    // The four lanes are folded into the scalar result only after all channels, because one vector
    // accumulator serves every channel.
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, peaks);
    for (float lane : lanes)
        peak = std::max(peak, lane);
    return peak;
}

} // namespace

// Gain curves and per-mode make-up are built once here. The dry delay starts at factor 1 until
// prepare's call to setOversampling configures it for the real factor.
CompressorEngine::CompressorEngine()
{
    buildGainCurves(gainCurves, modeMakeupDb);
    for (ChannelState& channel : channels)
        channel.dryDelay.configure(1);
}

void CompressorEngine::prepare(double newSampleRate, int32_t newMaxBlock)
{
    // Non-finite rates and rates below 1000 Hz fall back to 48000, so every coefficient derived
    // below comes from a usable rate.
    sampleRate = (std::isfinite(newSampleRate) && newSampleRate >= 1000.0) ? newSampleRate : 48000.0;
    // A zero or negative block size becomes 1. This keeps every buffer at least one sample long
    // and gives process a chunk length above zero.
    maxBlock = std::max<int32_t>(1, newMaxBlock);
    warmUpOversampling();
    for (ChannelState& channel : channels)
    {
        channel.mainStage.prepare(maxBlock);
        channel.sidechainStage.prepare(maxBlock);
        channel.dryDelay.prepare();
        // The three buffers each hold one chunk at host rate. process never passes more than
        // maxBlock samples to processChunk, so they are never resized during processing.
        channel.dryBuffer.assign(static_cast<size_t>(maxBlock), 0.0f);
        channel.wetBuffer.assign(static_cast<size_t>(maxBlock), 0.0f);
        channel.sidechainBuffer.assign(static_cast<size_t>(maxBlock), 0.0f);
    }
    stereoHalfband.load();
    stereoDryHalfband.load();
    // This sets needsFullUpdate, so setOversampling below skips updateBallistics and the next
    // setParameters snaps every control to its target.
    computeHostRateCoefficients();
    // Re-applies the current factor so the internal-rate coefficients, shelves and high-pass
    // follow the new sample rate.
    setOversampling(oversamplingFactor);
    reset();
}

void CompressorEngine::computeHostRateCoefficients()
{
    gainSmoothCoef = onePoleCoefficient(6.5217395f, sampleRate);
    autoGainCoef = onePoleCoefficient(300.0f, sampleRate);
    needsFullUpdate = 1;
    const float rate = static_cast<float>(sampleRate);
    // Linear ramp lengths in host samples: reconfiguration fades over 5 ms and bypass over 20 ms.
    // At 48000 Hz that is 240 samples with a step of about 0.0042, and 960 samples with a step of
    // about 0.00104.
    reconfigStep = 1.0f / (rate * 0.005f);
    bypassStep = 1.0f / (rate * 0.02f);
}

void CompressorEngine::reset()
{
    for (auto& slot : slotEnvelopes)
        for (DetectorState& state : slot)
            state = DetectorState{};
    for (ChannelState& channel : channels)
    {
        channel.mainStage.reset();
        channel.sidechainStage.reset();
        channel.dryDelay.reset();
        channel.hpf.clearState();
        channel.colour.reset();
    }
    stereoHalfband.clear();
    stereoDryHalfband.clear();
    // Drops any pending switch and its hold, and restores full reconfiguration gain, so a reset
    // never leaves the output faded.
    reconfigPending = 0;
    reconfigHold = 0;
    slotFade = 1.0f;
    reconfigGain = 1.0f;
    needsFullUpdate = 1;
}

void CompressorEngine::setOversampling(int32_t factor)
{
    // internalRate is the host rate times the factor returned by usedOversamplingFactor, which is
    // what every stage below is set to.
    oversamplingFactor = usedOversamplingFactor(factor);
    internalRate = oversamplingFactor * sampleRate;
    for (ChannelState& channel : channels)
    {
        channel.mainStage.setFactor(oversamplingFactor);
        channel.sidechainStage.setFactor(oversamplingFactor);
        channel.dryDelay.configure(oversamplingFactor);
        channel.colour.setRate(internalRate, shelfAmountNow);
        // Corners below 1 Hz mean no filter. appliedHpfHz starts at -1, so the filter stays off
        // until a corner of 1 Hz or more is set.
        channel.hpfEnabled = appliedHpfHz >= 1.0f ? 1 : 0;
        if (channel.hpfEnabled != 0)
            designSidechainHighPass(channel);
        // Filter histories are cleared because they were built at the old rate.
        channel.hpf.clearState();
    }
    stereoHalfband.clear();
    stereoDryHalfband.clear();
    computeInternalRateCoefficients();
    // While a full update is pending, applyFullUpdate calls updateBallistics itself, once the new
    // attack and release are known.
    if (needsFullUpdate == 0)
        updateBallistics();
}

void CompressorEngine::computeInternalRateCoefficients()
{
    weightSmoothCoef = onePoleCoefficient(6.5217395f, internalRate);
    driveSmoothCoef = onePoleCoefficient(10.869565f, internalRate);
    colourSmoothCoef = onePoleCoefficient(4.3478260f, internalRate);
    hpfSmoothCoef = colourSmoothCoef;
    timingSmoothCoef = onePoleCoefficient(1.875f, internalRate);
    onePole150HzCoef = onePoleCoefficient(1.0610329f, internalRate);
    onePole20msCoef = onePoleCoefficient(20.0f, internalRate);
    // The ratio-slot crossfade lasts 30 ms at the internal rate, which is 2880 samples at 96000
    // Hz.
    slotFadeStep = 1.0f / (static_cast<float>(internalRate) * 0.03f);
}

// First-order bilinear high-pass in the biquad: y = b0 x + z1, z1 = b1 x - a1 y. The corner stays well below
// the internal Nyquist frequency, where the tangent would run off.
void CompressorEngine::designSidechainHighPass(ChannelState& channel) const
{
    // Example: 100 Hz at 96000 Hz gives k ≈ 0.003272, b0 ≈ 0.99674 and a1 ≈ -0.99348. Because b0 +
    // b1 = 0, the gain at DC is exactly zero.
    const double corner = std::min(static_cast<double>(appliedHpfHz), 0.4 * internalRate);
    const double k = std::tan(kPi * corner / internalRate);
    const double b0 = 1.0 / (1.0 + k);
    channel.hpf.b0 = static_cast<float>(b0);
    channel.hpf.b1 = static_cast<float>(-b0);
    channel.hpf.b2 = 0.0;
    channel.hpf.a1 = static_cast<float>((k - 1.0) / (k + 1.0));
    channel.hpf.a2 = 0.0;
}

void CompressorEngine::updateBallistics()
{
    solk::updateBallistics(slots, activeSlot, slotFade, logAttackNow, logReleaseNow, internalRate);
}

void CompressorEngine::setParameters(const DspParams& p)
{
    // Every later decision uses this limited copy, never the raw input.
    params = withinLimits(p);
    // The filter is redesigned only when a corner of at least 1 Hz actually changes. A smaller
    // value leaves the last design and appliedHpfHz as they are.
    if (params.scHpfHz >= 1.0f && params.scHpfHz != appliedHpfHz)
    {
        appliedHpfHz = params.scHpfHz;
        for (ChannelState& channel : channels)
        {
            channel.hpfEnabled = 1;
            designSidechainHighPass(channel);
        }
    }

    // After prepare or reset, every smoothed control jumps to its target instead of gliding.
    if (needsFullUpdate != 0)
    {
        applyFullUpdate();
        return;
    }
    const bool midSideWanted = params.stereoMode != 0;
    // These four settings change the signal path, so they are not applied here. The flag makes the
    // output ramp down, and processChunk applies the settings once the output reaches silence. The
    // flag is recomputed on every call, so it clears again if the settings return to their applied
    // values before then.
    reconfigPending = (params.oversampling != oversamplingFactor || midSideWanted != (appliedMidSide != 0) ||
                       params.scListen != appliedScListen || params.delta != appliedDelta)
                          ? 1
                          : 0;
    // A ratio change goes through the slot crossfade instead of the reconfiguration fade, and the
    // slots' ballistics are recomputed afterwards.
    if (params.ratioMode != slots[activeSlot].mode)
    {
        switchRatioMode(params.ratioMode, slots, slotEnvelopes, activeSlot, slotFade, makeupFromDb,
                        makeupToDb, modeMakeupDb);
        updateBallistics();
    }
}

void CompressorEngine::applyFullUpdate()
{
    // This runs while needsFullUpdate is still set, so setOversampling leaves updateBallistics to
    // the end of this method.
    if (params.oversampling != oversamplingFactor)
        setOversampling(params.oversampling);
    appliedMidSide = params.stereoMode != 0 ? 1 : 0;
    appliedScListen = params.scListen;
    appliedDelta = params.delta;
    reconfigGain = 1.0f;
    reconfigPending = 0;

    const ShaperSettings shaper = colourShaperSettings(params.colour);
    const MidSideWeights weights = stereoModeWeights(params.stereoMode);
    autoGainDbNow = 0.0f;
    // Colour 2 turns the shelves on and colour 0 turns the colour stage off; other values keep
    // colour on without shelves.
    shelfAmountNow = params.colour == 2 ? 1.0f : 0.0f;
    colourAmountNow = params.colour == 0 ? 0.0f : 1.0f;
    inputGainDbNow = params.inputGainDb;
    outputGainDbNow = params.outputGainDb;
    mixNow = params.mix;
    colourDriveDbNow = params.colourDriveDb;
    logAttackNow = std::log(params.attackMs);
    logReleaseNow = std::log(params.releaseMs);
    midWeightNow = weights.mid;
    sideWeightNow = weights.side;
    hpfAmountNow = params.scHpfHz >= 1.0f ? 1.0f : 0.0f;
    colourDriveNow = shaper.drive;
    colourBiasNow = shaper.bias;

    slots[activeSlot].mode = params.ratioMode;
    slots[activeSlot].preset = detectorPreset(params.ratioMode);
    for (ChannelState& channel : channels)
    {
        channel.colour.setShaper(colourDriveNow, colourBiasNow);
        channel.colour.designShelves(shelfAmountNow, internalRate);
    }
    // From and to make-up are set equal, so no make-up crossfade is left running.
    makeupFromDb = modeMakeupDb[static_cast<size_t>(params.ratioMode)];
    makeupToDb = makeupFromDb;
    slotFade = 1.0f;
    needsFullUpdate = 0;
    updateBallistics();
}

void CompressorEngine::processBlock(float* const* audio, int32_t numChannels, int32_t numSamples,
                                    const float* const* sidechain, int32_t numSidechainChannels)
{
    // Metering uses the same two-channel cap as process. Input RMS is taken before process
    // overwrites the buffers, and the peak after.
    const int32_t n = std::min(numChannels, kMaxChannels);
    lastInputRms = sanitisedRms(audio, n, numSamples);
    lastMaxGrDb = process(audio, n, numSamples, bypassRequested != 0, sidechain, numSidechainChannels);
    lastOutputPeak = peakMagnitude(audio, n, numSamples);
}

float CompressorEngine::process(float* const* audio, int32_t numChannels, int32_t numSamples, bool bypass,
                                const float* const* sidechain, int32_t numSidechainChannels)
{
    if (maxBlock == 0 || numChannels <= 0)
        return 0.0f;
    const int32_t used = std::min(numChannels, kMaxChannels);
    // A null sidechain counts as zero channels, and other counts are clamped to the range 0 to 2.
    const int32_t usedSidechain =
        sidechain == nullptr ? 0 : std::clamp(numSidechainChannels, 0, kMaxChannels);

    float largest = 0.0f;
    for (int32_t position = 0; position < numSamples;)
    {
        // Example: 1000 samples with maxBlock 512 give chunks of 512 and 488, and the returned
        // value is the larger of the two chunks' gain reductions.
        const int32_t length = std::min(numSamples - position, maxBlock);
        float* main[kMaxChannels] = {};
        const float* side[kMaxChannels] = {};
        for (int32_t c = 0; c < used; ++c)
            main[c] = audio[c] + position;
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
