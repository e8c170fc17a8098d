#pragma once

#include <juce_core/juce_core.h>

namespace orbel::online
{

// The signed text of an update description: every member but "sig", in document order, on one line.
// Objects "{" name ": " value ", " ... "}", arrays "[" a ", " b "]"; strings escape only the quote, the
// backslash and characters below 32 (\b \f \n \r \t, else \u00xx), everything else (non-ASCII too) as UTF-8;
// integers in decimal, other numbers in the framework's text with at most 15 decimal places, null when not
// finite. Empty when the document is not an object. The signer must produce the same bytes.
juce::String canonicalJson(const juce::var& document);

// The same writer for any value (nested objects keep their "sig" members).
juce::String canonicalJsonValue(const juce::var& value);

} // namespace orbel::online
