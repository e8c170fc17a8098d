#pragma once

#include "editor/OpenOrTell.h"
#include "uikit/PresetBrowserRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>

class SolkProcessor;

namespace marqen
{
// One preset as the list model sees it, with every value that presets store.
struct PresetEntry
{
    std::uint8_t kind = 0; // 0 factory, 1 user
    int index = 0;         // factory: index in factoryPresets; user: position in listUserPresetFiles
    juce::String name;     // a user preset is named by its file, not by the name stored inside it
    juce::String category;
    juce::String description;
    juce::StringArray tags;
    bool hidden = false;        // factory preset on the hidden list
    int quickStartIndex = -1;   // position in quickStartPresets, -1 none
    juce::NamedValueSet values; // parameter ID to plain value, complete and clamped

    float valueOf(const char* parameterID, float fallback) const;
};

// The factory presets in browse order (hidden ones only while hidden presets are shown), then every
// readable user preset file.
std::vector<PresetEntry> listPresetEntries(juce::AudioProcessorValueTreeState& state);

// "CLEAN", "H2" or "H3".
juce::String colourName(const PresetEntry& entry);

// Input, ratio, punch and either the mix (below 99.5 %) or the release time, in one line.
juce::String settingsSummary(const PresetEntry& entry);

orbel::PresetBrowserItem toBrowserItem(const PresetEntry& entry);
std::vector<orbel::PresetBrowserItem> toBrowserItems(const std::vector<PresetEntry>& entries);

namespace ui
{
// The browser's way to the preset store. onLoad, editMeta, onSaveAs and onClose are left to the editor.
// The callbacks keep a reference to the processor, which outlives the editor and its browser. A rename,
// delete, favourite or folder that failed is told through tell, with its cause.
orbel::PresetBrowserCallbacks presetCallbacks(SolkProcessor& processor, Tell tell = {});
} // namespace ui
} // namespace marqen
