/*
 * Decides which preset rows a browser shows for a category chip and a search text. The search text
 * is split into tokens once. A row is kept only when it passes the chip's test and every token
 * appears somewhere in its name, category, description or tags. "Recent" is handled apart, walking
 * the recent key list so rows come in that order rather than browse order. For "Quick Start" the
 * kept rows are then sorted by their quick-start place.
 */
#include "uikit/PresetListFilter.h"

#include "uikit/PresetListOrder.h"

namespace orbel
{
namespace
{
// The special chip names are tested before the plain comparison, so a row category equal to one of
// them is only ever reached through the special test.
bool passesCategory(const PresetBrowserItem& row, const juce::String& category,
                    const juce::StringArray& favourites)
{
    if (category == "All")
        return true;
    if (category == "Favourites")
        return favourites.contains(presetKey(row));
    if (category == "Quick Start")
        return row.quickStartIndex >= 0;
    if (category == "User")
        return row.kind != 0;
    return row.category == category;
}

// Recent keys form the outer loop, so the output follows recent order. A key that matches no row
// adds nothing, and a key shared by two rows adds both.
std::vector<PresetBrowserItem> recentRows(const std::vector<PresetBrowserItem>& rows,
                                          const juce::StringArray& tokens, const juce::StringArray& recent)
{
    std::vector<PresetBrowserItem> kept;
    for (const auto& key : recent)
        for (const auto& row : rows)
            if (presetKey(row) == key && itemMatches(row, tokens))
                kept.push_back(row);
    return kept;
}
} // namespace

juce::StringArray searchTokens(const juce::String& searchText)
{
    juce::StringArray pieces;
    // Splitting is on spaces only. Any empty pieces, and pieces that were nothing but '#', become
    // empty tokens and are dropped below. For example, "#warm pad" gives "warm" and "pad", and
    // "##dark" gives "dark".
    pieces.addTokens(searchText.trim(), " ", "");
    juce::StringArray tokens;
    for (const auto& piece : pieces)
    {
        const auto token = piece.trimCharactersAtStart("#").trim();
        if (token.isNotEmpty())
            tokens.add(token);
    }
    return tokens;
}

bool itemMatches(const PresetBrowserItem& row, const juce::StringArray& tokens)
{
    // The tags are joined once, outside the token loop. A token list that is empty, as from a
    // blank search, matches every row.
    const auto joinedTags = row.tags.joinIntoString(" ");
    for (const auto& token : tokens)
        if (!row.name.containsIgnoreCase(token) && !row.category.containsIgnoreCase(token) &&
            !row.description.containsIgnoreCase(token) && !joinedTags.containsIgnoreCase(token))
            return false;
    return true;
}

juce::String tagLine(const PresetBrowserItem& row)
{
    juce::StringArray words;
    for (const auto& tag : row.tags)
        if (tag.trim().isNotEmpty())
            words.add("#" + tag.trim().toLowerCase());
    return words.joinIntoString(" ");
}

std::vector<PresetBrowserItem> filterPresetItems(const std::vector<PresetBrowserItem>& rows,
                                                 const juce::String& category, const juce::String& searchText,
                                                 const juce::StringArray& favourites,
                                                 const juce::StringArray& recent)
{
    const auto tokens = searchTokens(searchText);
    if (category == "Recent")
        return recentRows(rows, tokens, recent);

    std::vector<PresetBrowserItem> kept;
    for (const auto& row : rows)
        if (passesCategory(row, category, favourites) && itemMatches(row, tokens))
            kept.push_back(row);
    // Only this chip reorders. Every other chip keeps the incoming browse order.
    if (category == "Quick Start")
        sortByQuickStartIndex(kept);
    return kept;
}
} // namespace orbel
