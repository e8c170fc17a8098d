#pragma once

#include "engine/BiquadPair.h"
#include "engine/ColourState.h"
#include "engine/FastMath.h"
#include "engine/FourLanes.h"

#include <emmintrin.h>

namespace solk
{

// The recursive parts of two channels' colour stages in the low two lanes of SSE registers (channel 0,
// channel 1), loaded for a loop over a span and stored back after it, so that they stay in registers. Every
// step is the scalar step of its field, operation for operation, so each lane gives exactly that channel's
// result.

namespace pair_detail
{
inline __m128 flushed(__m128 v, float threshold)
{
    return _mm_andnot_ps(_mm_cmplt_ps(lanes::absolute(v), _mm_set1_ps(threshold)), v);
}

inline __m128 pairOf(float channel0, float channel1)
{
    return _mm_setr_ps(channel0, channel1, 0.0f, 0.0f);
}

inline void storePair(__m128 v, float& channel0, float& channel1)
{
    _mm_store_ss(&channel0, v);
    _mm_store_ss(&channel1, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}
} // namespace pair_detail

struct DcBlockerPair
{
    __m128 coef, previousInput, previousOutput;

    DcBlockerPair(const DcBlocker& first, const DcBlocker& second)
        : coef(pair_detail::pairOf(first.coef, second.coef)),
          previousInput(pair_detail::pairOf(first.previousInput, second.previousInput)),
          previousOutput(pair_detail::pairOf(first.previousOutput, second.previousOutput))
    {
    }

    __m128 step(__m128 d)
    {
        const __m128 y = pair_detail::flushed(
            _mm_add_ps(_mm_mul_ps(coef, previousOutput), _mm_sub_ps(d, previousInput)), kDcBlockerFlushLevel);
        previousInput = d;
        previousOutput = y;
        return y;
    }

    void store(DcBlocker& first, DcBlocker& second) const
    {
        pair_detail::storePair(previousInput, first.previousInput, second.previousInput);
        pair_detail::storePair(previousOutput, first.previousOutput, second.previousOutput);
    }
};

// The recursive colour steps of both channels in front of the shaper.
struct ColourFeedPair
{
    DcBlockerPair gainDcBlocker;
    BiquadPair preShelf;
    __m128 levelLowpass;
    __m128 levelEnvelope;

    ColourFeedPair(const ColourState& first, const ColourState& second)
        : gainDcBlocker(first.gainDcBlocker, second.gainDcBlocker), preShelf(first.preShelf, second.preShelf),
          levelLowpass(pair_detail::pairOf(first.levelLowpass, second.levelLowpass)),
          levelEnvelope(pair_detail::pairOf(first.levelEnvelope, second.levelEnvelope))
    {
    }

    void store(ColourState& first, ColourState& second) const
    {
        gainDcBlocker.store(first.gainDcBlocker, second.gainDcBlocker);
        preShelf.storeStates(first.preShelf, second.preShelf);
        pair_detail::storePair(levelLowpass, first.levelLowpass, second.levelLowpass);
        pair_detail::storePair(levelEnvelope, first.levelEnvelope, second.levelEnvelope);
    }
};

// The recursive colour steps of both channels after the shaper.
struct ColourFinishPair
{
    DcBlockerPair colourDcBlocker;
    BiquadPair postShelf;

    ColourFinishPair(const ColourState& first, const ColourState& second)
        : colourDcBlocker(first.colourDcBlocker, second.colourDcBlocker),
          postShelf(first.postShelf, second.postShelf)
    {
    }

    void store(ColourState& first, ColourState& second) const
    {
        colourDcBlocker.store(first.colourDcBlocker, second.colourDcBlocker);
        postShelf.storeStates(first.postShelf, second.postShelf);
    }
};

} // namespace solk
