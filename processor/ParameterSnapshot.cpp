/*
 * Turns the raw parameter values into a typed snapshot, then into engine settings. decodeSnapshot
 * rounds each choice to a clamped index, looks up the filter frequency and oversampling factor,
 * and reads a switch as on from 0.5. makeDspParams clamps every value again and maps the controls
 * to gains, drive and times, so a snapshot built elsewhere still gives bounded settings.
 */
#include "processor/ParameterSnapshot.h"

#include <algorithm>
#include <cmath>

namespace marqen
{

namespace
{
constexpr float kScHpfFrequencies[] = {0.0f, 30.0f, 60.0f, 120.0f, 200.0f, 250.0f};
constexpr int kOversamplingFactors[] = {1, 2, 4};

bool isOn(float raw)
{
    return raw >= 0.5f;
}

// NaN takes the lower bound, so no later formula sees it.
float clampOrLow(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return std::min(value, high);
}
} // namespace

int choiceIndex(float raw, int count)
{
    // For example, 2.5 gives 2, -3 or NaN gives 0, and 9 with count 5 gives 4.
    const double rounded = std::nearbyint(static_cast<double>(raw));
    if (!(rounded >= 0.0))
        return 0;
    if (rounded > static_cast<double>(count - 1))
        return count - 1;
    return static_cast<int>(rounded);
}

ParameterSnapshot decodeSnapshot(const RawParameterValues& raw)
{
    ParameterSnapshot s;
    s.input = raw.input;
    s.ratio = choiceIndex(raw.ratio, 5);
    s.punch = raw.punch;
    s.release = raw.release;
    s.output = raw.output;
    // Percent becomes a 0..1 fraction, so 100 gives 1.0.
    s.mix = raw.mix / 100.0f;
    s.colour = choiceIndex(raw.colour, 3);
    s.autoGain = isOn(raw.autogain);
    s.scHpfHz = kScHpfFrequencies[choiceIndex(raw.schpf, 6)];
    s.externalSidechain = choiceIndex(raw.scsource, 2) == 1;
    s.stereoMode = choiceIndex(raw.stmode, 3);
    s.oversampling = kOversamplingFactors[choiceIndex(raw.os, 3)];
    s.bypass = isOn(raw.bypass);
    s.delta = isOn(raw.delta);
    // Delta turns SC Listen off.
    s.scListen = isOn(raw.sclisten) && !s.delta;
    return s;
}

solk::DspParams makeDspParams(const ParameterSnapshot& s)
{
    solk::DspParams p;
    const float input = clampOrLow(s.input, 0.0f, 10.0f);
    // Input 5 gives 5 dB gain and 0 dB drive; input 10 gives 20 dB gain and 12 dB drive; input 0
    // gives -10 dB and -7.5 dB.
    p.inputGainDb = input * 3.0f - 10.0f;
    p.colourDriveDb = input <= 7.0f ? (input - 5.0f) * 1.5f : (input - 7.0f) * 3.0f + 3.0f;
    p.outputGainDb = clampOrLow(s.output, -12.0f, 12.0f);
    // Punch 0 gives 0.2 ms and 100 gives 40 ms. Release 0 gives 1200 ms and 100 gives 40 ms.
    p.attackMs = std::pow(200.0f, clampOrLow(s.punch, 0.0f, 100.0f) / 100.0f) * 0.2f;
    p.releaseMs = std::pow(0.033333335f, clampOrLow(s.release, 0.0f, 100.0f) / 100.0f) * 1200.0f;
    p.ratioMode = std::clamp(s.ratio, 0, 4);
    p.mix = clampOrLow(s.mix, 0.0f, 1.0f);
    p.colour = std::clamp(s.colour, 0, 2);
    p.oversampling = s.oversampling;
    p.scHpfHz = s.scHpfHz;
    p.externalSidechain = s.externalSidechain ? 1 : 0;
    p.scListen = (s.scListen && !s.delta) ? 1 : 0;
    p.delta = s.delta ? 1 : 0;
    p.stereoMode = std::clamp(s.stereoMode, 0, 2);
    p.autoGain = s.autoGain ? 1 : 0;
    return p;
}

} // namespace marqen
