#pragma once

#include <juce_core/juce_core.h>

namespace orbel
{

// The message as it appears in a log line: nothing in it can end the line or start another one. Tab, line
// feed and carriage return become \t, \n and \r; the other C0 controls and DEL become \x followed by two
// hex digits; the C1 controls (NEL among them) and the line and paragraph separators become \u followed by
// four hex digits. A backslash becomes \\, so an escape in the log always stands for the character it
// names and never for text that merely looks like one. Text made of bytes that are not UTF-8 shows U+FFFD
// where they were, as every string does.
juce::String logText(const juce::String& message);

} // namespace orbel
