/*
 * Draws the gain-reduction meter inside needleRegion: the bezel, a printed face with a dB scale,
 * the needle, a hood over the pivot and a glass sheen. The scale arcs, ticks and needle all share
 * one pivot below the glass window, and the window clip hides that pivot. drawMeter is the only
 * entry point. It clips to the region and restores the Graphics state afterwards, so the same call
 * serves the still panel and every needle strip frame.
 */
#include "Art.h"
#include "ArtDrawing.h"

namespace art
{
namespace
{
const juce::Colour faceLight{0xfff3e2c0};
const juce::Colour faceShade{0xffd8b788};
const juce::Colour printInk{0xff2a140c};

// The editor veils the window from (6, 5) 1x units inside the region; the glass starts there.
juce::Rectangle<float> glassArea()
{
    // With needleRegion {2946, 135, 567, 312}, the glass is at x 2964, y 150, and is 531 wide and
    // 282 high.
    return needleRegion.toFloat().reduced(18.0f, 15.0f);
}

juce::Point<float> pivot()
{
    const auto glass = glassArea();
    // The pivot sits 90 units under the glass bottom, at (3229.5, 522), so only the upper part of
    // the scale arc shows.
    return {glass.getCentreX(), glass.getBottom() + 90.0f};
}

constexpr float scaleRadius = 290.0f;

void drawFace(juce::Graphics& g, juce::Rectangle<float> glass)
{
    // The gradient is radial (last argument true). It is lightest 30% of the way down the centre
    // line and reaches the shade colour at the glass's top left corner.
    juce::ColourGradient face(faceLight, glass.getCentreX(), glass.getY() + glass.getHeight() * 0.3f,
                              faceShade, glass.getX(), glass.getY(), true);
    g.setGradientFill(face);
    g.fillRoundedRectangle(glass, 9.0f);
}

void drawScale(juce::Graphics& g)
{
    const auto centre = pivot();
    juce::Path arc;
    // JUCE arc angles run clockwise from straight up, the same measure as the degrees in
    // needleScale.
    arc.addCentredArc(centre.x, centre.y, scaleRadius, scaleRadius, 0.0f,
                      juce::degreesToRadians(needleDegreesFirst), juce::degreesToRadians(needleDegreesLast),
                      true);
    g.setColour(printInk);
    g.strokePath(arc, juce::PathStrokeType(3.5f));

    juce::Path hot;
    // The accent band runs from 20 degrees, the 10 dB mark, to the end of the scale, 9 units
    // outside the printed arc.
    hot.addCentredArc(centre.x, centre.y, scaleRadius + 9.0f, scaleRadius + 9.0f, 0.0f,
                      juce::degreesToRadians(20.0f), juce::degreesToRadians(needleDegreesLast), true);
    g.setColour(colour::accent);
    g.strokePath(hot, juce::PathStrokeType(14.0f));

    for (const auto& [db, degrees] : needleScale())
    {
        g.setColour(printInk);
        g.drawLine(juce::Line<float>(pointAt(centre, scaleRadius - 4.0f, degrees),
                                     pointAt(centre, scaleRadius + 22.0f, degrees)),
                   4.0f);
        const auto labelAt = pointAt(centre, scaleRadius + 46.0f, degrees);
        drawCentredText(g, juce::String(db), Face::condensedBold, 34.0f, 0.0f, labelAt.x, labelAt.y + 12.0f);
    }
    // Draws half-dB minor ticks from 0.5 to 9.5. Whole values among them get one too, lying under
    // any major tick at the same place.
    for (int half = 1; half < 20; ++half)
    {
        const float db = 0.5f * (float)half;
        if (db >= 10.0f)
            break;
        float degrees = 0.0f;
        const auto& points = needleScale();
        for (size_t i = 1; i < points.size(); ++i)
            if (db <= (float)points[i].first)
            {
                const auto& [db0, deg0] = points[i - 1];
                const auto& [db1, deg1] = points[i];
                // Interpolates linearly between the two calibration points that bracket db. For 4
                // dB these are {3, -18} and {5, -6}, giving -18 + 12 * 0.5 = -12 degrees.
                degrees = deg0 + (deg1 - deg0) * (db - (float)db0) / (float)(db1 - db0);
                break;
            }
        g.setColour(printInk.withAlpha(0.75f));
        g.drawLine(juce::Line<float>(pointAt(centre, scaleRadius, degrees),
                                     pointAt(centre, scaleRadius + 11.0f, degrees)),
                   2.5f);
    }

    g.setColour(printInk.withAlpha(0.8f));
    // The label is centred at y 522 - 290 + 90 = 322, inside the arc.
    drawCentredText(g, "dB", Face::condensedBold, 30.0f, 0.1f, centre.x, centre.y - scaleRadius + 90.0f);
}

void drawNeedle(juce::Graphics& g, float degrees)
{
    const auto centre = pivot();
    juce::Path needle;
    needle.startNewSubPath(pointAt(centre, 40.0f, degrees));
    needle.lineTo(pointAt(centre, scaleRadius + 24.0f, degrees));
    g.setColour(colour::shadow.withAlpha(0.25f));
    // The shadow is a wider, translucent copy of the needle, offset down and right. It is drawn
    // first so the needle covers it.
    g.strokePath(needle, juce::PathStrokeType(7.0f), juce::AffineTransform::translation(5.0f, 6.0f));
    g.setColour(juce::Colour(0xff1a0a05));
    g.strokePath(needle,
                 juce::PathStrokeType(4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawPivotCover(juce::Graphics& g, juce::Rectangle<float> glass)
{
    const auto cover = glass.withTop(glass.getBottom() - 46.0f);
    juce::ColourGradient shade(colour::deepBrown, cover.getTopLeft(), colour::ink, cover.getBottomLeft(),
                               false);
    g.setGradientFill(shade);
    juce::Path hood;
    // Only the two bottom corners are rounded, following the window's lower corners. The hood
    // covers the needle's root near the pivot.
    hood.addRoundedRectangle(cover.getX(), cover.getY(), cover.getWidth(), cover.getHeight(), 9.0f, 9.0f,
                             false, false, true, true);
    g.fillPath(hood);
    g.setColour(colour::dimText.withAlpha(0.8f));
    drawCentredText(g, "GAIN REDUCTION", Face::condensedBold, 26.0f, 0.18f, cover.getCentreX(),
                    cover.getY() + 33.0f);
}

void drawGlass(juce::Graphics& g, juce::Rectangle<float> glass)
{
    juce::ColourGradient shine(juce::Colours::white.withAlpha(0.10f), glass.getTopLeft(),
                               juce::Colours::white.withAlpha(0.0f), glass.getRelativePoint(0.6f, 0.6f),
                               false);
    g.setGradientFill(shine);
    g.fillRoundedRectangle(glass, 9.0f);

    juce::ColourGradient inner(colour::shadow.withAlpha(0.45f), glass.getTopLeft(),
                               colour::shadow.withAlpha(0.0f), glass.getTopLeft().translated(0.0f, 26.0f),
                               false);
    g.setGradientFill(inner);
    g.fillRoundedRectangle(glass, 9.0f);
}

void drawBezel(juce::Graphics& g, juce::Rectangle<float> region, juce::Rectangle<float> glass)
{
    juce::ColourGradient bezel(colour::deepBrown, region.getTopLeft(), colour::shadow, region.getBottomLeft(),
                               false);
    g.setGradientFill(bezel);
    g.fillRoundedRectangle(region, 14.0f);
    g.setColour(colour::outline);
    g.drawRoundedRectangle(region.reduced(1.5f), 14.0f, 3.0f);
    g.setColour(colour::shadow);
    // A dark ring 2 units outside the glass edges the window.
    g.drawRoundedRectangle(glass.expanded(2.0f), 10.0f, 4.0f);
}
} // namespace

void drawMeter(juce::Graphics& g, float degrees)
{
    const juce::Graphics::ScopedSaveState state(g);
    const auto region = needleRegion.toFloat();
    // Clipping keeps every part inside the region, so a strip frame cut there holds all of the
    // meter.
    g.reduceClipRegion(needleRegion);
    const auto glass = glassArea();
    drawBezel(g, region, glass);
    {
        const juce::Graphics::ScopedSaveState inside(g);
        juce::Path window;
        window.addRoundedRectangle(glass, 9.0f);
        g.reduceClipRegion(window);
        // The order sets the stacking: face, scale, needle, then the hood over the needle base,
        // with the glass on top.
        drawFace(g, glass);
        drawScale(g);
        drawNeedle(g, degrees);
        drawPivotCover(g, glass);
        drawGlass(g, glass);
    }
}
} // namespace art
