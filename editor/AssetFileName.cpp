/*
 * Splits an embedded picture's file name into base name, one-digit scale and lowercased extension,
 * and accepts only the "name@Nx" form with a png, jpg or vkf extension.
 */
#include "editor/AssetFileName.h"

namespace solk::assets
{
std::optional<AssetFileName> parseAssetFileName(const juce::String& fileName)
{
    const int dot = fileName.lastIndexOfChar('.');
    const auto base = dot < 0 ? fileName : fileName.substring(0, dot);
    const auto extension = dot < 0 ? fileName : fileName.substring(dot + 1).toLowerCase();
    if (!base.matchesWildcard("*@?x", true))
        return std::nullopt;
    if (extension != "png" && extension != "jpg" && extension != "vkf")
        return std::nullopt;
    // For "panel@2x" the last two characters "2x" parse to 2, and dropping three characters leaves
    // "panel".
    const int scale = base.getLastCharacters(2).getIntValue();
    if (scale < 1)
        return std::nullopt;
    return AssetFileName{base.dropLastCharacters(3), scale, extension};
}
} // namespace solk::assets
