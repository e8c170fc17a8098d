/*
 * Loads the panel's typefaces once into a process-wide map, and builds fonts and filled text
 * outlines from them, along with a radial shadow helper. loadFonts must run first, because font
 * looks faces up with map::at, which throws for a face that is not loaded.
 */
#include "Art.h"

namespace art
{
namespace
{
std::map<Face, juce::Typeface::Ptr>& faces()
{
    // A function-local static, built on first use and shared by all callers.
    static std::map<Face, juce::Typeface::Ptr> loaded;
    return loaded;
}

juce::Typeface::Ptr loadFace(const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
    {
        std::cerr << "cannot read " << file.getFullPathName() << "\n";
        // Ends the program with status 1 rather than going on with a missing face.
        std::exit(1);
    }
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}
} // namespace

void loadFonts(const juce::File& fontFolder)
{
    faces()[Face::regular] = loadFace(fontFolder.getChildFile("Barlow-Regular.ttf"));
    faces()[Face::semiBold] = loadFace(fontFolder.getChildFile("Barlow-SemiBold.ttf"));
    faces()[Face::bold] = loadFace(fontFolder.getChildFile("Barlow-Bold.ttf"));
    faces()[Face::condensedBold] = loadFace(fontFolder.getChildFile("BarlowCondensed-Bold.ttf"));
    faces()[Face::condensedBlack] = loadFace(fontFolder.getChildFile("BarlowCondensed-Black.ttf"));
}

juce::Font font(Face face, float height, float tracking)
{
    juce::Font result(faces().at(face));
    result.setHeight(height);
    result.setExtraKerningFactor(tracking);
    return result;
}

void drawCentredText(juce::Graphics& g, const juce::String& text, Face face, float height, float tracking,
                     float centreX, float baselineY)
{
    juce::GlyphArrangement glyphs;
    // The text is laid out from x = 0 and measured, then shifted so the glyphs' horizontal centre
    // sits on centreX. The baseline does not move.
    glyphs.addLineOfText(font(face, height, tracking), text, 0.0f, baselineY);
    const auto bounds = glyphs.getBoundingBox(0, -1, false);
    glyphs.moveRangeOfGlyphs(0, -1, centreX - bounds.getCentreX(), 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    g.fillPath(path);
}

juce::Path textPath(const juce::String& text, Face face, float tracking, juce::Rectangle<float> box)
{
    juce::GlyphArrangement glyphs;
    // The height of 100 only sets the outline's detail before scaling; the box decides the final
    // size, and proportions are kept.
    glyphs.addLineOfText(font(face, 100.0f, tracking), text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    path.applyTransform(path.getTransformToScaleToFit(box, true));
    return path;
}

juce::Point<float> pointAt(juce::Point<float> centre, float radius, float degreesFromUp)
{
    // JUCE measures this angle clockwise from straight up, so 90 degrees gives the point one
    // radius to the right of centre.
    return centre.getPointOnCircumference(radius, juce::degreesToRadians(degreesFromUp));
}

void dropRoundShadow(juce::Graphics& g, juce::Point<float> centre, float radius, float spread, float opacity)
{
    const auto outer = radius + spread;
    juce::ColourGradient gradient(colour::shadow.withAlpha(opacity), centre, colour::shadow.withAlpha(0.0f),
                                  centre.translated(outer, 0.0f), true);
    // Holds full opacity out to 92% of the circle's radius, then fades to clear at radius +
    // spread. For example, radius 100 and spread 12 put the stop at about 0.82 of 112, which is
    // near 92 px.
    gradient.addColour(radius / outer * 0.92, colour::shadow.withAlpha(opacity));
    g.setGradientFill(gradient);
    g.fillEllipse(juce::Rectangle<float>(2 * outer, 2 * outer).withCentre(centre));
}
} // namespace art
