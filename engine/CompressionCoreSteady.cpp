#include "engine/CompressorEngine.h"

#include "engine/ColourStatePair.h"
#include "engine/DetectorSteps.h"
#include "engine/StereoCoreSpan.h"

#include <algorithm>
#include <iterator>

namespace solk
{

using namespace detector_steps;
using namespace stereo_core;

namespace
{

// first(k) for k below firstLength and second(k) for k below secondLength, taken sample by sample side by
// side, so that the processor overlaps the two recursions instead of waiting on one and then the other.
template <typename First, typename Second>
[[gnu::always_inline]] inline void sideBySide(First&& first, int32_t firstLength, Second&& second,
                                              int32_t secondLength)
{
    const int32_t both = std::min(firstLength, secondLength);
    for (int32_t k = 0; k < both; ++k)
    {
        first(k);
        second(k);
    }
    for (int32_t k = both; k < firstLength; ++k)
        first(k);
    for (int32_t k = both; k < secondLength; ++k)
        second(k);
}

} // namespace

// While nothing moves, the core overlaps two spans: span s runs through the colour stage while span s + 1
// runs through the detector. The two stages share no state and every state is still stepped in sample order,
// so the output is that of runStereoSpan span after span.
void CompressorEngine::runSteadyStereo(StereoCoreContext& context, const CoreRunValues& run,
                                       int32_t numSamples)
{
    const core::ColourDrive drive = colourDrive(run);
    const bool shelf = drive.shelfAmount > 0.0f;
    const RatioSlot& active = slots[activeSlot];
    const bool hold = active.ballistics.holdRatio > 0.0f;
    const bool averaging = active.preset.averaging != 0;
    const BallisticsCoefficients4 k = context.coefficients[activeSlot];
    DetectorState4 detector = context.detectors[activeSlot];
    ColourStatePair pair(channels[0].colour, channels[1].colour);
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
    const DetectorKey firstKey = clipSpan(spans[0], 0);
    detectorSignals(firstKey, spans[0], lengthOf(0));
    findTargets(spans[0], lengthOf(0));
    withFollowChoice(hold, averaging,
                     [&](auto withHold, auto withAveraging)
                     {
                         DetectorState4 st = detector;
                         for (int32_t i = 0; i < lengthOf(0); ++i)
                             followSample<withHold(), withAveraging()>(st, spans[0].target, i, k,
                                                                       spans[0].gr);
                         detector = st;
                     });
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

        withShelfChoice(
            shelf,
            [&](auto withShelf)
            {
                const auto feed = [&](int32_t i)
                { feedShaperSample<withShelf()>(pair, now, colour, drive, i); };
                if (!highPassPaired())
                {
                    sideBySide([&](int32_t i) { detectorSignalSample(key, next, i); }, nextLength, feed,
                               length);
                    return;
                }
                HighPassPair hpf{BiquadPair(channels[0].hpf, channels[1].hpf), key.channel, hpfAmountNow};
                sideBySide([&](int32_t i) { hpf.step(next.h, i); }, nextLength, feed, length);
                hpf.filter.storeStates(channels[0].hpf, channels[1].hpf);
            });
        if (nextLength > 0)
            findTargets(next, nextLength);
        shapeSpan(now, colour, length);

        withShelfChoice(
            shelf,
            [&](auto withShelf)
            {
                withFollowChoice(
                    hold, averaging,
                    [&](auto withHold, auto withAveraging)
                    {
                        DetectorState4 st = detector;
                        sideBySide(
                            [&](int32_t i)
                            { followSample<withHold(), withAveraging()>(st, next.target, i, k, next.gr); },
                            nextLength, [&](int32_t i) { finishSample<withShelf()>(pair, colour, drive, i); },
                            length);
                        detector = st;
                    });
            });
        if (nextLength > 0)
            finishDetection(next, nextLength);
        writeStereoSpan(context, now, colour.x4, s * kSpan, length, drive.colourAmount);
    }

    pair.store(channels[0].colour, channels[1].colour);
    context.detectors[activeSlot] = detector;
}

} // namespace solk
