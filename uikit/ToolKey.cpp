/*
 * Paints a small bar key. A toggled toggle-style key is a filled pill; otherwise the key shows an
 * outline on hover. The content is either the UTF-8 glyph in the symbol font, or the button text.
 * Text containing arrows is split into runs of arrow and non-arrow characters, each in its own
 * font, and the runs are laid out as one centred line.
 */
#include "uikit/ToolKey.h"

#include "uikit/GlassPainters.h"
#include "uikit/Juce7Compat.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

#include <vector>

namespace orbel::parts
{
namespace
{
constexpr float keyCorner = 3.0f;
constexpr float disabledAlpha = 0.35f;

juce::Font labelFont()
{
    return themeFont(1, 11.0f, 0.08f);
}

// Barlow has no arrows (the copy key reads "A → B"), and the framework has no per-glyph fallback.
bool isArrow(juce::juce_wchar c)
{
    // Matches the Unicode Arrows block, U+2190 to U+21FF.
    return c >= 0x2190 && c <= 0x21ff;
}

struct LabelRun
{
    juce::String text;
    juce::Font font;
};

// Consecutive characters of the same kind join one run. For example, "A → B" becomes "A ", "→" and
// " B", with the middle run in the symbol font.
std::vector<LabelRun> splitAtArrows(const juce::String& text)
{
    std::vector<LabelRun> runs;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const bool arrow = isArrow(*p);
        // A new run starts on the first character, or when the arrow-ness changes from the last
        // character of the current run.
        if (runs.empty() || arrow != isArrow(runs.back().text.getLastCharacter()))
            runs.push_back({{}, arrow ? symbolFont(11.0f) : labelFont()});
        runs.back().text += *p;
    }
    return runs;
}
} // namespace

ToolKey::ToolKey(const juce::String& name, bool toggleStyleToUse)
    : juce::Button(name), toggleStyle(toggleStyleToUse)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // A key of the bar never holds the keyboard focus: Return or space would press it behind a dialog.
    setWantsKeyboardFocus(false);
}

bool ToolKey::showsToggledPill() const
{
    return toggleStyle && getToggleState();
}

juce::Colour ToolKey::contentColour() const
{
    const auto colour = showsToggledPill() ? palette::warmMenu : palette::warmSilver;
    // Disabled keys keep their colour at 35% of its alpha.
    return isEnabled() ? colour : colour.withMultipliedAlpha(disabledAlpha);
}

void ToolKey::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    if (showsToggledPill())
    {
        g.setColour(palette::warmText);
        g.fillRoundedRectangle(bounds, keyCorner);
    }
    else if (highlighted && isEnabled())
    {
        g.setColour(palette::warmOutline);
        g.drawRoundedRectangle(bounds.reduced(0.5f), keyCorner, 1.0f);
    }

    // A pressed key shifts its content down 1 px, but only while enabled.
    const float dy = down && isEnabled() ? 1.0f : 0.0f;
    if (glyph != nullptr)
    {
        g.setColour(contentColour());
        g.setFont(symbolFont(glyphHeight));
        g.drawText(juce::String::fromUTF8(glyph), bounds.withY(dy), juce::Justification::centred, false);
    }
    else
    {
        drawLabel(g, dy);
    }
}

void ToolKey::drawLabel(juce::Graphics& g, float dy) const
{
    const auto runs = splitAtArrows(getButtonText());
    // A label of a single run (no arrows, or nothing but arrows) is drawn centred in the label
    // font.
    if (runs.size() <= 1)
    {
        drawTextAt(g, getButtonText(), (float)getWidth() / 2.0f, dy, (float)getHeight(), anchorCentre,
                   labelFont(), contentColour());
        return;
    }

    // The widths of all runs are summed first, so the mixed line can be centred as a whole before
    // the runs are drawn left to right.
    float totalWidth = 0.0f;
    for (const auto& run : runs)
        totalWidth += compat::stringWidth(run.font, run.text);
    float x = ((float)getWidth() - totalWidth) / 2.0f;
    for (const auto& run : runs)
    {
        drawTextAt(g, run.text, x, dy, (float)getHeight(), anchorLeft, run.font, contentColour());
        x += compat::stringWidth(run.font, run.text);
    }
}
} // namespace orbel::parts
