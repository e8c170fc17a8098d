#include "engine/CompressorEngine.h"

#include "engine/CompressionCoreSteps.h"

#include <emmintrin.h>

#include <algorithm>

namespace solk
{

namespace
{

constexpr int32_t kSubBlock = 16;

float lane0(__m128 v)
{
    return _mm_cvtss_f32(v);
}

float lane1(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

// The shaper's constant fields are shared: channel 1 follows channel 0.
void copyShaperConstants(const AdaaTanhShaper& from, AdaaTanhShaper& to)
{
    to.drive = from.drive;
    to.bias = from.bias;
    to.tanhBias = from.tanhBias;
    to.norm = from.norm;
    to.adaa = from.adaa;
}

} // namespace

// What the two-channel core holds in registers-friendly form for the length of one call.
struct CompressorEngine::StereoCoreContext
{
    DetectorState4 detectors[2];
    BallisticsCoefficients4 coefficients[2];
    AdaaTanhLanes lanes;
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
    ChannelState& left = channels[0];
    ChannelState& right = channels[1];

    StereoCoreContext context;
    for (int32_t slot = 0; slot < 2; ++slot)
        context.detectors[slot] = loadDetectorPair(slotEnvelopes[slot][0], slotEnvelopes[slot][1]);
    context.lanes.load(left.colour.shaper, right.colour.shaper);
    context.largestGr = chunkMaxGrDb;
    context.useSidechain = useSidechain;
    context.main = main;
    context.sidechain = sidechain;

    for (int32_t start = 0; start < numSamples; start += kSubBlock)
    {
        beginSubBlock(targets, run);
        for (int32_t slot = 0; slot < 2; ++slot)
            context.coefficients[slot] = broadcastBallistics(slots[slot].ballistics);
        const int32_t end = std::min(start + kSubBlock, numSamples);
        if (controlsOnTarget(targets))
        {
            runStereoSpan(context, run, start, end);
            continue;
        }
        for (int32_t i = start; i < end; ++i)
        {
            // A new shaper set-up depends on each channel's previous input, which the lanes hold.
            context.lanes.store(left.colour.shaper, right.colour.shaper);
            smoothControls(targets, run);
            context.lanes.load(left.colour.shaper, right.colour.shaper);
            runStereoSpan(context, run, i, i + 1);
        }
    }

    for (int32_t slot = 0; slot < 2; ++slot)
        storeDetectorPair(context.detectors[slot], slotEnvelopes[slot][0], slotEnvelopes[slot][1]);
    context.lanes.store(left.colour.shaper, right.colour.shaper);
    copyShaperConstants(left.colour.shaper, right.colour.shaper);
    chunkMaxGrDb = context.largestGr;
}

// Samples start to end (at most one sub-block) with the controls held: input, detection and colour each run
// over the whole span in turn. Every state is still stepped in sample order, so the result is that of a
// sample-by-sample loop, but the short loops let the processor overlap the samples' long dependency chains.
void CompressorEngine::runStereoSpan(StereoCoreContext& context, const CoreRunValues& run, int32_t start,
                                     int32_t end)
{
    ChannelState& left = channels[0];
    ChannelState& right = channels[1];
    float* const* main = context.main;
    const int32_t length = end - start;
    float x1[2][kSubBlock];
    float h[2][kSubBlock];
    float gr[2][kSubBlock];
    float makeup[kSubBlock];

    for (int32_t k = 0; k < length; ++k)
    {
        const int32_t i = start + k;
        x1[0][k] = core::clipInput(left.colour, main[0][i], colourAmountNow);
        x1[1][k] = core::clipInput(right.colour, main[1][i], colourAmountNow);
        const float s0 = context.useSidechain ? context.sidechain[0][i] : x1[0][k];
        const float s1 = context.useSidechain ? context.sidechain[1][i] : x1[1][k];
        h[0][k] = core::detectorSignal(left, s0, hpfAmountNow);
        h[1][k] = core::detectorSignal(right, s1, hpfAmountNow);
    }

    const bool link = params.stereoMode == 0;
    for (int32_t k = 0; k < length; ++k)
    {
        const bool fading = slotFade < 1.0f;
        const float r0 = core::rectify(h[0][k]);
        const float r1 = core::rectify(h[1][k]);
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
        gr[0][k] = g0;
        gr[1][k] = g1;
        makeup[k] = makeupFromDb + (makeupToDb - makeupFromDb) * slotFade;
        if (fading)
            slotFade = std::min(slotFade + slotFadeStep, 1.0f);
    }

    const core::ColourDrive drive{run.driveGain,   run.releaseFactor, run.slamWeight, shelfAmountNow,
                                  colourAmountNow, onePole150HzCoef,  onePole20msCoef};
    float x2[2][kSubBlock];
    core::ShaperInput in[2][kSubBlock];
    for (int32_t k = 0; k < length; ++k)
        for (int32_t c = 0; c < 2; ++c)
        {
            ColourState& colour = channels[c].colour;
            x2[c][k] = core::applyGain(colour, x1[c][k], gr[c][k], makeup[k]);
            in[c][k] = core::shaperInput(colour, x2[c][k], gr[c][k], drive);
        }

    float residue[2][kSubBlock];
    const AdaaTanhShaper& shaper = left.colour.shaper;
    for (int32_t k = 0; k < length; ++k)
    {
        const __m128 pair = shaper.process4(in[0][k].v, in[1][k].v, context.lanes);
        residue[0][k] = lane0(pair);
        residue[1][k] = lane1(pair);
    }

    const bool listen = appliedScListen != 0;
    for (int32_t k = 0; k < length; ++k)
        for (int32_t c = 0; c < 2; ++c)
        {
            const float x5 =
                core::finishColour(channels[c].colour, x2[c][k], residue[c][k], in[c][k].driveScale, drive);
            main[c][start + k] = listen ? h[c][k] : x5;
            context.largestGr = std::max(context.largestGr, gr[c][k]);
        }
}

} // namespace solk
