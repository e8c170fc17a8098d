#pragma once

#include "engine/BiquadPair.h"
#include "engine/CompressionCoreSteps.h"
#include "engine/CompressorEngine.h"
#include "engine/DetectorSteps.h"
#include "engine/DetectorVector.h"

#include <emmintrin.h>

#include <algorithm>
#include <type_traits>

// What the two-channel core's span paths share: the span buffers and the per-sample steps of the recursions,
// written once so that the span-by-span and the overlapped path run exactly the same operations.

namespace solk
{

namespace stereo_core
{

constexpr int32_t kSpan = core::kCoreSubBlock;
static_assert(kSpan == kDetectorSpan, "the detector runs whole core spans");

inline float lane0(__m128 v)
{
    return _mm_cvtss_f32(v);
}

inline float lane1(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

// Four samples of both channels, stored interleaved (channel 0, channel 1) sample by sample.
inline void interleave(__m128 channel0, __m128 channel1, float* out)
{
    _mm_store_ps(out, _mm_unpacklo_ps(channel0, channel1));
    _mm_store_ps(out + 4, _mm_unpackhi_ps(channel0, channel1));
}

inline void deinterleave(const float* in, __m128& channel0, __m128& channel1)
{
    const __m128 first = _mm_load_ps(in);
    const __m128 second = _mm_load_ps(in + 4);
    channel0 = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
    channel1 = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
}

// Sample k of both channels of an interleaved span in the low lanes.
inline __m128 loadPair(const float* interleaved, int32_t k)
{
    return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(interleaved + 2 * k)));
}

inline void storePair(float* interleaved, int32_t k, __m128 pair)
{
    _mm_store_sd(reinterpret_cast<double*>(interleaved + 2 * k), _mm_castps_pd(pair));
}

// One span's values up to the shaper, per channel and sample; the four-wide steps run over whole vectors, so
// lanes past a short span's end start as zeros and never reach a state or the output. The recursive colour
// steps read both channels of a sample at once, so their inputs are also kept interleaved.
struct StereoSpan
{
    alignas(16) float x1[2][kSpan];
    alignas(16) float h[2][kSpan];
    alignas(16) float gr[2][kSpan];
    alignas(16) float makeup[kSpan];
    alignas(16) float target[2][kSpan];
    alignas(16) double v[2][kSpan];
    alignas(16) float residue[2][kSpan];
    alignas(16) float x1Pairs[2 * kSpan];
    alignas(16) float grPairs[2 * kSpan];
    alignas(16) float changePairs[2 * kSpan];
};

// The colour stage's interleaved values from the gained sample to the one before the output clipper. The
// recursive steps only carry their states from sample to sample; what follows from their outputs without
// memory is worked out over the whole span before or after them.
struct ColourPairs
{
    alignas(16) float x2[2 * kSpan];
    alignas(16) float envelope[2 * kSpan];
    alignas(16) float shelved[2 * kSpan];
    alignas(16) float driveScale[2 * kSpan];
    alignas(16) float residue[2 * kSpan]; // divided by the drive scale before the DC blocker
    alignas(16) float dc[2 * kSpan];
    alignas(16) float x4[2 * kSpan];
};

} // namespace stereo_core

// What the two-channel core holds for the length of one call.
struct CompressorEngine::StereoCoreContext
{
    DetectorState4 detectors[2];
    BallisticsCoefficients4 coefficients[2];
    float largestGr;
    bool useSidechain;
    float* const* main;
    const float* const* sidechain;
};

namespace stereo_core
{

// Each step below runs one sample k of both channels; the span loops call them one sample after another or
// interleaved with a step of another stage.

// The sidechain high-pass of both channels side by side, in the two lanes of one filter pair (a BiquadPair or
// a FirstOrderPair); kFaded is hpfAmount < 1, fixed for the span.
template <typename Filter, bool kFaded> struct HighPassStep
{
    Filter& filter;
    const float* const* key;
    float amount;
    float (&h)[2][kSpan];

    [[gnu::always_inline]] void operator()(int32_t k) const
    {
        const __m128 filtered = filter.process(key[0][k], key[1][k]);
        h[0][k] = kFaded ? core::fadeFilter(key[0][k], lane0(filtered), amount) : lane0(filtered);
        h[1][k] = kFaded ? core::fadeFilter(key[1][k], lane1(filtered), amount) : lane1(filtered);
    }
};

// Whether both channels' side-chain high-passes are designed, so that they can run as one pair.
inline bool highPassPaired(const ChannelState (&channels)[2])
{
    return channels[0].hpfEnabled != 0 && channels[1].hpfEnabled != 0;
}

// Calls run(filter, faded) with the pair's filter form and the fade choice fixed for a span, then stores the
// filter states back.
template <typename Run>
[[gnu::always_inline]] inline void withHighPassPair(Biquad& first, Biquad& second, float amount, Run&& run)
{
    const auto withFade = [&](auto& filter) __attribute__((always_inline))
    {
        if (amount < 1.0f)
            run(filter, std::true_type{});
        else
            run(filter, std::false_type{});
        filter.storeStates(first, second);
    };
    if (FirstOrderPair::holds(first) && FirstOrderPair::holds(second))
    {
        FirstOrderPair filter(first, second);
        withFade(filter);
        return;
    }
    BiquadPair filter(first, second);
    withFade(filter);
}

// The detector signal of each channel on its own, for when the high-passes do not run as a pair.
struct UnfilteredStep
{
    ChannelState (&channels)[2];
    const float* const* key;
    float amount;
    float (&h)[2][kSpan];

