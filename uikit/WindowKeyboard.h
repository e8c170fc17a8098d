#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel::windowkeyboard
{
// Where the X input focus lies, seen from a window of the plug-in inside a host's window.
enum class Place
{
    offScreen,      // the window is not viewable (its host's window is hidden or not mapped yet)
    nowhere,        // no window has the keyboard: none, the root window or the window manager's own window
    anotherProgram, // a window of another program's has it (one the user went to)
    ownWindow,     // another window of the plug-in's own outside the top-level window around this one has it:
                   // a dialog or menu of its own, an editor in another host window
    hostElsewhere, // another top-level window of the host's own has it, such as its main window: one of the
                   // host's process, or the one the top-level window around this one stands over
    beside,        // a window beside this one in the same top-level window has it: a control of the host's,
                   // or another plug-in's window
    hostWindow,    // the host's own window around this one has it, or the host's focus proxy inside that
                   // window (a 1x1 or input-only window in which a GTK host takes its keys)
    thisWindow,    // this window or a window inside it has it
};

// Whether the peer's window is viewable: mapped, inside windows that are all mapped.
bool isOnScreen(juce::ComponentPeer& peer);

Place whereIsKeyboard(juce::ComponentPeer& peer);

// Whether the mouse pointer is over the peer's window.
bool hasPointer(juce::ComponentPeer& peer);

// Gives the peer's window the X input focus. A component of the window that has just lost the keyboard
// focus with it gets it back at once; otherwise the framework's answer to the FocusIn hands the focus to the
// component it last had, or to its first focusable one.
void takeKeyboard(juce::ComponentPeer& peer);
} // namespace orbel::windowkeyboard
