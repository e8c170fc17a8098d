#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orbel
{
// Menu text: upper case in the condensed bold face with a one-unit dark shadow above, cut with an
// ellipsis when it does not fit. A trailing sub-menu mark is drawn as a small triangle, which the
// embedded faces lack.
void drawMenuText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification, juce::Colour colour, float height);

// The mark a row with a sub-menu shows at the right.
inline const juce::String subMenuMark = juce::String::fromUTF8("\xe2\x96\xb8");
} // namespace orbel
