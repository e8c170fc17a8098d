#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Destroys a host window's X window as a window manager or a host's own toolkit does when the user closes
// it: the X window and every window inside it (the plug-in's) go at once, while the host's component and
// its peer still exist. The framework's own removeFromDesktop would delete the peer behind the back of the
// framework's X embedding, which keeps a raw pointer to it and calls into it on the next X event.
void destroyNativeWindow(juce::Component& window);
