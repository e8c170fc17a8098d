/*
 * Draws a switch as one of several cropped pictures, one per state, and cycles the state on a left
 * click. The state shown comes from an optional isOn callback, else from the parameter's
 * normalised value, else from the spec's still state. updateFromParameter repaints only when the
 * state or the opacity changes. addPictures lists every state's picture so that all of them can be
 * leased ahead of painting.
 */
#include "editor/CropControl.h"

#include "editor/ValueBubble.h"

namespace solk::ui
{
namespace
{
// How long the value bubble stays up after a click changes the state.
constexpr int clickHideMs = 900;
}

CropControl::CropControl(const AssetStore::CropSpec& cropSpec,
                         std::function<juce::RangedAudioParameter*()> parameterGetter,
                         juce::UndoManager* undo)
    : PanelControl(std::move(parameterGetter), undo), placement(cropSpec)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

int CropControl::stateIndex() const
{
    // Without isOn or a parameter this is the index of the still state, which is -1 when it is not
    // listed; drawState then draws nothing.
    const int last = placement.states.size() - 1;
    if (isOn)
        return juce::jlimit(0, juce::jmax(0, last), isOn());
    if (auto* p = parameter ? parameter() : nullptr)
        return juce::jlimit(0, juce::jmax(0, last), juce::roundToInt(p->getValue() * (float)last));
    return placement.states.indexOf(placement.still);
}

float CropControl::stateOpacity() const
{
    return opacity ? opacity() : 1.0f;
}

void CropControl::updateFromParameter()
{
    const int state = stateIndex();
    const float alpha = stateOpacity();
    if (state != lastState || !juce::approximatelyEqual(alpha, lastAlpha))
    {
        lastState = state;
        lastAlpha = alpha;
        repaint();
    }
}

AssetStore::Picture CropControl::pictureOf(int state) const
{
    return {placement.name + "_" + placement.states[state], juce::roundToInt(placement.bounds.getWidth()),
            juce::roundToInt(placement.bounds.getHeight()), false};
}

void CropControl::addPictures(std::vector<AssetStore::Picture>& pictures) const
{
    for (int state = 0; state < placement.states.size(); ++state)
        pictures.push_back(pictureOf(state));
}

void CropControl::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && onRightClick)
        onRightClick(*this);
}

void CropControl::mouseUp(const juce::MouseEvent& e)
{
    // Right-clicks are handled in mouseDown; a release outside the control cancels the click.
    if (e.mods.isRightButtonDown() || !getLocalBounds().contains(e.getPosition()))
        return;
    if (onClick)
    {
        onClick(e);
        repaint();
        return;
    }
    const int states = placement.states.size();
    if (states < 1)
        return;
    // Wraps round: with three states, clicking in state 2 goes to state 0, which is value 0.0.
    const int next = (stateIndex() + 1) % states;
    setValueWithGesture(states < 2 ? 0.0f : (float)next / (float)(states - 1));
    showBubble();
    if (bubble != nullptr)
        bubble->hideAfter(clickHideMs);
}

void CropControl::paint(juce::Graphics& g)
{
    const int state = stateIndex();
    const float alpha = stateOpacity();
    // State 0 is the base picture; any other state is drawn over it, and the base is drawn
    // underneath only when that state is faded.
    if (state == 0)
    {
        drawState(g, 0, 1.0f);
        return;
    }
    if (alpha < 0.999f)
        drawState(g, 0, 1.0f);
    drawState(g, state, alpha);
}

void CropControl::drawState(juce::Graphics& g, int state, float alpha) const
{
    if (!juce::isPositiveAndBelow(state, placement.states.size()))
        return;
    // The scale is held at 0.25 or more, so the store is never asked for a picture at a zero or
    // near-zero size.
    const float scale = juce::jmax(0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto picture = pictureOf(state);
    const auto image = AssetStore::instance().getImage(picture.name, picture.width, picture.height, scale);
    if (!image.isValid())
        return;
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setOpacity(alpha);
    // The placement is in the parent's coordinates, so it is moved into this component's own.
    g.drawImage(image, placement.bounds.translated((float)-getX(), (float)-getY()));
}
} // namespace solk::ui
