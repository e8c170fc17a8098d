/*
 * Two colour helpers: plain black, or the palette's cream, each with an alpha from 0 to 1.
 */
#include "uikit/ThemeColours.h"

#include "uikit/Palette.h"

namespace orbel
{
juce::Colour blackWithAlpha(float alpha)
{
    return juce::Colour(0xff000000).withAlpha(alpha);
}

juce::Colour tintWithAlpha(float alpha)
{
    return palette::cream.withAlpha(alpha);
}
} // namespace orbel
