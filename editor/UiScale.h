#pragma once

#include <juce_graphics/juce_graphics.h>

namespace marqen::ui
{
// 1.0 for a scale that is not positive, else the scale clamped to 0.75..2.0.
float clampUiScale(float scale);

// Whether a scale is one of the editor's sizes, 0.75 to 2.0, within a pixel's rounding.
bool isUiScaleChoice(float scale);

// A scale above 1.0 that would not fit the work area (less 40 across and 120 down) falls to the largest of
// the steps 0.75, 1.0, 1.25, 1.5, 2.0 that fits, but never below 1.0.
float fitUiScale(float scale, juce::Rectangle<int> workArea);
} // namespace marqen::ui
