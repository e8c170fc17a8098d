/*
 * Makes the overlay's frosted backdrop. It works on a software ARGB copy, halves it repeatedly by
 * averaging 2 x 2 blocks, resamples what is left to the exact target size, and then box-blurs the
 * small result in place several times. Blurring the reduced image keeps the blur passes cheap.
 */
#include "uikit/GlassOverlayBackdrop.h"

#include "uikit/BoxBlur.h"

#include <algorithm>

namespace orbel
{
namespace
{
constexpr int reduction = 4;
constexpr int blurPasses = 3;

juce::Image halved(const juce::Image& source)
{
    // An odd size drops its last column or row: a 7-wide image halves to 3.
    const int width = source.getWidth() / 2;
    const int height = source.getHeight() / 2;
    juce::Image half(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData from(source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to(half, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const juce::uint8* quad[] = {
                from.getPixelPointer(2 * x, 2 * y), from.getPixelPointer(2 * x + 1, 2 * y),
                from.getPixelPointer(2 * x, 2 * y + 1), from.getPixelPointer(2 * x + 1, 2 * y + 1)};
            auto* out = to.getPixelPointer(x, y);
            // Each of the four bytes is averaged on its own, with +2 so the result rounds to
            // nearest: values 1, 2, 2, 2 give (7 + 2) / 4 = 2.
            for (int byte = 0; byte < 4; ++byte)
                out[byte] =
                    (juce::uint8)((quad[0][byte] + quad[1][byte] + quad[2][byte] + quad[3][byte] + 2) / 4);
        }
    return half;
}

juce::Image stretched(const juce::Image& source, int width, int height)
{
    juce::Image result(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(result);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(source, result.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    return result;
}
} // namespace

juce::Image downscaleImage(const juce::Image& source, int width, int height)
{
    // A copy, so that blurring the result never reaches the caller's pixels.
    auto current =
        juce::SoftwareImageType().convert(source).convertedToFormat(juce::Image::ARGB).createCopy();
    // Example: an 800 x 600 source with a 200 x 150 target halves to 400 x 300 and then to 200 x
    // 150. It stops there because 200 is less than 400, and it is returned as is, with no
    // resampling.
    while (current.getWidth() >= 2 * width && current.getHeight() >= 2 * height)
        current = halved(current);
    if (current.getWidth() == width && current.getHeight() == height)
        return current;
    return stretched(current, width, height);
}

juce::Image blurSnapshot(const juce::Image& snapshot)
{
    if (snapshot.isNull())
        return {};
    // std::max keeps a tiny snapshot at least 1 x 1. Without it, a 3-pixel-wide snapshot would
    // give a width of 0.
    auto backdrop = downscaleImage(snapshot, std::max(1, snapshot.getWidth() / reduction),
                                   std::max(1, snapshot.getHeight() / reduction));
    for (int pass = 0; pass < blurPasses; ++pass)
        boxBlur(backdrop);
    return backdrop;
}
} // namespace orbel
