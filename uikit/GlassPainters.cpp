#include "uikit/GlassPainters.h"

#include "uikit/AccentColour.h"
#include "uikit/Juce7Compat.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

#include <cmath>

namespace orbel
{
juce::Colour contrastTextColour()
{
    const auto accent = accentColour();
    const float r = accent.getFloatRed();
    const float g = accent.getFloatGreen();
    const float b = accent.getFloatBlue();
    const float brightness = std::sqrt(0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return brightness > 0.55f ? palette::warmMenu : juce::Colour(0xffffffff);
}

namespace
{
constexpr float glassCorner = 6.0f;

// Rectangle::reduced keeps width and height at zero or more, so tiny keys never get a negative outline.
juce::Rectangle<float> outlineArea(juce::Rectangle<float> area)
{
    return area.reduced(0.5f);
}

juce::Colour accentFill(bool highlighted, bool down)
{
    return accentColour().brighter(highlighted ? 0.12f : 0.0f).darker(down ? 0.15f : 0.0f);
}

float glassFillAlpha(bool highlighted, bool strong)
{
    if (strong)
        return 0.16f;
    return highlighted ? 0.10f : 0.06f;
}
} // namespace

void drawGlassButton(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                     bool highlighted, bool down, bool enabled, bool accent, bool strong, float textHeight)
{
    const float opacity = enabled ? 1.0f : 0.4f;
    juce::Colour textColour;

    if (accent)
    {
        g.setColour(accentFill(highlighted, down).withMultipliedAlpha(opacity));
        g.fillRoundedRectangle(area, glassCorner);
        g.setColour(palette::cream.withAlpha(0.18f * opacity));
        g.drawRoundedRectangle(outlineArea(area), glassCorner, 1.0f);
        textColour = contrastTextColour();
    }
    else
    {
        g.setColour(palette::cream.withAlpha(glassFillAlpha(highlighted, strong) * opacity));
        g.fillRoundedRectangle(area, glassCorner);
        g.setColour(palette::cream.withAlpha((strong ? 0.32f : 0.18f) * opacity));
        g.drawRoundedRectangle(outlineArea(area), glassCorner, 1.0f);
        textColour = strong ? palette::warmText : palette::warmText.withAlpha((juce::uint8)0xe0);
    }

    g.setColour(textColour.withMultipliedAlpha(opacity));
    g.setFont(themeFont(2, textHeight, 0.08f));
    g.drawText(text, area.translated(0.0f, down ? 1.0f : 0.0f), juce::Justification::centred, false);
}

void drawInsetShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float dx, float dy,
                     float radius)
{
    const float margin = std::abs(dx) + 2.0f * radius + std::abs(dy) + 4.0f;
    juce::Path frame;
    frame.addRectangle(shape.getBounds().expanded(margin));
    frame.addPath(shape);
    frame.setUsingNonZeroWinding(false);
    frame.applyTransform(juce::AffineTransform::translation(dx, dy));

    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(shape);
    if (radius <= 0.5f)
    {
        g.setColour(colour);
        g.fillPath(frame);
    }
    else
    {
        juce::DropShadow(colour, juce::roundToInt(radius), {}).drawForPath(g, frame);
    }
}

void drawTextAt(juce::Graphics& g, const juce::String& text, float x, float y, float height, int anchor,
                const juce::Font& font, juce::Colour colour)
{
    const float width = compat::stringWidth(font, text);
    const float left = anchor == anchorLeft ? x : (anchor == anchorCentre ? x - width / 2.0f : x - width);
    g.setFont(font);
    g.setColour(colour);
    g.drawText(text, juce::Rectangle<float>(left, y, width + 4.0f, height), juce::Justification::centredLeft,
               false);
}
} // namespace orbel
