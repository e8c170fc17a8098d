/*
 * Draws one knob as layered circles: a drop shadow, a shaded skirt, a domed cap with a fixed
 * highlight, and a pointer with a notch at the given angle. Every size comes from the knob's
 * square and a body radius chosen by name, so all parts scale with the square.
 */
#include "Art.h"
#include "ArtDrawing.h"

namespace art
{
namespace
{
struct KnobLook
{
    float bodyRadius; // of the half side of the square
    bool accentRing;  // the large knobs carry a coloured ring on the skirt
};

// Chosen by name: input and output are the largest and carry the ring, ratio is the smallest, and
// every other knob uses 0.68.
KnobLook lookFor(const KnobPlace& knob)
{
    const juce::String name(knob.name);
    if (name == "input" || name == "output")
        return {0.7f, true};
    if (name == "ratio")
        return {0.66f, false};
    return {0.68f, false};
}

void drawSkirt(juce::Graphics& g, juce::Point<float> centre, float radius, bool accentRing)
{
    const auto circle = [centre](float r) { return juce::Rectangle<float>(2 * r, 2 * r).withCentre(centre); };
    // Lit from above: lighter at the top edge and the shadow colour at the bottom.
    juce::ColourGradient skirt(colour::deepBrown.brighter(0.15f), centre.translated(0.0f, -radius),
                               colour::shadow, centre.translated(0.0f, radius), false);
    g.setGradientFill(skirt);
    g.fillEllipse(circle(radius));

    if (accentRing)
    {
        g.setColour(colour::accent.withAlpha(0.55f));
        g.drawEllipse(circle(radius * 0.93f), radius * 0.025f);
    }
    g.setColour(colour::shadow.withAlpha(0.9f));
    // The line width has a floor of 2 px, so small knobs keep a visible rim.
    g.drawEllipse(circle(radius), juce::jmax(2.0f, radius * 0.015f));
}

void drawCap(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto circle = [centre](float r) { return juce::Rectangle<float>(2 * r, 2 * r).withCentre(centre); };
    const float capRadius = radius * 0.78f;
    dropRoundShadow(g, centre.translated(0.0f, radius * 0.05f), capRadius, radius * 0.08f, 0.7f);

    // A diagonal light from upper left to lower right, with a mid-tone stop at 0.45.
    juce::ColourGradient cap(
        juce::Colour(0xff6a3a26), centre.translated(-capRadius * 0.35f, -capRadius * 0.8f),
        juce::Colour(0xff1e0d08), centre.translated(capRadius * 0.35f, capRadius), false);
    cap.addColour(0.45, juce::Colour(0xff3e1c11));
    g.setGradientFill(cap);
    g.fillEllipse(circle(capRadius));

    // A soft highlight on the upper half; the light does not turn with the knob.
    juce::ColourGradient sheen(colour::warmText.withAlpha(0.16f), centre.translated(0.0f, -capRadius),
                               colour::warmText.withAlpha(0.0f), centre.translated(0.0f, 0.0f), false);
    g.setGradientFill(sheen);
    g.fillEllipse(circle(capRadius * 0.96f));

    g.setColour(colour::outline.withAlpha(0.8f));
    g.drawEllipse(circle(capRadius), juce::jmax(1.5f, radius * 0.012f));
}

void drawPointer(juce::Graphics& g, juce::Point<float> centre, float radius, float degrees)
{
    // At least 5 px wide. Example: a 300 px square for input gives radius 105 and width 5.775,
    // with the pointer running from 31.5 to 77.7 px out and the notch centred at 92.4 px.
    const float width = juce::jmax(5.0f, radius * 0.055f);
    juce::Path pointer;
    pointer.startNewSubPath(pointAt(centre, radius * 0.3f, degrees));
    pointer.lineTo(pointAt(centre, radius * 0.74f, degrees));
    // The wider dark stroke is drawn first, so it shows as a shadow edge around the light one.
    g.setColour(colour::shadow.withAlpha(0.6f));
    g.strokePath(pointer, juce::PathStrokeType(width * 1.7f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
    g.setColour(colour::warmText);
    g.strokePath(pointer,
                 juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The skirt's notch, in the accent colour.
    const float notch = radius * 0.055f;
    g.setColour(colour::accent);
    g.fillEllipse(
        juce::Rectangle<float>(2 * notch, 2 * notch).withCentre(pointAt(centre, radius * 0.88f, degrees)));
}
} // namespace

void drawKnob(juce::Graphics& g, const KnobPlace& knob, float degrees)
{
    // Restores the clip when the function returns, so later drawing is not confined to this knob's
    // square.
    const juce::Graphics::ScopedSaveState state(g);
    // Confines every layer, the drop shadow included, to the knob's own square.
    g.reduceClipRegion(knob.region);
    const auto centre = knob.region.toFloat().getCentre();
    const auto look = lookFor(knob);
    const float radius = (float)knob.region.getWidth() * 0.5f * look.bodyRadius;

    // Order matters: each later layer paints over the earlier ones.
    dropRoundShadow(g, centre.translated(0.0f, radius * 0.06f), radius, radius * 0.12f, 0.75f);
    drawSkirt(g, centre, radius, look.accentRing);
    drawCap(g, centre, radius);
    drawPointer(g, centre, radius, degrees);
}
} // namespace art
