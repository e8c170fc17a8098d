/*
 * Carries the detector across a ratio-mode change without a jump in what is heard: the idle slot
 * is seeded from the heard gain reduction, corrected for the make-up change, and becomes active
 * while slotFade restarts from 0. While slotFade is below 1, both slots' coefficients are kept
 * current.
 */
#include "engine/RatioSlotSwitch.h"

#include <algorithm>
#include <cmath>

namespace solk
{

void updateBallistics(RatioSlot (&slots)[2], int32_t activeSlot, float slotFade, float logAttackNow,
                      float logReleaseNow, double internalRate)
{
    const float attackMs = std::exp(logAttackNow);
    const float releaseMs = std::exp(logReleaseNow);
    const bool fading = slotFade < 1.0f;
    for (int32_t s = 0; s < 2; ++s)
        if (activeSlot == s || fading)
            slots[s].ballistics = computeBallistics(slots[s].preset, attackMs, releaseMs, internalRate);
}

float heardGainReduction(const DetectorState& active, const DetectorState& other, float slotFade)
{
    if (slotFade < 1.0f)
        return other.output + (active.output - other.output) * slotFade;
    return active.output;
}

DetectorState seedSlotState(const DetectorState& leaving, float heardGrDb, float makeupChangeDb)
{
    // d ramps from 0 at no reduction to 1 at 3 dB, and (2 - d) times d weights the make-up shift:
    // 1.5 dB of reduction gives d = 0.5 and a weight of 0.75.
    const float d = std::min(std::max(heardGrDb, 0.0f) * (1.0f / 3.0f), 1.0f);
    const float w = heardGrDb + (2.0f - d) * d * makeupChangeDb;
    const float seeded = std::max(w, 0.0f);

    DetectorState s = leaving;
    s.envelope = s.average = s.fastAverage = s.slowAverage = s.output = seeded;
    // The slow envelope keeps its offset from the leaving slot's output, shifted by the same
    // change.
    s.slowEnvelope = std::max(w - leaving.output + leaving.slowEnvelope, 0.0f);
    return s;
}

void switchRatioMode(int32_t newMode, RatioSlot (&slots)[2], DetectorState (&slotEnvelopes)[2][2],
                     int32_t& activeSlot, float& slotFade, float& makeupFromDb, float& makeupToDb,
                     const ModeMakeupTable& modeMakeupDb)
{
    const int32_t a = activeSlot;
    const int32_t b = 1 - a;
    const float newMakeup = modeMakeupFor(modeMakeupDb, newMode);
    // The make-up heard mid-fade becomes the start of the new fade, so a switch during a crossfade
    // starts from what is heard.
    const float heardMakeup = makeupFromDb + (makeupToDb - makeupFromDb) * slotFade;

    for (int32_t c = 0; c < 2; ++c)
    {
        const float heard = heardGainReduction(slotEnvelopes[a][c], slotEnvelopes[b][c], slotFade);
        slotEnvelopes[b][c] = seedSlotState(slotEnvelopes[a][c], heard, newMakeup - heardMakeup);
    }

    slots[b].mode = newMode;
    slots[b].preset = detectorPreset(newMode);
    activeSlot = b;
    makeupFromDb = heardMakeup;
    makeupToDb = newMakeup;
    slotFade = 0.0f;
}

} // namespace solk
