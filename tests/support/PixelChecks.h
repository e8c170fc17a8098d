#pragma once

// What a look at a rendered picture checks, as pixel tests: colours at known points, where the ink of a
// text or a shape lies, and that nothing was drawn where nothing belongs.
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace pixels
{
inline bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance &&
           std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Whether two pictures have the same size and the same pixels.
inline bool sameImages(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

inline juce::Rectangle<int> scaled(juce::Rectangle<float> logical, float scale)
{
    return (logical * scale).getSmallestIntegerContainer();
}

// The smallest rectangle around the pixels of the area that pass the test; empty when none does.
template <typename Test>
juce::Rectangle<int> boundsWhere(const juce::Image& image, juce::Rectangle<int> area, Test test)
{
    area = area.getIntersection(image.getBounds());
    int left = area.getRight(), top = area.getBottom(), right = area.getX(), bottom = area.getY();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test(x, y))
            {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    return right > left ? juce::Rectangle<int>(left, top, right - left, bottom - top)
                        : juce::Rectangle<int>();
}

// Where the pixels of the area differ from the background colour by more than the tolerance.
inline juce::Rectangle<int> inkBounds(const juce::Image& image, juce::Rectangle<int> area,
                                      juce::Colour background, int tolerance = 24)
{
    return boundsWhere(image, area,
                       [&](int x, int y) { return !near(image.getPixelAt(x, y), background, tolerance); });
}

inline juce::Rectangle<int> inkBounds(const juce::Image& image, juce::Colour background, int tolerance = 24)
{
    return inkBounds(image, image.getBounds(), background, tolerance);
}

// Where two pictures of one size differ by more than the tolerance: what a change drew.
inline juce::Rectangle<int> differenceBounds(const juce::Image& a, const juce::Image& b, int tolerance = 24)
{
    if (a.getBounds() != b.getBounds())
        return a.getBounds().getUnion(b.getBounds());
    return boundsWhere(a, a.getBounds(),
                       [&](int x, int y)
                       { return !near(a.getPixelAt(x, y), b.getPixelAt(x, y), tolerance); });
}

// Where the area has sharp edges: pixels whose brightness differs from their left neighbour's by more than
// the step. Text and logos have them; gradients, blurs and plain fills do not.
inline juce::Rectangle<int> edgeBounds(const juce::Image& image, juce::Rectangle<int> area,
                                       float step = 0.25f)
{
    area = area.getIntersection(image.getBounds().withTrimmedLeft(1));
    return boundsWhere(image, area,
                       [&](int x, int y)
                       {
                           return std::abs(image.getPixelAt(x, y).getPerceivedBrightness() -
                                           image.getPixelAt(x - 1, y).getPerceivedBrightness()) > step;
                       });
}

// How many pixels of the area have a sharp edge, as edgeBounds counts them: a measure of detail that a
// blur takes away.
inline int edgeCount(const juce::Image& image, juce::Rectangle<int> area, float step = 0.25f)
{
    int count = 0;
    area = area.getIntersection(image.getBounds().withTrimmedLeft(1));
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += std::abs(image.getPixelAt(x, y).getPerceivedBrightness() -
                              image.getPixelAt(x - 1, y).getPerceivedBrightness()) > step
                         ? 1
                         : 0;
    return count;
}

// How many pixels of the area are within the tolerance of the colour.
inline int countNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                     int tolerance = 24)
{
    int count = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += near(image.getPixelAt(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

// The mean brightness (0 to 1) of the area.
inline float brightness(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    if (area.isEmpty())
        return 0.0f;
    float sum = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt(x, y).getPerceivedBrightness();
    return sum / (float)(area.getWidth() * area.getHeight());
}
} // namespace pixels
