#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{
void writeStillJpeg(const juce::Image& image, const juce::File& file);
void writePng(const juce::Image& image, const juce::File& file);
// A film-strip frame at 1x, 2x or 3x.
juce::MemoryBlock frameJpeg(const juce::Image& image, int scale);
// A film strip: "VKF1", frame count, width, height, 0, the offset table, then the JPEG frames.
void writeFilmStrip(const std::vector<juce::MemoryBlock>& frames, int width, int height,
                    const juce::File& file);
void writeText(const juce::String& text, const juce::File& file);
} // namespace art
