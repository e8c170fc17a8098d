#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orbel
{
// One pass of a 9-tap box blur per axis (radius 4, clamped edges) over every byte of every pixel,
// in place. Three passes approximate a wide Gaussian.
void boxBlur(juce::Image& image);
} // namespace orbel
