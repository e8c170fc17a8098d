/*
 * Runs the per-sample compression and colour path for up to two channels. processCore walks the
 * block in sub-blocks of core::kCoreSubBlock. At the start of each sub-block, attack and release
 * move toward their log targets and the code checks whether any other control is still off target.
 * Each sample then clips every channel's input and forms its detector signal, gets gain reduction
 * (crossfaded between ratio slots while slotFade is below 1), links or weights the two channels,
 * and applies gain, the shaper and the colour finish. The smoothed control values, slotFade and
 * chunkMaxGrDb persist from block to block.
 */
#include "engine/CompressorEngine.h"

#include "engine/CompressionCoreSteps.h"
#include "engine/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace solk
{

namespace
{
// The slot mode that raises the slam weight from 0.02 to 0.04.
constexpr int32_t kSlamMode = 4;

// Copies coefficients only; each channel keeps its own filter state.
void copyCoefficients(const Biquad& from, Biquad& to)
{
    to.b0 = from.b0;
    to.b1 = from.b1;
    to.b2 = from.b2;
    to.a1 = from.a1;
    to.a2 = from.a2;
}
} // namespace

CompressorEngine::CoreTargets CompressorEngine::coreTargets() const
{
    CoreTargets t;
    t.shaper = colourShaperSettings(params.colour);
    // The shelf is used only in colour mode 2, and the sidechain HPF only when its frequency is at
    // least 1 Hz.
    t.shelf = params.colour == 2 ? 1.0f : 0.0f;
    t.hpf = params.scHpfHz >= 1.0f ? 1.0f : 0.0f;
    // Colour is fully off only in mode 0.
    t.colour = params.colour == 0 ? 0.0f : 1.0f;
    t.weights = stereoModeWeights(params.stereoMode);
    // Attack and release are smoothed as logarithms, so their targets are logs of milliseconds.
    t.logAttack = std::log(params.attackMs);
    t.logRelease = std::log(params.releaseMs);
    return t;
}

CompressorEngine::CoreRunValues CompressorEngine::coreRunValues() const
{
    CoreRunValues run;
    // Turns the current drive in dB into a linear gain.
    run.driveGain = std::exp2(colourDriveDbNow * core::kDbToLog2);
    run.blend = punchReleaseBlend(logAttackNow, logReleaseNow);
    run.releaseFactor = 1.0f + 0.25f * releaseCharacter(logReleaseNow);
    run.slamWeight = 0.02f;
    return run;
}

// Attack and release follow once per sub-block, in the log domain.
void CompressorEngine::beginSubBlock(const CoreTargets& targets, CoreRunValues& run)
{
    // smoothTowards reports whether the value moved; ballistics are also recomputed on every
    // sub-block while a slot fade runs.
    const bool attackMoved = smoothTowards(logAttackNow, targets.logAttack, timingSmoothCoef);
    const bool releaseMoved = smoothTowards(logReleaseNow, targets.logRelease, timingSmoothCoef);
    const bool timingMoved = attackMoved || releaseMoved;
    if (timingMoved || slotFade < 1.0f)
        updateBallistics();
    if (timingMoved)
    {
        run.blend = punchReleaseBlend(logAttackNow, logReleaseNow);
        run.releaseFactor = 1.0f + 0.25f * releaseCharacter(logReleaseNow);
    }
    // The slam weight is set again on every sub-block from the active slot's mode.
    run.slamWeight = slots[activeSlot].mode == kSlamMode ? 0.04f : 0.02f;
}

bool CompressorEngine::controlsOnTarget(const CoreTargets& targets) const
{
    // The check uses exact equality, so per-sample smoothing continues until every control sits
    // exactly on its target. The check runs once per sub-block, and timing is handled separately
    // in beginSubBlock.
    return colourDriveDbNow == params.colourDriveDb && colourDriveNow == targets.shaper.drive &&
           colourBiasNow == targets.shaper.bias && shelfAmountNow == targets.shelf &&
           hpfAmountNow == targets.hpf && midWeightNow == targets.weights.mid &&
           sideWeightNow == targets.weights.side && colourAmountNow == targets.colour;
}

void CompressorEngine::smoothControls(const CoreTargets& targets, CoreRunValues& run)
{
    // driveGain is recomputed only on samples where the drive in dB actually moved.
    if (smoothTowards(colourDriveDbNow, params.colourDriveDb, driveSmoothCoef))
        run.driveGain = std::exp2(colourDriveDbNow * core::kDbToLog2);
    smoothTowards(hpfAmountNow, targets.hpf, hpfSmoothCoef);
    smoothTowards(colourAmountNow, targets.colour, colourSmoothCoef);
    smoothTowards(midWeightNow, targets.weights.mid, weightSmoothCoef);
    smoothTowards(sideWeightNow, targets.weights.side, weightSmoothCoef);
    const bool driveMoved = smoothTowards(colourDriveNow, targets.shaper.drive, colourSmoothCoef);
    const bool biasMoved = smoothTowards(colourBiasNow, targets.shaper.bias, colourSmoothCoef);
    // The shaper setup runs for every channel, so each channel keeps its own previousInput while
    // its previousTanh is recomputed for the new drive and bias.
    if (driveMoved || biasMoved)
        for (ChannelState& channel : channels)
            channel.colour.shaper.setup(colourDriveNow, colourBiasNow);
    // The shelves start from silence whenever they come back into the path.
    if (shelfAmountNow == 0.0f && targets.shelf > 0.0f)
        for (ChannelState& channel : channels)
            channel.colour.clearShelfStates();
    // The shelves are designed once on channel 0 and copied to channel 1, so channels must have at
    // least two entries.
    if (smoothTowards(shelfAmountNow, targets.shelf, colourSmoothCoef))
    {
        // Both channels share the design; only their states differ.
        ColourState& first = channels[0].colour;
        first.designShelves(shelfAmountNow, internalRate);
        copyCoefficients(first.preShelf, channels[1].colour.preShelf);
        copyCoefficients(first.postShelf, channels[1].colour.postShelf);
    }
}

// Gain reduction of one channel from its detector signal: the active slot's, crossfaded from the slot being
// left while a ratio change runs.
float CompressorEngine::detect(int32_t channel, float h, float blend)
{
    // The input is rectified once, and the result is shared by both slots.
    const float r = core::rectify(h);
    const RatioSlot& active = slots[activeSlot];
    const float grActive = runDetector(r, active, slotEnvelopes[activeSlot][channel], gainCurves, blend);
    // When no fade is running, only the active slot's detector runs, so the other slot's envelope
    // is left where it was.
    if (!(slotFade < 1.0f))
        return grActive;
    const int32_t other = 1 - activeSlot;
    const float grOther = runDetector(r, slots[other], slotEnvelopes[other][channel], gainCurves, blend);
    // A linear crossfade: for example, grOther 6, grActive 2 and slotFade 0.25 give 5.
    return grOther + (grActive - grOther) * slotFade;
}

void CompressorEngine::processCore(int32_t numChannels, int32_t numSamples, bool pair, bool useSidechain,
                                   float* const* main, const float* const* sidechain)
{
    // An empty block returns before the targets are even computed.
    if (numSamples <= 0)
        return;
    const CoreTargets targets = coreTargets();
    CoreRunValues run = coreRunValues();
    // Pairing applies only to exactly two channels: stereo mode 0 links them by the larger
    // reduction, and any other mode scales each channel by its weight.
    const bool twoTogether = pair && numChannels == 2;
    const bool link = twoTogether && params.stereoMode == 0;
    const bool weighting = twoTogether && params.stereoMode != 0;

    for (int32_t start = 0; start < numSamples; start += core::kCoreSubBlock)
    {
        beginSubBlock(targets, run);
        // Evaluated once per sub-block; a control that reaches its target partway through keeps
        // getting smoothing calls until the sub-block ends.
        const bool needsSmoothing = !controlsOnTarget(targets);
        const int32_t end = std::min(start + core::kCoreSubBlock, numSamples);
        for (int32_t i = start; i < end; ++i)
        {
            // Read before the channels run, so both channels use the same slotFade, which advances
            // only after the sample.
            const bool fading = slotFade < 1.0f;
            if (needsSmoothing)
                smoothControls(targets, run);

            // These two-element arrays limit numChannels to at most 2.
            float x1[2];
            float h[2];
            float gr[2];
            // All channels are clipped and detected first, so linking and weighting can see both
            // reductions before any gain is applied.
            for (int32_t c = 0; c < numChannels; ++c)
            {
                ChannelState& channel = channels[c];
                x1[c] = core::clipInput(channel.colour, main[c][i], colourAmountNow);
                const float s = useSidechain ? sidechain[c][i] : x1[c];
                h[c] = core::detectorSignal(channel, s, hpfAmountNow);
            }
            for (int32_t c = 0; c < numChannels; ++c)
                gr[c] = detect(c, h[c], run.blend);
            if (link)
                gr[0] = gr[1] = std::max(gr[0], gr[1]);
            else if (weighting)
            {
                // Weighting scales each channel's reduction by its own smoothed weight.
                gr[0] = gr[0] * midWeightNow;
                gr[1] = gr[1] * sideWeightNow;
            }

            // Makeup crossfades between the two slots using the same slotFade as the reduction.
            const float makeup = makeupFromDb + (makeupToDb - makeupFromDb) * slotFade;
            // Built per sample, because shelfAmountNow and colourAmountNow can move from one
            // sample to the next.
            const core::ColourDrive drive{run.driveGain,   run.releaseFactor, run.slamWeight, shelfAmountNow,
                                          colourAmountNow, onePole150HzCoef,  onePole20msCoef};
            for (int32_t c = 0; c < numChannels; ++c)
            {
                ColourState& colour = channels[c].colour;
                const float x2 = core::applyGain(colour, x1[c], gr[c], makeup);
                const core::ShaperInput in = core::shaperInput(colour, x2, gr[c], drive);
                // One process call per sample, so the shaper history moves forward in step with
                // the other per-sample states.
                const float residue = static_cast<float>(colour.shaper.process(in.v));
                const float x5 = core::finishColour(colour, x2, residue, in.driveScale, drive);
                // Sidechain listen outputs the detector signal instead, while the colour path
                // still runs and its states keep moving.
                main[c][i] = appliedScListen != 0 ? h[c] : x5;
                // A running maximum that is not reset here, so it spans whatever the caller counts
                // as a chunk.
                chunkMaxGrDb = std::max(chunkMaxGrDb, gr[c]);
            }
            // The fade advances once per sample, after all channels, and is clamped at 1.
            if (fading)
                slotFade = std::min(slotFade + slotFadeStep, 1.0f);
        }
    }
}

} // namespace solk
