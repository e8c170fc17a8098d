#include "uikit/AccentColour.h"

#include "uikit/Palette.h"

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
} // namespace orbel
