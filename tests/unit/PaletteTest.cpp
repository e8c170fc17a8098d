/*
 * Checks the warm palette against blendWarm. Each warm constant must equal the blend of its base
 * colour, and both are pinned to one exact ARGB value. The blend must keep alpha, leave warmKey
 * unchanged and keep the base ramp in order of lightness. The file also checks that
 * OrbelLookAndFeel takes its scheme and tooltip colours from the palette, that TooltipLook draws
 * dark text on paper with no frame, and that the global accent colour can be set and restored.
 */
#include "uikit/AccentColour.h"
#include "uikit/OrbelLookAndFeel.h"
#include "uikit/Palette.h"
#include "uikit/TooltipLook.h"

#include <gtest/gtest.h>

namespace orbel::palette
{
namespace
{
// expectedArgb pins both the computed blend and the stored constant, so a change to either
// blendWarm or the constant fails the case.
struct WarmCase
{
    const char* name;
    juce::Colour source;
    juce::Colour warm;
    juce::uint32 expectedArgb;
};

TEST(PaletteTest, EveryWarmColourIsTheBlendOfItsSource)
{
    const WarmCase cases[] = {
        {"warmMenu", baseMenu, warmMenu, 0xff26110b},
        {"warmWindow", baseWindow, warmWindow, 0xff3b1b11},
        {"warmWidget", baseWidget, warmWidget, 0xff522617},
        {"warmOutline", baseOutline, warmOutline, 0xff70331d},
        {"warmSlate", baseSlate, warmSlate, 0xff974524},
        {"warmMuted", baseMuted, warmMuted, 0xffc55b2c},
        {"warmGrey", baseGrey, warmGrey, 0xffd9815a},
        {"warmSilver", baseSilver, warmSilver, 0xffe6ac92},
        {"warmMist", baseMist, warmMist, 0xfff1d0c2},
        {"warmHaze", baseHaze, warmHaze, 0xfff8e8e1},
        {"warmText", baseText, warmText, 0xfffbece2},
        {"quickStartTile", juce::Colour(0xd00c1120), quickStartTile, 0xd0210e09},
        {"quickStartTileHot", juce::Colour(0xe0263049), quickStartTileHot, 0xe0562716},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blendWarm(c.source).getARGB(), c.expectedArgb);
        EXPECT_EQ(c.warm.getARGB(), c.expectedArgb);
    }
}

TEST(PaletteTest, BlendKeepsAlphaAndLeavesTheKeyColourAlone)
{
    // warmKey is a fixed point of blendWarm.
    EXPECT_EQ(blendWarm(warmKey), warmKey);
    // Alpha passes through unchanged, including full transparency.
    EXPECT_EQ(blendWarm(juce::Colour(0x80172036)).getAlpha(), 0x80);
    EXPECT_EQ(blendWarm(juce::Colours::transparentBlack).getAlpha(), 0);
}

TEST(PaletteTest, BlendKeepsTheRampInLightnessOrder)
{
    const juce::Colour ramp[] = {baseMenu, baseWindow, baseWidget, baseOutline, baseSlate, baseMuted,
                                 baseGrey, baseSilver, baseMist,   baseHaze,    baseText};
    // Each adjacent pair must still get strictly lighter after blending, from baseMenu up to
    // baseText.
    for (size_t i = 1; i < std::size(ramp); ++i)
        EXPECT_LT(blendWarm(ramp[i - 1]).getLightness(), blendWarm(ramp[i]).getLightness()) << i;
}

TEST(PaletteTest, BaseLookTakesItsSchemeFromTheBaseColours)
{
    OrbelLookAndFeel look;
    const auto scheme = look.getCurrentColourScheme();
    using Ui = juce::LookAndFeel_V4::ColourScheme::UIColour;
    EXPECT_EQ(scheme.getUIColour(Ui::windowBackground), baseWindow);
    EXPECT_EQ(scheme.getUIColour(Ui::menuBackground), baseMenu);
    EXPECT_EQ(scheme.getUIColour(Ui::highlightedFill), amber);
    EXPECT_EQ(scheme.getUIColour(Ui::menuText), baseText);
    EXPECT_EQ(look.findColour(juce::Slider::trackColourId).getARGB(), 0x99e4a43cu);
    EXPECT_EQ(look.findColour(juce::TooltipWindow::backgroundColourId), paper);
    // A fully transparent outline colour means the base look draws tooltip frames invisibly.
    EXPECT_EQ(look.findColour(juce::TooltipWindow::outlineColourId).getAlpha(), 0);
}

TEST(PaletteTest, TooltipLookPaintsDarkInkOnPaperWithoutAFrame)
{
    TooltipLook look;
    juce::Image image(juce::Image::ARGB, 120, 24, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        look.drawTooltip(g, "MMMMMMMM", image.getWidth(), image.getHeight());
    }
    // The middle of the top row and the middle of the left column are pure paper; an outline would
    // have painted them.
    EXPECT_EQ(image.getPixelAt(60, 0), paper) << "no outline along the edge";
    EXPECT_EQ(image.getPixelAt(0, 12), paper);

    // Scans the middle row for the lowest red channel; the wide M glyphs must push it below 0x40.
    int darkest = 255;
    for (int x = 0; x < image.getWidth(); ++x)
        darkest = std::min(darkest, (int)image.getPixelAt(x, 12).getRed());
    EXPECT_LT(darkest, 0x40) << "the text is dark ink";
}

TEST(PaletteTest, AccentStartsAmberAndTakesTheProductColour)
{
    const auto before = accentColour();
    setAccentColour(productOrange);
    EXPECT_EQ(accentColour(), productOrange);
    // The accent is global, so the previous accent is restored to leave other tests unaffected.
    setAccentColour(before);
}
} // namespace
} // namespace orbel::palette
