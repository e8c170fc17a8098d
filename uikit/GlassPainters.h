#pragma once

#include "uikit/AccentColour.h"

#include <juce_graphics/juce_graphics.h>

namespace orbel
{
// Semi-transparent warm fill with a faint tint outline: the backing of the kit's panels and cards.
void drawPanelBackground(juce::Graphics& g, juce::Rectangle<float> area);

// The kit's glass key: a translucent (or accent-filled) rounded key with a centred label.
void drawGlassButton(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                     bool highlighted, bool down, bool enabled, bool accent, bool strong, float textHeight);

// A soft shadow of the filled shape, moved by (dx, dy) and blurred by radius.
void drawGlowStroke(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float dx, float dy,
                    float radius);

// A shadow cast inside `shape`, as if the shape were a hole lit from (dx, dy).
void drawInsetShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float dx, float dy,
                     float radius);

enum TextAnchor
{
    anchorLeft = 0,
    anchorCentre = 1,
    anchorRight = 2
};

// One line of text placed by its left edge, centre or right edge at x, vertically centred in height.
void drawTextAt(juce::Graphics& g, const juce::String& text, float x, float y, float height, int anchor,
                const juce::Font& font, juce::Colour colour);
} // namespace orbel
