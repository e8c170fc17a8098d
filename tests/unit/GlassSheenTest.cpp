/*
 * Tests applyGlassSheen, which rewrites the top rows of an image in place; its second argument is
 * the number of rows to treat. Rows past that count, and images where there is nothing to do, stay
 * unchanged. A uniform grey of 200 makes every change readable as a single channel value.
 */
#include "uikit/GlassSheen.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour grey{0xffc8c8c8}; // 200 on every channel

juce::Image greyImage(int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    image.clear(image.getBounds(), grey);
    return image;
}
} // namespace

TEST(GlassSheen, NothingToDoLeavesTheImageAlone)
{
    juce::Image null;
    // A null image, a zero row count, and a negative count on a transparent image must all be left
    // as they are.
    orbel::applyGlassSheen(null, 10);
    EXPECT_TRUE(null.isNull());

    auto image = greyImage(100, 4);
    orbel::applyGlassSheen(image, 0);
    EXPECT_EQ(image.getPixelAt(45, 0), grey);

    juce::Image clear(juce::Image::ARGB, 100, 4, true, juce::SoftwareImageType());
    orbel::applyGlassSheen(clear, -1);
    EXPECT_EQ(clear.getPixelAt(75, 0).getARGB(), 0u) << "transparent pixels stay transparent";
}

TEST(GlassSheen, DarkensTheMiddleEvenlyAndBrightensTheBandsMostAtTheTop)
{
    auto image = greyImage(100, 12);
    orbel::applyGlassSheen(image, 10);

    // Column 45 (x 0.455) lies outside both bands: s = (0.08 c^1.5 - 0.06 (1 - x)) * 0.42 = -0.01023,
    // so 200 becomes 200 (1 + s) = 197.95, stored as 198, on every covered row.
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(image.getPixelAt(45, row).getRed(), 198) << "row " << row;

    // Column 73 lies inside a band, so the sheen lifts it above 200 on every treated row, less at
    // row 9 than at row 0.
    const auto top = image.getPixelAt(73, 0);
    const auto bottom = image.getPixelAt(73, 9);
    EXPECT_GT(top.getRed(), bottom.getRed()) << "the row fade weakens the bands downwards";
    EXPECT_GT(bottom.getRed(), 200);
    EXPECT_GE(top.getRed(), top.getBlue()) << "the screen leans slightly warm";
    EXPECT_EQ(top.getAlpha(), 0xff);

    EXPECT_EQ(image.getPixelAt(73, 10), grey) << "rows past the count are untouched";
    EXPECT_EQ(image.getPixelAt(45, 11), grey);
}
