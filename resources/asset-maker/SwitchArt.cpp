/*
 * Draws one switch picture, lit or unlit, into its crop of a larger image. drawSwitch clips to the
 * crop's region and chooses by crop name: names starting with "r_" and the name "clip" get a round
 * lamp, and every other name gets a labelled key whose text and lit colour come from keyLookFor.
 * drawKey paints its layers back to front: drop shadow, gradient face, outline, lamp strip, label.
 * The clip is kept only for the length of one call.
 */
#include "Art.h"
#include "ArtDrawing.h"

namespace art
{
namespace
{
// Neighbouring crops overlap by 18 pixels; keys keep clear of their crop's sides so that each crop shows
// only the panel where another one lies over it.
constexpr float sideClearance = 20.0f;

struct KeyLook
{
    juce::String label;
    juce::Colour lit;
};

// Matches the crop name exactly; any name not listed, including a misspelt one, falls back to "IN"
// with amber.
KeyLook keyLookFor(const juce::String& name)
{
    if (name == "k_clean")
        return {"CLEAN", colour::amber};
    if (name == "k_h2")
        return {"H2", colour::amber};
    if (name == "k_h3")
        return {"H3", colour::amber};
    if (name == "k_schpf")
        return {"SC HPF", colour::accent};
    if (name == "k_delta")
        return {"DELTA", colour::accent};
    if (name == "k_gr")
        return {"GR", colour::amber};
    if (name == "k_out")
        return {"OUT", colour::amber};
    if (name == "k_autogain")
        return {"AUTO GAIN", colour::accent};
    return {"IN", colour::amber};
}

void drawKey(juce::Graphics& g, juce::Rectangle<float> area, const KeyLook& look, bool on)
{
    // A 120 by 100 crop gives an 80 by 76 body: 20 off each side and 12 off top and bottom.
    const auto body = area.reduced(sideClearance, 12.0f);
    const float corner = 10.0f;

    g.setColour(colour::shadow.withAlpha(0.7f));
    // Painted before the face, 5 lower and 2 larger all round, so only its lower edge shows
    // beneath the key.
    g.fillRoundedRectangle(body.translated(0.0f, 5.0f).expanded(2.0f), corner);

    juce::ColourGradient face(on ? juce::Colour(0xff5e2c1a) : juce::Colour(0xff4a2115), body.getTopLeft(),
                              on ? juce::Colour(0xff331711) : juce::Colour(0xff27110b), body.getBottomLeft(),
                              false);
    g.setGradientFill(face);
    g.fillRoundedRectangle(body, corner);
    g.setColour(on ? colour::outline.brighter(0.3f) : colour::outline);
    g.drawRoundedRectangle(body.reduced(1.0f), corner, 2.5f);

    // The lamp strip across the top of the key.
    const auto strip = body.reduced(body.getWidth() * 0.18f, 0.0f).withTrimmedTop(14.0f).withHeight(9.0f);
    // The strip is 18% of the body width in from each side and 14 below its top, and 9 tall; the
    // label box further down starts below it.
    if (on)
    {
        g.setColour(look.lit.withAlpha(0.35f));
        // A faint halo 6 wider and 5 taller on each side is laid down first, so the solid strip
        // appears to glow.
        g.fillRoundedRectangle(strip.expanded(6.0f, 5.0f), 8.0f);
        g.setColour(look.lit);
        g.fillRoundedRectangle(strip, 4.5f);
        g.setColour(colour::warmText.withAlpha(0.7f));
        // The bright core is the strip less 20% of its width on each side and 2.5 top and bottom.
        g.fillRoundedRectangle(strip.reduced(strip.getWidth() * 0.2f, 2.5f), 2.0f);
    }
    else
    {
        g.setColour(colour::shadow);
        g.fillRoundedRectangle(strip, 4.5f);
    }

    const auto labelBox = body.withTrimmedTop(32.0f).reduced(10.0f, 8.0f);
    // Text height is capped at 40; a label box 30 tall gives text 30 tall.
    const float height = juce::jmin(labelBox.getHeight(), 40.0f);
    g.setColour(on ? colour::warmText : colour::dimText.withAlpha(0.85f));
    drawCentredText(g, look.label, Face::condensedBold, height, 0.08f, labelBox.getCentreX(),
                    labelBox.getCentreY() + height * 0.36f);
}

void drawLamp(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour lit, bool on)
{
    const auto centre = area.getCentre();
    // Using 42% of the shorter side leaves room for the shadow ring; a 50 by 40 area gives a
    // radius of 16.8.
    const float radius = juce::jmin(area.getWidth(), area.getHeight()) * 0.42f;
    const auto circle = [centre](float r) { return juce::Rectangle<float>(2 * r, 2 * r).withCentre(centre); };

    g.setColour(colour::shadow.withAlpha(0.8f));
    // Shadow disc 3 wider than the glass and 2 lower.
    g.fillEllipse(circle(radius + 3.0f).translated(0.0f, 2.0f));
    if (on)
    {
        // Radial gradient centred a little above the middle, reaching the rim at one radius; the
        // added stop at 0.35 makes the glass warm at the centre, bright through the middle and
        // darker at the edge.
        juce::ColourGradient glass(colour::warmText, centre.translated(0.0f, -radius * 0.3f),
                                   lit.darker(0.3f), centre.translated(radius, 0.0f), true);
        glass.addColour(0.35, lit.brighter(0.3f));
        g.setGradientFill(glass);
    }
    else
    {
        juce::ColourGradient glass(lit.darker(2.2f), centre.translated(0.0f, -radius * 0.4f), colour::shadow,
                                   centre.translated(radius, 0.0f), true);
        g.setGradientFill(glass);
    }
    g.fillEllipse(circle(radius));
    g.setColour(colour::outline.brighter(0.2f));
    g.drawEllipse(circle(radius), 2.0f);

    // A glint that stays on the glass whether the lamp is lit or not.
    g.setColour(colour::warmText.withAlpha(on ? 0.8f : 0.25f));
    g.fillEllipse(circle(radius * 0.22f).translated(-radius * 0.3f, -radius * 0.32f));
}
} // namespace

void drawSwitch(juce::Graphics& g, const CropPlace& crop, bool on)
{
    // Restores the clip when the call returns, so the next crop drawn with the same Graphics is
    // not confined to this region.
    const juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(crop.region);
    const auto area = crop.region.toFloat();
    const juce::String name(crop.name);
    // The "r_" prefix is tested before the exact names, so a key whose name started with "r_"
    // would be drawn as a lamp.
    if (name.startsWith("r_"))
        drawLamp(g, area, colour::amber, on);
    else if (name == "clip")
        drawLamp(g, area, colour::accent, on);
    else
        drawKey(g, area, keyLookFor(name), on);
}
} // namespace art
