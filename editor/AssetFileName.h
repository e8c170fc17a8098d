#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace solk::assets
{
// An embedded picture's file name split into its parts: "panel@2x.jpg" is "panel" at scale 2, "jpg".
struct AssetFileName
{
    juce::String name;
    int scale = 0;
    juce::String extension;
};

// The parts of a variant file name ("name@Nx.png", ".jpg" or ".vkf"); nothing for any other name.
std::optional<AssetFileName> parseAssetFileName(const juce::String& fileName);
} // namespace solk::assets
