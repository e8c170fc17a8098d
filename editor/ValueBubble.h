#pragma once

#include "uikit/KeepsFocus.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace solk::ui
{
// The small speech bubble above a panel control that shows the parameter's name and value, fading in
// and out; it also hosts the field in which a value is typed.
class ValueBubble : public juce::Component, private juce::Timer
{
  public:
    ValueBubble();
    ~ValueBubble() override;

    // Shows the parameter's name and current value above area (in anchor's coordinates) and cancels a
    // pending hide. Ignored while a value is being typed.
    void showFor(juce::Component& anchor, juce::Rectangle<float> area, juce::RangedAudioParameter& parameter);
    void typeIn(juce::Component& anchor, juce::Rectangle<float> area, juce::RangedAudioParameter& parameter);
    void hideAfter(int milliseconds);
    void layoutAt(juce::Component& anchor, juce::Rectangle<float> area);

    bool isTyping() const { return editor != nullptr; }
    juce::TextEditor* typingField() const { return editor.get(); }
    const juce::String& getTitle() const { return title; }
    const juce::String& getValueText() const { return valueText; }
    float shownAlpha() const { return alpha; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

  private:
    void finishTyping(bool apply);
    void createEditor(const juce::RangedAudioParameter& parameter);
    void paintBody(juce::Graphics& g, float w, float bodyHeight);
    void paintTexts(juce::Graphics& g, float bodyHeight);
    float titleWidth() const;

    juce::String title, valueText;
    float alpha = 0.0f, targetAlpha = 0.0f;
    double hideAt = 0.0;
    std::unique_ptr<orbel::KeepsFocus<juce::TextEditor>> editor;
    juce::String prefilledText;
    juce::RangedAudioParameter* typingParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ValueBubble)
};
} // namespace solk::ui
