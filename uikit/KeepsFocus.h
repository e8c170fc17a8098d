#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orbel
{
// Keeps the keyboard focus where it was last given, against two faults of the framework's X11 windows
// (JUCE 7) that show when the plug-in's window lies inside a host's window:
//
// - A click there makes the window manager (or the host) move the X input focus to the host's window; the
//   framework's window sees a FocusOut, remembers its focused component and clears the focus. The click
//   then focuses a component, and the framework takes the X focus back for it; the FocusIn that this brings
//   arrives later, and the framework answers it by handing the focus to the component it remembered,
//   without telling the one that had it. Typing then goes to that older component, behind the field that
//   was just opened or clicked.
// - A component asked to take the focus while the window cannot take the X focus (not mapped yet, as when
//   the editor opens) is left without it, and the FocusIn that comes later focuses the window's first
//   focusable component instead.
//
// Every component of the editor that takes the keyboard focus derives from KeepsFocus, and code that gives a
// component the focus calls keptfocus::request. When one of them is handed the focus directly while another
// one of the same window holds it (or was asked for it), visible and still wanting it, and never lost it,
// the focus goes back to that one. A click or the Tab key moves the focus as the user chose.
namespace keptfocus
{
// Gives the component the keyboard focus, or, when its window cannot take it yet, the next time the window
// hands the focus to one of its components.
void request(juce::Component& component);

// The component that has the keyboard focus, or else the one that was asked for it last and still wants it;
// null when there is none.
juce::Component* current();

// Remembers current(); given a component, only a current() inside it, or else that component itself. The
// function returned asks for the focus for the remembered component again, if it still exists. A dialog in a
// window of its own (an alert, a file dialog) calls it once it is closed: the window manager gives the X
// focus to a window of its choosing then (a DAW's main window, since its plug-in windows are tool windows).
std::function<void()> returnLater(juce::Component* within = nullptr);

// Told each time a closed dialog hands the keyboard back to a component (through returnLater): the window
// manager may still give the X focus to another window just after, so the component's window watches for it.
struct DialogClosedListener
{
    virtual ~DialogClosedListener() = default;
    virtual void keyboardHandedBackTo(juce::Component& component) = 0;
};

void addDialogClosedListener(DialogClosedListener& listener);
void removeDialogClosedListener(DialogClosedListener& listener);

void gained(juce::Component& component, juce::Component::FocusChangeType cause);
void lost(juce::Component& component);
} // namespace keptfocus

template <typename Base> class KeepsFocus : public Base
{
  public:
    using Base::Base;

    void focusGained(juce::Component::FocusChangeType cause) override
    {
        Base::focusGained(cause);
        keptfocus::gained(*this, cause);
    }

    void focusLost(juce::Component::FocusChangeType cause) override
    {
        Base::focusLost(cause);
        keptfocus::lost(*this);
    }
};
} // namespace orbel
