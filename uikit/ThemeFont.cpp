/*
 * Loads the seven embedded faces once into a process-wide cache and hands out fonts from it. Each
 * face is found by matching its resource's original file name. themeFont picks a face by index,
 * falling back to the default font when the index is out of range or the face did not load. It
 * then turns tracking into a kerning factor.
 */
#include "uikit/ThemeFont.h"

#include "uikit/EmbeddedFonts.h"
#include "uikit/Juce7Compat.h"

#include <array>
#include <cstring>

namespace orbel
{
namespace
{
constexpr std::size_t faceCount = 7;

constexpr std::array<const char*, faceCount> faceFileNames{"BarlowCondensed-Regular.ttf",
                                                           "BarlowCondensed-SemiBold.ttf",
                                                           "BarlowCondensed-Bold.ttf",
                                                           "BarlowCondensed-Black.ttf",
                                                           "Barlow-Regular.ttf",
                                                           "Barlow-SemiBold.ttf",
                                                           "Barlow-Bold.ttf"};

// A linear search over the embedded resources for the one whose original file name matches. It
// returns null if none matches or its data is null.
juce::Typeface::Ptr loadEmbeddedFace(const char* fileName)
{
    for (std::size_t i = 0; i < fonts::resourceCount; ++i)
    {
        const char* resource = fonts::resourceNames()[i];
        const char* original = fonts::getFontOriginalFilename(resource);
        if (original == nullptr || std::strcmp(original, fileName) != 0)
            continue;

        int size = 0;
        const char* data = fonts::getFontResource(resource, size);
        return data != nullptr ? compat::typefaceFromMemory(data, static_cast<size_t>(size)) : nullptr;
    }
    return nullptr;
}

using TypefaceCache = std::array<juce::Typeface::Ptr, faceCount>;

TypefaceCache loadThemeTypefaces()
{
    TypefaceCache faces;
    for (std::size_t face = 0; face < faceCount; ++face)
        faces[face] = loadEmbeddedFace(faceFileNames[face]);
    return faces;
}

// Decoded once per process and kept to the end, so painters may ask for fonts on every paint.
const TypefaceCache& themeTypefaces()
{
    // The function-local static is built on first call, and C++ makes that initialisation happen
    // once even across threads.
    static const TypefaceCache cache = loadThemeTypefaces();
    return cache;
}

// An out-of-range index or a face that failed to load yields juce::Font(height) instead of
// failing.
juce::Font baseFont(int face, float height)
{
    if (face >= 0 && static_cast<std::size_t>(face) < faceCount)
        if (auto typeface = themeTypefaces()[static_cast<std::size_t>(face)])
            return compat::fontWithTypeface(typeface, height);
    return juce::Font(height);
}
} // namespace

// The extra spacing wanted is height × tracking. For example, 11 × 0.12 = 1.32 px. Dividing by the
// font's actual height keeps that absolute spacing when the framework clamps a tiny height
// upwards.
juce::Font themeFont(int face, float height, float tracking)
{
    auto font = baseFont(face, height);
    if (tracking == 0.0f)
        return font;
    // The framework limits tiny heights, so the factor is taken against the height the font really has.
    return compat::withKerningFactor(font, height * tracking / font.getHeight());
}

juce::Font symbolFont(float height)
{
    // Looked up by family name on each call, not taken from the embedded cache.
    return juce::Font("DejaVu Sans", height, juce::Font::plain);
}
} // namespace orbel
