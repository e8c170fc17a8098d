#pragma once

#include <juce_core/juce_core.h>

namespace orbel
{

// The message as it appears in a log line: nothing in it can end the line or start another one. Tab, line
// feed and carriage return become \t, \n and \r; the other C0 controls and DEL become \x followed by two
// hex digits; the C1 controls (NEL among them) and the line and paragraph separators become \u followed by
// four hex digits. A backslash becomes \\, so an escape in the log always stands for the character it
// names and never for text that merely looks like one. Each byte that is not part of well-formed UTF-8
// (a surrogate, an overlong form, a value past U+10FFFF or a sequence cut short among them) becomes \x
// followed by its two hex digits, so the text is always UTF-8; only such bytes give \x80 to \xff.
juce::String logText(const juce::String& message);

} // namespace orbel
