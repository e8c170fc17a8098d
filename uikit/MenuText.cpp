/*
 * Draws menu labels and hints: the text is upper-cased, set in the themed face, and drawn twice, a
 * dark copy one unit higher and then the real colour. A trailing sub-menu mark is cut from the
 * string and drawn as a filled triangle, and the text then gets only the area left of that
 * triangle.
 */
#include "uikit/MenuText.h"

#include "uikit/Juce7Compat.h"
#include "uikit/ThemeFont.h"

namespace orbel
{
namespace
{
constexpr float menuTracking = 0.12f;

void drawShadowedText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      juce::Justification justification, juce::Colour colour)
{
    // The shadow's alpha follows the colour's, so dimmed text gets a fainter shadow: a colour at
    // alpha 0.4 gives a shadow at 0.22.
    g.setColour(juce::Colours::black.withAlpha(0.55f * colour.getFloatAlpha()));
    g.drawText(text, area.translated(0.0f, -1.0f), justification, true);
    g.setColour(colour);
    g.drawText(text, area, justification, true);
}

void drawMarkTriangle(juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    juce::Path triangle;
    // The triangle points right: top-left corner, middle of the right edge, bottom-left corner.
    triangle.addTriangle(box.getTopLeft(),
                         box.getTopLeft().translated(box.getWidth(), box.getHeight() * 0.5f),
                         box.getBottomLeft());
    g.setColour(juce::Colours::black.withAlpha(0.55f * colour.getFloatAlpha()));
    g.fillPath(triangle, juce::AffineTransform::translation(0.0f, -1.0f));
    g.setColour(colour);
    g.fillPath(triangle);
}

// Draws the mark at the right end of the text's place and returns the area left for the text before it.
juce::Rectangle<float> drawTrailingMark(juce::Graphics& g, juce::Rectangle<float> area,
                                        const juce::Font& font, const juce::String& textBefore,
                                        juce::Justification justification, juce::Colour colour, float height)
{
    const float markWidth = 0.5f * height;
    const float markHeight = 0.6f * height;
    const float gap = textBefore.isEmpty() ? 0.0f : compat::stringWidth(font, " ");
    const float wanted = compat::stringWidth(font, textBefore) + gap + markWidth;

    // With right justification the mark sits at the right edge; otherwise it follows the text.
    // Example: area from x 0, width 200; text 40 wide, gap 4, mark 5 wide gives wanted 49 and
    // markLeft min(195, 44) = 44, leaving text room up to x 40.
    float markLeft = area.getRight() - markWidth;
    if (!justification.testFlags(juce::Justification::right))
        markLeft = juce::jmin(markLeft, area.getX() + wanted - markWidth);
    // When the area is narrower than the mark, nothing is drawn.
    if (markLeft >= area.getX())
        drawMarkTriangle(g, {markLeft, area.getCentreY() - markHeight * 0.5f, markWidth, markHeight}, colour);
    return area.withRight(juce::jmax(area.getX(), markLeft - gap));
}
} // namespace

void drawMenuText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification, juce::Colour colour, float height)
{
    auto upper = text.toUpperCase();
    const auto font = themeFont(2, height, menuTracking);
    g.setFont(font);

    if (upper.endsWith(subMenuMark))
    {
        // trimEnd removes the space that popupHintText puts before the mark.
        upper = upper.dropLastCharacters(subMenuMark.length()).trimEnd();
        area = drawTrailingMark(g, area, font, upper, justification, colour, height);
    }
    // A hint that was only the mark leaves an empty string, so only the triangle is drawn.
    if (upper.isNotEmpty())
        drawShadowedText(g, upper, area, justification, colour);
}
} // namespace orbel
