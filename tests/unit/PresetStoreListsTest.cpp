/*
 * Tests the preset lists kept in the settings file: favourites, recently used presets, hidden
 * factory presets and the show-hidden flag. Each list is stored as one line-feed-joined settings
 * value and read back split into entries. Reads skip blank lines, and writes drop entries that
 * would not survive a read. Each test runs under its own TemporaryHome, and the first checks
 * expect the lists to start empty. The last test opens a second settings object on the same file
 * to check that edits made through it are merged, not overwritten.
 */
#include "processor/PresetStoreLists.h"
#include "services/Settings.h"
#include "services/SettingsFile.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace marqen;

namespace
{
struct PresetListsTest : testing::Test
{
    // Held for the whole test, so every settings read and write below lands under this temporary
    // home.
    TemporaryHome home;
    // Joins with "|" so that a whole list can be compared as one expected string.
    static juce::String joined(const juce::StringArray& list) { return list.joinIntoString("|"); }
};
} // namespace

TEST_F(PresetListsTest, ListsAreLineFeedJoinedAndReadWithoutBlankLines)
{
    EXPECT_TRUE(readSettingsList("favourites").isEmpty());
    // Carriage returns, CRLF pairs, empty lines and the whitespace-only line are all skipped,
    // which leaves three entries.
    orbel::settings::get()->setValue("favourites", "U:a\r\n\r\n  \nF:b\rU:c\n");
    EXPECT_EQ(joined(readSettingsList("favourites")), "U:a|F:b|U:c");

    // The entry holding a line feed is dropped on write, because on reading back it would split
    // into two entries.
    writeSettingsList("favourites", {"U:a", "U:line\nbreak", "F:b"});
    EXPECT_EQ(orbel::settings::get()->getValue("favourites"), "U:a\nF:b");
}

TEST_F(PresetListsTest, FavouritesDropEmptiesAndRepeats)
{
    // Empty keys are dropped and a repeat keeps only its first position. The comparison is
    // case-sensitive, so "u:a" stays as a separate entry.
    writeFavourites({"U:a", "", "F:b", "U:a", "u:a"});
    EXPECT_EQ(joined(readFavourites()), "U:a|F:b|u:a");
}

TEST_F(PresetListsTest, RecentKeepsTheTenNewestWithoutRepeats)
{
    // Eleven pushes, newest first: the list holds ten entries, so P1, the oldest, falls off. A
    // true first argument gives the "U:" prefix.
    for (int i = 1; i <= 11; ++i)
        pushRecentPreset(true, "P" + juce::String(i));
    EXPECT_EQ(joined(readRecentPresets()), "U:P11|U:P10|U:P9|U:P8|U:P7|U:P6|U:P5|U:P4|U:P3|U:P2");

    // Pushing P5 again moves it to the front instead of adding a copy. A false first argument
    // gives the "F:" prefix.
    pushRecentPreset(true, "P5");
    pushRecentPreset(false, "Bus Glue");
    EXPECT_EQ(joined(readRecentPresets()), "F:Bus Glue|U:P5|U:P11|U:P10|U:P9|U:P8|U:P7|U:P6|U:P4|U:P3");
}

TEST_F(PresetListsTest, OnlyFactoryPresetsOtherThanInitHide)
{
    // None of these is stored: "Init" is refused, and so are "My Bass" and the wrong-case "bus
    // glue", which do not match a factory name exactly.
    setPresetHidden("Init", true);
    setPresetHidden("My Bass", true);
    setPresetHidden("bus glue", true);
    EXPECT_TRUE(readHiddenPresets().isEmpty());

    setPresetHidden("Bus Glue", true);
    setPresetHidden("Kick Glow", true);
    // Hiding a name that is already hidden adds no second entry.
    setPresetHidden("Bus Glue", true);
    EXPECT_EQ(joined(readHiddenPresets()), "Bus Glue|Kick Glow");

    // The raw value is written with Kick Glow twice. Unhiding it removes every copy, not just the
    // first.
    orbel::settings::get()->setValue("hiddenPresets", "Kick Glow\nBus Glue\nKick Glow");
    setPresetHidden("Kick Glow", false);
    EXPECT_EQ(joined(readHiddenPresets()), "Bus Glue");

    // The show-hidden flag reads false until it is set.
    EXPECT_FALSE(readShowHiddenPresets());
    setShowHiddenPresets(true);
    EXPECT_TRUE(readShowHiddenPresets());
}

TEST_F(PresetListsTest, ReplaceKeepsThePositionOrRemoves)
{
    // replaceInSettingsList keeps the old entry's position. If the new key is already present, the
    // old entry is removed instead. An empty new key removes the entry, and a missing old key
    // leaves the list unchanged.
    writeSettingsList("favourites", {"U:a", "U:b", "U:c"});
    replaceInSettingsList("favourites", "U:b", "U:x");
    EXPECT_EQ(joined(readFavourites()), "U:a|U:x|U:c");
    replaceInSettingsList("favourites", "U:a", "U:c");
    EXPECT_EQ(joined(readFavourites()), "U:x|U:c");
    replaceInSettingsList("favourites", "U:x", "");
    EXPECT_EQ(joined(readFavourites()), "U:c");
    replaceInSettingsList("favourites", "U:missing", "U:y");
    EXPECT_EQ(joined(readFavourites()), "U:c");
}

// The other module (or another host) holds its own object for the one settings file: stars set there
// between two set here are kept, and so are its removals.
TEST_F(PresetListsTest, FavouritesSetByTwoWritersAreAllKept)
{
    // A second object on the same settings file, standing in for another writer.
    orbel::settings::SharedSettingsFile other(orbel::settings::settingsFile(), orbel::settings::options());
    const auto otherSets = [&other](const juce::String& list)
    { other.update([&](juce::PropertiesFile& file) { file.setValue("favourites", list); }); };

    // Between the two stars set here, the other writer adds F:b. It survives because setFavourite
    // merges with what is on disk, and starring U:a again adds no repeat.
    setFavourite("U:a", true);
    otherSets("U:a\nF:b");
    setFavourite("U:c", true);
    setFavourite("U:a", true);
    EXPECT_EQ(joined(readFavourites()), "U:a|F:b|U:c");

    // The other writer drops F:b. Unstarring U:a here keeps that removal, and the empty key is
    // ignored, so only U:c remains.
    otherSets("U:a\nU:c");
    setFavourite("U:a", false);
    setFavourite("", true);
    EXPECT_EQ(joined(readFavourites()), "U:c");
    // The other object holds its own cached copy, so it must refresh before it sees what was
    // written here.
    other.refresh();
    EXPECT_EQ(other.getValue("favourites"), "U:c");
}
