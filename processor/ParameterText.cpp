/*
 * Formats values through a scaled integer, so rounding happens once, ties to even, and the sign is
 * added by hand. releaseText and releaseMsToPosition are the two directions of one mapping, from
 * 1200 ms at 0 down to 40 ms at 100.
 */
#include "processor/ParameterText.h"

#include <cmath>

namespace marqen
{

namespace
{
constexpr float kOneThirtieth = 0.033333335f;

// Nearest integer, ties to even (the default rounding mode).
juce::int64 roundScaled(float value, int decimals)
{
    return static_cast<juce::int64>(std::nearbyint(static_cast<double>(value) * std::pow(10.0, decimals)));
}
} // namespace

juce::String formatFixed(juce::int64 scaled, int decimals, bool plusSign)
{
    // Negates the most negative int64 without overflow; -15 with 1 decimal gives "-1.5".
    const juce::uint64 magnitude =
        scaled < 0 ? static_cast<juce::uint64>(-(scaled + 1)) + 1u : static_cast<juce::uint64>(scaled);
    juce::String digits;
    if (decimals > 0)
    {
        juce::uint64 p = 1;
        for (int i = 0; i < decimals; ++i)
            p *= 10u;
        digits = juce::String(magnitude / p) + "." + juce::String(magnitude % p).paddedLeft('0', decimals);
    }
    else
    {
        digits = juce::String(magnitude);
    }

    if (scaled < 0)
        return "-" + digits;
    if (plusSign && scaled > 0)
        return "+" + digits;
    return digits;
}

juce::String inputText(float v)
{
    return formatFixed(roundScaled(v, 1), 1, false);
}

juce::String percentText(float v)
{
    return formatFixed(roundScaled(v, 0), 0, false) + " %";
}

juce::String decibelText(float v)
{
    // 1.25 scales to 12.5, which ties to 12, giving "+1.2 dB". A value that rounds to zero shows
    // no sign.
    return formatFixed(roundScaled(v, 1), 1, true) + " dB";
}

juce::String releaseText(float v)
{
    const float position = juce::jlimit(0.0f, 100.0f, v);
    // Position 50 gives about 219 ms.
    const float ms = 1200.0f * std::pow(kOneThirtieth, position / 100.0f);
    return formatFixed(roundScaled(ms, 0), 0, false) + " ms";
}

float releaseMsToPosition(float ms)
{
    const float clampedMs = ms < 40.0f ? 40.0f : std::min(ms, 1200.0f);
    // 219 ms gives a position of about 50.
    const float position = 100.0f * std::log(clampedMs / 1200.0f) / std::log(kOneThirtieth);
    // 1200 ms gives -0 here; report it as +0.
    return position <= 0.0f ? 0.0f : std::min(position, 100.0f);
}

std::function<juce::String(float, int)> text(std::function<juce::String(float)> f)
{
    // Drops the framework's maximum-length argument.
    return [f = std::move(f)](float value, int) { return f(value); };
}

} // namespace marqen
