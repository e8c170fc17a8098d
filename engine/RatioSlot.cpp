/*
 * Turns a ratio mode into its detector preset, and a preset plus attack, release and internal rate
 * into the per-sample coefficients the detector runs on. computeBallistics scales the times by the
 * preset, optionally shortens the attack, then either fills the averaging coefficients or sets
 * them to pass-through values.
 */
#include "engine/RatioSlot.h"

#include "engine/Clamp01.h"
#include "engine/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace solk
{

namespace
{

// Attacks of 0.05 ms and below shrink to 40 %, attacks of 1 ms and above stay as they are.
float shortenedAttack(float attackMs)
{
    // k runs on a log scale from 0 at 0.05 ms to 1 at 1 ms, since 1 / 0.05 = 20, so the factor
    // goes from 0.4 to 1; 0.2 ms gives k of about 0.46, a factor of about 0.68 and about 0.14 ms.
    const float k = clamp01(std::log(attackMs / 0.05f) / std::log(20.0f));
    return attackMs * (0.4f + 0.6f * k);
}

void setAveraging(BallisticsCoefficients& b, float attackMs, float releaseMs, double rate)
{
    // The averaging time constant is a quarter of the attack, held between 2 and 10 ms.
    const float v = std::min(std::max(attackMs * 0.25f, 2.0f), 10.0f);
    b.avgInput = onePoleCoefficient(2.0f, rate);
    b.avgAttack = onePoleCoefficient(v, rate);
    b.avgAttack4 = onePoleCoefficient(4.0f * v, rate);
    b.avgRelease = onePoleCoefficient(25.0f, rate);
    // A linear fall per sample, not a one-pole.
    b.avgReleaseRate =
        static_cast<float>(1000.0 / (static_cast<double>(std::max(5.7f * releaseMs, 400.0f)) * rate));
    b.activity = onePoleCoefficient(3000.0f, rate);
    // The blend reaches 1 only for attacks of 40 ms and up together with releases of 50 ms and
    // down; it is 0 for attacks of 10 ms or below or releases of 300 ms or above.
    b.avgBlend = clamp01(std::log(attackMs / 10.0f) / std::log(4.0f)) *
                 clamp01(std::log(300.0f / releaseMs) / std::log(6.0f));
}

void setWithoutAveraging(BallisticsCoefficients& b)
{
    b.avgInput = b.avgAttack = b.avgAttack4 = b.avgRelease = 1.0f;
    b.avgReleaseRate = b.activity = b.avgBlend = 0.0f;
}

} // namespace

DetectorPreset detectorPreset(int32_t mode)
{
    DetectorPreset p;
    switch (mode)
    {
    case 0:
        p.rms = 1;
        p.scaledAttack = 1;
        p.holdRatio = 0.5f;
        break;
    case 1:
        p.scaledAttack = 1;
        break;
    case 2:
        p.holdRatio = 0.35f;
        break;
    case 3:
        p.averaging = 1;
        p.holdRatio = 0.35f;
        break;
    case 4:
        p.holdRatio = 0.55f;
        p.attackScale = 0.7f;
        p.releaseScale = 0.7f;
        break;
    default:
        break;
    }
    return p;
}

BallisticsCoefficients computeBallistics(const DetectorPreset& preset, float attackMs, float releaseMs,
                                         double rate)
{
    BallisticsCoefficients b;
    float a = attackMs * preset.attackScale;
    if (preset.scaledAttack != 0)
        a = shortenedAttack(a);
    b.attack = onePoleCoefficient(a, rate);
    b.rms = onePoleCoefficient(5.0f, rate);

    const float r = releaseMs * preset.releaseScale;
    b.release = onePoleCoefficient(r, rate);
    b.slowRelease = onePoleCoefficient(std::min(std::max(5.0f * r, 250.0f), 15000.0f), rate);
    b.slowAttack = onePoleCoefficient(200.0f, rate);
    b.holdRatio = preset.holdRatio;

    if (preset.averaging != 0)
        setAveraging(b, attackMs, releaseMs, rate);
    else
        setWithoutAveraging(b);
    return b;
}

} // namespace solk
