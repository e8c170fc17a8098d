#pragma once

#include "uikit/PresetBrowserRecords.h"

namespace orbel
{
// The search text's space-separated words, without leading "#" marks; blank words are dropped.
juce::StringArray searchTokens(const juce::String& searchText);

// Every token is found, ignoring case, in the name, category, description or the tags joined by spaces.
bool itemMatches(const PresetBrowserItem& row, const juce::StringArray& tokens);

// The row's tags as "#tag" words in lower case, separated by spaces; blank tags are left out.
juce::String tagLine(const PresetBrowserItem& row);

// The rows a browser shows for a category chip and a search text: "All", "Favourites", "Recent" (in
// recent-list order, a key listed twice served twice), "Quick Start" (in quick-start order), "User", or
// one category compared exactly.
std::vector<PresetBrowserItem> filterPresetItems(const std::vector<PresetBrowserItem>& rows,
                                                 const juce::String& category, const juce::String& searchText,
                                                 const juce::StringArray& favourites,
                                                 const juce::StringArray& recent);
} // namespace orbel
