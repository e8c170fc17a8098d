/*
 * Turns a film strip of knob pictures into a control, and turns mouse input into changes of the
 * knob's parameter. To paint, it picks the frame whose index matches the parameter's normalised
 * value. Mouse input goes through the gesture calls of PanelControl. A drag opens one gesture in
 * mouseDown, moves a private unsnapped dragValue in mouseDrag, and closes the gesture in mouseUp;
 * the dragging flag keeps mouseDrag and mouseUp inert after a press that did not start a drag.
 * Each wheel notch, Alt-click and double-click makes one complete gesture of its own. snap and
 * wheelTarget shape the values written.
 */
#include "editor/FilmKnob.h"

#include "editor/ValueBubble.h"

#include <cmath>

namespace solk::ui
{
namespace
{
constexpr int knobHideMs = 700;
// Drag travel for the whole 0..1 range is counted in physical pixels; with Shift it is multiplied
// by fineTravelFactor, giving 1250 pixels.
constexpr float fullTravelPixels = 250.0f;
constexpr float fineTravelFactor = 5.0f;
// Wheel notch sizes are in normalised units: 0.04 takes 25 notches from end to end, and 0.008 with
// Shift takes 125.
constexpr float wheelStep = 0.04f;
constexpr float fineWheelStep = 0.008f;
// A value within 0.01 of an end or of a detent is pulled onto it.
constexpr float snapDistance = 0.01f;

float physicalPixelScale(const juce::Graphics& g)
{
    // A context scale below 0.25 is raised to 0.25 before the store is asked for a frame at that
    // scale.
    return juce::jmax(0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
}
} // namespace

FilmKnob::FilmKnob(const AssetStore::KnobSpec& knobSpec,
                   std::function<juce::RangedAudioParameter*()> parameterGetter, juce::UndoManager* undo)
    : PanelControl(std::move(parameterGetter), undo), placement(knobSpec),
      frameCount(AssetStore::instance().frameCount(placement.name))
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

juce::Rectangle<float> FilmKnob::bubbleArea()
{
    // The bubble is a square 72% of the knob's width, centred on the component.
    const float side = 0.72f * placement.bounds.getWidth();
    return juce::Rectangle<float>(side, side).withCentre(getLocalBounds().toFloat().getCentre());
}

void FilmKnob::addPictures(std::vector<AssetStore::Picture>& pictures) const
{
    if (frameCount > 0)
        pictures.push_back({placement.name, frameWidth(), frameHeight(), true});
}

bool FilmKnob::hitTest(int x, int y)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    // The hit area is round: its radius is 0.36 of the knob width plus 4 pixels. Clicks in the
    // corners of the rectangular component are not taken by the knob.
    return centre.getDistanceFrom({(float)x, (float)y}) <= 0.36f * placement.bounds.getWidth() + 4.0f;
}

float FilmKnob::snap(float value) const
{
    value = juce::jlimit(0.0f, 1.0f, value);
    // Ends are checked before detents and value steps, so 0.004 becomes 0 even where a detent or
    // step lies nearby.
    if (value < snapDistance)
        return 0.0f;
    if (value > 1.0f - snapDistance)
        return 1.0f;
    for (const float detent : detents)
        if (std::abs(value - detent) < snapDistance)
            return detent;
    auto* p = parameter ? parameter() : nullptr;
    if (p == nullptr || valueStep <= 0.0f)
        return value;
    const auto& range = p->getNormalisableRange();
    float plain = range.convertFrom0to1(value);
    // Rounds the plain value to a whole number of valueSteps counted from range.start, then clamps
    // it to the range. For example, with start 0 and step 0.5, a plain value of 1.3 gives 2.6
    // steps, which round to 3, so the result is 1.5.
    plain = range.start + std::round((plain - range.start) / valueStep) * valueStep;
    return range.convertTo0to1(juce::jlimit(range.start, range.end, plain));
}

int FilmKnob::frameIndexFor(float normalised) const
{
    // With 61 frames, a value of 0.5 gives round(60 * 0.5) = 30. With no frames, the upper bound
    // is 0, so the index is 0.
    return juce::jlimit(0, juce::jmax(0, frameCount - 1),
                        juce::roundToInt((float)(frameCount - 1) * normalised));
}

void FilmKnob::paint(juce::Graphics& g)
{
    if (frameCount <= 0)
        return;
    auto* p = parameter ? parameter() : nullptr;
    // With no parameter, the first frame is drawn.
    const int index = frameIndexFor(p != nullptr ? p->getValue() : 0.0f);
    const auto frame = AssetStore::instance().getFrame(placement.name, index, frameWidth(), frameHeight(),
                                                       physicalPixelScale(g));
    if (!frame.isValid())
        return;
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    // placement.bounds is given in the parent's coordinates; shifting it by minus the component's
    // position draws the frame in local coordinates.
    g.drawImage(frame, placement.bounds.translated((float)-getX(), (float)-getY()));
}

float FilmKnob::physicalY(const juce::MouseEvent& e)
{
    const auto screen = e.getScreenPosition().toFloat();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(screen.roundToInt());
    // Multiplying the screen position by the display's scale measures the drag in physical pixels,
    // so the same hand movement gives the same change at any display scale.
    return screen.y * (display != nullptr ? (float)display->scale : 1.0f);
}

void FilmKnob::resetToDefault()
{
    // The default value is written as one complete gesture; the bubble then shows it and hides
    // after knobHideMs.
    if (auto* p = parameter ? parameter() : nullptr)
        setValueWithGesture(p->getDefaultValue());
    showBubble();
    if (bubble != nullptr)
        bubble->hideAfter(knobHideMs);
}

void FilmKnob::mouseDown(const juce::MouseEvent& e)
{
    // Cleared first, so that a right-click, a type-in or a reset, which all return early, leaves
    // mouseDrag and mouseUp doing nothing.
    dragging = false;
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick(*this);
        return;
    }
    auto* p = parameter ? parameter() : nullptr;
    if (e.mods.isCommandDown() && bubble != nullptr && p != nullptr)
    {
        bubble->typeIn(*this, bubbleArea(), *p);
        return;
    }
    if (e.mods.isAltDown())
    {
        resetToDefault();
        return;
    }
    dragging = true;
    // The gesture stays open until mouseUp, so the whole drag is one host gesture and one undo
    // step.
    beginGesture();
    lastPointerY = physicalY(e);
    // dragValue is kept unsnapped, so small moves add up past a detent or step instead of being
    // snapped back on every event.
    dragValue = p != nullptr ? p->getValue() : 0.0f;
    showBubble();
}

void FilmKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const float y = physicalY(e);
    const float travel = fullTravelPixels * (e.mods.isShiftDown() ? fineTravelFactor : 1.0f);
    // Moving up lowers y, so the value rises: 25 pixels up adds 25 / 250 = 0.1, or 0.02 with
    // Shift.
    dragValue = juce::jlimit(0.0f, 1.0f, dragValue + (lastPointerY - y) / travel);
    lastPointerY = y;
    setValue(snap(dragValue));
    showBubble();
}

void FilmKnob::mouseUp(const juce::MouseEvent&)
{
    if (!dragging)
        return;
    dragging = false;
    endGesture();
    if (bubble != nullptr)
        bubble->hideAfter(knobHideMs);
}

void FilmKnob::mouseDoubleClick(const juce::MouseEvent& e)
{
    // A double-click with the right button leaves the value alone; only a right press in mouseDown
    // reaches onRightClick.
    if (!e.mods.isRightButtonDown())
        resetToDefault();
}

float FilmKnob::heldValue(float normalised) const
{
    auto* p = parameter ? parameter() : nullptr;
    if (p == nullptr)
        return normalised;
    const auto& range = p->getNormalisableRange();
    // Round-trips the value through snapToLegalValue, so a stepped parameter reports the
    // normalised value of its nearest legal plain value.
    return range.convertTo0to1(
        range.snapToLegalValue(range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, normalised))));
}

// The next value the knob holds that way: one choice of a stepped parameter, one value step of a knob that
// snaps to them, or the bare step of a knob that does neither.
float FilmKnob::stepFrom(float current, float step) const
{
    auto* p = parameter ? parameter() : nullptr;
    // unit is the larger of the range's interval and the knob's valueStep; a unit of 0 means the
    // value moves freely by the bare step.
    const float unit = p == nullptr ? 0.0f : juce::jmax(p->getNormalisableRange().interval, valueStep);
    if (unit <= 0.0f)
        return juce::jlimit(0.0f, 1.0f, current + step);
    const auto& range = p->getNormalisableRange();
    const float steps = std::round((range.convertFrom0to1(heldValue(current)) - range.start) / unit);
    // Counts the whole units from the start to the held value, then moves one unit in the step's
    // direction. For example, with start 0, unit 1 and a held plain value of 2, a positive step
    // gives 3, clamped to the range end.
    const float plain = range.start + (steps + (step > 0.0f ? 1.0f : -1.0f)) * unit;
    return range.convertTo0to1(juce::jlimit(range.start, range.end, plain));
}

// A notch moves the value by the wheel's step; where the parameter's choices, the knob's value step, a
// detent or an end would take that back, it moves to the next value the knob holds.
float FilmKnob::wheelTarget(float current, float step) const
{
    const float stepped = snap(current + step);
    // Example: a parameter with five choices, 0 to 4, sits at 0.5, which is plain value 2. A notch
    // of +0.04 gives 0.54, which is plain 2.16 and is held as 2 again. stepFrom then moves to 3.
    if (!juce::approximatelyEqual(heldValue(stepped), heldValue(current)))
        return stepped;
    return stepFrom(current, step);
}

void FilmKnob::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Events with only a horizontal movement have deltaY 0 and are ignored.
    if (wheel.deltaY == 0.0f)
        return;
    float step = e.mods.isShiftDown() ? fineWheelStep : wheelStep;
    if (wheel.deltaY < 0.0f)
        step = -step;
    auto* p = parameter ? parameter() : nullptr;
    const float value = wheelTarget(p != nullptr ? p->getValue() : 0.0f, step);
    // Each notch is its own gesture and undo step.
    beginGesture();
    setValue(value);
    endGesture();
    showBubble();
    if (bubble != nullptr)
        bubble->hideAfter(knobHideMs);
}
} // namespace solk::ui
