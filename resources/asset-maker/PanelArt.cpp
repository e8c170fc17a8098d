/*
 * Draws the bare panel in 3x units: the finish, corner screws, section grooves, all printed
 * lettering, the knob scales, the ratio marks and the rim round the meter window. drawPanelBase
 * calls the helpers in painting order, background first. Knob, switch and meter pictures are not
 * drawn here; Main draws them over copies of this base. The scales and marks read knob and lamp
 * positions from PanelLayout, so the print lines up with them.
 */
#include "Art.h"
#include "ArtDrawing.h"

namespace art
{
namespace
{
constexpr float height3x = 1078.0f;

void drawFinish(juce::Graphics& g)
{
    juce::ColourGradient finish(colour::darkBrown, 0.0f, 0.0f, colour::ink, 0.0f, height3x, false);
    // An extra stop at 8% lightens the top of the panel just under its edge.
    finish.addColour(0.08, colour::darkBrown.brighter(0.06f));
    g.setGradientFill(finish);
    g.fillRect(0.0f, 0.0f, panelWidth3x, height3x);

    // Bevelled edge: a light line along the top, a dark one along the bottom.
    g.setColour(colour::outline.withAlpha(0.55f));
    g.fillRect(0.0f, 0.0f, panelWidth3x, 4.0f);
    g.setColour(colour::shadow.withAlpha(0.8f));
    g.fillRect(0.0f, height3x - 6.0f, panelWidth3x, 6.0f);
}

void drawScrew(juce::Graphics& g, juce::Point<float> centre)
{
    const float radius = 17.0f;
    // The shadow sits 3 units below the head, and the highlight sits up and left of centre.
    dropRoundShadow(g, centre.translated(0.0f, 3.0f), radius, 6.0f, 0.6f);
    juce::ColourGradient head(colour::rivetLight, centre.translated(-radius * 0.5f, -radius * 0.6f),
                              colour::rivetShade, centre.translated(radius * 0.6f, radius), true);
    g.setGradientFill(head);
    g.fillEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre));
    g.setColour(colour::shadow.withAlpha(0.75f));
    juce::Path slot;
    // The slot is built round the origin, so the 35 degree rotation turns it about its own middle
    // before it moves to the centre.
    slot.addRectangle(-radius * 0.8f, -2.5f, radius * 1.6f, 5.0f);
    g.fillPath(slot, juce::AffineTransform::rotation(juce::degreesToRadians(35.0f)).translated(centre));
}

void drawGroove(juce::Graphics& g, float x, float top, float bottom)
{
    g.setColour(colour::shadow.withAlpha(0.7f));
    // The dark strip is 3 units wide from x - 2 and the light one 2 units wide from x + 1, so the
    // lit side is on the right.
    g.fillRect(x - 2.0f, top, 3.0f, bottom - top);
    g.setColour(colour::outline.withAlpha(0.35f));
    g.fillRect(x + 1.0f, top, 2.0f, bottom - top);
}

void drawLabel(juce::Graphics& g, const juce::String& text, float centreX, float baselineY,
               float height = 40.0f, juce::Colour colour = colour::lightText)
{
    g.setColour(colour);
    drawCentredText(g, text, Face::condensedBold, height, 0.12f, centreX, baselineY);
}

