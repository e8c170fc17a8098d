#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace marqen
{

// Locale-free fixed-point text of scaled = value x 10^decimals; a value that rounds to zero never shows a
// sign.
juce::String formatFixed(juce::int64 scaled, int decimals, bool plusSign);

juce::String inputText(float v);
juce::String percentText(float v);
juce::String decibelText(float v);
juce::String releaseText(float v);

// Release time in milliseconds to release knob position 0..100 (position 0 is 1200 ms, 100 is 40 ms).
float releaseMsToPosition(float ms);

// Wraps a plain value-to-text function into the framework's signature; texts are never shortened.
std::function<juce::String(float, int)> text(std::function<juce::String(float)> f);

} // namespace marqen
