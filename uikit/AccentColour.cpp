#include "uikit/AccentColour.h"

#include "uikit/Palette.h"

#include <cmath>

namespace orbel
{
juce::Colour& accentColour()
{
    static juce::Colour accent = palette::amber;
    return accent;
}

void setAccentColour(juce::Colour accent)
{
    accentColour() = accent;
}

juce::Colour contrastTextColour()
{
    return contrastTextColourOn(accentColour());
}

juce::Colour contrastTextColourOn(juce::Colour fill)
{
    const float r = fill.getFloatRed();
    const float g = fill.getFloatGreen();
    const float b = fill.getFloatBlue();
    // Perceived brightness; the product orange sits just above the threshold and keeps dark text.
    const float brightness = std::sqrt(0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return brightness > 0.55f ? palette::warmMenu : juce::Colour(0xffffffff);
}
} // namespace orbel
