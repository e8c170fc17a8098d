#pragma once

#include "engine/Detector.h"
#include "engine/GainCurves.h"
#include "engine/RatioSlot.h"

#include <cstdint>

namespace solk
{

// The engine keeps two ratio slots: the active one and, while a mode change crossfades (slotFade < 1), the
// one being left. slotEnvelopes is indexed [slot][channel].

// Recomputes the active slot's coefficients, and both slots' while they crossfade, from the smoothed attack
// and release (natural logarithms of milliseconds).
void updateBallistics(RatioSlot (&slots)[2], int32_t activeSlot, float slotFade, float logAttackNow,
                      float logReleaseNow, double internalRate);

// The gain reduction heard from one channel at this moment: the active slot's, or the crossfade of both.
float heardGainReduction(const DetectorState& active, const DetectorState& other, float slotFade);

// The state a newly active slot starts from: the leaving slot's state, with its gain reduction shifted by the
// change of make-up (fully from 3 dB of reduction up, fading out quadratically below).
DetectorState seedSlotState(const DetectorState& leaving, float heardGrDb, float makeupChangeDb);

// Seeds the other slot from the one heard now, makes it active for `newMode` and restarts the crossfade at 0.
// The caller then runs updateBallistics.
void switchRatioMode(int32_t newMode, RatioSlot (&slots)[2], DetectorState (&slotEnvelopes)[2][2],
                     int32_t& activeSlot, float& slotFade, float& makeupFromDb, float& makeupToDb,
                     const ModeMakeupTable& modeMakeupDb);

} // namespace solk
