/*
 * Orders preset rows and builds the category chip list. The fixed chips come first, then the given
 * and row-found categories with duplicates skipped, and "User" last.
 */
#include "uikit/PresetListOrder.h"

#include <algorithm>

namespace orbel
{
void sortByQuickStartIndex(std::vector<PresetBrowserItem>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PresetBrowserItem& a, const PresetBrowserItem& b)
                     { return a.quickStartIndex < b.quickStartIndex; });
}

juce::StringArray presetCategoryList(const std::vector<PresetBrowserItem>& rows,
                                     const juce::StringArray& categories, bool hasQuickStart)
{
    juce::StringArray chips{"All", "Favourites", "Recent"};
    if (hasQuickStart)
        chips.add("Quick Start");
    for (const auto& category : categories)
        chips.addIfNotAlreadyThere(category);
    for (const auto& row : rows)
        if (row.kind == 0 && row.category.isNotEmpty() && row.category != "Init")
            chips.addIfNotAlreadyThere(row.category);
    // Every "User" is removed before one is appended, so it ends up single and last even when a
    // given category brought it in earlier.
    chips.removeString("User");
    chips.add("User");
    return chips;
}
} // namespace orbel
