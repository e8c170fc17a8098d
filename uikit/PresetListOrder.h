#pragma once

#include "uikit/PresetBrowserRecords.h"

namespace orbel
{
// Orders rows by their place in the quick-start list; rows with equal places keep their incoming order.
void sortByQuickStartIndex(std::vector<PresetBrowserItem>& rows);

// The category chips in the order a browser shows them: "All", "Favourites", "Recent", "Quick Start" when
// there is a quick-start list, the given categories, the other factory categories the rows carry (never
// "Init"), and "User" once at the end.
juce::StringArray presetCategoryList(const std::vector<PresetBrowserItem>& rows,
                                     const juce::StringArray& categories, bool hasQuickStart);
} // namespace orbel
