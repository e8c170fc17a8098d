/*
 * Paints the kit's popup menus. The background hook fills a rounded panel with layered gradients
 * and scan lines, clipped to an inset path, and then strokes two outlines around it. The item hook
 * draws a separator rule, or else the ticked or highlighted fill, the label on the left and a hint
 * on the right. Section headers use the same text drawing in a dimmer colour. All text goes
 * through drawMenuText, which upper-cases it, so item sizing measures the upper-cased text in the
 * same font.
 */
#include "uikit/MenuLook.h"

#include "uikit/Juce7Compat.h"
#include "uikit/MenuText.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

namespace orbel
{
namespace
{
using palette::cream;

// Font heights passed to drawMenuText for labels, hints and section headers; textInset is the
// horizontal padding on each side of a row's text.
constexpr float labelHeight = 11.5f;
constexpr float hintHeight = 10.0f;
constexpr float headerHeight = 9.0f;
constexpr float textInset = 9.0f;

// The alpha is a byte from 0 (transparent) to 255 (opaque); it is narrowed to uint8, so only that
// range is meant.
juce::Colour withAlphaByte(juce::Colour colour, int alpha)
{
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

// Uses the same face and tracking (0.12) as drawMenuText, so widths measured with this font match
// the drawn text.
juce::Font menuFont()
{
    return themeFont(2, labelHeight, 0.12f);
}

// Inset rectangles of the panel never turn negative, however narrow the menu.
juce::Rectangle<float> insetBox(float inset, float width, float height)
{
    // Example: width 10 with inset 6 would give -2, which is clamped to 0.
    return {inset, inset, juce::jmax(width - 2.0f * inset, 0.0f), juce::jmax(height - 2.0f * inset, 0.0f)};
}

// Paints with plain rectangles over the whole size; the caller clips to the rounded panel, so
// nothing spills past the corners.
void fillPanel(juce::Graphics& g, float w, float h)
{
    g.setGradientFill(juce::ColourGradient(withAlphaByte(palette::warmWidget, 0xd9), 0.0f, 0.0f,
                                           withAlphaByte(palette::warmWindow, 0xe6), 0.0f, h, false));
    g.fillRect(0.0f, 0.0f, w, h);

    g.setColour(withAlphaByte(cream, 6));
    // Draws one faint line on every other pixel row, starting at 1: for h = 5, lines fall at y = 1
    // and y = 3.
    for (float yy = 1.0f; yy < h; yy += 2.0f)
        g.fillRect(0.0f, yy, w, 1.0f);

    // The sheen fades diagonally from the top-left corner toward (0.4w, 0.28w), so its slant
    // depends only on the width.
    juce::ColourGradient sheen(withAlphaByte(cream, 0x14), 0.0f, 0.0f, withAlphaByte(cream, 0), 0.4f * w,
                               0.28f * w, false);
    sheen.addColour(0.55, withAlphaByte(cream, 5));
    g.setGradientFill(sheen);
    g.fillRect(0.0f, 0.0f, w, h);

    g.setColour(withAlphaByte(cream, 0x54));
    g.fillRect(4.0f, 1.0f, juce::jmax(w - 8.0f, 0.0f), 1.0f);
}

void drawSeparator(juce::Graphics& g, juce::Rectangle<float> row)
{
    // Flooring keeps both 1-pixel lines on whole pixel rows: a 9-high row at y = 20 has centre
    // 24.5, so the lines go at 24 and 25.
    const float yy = std::floor(row.getCentreY());
    const float width = juce::jmax(row.getWidth() - 12.0f, 0.0f);
    g.setColour(withAlphaByte(juce::Colours::black, 0x87));
    g.fillRect(row.getX() + 6.0f, yy, width, 1.0f);
    g.setColour(withAlphaByte(cream, 0x12));
    g.fillRect(row.getX() + 6.0f, yy + 1.0f, width, 1.0f);
}

void fillRowState(juce::Graphics& g, juce::Rectangle<float> row, bool highlighted,
                  const juce::PopupMenu::Item& item)
{
    // A ticked row keeps its dark fill and amber bar even under the pointer; a disabled row never
    // shows the highlight.
    if (item.isTicked)
    {
        g.setColour(withAlphaByte(juce::Colours::black, 0x38));
        g.fillRect(row);
        g.setColour(palette::amber);
        g.fillRect(row.withWidth(2.0f));
    }
    else if (highlighted && item.isEnabled)
    {
        g.setColour(withAlphaByte(cream, 0x0d));
        g.fillRect(row);
    }
}

juce::Colour labelColour(const juce::PopupMenu::Item& item)
{
    if (!item.isEnabled)
        return withAlphaByte(palette::warmSilver, 0x66);
    return item.isTicked ? palette::sand : palette::warmText;
}

juce::Rectangle<float> textArea(juce::Rectangle<float> row)
{
    return {row.getX() + textInset, row.getY(), juce::jmax(row.getWidth() - 2.0f * textInset, 0.0f),
            row.getHeight()};
}
} // namespace

// Example: hint "Ctrl+S" on a row with a sub-menu gives "Ctrl+S ▸"; an empty hint gives the mark
// alone, which drawMenuText then draws as a triangle.
juce::String popupHintText(const juce::PopupMenu::Item& item)
{
    auto hint = item.shortcutKeyDescription;
    if (item.subMenu != nullptr)
        hint = hint.isEmpty() ? subMenuMark : hint + " " + subMenuMark;
    return hint;
}

juce::Colour popupHintColour(const juce::String& hint)
{
    // The test is exact and case-sensitive.
    return hint == "ON" ? palette::sand : withAlphaByte(palette::warmSilver, 0x8c);
}

MenuLook::MenuLook()
{
    // These values match what the overrides below paint: warmText labels, sand for ticked rows and
    // the same faint cream highlight fill.
    setColour(juce::PopupMenu::backgroundColourId, withAlphaByte(palette::warmWidget, 0xe6));
    setColour(juce::PopupMenu::textColourId, palette::warmText);
    setColour(juce::PopupMenu::highlightedTextColourId, palette::sand);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, withAlphaByte(cream, 0x0d));
}

void MenuLook::drawPopupMenuBackgroundWithOptions(juce::Graphics& g, int width, int height,
                                                  const juce::PopupMenu::Options&)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // Leaves the area outside the rounded panel transparent.
    g.fillAll(juce::Colours::transparentBlack);

