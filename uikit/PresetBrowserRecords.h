#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace orbel
{
// The vocabulary the preset browsers share with the product: one row, a chip's colours and the callback
// record through which a browser gets its rows and asks the product to act. An empty callback means the
// browser does not offer that feature.
class PresetBrowser
{
  public:
    struct Item
    {
        enum class Kind : std::uint8_t
        {
            factory = 0,
            user = 1
        };

        Kind kind = Kind::factory;
        int index = 0; // in the factory table, or in the user preset list
        juce::String name;
        juce::String category;
        juce::String description;
        juce::StringArray tags;
        bool hidden = false;
        int quickStartIndex = -1; // -1: not a quick-start preset
        juce::String settingsSummary;
        juce::String colourName; // "CLEAN", "H2" or "H3"
    };

    struct ChipLook
    {
        juce::Colour fill;
        juce::Colour text;
    };

    struct Callbacks
    {
        std::function<std::vector<Item>()> items;
        juce::StringArray categories;
        bool hasQuickStart = false;
        juce::String colourLabel;
        std::function<ChipLook(const Item&)> chipLook;
        std::function<juce::StringArray()> getFavourites;
        std::function<void(const juce::StringArray&)> setFavourites;
        // Returns the name the preset is stored under now, or an empty text when renaming failed.
        std::function<juce::String(const Item&, const juce::String& newName)> rename;
        std::function<bool(const Item&)> remove;
        std::function<void(const Item&)> showInFolder;
        // Empty when the current preset came from a file outside the preset lists.
        std::function<juce::String()> currentKey;
        std::function<void(const Item&)> onLoad;
        std::function<void(const Item&)> editMeta;
        std::function<void(const Item&, bool hidden)> setHidden;
        std::function<juce::StringArray()> getRecent; // most recent first
        std::function<void()> onSaveAs;
        std::function<void()> onClose;
    };

    // The search box's Escape key asks the owner to close the browser, when it lets it.
    class SearchBoxEscape : public juce::TextEditor::Listener
    {
      public:
        explicit SearchBoxEscape(const Callbacks& browserCallbacks) : callbacks(browserCallbacks) {}
        void textEditorEscapeKeyPressed(juce::TextEditor&) override;

      private:
        const Callbacks& callbacks;
    };
};
} // namespace orbel
