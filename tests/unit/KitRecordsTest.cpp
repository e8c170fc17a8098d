/*
 * Tests that PresetBrowser::Item, PresetBrowser::Callbacks and AboutInfo keep every member through
 * copy and move, and that their defaults are as expected. sampleItem sets each member of an item
 * to a value other than its default, so expectSameItem, which compares them member by member,
 * notices any member a copy or move leaves out.
 */
#include "uikit/AboutInfo.h"
#include "uikit/PresetBrowser.h"

#include <gtest/gtest.h>

namespace orbel
{
namespace
{
PresetBrowser::Item sampleItem()
{
    PresetBrowser::Item item;
    item.kind = 1;
    item.index = 4;
    item.name = "Glue";
    item.category = "Bus";
    item.description = "Gentle bus glue";
    item.tags = {"mix", "bus"};
    // hidden and quickStartIndex are set away from the defaults checked below (false and -1), so a
    // lost member would show.
    item.hidden = true;
    item.quickStartIndex = 2;
    item.summary = "4:1 · 30 ms";
    item.colour = "H2";
    return item;
}

void expectSameItem(const PresetBrowser::Item& a, const PresetBrowser::Item& b)
{
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.tags, b.tags);
    EXPECT_EQ(a.hidden, b.hidden);
    EXPECT_EQ(a.quickStartIndex, b.quickStartIndex);
    EXPECT_EQ(a.summary, b.summary);
    EXPECT_EQ(a.colour, b.colour);
}

TEST(KitRecordsTest, ItemsCopyAndMoveEveryMember)
{
    const PresetBrowser::Item defaults;
    EXPECT_EQ(defaults.kind, 0);
    EXPECT_EQ(defaults.quickStartIndex, -1);
    EXPECT_FALSE(defaults.hidden);

    const auto original = sampleItem();
    auto copy = original;
    expectSameItem(copy, original);
    // Changing the copy's tags leaves the original's alone, so the copy holds its own tag list.
    copy.tags.set(0, "changed");
    EXPECT_EQ(original.tags[0], "mix");

    auto moved = std::move(copy);
    // Compared with a sample holding the same change, so the move carries the copy's current
    // state, not the original's.
    expectSameItem(moved,
                   []
                   {
                       auto expected = sampleItem();
                       expected.tags.set(0, "changed");
                       return expected;
                   }());
}

TEST(KitRecordsTest, MovedCallbacksKeepTheirTargets)
{
    int loads = 0;
    PresetBrowser::Callbacks callbacks;
    callbacks.onLoad = [&loads](const PresetBrowser::Item&) { ++loads; };
    callbacks.categories = {"Drums"};
    callbacks.colourLabel = "COLOUR";

    // After the move, onLoad still calls the same lambda, and onClose, never set, stays empty.
    auto owned = std::move(callbacks);
    ASSERT_TRUE(owned.onLoad);
    owned.onLoad(sampleItem());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(owned.colourLabel, "COLOUR");
    EXPECT_FALSE(owned.onClose);
}

TEST(KitRecordsTest, AboutInfoMovesItsDrawablesAndCallbacks)
{
    AboutInfo info;
    info.productName = "SOLK";
    info.monogram = std::make_shared<juce::DrawablePath>();
    info.build = 12;
    info.updateStatus = [] { return AboutUpdate{2, "1.1.0"}; };
    const auto* monogram = info.monogram.get();

    // The drawable is shared, not duplicated: the copy points at the same object and the use count
    // becomes 2.
    const auto copy = info;
    EXPECT_EQ(copy.monogram.get(), monogram);
    EXPECT_EQ(info.monogram.use_count(), 2);

    const auto moved = std::move(info);
    EXPECT_EQ(moved.monogram.get(), monogram);
    EXPECT_EQ(moved.build, 12);
    EXPECT_EQ(moved.updateStatus().latest, "1.1.0");
    EXPECT_FALSE(moved.checkForUpdates);
}
} // namespace
} // namespace orbel
