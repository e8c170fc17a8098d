/*
 * Turns one rectified detector sample of one channel into a ratio slot's gain reduction in dB,
 * keeping all memory in the caller's DetectorState. runDetector chains these steps: the level
 * (peak or RMS), its dB value and the static curve, then the attack/release envelope, then the
 * hold floor and the averaging when the slot asks for them. Every stored recursion passes through
 * flushToZero.
 */
#include "engine/Detector.h"

#include "engine/FastMath.h"
#include "engine/StateFlush.h"

#include <cmath>

namespace solk
{

namespace
{

// These pick like SSE max/min (a NaN first operand yields the second), matching the four-wide detector.
float larger(float a, float b)
{
    return a > b ? a : b;
}

float smaller(float a, float b)
{
    return a < b ? a : b;
}

float flushed(float v)
{
    return flushToZero(v, kDetectorFlushLevel);
}

float detectedLevel(float r, const RatioSlot& slot, DetectorState& st)
{
    if (slot.preset.rms == 0)
        return r;
    st.meanSquare = flushed(st.meanSquare + (r * r - st.meanSquare) * slot.ballistics.rms);
    // Twice the mean square, so a sine of peak A reads A.
    return std::sqrt(2.0f * st.meanSquare);
}

// A rise in the target is followed exponentially by k.attack. A fall steps down by at most
// kLinearReleaseDb times k.release. For example, with release 0.1 an envelope of 10 over a target
// of 2 drops by 0.8, while a gap of 30 drops by the capped amount on every sample.
void followEnvelope(float target, const BallisticsCoefficients& k, DetectorState& st)
{
    if (target > st.envelope)
        st.envelope = st.envelope + (target - st.envelope) * k.attack;
    else
        st.envelope = st.envelope - smaller(st.envelope - target, kLinearReleaseDb) * k.release;
    st.envelope = flushed(st.envelope);
}

// The result is max(slowEnvelope × holdRatio, envelope), taken after slowEnvelope moves. With
// slowEnvelope 10 and holdRatio 0.5, an envelope of 3 is held at 5.
float holdFloor(const BallisticsCoefficients& k, DetectorState& st)
{
    const float coefficient = st.envelope > st.slowEnvelope ? k.slowAttack : k.slowRelease;
    st.slowEnvelope = flushed(st.slowEnvelope + (st.envelope - st.slowEnvelope) * coefficient);
    return larger(st.slowEnvelope * k.holdRatio, st.envelope);
}

float blendAverages(float target, float out, const BallisticsCoefficients& k, DetectorState& st)
{
    st.average = flushed(st.average + (target - st.average) * k.avgInput);
    const float fastCoefficient = st.average > st.fastAverage ? k.avgAttack : k.avgRelease;
    st.fastAverage = flushed(st.fastAverage + (st.average - st.fastAverage) * fastCoefficient);
    const float slowCoefficient =
        st.average > st.slowAverage ? k.avgAttack4 : k.avgReleaseRate / (1.0f + 4.0f * st.activity);
    st.slowAverage = flushed(st.slowAverage + (st.average - st.slowAverage) * slowCoefficient);
    st.activity = flushed(st.activity + (smaller(st.average * 0.1f, 1.0f) - st.activity) * k.activity);
    return out + ((st.fastAverage + st.slowAverage) * 0.5f - out) * k.avgBlend;
}

} // namespace

float runDetector(float r, const RatioSlot& slot, DetectorState& st, const GainCurveSet& curves, float blend)
{
    const BallisticsCoefficients& k = slot.ballistics;
    // larger returns kLevelFloor for a level of 0 or NaN, so the logarithm never sees either.
    const float levelDb = fastLog2(larger(detectedLevel(r, slot, st), kLevelFloor)) * kDbPerOctave;
    const float target = curveGainReductionDb(curves, slot.mode, levelDb, blend);

    followEnvelope(target, k, st);
    float out = st.envelope;
    if (k.holdRatio > 0.0f)
        out = holdFloor(k, st);
    if (slot.preset.averaging != 0)
        out = blendAverages(target, out, k, st);
    st.output = out;
    return out;
}

} // namespace solk
