#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace marqen
{

// The one rule by which a text becomes a parameter value, wherever the text comes from (the editor's
// value field, a host). A choice or a switch takes one of its value names, in any case. Any other
// parameter takes a text that is wholly a number (optional sign, digits with one decimal point or
// decimal comma, optional exponent) followed by nothing or one of the parameter's units, with or without
// a space between: "1,5", "-3 dB", "1.2 s" where the parameter shows ms. Anything else is not a value and
// gives nothing, a text holding bytes that are not well-formed UTF-8 among it. A value is kept within the
// parameter's range. The text is read as the bytes it holds, never past its end.
std::optional<float> plainValueForText(const juce::RangedAudioParameter& parameter, const juce::String& text);
std::optional<float> normalisedValueForText(const juce::RangedAudioParameter& parameter,
                                            const juce::String& text);

} // namespace marqen
