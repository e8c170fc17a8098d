#pragma once

#include "services/DiskWrite.h"

#include <juce_core/juce_core.h>

namespace marqen
{

// The preset lists of the settings file. Each list is one value, its entries joined by a line feed.
// Read-modify-write changes run under the settings file's writers' lock, so that the other plug-in module
// or another host never loses an entry to this one.

// "U:" or "F:" followed by the preset name.
juce::String presetKey(bool isUser, const juce::String& name);

juce::StringArray readSettingsList(const juce::String& key);
void writeSettingsList(const juce::String& key, const juce::StringArray& list);

// Replaces the first entry equal to oldKey by newKey, or removes it when newKey is empty or already listed.
void replaceInSettingsList(const juce::String& key, const juce::String& oldKey, const juce::String& newKey);

juce::StringArray readFavourites();
void writeFavourites(const juce::StringArray& keys);
// Adds the key at the end or removes it, leaving every other entry as the latest file has it. Says why when
// the settings file could not be written (the change is shown meanwhile and waits for the next write).
orbel::DiskWrite setFavourite(const juce::String& key, bool favourite);

// Most recent first, at most ten.
juce::StringArray readRecentPresets();
void pushRecentPreset(bool isUser, const juce::String& name);

// Bare names of hidden factory presets; "Init" is never hidden.
juce::StringArray readHiddenPresets();
void setPresetHidden(const juce::String& factoryName, bool hidden);

bool readShowHiddenPresets();
void setShowHiddenPresets(bool show);

} // namespace marqen
