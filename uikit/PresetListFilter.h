#pragma once

#include "uikit/PresetBrowserRecords.h"

namespace orbel
{
// "F:" or "U:" and the preset name: how favourites, recent entries and the current preset name a row.
juce::String presetKey(const PresetBrowser::Item& row);

// The search text's words, without leading "#" marks; blank words are dropped.
juce::StringArray searchTokens(const juce::String& searchText);

// Every token is found, ignoring case, in the name, category, description or tags.
bool itemMatches(const PresetBrowser::Item& row, const juce::StringArray& tokens);

// The rows a browser shows for a category chip and a search text: "All", "Favourites", "Recent" (in
// recent-list order), "Quick Start" (in quick-start order), "User", or one factory category.
std::vector<PresetBrowser::Item> filterPresetItems(const std::vector<PresetBrowser::Item>& rows,
                                                   const juce::String& category,
                                                   const juce::String& searchText,
                                                   const juce::StringArray& favourites,
                                                   const juce::StringArray& recent);
} // namespace orbel
