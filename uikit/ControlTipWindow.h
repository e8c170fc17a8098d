#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orbel
{
// The editor's tooltip window. It shows a tip as the framework's tooltip window does (the same delay once the
// pointer rests, the look's drawTooltip and getTooltipBounds, the same place beside the pointer, gone on a
// click, a wheel turn or when the pointer leaves), but it never asks the X server where the pointer is: the
// framework's window does, several times a second for as long as it lives, and so does the desktop for its
// global mouse listener, a blocking round trip each on the host's thread however idle the editor. This one
// learns where the pointer is from the mouse events of its parent's components, and looks again between them
// only while a tip is due or shown.
//
// A control's tip shows only while the control is the one under the pointer: when an overlay or a plate
// opens over the control, its tip goes at the window's next look, even where the framework still counts the
// control as under a pointer that has not moved.
class ControlTipWindow : public juce::Component, private juce::Timer, private juce::FocusChangeListener
{
  public:
    ControlTipWindow(juce::Component& parent, int delayMs);
    ~ControlTipWindow() override;

    // The component's tip, or none while something covers it where the pointer was last seen, a mouse button
    // is down, a modal component blocks it or the program is not the active one.
    juce::String getTipFor(juce::Component& component);

    void hideTip();

  private:
    class PointerEvents;

    void paint(juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void timerCallback() override;
    void globalFocusChanged(juce::Component*) override;

    void pointerAt(juce::Point<int> screenPosition);
    void dismiss();
    void look();
    bool pointerMovedQuickly(juce::uint32 now);
    void show(const juce::String& tip);
    void lookAgainWhenDue(juce::uint32 now);

    juce::Component::SafePointer<juce::Component> parent;
    std::unique_ptr<PointerEvents> pointerEvents;
    const int delayMs;

    bool pointerSeen = false;
    juce::Point<int> pointer, pointerSample;
    juce::uint32 sampledAt = 0;

    juce::Component::SafePointer<juce::Component> lastComponentUnderMouse;
    juce::String tipShowing, lastTipUnderMouse;
    juce::uint32 lastChangeTime = 0, lastHideTime = 0;
    bool dismissed = false;
};
} // namespace orbel
