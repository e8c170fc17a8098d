#include "uikit/BoxBlur.h"

#include <algorithm>
#include <vector>

namespace orbel
{
namespace
{
constexpr int blurRadius = 4;
constexpr int kernelSize = 2 * blurRadius + 1;
constexpr int bytesPerPixel = 4;

// A line of pixels inside the bitmap: `count` pixels, `step` bytes apart.
struct PixelLine
{
    juce::uint8* first;
    int count;
    int step;

    juce::uint8& at(int index, int channel) const { return first[index * step + channel]; }
};

// The running sum keeps each line O(n) whatever the radius; results go to `scratch` first so that
// every output is computed from the line's unfiltered values.
void blurLine(const PixelLine& line, std::vector<int>& scratch)
{
    const int last = line.count - 1;
    for (int channel = 0; channel < bytesPerPixel; ++channel)
    {
        int sum = 0;
        for (int j = -blurRadius; j <= blurRadius; ++j)
            sum += line.at(std::clamp(j, 0, last), channel);

        for (int i = 0; i < line.count; ++i)
        {
            scratch[(size_t)(i * bytesPerPixel + channel)] = sum / kernelSize;
            sum += line.at(std::min(i + 1 + blurRadius, last), channel) -
                   line.at(std::max(i - blurRadius, 0), channel);
        }
    }

    for (int i = 0; i < line.count; ++i)
        for (int channel = 0; channel < bytesPerPixel; ++channel)
            line.at(i, channel) = (juce::uint8)scratch[(size_t)(i * bytesPerPixel + channel)];
}
} // namespace

void boxBlur(juce::Image& image)
{
    // Only 4-byte pixels are blurred; other formats would read past the end of their lines.
    if (!image.isValid() || image.getFormat() != juce::Image::ARGB)
        return;

    const int width = image.getWidth();
    const int height = image.getHeight();
    juce::Image::BitmapData pixels(image, 0, 0, width, height, juce::Image::BitmapData::readWrite);

    std::vector<int> scratch((size_t)(std::max(width, height) * bytesPerPixel), 0);

    for (int y = 0; y < height; ++y)
        blurLine({pixels.getLinePointer(y), width, pixels.pixelStride}, scratch);

    for (int x = 0; x < width; ++x)
        blurLine({pixels.getPixelPointer(x, 0), height, pixels.lineStride}, scratch);
}
} // namespace orbel
