#include "wrappers/clap/HostSizeMap.h"

namespace solkclap
{
namespace
{
constexpr int kLargestSide = 1 << 15;

// The largest value in lowest..highest for which holds is true, where it is true up to some value and false
// above it; lowest when it holds for none.
template <typename Predicate> int largestWhere(int lowest, int highest, Predicate holds)
{
    while (lowest < highest)
    {
        const int middle = lowest + (highest - lowest + 1) / 2;
        if (holds(middle))
            lowest = middle;
        else
            highest = middle - 1;
    }
    return lowest;
}

int side(int value)
{
    return juce::jlimit(1, kLargestSide, value);
}

bool fitsInside(juce::Rectangle<int> size, std::uint32_t width, std::uint32_t height)
{
    return static_cast<std::uint32_t>(size.getWidth()) <= width &&
           static_cast<std::uint32_t>(size.getHeight()) <= height;
}
} // namespace

juce::Rectangle<int> hostSizeOf(const juce::Component& editor, juce::Rectangle<int> editorSize)
{
    return editorSize.withZeroOrigin().transformedBy(editor.getTransform());
}

HostSizeMap::HostSizeMap(juce::AudioProcessorEditor& e) : editor(e)
{
    maxWidth = maxHeight = kLargestSide;
    if (const auto* constrainer = e.getConstrainer())
    {
        minWidth = side(constrainer->getMinimumWidth());
        maxWidth = std::max(minWidth, side(constrainer->getMaximumWidth()));
        minHeight = side(constrainer->getMinimumHeight());
        maxHeight = std::max(minHeight, side(constrainer->getMaximumHeight()));
        aspect = constrainer->getFixedAspectRatio();
    }
    if (aspect > 0.0)
        keepWidthsWhoseHeightIsWithinLimits();
}

juce::Rectangle<int> HostSizeMap::hostSizeOf(juce::Rectangle<int> editorSize) const
{
    return solkclap::hostSizeOf(editor, editorSize);
}

int HostSizeMap::heightOfWidth(int width) const
{
    return juce::roundToInt(width / aspect);
}

juce::Rectangle<int> HostSizeMap::editorSizeOfWidth(int width) const
{
    return {width, heightOfWidth(width)};
}

// With a fixed aspect the width decides the height, so only widths whose height is within the limits are
// used.
void HostSizeMap::keepWidthsWhoseHeightIsWithinLimits()
{
    const int belowMinimum =
        largestWhere(minWidth, maxWidth, [this](int width) { return heightOfWidth(width) < minHeight; });
    const int first = heightOfWidth(belowMinimum) < minHeight ? belowMinimum + 1 : belowMinimum;
    if (first > maxWidth || heightOfWidth(first) > maxHeight)
        return;
    minWidth = first;
    maxWidth = largestWhere(first, maxWidth, [this](int width) { return heightOfWidth(width) <= maxHeight; });
}

// Host sizes grow with the editor size, so the sizes that fit are the ones up to the largest that fits.
juce::Rectangle<int> HostSizeMap::editorSizeInside(std::uint32_t width, std::uint32_t height) const
{
    if (aspect > 0.0)
    {
        const int fittingWidth =
            largestWhere(minWidth, maxWidth,
                         [&](int w) { return fitsInside(hostSizeOf(editorSizeOfWidth(w)), width, height); });
        return editorSizeOfWidth(fittingWidth);
    }
    const int fittingWidth = largestWhere(minWidth, maxWidth,
                                          [&](int w) {
                                              return fitsInside(hostSizeOf({w, minHeight}), width, ~0u);
                                          });
    const int fittingHeight = largestWhere(minHeight, maxHeight,
                                           [&](int h) {
                                               return fitsInside(hostSizeOf({minWidth, h}), ~0u, height);
                                           });
    return {fittingWidth, fittingHeight};
}

} // namespace solkclap
