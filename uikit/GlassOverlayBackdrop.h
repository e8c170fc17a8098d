#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orbel
{
// The frosted backdrop of the glass overlay: the snapshot reduced to a quarter of its width and
// height (at least 1 x 1) and blurred three times. A null snapshot gives a null image.
juce::Image blurSnapshot(const juce::Image& snapshot);

// Halves by exact 2 x 2 averages while the image is at least twice the target, then stretches the
// remainder with high-quality resampling. The result is a software ARGB image.
juce::Image downscaleImage(const juce::Image& source, int width, int height);
} // namespace orbel
