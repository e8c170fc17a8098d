#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orbel
{
// The plate that shows and edits a preset's name, category, tags and description.
class PresetMetaPlate : public juce::Component
{
  public:
    struct Values
    {
        juce::String name;
        juce::String category;
        juce::StringArray tags;
        juce::String description;
    };

    struct Options
    {
        juce::StringArray categories;
        std::function<juce::StringArray(const juce::String&)> parseTags;
        juce::StringArray knownTags;
    };

    // A text box of the plate: the plate draws each box's frame, so it repaints when a box's focus changes.
    class Box : public juce::TextEditor
    {
      public:
        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;

      private:
        void repaintPlate();
    };
};
} // namespace orbel
