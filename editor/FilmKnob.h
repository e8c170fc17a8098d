#pragma once

#include "editor/AssetStore.h"
#include "editor/PanelControl.h"

#include <vector>

namespace solk::ui
{
// A knob drawn as the frame of a film strip that matches its parameter's value. Dragging up raises the
// value (250 physical pixels cover the range, five times as many with Shift); the wheel steps it; Alt-click
// and double-click reset it; Ctrl-click opens the type-in field.
class FilmKnob : public PanelControl
{
  public:
    FilmKnob(const AssetStore::KnobSpec& placement, std::function<juce::RangedAudioParameter*()> parameter,
             juce::UndoManager* undoManager);

    juce::Rectangle<float> bubbleArea() override;
    void addPictures(std::vector<AssetStore::Picture>& pictures) const override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // Clamps, snaps the ends, the detents and (with a parameter) the value step.
    float snap(float value) const;
    // Where one notch of the wheel takes the value: never where it is unless at the end that way.
    float wheelTarget(float current, float step) const;
    int frameIndexFor(float normalised) const;

    float valueStep = 0.0f;
    std::vector<float> detents;

  private:
    void resetToDefault();
    // The value the parameter holds when set to that one.
    float heldValue(float normalised) const;
    float stepFrom(float current, float step) const;
    static float physicalY(const juce::MouseEvent& e);
    int frameWidth() const { return juce::roundToInt(placement.bounds.getWidth()); }
    int frameHeight() const { return juce::roundToInt(placement.bounds.getHeight()); }

    AssetStore::KnobSpec placement;
    int frameCount = 0;
    float dragValue = 0.0f;
    float lastPointerY = 0.0f;
    bool dragging = false;
};
} // namespace solk::ui
