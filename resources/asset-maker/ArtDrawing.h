#pragma once

#include "PanelLayout.h"

// The parts of the panel drawing, each in 3x pixels of the whole panel.
namespace art
{
// Everything that never changes: finish, screws, grooves, printed labels and scales.
void drawPanelBase(juce::Graphics& g);
// A knob in its square, its pointer turned to the angle (degrees from straight up).
void drawKnob(juce::Graphics& g, const KnobPlace& knob, float degrees);
// A key or lamp inside its crop rectangle.
void drawSwitch(juce::Graphics& g, const CropPlace& crop, bool on);
// The meter window with its needle at the angle (degrees from straight up).
void drawMeter(juce::Graphics& g, float degrees);

// Logos, each filling a picture of the given pixel size.
void drawMonogram(juce::Graphics& g, juce::Rectangle<float> area);
void drawGlassWordmark(juce::Graphics& g, juce::Rectangle<float> area);
void drawToolbarWordmark(juce::Graphics& g, juce::Rectangle<float> area);
juce::String makerLogoSvg();
} // namespace art
