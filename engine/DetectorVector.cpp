/*
 * Runs one ratio slot's detector for both channels of a stereo pair, with lanes (channel 0,
 * channel 1, channel 0, channel 1). runDetector4 does one sample end to end. runDetectorSpan first
 * calls detectorTargets, which advances the RMS follower and computes every sample's level and
 * static target, and then runs the sample-by-sample ballistics of DetectorSteps.h.
 * loadDetectorPair, broadcastBallistics and storeDetectorPair convert the scalar per-channel state
 * and coefficients to and from the lane form.
 */
#include "engine/DetectorVector.h"

#include "engine/DetectorWide.h"
#include "engine/DetectorSteps.h"
#include "engine/VectorPath.h"

#include "engine/FastMath.h"
#include "engine/StateFlush.h"

namespace solk
{

namespace
{

using namespace detector_steps;

__m128 detectedLevel(__m128 r, const DetectorPreset& flags, const BallisticsCoefficients4& k,
                     DetectorState4& st)
{
    if (flags.rms == 0)
        return r;
    st.meanSquare = flushed(follow(st.meanSquare, _mm_mul_ps(r, r), k.rms));
    return _mm_sqrt_ps(_mm_mul_ps(_mm_set1_ps(2.0f), st.meanSquare));
}

// The gain computer is scalar: only lanes 0 and 1 are evaluated, and the result repeats them in
// lanes 2 and 3.
__m128 staticTarget(__m128 levelDb, const GainCurveSet& curves, int32_t mode, float blend)
{
    const float level0 = _mm_cvtss_f32(levelDb);
    const float level1 = _mm_cvtss_f32(_mm_shuffle_ps(levelDb, levelDb, _MM_SHUFFLE(1, 1, 1, 1)));
    const float g0 = curveGainReductionDb(curves, mode, level0, blend);
    const float g1 = curveGainReductionDb(curves, mode, level1, blend);
    return _mm_setr_ps(g0, g1, g0, g1);
}

// Detected levels in dB of both channels, four samples to a vector. Lanes of r past count must hold finite
// values.
void levelsDb(DetectorState4& st, const float (&r)[2][kDetectorSpan], int32_t count,
              const DetectorPreset& flags, const BallisticsCoefficients4& k,
              float (&levelDb)[2][kDetectorSpan])
{
    alignas(16) float rms[2][kDetectorSpan];
    // With RMS off, the raw rectified samples are the levels. With RMS on, they are replaced by
    // the square-root outputs of the running mean square, which must be computed in sample order.
    const float(&level)[2][kDetectorSpan] = flags.rms != 0 ? rms : r;
    // With RMS on, lanes past count are zeroed, so the four-wide loop below, which reads up to
    // count rounded up to 4, sees finite values that the floor then lifts.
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
    const DetectorKernels* wide = wideDetectorKernels();
    // The wide kernels only handle whole spans; shorter spans take the SSE loop.
    if (count == kDetectorSpan && wide != nullptr)
    {
        wide->levelsDbSpan(level, levelDb);
        return;
    }
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < count; i += 4)
        {
            // _mm_load_ps needs each row aligned to 16 bytes, as rms is. Reads and writes run to
            // count rounded up to a multiple of 4.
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
    // This is aggregate initialisation, so the order must follow the member order of
    // BallisticsCoefficients4, not that of BallisticsCoefficients.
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
    // The two pointer-to-member tables are paired by index and must list the same fields in the
    // same order. Lanes 2 and 3 are dropped.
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
    // _mm_max_ps returns its second operand when the first is NaN, so a NaN level floors to
    // kLevelFloor, as larger does in runDetector.
    const __m128 level = _mm_max_ps(detectedLevel(r, flags, k, st), _mm_set1_ps(kLevelFloor));
    const __m128 levelDb = _mm_mul_ps(fastLog2x4(level), _mm_set1_ps(kDbPerOctave));
    const __m128 target = staticTarget(levelDb, curves, mode, blend);
    return followTarget(target, hold, flags.averaging != 0, k, st);
}

void detectorTargets(DetectorState4& st, const float (&r)[2][kDetectorSpan], int32_t count,
                     const DetectorPreset& flags, const BallisticsCoefficients4& k,
                     const GainCurveSet& curves, int32_t mode, float blend, float (&target)[2][kDetectorSpan])
{
    alignas(16) float levelDb[2][kDetectorSpan];
    levelsDb(st, r, count, flags, k, levelDb);
    // Short spans take the scalar curve for each channel, which is passed count.
    const DetectorKernels* wide = count == kDetectorSpan ? wideDetectorKernels() : nullptr;
    for (int32_t c = 0; c < 2; ++c)
        if (wide != nullptr)
            wide->curveSpan(curves, mode, levelDb[c], target[c], blend);
        else
            curveGainReductionsDb(curves, mode, levelDb[c], target[c], count, blend);
}

void runDetectorSpan(DetectorState4& st, const float (&r)[2][kDetectorSpan], int32_t count,
                     const DetectorPreset& flags, const BallisticsCoefficients4& k, bool hold,
                     const GainCurveSet& curves, int32_t mode, float blend, float (&gr)[2][kDetectorSpan])
{
    // The state is copied to a local for the span and written back at the end, so the ballistics
    // loop works on a value the compiler can keep in registers. The RMS follower advances through
    // the whole span first, which holds because the ballistics never read meanSquare.
    DetectorState4 local = st;
    alignas(16) float target[2][kDetectorSpan];
    detectorTargets(local, r, count, flags, k, curves, mode, blend, target);
    withFollowChoice(hold, flags.averaging != 0,
                     [&](auto withHold, auto withAveraging)
                     {
                         const FollowStep<withHold(), withAveraging()> follow{local, k, target, gr};
                         // gr entries from count onward are left unwritten.
                         for (int32_t i = 0; i < count; ++i)
                             follow(i);
                     });
    st = local;
}

} // namespace solk
