// The panel picture with its caption patch, the SC HPF caption, the meter needle with its veil, and the
// MIDI-learn marks over the controls.
#include "editor/AssetStore.h"
#include "editor/CaptionPatch.h"
#include "editor/PanelControl.h"
#include "editor/SolkPanel.h"
#include "uikit/Juce7Compat.h"
#include "uikit/ThemeFont.h"

#include <cmath>

namespace marqen::ui
{
namespace
{
constexpr int panelWidth = 1200, panelHeight = 359;

bool hasArea(juce::Rectangle<float> area)
{
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f;
}

juce::Colour withAlphaByte(juce::uint32 rgb, float alpha)
{
    // Alpha is clamped, so the callers' formulas can overshoot without wrapping.
    return juce::Colour(rgb).withAlpha(juce::jlimit(0.0f, 1.0f, alpha));
}
} // namespace

void SolkPanel::collectPictures()
{
    // The whole panel picture comes first. The needle strip is added only when the layout gave it
    // frames.
    pictures = {{"panel", panelWidth, panelHeight, false}};
    if (needleFrames > 0)
        pictures.push_back({"needle", juce::roundToInt(needleArea.getWidth()),
                            juce::roundToInt(needleArea.getHeight()), true});
    for (const auto& control : controls)
        control->addPictures(pictures);
}

// Painting at a new display scale takes the pictures at that scale and lets the previous ones go; the
// timer then prepares the rest of them, so that later paints at this scale decode nothing.
void SolkPanel::holdPicturesAt(float scale)
{
    // The same scale keeps the current lease, so ready pictures are not prepared again.
    if (pictureLease.isHeld() && pictureLease.scale() == scale)
        return;
    pictureLease = AssetStore::instance().lease(pictures, scale);
    picturesReady = false;
}

void SolkPanel::paint(juce::Graphics& g)
{
    // The device's pixel scale, floored at 0.25, picks the picture resolution.
    const float scale = juce::jmax(g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    holdPicturesAt(scale);
    const auto image = AssetStore::instance().getImage("panel", panelWidth, panelHeight, scale);
    // Black shows wherever the panel picture is not available.
    g.fillAll(juce::Colours::black);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    paintCaption(g, image);
    paintNeedle(g, scale);
}

void SolkPanel::paintCaption(juce::Graphics& g, const juce::Image& panelImage)
{
    if (panelImage.isValid() && hasArea(captionPatchArea))
    {
        const juce::Rectangle<int> source(0, 0, panelImage.getWidth(), panelImage.getHeight());
        // The patch is rebuilt only when the panel image's size changes, as it does when the scale
        // changes.
        if (patchImage.isNull() || patchSource != source)
        {
            patchSource = source;
            patchImage = makeCaptionPatch(panelImage, captionPatchArea);
        }
        if (patchImage.isValid())
            g.drawImage(patchImage, captionPatchArea, juce::RectanglePlacement::stretchToFit);
    }

    const auto font = orbel::themeFont(5, 0.8f * captionArea.getHeight(), 0.02f);
    const auto text = hpfCaption();
    const float w = orbel::compat::stringWidth(font, text);
    // Text alpha follows the bypass fade, from 0.575 when fully bypassed up to 1.
    g.setColour(withAlphaByte(0xe8e1d2, activity * 0.5f + 0.5f));
    g.setFont(font);
    g.drawText(text,
               juce::Rectangle<float>(captionArea.getCentreX() - w / 2.0f, captionArea.getY(), w + 4.0f,
                                      captionArea.getHeight()),
               juce::Justification::centredLeft, false);
}

void SolkPanel::paintNeedle(juce::Graphics& g, float scale)
{
    if (needleFrames <= 0 || !hasArea(needleArea))
        return;
    const auto frame =
        AssetStore::instance().getFrame("needle", needleFrame(), juce::roundToInt(needleArea.getWidth()),
                                        juce::roundToInt(needleArea.getHeight()), scale);
    if (frame.isValid())
        g.drawImage(frame, needleArea, juce::RectanglePlacement::stretchToFit);

    // Glow and bypass combine into one exposure. Above 1, a warm tint is drawn; below 1, a dark
    // veil. For example, full bypass with no glow gives 0.15, a veil alpha of about 0.72, and full
    // glow unbypassed gives 1.15, a tint alpha of 0.24.
    const float exposure = (glow + 1.0f) * activity;
    if (exposure > 1.0f)
        g.setColour(withAlphaByte(0xffe2b0, juce::jlimit(0.0f, 0.35f, (exposure - 1.0f) * 1.6f)));
    else
        g.setColour(withAlphaByte(0x000000, juce::jlimit(0.0f, 0.75f, (1.0f - exposure) * 0.85f)));
    // The tint is inset 6 units left and right and 5 units top and bottom from the needle area.
    g.fillRoundedRectangle(needleArea.getX() + 6.0f, needleArea.getY() + 5.0f,
                           juce::jmax(0.0f, needleArea.getWidth() - 12.0f),
                           juce::jmax(0.0f, needleArea.getHeight() - 10.0f), 3.0f);
}

void SolkPanel::paintOverChildren(juce::Graphics& g)
{
    paintLearnMarks(g);
}

void SolkPanel::paintLearnMarks(juce::Graphics& g)
{
    if (learnTarget.isNotEmpty())
        if (auto* control = controlFor(learnTarget))
        {
            const double phase = juce::Time::getMillisecondCounterHiRes() * 0.008;
            // Alpha pulses between 0.4 and 0.9. The phase advances 0.008 radians per ms, a period
            // of about 785 ms.
            const float alpha = ((float)std::sin(phase) * 0.5f + 0.5f) * 0.5f + 0.4f;
            const auto b = control->getBounds().toFloat();
            g.setColour(withAlphaByte(0xffb25a, alpha));
            g.drawRoundedRectangle(b.getX() + 1.0f, b.getY() + 1.0f, juce::jmax(0.0f, b.getWidth() - 2.0f),
                                   juce::jmax(0.0f, b.getHeight() - 2.0f),
                                   juce::jmin(b.getWidth(), b.getHeight()) * 0.5f, 2.0f);
        }

    g.setColour(juce::Colour(0xd9ffb25a));
    // Each mapped control that has a registered ID gets a small dot at its top-right corner.
    for (const auto& mapping : mappedControls)
        if (auto* control = controlFor(mapping.parameterID))
        {
            const auto b = control->getBounds().toFloat();
            g.fillEllipse(b.getRight() - 7.0f, b.getY() + 2.0f, 5.0f, 5.0f);
        }
}
} // namespace marqen::ui
