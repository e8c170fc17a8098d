/*
 * Draws the logo art and writes a vector word mark as SVG. The three draw functions size every
 * part as a fraction of the rectangle they are given, so one function serves any pixel size.
 * makerLogoSvg instead lays its letters out in fixed units and serializes their path through
 * svgPathData and svgNumber.
 */
#include "Art.h"
#include "ArtDrawing.h"

namespace art
{
void drawMonogram(juce::Graphics& g, juce::Rectangle<float> area)
{
    // A tall "S" over an accent bar, on a transparent ground.
    const auto bar = area.removeFromBottom(area.getHeight() * 0.09f).reduced(area.getWidth() * 0.1f, 0.0f);
    // The bar takes the bottom 9%, then 5% of the rest becomes a gap. At 25 x 40 the bar is 3.6
    // high and 20 wide, and the letter gets 34.58 of height.
    area.removeFromBottom(area.getHeight() * 0.05f);
    const auto letter = textPath("S", Face::condensedBlack, 0.0f, area);
    // Both ends of the gradient share the left edge, so the colour changes only with height.
    juce::ColourGradient fill(colour::warmText, area.getTopLeft(), colour::accent.brighter(0.25f),
                              area.getBottomLeft(), false);
    g.setGradientFill(fill);
    g.fillPath(letter);
    g.setColour(colour::accent);
    // A corner radius of half the bar's height gives it fully round ends.
    g.fillRoundedRectangle(bar, bar.getHeight() * 0.5f);
}

void drawGlassWordmark(juce::Graphics& g, juce::Rectangle<float> area)
{
    // At 122 x 49 the underline is 3.92 high and the gap below the letters is about 3.61.
    const auto underline = area.removeFromBottom(area.getHeight() * 0.08f);
    area.removeFromBottom(area.getHeight() * 0.08f);
    g.setColour(colour::warmText);
    g.fillPath(textPath("SOLK", Face::condensedBlack, 0.16f, area));
    g.setColour(colour::accent);
    g.fillRoundedRectangle(underline.reduced(underline.getWidth() * 0.04f, 0.0f),
                           underline.getHeight() * 0.5f);
}

void drawToolbarWordmark(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(colour::warmText);
    g.fillPath(textPath("SOLK", Face::condensedBlack, 0.14f, area.reduced(area.getHeight() * 0.04f)));
}

namespace
{
juce::String svgNumber(float value)
{
    // Trims trailing zeros and then a bare dot, so 12.50 gives 12.5 and 240.00 gives 240.
    return juce::String(value, 2).trimCharactersAtEnd("0").trimCharactersAtEnd(".");
}

juce::String svgPathData(const juce::Path& path)
{
    juce::StringArray parts;
    const auto point = [](float x, float y) { return svgNumber(x) + " " + svgNumber(y); };
    // Each element becomes one absolute SVG command. The command letters separate the parts, so
    // they are joined with nothing between them, as in M0 0L10 0Z.
    for (juce::Path::Iterator it(path); it.next();)
    {
        switch (it.elementType)
        {
        case juce::Path::Iterator::startNewSubPath:
            parts.add("M" + point(it.x1, it.y1));
            break;
        case juce::Path::Iterator::lineTo:
            parts.add("L" + point(it.x1, it.y1));
            break;
        case juce::Path::Iterator::quadraticTo:
            parts.add("Q" + point(it.x1, it.y1) + " " + point(it.x2, it.y2));
            break;
        case juce::Path::Iterator::cubicTo:
            parts.add("C" + point(it.x1, it.y1) + " " + point(it.x2, it.y2) + " " + point(it.x3, it.y3));
            break;
        case juce::Path::Iterator::closePath:
            parts.add("Z");
            break;
        }
    }
    return parts.joinIntoString("");
}
} // namespace

juce::String makerLogoSvg()
{
    // The maker's word mark for dark grounds: "ORBEL" in warm white beside an accent ring.
    const juce::Rectangle<float> word(64.0f, 10.0f, 176.0f, 44.0f);
    const auto letters = textPath("ORBEL", Face::bold, 0.12f, word);
    // The stroked ring spans x 7.5 to 48.5, left of the letters, which start at 64.
    const auto ring =
        "<circle cx=\"28\" cy=\"32\" r=\"17\" fill=\"none\" stroke=\"#e8622c\" stroke-width=\"7\"/>";
    // The width is the word box's right edge plus 8, so 240 + 8 = 248. It matches the viewBox, so
    // one unit is one pixel.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + svgNumber(word.getRight() + 8.0f) +
           " 64\" width=\"" + svgNumber(word.getRight() + 8.0f) + "\" height=\"64\">\n" + ring +
           "\n<path fill=\"#fbece2\" d=\"" + svgPathData(letters) + "\"/>\n</svg>\n";
}
} // namespace art
