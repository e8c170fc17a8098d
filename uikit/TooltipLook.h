#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
// The look of the editor's tooltip window: dark text on warm paper, no outline.
class TooltipLook : public juce::LookAndFeel_V4
{
  public:
    TooltipLook()
    {
        setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0xfff3ead3));
        setColour(juce::TooltipWindow::textColourId, juce::Colour(0xff1d1a10));
        setColour(juce::TooltipWindow::outlineColourId, juce::Colour(0x00000000));
    }
};
} // namespace orbel
