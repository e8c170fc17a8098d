#include "engine/CompressorEngine.h"

#include "engine/CompressionCoreSteps.h"
#include "engine/FourLanes.h"
#include "engine/StereoCoreSpan.h"
#include "engine/StereoSpanWide.h"
#include "engine/VectorPath.h"

#include <emmintrin.h>

#include <algorithm>
#include <iterator>

namespace solk
{

using namespace stereo_core;

namespace
{

// The output clipper, sidechain listen and largest gain reduction of four samples of both channels.
struct OutputGroup
{
    // Copies, which the output stores cannot alias; written back after the span.
    CubicClipper clippers[2];
    const CubicClipper::Shape shape[2];
    float* const out[2];
    const float (&h)[2][kSpan];
    const float (&gr)[2][kSpan];
    const float* x4;
    const __m128 amount;
    __m128 largest;
    const bool listen;

    [[gnu::always_inline]] void write(int32_t k, int32_t n)
    {
        __m128 finished[2];
        deinterleave(x4 + 2 * k, finished[0], finished[1]);
        for (int32_t c = 0; c < 2; ++c)
        {
            const __m128 clipped = clippers[c].processFour(finished[c], n, shape[c]);
            finished[c] = _mm_add_ps(finished[c], _mm_mul_ps(amount, clipped));
            if (listen)
                finished[c] = _mm_load_ps(h[c] + k);
            lanes::storeFirst(finished[c], out[c] + k, n);
            // max(gr, largest) keeps largest unless gr is greater, as std::max(largest, gr) does.
            const __m128 reduction = n == 4 ? _mm_load_ps(gr[c] + k) : lanes::loadFour(gr[c] + k, n);
            largest = _mm_max_ps(reduction, largest);
        }
    }
};

} // namespace

// Both channels of a stereo or mid/side pair in one pass, with the generic core's steps, so the result equals
// processCore with pair = true. The steps without memory run four samples of a channel at a time; the
// recursive ones run both channels side by side.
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

    if (coreSteady(targets))
    {
        // Nothing moves within the call, so every sub-block would begin alike.
        beginSubBlock(targets, run);
        context.coefficients[activeSlot] = broadcastBallistics(slots[activeSlot].ballistics);
        runSteadyStereo(context, run, numSamples);
    }
    else
        runMovingStereo(context, targets, run, numSamples);

    for (int32_t slot = 0; slot < 2; ++slot)
        storeDetectorPair(context.detectors[slot], slotEnvelopes[slot][0], slotEnvelopes[slot][1]);
    chunkMaxGrDb = context.largestGr;
}

// True when no control, timing or ratio fade would move during the call.
bool CompressorEngine::coreSteady(const CoreTargets& targets) const
{
    return controlsOnTarget(targets) && !(slotFade < 1.0f) && logAttackNow == targets.logAttack &&
           logReleaseNow == targets.logRelease;
}

