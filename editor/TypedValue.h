#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace solk::ui
{
// The normalised value that a typed text asks for, or nothing when the text names no value. A parameter
// with named steps (a choice, a switch) takes one of its names, in any case; any other parameter takes a
// text that begins with a number ("12 dB", "-3.5", ".5", "1e3"), read by the parameter and kept in range.
std::optional<float> typedValue(const juce::RangedAudioParameter& parameter, const juce::String& text);
} // namespace solk::ui
