// Draws every picture the editor embeds: the panel still, the switch crops, the knob and needle film
// strips and the logos, at 1x, 2x and 3x, plus the layout description.
// Usage: solk_asset_maker <output folder> <font folder>
#include "ArtWriters.h"
#include "Art.h"
#include "ArtDrawing.h"

namespace
{
using namespace art;

juce::String variantName(const juce::String& name, int scale, const juce::String& extension)
{
    return name + "@" + juce::String(scale) + "x." + extension;
}

juce::Rectangle<int> atScale(const juce::Rectangle<int>& region3x, int scale)
{
    // Multiplies before dividing, so regions on multiples of 3 scale exactly: {705, 159, 708, 708}
    // at 2x becomes {470, 106, 472, 472}.
    return {region3x.getX() * scale / 3, region3x.getY() * scale / 3, region3x.getWidth() * scale / 3,
            region3x.getHeight() * scale / 3};
}

// A copy of part of the panel, with a context that draws in 3x panel pixels onto it.
struct Cutout
{
    // A clipped JUCE image shares pixels with its source, so without createCopy every frame would
    // be drawn into the shared base.
    Cutout(const juce::Image& base, const juce::Rectangle<int>& region3x, int scale)
        : image(base.getClippedImage(atScale(region3x, scale)).createCopy()), g(image)
    {
        const auto area = atScale(region3x, scale);
        // The transform scales first and then shifts by the scaled region's corner, so the
        // region's top left in 3x panel units lands on pixel (0, 0).
        g.addTransform(juce::AffineTransform::scale((float)scale / 3.0f)
                           .translated((float)-area.getX(), (float)-area.getY()));
    }
    // image must be declared before g, because g is constructed on it.
    juce::Image image;
    juce::Graphics g;
};

int stillFrame(const KnobPlace& knob)
{
    // Picks the frame nearest the still value and clamps it. 128 frames at 0.55 gives round(69.85)
    // = 70, and 5 frames at 0.15 gives 1.
    return juce::jlimit(0, knob.frames - 1, juce::roundToInt((float)(knob.frames - 1) * knob.stillValue));
}

juce::Image drawBase(int scale)
{
    // Creates a cleared RGB picture. All drawing uses 3x units, scaled by 1/3, 2/3 or 1.
    juce::Image base(juce::Image::RGB, panelPixelWidth[scale], panelPixelHeight[scale], true);
    juce::Graphics g(base);
    g.addTransform(juce::AffineTransform::scale((float)scale / 3.0f));
    drawPanelBase(g);
    return base;
}

void writeStill(const juce::Image& base, int scale, const juce::File& folder)
{
    // Knobs, switches and the meter go onto a copy, so the base stays bare for the crops and
    // strips cut from it. The inner scope ends the Graphics before the copy is written.
    auto still = base.createCopy();
    {
        juce::Graphics g(still);
        g.addTransform(juce::AffineTransform::scale((float)scale / 3.0f));
        for (const auto& knob : knobPlaces())
            drawKnob(g, knob, knobAngle(knob, stillFrame(knob)));
        for (const auto& crop : cropPlaces())
            drawSwitch(g, crop, crop.stillOn);
        // Frame 0 points at needleDegreesFirst, which is the 0 dB mark in needleScale.
        drawMeter(g, needleAngle(0));
    }
    writeStillJpeg(still, folder.getChildFile(variantName("panel", scale, "jpg")));
}

void writeCrops(const juce::Image& base, int scale, const juce::File& folder)
{
    for (const auto& crop : cropPlaces())
    {
        for (const bool on : {false, true})
        {
            Cutout cutout(base, crop.region, scale);
            drawSwitch(cutout.g, crop, on);
            const juce::String name = juce::String(crop.name) + (on ? "_on" : "_off");
            writePng(cutout.image, folder.getChildFile(variantName(name, scale, "png")));
        }
    }
}

void writeKnobStrips(const juce::Image& base, int scale, const juce::File& folder)
{
    for (const auto& knob : knobPlaces())
    {
        std::vector<juce::MemoryBlock> frames;
        for (int frame = 0; frame < knob.frames; ++frame)
        {
            // Each frame starts again from the bare panel, so it shows one knob pose over the
            // panel behind it.
            Cutout cutout(base, knob.region, scale);
            drawKnob(cutout.g, knob, knobAngle(knob, frame));
            frames.push_back(frameJpeg(cutout.image, scale));
        }
        const auto size = atScale(knob.region, scale);
        writeFilmStrip(frames, size.getWidth(), size.getHeight(),
                       folder.getChildFile(variantName(knob.name, scale, "vkf")));
    }
}

void writeNeedleStrip(const juce::Image& base, int scale, const juce::File& folder)
{
    std::vector<juce::MemoryBlock> frames;
    for (int frame = 0; frame < needleFrames; ++frame)
    {
        Cutout cutout(base, needleRegion, scale);
        drawMeter(cutout.g, needleAngle(frame));
        frames.push_back(frameJpeg(cutout.image, scale));
    }
    const auto size = atScale(needleRegion, scale);
    writeFilmStrip(frames, size.getWidth(), size.getHeight(),
                   folder.getChildFile(variantName("needle", scale, "vkf")));
}

void writeLogo(const juce::String& name, int width1x, int height1x,
               void (*draw)(juce::Graphics&, juce::Rectangle<float>), const juce::File& folder)
{
    for (int scale = 1; scale <= 3; ++scale)
    {
        // The cleared ARGB image gives the logo a transparent ground. The draw function gets the
        // full pixel bounds, for example 75 x 120 for the monogram at 3x.
        juce::Image logo(juce::Image::ARGB, width1x * scale, height1x * scale, true);
        juce::Graphics g(logo);
        draw(g, logo.getBounds().toFloat());
        writePng(logo, folder.getChildFile(variantName(name, scale, "png")));
    }
}
} // namespace

int main(int argc, char** argv)
{
    // With the wrong argument count the program exits with status 2 before anything is written.
    if (argc != 3)
    {
        std::cerr << "usage: solk_asset_maker <output folder> <font folder>\n";
        return 2;
    }
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    folder.createDirectory();
    // Fonts are loaded before any of the drawing below.
    art::loadFonts(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));

    writeText(makerLogoSvg(), folder.getChildFile("orbel-horizontal-reversed.svg"));
    writeLogo("monogram", 25, 40, drawMonogram, folder);
    writeLogo("wordmark_glass", 122, 49, drawGlassWordmark, folder);
    writeLogo("wordmark_toolbar", 53, 21, drawToolbarWordmark, folder);
    writeText(layoutJson(), folder.getChildFile("layout.json"));

    for (int scale = 1; scale <= 3; ++scale)
    {
        // One bare base per scale is shared by the four writers, which only copy from it.
        const auto base = drawBase(scale);
        writeStill(base, scale, folder);
        writeCrops(base, scale, folder);
        writeKnobStrips(base, scale, folder);
        writeNeedleStrip(base, scale, folder);
    }
    return 0;
}
