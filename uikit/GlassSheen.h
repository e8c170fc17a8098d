#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orbel
{
// Brightens and darkens the first `rows` pixel rows of `image` in place (all rows when `rows` is
// negative) with the kit's fixed glass pattern: two soft bright bands towards the right, a slight
// darkening on the left, fading from the top row down.
void applyGlassSheen(juce::Image& image, int rows);
} // namespace orbel