// Ticks around a knob's travel; the marks, when given, are printed outside every tick that has one
// (an empty mark leaves its tick bare).
void drawKnobScale(juce::Graphics& g, const KnobPlace& knob, int ticks, const juce::StringArray& marks = {})
{
    const auto centre = knob.region.toFloat().getCentre();
    const float half = (float)knob.region.getWidth() * 0.5f;
    for (int i = 0; i < ticks; ++i)
    {
        // Uses the same spread as knobAngle, so the end ticks meet the pointer's first and last
        // frames. ticks must be at least 2, or this divides by zero.
        const float degrees = -0.5f * knob.rotationEnd + knob.rotationEnd * (float)i / (float)(ticks - 1);
        // Major ticks are the two ends and index ticks / 2, which is the centre for the odd counts
        // used here: 5 of 11 and 4 of 9.
        const bool major = i == 0 || i == ticks - 1 || i == ticks / 2;
        const float inner = half * 0.8f;
        const float outer = half * (major ? 0.9f : 0.86f);
        g.setColour((major ? colour::dimText : colour::mutedText).withAlpha(major ? 0.95f : 0.7f));
        g.drawLine(juce::Line<float>(pointAt(centre, inner, degrees), pointAt(centre, outer, degrees)),
                   juce::jmax(3.0f, half * (major ? 0.022f : 0.014f)));

        if (i < marks.size() && marks[i].isNotEmpty())
        {
            // The mark height is clamped to 26..40. Half 354 for input gives 38.9, and half 120
            // for release gives 13.2, which is raised to 26.
            const float height = juce::jlimit(26.0f, 40.0f, half * 0.11f);
            // Longer marks sit further out. SLOW on release lands 108 + 26 * 0.91 = 131.7 units
            // from the centre.
            const auto at =
                pointAt(centre, half * 0.9f + height * (0.35f + 0.14f * (float)marks[i].length()), degrees);
            g.setColour(colour::dimText);
            drawCentredText(g, marks[i], Face::condensedBold, height, 0.02f, at.x, at.y + height * 0.36f);
        }
    }
}

