#pragma once

#include <juce_core/juce_core.h>

namespace orbel::settings
{

// A juce::String holds any bytes but a zero; an XML attribute holds only well-formed UTF-8 of the characters
// XML 1.0 allows. A key or value that an attribute cannot carry is written with escapes: every byte that is
// not part of such a character becomes \x and two hex digits (a control character, U+FFFE and U+FFFF, a
// surrogate, bytes that are no UTF-8), and a backslash becomes \\. The element then names the attributes
// written so, and only those are read back through withoutEscapes.

// True when an attribute cannot carry the text as it is.
bool needsEscapes(const juce::String& text);

juce::String withEscapes(const juce::String& text);

// The text withEscapes was given, byte for byte. A backslash that starts no escape of withEscapes (text that
// another program wrote) stays as it is.
juce::String withoutEscapes(const juce::String& text);

// Byte for byte, unlike the framework's comparison, which decodes bytes that are no UTF-8 into other
// characters and stops at an encoded zero.
bool sameBytes(const juce::String& a, const juce::String& b);

} // namespace orbel::settings