    [[gnu::always_inline]] void operator()(int32_t k) const
    {
        for (int32_t c = 0; c < 2; ++c)
            h[c][k] = core::detectorSignal(channels[c], key[c][k], amount);
    }
};

// Gain, level follower and pre-emphasis in front of the shaper, with the shelf choice fixed for the span.
template <bool kShelf> struct FeedShaperStep
{
    ColourFeedPair& pair;
    StereoSpan& span;
    ColourPairs& colour;
    const core::ColourDrive drive; // a copy, so that the loops keep its broadcasts in registers

    [[gnu::always_inline]] void operator()(int32_t k) const
    {
        const __m128 gained =
            _mm_add_ps(loadPair(span.x1Pairs, k), pair.gainDcBlocker.step(loadPair(span.changePairs, k)));
        storePair(colour.x2, k, gained);
        core::followLevelPair(pair, gained, drive);
        storePair(colour.envelope, k, pair.levelEnvelope);
        if (kShelf)
            storePair(colour.shelved, k, pair.preShelf.process(gained));
    }
};

// De-emphasis and DC blocking after the shaper.
template <bool kShelf> struct FinishColourStep
{
    ColourFinishPair& pair;
    ColourPairs& colour;

    [[gnu::always_inline]] void operator()(int32_t k) const
    {
        __m128 cr = loadPair(colour.residue, k);
        if (kShelf)
            cr = pair.postShelf.process(cr);
        storePair(colour.dc, k, pair.colourDcBlocker.step(cr));
    }
};

// f(k, n) over a span of interleaved pairs: two samples at a time (n = 2), the last one alone (n = 1).
template <typename Pairs> [[gnu::always_inline]] inline void forPairsOfSamples(int32_t length, Pairs&& f)
{
    int32_t k = 0;
    for (; k + 2 <= length; k += 2)
        f(k, 2);
    if (k < length)
        f(k, 1);
}

// The four lanes of samples k and k + 1, or of sample k alone with zeros above.
inline __m128 loadSamples(const float* pairs, int32_t k, int32_t n)
{
    return n == 2 ? _mm_load_ps(pairs + 2 * k) : loadPair(pairs, k);
}

inline void storeSamples(float* pairs, int32_t k, int32_t n, __m128 v)
{
    if (n == 2)
        _mm_store_ps(pairs + 2 * k, v);
    else
        storePair(pairs, k, v);
}

template <typename Step> [[gnu::always_inline]] inline void runSteps(const Step& step, int32_t length)
{
    for (int32_t k = 0; k < length; ++k)
        step(k);
}

// first(k) for k below firstLength and second(k) for k below secondLength, taken sample by sample side by
// side, so that the processor overlaps the two stages' recursions instead of waiting on one, then the other.
template <typename First, typename Second>
[[gnu::always_inline]] inline void runStepsSideBySide(const First& first, int32_t firstLength,
                                                      const Second& second, int32_t secondLength)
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

// Calls run with the shelf choice as a compile-time constant.
template <typename Run> [[gnu::always_inline]] inline void withShelfChoice(bool shelf, Run&& run)
{
    shelf ? run(std::true_type{}) : run(std::false_type{});
}

// The two spans the steady core overlaps: `now` in the colour stage, `next` in the detector.
struct OverlapSpans
{
    ChannelState (&channels)[2];
    StereoSpan& now;
    StereoSpan& next;
    ColourPairs& colour;
    core::ColourDrive drive;
    int32_t length;
    int32_t nextLength;
};

// The next span's detector signal beside this span's gain, level follower and pre-emphasis.
[[gnu::always_inline]] inline void overlapHighPassAndFeed(const OverlapSpans& o, const float* const* key,
                                                          float hpfAmount)
{
    withShelfChoice(
        o.drive.shelfAmount > 0.0f, [&](auto shelf) __attribute__((always_inline)) {
            ColourFeedPair states(o.channels[0].colour, o.channels[1].colour);
            const FeedShaperStep<shelf()> feed{states, o.now, o.colour, o.drive};
            if (highPassPaired(o.channels))
                withHighPassPair(
                    o.channels[0].hpf, o.channels[1].hpf,
                    hpfAmount, [&](auto& filter, auto faded) __attribute__((always_inline)) {
                        using Step = HighPassStep<std::remove_reference_t<decltype(filter)>, faded()>;
                        runStepsSideBySide(Step{filter, key, hpfAmount, o.next.h}, o.nextLength, feed,
                                           o.length);
                    });
            else
                runStepsSideBySide(UnfilteredStep{o.channels, key, hpfAmount, o.next.h}, o.nextLength, feed,
                                   o.length);
            states.store(o.channels[0].colour, o.channels[1].colour);
        });
}

// The next span's ballistics beside the end of this span's colour stage.
[[gnu::always_inline]] inline void overlapFollowAndFinish(const OverlapSpans& o, DetectorState4& detector,
                                                          const BallisticsCoefficients4& k, bool hold,
                                                          bool averaging)
{
    withShelfChoice(
        o.drive.shelfAmount > 0.0f, [&](auto shelf) __attribute__((always_inline)) {
            detector_steps::withFollowChoice(
                hold, averaging, [&](auto withHold, auto withAveraging) __attribute__((always_inline)) {
                    DetectorState4 st = detector;
                    ColourFinishPair states(o.channels[0].colour, o.channels[1].colour);
                    runStepsSideBySide(detector_steps::FollowStep<withHold(), withAveraging()>{st, k,
                                                                                               o.next.target,
                                                                                               o.next.gr},
                                       o.nextLength, FinishColourStep<shelf()>{states, o.colour}, o.length);
                    detector = st;
                    states.store(o.channels[0].colour, o.channels[1].colour);
                });
        });
}

} // namespace stereo_core

} // namespace solk