// Sub-block by sub-block, sample by sample while the controls smooth.
void CompressorEngine::runMovingStereo(StereoCoreContext& context, const CoreTargets& targets,
                                       CoreRunValues& run, int32_t numSamples)
{
    for (int32_t start = 0; start < numSamples; start += core::kCoreSubBlock)
    {
        beginSubBlock(targets, run);
        for (int32_t slot = 0; slot < 2; ++slot)
            if (slot == activeSlot || slotFade < 1.0f) // the other slot runs only while a ratio change fades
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
}

// Samples start to end (at most one sub-block) with the controls held: each step runs over the whole span
// before the next. Every state is still stepped in sample order, so the result is that of a sample-by-sample
// loop.
void CompressorEngine::runStereoSpan(StereoCoreContext& context, const CoreRunValues& run, int32_t start,
                                     int32_t end)
{
    const int32_t length = end - start;
    StereoSpan span;
    if (length < kSpan)
        span = StereoSpan{};
    clipInputSpan(context, span, start, length);
    detectorSignals(detectorKey(context, span, start), span, length);
    detectStereoSpan(context, run, span, length);
    colourStereoSpan(context, run, span, start, length);
}

void CompressorEngine::clipInputSpan(const StereoCoreContext& context, StereoSpan& span, int32_t start,
                                     int32_t length)
{
    const StereoSpanKernels* wide = wideStereoSpanKernels();
    if (length == kSpan && wide != nullptr)
    {
        for (int32_t c = 0; c < 2; ++c)
            wide->clipSpan(channels[c].colour.inputClipper, context.main[c] + start, span.x1[c],
                           colourAmountNow);
        return;
    }
    const __m128 amount = _mm_set1_ps(colourAmountNow);
    for (int32_t c = 0; c < 2; ++c)
    {
        const float* in = context.main[c] + start;
        CubicClipper clipper = channels[c].colour.inputClipper;
        const CubicClipper::Shape shape = clipper.shape();
        const auto clipFour = [&](int32_t k, __m128 x, int32_t n) {
            _mm_store_ps(span.x1[c] + k, _mm_add_ps(x, _mm_mul_ps(amount, clipper.processFour(x, n, shape))));
        };
        int32_t k = 0;
        for (; k + 4 <= length; k += 4)
            clipFour(k, _mm_loadu_ps(in + k), 4);
        if (k < length)
            clipFour(k, lanes::loadFour(in + k, length - k), length - k);
        channels[c].colour.inputClipper = clipper;
    }
}

CompressorEngine::DetectorKey CompressorEngine::detectorKey(const StereoCoreContext& context,
                                                            const StereoSpan& span, int32_t start)
{
    if (context.useSidechain)
        return {{context.sidechain[0] + start, context.sidechain[1] + start}};
    return {{span.x1[0], span.x1[1]}};
}

// The sidechain high-pass of both channels, side by side when both are designed.
void CompressorEngine::detectorSignals(const DetectorKey& key, StereoSpan& span, int32_t length)
{
    if (!highPassPaired(channels))
    {
        runSteps(UnfilteredStep{channels, key.channel, hpfAmountNow, span.h}, length);
        return;
    }
    withHighPassPair(channels[0].hpf, channels[1].hpf, hpfAmountNow,
                     [&](auto& filter, auto faded)
                     {
                         using Step = HighPassStep<std::remove_reference_t<decltype(filter)>, faded()>;
                         runSteps(Step{filter, key.channel, hpfAmountNow, span.h}, length);
                     });
}

// The rectified detector signal of the whole span.
void CompressorEngine::rectifySpan(const StereoSpan& span, float (&r)[2][kDetectorSpan])
{
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t k = 0; k < kSpan; k += 4)
            _mm_store_ps(r[c] + k, core::rectifyFour(_mm_load_ps(span.h[c] + k)));
}

// Gain reduction of the span from both channels' detector signals, linked or weighted, with the make-up heard
// at each sample.
void CompressorEngine::detectStereoSpan(StereoCoreContext& context, const CoreRunValues& run,
                                        StereoSpan& span, int32_t length)
{
    if (slotFade < 1.0f)
    {
        detectFadingStereoSpan(context, run, span, length);
        return;
    }
    alignas(16) float r[2][kSpan];
    rectifySpan(span, r);
    const RatioSlot& active = slots[activeSlot];
    runDetectorSpan(context.detectors[activeSlot], r, length, active.preset, context.coefficients[activeSlot],
                    active.ballistics.holdRatio > 0.0f, gainCurves, active.mode, run.blend, span.gr);
    weighAndMakeUp(span, length);
}

// Link or mid/side weights, and the make-up of a span without a ratio fade.
void CompressorEngine::weighAndMakeUp(StereoSpan& span, int32_t length) const
{
    const __m128 makeup = _mm_set1_ps(makeupFromDb + (makeupToDb - makeupFromDb) * slotFade);
    for (int32_t k = 0; k < length; k += 4)
    {
        linkOrWeighFour(span.gr[0] + k, span.gr[1] + k);
        _mm_store_ps(span.makeup + k, makeup);
    }
}

// linkOrWeigh for four samples of the span.
void CompressorEngine::linkOrWeighFour(float* g0, float* g1) const
{
    const __m128 a = _mm_load_ps(g0);
    const __m128 b = _mm_load_ps(g1);
    if (params.stereoMode == 0)
    {
        // max(b, a) picks a when they are equal, as std::max(a, b) does.
        const __m128 linked = _mm_max_ps(b, a);
        _mm_store_ps(g0, linked);
        _mm_store_ps(g1, linked);
        return;
    }
    _mm_store_ps(g0, _mm_mul_ps(a, _mm_set1_ps(midWeightNow)));
    _mm_store_ps(g1, _mm_mul_ps(b, _mm_set1_ps(sideWeightNow)));
}

void CompressorEngine::linkOrWeigh(float& g0, float& g1) const
{
    if (params.stereoMode == 0)
        g0 = g1 = std::max(g0, g1);
    else
    {
        g0 = g0 * midWeightNow;
        g1 = g1 * sideWeightNow;
    }
}

