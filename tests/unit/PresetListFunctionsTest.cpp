/*
 * Tests the free functions behind the preset browser list: splitting search text, matching a row,
 * building the tag line, quick-start ordering, filtering by category chip and building the chip
 * list. Rows are made by `row` and turned into keys by `names`. Going by the expected values, a
 * key is "F:" or "U:" followed by the name.
 */
#include "uikit/PresetBrowser.h"
#include "uikit/PresetListFilter.h"
#include "uikit/PresetListOrder.h"

#include <gtest/gtest.h>

namespace orbel
{
namespace
{
using Item = PresetBrowser::Item;
// Kind 0 gives the "F:" key prefix and kind 1 gives "U:".
constexpr std::uint8_t factory = 0, user = 1;

Item row(const char* name, int quickStartIndex = -1, const char* category = "Drums",
         std::uint8_t kind = factory, juce::StringArray tags = {}, const char* description = "")
{
    Item item;
    item.kind = kind;
    item.name = name;
    item.category = category;
    item.quickStartIndex = quickStartIndex;
    item.tags = std::move(tags);
    item.description = description;
    return item;
}

juce::StringArray names(const std::vector<Item>& rows)
{
    juce::StringArray result;
    for (const auto& r : rows)
        result.add(presetKey(r));
    return result;
}

// Only spaces separate words. Each word loses its leading hashes, and a word made only of hashes
// is dropped.
TEST(PresetListFunctionsTest, SearchTokensDropHashesAndBlanks)
{
    const struct
    {
        const char* text;
        juce::StringArray tokens;
    } cases[] = {
        {"##Drum  kit", {"Drum", "kit"}}, {"  ### #  ", {}}, {"", {}},
        {"#warm\tbass", {"warm\tbass"}}, // only spaces separate words
        {"a #b ##", {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchTokens(c.text), c.tokens) << c.text;
}

// Every token must appear, ignoring case, in the name, category, tags or description. "t p"
// matches because the tags are joined with a space into "kit Punchy". An empty token list matches
// every row.
TEST(PresetListFunctionsTest, EveryTokenMustMatchSomeField)
{
    const auto drum = row("Big drum", -1, "Drums", factory, {"kit", "Punchy"}, "Room smash");
    const struct
    {
        const char* search;
        bool matches;
    } cases[] = {
        {"", true},      {"###", true},    {"##Drum  kit", true}, {"DRUMS", true},
        {"smash", true}, {"punchy", true}, {"kit punchy", true},  {"drum vocal", false},
        {"kitp", false}, {"t p", true}, // "kit Punchy" joined with a space
    };
    for (const auto& c : cases)
        EXPECT_EQ(itemMatches(drum, searchTokens(c.search)), c.matches) << c.search;
}

// Tags are trimmed, lowercased, dropped when blank, given a "#" and joined with spaces.
TEST(PresetListFunctionsTest, TagLineIsLowerCaseHashWords)
{
    EXPECT_EQ(tagLine(row("A", -1, "X", factory, {"Warm", " drums ", "", "  "})), "#warm #drums");
    EXPECT_EQ(tagLine(row("A")), "");
}

TEST(PresetListFunctionsTest, QuickStartOrderIsStable)
{
    // Rows sort by ascending index, with -1 first, and rows with equal indexes keep their input
    // order: Y stays before W, and X before Z.
    std::vector<Item> rows{row("X", 1), row("Y", 0), row("Z", 1), row("W", 0), row("N", -1)};
    sortByQuickStartIndex(rows);
    EXPECT_EQ(names(rows), juce::StringArray("F:N", "F:Y", "F:W", "F:X", "F:Z"));
}

class PresetFilterTest : public testing::Test
{
  protected:
    // "Bright" appears under both kinds, and "Drums" and "drums" differ only in case, to test that
    // keys and categories are case-sensitive.
    std::vector<Item> rows{
        row("Init", -1, "Init"),
        row("Big drum", 2, "Drums", factory, {"Kit", "punchy"}),
        row("Bright", 0, "Vocal"),
        row("Bright", -1, "Mine", user),
        row("Glue", 1, "Bus", factory, {"mix"}),
        row("Soft", 0, "drums"),
    };

    juce::StringArray filter(const juce::String& category, const juce::String& search = {},
                             const juce::StringArray& favourites = {},
                             const juce::StringArray& recent = {}) const
    {
        return names(filterPresetItems(rows, category, search, favourites, recent));
    }
};

// "Quick Start" lists the rows with an index of 0 or more in index order. A category name matches
// only its exact case. "User" selects only user rows.
TEST_F(PresetFilterTest, CategoriesSelectTheirRows)
{
    const struct
    {
        const char* category;
        const char* search;
        juce::StringArray expected;
    } cases[] = {
        {"All", "", {"F:Init", "F:Big drum", "F:Bright", "U:Bright", "F:Glue", "F:Soft"}},
        {"All", "##Drum  kit", {"F:Big drum"}},
        {"All", "nothing", {}},
        {"Quick Start", "", {"F:Bright", "F:Soft", "F:Glue", "F:Big drum"}},
        {"User", "", {"U:Bright"}},
        {"Drums", "", {"F:Big drum"}},
        {"drums", "", {"F:Soft"}},
        {"Drums", "###", {"F:Big drum"}},
        {"Nothing", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter(c.category, c.search), c.expected) << c.category << " / " << c.search;
}

// Keys must match exactly, prefix and case included, so a bare name or a lowercase key finds
// nothing.
TEST_F(PresetFilterTest, FavouritesAndRecentUseKindedKeys)
{
    EXPECT_EQ(filter("Favourites", {}, {"U:Bright"}), juce::StringArray("U:Bright"));
    EXPECT_EQ(filter("Favourites", {}, {"u:bright", "Bright"}), juce::StringArray());

    // Recent follows the list's order; a key listed twice is served twice, a vanished preset yields nothing.
    EXPECT_EQ(filter("Recent", {}, {}, {"F:Glue", "F:Gone", "U:Bright", "F:Glue"}),
              juce::StringArray("F:Glue", "U:Bright", "F:Glue"));
    // The search still narrows the Recent list.
    EXPECT_EQ(filter("Recent", "mix", {}, {"F:Glue", "F:Bright"}), juce::StringArray("F:Glue"));
    EXPECT_EQ(filter("Recent"), juce::StringArray());
}

TEST_F(PresetFilterTest, ChipsStartWithTheFixedOnesAndEndWithUser)
{
    // The fixed chips come first, then "Quick Start" when asked for. Next come the given
    // categories without repeats and without "User", then the categories of factory rows not yet
    // listed, in row order. "User" is always last.
    EXPECT_EQ(presetCategoryList(rows, {"Drums", "User", "Drums"}, true),
              juce::StringArray(
                  {"All", "Favourites", "Recent", "Quick Start", "Drums", "Vocal", "Bus", "drums", "User"}));
    EXPECT_EQ(presetCategoryList({}, {}, false), juce::StringArray({"All", "Favourites", "Recent", "User"}));
    // A user row's category is no chip, nor is an empty one.
    EXPECT_EQ(presetCategoryList({row("A", -1, "Mine", user), row("B", -1, "")}, {}, false),
              juce::StringArray({"All", "Favourites", "Recent", "User"}));
}
} // namespace
} // namespace orbel
