#include "engine/CompressorEngine.h"

#include "engine/ColourStatePairs.h"
#include "engine/DetectorSteps.h"
#include "engine/StereoCoreSpan.h"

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
    const RatioSlot& active = slots[activeSlot];
    withShelfChoice(shelfAmountNow > 0.0f,
                    [&](auto shelf)
                    {
                        withFollowChoice(
                            active.ballistics.holdRatio > 0.0f, active.preset.averaging != 0,
                            [&](auto hold, auto averaging)
                            { runSteadySpans<shelf(), hold(), averaging()>(context, run, numSamples); });
                    });
}

template <bool kShelf, bool kHold, bool kAveraging>
void CompressorEngine::runSteadySpans(StereoCoreContext& context, const CoreRunValues& run,
                                      int32_t numSamples)
{
    const core::ColourDrive drive = colourDrive(run);
    const RatioSlot& active = slots[activeSlot];
    const BallisticsCoefficients4 k = context.coefficients[activeSlot];
    DetectorState4& detector = context.detectors[activeSlot];
    StereoSpan spans[2];
    ColourPairs colour;
    const int32_t spanCount = (numSamples + kSpan - 1) / kSpan;
    const auto lengthOf = [&](int32_t s)
    { return s < spanCount ? std::min(kSpan, numSamples - s * kSpan) : 0; };

    const auto clipSpan = [&](StereoSpan& span, int32_t s)
    {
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
    {
        DetectorState4 st = detector;
        runSteps(FollowStep<kHold, kAveraging>{st, k, spans[0].target, spans[0].gr}, lengthOf(0));
        detector = st;
    }
    finishDetection(spans[0], lengthOf(0));

    for (int32_t s = 0; s < spanCount; ++s)
    {
        StereoSpan& now = spans[s & 1];
        StereoSpan& next = spans[(s + 1) & 1];
        const int32_t length = lengthOf(s);
        const int32_t nextLength = lengthOf(s + 1);
        if (length < kSpan) // read in whole vectors
            std::fill(std::begin(colour.x4), std::end(colour.x4), 0.0f);
        DetectorKey key{};
        if (nextLength > 0)
            key = clipSpan(next, s + 1);

        // The next span's high-pass beside this span's gain and shaper input.
        {
            ColourFeedPair states(channels[0].colour, channels[1].colour);
            const FeedShaperStep<kShelf> feed{states, now, colour, drive};
            if (highPassPaired())
            {
                withHighPassPair(channels[0].hpf, channels[1].hpf, hpfAmountNow,
                                 [&](auto& filter, auto faded)
                                 {
                                     using Step =
                                         HighPassStep<std::remove_reference_t<decltype(filter)>, faded()>;
                                     runStepsSideBySide(Step{filter, key.channel, hpfAmountNow, next.h},
                                                        nextLength, feed, length);
                                 });
            }
            else
                runStepsSideBySide(UnfilteredStep{channels, key.channel, hpfAmountNow, next.h}, nextLength,
                                   feed, length);
            states.store(channels[0].colour, channels[1].colour);
        }
        driveSpan(now, colour, drive, length);
        if (nextLength > 0)
            findTargets(next, nextLength);
        shapeSpan(now, colour, length);

        // The next span's ballistics beside the end of this span's colour stage.
        {
            DetectorState4 st = detector;
            ColourFinishPair states(channels[0].colour, channels[1].colour);
            runStepsSideBySide(FollowStep<kHold, kAveraging>{st, k, next.target, next.gr}, nextLength,
                               FinishColourStep<kShelf>{states, colour}, length);
            detector = st;
            states.store(channels[0].colour, channels[1].colour);
        }
        finishSpan(colour, drive, length);
        if (nextLength > 0)
            finishDetection(next, nextLength);
        writeStereoSpan(context, now, colour.x4, s * kSpan, length, drive.colourAmount);
    }
}

} // namespace solk
