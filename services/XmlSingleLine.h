#pragma once

#include <juce_core/juce_core.h>

namespace orbel::xml
{

// The element as the framework's single-line format without a header writes it, byte for byte, with the
// same escapes (every character outside a small ASCII set as a character reference, line breaks kept as
// they are in text). Written here because the framework's writer is not safe on a tree from outside: an
// element that follows text and holds an element itself sends it to a line break that single-line text
// has none of, a null pointer.
juce::String singleLineText(const juce::XmlElement& element);

} // namespace orbel::xml
