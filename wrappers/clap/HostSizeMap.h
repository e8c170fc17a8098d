#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace solkclap
{

// The host's size of an editor size: the editor's area under its transform (the host's scale), in whole
// pixels.
juce::Rectangle<int> hostSizeOf(const juce::Component& editor, juce::Rectangle<int> editorSize);

// The sizes a host may give an editor. Every size the map offers is the host size of an editor size within
// the editor's limits and of its fixed aspect, so a host that sets an offered size gets exactly that size.
class HostSizeMap
{
  public:
    explicit HostSizeMap(juce::AudioProcessorEditor& editor);

    // The largest editor size whose host size fits inside width x height; the smallest when none fits.
    juce::Rectangle<int> editorSizeInside(std::uint32_t width, std::uint32_t height) const;
    juce::Rectangle<int> hostSizeOf(juce::Rectangle<int> editorSize) const;

  private:
    juce::Rectangle<int> editorSizeOfWidth(int width) const;
    int heightOfWidth(int width) const;
    void keepWidthsWhoseHeightIsWithinLimits();

    const juce::Component& editor;
    int minWidth = 1, maxWidth = 1, minHeight = 1, maxHeight = 1;
    double aspect = 0.0;
};

} // namespace solkclap
