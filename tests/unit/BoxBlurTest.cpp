/*
 * Checks orbel::boxBlur against hand-computed values: one-row images, a lone pixel spread first
 * along its row and then down its column, a uniform image over repeated passes, and images the
 * blur must leave alone. greyImage writes the same value into all four bytes of each pixel. That
 * lets bytesOf read any one channel, alpha included, back as a plain list of ints in row-major
 * order.
 */
#include "uikit/BoxBlur.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// An ARGB image whose four bytes of pixel (x, y) all hold value(x, y): a valid premultiplied grey.
template <typename ValueOf> juce::Image greyImage(int width, int height, ValueOf value)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int byte = 0; byte < 4; ++byte)
                pixels.getPixelPointer(x, y)[byte] = (juce::uint8)value(x, y);
    return image;
}

std::vector<int> bytesOf(const juce::Image& image, int byte)
{
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    std::vector<int> bytes;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            bytes.push_back(pixels.getPixelPointer(x, y)[byte]);
    return bytes;
}

std::vector<int> blurredRow(const std::vector<int>& row)
{
    // A width-by-1 image whose pixel x holds row[x]. Only byte 0 is read back, because all four
    // bytes carry the same value.
    auto image = greyImage((int)row.size(), 1, [&](int x, int) { return row[(size_t)x]; });
    orbel::boxBlur(image);
    return bytesOf(image, 0);
}
} // namespace

TEST(BoxBlur, OneRowAgainstHandComputedValues)
{
    struct Case
    {
        const char* what;
        std::vector<int> row;
        std::vector<int> expected;
    };
    const std::vector<int> zeros(12, 0);
    auto leftEdge = zeros;
    leftEdge[0] = 255;
    // The clamped window counts the edge pixel five times at x 0, four at x 1, ... once at x 4.
    const std::vector<int> leftEdgeBlurred{141, 113, 85, 56, 28, 0, 0, 0, 0, 0, 0, 0};

    std::vector<int> alternating;
    for (int x = 0; x < 20; ++x)
        alternating.push_back(x % 2 == 0 ? 255 : 0);

    // A lone pixel clamps to nine copies of itself: 9 × 77 / 9 = 77. For {0, 90, 180} at x 0, the
    // window -4..4 clamps to five 0s, one 90 and three 180s, giving 630 / 9 = 70. At x 1 it gives
    // (90 + 4 × 180) / 9 = 90, and at x 2 (90 + 5 × 180) / 9 = 110.
    for (const Case& c : {Case{"edge pixel", leftEdge, leftEdgeBlurred}, Case{"single pixel", {77}, {77}},
                          Case{"shorter than the kernel", {0, 90, 180}, {70, 90, 110}}})
        EXPECT_EQ(blurredRow(c.row), c.expected) << c.what;

    // Away from the edges a 9-wide window holds five or four of the 255s, truncated: 141 or 113.
    const auto blurred = blurredRow(alternating);
    // Starts at 4 and stops 4 before the end, so every checked window lies wholly inside the row
    // and no clamping enters.
    for (size_t x = 4; x + 4 < alternating.size(); ++x)
        EXPECT_EQ(blurred[x], alternating[x] == 255 ? 141 : 113) << "x " << x;
}

TEST(BoxBlur, LonePixelSpreadsToA9By9SquareAfterRowsThenColumns)
{
    auto image = greyImage(21, 21, [](int x, int y) { return x == 10 && y == 10 ? 255 : 0; });
    orbel::boxBlur(image);

    // 255 / 9 = 28 along the row, then 28 / 9 = 3 down the columns, on every byte including alpha.
    for (int byte = 0; byte < 4; ++byte)
    {
        const auto bytes = bytesOf(image, byte);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x)
            {
                // Within 4 of the lit pixel on both axes is the 9 × 9 square that the two passes
                // reach. The bytes are row-major, so pixel (x, y) sits at y × 21 + x.
                const bool inSquare = std::abs(x - 10) <= 4 && std::abs(y - 10) <= 4;
                ASSERT_EQ(bytes[(size_t)(y * 21 + x)], inSquare ? 3 : 0)
                    << x << ", " << y << " byte " << byte;
            }
    }
}

TEST(BoxBlur, UniformImageStaysUnchangedOverPasses)
{
    // Every window of a constant image averages to that constant, clamped edges included. So 9 ×
    // 200 / 9 = 200 must survive three passes with no truncation drift.
    auto image = greyImage(13, 7, [](int, int) { return 200; });
    for (int pass = 0; pass < 3; ++pass)
        orbel::boxBlur(image);
    for (int byte = 0; byte < 4; ++byte)
        EXPECT_EQ(bytesOf(image, byte), std::vector<int>(13 * 7, 200));
}

TEST(BoxBlur, NullAndNonArgbImagesAreLeftAlone)
{
    juce::Image null;
    orbel::boxBlur(null);
    EXPECT_TRUE(null.isNull());

    // Cleared to black with one white pixel. A blur would carry white into the black neighbour at
    // x 1, so both pixels staying as set shows the RGB image was left as it was.
    juce::Image rgb(juce::Image::RGB, 3, 1, true, juce::SoftwareImageType());
    rgb.setPixelAt(0, 0, juce::Colours::white);
    orbel::boxBlur(rgb);
    EXPECT_EQ(rgb.getPixelAt(0, 0), juce::Colours::white);
    EXPECT_EQ(rgb.getPixelAt(1, 0), juce::Colours::black);
}
