#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
// Hosts leave the X input focus on their own window when it becomes active, so a plug-in's window inside it
// gets no keys until the user clicks into it. Each time the component's window comes on screen, this gives
// it the keyboard for a moment: as soon as the host's window around it is the active one, the X focus goes
// to the component's window, and once the window has kept it for a while the host's own controls may take
// it as usual. A window that is not inside the active window is never given the keyboard, and the keyboard is
// never taken from a control of the host's or from another plug-in's window.
class TakesKeyboardWhenShown : private juce::Timer
{
  public:
    explicit TakesKeyboardWhenShown(juce::Component& owner);
    ~TakesKeyboardWhenShown() override;

  private:
    void timerCallback() override;
    bool isOnScreen() const;

    juce::Component& owner;
    bool wasOnScreen = false;
    int ticksLeft = 0;
    int ticksHeld = 0;
};
} // namespace orbel
