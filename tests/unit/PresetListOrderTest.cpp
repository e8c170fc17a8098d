/*
 * Checks how preset browser rows are ordered and filtered. sortByQuickStartIndex orders rows in
 * place by quick-start index. filterPresetItems picks rows by category, search text, favourite
 * keys and recent keys. A small row builder fills only the fields these helpers read, and names()
 * reduces a result to its names so whole lists compare at once. Table-driven cases use
 * SCOPED_TRACE so that a failure names its case.
 */
#include "uikit/PresetListFilter.h"
#include "uikit/PresetListOrder.h"

#include <gtest/gtest.h>

namespace orbel
{
namespace
{
using Item = PresetBrowser::Item;
using Kind = Item::Kind;

// By default a row is a factory preset in Drums with no quick-start place (-1) and no tags.
Item row(const char* name, int quickStartIndex = -1, const char* category = "Drums",
         Kind kind = Kind::factory, juce::StringArray tags = {})
{
    Item item;
    item.kind = kind;
    item.name = name;
    item.category = category;
    item.quickStartIndex = quickStartIndex;
    item.tags = std::move(tags);
    return item;
}

juce::StringArray names(const std::vector<Item>& rows)
{
    juce::StringArray result;
    for (const auto& r : rows)
        result.add(r.name);
    return result;
}

TEST(PresetListOrderTest, QuickStartOrderIsStable)
{
    struct Case
    {
        const char* what;
        std::vector<Item> rows;
        juce::StringArray expected;
    };
    // In "ties", X, Y, Z, W with indexes 1, 0, 1, 0 become Y, W, X, Z: equal indexes keep their
    // input order. In the last case, -1 sorts before 0.
    const Case cases[] = {
        {"empty", {}, {}},
        {"one row", {row("A", 3)}, {"A"}},
        {"by index", {row("C", 2), row("A", 0), row("B", 1)}, {"A", "B", "C"}},
        {"ties keep their order", {row("X", 1), row("Y", 0), row("Z", 1), row("W", 0)}, {"Y", "W", "X", "Z"}},
        {"no index sorts first", {row("Q", 0), row("N", -1)}, {"N", "Q"}},
    };
    // c is a copy because cases is const and the sort rearranges c.rows in place.
    for (auto c : cases)
    {
        SCOPED_TRACE(c.what);
        sortByQuickStartIndex(c.rows);
        EXPECT_EQ(names(c.rows), c.expected);
    }
}

class PresetFilterTest : public testing::Test
{
  protected:
    // Two rows are named Bright, one factory and one user, and two categories differ only in case,
    // so the tests can tell kinds and case apart.
    std::vector<Item> rows{
        row("Init", -1, "Init"),
        row("Big drum", 2, "Drums", Kind::factory, {"Kit", "punchy"}),
        row("Bright", 0, "Vocals"),
        row("Bright", -1, "Mine", Kind::user),
        row("Glue", 1, "Bus", Kind::factory, {"mix"}),
        row("Soft", 0, "drums"),
    };

    // Only names come back; a test that needs a row's kind calls filterPresetItems directly.
    juce::StringArray filter(const juce::String& category, const juce::String& search = {},
                             const juce::StringArray& favourites = {},
                             const juce::StringArray& recent = {}) const
    {
        return names(filterPresetItems(rows, category, search, favourites, recent));
    }
};

TEST_F(PresetFilterTest, SearchTokensDropHashesAndBlanks)
{
    EXPECT_EQ(searchTokens("##Drum  kit"), juce::StringArray("Drum", "kit"));
    EXPECT_EQ(searchTokens("  ### #  "), juce::StringArray());
    EXPECT_EQ(searchTokens(""), juce::StringArray());
    // Only Big drum has the tag Kit, so the lowercase token kit also shows that the match ignores
    // case.
    EXPECT_EQ(filter("All", "##Drum  kit"), juce::StringArray("Big drum"));
    // A search made only of hashes has no tokens and narrows nothing; Drums holds a single row.
    EXPECT_EQ(filter("Drums", "###").size(), 1);
}

TEST_F(PresetFilterTest, CategoriesSelectTheirRows)
{
    struct Case
    {
        const char* category;
        juce::StringArray expected;
    };
    // Quick Start keeps rows whose index is 0 or more, ordered by it: Bright and Soft (0) in list
    // order, then Glue (1), then Big drum (2). Category names match case-sensitively.
    const Case cases[] = {
        {"All", {"Init", "Big drum", "Bright", "Bright", "Glue", "Soft"}},
        {"Quick Start", {"Bright", "Soft", "Glue", "Big drum"}},
        {"User", {"Bright"}},
        {"Drums", {"Big drum"}},
        {"drums", {"Soft"}},
        {"Nothing", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(filter(c.category), c.expected);
    }
    EXPECT_EQ(filter("User")[0], "Bright");
    EXPECT_EQ(filterPresetItems(rows, "User", {}, {}, {})[0].kind, Kind::user);
}

TEST_F(PresetFilterTest, FavouritesAndRecentUseKindedKeys)
{
    // Keys carry a kind prefix, U: or F:, so U:Bright picks the user row and not the factory row
    // of the same name.
    const auto favourites = filterPresetItems(rows, "Favourites", {}, {"U:Bright"}, {});
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites[0].kind, Kind::user);

    // Recent follows the list's order; a key listed twice is served twice, a vanished preset yields nothing.
    EXPECT_EQ(filter("Recent", {}, {}, {"F:Glue", "F:Gone", "F:Bright", "F:Glue"}),
              juce::StringArray("Glue", "Bright", "Glue"));
    // The search also narrows Recent: only Glue carries the tag mix.
    EXPECT_EQ(filter("Recent", "mix", {}, {"F:Glue", "F:Bright"}), juce::StringArray("Glue"));
}
} // namespace
} // namespace orbel
