#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel::parts
{
// A small top-bar key: a symbol glyph or its button text; a toggle-style key shows its toggle
// state as a filled pill.
class ToolKey : public juce::Button
{
  public:
    ToolKey(const juce::String& name, bool toggleStyle);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    const char* glyph = nullptr; // UTF-8, not owned; drawn instead of the button text when set
    float glyphHeight = 15.0f;
    const bool toggleStyle;

  private:
    bool showsToggledPill() const;
    juce::Colour contentColour() const;
    void drawLabel(juce::Graphics& g, float dy) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolKey)
};
} // namespace orbel::parts
