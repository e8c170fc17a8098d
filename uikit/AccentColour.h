#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orbel
{
// The one process-wide accent: amber until an editor installs the product's colour. Message thread only.
juce::Colour& accentColour();
void setAccentColour(juce::Colour accent);

// Dark ink or white, whichever reads better on the current accent.
juce::Colour contrastTextColour();

// Dark ink or white, whichever reads better on the given fill.
juce::Colour contrastTextColourOn(juce::Colour fill);
} // namespace orbel
