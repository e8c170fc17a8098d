/*
 * Builds a patch that covers an area of the panel art by blending, row by row, between the art
 * just outside the area's left and right edges. The area is scaled from panel units to the image's
 * pixels, then clipped so that both sampled columns lie inside the image.
 */
#include "editor/CaptionPatch.h"

namespace marqen::ui
{
namespace
{
juce::Colour pixelOrTransparent(const juce::Image& image, int x, int y)
{
    if (!juce::isPositiveAndBelow(x, image.getWidth()) || !juce::isPositiveAndBelow(y, image.getHeight()))
        return juce::Colours::transparentBlack;
    return image.getPixelAt(x, y);
}
} // namespace

juce::Image makeCaptionPatch(const juce::Image& panelImage, juce::Rectangle<float> area)
{
    const int imageWidth = panelImage.getWidth(), imageHeight = panelImage.getHeight();
    // Panel units to pixels: a 2400-pixel-wide image gives sx = 2, so an area at x 100, width 20
    // covers columns 200 to 239.
    const float sx = (float)imageWidth / 1200.0f, sy = (float)imageHeight / 359.0f;
    const int px = juce::roundToInt(area.getX() * sx), pw = juce::roundToInt(area.getWidth() * sx);
    const int py = juce::roundToInt(area.getY() * sy), ph = juce::roundToInt(area.getHeight() * sy);

    // x0 is at least 1 and right at most imageWidth - 1, so columns x0 - 1 and x0 + w stay inside
    // the image.
    const int x0 = juce::jmax(px, 1);
    const int right = juce::jmin(px + pw, juce::jmax(imageWidth - 2, 0) + 1);
    const int y0 = juce::jmax(py, 0);
    const int bottom = juce::jmin(py + ph, juce::jmax(imageHeight, 0));
    int w = right - x0, h = bottom - y0;
    if (w < 0 || h < 0)
        w = h = 0;
    if (w == 0 || h == 0)
        return {};

    juce::Image patch(juce::Image::RGB, w, h, false);
    for (int r = 0; r < h; ++r)
    {
        const auto left = pixelOrTransparent(panelImage, x0 - 1, y0 + r);
        const auto rightPixel = pixelOrTransparent(panelImage, x0 + w, y0 + r);
        for (int j = 0; j < w; ++j)
            patch.setPixelAt(j, r, left.interpolatedWith(rightPixel, (float)(j + 1) / (float)(w + 1)));
    }
    return patch;
}
} // namespace marqen::ui
