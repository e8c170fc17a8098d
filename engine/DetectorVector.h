#pragma once

#include "engine/Detector.h"

#include <emmintrin.h>

namespace solk
{

// The detector on four lanes at once, used with the lanes (channel 0, channel 1, channel 0, channel 1) of one
// ratio slot. Every lane gives bit for bit what runDetector gives for the same state and input.
struct DetectorState4
{
    __m128 meanSquare;
    __m128 envelope;
    __m128 slowEnvelope;
    __m128 average;
    __m128 fastAverage;
    __m128 slowAverage;
    __m128 activity;
    __m128 output;
};

// A slot's coefficients broadcast to all four lanes.
struct BallisticsCoefficients4
{
    __m128 attack;
    __m128 rms;
    __m128 release;
    __m128 slowRelease;
    __m128 slowAttack;
    __m128 holdRatio;
    __m128 avgInput;
    __m128 avgAttack;
    __m128 avgAttack4;
    __m128 avgRelease;
    __m128 avgReleaseRate;
    __m128 activity;
    __m128 avgBlend;
};

BallisticsCoefficients4 broadcastBallistics(const BallisticsCoefficients& k);

// Lanes (channel0, channel1, channel0, channel1).
DetectorState4 loadDetectorPair(const DetectorState& channel0, const DetectorState& channel1);
void storeDetectorPair(const DetectorState4& st, DetectorState& channel0, DetectorState& channel1);

// The gain computer runs for lanes 0 and 1 only; lanes 2 and 3 reuse their results. `hold` is holdRatio > 0.
__m128 runDetector4(DetectorState4& st, __m128 r, const DetectorPreset& flags,
                    const BallisticsCoefficients4& k, bool hold, const GainCurveSet& curves, int32_t mode,
                    float blend);

// One slot's detector over a span of up to kDetectorSpan samples of both channels, the same as runDetector4
// sample after sample. The levels and the gain computer, which have no memory, run across time first; the
// ballistics then follow sample by sample. r holds the rectified detector samples, gr receives the gain
// reduction of each channel.
constexpr int32_t kDetectorSpan = 16;

// The first half of runDetectorSpan: the detected levels (with the RMS follower's state) and the static gain
// reduction of each sample, which the ballistics then follow.
void detectorTargets(DetectorState4& st, const float (&r)[2][kDetectorSpan], int32_t count,
                     const DetectorPreset& flags, const BallisticsCoefficients4& k,
                     const GainCurveSet& curves, int32_t mode, float blend,
                     float (&target)[2][kDetectorSpan]);
void runDetectorSpan(DetectorState4& st, const float (&r)[2][kDetectorSpan], int32_t count,
                     const DetectorPreset& flags, const BallisticsCoefficients4& k, bool hold,
                     const GainCurveSet& curves, int32_t mode, float blend, float (&gr)[2][kDetectorSpan]);

} // namespace solk
