/*
 * Forces each field of a requested DspParams into the range the engine accepts, starting from a
 * copy, so any field not listed here passes through unchanged.
 */
#include "engine/ParameterLimits.h"

#include "engine/OversamplingLatency.h"

#include <algorithm>
#include <cmath>

namespace solk
{

namespace
{

float limited(float value, float fallback, float lowest, float highest)
{
    // NaN and infinities take the fallback before the clamp, since std::clamp returns a NaN
    // unchanged.
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, lowest, highest);
}

int32_t limitedIndex(int32_t value, int32_t fallback, int32_t highest)
{
    // An out-of-range index falls back to the default, not to the nearest valid one: a ratioMode
    // of 7 becomes the default, not 4.
    return (value < 0 || value > highest) ? fallback : value;
}

uint8_t limitedSwitch(uint8_t value)
{
    return value != 0 ? 1 : 0;
}

} // namespace

DspParams withinLimits(const DspParams& requested)
{
    const DspParams defaults;
    DspParams p = requested;
    p.inputGainDb = limited(p.inputGainDb, defaults.inputGainDb, -30.0f, 30.0f);
    p.colourDriveDb = limited(p.colourDriveDb, defaults.colourDriveDb, -24.0f, 24.0f);
    p.outputGainDb = limited(p.outputGainDb, defaults.outputGainDb, -30.0f, 30.0f);
    p.attackMs = limited(p.attackMs, defaults.attackMs, 0.2f, 40.0f);
    p.releaseMs = limited(p.releaseMs, defaults.releaseMs, 40.0f, 1200.0f);
    p.ratioMode = limitedIndex(p.ratioMode, defaults.ratioMode, 4);
    p.mix = limited(p.mix, defaults.mix, 0.0f, 1.0f);
    p.colour = limitedIndex(p.colour, defaults.colour, 2);
    p.oversampling = usedOversamplingFactor(p.oversampling);
    // The side-chain high-pass falls back to 0 Hz, not to its default, when its value is not
    // finite.
    p.scHpfHz = limited(p.scHpfHz, 0.0f, 0.0f, 1000.0f);
    p.externalSidechain = limitedSwitch(p.externalSidechain);
    p.scListen = limitedSwitch(p.scListen);
    p.delta = limitedSwitch(p.delta);
    p.stereoMode = limitedIndex(p.stereoMode, 0, 2);
    p.autoGain = limitedSwitch(p.autoGain);
    return p;
}

} // namespace solk
