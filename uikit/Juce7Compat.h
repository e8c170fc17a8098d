#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The framework here is JUCE 7.0.5; these helpers stand in for the JUCE 8 calls the kit's painting code
// would otherwise use, so that a later move to JUCE 8 touches this file only.
namespace orbel::compat
{
// JUCE 8: juce::Typeface::createSystemTypefaceFor (juce::Span<const std::byte>).
inline juce::Typeface::Ptr typefaceFromMemory(const void* data, size_t size)
{
    return juce::Typeface::createSystemTypefaceFor(data, size);
}

// JUCE 8: juce::Font (juce::FontOptions{}.withTypeface (typeface).withHeight (height)).
inline juce::Font fontWithTypeface(juce::Typeface::Ptr typeface, float height)
{
    juce::Font font(typeface);
    font.setHeight(height);
    return font;
}

// JUCE 8: juce::FontOptions::withKerningFactor (factor).
inline juce::Font withKerningFactor(juce::Font font, float factor)
{
    font.setExtraKerningFactor(factor);
    return font;
}

// JUCE 8: juce::GlyphArrangement::getStringWidth (font, text).
inline float stringWidth(const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat(text);
}

// JUCE 8: juce::ComponentPeer::getCustomPlatformScaleFactor().has_value(). JUCE 7 peers take their scale
// from the display only, so the peer's component remembers that a custom factor was asked for.
inline bool hasCustomPlatformScaleFactor(juce::ComponentPeer& peer)
{
    return peer.getComponent().getProperties().contains("customPlatformScaleFactor");
}

// JUCE 8: juce::ComponentPeer::setCustomPlatformScaleFactor (scale). Recorded only; see above.
inline void setCustomPlatformScaleFactor(juce::ComponentPeer& peer, float scale)
{
    peer.getComponent().getProperties().set("customPlatformScaleFactor", scale);
}
} // namespace orbel::compat