// While a ratio change crossfades, both slots run and the fade advances every sample.
void CompressorEngine::detectFadingStereoSpan(StereoCoreContext& context, const CoreRunValues& run,
                                              StereoSpan& span, int32_t length)
{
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
        linkOrWeigh(g0, g1);
        span.gr[0][k] = g0;
        span.gr[1][k] = g1;
        span.makeup[k] = makeupFromDb + (makeupToDb - makeupFromDb) * slotFade;
        if (fading)
            slotFade = std::min(slotFade + slotFadeStep, 1.0f);
    }
}

core::ColourDrive CompressorEngine::colourDrive(const CoreRunValues& run) const
{
    return {run.driveGain,   run.releaseFactor, run.slamWeight, shelfAmountNow,
            colourAmountNow, onePole150HzCoef,  onePole20msCoef};
}

// The gain change of each sample before the DC blocker, and the colour stage's inputs interleaved.
void CompressorEngine::gainChangeSpan(StereoSpan& span, int32_t length)
{
    const StereoSpanKernels* wide = wideStereoSpanKernels();
    if (length == kSpan && wide != nullptr)
    {
        wide->gainChangeSpan(span);
        return;
    }
    for (int32_t k = 0; k < length; k += 4)
    {
        const __m128 makeup = _mm_load_ps(span.makeup + k);
        __m128 x[2], g[2], d[2];
        for (int32_t c = 0; c < 2; ++c)
        {
            x[c] = _mm_load_ps(span.x1[c] + k);
            g[c] = _mm_load_ps(span.gr[c] + k);
            d[c] = core::gainChangeFour(x[c], g[c], makeup);
        }
        interleave(x[0], x[1], span.x1Pairs + 2 * k);
        interleave(g[0], g[1], span.grPairs + 2 * k);
        interleave(d[0], d[1], span.changePairs + 2 * k);
    }
}

// The shaper of each channel over the span, its residues interleaved for the steps after it.
void CompressorEngine::shapeSpan(StereoSpan& span, ColourPairs& colour, int32_t length)
{
    for (int32_t c = 0; c < 2; ++c)
        channels[c].colour.shaper.processSpan(span.v[c], span.residue[c], length);
    const StereoSpanKernels* wide = wideStereoSpanKernels();
    if (length == kSpan && wide != nullptr)
    {
        wide->divideResidue(span, colour);
        return;
    }
    for (int32_t k = 0; k < length; k += 4)
        interleave(_mm_load_ps(span.residue[0] + k), _mm_load_ps(span.residue[1] + k),
                   colour.residue + 2 * k);
    forPairsOfSamples(
        length,
        [&](int32_t k, int32_t n)
        {
            storeSamples(colour.residue, k, n,
                         _mm_div_ps(loadSamples(colour.residue, k, n), loadSamples(colour.driveScale, k, n)));
        });
}

// Drive scales and shaper inputs from the level envelopes. Each sample's drive follows the gain reduction of
// the sample before it; the first one's is the last of the span before.
void CompressorEngine::driveSpan(StereoSpan& span, ColourPairs& colour, const core::ColourDrive& drive,
                                 int32_t length)
{
    const StereoSpanKernels* wide = wideStereoSpanKernels();
    if (length == kSpan && wide != nullptr)
    {
        const float previousGr[2] = {channels[0].colour.previousGrDb, channels[1].colour.previousGrDb};
        wide->driveSpan(span, colour, drive, previousGr);
        channels[0].colour.previousGrDb = span.gr[0][length - 1];
        channels[1].colour.previousGrDb = span.gr[1][length - 1];
        return;
    }
    alignas(16) float previousGr[2 * kSpan];
    previousGr[0] = channels[0].colour.previousGrDb;
    previousGr[1] = channels[1].colour.previousGrDb;
    std::copy_n(span.grPairs, 2 * (length - 1), previousGr + 2);
    channels[0].colour.previousGrDb = span.grPairs[2 * (length - 1)];
    channels[1].colour.previousGrDb = span.grPairs[2 * (length - 1) + 1];
    const float* shaped = drive.shelfAmount > 0.0f ? colour.shelved : colour.x2;
    forPairsOfSamples(length,
                      [&](int32_t k, int32_t n)
                      {
                          const __m128 scale = core::driveScaleFour(loadSamples(colour.envelope, k, n),
                                                                    loadSamples(previousGr, k, n), drive);
                          storeSamples(colour.driveScale, k, n, scale);
                          const __m128 xs = loadSamples(shaped, k, n);
                          const __m128d first = _mm_mul_pd(_mm_cvtps_pd(xs), _mm_cvtps_pd(scale));
                          _mm_storel_pd(span.v[0] + k, first);
                          _mm_storeh_pd(span.v[1] + k, first);
                          if (n == 1)
                              return;
                          const __m128d second = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(xs, xs)),
                                                            _mm_cvtps_pd(_mm_movehl_ps(scale, scale)));
                          _mm_storel_pd(span.v[0] + k + 1, second);
                          _mm_storeh_pd(span.v[1] + k + 1, second);
                      });
}

