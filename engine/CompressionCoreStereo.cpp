#include "engine/CompressorEngine.h"

#include "engine/CompressionCoreSteps.h"

#include <emmintrin.h>

#include <algorithm>

namespace solk
{

namespace
{

float lane0(__m128 v)
{
    return _mm_cvtss_f32(v);
}

float lane1(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

} // namespace

// One span's intermediate values, per channel and sample.
struct CompressorEngine::StereoSpan
{
    float x1[2][core::kCoreSubBlock];
    float h[2][core::kCoreSubBlock];
    float gr[2][core::kCoreSubBlock];
    float makeup[core::kCoreSubBlock];
};

// What the two-channel core holds in registers-friendly form for the length of one call.
struct CompressorEngine::StereoCoreContext
{
    DetectorState4 detectors[2];
    BallisticsCoefficients4 coefficients[2];
    float largestGr;
    bool useSidechain;
    float* const* main;
    const float* const* sidechain;
};

// Both channels of a stereo or mid/side pair in one pass: the detectors and the shaper run on the lanes
// (channel 0, channel 1, channel 0, channel 1); everything else uses the generic core's steps, so the result
// equals processCore with pair = true.
void CompressorEngine::processCoreStereo(int32_t numSamples, bool useSidechain, float* const* main,
                                         const float* const* sidechain)
{
    if (numSamples <= 0)
        return;
    const CoreTargets targets = coreTargets();
    CoreRunValues run = coreRunValues();
    StereoCoreContext context;
    for (int32_t slot = 0; slot < 2; ++slot)
        context.detectors[slot] = loadDetectorPair(slotEnvelopes[slot][0], slotEnvelopes[slot][1]);
    context.largestGr = chunkMaxGrDb;
    context.useSidechain = useSidechain;
    context.main = main;
    context.sidechain = sidechain;

    for (int32_t start = 0; start < numSamples; start += core::kCoreSubBlock)
    {
        beginSubBlock(targets, run);
        for (int32_t slot = 0; slot < 2; ++slot)
            context.coefficients[slot] = broadcastBallistics(slots[slot].ballistics);
        const int32_t end = std::min(start + core::kCoreSubBlock, numSamples);
        if (controlsOnTarget(targets))
        {
            runStereoSpan(context, run, start, end);
            continue;
        }
        for (int32_t i = start; i < end; ++i)
        {
            smoothControls(targets, run);
            runStereoSpan(context, run, i, i + 1);
        }
    }

    for (int32_t slot = 0; slot < 2; ++slot)
        storeDetectorPair(context.detectors[slot], slotEnvelopes[slot][0], slotEnvelopes[slot][1]);
    chunkMaxGrDb = context.largestGr;
}

// Samples start to end (at most one sub-block) with the controls held: each step runs over the whole span
// before the next. Every state is still stepped in sample order, so the result is that of a sample-by-sample
// loop, but the short loops let the processor overlap the samples' long dependency chains.
void CompressorEngine::runStereoSpan(StereoCoreContext& context, const CoreRunValues& run, int32_t start,
                                     int32_t end)
{
    const int32_t length = end - start;
    StereoSpan span;
    for (int32_t c = 0; c < 2; ++c)
    {
        ChannelState& channel = channels[c];
        const float* in = context.main[c] + start;
        for (int32_t k = 0; k < length; ++k)
            span.x1[c][k] = core::clipInput(channel.colour, in[k], colourAmountNow);
        const float* key = context.useSidechain ? context.sidechain[c] + start : span.x1[c];
        for (int32_t k = 0; k < length; ++k)
            span.h[c][k] = core::detectorSignal(channel, key[k], hpfAmountNow);
    }
    detectStereoSpan(context, run, span, length);
    colourStereoSpan(context, run, span, start, length);
}

// Gain reduction of the span from both channels' detector signals, linked or weighted, with the make-up heard
// at each sample.
void CompressorEngine::detectStereoSpan(StereoCoreContext& context, const CoreRunValues& run,
                                        StereoSpan& span, int32_t length)
{
    const bool link = params.stereoMode == 0;
    for (int32_t k = 0; k < length; ++k)
    {
        const bool fading = slotFade < 1.0f;
        const float r0 = core::rectify(span.h[0][k]);
        const float r1 = core::rectify(span.h[1][k]);
        const __m128 r = _mm_setr_ps(r0, r1, r0, r1);
        const RatioSlot& active = slots[activeSlot];
        __m128 grPair =
            runDetector4(context.detectors[activeSlot], r, active.preset, context.coefficients[activeSlot],
                         active.ballistics.holdRatio > 0.0f, gainCurves, active.mode, run.blend);
        if (fading)
        {
            const int32_t other = 1 - activeSlot;
            const RatioSlot& leaving = slots[other];
            const __m128 grOther =
                runDetector4(context.detectors[other], r, leaving.preset, context.coefficients[other],
                             leaving.ballistics.holdRatio > 0.0f, gainCurves, leaving.mode, run.blend);
            grPair = _mm_add_ps(grOther, _mm_mul_ps(_mm_sub_ps(grPair, grOther), _mm_set1_ps(slotFade)));
        }
        float g0 = lane0(grPair);
        float g1 = lane1(grPair);
        if (link)
            g0 = g1 = std::max(g0, g1);
        else
        {
            g0 = g0 * midWeightNow;
            g1 = g1 * sideWeightNow;
        }
        span.gr[0][k] = g0;
        span.gr[1][k] = g1;
        span.makeup[k] = makeupFromDb + (makeupToDb - makeupFromDb) * slotFade;
        if (fading)
            slotFade = std::min(slotFade + slotFadeStep, 1.0f);
    }
}

// Gain, colour and output of the span.
void CompressorEngine::colourStereoSpan(StereoCoreContext& context, const CoreRunValues& run,
                                        StereoSpan& span, int32_t start, int32_t length)
{
    const core::ColourDrive drive{run.driveGain,   run.releaseFactor, run.slamWeight, shelfAmountNow,
                                  colourAmountNow, onePole150HzCoef,  onePole20msCoef};
    float x2[2][core::kCoreSubBlock];
    core::ShaperInput in[2][core::kCoreSubBlock];
    for (int32_t c = 0; c < 2; ++c)
    {
        ColourState& colour = channels[c].colour;
        for (int32_t k = 0; k < length; ++k)
            x2[c][k] = core::applyGain(colour, span.x1[c][k], span.gr[c][k], span.makeup[k]);
        for (int32_t k = 0; k < length; ++k)
            in[c][k] = core::shaperInput(colour, x2[c][k], span.gr[c][k], drive);
    }

    float residue[2][core::kCoreSubBlock];
    for (int32_t c = 0; c < 2; ++c)
    {
        double v[core::kCoreSubBlock];
        for (int32_t k = 0; k < length; ++k)
            v[k] = in[c][k].v;
        channels[c].colour.shaper.processSpan(v, residue[c], length);
    }

    const bool listen = appliedScListen != 0;
    for (int32_t c = 0; c < 2; ++c)
    {
        ColourState& colour = channels[c].colour;
        float* out = context.main[c] + start;
        for (int32_t k = 0; k < length; ++k)
        {
            const float x5 = core::finishColour(colour, x2[c][k], residue[c][k], in[c][k].driveScale, drive);
            out[k] = listen ? span.h[c][k] : x5;
            context.largestGr = std::max(context.largestGr, span.gr[c][k]);
        }
    }
}

} // namespace solk
