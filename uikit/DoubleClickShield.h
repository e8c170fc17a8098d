#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
// Takes the rest of a double click whose first click closed what lay over its parent (an overlay, a list):
// a press near the first one within the framework's double-click time, with its release and its double
// click, lands on the shield rather than on the control the closed part uncovered. Hidden otherwise.
class DoubleClickShield : public juce::Component, private juce::Timer
{
  public:
    DoubleClickShield();
    ~DoubleClickShield() override;

    // Shields the parent where the last press of the pointer was, when that press came while the closing
    // component was shown (since the time given), lay inside it and is recent enough to begin a double click.
    void shieldLastPressOn(const juce::Component& closing, juce::Time shownSince);

    void mouseUp(const juce::MouseEvent&) override;

  private:
    void timerCallback() override;
    void stand(juce::Rectangle<int> area, int milliseconds);
    void stepAside();
};
} // namespace orbel
