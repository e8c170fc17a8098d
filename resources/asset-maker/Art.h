#pragma once

#include <juce_graphics/juce_graphics.h>

// Shared colours, fonts and drawing helpers of the panel art. All drawing is in 3x pixels; the caller's
// graphics context carries the scale of the picture being made.
namespace art
{
namespace colour
{
const juce::Colour ink{0xff26110b};
const juce::Colour darkBrown{0xff3b1b11};
const juce::Colour deepBrown{0xff522617};
const juce::Colour outline{0xff70331d};
const juce::Colour warmText{0xfffbece2};
const juce::Colour lightText{0xfff1d0c2};
const juce::Colour dimText{0xffe6ac92};
const juce::Colour mutedText{0xffd9815a};
const juce::Colour accent{0xffe8622c};
const juce::Colour amber{0xffe4a43c};
const juce::Colour rivetLight{0xfff8e8e1};
const juce::Colour rivetShade{0xff974524};
const juce::Colour shadow{0xff120704};
} // namespace colour

enum class Face
{
    regular,
    semiBold,
    bold,
    condensedBold,
    condensedBlack
};

// Loads the faces from the repository's font folder; must run before any text is drawn.
void loadFonts(const juce::File& fontFolder);
juce::Font font(Face face, float height, float tracking = 0.0f);

// Text as a filled outline, centred on (centreX, baselineY).
void drawCentredText(juce::Graphics& g, const juce::String& text, Face face, float height, float tracking,
                     float centreX, float baselineY);
// The outline of a text, scaled to fit the box and centred in it.
juce::Path textPath(const juce::String& text, Face face, float tracking, juce::Rectangle<float> box);

juce::Point<float> pointAt(juce::Point<float> centre, float radius, float degreesFromUp);

// A soft round shadow below a circle.
void dropRoundShadow(juce::Graphics& g, juce::Point<float> centre, float radius, float spread, float opacity);
} // namespace art
