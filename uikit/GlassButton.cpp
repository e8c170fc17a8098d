/*
 * Paints the key with the shared glass painter, inset by one pixel, with a label height of 14.
 */
#include "uikit/GlassButton.h"

#include "uikit/GlassPainters.h"

namespace orbel
{
void GlassButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    drawGlassButton(g, getLocalBounds().toFloat().reduced(1.0f), getButtonText(), highlighted, down,
                    isEnabled(), accent, strong, 14.0f);
}
} // namespace orbel
