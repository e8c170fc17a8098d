/*
 * Tests the lower-level glass drawing helpers by painting into small transparent software images
 * and checking alpha at chosen pixels. drawInsetShadow keeps its shadow inside a shape. drawTextAt
 * places text by an anchor. drawPanelBackground fills a rounded translucent panel with an outline,
 * and drawGlowStroke draws a shape moved by an offset, hard or blurred depending on its radius.
 * Each test checks both where paint lands and where it must not, and passes degenerate inputs such
 * as a zero offset, an empty path or a sub-pixel width.
 */
#include "uikit/GlassPainters.h"

#include <gtest/gtest.h>

namespace
{
// The square covers pixels 5 to 14 on each axis, so row 5 is its top inner row and row 4 lies just
// outside it.
juce::Image insetShadowOfASquare(float dx, float dy, float radius)
{
    juce::Image image(juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    juce::Path square;
    square.addRectangle(5.0f, 5.0f, 10.0f, 10.0f);
    orbel::drawInsetShadow(g, square, juce::Colours::black, dx, dy, radius);
    g.setColour(juce::Colours::red);
    g.fillRect(0, 0, 1, 1); // the graphics state is restored: this lands outside the square's clip
    return image;
}
} // namespace

TEST(InsetShadow, HardBandAlongTheInnerTopEdgeOnlyInsideTheShape)
{
    // A downward offset of 1 with no blur gives exactly one opaque row at the top and nothing on
    // the side edges.
    const auto image = insetShadowOfASquare(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(image.getPixelAt(10, 5).getAlpha(), 0xff) << "the top inner row";
    EXPECT_EQ(image.getPixelAt(10, 6).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(10, 4).getAlpha(), 0) << "nothing outside the shape";
    EXPECT_EQ(image.getPixelAt(5, 10).getAlpha(), 0) << "no band on the left edge";
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::red);
}

TEST(InsetShadow, NoOffsetAndNoRadiusDrawsNothingAndABlurFadesInwards)
{
    const auto none = insetShadowOfASquare(0.0f, 0.0f, 0.0f);
    for (int y = 5; y < 15; ++y)
        EXPECT_EQ(none.getPixelAt(10, y).getAlpha(), 0) << y;

    // A radius of 3 spreads the band inwards, so alpha falls between row 5 and row 8, yet row 4
    // above the shape stays empty.
    const auto soft = insetShadowOfASquare(0.0f, 1.0f, 3.0f);
    EXPECT_GT(soft.getPixelAt(10, 5).getAlpha(), soft.getPixelAt(10, 8).getAlpha());
    EXPECT_GT(soft.getPixelAt(10, 5).getAlpha(), 0);
    EXPECT_EQ(soft.getPixelAt(10, 4).getAlpha(), 0);
}

TEST(DrawTextAt, AnchorsPlaceTheTextByItsLeftCentreOrRightEdge)
{
    const juce::Font font(20.0f);
    // The expected span is measured with the same font, so the check does not depend on glyph
    // widths. Anchoring at x = 100 puts the left edge at 100, 100 - width / 2 or 100 - width.
    const float width = font.getStringWidthFloat("WWW");
    for (const int anchor : {orbel::anchorLeft, orbel::anchorCentre, orbel::anchorRight})
    {
        juce::Image image(juce::Image::ARGB, 200, 30, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        orbel::drawTextAt(g, "WWW", 100.0f, 0.0f, 30.0f, anchor, font, juce::Colours::white);

        // left starts past the image and right before it, so the first painted pixel found sets
        // both.
        int left = 200, right = -1;
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 30; ++y)
                if (image.getPixelAt(x, y).getAlpha() > 0)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const float expectedLeft = anchor == orbel::anchorLeft     ? 100.0f
                                   : anchor == orbel::anchorCentre ? 100.0f - width / 2.0f
                                                                   : 100.0f - width;
        EXPECT_NEAR(left, expectedLeft, 2.0) << "anchor " << anchor;
        EXPECT_NEAR(right, expectedLeft + width, 3.0) << "anchor " << anchor;
    }
}

namespace
{
juce::Image blankImage(int w, int h)
{
    return juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}
} // namespace

TEST(PanelBackground, TranslucentWarmFillInsideAFaintTintOutline)
{
    auto image = blankImage(40, 30);
    {
        juce::Graphics g(image);
        orbel::drawPanelBackground(g, {0.0f, 0.0f, 40.0f, 30.0f});
    }
    const auto fill = image.getPixelAt(20, 15);
    EXPECT_EQ(fill.getAlpha(), 0x8c);
    // Premultiplied storage may round a channel by one.
    EXPECT_NEAR(fill.getRed(), 0x26, 1);
    EXPECT_NEAR(fill.getGreen(), 0x11, 1);
    EXPECT_NEAR(fill.getBlue(), 0x0b, 1);
    // The outline runs along the edge: a faint light line over nothing but the fill's own alpha there.
    const auto edge = image.getPixelAt(20, 0);
    // On row 0 the outline adds to the fill, so the edge pixel's alpha and red both exceed the
    // inner fill's.
    EXPECT_GT(edge.getAlpha(), 0x8c);
    EXPECT_GT(edge.getRed(), fill.getRed());
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "rounded corner";

    // A sliver narrower than a pixel still paints without tripping over a negative outline.
    auto sliver = blankImage(4, 10);
    juce::Graphics g(sliver);
    // A rectangle 0.6 wide at x = 1 is thinner than a pixel; the test passes as long as painting
    // completes.
    orbel::drawPanelBackground(g, {1.0f, 0.0f, 0.6f, 10.0f});
}

TEST(GlowStroke, HardFillAtSmallRadiusAndASoftHaloAroundTheMovedShape)
{
    juce::Path square;
    square.addRectangle(10.0f, 10.0f, 10.0f, 10.0f);

    auto hard = blankImage(40, 40);
    {
        juce::Graphics g(hard);
        // A radius of 0.5 gives a hard fill. The square spans 10 to 20 and moves down by 5, so it
        // covers rows 15 to 24: row 12 is above it and row 26 is below it.
        orbel::drawGlowStroke(g, square, juce::Colours::black, 0.0f, 5.0f, 0.5f);
    }
    EXPECT_EQ(hard.getPixelAt(15, 12).getAlpha(), 0) << "moved down by 5";
    EXPECT_EQ(hard.getPixelAt(15, 16).getAlpha(), 0xff);
    EXPECT_EQ(hard.getPixelAt(15, 24).getAlpha(), 0xff);
    EXPECT_EQ(hard.getPixelAt(15, 26).getAlpha(), 0);

    auto soft = blankImage(40, 40);
    {
        juce::Graphics g(soft);
        // A radius of 6 blurs the shape, so alpha reaches row 28 beyond the moved square and falls
        // off from row 20 outwards.
        orbel::drawGlowStroke(g, square, juce::Colours::black, 0.0f, 5.0f, 6.0f);
    }
    EXPECT_GT(soft.getPixelAt(15, 28).getAlpha(), 0) << "the blur spreads beyond the shape";
    EXPECT_GT(soft.getPixelAt(15, 20).getAlpha(), soft.getPixelAt(15, 28).getAlpha());

    auto none = blankImage(10, 10);
    juce::Graphics g(none);
    // An empty path draws nothing, with or without blur.
    orbel::drawGlowStroke(g, juce::Path(), juce::Colours::black, 0.0f, 2.0f, 6.0f);
    orbel::drawGlowStroke(g, juce::Path(), juce::Colours::black, 0.0f, 2.0f, 0.0f);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(none.getPixelAt(5, y).getAlpha(), 0);
}
