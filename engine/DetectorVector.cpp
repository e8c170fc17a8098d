#include "engine/DetectorVector.h"

#include "engine/FastMath.h"
#include "engine/StateFlush.h"

namespace solk
{

namespace
{

__m128 flushed(__m128 v)
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    return _mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(kDetectorFlushLevel)), v);
}

__m128 select(__m128 mask, __m128 whenSet, __m128 otherwise)
{
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
}

// state + (target - state) * coefficient
__m128 follow(__m128 state, __m128 target, __m128 coefficient)
{
    return _mm_add_ps(state, _mm_mul_ps(_mm_sub_ps(target, state), coefficient));
}

float lane(__m128 v, int32_t index)
{
    alignas(16) float values[4];
    _mm_store_ps(values, v);
    return values[index];
}

__m128 detectedLevel(__m128 r, const DetectorPreset& flags, const BallisticsCoefficients4& k,
                     DetectorState4& st)
{
    if (flags.rms == 0)
        return r;
    st.meanSquare = flushed(follow(st.meanSquare, _mm_mul_ps(r, r), k.rms));
    return _mm_sqrt_ps(_mm_mul_ps(_mm_set1_ps(2.0f), st.meanSquare));
}

__m128 staticTarget(__m128 levelDb, const GainCurveSet& curves, int32_t mode, float blend)
{
    const float level0 = _mm_cvtss_f32(levelDb);
    const float level1 = _mm_cvtss_f32(_mm_shuffle_ps(levelDb, levelDb, _MM_SHUFFLE(1, 1, 1, 1)));
    const float g0 = curveGainReductionDb(curves, mode, level0, blend);
    const float g1 = curveGainReductionDb(curves, mode, level1, blend);
    return _mm_setr_ps(g0, g1, g0, g1);
}

void followEnvelope(__m128 target, const BallisticsCoefficients4& k, DetectorState4& st)
{
    const __m128 rising = follow(st.envelope, target, k.attack);
    const __m128 distance = _mm_min_ps(_mm_sub_ps(st.envelope, target), _mm_set1_ps(kLinearReleaseDb));
    const __m128 falling = _mm_sub_ps(st.envelope, _mm_mul_ps(distance, k.release));
    st.envelope = flushed(select(_mm_cmpgt_ps(target, st.envelope), rising, falling));
}

__m128 holdFloor(const BallisticsCoefficients4& k, DetectorState4& st)
{
    const __m128 coefficient =
        select(_mm_cmpgt_ps(st.envelope, st.slowEnvelope), k.slowAttack, k.slowRelease);
    st.slowEnvelope = flushed(follow(st.slowEnvelope, st.envelope, coefficient));
    return _mm_max_ps(_mm_mul_ps(st.slowEnvelope, k.holdRatio), st.envelope);
}

__m128 blendAverages(__m128 target, __m128 out, const BallisticsCoefficients4& k, DetectorState4& st)
{
    st.average = flushed(follow(st.average, target, k.avgInput));
    const __m128 fastCoefficient =
        select(_mm_cmpgt_ps(st.average, st.fastAverage), k.avgAttack, k.avgRelease);
    st.fastAverage = flushed(follow(st.fastAverage, st.average, fastCoefficient));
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

// The ballistics over a span with the hold and averaging choices fixed, so that the states stay in registers.
template <bool kHold, bool kAveraging>
void followSpan(DetectorState4& st, const float (&target)[2][kDetectorSpan], int32_t count,
                const BallisticsCoefficients4& k, float (&gr)[2][kDetectorSpan])
{
    for (int32_t i = 0; i < count; ++i)
    {
        const __m128 out = followTarget(_mm_setr_ps(target[0][i], target[1][i], target[0][i], target[1][i]),
                                        kHold, kAveraging, k, st);
        gr[0][i] = _mm_cvtss_f32(out);
        gr[1][i] = lane(out, 1);
    }
}

// Detected levels in dB of both channels, four samples to a vector. Lanes of r past count must hold finite
// values.
void levelsDb(DetectorState4& st, const float (&r)[2][kDetectorSpan], int32_t count,
              const DetectorPreset& flags, const BallisticsCoefficients4& k,
              float (&levelDb)[2][kDetectorSpan])
{
    alignas(16) float rms[2][kDetectorSpan];
    const float(&level)[2][kDetectorSpan] = flags.rms != 0 ? rms : r;
    if (flags.rms != 0)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const __m128 root = detectedLevel(_mm_setr_ps(r[0][i], r[1][i], r[0][i], r[1][i]), flags, k, st);
            rms[0][i] = lane(root, 0);
            rms[1][i] = lane(root, 1);
        }
        // Guarded so that whole spans make no library call to clear nothing.
        if (count < kDetectorSpan)
            for (int32_t i = count; i < kDetectorSpan; ++i)
                rms[0][i] = rms[1][i] = 0.0f;
    }
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < count; i += 4)
        {
            const __m128 floored = _mm_max_ps(_mm_load_ps(level[c] + i), _mm_set1_ps(kLevelFloor));
            _mm_store_ps(levelDb[c] + i, _mm_mul_ps(fastLog2x4(floored), _mm_set1_ps(kDbPerOctave)));
        }
}

