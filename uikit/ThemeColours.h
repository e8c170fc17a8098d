#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orbel
{
// Black with the given alpha (0..1).
juce::Colour blackWithAlpha(float alpha);

// The glass tint used for fills, outlines and highlights, with the given alpha (0..1).
juce::Colour tintWithAlpha(float alpha);
} // namespace orbel
