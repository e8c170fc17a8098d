/*
 * Holds the kit's stateless painting helpers for panel backings, glass keys, soft shadows and
 * anchored text. They share a 6 px corner and half-pixel outline inset, and draw straight into the
 * given Graphics. They leave its colour and font as they set them. drawInsetShadow's clip is the
 * exception: its saved state is restored on return.
 */
#include "uikit/GlassPainters.h"

#include "uikit/AccentColour.h"
#include "uikit/Juce7Compat.h"
#include "uikit/Palette.h"
#include "uikit/ThemeColours.h"
#include "uikit/ThemeFont.h"

#include <cmath>

namespace orbel
{
namespace
{
constexpr float cornerSize = 6.0f;

// Rectangle::reduced keeps width and height at zero or more, so tiny keys never get a negative outline.
juce::Rectangle<float> outlineArea(juce::Rectangle<float> area)
{
    return area.reduced(0.5f);
}

juce::Colour accentFill(bool highlighted, bool down)
{
    // Hover lightens and pressing darkens, and both apply together: lighter by 0.12, then darker
    // by 0.15.
    return accentColour().brighter(highlighted ? 0.12f : 0.0f).darker(down ? 0.15f : 0.0f);
}

float glassFillAlpha(bool highlighted, bool strong)
{
    // A strong key keeps the same fill whether hovered or not. Only plain keys lighten on hover.
    if (strong)
        return 0.16f;
    return highlighted ? 0.10f : 0.06f;
}

juce::Path translatedCopy(const juce::Path& shape, float dx, float dy)
{
    juce::Path copy(shape);
    copy.applyTransform(juce::AffineTransform::translation(dx, dy));
    return copy;
}

// A radius of half a pixel or less is no blur at all: the path is filled hard.
void fillSoftly(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius)
{
    if (radius <= 0.5f)
    {
        g.setColour(colour);
        g.fillPath(path);
        return;
    }
    // DropShadow takes a whole-pixel radius, so 1.4 blurs as 1 and 2.6 as 3.
    juce::DropShadow(colour, juce::roundToInt(radius), {}).drawForPath(g, path);
}
} // namespace

void drawPanelBackground(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(palette::warmMenu.withAlpha((juce::uint8)0x8c));
    g.fillRoundedRectangle(area, cornerSize);
    g.setColour(palette::cream.withAlpha((juce::uint8)0x1a));
    g.drawRoundedRectangle(outlineArea(area), cornerSize, 1.0f);
}

void drawGlassButton(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                     bool highlighted, bool down, bool enabled, bool accent, bool strong, float textHeight)
{
    // A disabled key keeps its look, but every colour in it, label included, is scaled to 40%
    // opacity.
    const float opacity = enabled ? 1.0f : 0.4f;
    juce::Colour textColour;

    if (accent)
    {
        g.setColour(accentFill(highlighted, down).withMultipliedAlpha(opacity));
        g.fillRoundedRectangle(area, cornerSize);
        g.setColour(tintWithAlpha(0.18f * opacity));
        g.drawRoundedRectangle(outlineArea(area), cornerSize, 1.0f);
        textColour = contrastTextColour();
    }
    else
    {
        g.setColour(tintWithAlpha(glassFillAlpha(highlighted, strong) * opacity));
        g.fillRoundedRectangle(area, cornerSize);
        g.setColour(tintWithAlpha((strong ? 0.32f : 0.18f) * opacity));
        g.drawRoundedRectangle(outlineArea(area), cornerSize, 1.0f);
        textColour = strong ? palette::warmText : palette::warmText.withAlpha((juce::uint8)0xe0);
    }

    g.setColour(textColour.withMultipliedAlpha(opacity));
    g.setFont(themeFont(2, textHeight, 0.08f));
    // While pressed, the label drops one pixel. A label too long for the key is not shortened with
    // an ellipsis.
    g.drawText(text, area.translated(0.0f, down ? 1.0f : 0.0f), juce::Justification::centred, false);
}

void drawGlowStroke(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float dx, float dy,
                    float radius)
{
    fillSoftly(g, translatedCopy(shape, dx, dy), colour, radius);
}

void drawInsetShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float dx, float dy,
                     float radius)
{
    // Everything around the shape, far enough out that the blur never reaches the frame's outer edge.
    const float margin = std::abs(dx) + 2.0f * radius + std::abs(dy) + 4.0f;
    // The margin grows with the offset and the blur. For dx 2, dy 3 and radius 4 it is 2 + 8 + 3 +
    // 4 = 17 px beyond the shape's bounds.
    juce::Path surround;
    surround.addRectangle(shape.getBounds().expanded(margin));
    surround.addPath(shape);
    // Even-odd filling turns the rectangle plus the shape into a frame with the shape as its hole.
    // The frame's shifted, blurred shadow, clipped to the shape, shows only near the hole's edges.
    surround.setUsingNonZeroWinding(false);

    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(shape);
    fillSoftly(g, translatedCopy(surround, dx, dy), colour, radius);
}

void drawTextAt(juce::Graphics& g, const juce::String& text, float x, float y, float height, int anchor,
                const juce::Font& font, juce::Colour colour)
{
    const float width = compat::stringWidth(font, text);
    // Example: text 40 wide at x 100 starts at 100, 80 or 60 for the left, centre or right anchor.
    // Any anchor other than 0 or 1 counts as right.
    const float left = anchor == anchorLeft ? x : (anchor == anchorCentre ? x - width / 2.0f : x - width);
    g.setFont(font);
    g.setColour(colour);
    // The box is 4 px wider than the measured text, which gives the line some slack so it is not
    // cut off at its right end.
    g.drawText(text, juce::Rectangle<float>(left, y, width + 4.0f, height), juce::Justification::centredLeft,
               false);
}
} // namespace orbel