// The samples before the output clipper from the colour DC blocker's outputs.
void CompressorEngine::finishSpan(ColourPairs& colour, const core::ColourDrive& drive, int32_t length)
{
    withShelfChoice(drive.shelfAmount > 0.0f,
                    [&](auto shelf)
                    {
                        forPairsOfSamples(length,
                                          [&](int32_t k, int32_t n)
                                          {
                                              storeSamples(colour.x4, k, n,
                                                           core::colourBeforeClipFour<shelf()>(
                                                               loadSamples(colour.x2, k, n),
                                                               loadSamples(colour.dc, k, n),
                                                               loadSamples(colour.driveScale, k, n), drive));
                                          });
                    });
}

// Gain, colour and output of the span.
void CompressorEngine::colourStereoSpan(StereoCoreContext& context, const CoreRunValues& run,
                                        StereoSpan& span, int32_t start, int32_t length)
{
    const core::ColourDrive drive = colourDrive(run);
    ColourPairs colour;
    if (length < kSpan) // read in whole vectors
        std::fill(std::begin(colour.x4), std::end(colour.x4), 0.0f);
    gainChangeSpan(span, length);
    const bool shelf = drive.shelfAmount > 0.0f;
    withShelfChoice(shelf,
                    [&](auto withShelf)
                    {
                        ColourFeedPair states(channels[0].colour, channels[1].colour);
                        runSteps(FeedShaperStep<withShelf()>{states, span, colour, drive}, length);
                        states.store(channels[0].colour, channels[1].colour);
                    });
    driveSpan(span, colour, drive, length);
    shapeSpan(span, colour, length);
    withShelfChoice(shelf,
                    [&](auto withShelf)
                    {
                        ColourFinishPair states(channels[0].colour, channels[1].colour);
                        runSteps(FinishColourStep<withShelf()>{states, colour}, length);
                        states.store(channels[0].colour, channels[1].colour);
                    });
    finishSpan(colour, drive, length);
    writeStereoSpan(context, span, colour.x4, start, length, drive.colourAmount);
}

// The output clipper, sidechain listen and the largest gain reduction of the span.
void CompressorEngine::writeStereoSpan(StereoCoreContext& context, const StereoSpan& span, const float* x4,
                                       int32_t start, int32_t length, float colourAmount)
{
    const StereoSpanKernels* wide = wideStereoSpanKernels();
    if (length == kSpan && wide != nullptr)
    {
        wide->writeSpan({{&channels[0].colour.outputClipper, &channels[1].colour.outputClipper},
                         {context.main[0] + start, context.main[1] + start},
                         span,
                         x4,
                         colourAmount,
                         appliedScListen != 0},
                        context.largestGr);
        return;
    }
    OutputGroup group{{channels[0].colour.outputClipper, channels[1].colour.outputClipper},
                      {channels[0].colour.outputClipper.shape(), channels[1].colour.outputClipper.shape()},
                      {context.main[0] + start, context.main[1] + start},
                      span.h,
                      span.gr,
                      x4,
                      _mm_set1_ps(colourAmount),
                      _mm_set1_ps(context.largestGr),
                      appliedScListen != 0};
    int32_t k = 0;
    for (; k + 4 <= length; k += 4)
        group.write(k, 4);
    if (k < length)
        group.write(k, length - k);
    for (int32_t c = 0; c < 2; ++c)
        channels[c].colour.outputClipper = group.clippers[c];
    const __m128 largest = group.largest;
    alignas(16) float lanesOfLargest[4];
    _mm_store_ps(lanesOfLargest, largest);
    for (float value : lanesOfLargest)
        context.largestGr = std::max(context.largestGr, value);
}

} // namespace solk
