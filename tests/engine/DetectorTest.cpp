/*
 * Unit tests for the scalar detector runDetector and the four-lane runDetector4, driven through
 * RatioSlots that slotFor builds from detectorPreset and computeBallistics at 48 kHz. They check
 * attack and release timing, peak versus RMS level reading, the hold floor under the gain
 * reduction, the averaging states of mode 3, flushing to exact zero in silence, and that every
 * vector lane matches the scalar result bit for bit.
 */
#include "engine/Detector.h"
#include "engine/DetectorVector.h"
#include "engine/StateFlush.h"
#include "tests/engine/BuiltGainCurves.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace solk
{

namespace
{

constexpr double kRate = 48000.0;
// At 48 kHz one millisecond is 48 samples; timing results in samples are compared with
// milliseconds times this.
constexpr float kSamplesPerMs = 48.0f;

// Builds a slot from a mode's preset and the ballistics computed for the given attack, release and
// rate.
RatioSlot slotFor(int32_t mode, float attackMs, float releaseMs, double rate = kRate)
{
    RatioSlot slot;
    slot.mode = mode;
    slot.preset = detectorPreset(mode);
    slot.ballistics = computeBallistics(slot.preset, attackMs, releaseMs, rate);
    return slot;
}

// Runs one detector step against the built gain curves. blend defaults to 0, the same weight the
// averaging test uses when it turns averaging off.
float detect(float r, const RatioSlot& slot, DetectorState& st, float blend = 0.0f)
{
    return runDetector(r, slot, st, builtGainCurves().curves, blend);
}

// Samples until `reached` holds, running the detector on a constant input.
template <typename Reached>
int samplesUntil(float r, const RatioSlot& slot, DetectorState& st, Reached&& reached)
{
    // Gives up after ten seconds at 48 kHz and returns −1. Otherwise it returns the number of
    // steps taken, counting the step that met the condition.
    for (int n = 1; n < 10 * 48000; ++n)
    {
        detect(r, slot, st);
        if (reached(st))
            return n;
    }
    return -1;
}

// Output is last. The flush test relies on this when it checks only the first seven fields.
std::array<float, 8> fieldsOf(const DetectorState& st)
{
    return {st.meanSquare,  st.envelope,    st.slowEnvelope, st.average,
            st.fastAverage, st.slowAverage, st.activity,     st.output};
}

} // namespace

// A step to a steady 0 dB rises with the preset's attack time; the fall to silence drops linearly at
// 8.685889 dB per release time constant, then exponentially within 8.69 dB of the target.
TEST(DetectorBallistics, AttackAndReleaseOfEachPreset)
{
    struct Case
    {
        int32_t mode;
        float attackMs, effectiveAttackMs, effectiveReleaseMs;
    };
    // Mode 0 scales a 0.5 ms attack by 0.4 + 0.6 × ln10/ln20 ≈ 0.861, giving about 0.43 ms or 20.7
    // samples. Mode 4 scales both times by 0.7: 7 ms and 70 ms.
    const Case cases[] = {
        {0, 0.5f, 0.5f * (0.4f + 0.6f * std::log(10.0f) / std::log(20.0f)),
         100.0f}, // short attacks shortened
        {1, 10.0f, 10.0f, 100.0f},
        {2, 10.0f, 10.0f, 100.0f},
        {3, 10.0f, 10.0f, 100.0f},
        {4, 10.0f, 7.0f, 70.0f}, // SLAM runs at 0.7 times both
    };
    for (const Case& e : cases)
    {
        SCOPED_TRACE(e.mode);
        const RatioSlot slot = slotFor(e.mode, e.attackMs, 100.0f);
        const float full = curveGainReductionDb(builtGainCurves().curves, e.mode, 0.0f, 0.0f);
        // Full reduction must exceed the linear span by over 1 dB, so the release shows both its
        // linear and exponential phases.
        ASSERT_GT(full, kLinearReleaseDb + 1.0f);

        // An RMS detector starts from an already settled level, so only the envelope moves.
        DetectorState st;
        const bool rms = slot.preset.rms != 0;
        // 0.5 is the settled mean square of a sine with peak 1, and √0.5 is the input that holds
        // it there.
        st.meanSquare = rms ? 0.5f : 0.0f;
        const float steady = rms ? std::sqrt(0.5f) : 1.0f;
        // The attack time is the step count to reach 1 − 1/e ≈ 63.2% of the full reduction.
        const int attack = samplesUntil(steady, slot, st,
                                        [&](const DetectorState& s)
                                        { return s.envelope >= full * (1.0f - std::exp(-1.0f)); });
        EXPECT_NEAR(attack, e.effectiveAttackMs * kSamplesPerMs, 1.0);

        st = DetectorState{};
        st.envelope = full;
        // In the linear phase the envelope falls kLinearReleaseDb times the release coefficient
        // each sample. The sample count is then the span above kLinearReleaseDb divided by that
        // step.
        const float dropPerSample = kLinearReleaseDb * slot.ballistics.release;
        const int linear = samplesUntil(
            0.0f, slot, st, [](const DetectorState& s) { return s.envelope <= kLinearReleaseDb; });
        EXPECT_NEAR(linear, (full - kLinearReleaseDb) / dropPerSample, 2.0);

        // The exponential phase is timed from where the linear phase stopped, down to 1/e of that
        // level.
        const float start = st.envelope;
        const int exponential = samplesUntil(
            0.0f, slot, st, [&](const DetectorState& s) { return s.envelope <= start * std::exp(-1.0f); });
        EXPECT_NEAR(exponential, e.effectiveReleaseMs * kSamplesPerMs, 1.0);
    }
}

TEST(DetectorLevel, PeakFollowsEachSampleAndRmsReadsASineAtItsPeak)
{
    const GainCurveSet& curves = builtGainCurves().curves;
    RatioSlot instant; // coefficients 1: the envelope lands on every rising target
    instant.mode = 1;
    instant.ballistics.holdRatio = 0.0f;
    DetectorState st;
    // Each output must equal the curve's reduction at 20·log10(r) dB. For example, r = 0.1 reads
    // at −20 dB and r = 4 at about +12 dB.
    for (const float r : {0.08f, 0.1f, 0.3f, 0.5f, 1.0f, 4.0f})
        EXPECT_NEAR(detect(r, instant, st), curveGainReductionDb(curves, 1, 20.0f * std::log10(r), 0.0f),
                    1e-3f)
            << r;

    const RatioSlot rms = slotFor(0, 10.0f, 100.0f);
    DetectorState rmsState;
    const float twoPi = 6.2831853f;
    // 200 ms of a rectified 1 kHz sine. √(2 × meanSquare) then recovers its peak of 1.
    for (int i = 0; i < 9600; ++i)
        detect(std::fabs(std::sin(twoPi * 1000.0f * static_cast<float>(i) / 48000.0f)), rms, rmsState);
    EXPECT_NEAR(std::sqrt(2.0f * rmsState.meanSquare), 1.0f, 0.02f);

    DetectorState peakState;
    detect(0.7f, slotFor(1, 10.0f, 100.0f), peakState);
    // A peak preset never updates meanSquare.
    EXPECT_EQ(peakState.meanSquare, 0.0f);
}

TEST(DetectorHold, OutputKeepsAFloorUnderTheGainReduction)
{
    // Mode 2 with a hold ratio of 0.5, starting from 10 dB in the envelope, the slow envelope and
    // the output.
    RatioSlot slot = slotFor(2, 1.0f, 40.0f);
    slot.ballistics.holdRatio = 0.5f;
    DetectorState st;
    st.envelope = st.slowEnvelope = st.output = 10.0f;
    for (int i = 0; i < 400 * 48; ++i)
    {
        const float out = detect(0.0f, slot, st);
        // Throughout 400 ms of silence the output is the larger of the envelope and half the slow
        // envelope.
        ASSERT_EQ(out, std::max(0.5f * st.slowEnvelope, st.envelope)) << i;
        // At 60 ms the fast envelope has fallen below 3 dB, but the floor keeps the output above
        // 3.9 dB.
        if (i == 60 * 48)
        {
            EXPECT_LT(st.envelope, 3.0f);
            EXPECT_GT(out, 3.9f);
        }
    }
    EXPECT_LT(st.envelope, 1e-2f);
    EXPECT_GT(st.slowEnvelope, 1.5f);
    EXPECT_EQ(st.output, 0.5f * st.slowEnvelope);

    // With no hold the output is the envelope, and the slow envelope is not updated.
    slot.ballistics.holdRatio = 0.0f;
    const float slowBefore = st.slowEnvelope;
    EXPECT_EQ(detect(1.0f, slot, st), st.envelope);
    EXPECT_EQ(st.slowEnvelope, slowBefore);
}

// Mode 1 leaves all four averaging fields exactly as seeded, even after 1000 steps.
TEST(DetectorAveraging, OnlyTheAveragingPresetMovesTheAverages)
{
    DetectorState st;
    st.average = 1.0f;
    st.fastAverage = 2.0f;
    st.slowAverage = 3.0f;
    st.activity = 0.4f;
    const RatioSlot plain = slotFor(1, 10.0f, 100.0f);
    for (int i = 0; i < 1000; ++i)
        detect(0.5f, plain, st);
    EXPECT_EQ(st.average, 1.0f);
    EXPECT_EQ(st.fastAverage, 2.0f);
    EXPECT_EQ(st.slowAverage, 3.0f);
    EXPECT_EQ(st.activity, 0.4f);
}

TEST(DetectorAveraging, AveragesSettleOnTheTargetAndBlendIntoTheOutput)
{
    // Equal 40 ms attack and release give an averaging blend weight of 1.
    const RatioSlot slot = slotFor(3, 40.0f, 40.0f); // avgBlend 1
    ASSERT_EQ(slot.ballistics.avgBlend, 1.0f);
    const float full = curveGainReductionDb(builtGainCurves().curves, 3, 0.0f, 0.0f);
    DetectorState st;
    // 15 seconds at 0 dB, long enough for the slowest average to settle.
    for (int i = 0; i < 15 * 48000; ++i)
        detect(1.0f, slot, st);
    // Single-precision one-poles stop a little short once a step falls below half an ulp.
    EXPECT_NEAR(st.average, full, 0.01f);
    EXPECT_NEAR(st.fastAverage, full, 0.01f);
    EXPECT_NEAR(st.slowAverage, full, 0.01f);
    EXPECT_NEAR(st.activity, 1.0f, 0.01f);
    EXPECT_NEAR(st.output, full, 0.01f);

    // Without blend weight the output is the plain envelope with its floor, as without averaging.
    const RatioSlot unblended = slotFor(3, 2.8f, 220.0f);
    ASSERT_EQ(unblended.ballistics.avgBlend, 0.0f);
    RatioSlot reference = unblended;
    reference.preset.averaging = 0;
    DetectorState a, b;
    for (int i = 0; i < 4800; ++i)
    {
        const float r = i < 2400 ? 0.8f : 0.01f;
        ASSERT_EQ(detect(r, unblended, a), detect(r, reference, b)) << i;
    }
}

TEST(DetectorAveraging, ActivitySlowsTheFallOfTheSlowAverage)
{
    const RatioSlot slot = slotFor(3, 40.0f, 40.0f);
    struct Case
    {
        float activity, slowdown;
    };
    // The expected slowdowns fit 1 + 4 × activity: with activity 0, 0.5 and 1 the slow average
    // falls 1, 3 and 5 times slower than 0.75 × avgReleaseRate.
    for (const Case e : {Case{0.0f, 1.0f}, Case{0.5f, 3.0f}, Case{1.0f, 5.0f}})
    {
        DetectorState st;
        st.slowAverage = 0.75f;
        st.activity = e.activity;
        detect(0.0f, slot, st);
        const float fall = 0.75f - st.slowAverage;
        EXPECT_NEAR(fall * e.slowdown, 0.75f * slot.ballistics.avgReleaseRate, 1e-2f * fall) << e.activity;
    }
}

TEST(DetectorFlush, SilenceLeavesExactZerosAndNoDenormals)
{
    // A low rate keeps the slowest states (6 s time constants) quick to run down.
    constexpr int rate = 4000;
    // Modes 0 and 3 exercise RMS and averaging, and mode 4 the scaled ballistics, in silence.
    for (const int32_t mode : {0, 3, 4})
    {
        const RatioSlot slot = slotFor(mode, 40.0f, 1200.0f, rate);
        DetectorState st;
        // One second at 0 dB, then 200 seconds of silence.
        for (int i = 0; i < rate; ++i)
            detect(1.0f, slot, st);
        for (int i = 0; i < 200 * rate; ++i)
        {
            detect(0.0f, slot, st);
            const std::array<float, 8> fields = fieldsOf(st);
            // Every recursive state (all but the last, output) is exactly 0 or above the flush level.
            for (int f = 0; f < 7; ++f)
                ASSERT_TRUE(fields[f] == 0.0f || fields[f] >= kDetectorFlushLevel)
                    << mode << " " << i << " " << f;
        }
        // After the silence all eight fields, output included, must be exact zeros. A
        // value-initialised array is all zeros.
        EXPECT_EQ(fieldsOf(st), (std::array<float, 8>{})) << mode;
    }
}

TEST(DetectorVector, EveryLaneMatchesTheScalarDetectorBitForBit)
{
    const GainCurveSet& curves = builtGainCurves().curves;
    // Every mode, with and without hold, so both branches of the vector code run against the
    // scalar code.
    for (int32_t mode = 0; mode < kRatioModeCount; ++mode)
        for (const bool hold : {true, false})
        {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " hold " << hold);
            RatioSlot slot = slotFor(mode, 22.0f, 60.0f);
            if (!hold)
                slot.ballistics.holdRatio = 0.0f;
            // The vector detector takes the same coefficients copied to all four lanes, and one
            // state packed from a left and a right DetectorState.
            const BallisticsCoefficients4 k = broadcastBallistics(slot.ballistics);
            DetectorState left, right, vectorLeft, vectorRight;
            DetectorState4 st = loadDetectorPair(left, right);
            for (int i = 0; i < 20000; ++i)
            {
                // Bursts and gaps on two unrelated channels, so every branch runs.
                const float gate = (i / 3000) % 2 == 0 ? 1.0f : 0.001f;
                const float l = gate * std::fabs(std::sin(0.013f * static_cast<float>(i)));
                const float r = gate * 0.5f * std::fabs(std::cos(0.0021f * static_cast<float>(i)));
                const float expectedL = runDetector(l, slot, left, curves, 0.3f);
                const float expectedR = runDetector(r, slot, right, curves, 0.3f);
                alignas(16) float out[4];
                // Lanes carry l, r, l, r with blend 0.3. Lanes 2 and 3 must repeat lanes 0 and 1
                // exactly.
                _mm_store_ps(
                    out, runDetector4(st, _mm_setr_ps(l, r, l, r), slot.preset, k, hold, curves, mode, 0.3f));
                ASSERT_EQ(out[0], expectedL) << i;
                ASSERT_EQ(out[1], expectedR) << i;
                ASSERT_EQ(out[2], expectedL) << i;
                ASSERT_EQ(out[3], expectedR) << i;
            }
            // Unpacking the vector state must give the same eight fields as the scalar states, not
            // just the same outputs.
            storeDetectorPair(st, vectorLeft, vectorRight);
            EXPECT_EQ(fieldsOf(vectorLeft), fieldsOf(left));
            EXPECT_EQ(fieldsOf(vectorRight), fieldsOf(right));
        }
}

} // namespace solk
