#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace orbel::settings
{

// An XML attribute holds only the characters XML 1.0 allows. A key or value that an attribute cannot carry is
// written with escapes: each byte of a character it cannot carry (a control character, U+FFFE, U+FFFF)
// becomes \x and two hex digits, and a backslash becomes \\. The element then names the attributes written
// so, and only those are read back through bytesWithoutEscapes.

// True when an attribute cannot carry the text as it is.
bool needsEscapes(const juce::String& text);

juce::String withEscapes(const juce::String& text);

// The bytes of the text withEscapes was given. A backslash that starts no escape of withEscapes (text that
// another program wrote) stays as it is. Older builds also wrote escapes for bytes that are not UTF-8: those
// come back as they were, for the caller to refuse or to read as text with U+FFFD.
std::string bytesWithoutEscapes(const juce::String& text);

} // namespace orbel::settings
