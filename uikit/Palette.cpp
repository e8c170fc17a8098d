#include "uikit/Palette.h"

namespace orbel::palette
{
juce::Colour blendWarm(juce::Colour source)
{
    // 0.68 × 255 rounds to the pixel weight 173 that the framework's interpolation uses.
    constexpr float towardTint = 0.68f;
    const auto tinted = juce::Colour::fromHSL(warmKey.getHue(), warmKey.getSaturationHSL(),
                                              source.getLightness(), source.getFloatAlpha());
    return source.interpolatedWith(tinted, towardTint);
}
} // namespace orbel::palette
