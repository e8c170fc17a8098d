#pragma once

// Include after juce_gui_basics with JUCE_GUI_BASICS_INCLUDE_XHEADERS defined: it speaks Xlib's types.

#include <vector>

namespace orbel::xwindowtree
{
// The peer's X window.
::Window windowOf(juce::ComponentPeer& peer);

// The window's ancestors, from its parent up to the child of the root window (the window manager's frame
// around a host's window, or the host's window itself); empty when the window is a child of the root or is
// gone.
std::vector<::Window> ancestorsOf(::Display* display, ::Window window);

bool contains(const std::vector<::Window>& windows, ::Window window);

// Whether the window is one of the framework's own windows in this module: a peer's (an editor's, a dialog's,
// a menu's).
bool isFrameworksOwn(::Window window);
} // namespace orbel::xwindowtree
