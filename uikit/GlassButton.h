#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
// The kit's general text key: a translucent rounded glass key, or one filled with the accent colour.
class GlassButton : public juce::Button
{
  public:
    // The name is also the label. Worked with the pointer only: the key never takes the keyboard focus, so
    // Return or space never press it behind a field.
    explicit GlassButton(const juce::String& name) : juce::Button(name) { setWantsKeyboardFocus(false); }

    bool accent = false;
    bool strong = false;

  protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

  private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlassButton)
};
} // namespace orbel