void drawKnobLabels(juce::Graphics& g)
{
    const auto below = [](const char* name)
    {
        // Returns the centre x and bottom edge of the named knob's region. knobPlace asserts on an
        // unknown name.
        const auto& k = knobPlace(name);
        return std::pair<float, float>{k.region.toFloat().getCentreX(), (float)k.region.getBottom()};
    };
    const auto [inputX, inputY] = below("input");
    drawLabel(g, "INPUT", inputX, inputY + 58.0f, 52.0f, colour::warmText);
    const auto [outputX, outputY] = below("output");
    drawLabel(g, "OUTPUT", outputX, outputY + 64.0f, 52.0f, colour::warmText);
    const auto [ratioX, ratioY] = below("ratio");
    drawLabel(g, "RATIO", ratioX, ratioY + 44.0f);
    const auto [punchX, punchY] = below("punch");
    drawLabel(g, "PUNCH", punchX, punchY + 52.0f);
    const auto [releaseX, releaseY] = below("release");
    drawLabel(g, "RELEASE", releaseX, releaseY + 52.0f);
    const auto [mixX, mixY] = below("mix");
    drawLabel(g, "MIX", mixX, mixY + 52.0f);

    // Empty strings leave ticks unlabelled, and punch passes no marks, so only its ticks are
    // printed.
    drawKnobScale(g, knobPlace("input"), 11, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    drawKnobScale(g, knobPlace("output"), 9, {"-12", "", "-6", "", "0", "", "+6", "", "+12"});
    drawKnobScale(g, knobPlace("punch"), 11);
    drawKnobScale(g, knobPlace("release"), 11, {"SLOW", "", "", "", "", "", "", "", "", "", "FAST"});
    drawKnobScale(g, knobPlace("mix"), 11, {"DRY", "", "", "", "", "", "", "", "", "", "WET"});
}

void drawSectionLabels(juce::Graphics& g)
{
    // The product's name where the logo sits (the panel's logo area, 50, 45, 132, 68 at 1x).
    const juce::Rectangle<float> logo(150.0f, 135.0f, 396.0f, 204.0f);
    // The letters fill y 135 to 273, the accent line sits at 283 and the subtitle runs from 301 to
    // 331, all inside the box's bottom at 339.
    g.setColour(colour::warmText);
    g.fillPath(
        textPath("SOLK", Face::condensedBlack, 0.1f, logo.withTrimmedBottom(66.0f).reduced(6.0f, 0.0f)));
    g.setColour(colour::accent);
    g.fillRect(logo.getX() + 8.0f, logo.getBottom() - 56.0f, logo.getWidth() - 16.0f, 5.0f);
    g.setColour(colour::dimText);
    g.fillPath(textPath("WARM CHARACTER COMPRESSOR", Face::condensedBold, 0.16f,
                        {logo.getX() + 8.0f, logo.getBottom() - 38.0f, logo.getWidth() - 16.0f, 30.0f}));

    drawLabel(g, "SIDECHAIN", 351.0f, 534.0f, 34.0f, colour::mutedText);
    drawLabel(g, "COLOUR", 357.0f, 759.0f, 34.0f, colour::mutedText);
    drawLabel(g, "LISTEN", 439.5f, 704.0f, 28.0f, colour::mutedText);
    // The SC HPF frequency as the panel prints it; the editor covers it with the live caption.
    drawLabel(g, "120 Hz", schpfCaption.toFloat().getCentreX(), (float)schpfCaption.getBottom() - 8.0f, 34.0f,
              juce::Colour(0xffe8e1d2));

    // x 3420 is the clip lamp's centre, and y 600 is just under its bottom at 558.
    drawLabel(g, "CLIP", 3420.0f, 600.0f, 28.0f, colour::mutedText);
}

// The ratio lamps' marks, printed outside each lamp, away from the ratio knob.
void drawRatioMarks(juce::Graphics& g)
{
    const auto knobCentre = knobPlace("ratio").region.toFloat().getCentre();
    const std::pair<const char*, const char*> marks[] = {
        {"r_2", "2"}, {"r_4", "4"}, {"r_8", "8"}, {"r_10", "10"}, {"r_slam", "SLAM"}};
    for (const auto& [crop, text] : marks)
    {
        // A linear search by name; a crop that is not found prints nothing.
        for (const auto& place : cropPlaces())
        {
            if (juce::String(place.name) != crop)
                continue;
            const auto lamp = place.region.toFloat().getCentre();
            // This is the unit vector from the knob centre through the lamp. For r_2 at (1629,
            // 354) and the knob at (1800, 372) it is about (-0.995, -0.105), so the 2 lands near
            // (1561, 347).
            const auto outward = (lamp - knobCentre) / lamp.getDistanceFrom(knobCentre);
            // Only SLAM has more than two characters, so only it sits further out.
            const float distance = juce::String(text).length() > 2 ? 92.0f : 68.0f;
            const auto at = lamp + outward * distance;
            drawLabel(g, text, at.x, at.y + 12.0f, 34.0f, colour::dimText);
        }
    }
}

void drawMeterSurround(juce::Graphics& g)
{
    // The rim is drawn into the base, 10 units outside needleRegion, so it stays on the panel
    // around the meter frames.
    const auto window = needleRegion.toFloat().expanded(10.0f);
    g.setColour(colour::shadow.withAlpha(0.6f));
    g.fillRoundedRectangle(window.translated(0.0f, 4.0f), 16.0f);
    g.setColour(colour::outline.withAlpha(0.6f));
    g.drawRoundedRectangle(window, 16.0f, 3.0f);
}
} // namespace

void drawPanelBase(juce::Graphics& g)
{
    drawFinish(g);
    for (const auto& corner : {juce::Point<float>{42.0f, 42.0f},
                               {panelWidth3x - 42.0f, 42.0f},
                               {42.0f, height3x - 42.0f},
                               {panelWidth3x - 42.0f, height3x - 42.0f}})
        drawScrew(g, corner);
    for (float x : {672.0f, 1455.0f, 2160.0f, 2880.0f})
        drawGroove(g, x, 60.0f, height3x - 60.0f);
    drawSectionLabels(g);
    drawKnobLabels(g);
    drawRatioMarks(g);
    drawMeterSurround(g);
}
} // namespace art
