/*
 * Pins the detector preset of each mode and of the fallback. It checks how computeBallistics turns
 * attack and release times into one-pole coefficients for each mode, and that the averaging
 * coefficients are set only for mode 3. It also checks the TimingShape helpers. Expected values
 * are written as times passed through c(), so each case states the effective time rather than a
 * raw coefficient.
 */
#include "engine/RatioSlot.h"
#include "engine/Smoothing.h"
#include "engine/TimingShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace solk
{

namespace
{
constexpr double kRate = 96000.0;

// Uses the same 96 kHz rate that is passed to computeBallistics, so the coefficients match
// exactly.
float c(float ms)
{
    return onePoleCoefficient(ms, kRate);
}
} // namespace

TEST(DetectorPresetTable, EveryModeAndTheFallback)
{
    struct Case
    {
        int32_t mode;
        uint8_t rms, scaledAttack, averaging;
        float holdRatio, attackScale, releaseScale;
    };
    // Mode 3 is the only one with averaging, modes 0 and 1 the only ones with scaledAttack, and
    // mode 4 the only one that scales times; -1 falls back to the same values as mode 5.
    const Case cases[] = {
        {0, 1, 1, 0, 0.5f, 1.0f, 1.0f},  {1, 0, 1, 0, 0.4f, 1.0f, 1.0f},  {2, 0, 0, 0, 0.35f, 1.0f, 1.0f},
        {3, 0, 0, 1, 0.35f, 1.0f, 1.0f}, {4, 0, 0, 0, 0.55f, 0.7f, 0.7f}, {5, 0, 0, 0, 0.4f, 1.0f, 1.0f},
        {-1, 0, 0, 0, 0.4f, 1.0f, 1.0f},
    };
    for (const Case& e : cases)
    {
        const DetectorPreset p = detectorPreset(e.mode);
        EXPECT_EQ(p.rms, e.rms) << e.mode;
        EXPECT_EQ(p.scaledAttack, e.scaledAttack) << e.mode;
        EXPECT_EQ(p.averaging, e.averaging) << e.mode;
        EXPECT_EQ(p.holdRatio, e.holdRatio) << e.mode;
        EXPECT_EQ(p.attackScale, e.attackScale) << e.mode;
        EXPECT_EQ(p.releaseScale, e.releaseScale) << e.mode;
    }
}

TEST(ComputeBallistics, AttackAndReleaseTimesPerMode)
{
    struct Case
    {
        int32_t mode;
        float attackMs, releaseMs;
        float effectiveAttackMs, effectiveReleaseMs, slowReleaseMs;
    };
    // The expected attack factor runs, in log time, from 0.4 at 0.05 ms to 1 at 1 ms. At 0.2 ms it
    // is 0.4 + 0.6 * ln 4 / ln 20, about 0.678, so about 0.136 ms.
    const float shortened02 = 0.2f * (0.4f + 0.6f * std::log(4.0f) / std::log(20.0f));
    // The slow release is five times the effective release (220 gives 1100), held at 250 ms for 40
    // ms and at 15000 ms for 5000 ms in these cases.
    const Case cases[] = {
        {0, 0.05f, 40.0f, 0.02f, 40.0f, 250.0f}, // shortened to 40 %
        {1, 0.2f, 220.0f, shortened02, 220.0f, 1100.0f},
        {1, 1.0f, 1200.0f, 1.0f, 1200.0f, 6000.0f},    // 1 ms and above unchanged
        {2, 0.2f, 1200.0f, 0.2f, 1200.0f, 6000.0f},    // no shortening
        {4, 10.0f, 1200.0f, 7.0f, 840.0f, 4200.0f},    // SLAM scales both by 0.7
        {2, 40.0f, 5000.0f, 40.0f, 5000.0f, 15000.0f}, // slow release capped
    };
    for (const Case& e : cases)
    {
        const BallisticsCoefficients b =
            computeBallistics(detectorPreset(e.mode), e.attackMs, e.releaseMs, kRate);
        EXPECT_FLOAT_EQ(b.attack, c(e.effectiveAttackMs)) << e.mode << " " << e.attackMs;
        EXPECT_FLOAT_EQ(b.release, c(e.effectiveReleaseMs)) << e.mode << " " << e.releaseMs;
        EXPECT_FLOAT_EQ(b.slowRelease, c(e.slowReleaseMs)) << e.mode << " " << e.releaseMs;
        // The rms and slow-attack coefficients are fixed at 5 ms and 200 ms whatever the mode or
        // times.
        EXPECT_EQ(b.rms, c(5.0f));
        EXPECT_EQ(b.slowAttack, c(200.0f));
        EXPECT_EQ(b.holdRatio, detectorPreset(e.mode).holdRatio);
    }
}

TEST(ComputeBallistics, AveragingCoefficientsOnlyForTenToOne)
{
    struct Case
    {
        float attackMs, releaseMs;
        float v, releaseSpanMs, blend;
    };
    const Case cases[] = {
        {40.0f, 40.0f, 10.0f, 400.0f, 1.0f},   // v at its upper bound, 5.7 * 40 under 400, full blend
        {2.8f, 220.0f, 2.0f, 1254.0f, 0.0f},   // v at its lower bound; attacks under 10 ms do not blend
        {20.0f, 1200.0f, 5.0f, 6840.0f, 0.0f}, // releases of 300 ms and more do not blend
        {20.0f, 122.474487f, 5.0f, 698.104577f, 0.25f}, // half of each weight
    };
    for (const Case& e : cases)
    {
        // Mode 3 is the only mode whose preset has averaging set.
        const BallisticsCoefficients b = computeBallistics(detectorPreset(3), e.attackMs, e.releaseMs, kRate);
        EXPECT_EQ(b.avgInput, c(2.0f));
        EXPECT_FLOAT_EQ(b.avgAttack, c(e.v)) << e.attackMs;
        EXPECT_FLOAT_EQ(b.avgAttack4, c(4.0f * e.v)) << e.attackMs;
        EXPECT_EQ(b.avgRelease, c(25.0f));
        // The release span becomes a per-sample rate: 1254 ms at 96 kHz is 120384 samples, so the
        // rate is 1 / 120384.
        EXPECT_FLOAT_EQ(b.avgReleaseRate, static_cast<float>(1000.0 / (e.releaseSpanMs * kRate)))
            << e.releaseMs;
        EXPECT_EQ(b.activity, c(3000.0f));
        EXPECT_NEAR(b.avgBlend, e.blend, 1e-5f) << e.attackMs << " " << e.releaseMs;
    }
    // Every other mode gets neutral averaging: pass-through coefficients of 1, with rate, activity
    // and blend all 0.
    for (const int32_t mode : {0, 1, 2, 4})
    {
        const BallisticsCoefficients b = computeBallistics(detectorPreset(mode), 40.0f, 40.0f, kRate);
        EXPECT_EQ(b.avgInput, 1.0f);
        EXPECT_EQ(b.avgAttack, 1.0f);
        EXPECT_EQ(b.avgAttack4, 1.0f);
        EXPECT_EQ(b.avgRelease, 1.0f);
        EXPECT_EQ(b.avgReleaseRate, 0.0f);
        EXPECT_EQ(b.activity, 0.0f);
        EXPECT_EQ(b.avgBlend, 0.0f);
    }
}

TEST(TimingShape, ReleaseCharacterAndPunchReleaseBlend)
{
    struct Case
    {
        float attackMs, releaseMs, character, blend;
    };
    const Case cases[] = {
        {0.2f, 40.0f, 1.0f, 0.0f},   {40.0f, 1200.0f, 0.0f, 1.0f},     {40.0f, 40.0f, 1.0f, 0.5f},
        {0.2f, 1200.0f, 0.0f, 0.5f}, {2.0f, 300.0f, 0.0f, 0.5134989f}, {2.0f, 122.474487f, 0.5f, 0.3817983f},
        {0.1f, 30.0f, 1.0f, 0.0f},   {80.0f, 3000.0f, 0.0f, 1.0f}, // beyond the ranges: clamped
    };
    for (const Case& e : cases)
    {
        // Both helpers take natural logs of the times; the last two cases lie outside the ranges
        // and must clamp to the end values.
        const float la = std::log(e.attackMs), lr = std::log(e.releaseMs);
        EXPECT_NEAR(releaseCharacter(lr), e.character, 1e-5f) << e.releaseMs;
        EXPECT_NEAR(punchReleaseBlend(la, lr), e.blend, 1e-5f) << e.attackMs << " " << e.releaseMs;
    }
}

TEST(TimingShape, StereoModeWeights)
{
    struct Case
    {
        int32_t mode;
        float mid, side;
    };
    // Mode 1 weights mid only and mode 2 side only; mode 0 and out-of-range modes weight both.
    for (const Case e : {Case{0, 1, 1}, Case{1, 1, 0}, Case{2, 0, 1}, Case{7, 1, 1}, Case{-1, 1, 1}})
    {
        const MidSideWeights w = stereoModeWeights(e.mode);
        EXPECT_EQ(w.mid, e.mid) << e.mode;
        EXPECT_EQ(w.side, e.side) << e.mode;
    }
}

} // namespace solk
