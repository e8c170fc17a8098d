/*
 * Holds the four-lane forms of the detector's ballistics, each mirroring the scalar step in
 * Detector.cpp with SSE compares, min/max and bit masks in place of branches. followTarget chains
 * envelope, hold and averaging on a DetectorState4, and FollowStep applies it to sample i of a
 * span's precomputed targets. withFollowChoice turns the runtime hold and averaging flags into
 * template arguments, so the steps that are not used compile away.
 */
#pragma once

#include "engine/DetectorVector.h"
#include "engine/StateFlush.h"

#include <emmintrin.h>

#include <type_traits>

namespace solk
{

// The detector's ballistics for one sample of both channels, lanes (channel 0, channel 1, channel 0,
// channel 1). Kept inline so that a caller can interleave them with other recursions sample by sample.
namespace detector_steps
{

// Clears a lane to +0 when its magnitude, found by clearing the sign bit, is below
// kDetectorFlushLevel. A NaN fails the compare and is kept.
inline __m128 flushed(__m128 v)
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    return _mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(kDetectorFlushLevel)), v);
}

// mask must hold all-ones or all-zero lanes, as the SSE compares produce.
inline __m128 select(__m128 mask, __m128 whenSet, __m128 otherwise)
{
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
}

// state + (target - state) * coefficient
inline __m128 follow(__m128 state, __m128 target, __m128 coefficient)
{
    return _mm_add_ps(state, _mm_mul_ps(_mm_sub_ps(target, state), coefficient));
}

// Goes through an aligned stack array; index must be 0 to 3.
inline float lane(__m128 v, int32_t index)
{
    alignas(16) float values[4];
    _mm_store_ps(values, v);
    return values[index];
}

// Both branches are computed for every lane and the compare picks one, so each lane takes the
// attack or the release exactly as target > envelope would in the scalar code.
inline void followEnvelope(__m128 target, const BallisticsCoefficients4& k, DetectorState4& st)
{
    const __m128 rising = follow(st.envelope, target, k.attack);
    const __m128 distance = _mm_min_ps(_mm_sub_ps(st.envelope, target), _mm_set1_ps(kLinearReleaseDb));
    const __m128 falling = _mm_sub_ps(st.envelope, _mm_mul_ps(distance, k.release));
    st.envelope = flushed(select(_mm_cmpgt_ps(target, st.envelope), rising, falling));
}

inline __m128 holdFloor(const BallisticsCoefficients4& k, DetectorState4& st)
{
    const __m128 coefficient =
        select(_mm_cmpgt_ps(st.envelope, st.slowEnvelope), k.slowAttack, k.slowRelease);
    st.slowEnvelope = flushed(follow(st.slowEnvelope, st.envelope, coefficient));
    return _mm_max_ps(_mm_mul_ps(st.slowEnvelope, k.holdRatio), st.envelope);
}

inline __m128 blendAverages(__m128 target, __m128 out, const BallisticsCoefficients4& k, DetectorState4& st)
{
    st.average = flushed(follow(st.average, target, k.avgInput));
    const __m128 fastCoefficient =
        select(_mm_cmpgt_ps(st.average, st.fastAverage), k.avgAttack, k.avgRelease);
    st.fastAverage = flushed(follow(st.fastAverage, st.average, fastCoefficient));
    // The slowed release is divided out for every lane on every sample, even where the attack
    // coefficient is the one selected.
    const __m128 slowedRelease = _mm_div_ps(
        k.avgReleaseRate, _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_set1_ps(4.0f), st.activity)));
    const __m128 slowCoefficient =
        select(_mm_cmpgt_ps(st.average, st.slowAverage), k.avgAttack4, slowedRelease);
    st.slowAverage = flushed(follow(st.slowAverage, st.average, slowCoefficient));
    const __m128 busy = _mm_min_ps(_mm_mul_ps(st.average, _mm_set1_ps(0.1f)), _mm_set1_ps(1.0f));
    st.activity = flushed(follow(st.activity, busy, k.activity));
    const __m128 averaged = _mm_mul_ps(_mm_add_ps(st.fastAverage, st.slowAverage), _mm_set1_ps(0.5f));
    return follow(out, averaged, k.avgBlend);
}

[[gnu::always_inline]] inline __m128 followTarget(__m128 target, bool hold, bool averaging,
                                                  const BallisticsCoefficients4& k, DetectorState4& st)
{
    followEnvelope(target, k, st);
    __m128 out = st.envelope;
    if (hold)
        out = holdFloor(k, st);
    if (averaging)
        out = blendAverages(target, out, k, st);
    st.output = out;
    return out;
}

// Sample i of a span: the static targets in, the gain reduction of both channels out.
template <bool kHold, bool kAveraging> struct FollowStep
{
    DetectorState4& st;
    const BallisticsCoefficients4& k;
    const float (&target)[2][kDetectorSpan];
    float (&gr)[2][kDetectorSpan];

    [[gnu::always_inline]] void operator()(int32_t i) const
    {
        // Each channel's target is duplicated into lanes 2 and 3, and only lanes 0 and 1 are
        // written to gr.
        const __m128 out = followTarget(_mm_setr_ps(target[0][i], target[1][i], target[0][i], target[1][i]),
                                        kHold, kAveraging, k, st);
        gr[0][i] = _mm_cvtss_f32(out);
        gr[1][i] = lane(out, 1);
    }
};

// Calls run(hold, averaging) with both choices as compile-time constants, so that a span's ballistics keep
// their states in registers.
template <typename Run>
[[gnu::always_inline]] inline void withFollowChoice(bool hold, bool averaging, Run&& run)
{
    using Yes = std::true_type;
    using No = std::false_type;
    // Each of the four branches instantiates run with its own pair of tag types. The callee reads
    // the choice back as a constant through the tag's call operator.
    if (hold)
        averaging ? run(Yes{}, Yes{}) : run(Yes{}, No{});
    else
        averaging ? run(No{}, Yes{}) : run(No{}, No{});
}

} // namespace detector_steps

} // namespace solk
