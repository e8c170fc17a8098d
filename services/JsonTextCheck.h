#pragma once

#include <juce_core/juce_core.h>

namespace orbel
{

// How deeply the project's own JSON documents (update descriptions, the panel layout) may nest.
constexpr int maximumJsonDepth = 32;

// Checks JSON text from outside or from storage before the framework's parser sees it: that parser recurses
// once per level of nesting with no limit, so a few kilobytes of "[" exhaust the stack. True when arrays and
// objects nest no deeper than maxDepth, every string ends and every opened array or object is closed.
// Brackets inside strings (either quote, as the framework's parser reads them) and after a backslash do not
// count.
bool isBoundedJsonText(const juce::String& text, int maxDepth);

// juce::JSON::parse behind the check above: a void var when the text is refused or does not parse.
juce::var parseBoundedJson(const juce::String& text, int maxDepth = maximumJsonDepth);

} // namespace orbel
