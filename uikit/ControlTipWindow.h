#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
// The editor's tooltip window. A control's tip shows only while the control is the one under the pointer:
// when an overlay or a plate opens over the control, its tip goes at the window's next look, even where the
// framework still counts the control as under a pointer that has not moved.
class ControlTipWindow : public juce::TooltipWindow
{
  public:
    ControlTipWindow(juce::Component* parent, int delayMs);

    juce::String getTipFor(juce::Component& component) override;
};
} // namespace orbel
