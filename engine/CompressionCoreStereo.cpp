#include "engine/CompressorEngine.h"

#include "engine/CompressionCoreSteps.h"
#include "engine/DetectorVector.h"

#include <emmintrin.h>

#include <algorithm>

namespace solk
{

namespace
{

constexpr int32_t kSubBlock = 16;

float lane(__m128 v, int32_t index)
{
    alignas(16) float values[4];
    _mm_store_ps(values, v);
    return values[index];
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
    const bool link = params.stereoMode == 0;
    ChannelState& left = channels[0];
    ChannelState& right = channels[1];
    AdaaTanhShaper& shaper = left.colour.shaper;

    DetectorState4 detectors[2] = {loadDetectorPair(slotEnvelopes[0][0], slotEnvelopes[0][1]),
                                   loadDetectorPair(slotEnvelopes[1][0], slotEnvelopes[1][1])};
    AdaaTanhLanes lanes;
    lanes.load(left.colour.shaper, right.colour.shaper);
    float largestGr = chunkMaxGrDb;

    for (int32_t start = 0; start < numSamples; start += kSubBlock)
    {
        beginSubBlock(targets, run);
        const BallisticsCoefficients4 coefficients[2] = {broadcastBallistics(slots[0].ballistics),
                                                         broadcastBallistics(slots[1].ballistics)};
        const bool needsSmoothing = !controlsOnTarget(targets);
        const int32_t end = std::min(start + kSubBlock, numSamples);
        for (int32_t i = start; i < end; ++i)
        {
            const bool fading = slotFade < 1.0f;
            if (needsSmoothing)
            {
                // A new shaper set-up depends on each channel's previous input, which the lanes hold.
                lanes.store(left.colour.shaper, right.colour.shaper);
                smoothControls(targets, run);
                lanes.load(left.colour.shaper, right.colour.shaper);
            }

            const float x1[2] = {core::clipInput(left.colour, main[0][i], colourAmountNow),
                                 core::clipInput(right.colour, main[1][i], colourAmountNow)};
            const float s0 = useSidechain ? sidechain[0][i] : x1[0];
            const float s1 = useSidechain ? sidechain[1][i] : x1[1];
            const float h[2] = {core::detectorSignal(left, s0, hpfAmountNow),
                                core::detectorSignal(right, s1, hpfAmountNow)};
            const float r0 = core::rectify(h[0]);
            const float r1 = core::rectify(h[1]);
            const __m128 r = _mm_setr_ps(r0, r1, r0, r1);

            const RatioSlot& active = slots[activeSlot];
            __m128 grPair =
                runDetector4(detectors[activeSlot], r, active.preset, coefficients[activeSlot],
                             active.ballistics.holdRatio > 0.0f, gainCurves, active.mode, run.blend);
            if (fading)
            {
                const int32_t other = 1 - activeSlot;
                const RatioSlot& leaving = slots[other];
                const __m128 grOther =
                    runDetector4(detectors[other], r, leaving.preset, coefficients[other],
                                 leaving.ballistics.holdRatio > 0.0f, gainCurves, leaving.mode, run.blend);
                grPair = _mm_add_ps(grOther, _mm_mul_ps(_mm_sub_ps(grPair, grOther), _mm_set1_ps(slotFade)));
            }
            float gr[2] = {lane(grPair, 0), lane(grPair, 1)};
            if (link)
                gr[0] = gr[1] = std::max(gr[0], gr[1]);
            else
            {
                gr[0] = gr[0] * midWeightNow;
                gr[1] = gr[1] * sideWeightNow;
            }

            const float makeup = makeupFromDb + (makeupToDb - makeupFromDb) * slotFade;
            const core::ColourDrive drive{run.driveGain,   run.releaseFactor, run.slamWeight, shelfAmountNow,
                                          colourAmountNow, onePole150HzCoef,  onePole20msCoef};
            const float x2[2] = {core::applyGain(left.colour, x1[0], gr[0], makeup),
                                 core::applyGain(right.colour, x1[1], gr[1], makeup)};
            const core::ShaperInput in0 = core::shaperInput(left.colour, x2[0], drive);
            const core::ShaperInput in1 = core::shaperInput(right.colour, x2[1], drive);
            const __m128 residues = shaper.process4(in0.v, in1.v, lanes);
            const float x5[2] = {
                core::finishColour(left.colour, x2[0], lane(residues, 0), in0.driveScale, gr[0], drive),
                core::finishColour(right.colour, x2[1], lane(residues, 1), in1.driveScale, gr[1], drive)};
            for (int32_t c = 0; c < 2; ++c)
            {
                main[c][i] = appliedScListen != 0 ? h[c] : x5[c];
                largestGr = std::max(largestGr, gr[c]);
            }
            if (fading)
                slotFade = std::min(slotFade + slotFadeStep, 1.0f);
        }
    }

    for (int32_t slot = 0; slot < 2; ++slot)
        storeDetectorPair(detectors[slot], slotEnvelopes[slot][0], slotEnvelopes[slot][1]);
    lanes.store(left.colour.shaper, right.colour.shaper);
    copyShaperConstants(left.colour.shaper, right.colour.shaper);
    chunkMaxGrDb = largestGr;
}

} // namespace solk
