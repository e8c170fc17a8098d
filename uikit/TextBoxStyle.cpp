/*
 * Styles a text box as a frameless field. Its background and both outlines are transparent so the
 * owner's painted frame shows through. It sets warm text and caret colours, a muted placeholder,
 * and a left indent of 32 px with icon room or 10 px without, plus 7 px at the top.
 */
#include "uikit/TextBoxStyle.h"

#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

namespace orbel
{
void styleTextBox(juce::TextEditor& box, const juce::String& placeholder, bool leaveIconRoom)
{
    box.setFont(themeFont(1, 15.0f, 0.02f));
    box.setTextToShowWhenEmpty(placeholder, palette::warmGrey);

    const juce::Colour transparent(0x00000000);
    box.setColour(juce::TextEditor::backgroundColourId, transparent);
    box.setColour(juce::TextEditor::outlineColourId, transparent);
    box.setColour(juce::TextEditor::focusedOutlineColourId, transparent);
    box.setColour(juce::TextEditor::textColourId, palette::warmText);
    box.setColour(juce::CaretComponent::caretColourId, palette::warmText);
    box.setColour(juce::TextEditor::highlightColourId, palette::cream.withAlpha((juce::uint8)0x33));

    box.setIndents(leaveIconRoom ? 32 : 10, 7);
}
} // namespace orbel
