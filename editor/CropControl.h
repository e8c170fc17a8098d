#pragma once

#include "editor/AssetStore.h"
#include "editor/PanelControl.h"

namespace solk::ui
{
// A key or lamp cut from the panel art: it shows the picture of its current state and, unless its owner
// gives it another click action, steps its parameter to the next state on a click.
class CropControl : public PanelControl
{
  public:
    CropControl(const AssetStore::CropSpec& placement, std::function<juce::RangedAudioParameter*()> parameter,
                juce::UndoManager* undoManager);

    void updateFromParameter() override;
    void addPictures(std::vector<AssetStore::Picture>& pictures) const override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    int stateIndex() const;
    float stateOpacity() const;

    std::function<int()> isOn;
    std::function<void(const juce::MouseEvent&)> onClick;
    std::function<float()> opacity;

  private:
    void drawState(juce::Graphics& g, int state, float alpha) const;
    AssetStore::Picture pictureOf(int state) const;

    AssetStore::CropSpec placement;
    int lastState = -1;
    float lastAlpha = -1.0f;
};
} // namespace solk::ui
