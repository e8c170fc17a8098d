#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace marqen::ui
{
// Whether the user can have the component before their eyes: it is showing in a window that the X server
// counts as viewable, mapped together with every window around it. A host may create an editor only to learn
// that there is one and never give it a window, or keep its window inside one it has not mapped.
bool isOnScreen(const juce::Component& component);
} // namespace marqen::ui
