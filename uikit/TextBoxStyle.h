#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
// The kit's search-field look on a text box: transparent frame, warm text and caret, muted placeholder.
// With leaveIconRoom the text starts far enough right for a magnifier drawn by the owner.
void styleTextBox(juce::TextEditor& box, const juce::String& placeholder, bool leaveIconRoom);
} // namespace orbel
