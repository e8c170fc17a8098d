/*
 * Builds the kit's base look: the V4 look gets a colour scheme made from the palette's base
 * colours, and then the slider, toggle and tooltip colours are overridden with amber, paper and
 * tooltip ink.
 */
#include "uikit/OrbelLookAndFeel.h"

#include "uikit/Palette.h"

namespace orbel
{
namespace
{
juce::LookAndFeel_V4::ColourScheme paletteScheme()
{
    using namespace palette;
    // In V4 ColourScheme slot order, amber fills the highlighted-fill slot.
    return {baseWindow, baseWidget, baseMenu, baseOutline, baseText, baseOutline, baseMenu, amber, baseText};
}
} // namespace

OrbelLookAndFeel::OrbelLookAndFeel()
{
    using namespace palette;
    setColourScheme(paletteScheme());
    setColour(juce::Slider::thumbColourId, amber);
    setColour(juce::Slider::trackColourId, amber.withAlpha(static_cast<juce::uint8>(0x99)));
    setColour(juce::Slider::rotarySliderFillColourId, amber);
    setColour(juce::ToggleButton::tickColourId, amber);
    setColour(juce::TooltipWindow::backgroundColourId, paper);
    setColour(juce::TooltipWindow::textColourId, tooltipInk);
    setColour(juce::TooltipWindow::outlineColourId, juce::Colours::transparentBlack);
}
} // namespace orbel
