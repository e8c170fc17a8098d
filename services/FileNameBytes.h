#pragma once

#include <juce_core/juce_core.h>

namespace orbel
{

// A file name takes at most this many bytes of UTF-8 on the common file systems, whatever its length in
// characters.
constexpr size_t maxFileNameBytes = 255;

// The longest start of text whose UTF-8 form takes at most maxBytes, cut between whole characters.
juce::String cutToUtf8Bytes(const juce::String& text, size_t maxBytes);

} // namespace orbel