    juce::Path panel;
    panel.addRoundedRectangle(insetBox(1.0f, w, h), 6.0f);
    {
        // The saved state restores the clip at the end of the block, so the outlines drawn after
        // it are not cut by the panel path.
        juce::Graphics::ScopedSaveState clipped(g);
        g.reduceClipRegion(panel);
        fillPanel(g, w, h);
    }

    // Both strokes are concentric with the panel (inset 1, radius 6): half-pixel insets centre
    // each 1-pixel stroke on a pixel row.
    g.setColour(palette::warmMenu);
    g.drawRoundedRectangle(insetBox(0.5f, w, h), 6.5f, 1.0f);
    g.setColour(withAlphaByte(cream, 0x21));
    g.drawRoundedRectangle(insetBox(1.5f, w, h), 5.5f, 1.0f);
}

void MenuLook::drawPopupMenuItemWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isHighlighted, const juce::PopupMenu::Item& item,
                                            const juce::PopupMenu::Options&)
{
    const auto row = area.toFloat();
    if (item.isSeparator)
    {
        drawSeparator(g, row);
        return;
    }

    fillRowState(g, row, isHighlighted, item);
    const auto text = textArea(row);
    // The label and the hint share one text area, justified to opposite sides.
    drawMenuText(g, item.text, text, juce::Justification::centredLeft, labelColour(item), labelHeight);

    const auto hint = popupHintText(item);
    if (hint.isNotEmpty())
        drawMenuText(g, hint, text, juce::Justification::centredRight, popupHintColour(hint), hintHeight);
}

void MenuLook::drawPopupMenuSectionHeaderWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName,
                                                     const juce::PopupMenu::Options&)
{
    drawMenuText(g, sectionName, textArea(area.toFloat()), juce::Justification::centredLeft,
                 palette::warmSilver, headerHeight);
}

juce::Font MenuLook::getPopupMenuFont()
{
    return menuFont();
}

void MenuLook::getIdealPopupMenuItemSizeWithOptions(const juce::String& text, bool isSeparator, int,
                                                    int& idealWidth, int& idealHeight,
                                                    const juce::PopupMenu::Options&)
{
    // Nine pixels leave room for the separator's two 1-pixel rules around the row's centre.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    // Measures the upper-cased text because that is what gets drawn; the fixed 90 added to that
    // width is all the room left for the insets and the hint.
    idealWidth = juce::roundToInt(compat::stringWidth(menuFont(), text.toUpperCase())) + 90;
    idealHeight = 21;
}

int MenuLook::getPopupMenuBorderSizeWithOptions(const juce::PopupMenu::Options&)
{
    return 10;
}
} // namespace orbel
