/*
 * Checks two theme pieces. The alpha helpers must turn a float alpha into a byte by rounding and
 * clamping at both ends. styleTextBox must give a text editor the search field's indents, font and
 * colours.
 */
#include "uikit/Palette.h"
#include "uikit/TextBoxStyle.h"
#include "uikit/ThemeColours.h"
#include "uikit/ThemeFont.h"

#include <gtest/gtest.h>

TEST(ThemeColours, AlphaFollowsTheFloatToByteRule)
{
    struct Case
    {
        float alpha;
        // The byte expected in the top eight bits of the ARGB value.
        int byte;
    };
    // 0.1 × 255 is 25.5 exactly in single precision and rounds to the even 26.
    const Case cases[] = {{-0.5f, 0},  {0.0f, 0},   {0.1f, 26}, {0.072f, 18},
                          {0.5f, 128}, {1.0f, 255}, {3.0f, 255}};
    // Alphas out of range clamp, so -0.5 gives 0 and 3.0 gives 255. 0.5 × 255 = 127.5 rounds to
    // 128, and 0.072 × 255 ≈ 18.36 rounds to 18.
    for (const auto& c : cases)
    {
        // blackWithAlpha has no colour bits, so the whole ARGB value is the byte shifted into the
        // alpha position.
        EXPECT_EQ(orbel::blackWithAlpha(c.alpha).getARGB(), (juce::uint32)c.byte << 24) << c.alpha;
        EXPECT_EQ(orbel::tintWithAlpha(c.alpha).getARGB(), ((juce::uint32)c.byte << 24) | 0xf6e6dau)
            << c.alpha;
    }
}

TEST(TextBoxStyle, SearchFieldLook)
{
    // Runs once with room for a search icon and once without; only the left indent depends on it.
    for (const bool iconRoom : {true, false})
    {
        juce::TextEditor box;
        box.setText("before");
        orbel::styleTextBox(box, "Search presets, tags, descriptions...", iconRoom);

        // The icon room widens the left indent from 10 to 32.
        EXPECT_EQ(box.getLeftIndent(), iconRoom ? 32 : 10);
        EXPECT_EQ(box.getTopIndent(), 7);
        EXPECT_EQ(box.getTextToShowWhenEmpty(), "Search presets, tags, descriptions...");
        EXPECT_EQ(box.getFont().getTypefaceName(), orbel::themeFont(1, 15.0f, 0.0f).getTypefaceName());
        EXPECT_EQ(box.getFont().getTypefaceStyle(), "SemiBold");
        EXPECT_FLOAT_EQ(box.getFont().getHeight(), 15.0f);
        EXPECT_FLOAT_EQ(box.getFont().getExtraKerningFactor(), 0.02f);

        // The background and both outlines are fully transparent, so the field shows whatever lies
        // behind it.
        EXPECT_EQ(box.findColour(juce::TextEditor::backgroundColourId).getARGB(), 0u);
        EXPECT_EQ(box.findColour(juce::TextEditor::outlineColourId).getARGB(), 0u);
        EXPECT_EQ(box.findColour(juce::TextEditor::focusedOutlineColourId).getARGB(), 0u);
        EXPECT_EQ(box.findColour(juce::TextEditor::textColourId).getARGB(), 0xfffbece2u);
        EXPECT_EQ(box.findColour(juce::CaretComponent::caretColourId).getARGB(), 0xfffbece2u);
        EXPECT_EQ(box.findColour(juce::TextEditor::highlightColourId).getARGB(), 0x33f6e6dau);
    }
}
