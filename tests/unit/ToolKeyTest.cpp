/*
 * Tests how ToolKey paints itself by calling paintButton into an image and measuring the pixels. A
 * hover shows an outline, a press lowers the content by one row, a disabled key dims its ink, and
 * a toggled toggle-style key becomes a filled pill. KeyOnAParent places the key inside a parent,
 * so disabling the parent reaches the key.
 */
#include "uikit/ToolKey.h"

#include <gtest/gtest.h>

namespace
{
using orbel::parts::ToolKey;

// maxAlpha is the strongest alpha seen in the content area. topRow is the first row with any ink,
// or -1 when there is none.
struct Ink
{
    int maxAlpha = 0;
    int topRow = -1;
};

// Paints the key as the button would and measures its content, away from the outline's edge pixels.
juce::Image paintKey(ToolKey& key, bool highlighted, bool down)
{
    // A cleared, software-backed image of the key's own size, so that pixel reads return what
    // paintButton drew.
    juce::Image image(juce::Image::ARGB, key.getWidth(), key.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    key.paintButton(g, highlighted, down);
    return image;
}

Ink contentInk(const juce::Image& image)
{
    Ink ink;
    // Skips 2 rows at the top and bottom and 3 columns at each side, so the hover outline does not
    // count as content.
    for (int y = 2; y < image.getHeight() - 2; ++y)
        for (int x = 3; x < image.getWidth() - 3; ++x)
        {
            const int alpha = image.getPixelAt(x, y).getAlpha();
            // Rows are scanned from the top down, so the first nonzero alpha fixes topRow.
            if (alpha > 0 && ink.topRow < 0)
                ink.topRow = y;
            ink.maxAlpha = std::max(ink.maxAlpha, alpha);
        }
    return ink;
}

struct KeyOnAParent
{
    juce::Component parent;
    ToolKey key;

    // The key is 40 × 23 at the parent's origin, so pixel (20, 0) is the middle of its top edge.
    KeyOnAParent(const char* name, bool toggleStyle) : key(name, toggleStyle)
    {
        parent.setSize(100, 40);
        key.setBounds(0, 0, 40, 23);
        parent.addAndMakeVisible(key);
    }
};
} // namespace

TEST(ToolKeyPainting, HoverOutlinePressOffsetAndDisabledInk)
{
    // Runs once with a text label (a null glyph) and once with a glyph set.
    for (const auto* glyph : {static_cast<const char*>(nullptr), "\xe2\x86\xb6"})
    {
        SCOPED_TRACE(glyph == nullptr ? "label" : "glyph");
        KeyOnAParent plain("SAVE", false);
        plain.key.glyph = glyph;
        const auto rest = paintKey(plain.key, false, false);
        const auto hover = paintKey(plain.key, true, false);
        const auto pressed = paintKey(plain.key, false, true);

        EXPECT_EQ(rest.getPixelAt(20, 0).getAlpha(), 0) << "no outline at rest";
        // The alpha is forced to opaque so that only the colour is compared. The next line checks
        // that the outline is not faint.
        EXPECT_EQ(hover.getPixelAt(20, 0).withAlpha((juce::uint8)0xff).getARGB(), 0xff70331du);
        EXPECT_GT(hover.getPixelAt(20, 0).getAlpha(), 0x60);
        EXPECT_EQ(contentInk(pressed).topRow, contentInk(rest).topRow + 1) << "pressed content sits lower";

        // A disabled parent disables the key as well: no outline, no press offset, ink at 35 %.
        plain.parent.setEnabled(false);
        // Highlighted and down are both requested, yet the disabled key shows neither.
        const auto disabledHover = paintKey(plain.key, true, true);
        EXPECT_EQ(disabledHover.getPixelAt(20, 0).getAlpha(), 0);
        EXPECT_EQ(contentInk(disabledHover).topRow, contentInk(rest).topRow);
        // Within 2 alpha steps of 35 % of the resting ink.
        EXPECT_NEAR(contentInk(disabledHover).maxAlpha, contentInk(rest).maxAlpha * 0.35, 2.0);
    }
}

TEST(ToolKeyPainting, ToggledKeyIsAPillWithDarkInkWhetherHoveredOrNot)
{
    // The second argument makes this a toggle-style key.
    KeyOnAParent slot("A", true);
    slot.key.setToggleState(true, juce::dontSendNotification);
    for (const bool highlighted : {false, true})
    {
        const auto image = paintKey(slot.key, highlighted, false);
        // A toggled key paints an opaque pill out to its top edge whether or not it is
        // highlighted.
        EXPECT_EQ(image.getPixelAt(20, 0).getARGB(), 0xfffbece2u) << "the pill reaches the top edge";
        EXPECT_EQ(image.getPixelAt(3, 3).getARGB(), 0xfffbece2u);
        EXPECT_LT(image.getPixelAt(20, 11).getBrightness(), 0.9f) << "dark letter on the pill";
    }

    slot.key.setToggleState(false, juce::dontSendNotification);
    // Once untoggled, the corner pixel is clear again.
    EXPECT_EQ(paintKey(slot.key, false, false).getPixelAt(3, 3).getAlpha(), 0);
}
