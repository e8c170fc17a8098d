/*
 * Runs the two-channel compressor core over a whole call when no control moves, split into
 * fixed-size spans. Each pass of the loop finishes the colour stage and output of span s while it
 * detects span s + 1. A span's detection must therefore be complete before its colour stage
 * begins, so span 0 is detected alone before the loop. The active slot's detector state and the
 * channels' colour state carry over from one span to the next.
 */
#include "engine/CompressorEngine.h"

#include "engine/ColourStatePairs.h"
#include "engine/DetectorSteps.h"
#include "engine/StereoCoreSpan.h"
#include "engine/StereoSpanWide.h"

#include <algorithm>
#include <iterator>

namespace solk
{

using namespace detector_steps;
using namespace stereo_core;

// While nothing moves, the core overlaps two spans: span s runs through the colour stage while span s + 1
// runs through the detector. The two stages share no state and every state is still stepped in sample order,
// so the output is that of runStereoSpan span after span.
void CompressorEngine::runSteadyStereo(StereoCoreContext& context, const CoreRunValues& run,
                                       int32_t numSamples)
{
    const core::ColourDrive drive = colourDrive(run);
    const RatioSlot& active = slots[activeSlot];
    const bool hold = active.ballistics.holdRatio > 0.0f;
    const bool averaging = active.preset.averaging != 0;
    const BallisticsCoefficients4 k = context.coefficients[activeSlot];
    DetectorState4& detector = context.detectors[activeSlot];
    const StereoSpanKernels* wide = wideStereoSpanKernels();
    StereoSpan spans[2];
    ColourPairs colour;
    // The count rounds up: with numSamples = 2 * kSpan + 1 there are three spans, and the last is
    // one sample long.
    const int32_t spanCount = (numSamples + kSpan - 1) / kSpan;
    // Past the last span the length is 0, which the loop uses to skip the next-span work on its
    // final pass.
    const auto lengthOf = [&](int32_t s)
    { return s < spanCount ? std::min(kSpan, numSamples - s * kSpan) : 0; };

    const auto clipSpan = [&](StereoSpan& span, int32_t s)
    {
        // A partial span is zeroed first, so the steps that read whole vectors see zeros past its
        // end rather than samples from an earlier span.
        if (lengthOf(s) < kSpan)
            span = StereoSpan{};
        clipInputSpan(context, span, s * kSpan, lengthOf(s));
        return detectorKey(context, span, s * kSpan);
    };
    const auto findTargets = [&](StereoSpan& span, int32_t length)
    {
        alignas(16) float r[2][kSpan];
        rectifySpan(span, r);
        detectorTargets(detector, r, length, active.preset, k, gainCurves, active.mode, run.blend,
                        span.target);
    };
    const auto finishDetection = [&](StereoSpan& span, int32_t length)
    {
        weighAndMakeUp(span, length);
        gainChangeSpan(span, length);
    };

    // The first span's detection has no colour stage beside it.
    detectorSignals(clipSpan(spans[0], 0), spans[0], lengthOf(0));
    findTargets(spans[0], lengthOf(0));
    withFollowChoice(hold, averaging,
                     [&](auto withHold, auto withAveraging)
                     {
                         // The follow step works on a local copy that is written back afterwards,
                         // so the loop's follow continues from the state at the end of span 0.
                         DetectorState4 st = detector;
                         runSteps(
                             FollowStep<withHold(), withAveraging()>{st, k, spans[0].target, spans[0].gr},
                             lengthOf(0));
                         detector = st;
                     });
    finishDetection(spans[0], lengthOf(0));

    for (int32_t s = 0; s < spanCount; ++s)
    {
        // Spans alternate between the two buffers by parity, so span s + 1 reuses the buffer that
        // span s - 1 has finished with.
        StereoSpan& now = spans[s & 1];
        StereoSpan& next = spans[(s + 1) & 1];
        const OverlapSpans overlap{channels, now, next, colour, drive, lengthOf(s), lengthOf(s + 1)};
        if (overlap.length < kSpan) // read in whole vectors
            std::fill(std::begin(colour.x4), std::end(colour.x4), 0.0f);
        // On the last pass the key stays empty, because there is no next span to feed.
        DetectorKey key{};
        if (overlap.nextLength > 0)
            key = clipSpan(next, s + 1);

        if (wide != nullptr)
            wide->overlapHighPassAndFeed(overlap, key.channel, hpfAmountNow);
        else
            overlapHighPassAndFeed(overlap, key.channel, hpfAmountNow);
        // Driving span s reads gain reductions that finishDetection wrote on the previous pass, so
        // it never depends on this pass's detection of span s + 1.
        driveSpan(now, colour, drive, overlap.length);
        if (overlap.nextLength > 0)
            findTargets(next, overlap.nextLength);
        shapeSpan(now, colour, overlap.length);

        if (wide != nullptr)
            wide->overlapFollowAndFinish(overlap, detector, k, hold, averaging);
        else
            overlapFollowAndFinish(overlap, detector, k, hold, averaging);
        finishSpan(colour, drive, overlap.length);
        if (overlap.nextLength > 0)
            finishDetection(next, overlap.nextLength);
        writeStereoSpan(context, now, colour.x4, s * kSpan, overlap.length, drive.colourAmount);
    }
}

} // namespace solk
