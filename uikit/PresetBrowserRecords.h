#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace orbel
{
// The vocabulary the preset browsers share with the product: one row, a chip's colours and the callback
// record through which a browser gets its rows and asks the product to act. The browsers know them as
// PresetBrowser::Item, PresetBrowser::ChipLook and PresetBrowser::Callbacks.

struct PresetBrowserItem
{
    std::uint8_t kind = 0; // 0 factory preset, anything else a user preset
    int index = 0;         // in the factory table, or in the user preset file list
    juce::String name;
    juce::String category;
    juce::String description;
    juce::StringArray tags;
    bool hidden = false;      // a factory preset on the hidden list
    int quickStartIndex = -1; // -1: not a quick-start preset
    juce::String summary;     // the settings in one line
    juce::String colour;      // colour-mode name: "CLEAN", "H2" or "H3"
};

struct PresetBrowserChipLook
{
    juce::Colour fill;
    juce::Colour text;
};

// What came of deleting a preset. A preset the trash could not take comes with the sentence that says why,
// and the browser then asks whether to delete it for good.
struct PresetRemoval
{
    bool removed = false;
    juce::String trashRefusal;
};

// An empty callback means the browser does not offer that action.
struct PresetBrowserCallbacks
{
    using Item = PresetBrowserItem;

    std::function<std::vector<Item>()> items; // in browse order
    juce::StringArray categories;             // factory categories offered as chips
    bool hasQuickStart = false;
    juce::String colourLabel; // header of the colour column; empty: no colour column
    std::function<PresetBrowserChipLook(const Item&)> chipLook;
    std::function<juce::StringArray()> getFavourites;
    std::function<void(const juce::StringArray&)> setFavourites;
    // Marks or unmarks one key in the stored list, keeping what other editors stored meanwhile; used instead
    // of setFavourites when set.
    std::function<void(const juce::String& key, bool favourite)> setFavourite;
    // Returns the name the preset is stored under now, or an empty text when renaming failed.
    std::function<juce::String(const Item&, const juce::String& newName)> rename;
    std::function<PresetRemoval(const Item&)> remove; // to the trash
    // Deletes the preset without the trash, once the user said so; true when it is gone.
    std::function<bool(const Item&)> removeForGood;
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

// How favourites, recent entries and the current preset name a row: "F:" and the name for a factory row,
// "U:" and the name for any other.
juce::String presetKey(const PresetBrowserItem& row);
} // namespace orbel