__m128 pairLanes(float channel0, float channel1)
{
    return _mm_setr_ps(channel0, channel1, channel0, channel1);
}

} // namespace

BallisticsCoefficients4 broadcastBallistics(const BallisticsCoefficients& k)
{
    return {_mm_set1_ps(k.attack),         _mm_set1_ps(k.rms),
            _mm_set1_ps(k.release),        _mm_set1_ps(k.slowRelease),
            _mm_set1_ps(k.slowAttack),     _mm_set1_ps(k.holdRatio),
            _mm_set1_ps(k.avgInput),       _mm_set1_ps(k.avgAttack),
            _mm_set1_ps(k.avgAttack4),     _mm_set1_ps(k.avgRelease),
            _mm_set1_ps(k.avgReleaseRate), _mm_set1_ps(k.activity),
            _mm_set1_ps(k.avgBlend)};
}

DetectorState4 loadDetectorPair(const DetectorState& c0, const DetectorState& c1)
{
    return {pairLanes(c0.meanSquare, c1.meanSquare),     pairLanes(c0.envelope, c1.envelope),
            pairLanes(c0.slowEnvelope, c1.slowEnvelope), pairLanes(c0.average, c1.average),
            pairLanes(c0.fastAverage, c1.fastAverage),   pairLanes(c0.slowAverage, c1.slowAverage),
            pairLanes(c0.activity, c1.activity),         pairLanes(c0.output, c1.output)};
}

void storeDetectorPair(const DetectorState4& st, DetectorState& c0, DetectorState& c1)
{
    const __m128 DetectorState4::*fields[] = {&DetectorState4::meanSquare,   &DetectorState4::envelope,
                                              &DetectorState4::slowEnvelope, &DetectorState4::average,
                                              &DetectorState4::fastAverage,  &DetectorState4::slowAverage,
                                              &DetectorState4::activity,     &DetectorState4::output};
    float DetectorState::*targets[] = {&DetectorState::meanSquare,   &DetectorState::envelope,
                                       &DetectorState::slowEnvelope, &DetectorState::average,
                                       &DetectorState::fastAverage,  &DetectorState::slowAverage,
                                       &DetectorState::activity,     &DetectorState::output};
    for (int32_t f = 0; f < 8; ++f)
    {
        c0.*targets[f] = lane(st.*fields[f], 0);
        c1.*targets[f] = lane(st.*fields[f], 1);
    }
}

__m128 runDetector4(DetectorState4& st, __m128 r, const DetectorPreset& flags,
                    const BallisticsCoefficients4& k, bool hold, const GainCurveSet& curves, int32_t mode,
                    float blend)
{
    const __m128 level = _mm_max_ps(detectedLevel(r, flags, k, st), _mm_set1_ps(kLevelFloor));
    const __m128 levelDb = _mm_mul_ps(fastLog2x4(level), _mm_set1_ps(kDbPerOctave));
    const __m128 target = staticTarget(levelDb, curves, mode, blend);
    return followTarget(target, hold, flags.averaging != 0, k, st);
}

void runDetectorSpan(DetectorState4& st, const float (&r)[2][kDetectorSpan], int32_t count,
                     const DetectorPreset& flags, const BallisticsCoefficients4& k, bool hold,
                     const GainCurveSet& curves, int32_t mode, float blend, float (&gr)[2][kDetectorSpan])
{
    DetectorState4 local = st;
    alignas(16) float levelDb[2][kDetectorSpan];
    levelsDb(local, r, count, flags, k, levelDb);
    alignas(16) float target[2][kDetectorSpan];
    for (int32_t c = 0; c < 2; ++c)
        curveGainReductionsDb(curves, mode, levelDb[c], target[c], count, blend);
    const bool averaging = flags.averaging != 0;
    if (hold)
        averaging ? followSpan<true, true>(local, target, count, k, gr)
                  : followSpan<true, false>(local, target, count, k, gr);
    else
        averaging ? followSpan<false, true>(local, target, count, k, gr)
                  : followSpan<false, false>(local, target, count, k, gr);
    st = local;
}

} // namespace solk
