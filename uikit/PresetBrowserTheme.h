/*
 * Inline helpers that paint and style the preset browser from the shared palette. One gives a
 * cream tint at a chosen opacity, one fills a translucent rounded panel with a faint outline, and
 * one makes a text editor see-through, with warm text, caret and placeholder colours.
 */
#pragma once

// Stand-in for the theme toolbox calls the browser paints with, until the kit's own land.
#include "uikit/AccentColour.h"
#include "uikit/GlassPainters.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
inline juce::Colour tintWithAlpha(float alpha)
{
    return palette::cream.withAlpha(alpha);
}

inline void drawPanelBackground(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(palette::warmMenu.withAlpha((juce::uint8)0x8c));
    g.fillRoundedRectangle(area, 6.0f);
    g.setColour(palette::cream.withAlpha((juce::uint8)0x1a));
    // The outline is stroked on a rectangle inset by half a unit, so its one-unit line lies inside
    // the filled panel's edge instead of straddling it.
    g.drawRoundedRectangle(area.reduced(0.5f), 6.0f, 1.0f);
}

inline void styleTextBox(juce::TextEditor& box, const juce::String& placeholder, bool leaveIconRoom)
{
    box.setFont(themeFont(1, 15.0f, 0.02f));
    box.setTextToShowWhenEmpty(placeholder, palette::warmGrey);
    box.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    box.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    box.setColour(juce::TextEditor::textColourId, palette::warmText);
    box.setColour(juce::CaretComponent::caretColourId, palette::warmText);
    box.setColour(juce::TextEditor::highlightColourId, palette::cream.withAlpha((juce::uint8)0x33));
    // The left indent is 32 when the caller asks for room for an icon and 10 otherwise; the top
    // indent is 7 either way.
    box.setIndents(leaveIconRoom ? 32 : 10, 7);
}
} // namespace orbel
