#pragma once

#include <juce_graphics/juce_graphics.h>

namespace marqen::ui
{
// A strip of pixels that hides the frequency printed under the SC HPF key in the panel art: each row blends
// from the art's column just left of the area to the column just right of it. The area is in panel units
// (1200 x 359) and is scaled to the image. One image column stays free on each side.
juce::Image makeCaptionPatch(const juce::Image& panelImage, juce::Rectangle<float> area);
} // namespace marqen::ui
