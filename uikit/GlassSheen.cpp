/*
 * Paints the kit's glass sheen into an image. A per-column profile is built once for the image
 * width. Each row scales the profile's highlight part by a factor that falls from top to bottom,
 * then adds its base part. Every visible pixel is lightened or darkened by the resulting amount,
 * which is scaled down by 0.42.
 */
#include "uikit/GlassSheen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orbel
{
namespace
{
float sigmoid(float t)
{
    return 1.0f / (1.0f + std::exp(-t));
}

float band(float x, float from, float to)
{
    constexpr float softness = 0.012f;
    // A soft window: near 1 between from and to, near 0 outside, and about 0.5 exactly at either
    // edge. Softness is measured in fractions of the width, so the edges look equally soft at any
    // image size.
    return sigmoid((x - from) / softness) * sigmoid((to - x) / softness);
}

struct SheenProfile
{
    std::vector<float> highlight;
    std::vector<float> base;
};

SheenProfile makeProfile(int width)
{
    SheenProfile profile{std::vector<float>((size_t)width), std::vector<float>((size_t)width)};
    for (int i = 0; i < width; ++i)
    {
        // Column centres as fractions of the width: column 0 of 100 sits at 0.005.
        const float x = ((float)i + 0.5f) / (float)width;
        const float c = std::clamp((x - 0.3f) / 0.7f, 0.0f, 1.0f);
        profile.highlight[(size_t)i] = 0.2f * band(x, 0.66f, 0.8f) + 0.26f * band(x, 0.835f, 0.985f);
        // The base is -0.06 at the left edge and rises past zero. From x = 0.3 the curve adds up
        // to 0.08, which is reached at the right edge.
        profile.base[(size_t)i] = 0.08f * std::pow(c, 1.5f) - 0.06f * (1.0f - x);
    }
    return profile;
}

// Screen towards a slightly warm white for positive amounts, scale towards black for negative ones.
juce::Colour shade(juce::Colour colour, float amount)
{
    const float r = colour.getFloatRed();
    const float g = colour.getFloatGreen();
    const float b = colour.getFloatBlue();
    if (amount > 0.0f)
        return juce::Colour::fromFloatRGBA(1.0f - (1.0f - r) * (1.0f - amount),
                                           1.0f - (1.0f - g) * (1.0f - 0.98f * amount),
                                           1.0f - (1.0f - b) * (1.0f - 0.94f * amount), 1.0f)
            .withAlpha(colour.getAlpha());
    return juce::Colour::fromFloatRGBA(r * (1.0f + amount), g * (1.0f + amount), b * (1.0f + amount), 1.0f)
        .withAlpha(colour.getAlpha());
}
} // namespace

void applyGlassSheen(juce::Image& image, int rows)
{
    const int width = image.getWidth();
    const int rowCount = rows < 0 ? image.getHeight() : std::min(rows, image.getHeight());
    if (width <= 0 || rowCount <= 0)
        return;

    const auto profile = makeProfile(width);
    juce::Image::BitmapData pixels(image, 0, 0, width, rowCount, juce::Image::BitmapData::readWrite);

    for (int j = 0; j < rowCount; ++j)
    {
        // The factor falls from nearly 1 to nearly 0.75. With 4 rows it is about 0.97, 0.91, 0.84
        // and 0.78.
        const float rowFactor = 0.75f + 0.25f * (1.0f - ((float)j + 0.5f) / (float)rowCount);
        for (int i = 0; i < width; ++i)
        {
            const float amount = (rowFactor * profile.highlight[(size_t)i] + profile.base[(size_t)i]) * 0.42f;
            // Columns whose amount is next to zero, and fully transparent pixels, are left
            // untouched, so clear areas stay clear.
            if (std::abs(amount) < 0.0001f)
                continue;
            const auto colour = pixels.getPixelColour(i, j);
            if (colour.getAlpha() == 0)
                continue;
            // shade keeps the alpha. A base-only amount of -0.06 x 0.42, about -0.025, darkens the
            // colour channels by about 2.5%.
            pixels.setPixelColour(i, j, shade(colour, amount));
        }
    }
}
} // namespace orbel
