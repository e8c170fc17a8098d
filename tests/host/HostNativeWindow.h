#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Destroys a host window's X window as a window manager or a host's own toolkit does when the user closes
// it: the X window and every window inside it (the plug-in's) go at once, while the host's component and
// its peer still exist. The framework's own removeFromDesktop would delete the peer behind the back of the
// framework's X embedding, which keeps a raw pointer to it and calls into it on the next X event.
void destroyNativeWindow(juce::Component& window);

// Makes a window that is not mapped yet stand as a DAW's plug-in window does (Ardour's): a utility window
// kept over the host's main window. When the X focus falls back to the root window (the window that had it
// was destroyed), the window manager gives it to the main window, not to a utility window.
void standAsToolOf(juce::Component& window, juce::Component& mainWindow);

// Sends the window the notice a window manager sends a client window once it has moved, raised or activated
// it: a synthetic configure event that gives the window's place on the root window and its size, all as they
// are. Openbox sends one just after the click that activates a window.
void sendWindowManagersNotice(juce::Component& window);

// Whether the X server shows the window (mapped, with every window around it), asked on the host's own
// connection without turning the host's loop.
bool isViewable(const juce::Component& window);
