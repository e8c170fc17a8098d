#pragma once

#include "editor/AssetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace solk::ui
{
class ValueBubble;

// A live control on the main panel, bound to one plug-in parameter. Every change it makes is one host
// gesture, and one undo step: a new transaction is opened before the gesture begins.
class PanelControl : public juce::Component, public juce::SettableTooltipClient
{
  public:
    PanelControl(std::function<juce::RangedAudioParameter*()> parameterGetter, juce::UndoManager* undo);
    // Ends a gesture still open, as when the host closes the editor during a drag.
    ~PanelControl() override;

    virtual void updateFromParameter();
    virtual juce::Rectangle<float> bubbleArea();
    // Adds the pictures the control draws, so that its panel can hold them at its display scale.
    virtual void addPictures(std::vector<AssetStore::Picture>& pictures) const;

    void beginGesture();
    void setValue(float normalised);
    void endGesture();
    void setValueWithGesture(float normalised);
    void showBubble();

    std::function<void(PanelControl&)> onRightClick;
    ValueBubble* bubble = nullptr;
    std::function<juce::RangedAudioParameter*()> parameter;
    juce::UndoManager* undoManager = nullptr;

  protected:
    float currentValue() const;

    float lastValue = -1.0f;
    juce::RangedAudioParameter* gestureParameter = nullptr;

  private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PanelControl)
};
} // namespace solk::ui
