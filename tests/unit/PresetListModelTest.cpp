// The preset list model against a real processor, the real factory table and real preset files.
#include "editor/PresetListModel.h"
#include "processor/FactoryPresets.h"
#include "processor/PresetStore.h"
#include "processor/SolkProcessor.h"

#include <gtest/gtest.h>

namespace
{
using marqen::PresetEntry;
using Item = orbel::PresetBrowserItem;

// Sets only the given values, so every other value falls back to its default in the functions
// under test.
PresetEntry entryWith(std::initializer_list<std::pair<const char*, double>> values)
{
    PresetEntry entry;
    for (const auto& [id, value] : values)
        entry.values.set(id, value);
    return entry;
}

TEST(PresetListModelTest, SettingsSummaryShowsMixBelowNinetyNineAndAHalfElseRelease)
{
    const struct
    {
        PresetEntry entry;
        const char* summary;
    } cases[] = {
        {entryWith({}), "IN 5.0 · 4:1 · PUNCH 50 % · REL 219 ms"},
        {entryWith({{"input", 7.3}, {"ratio", 4}, {"punch", 80}, {"mix", 80}}),
         "IN 7.3 · SLAM · PUNCH 80 % · MIX 80 %"},
        {entryWith({{"input", 10}, {"ratio", 0}, {"mix", 99.4}}), "IN 10.0 · 2:1 · PUNCH 50 % · MIX 99 %"},
        {entryWith({{"input", 0}, {"mix", 99.5}, {"release", 0}}), "IN 0.0 · 4:1 · PUNCH 50 % · REL 1200 ms"},
        {entryWith({{"release", 100}}), "IN 5.0 · 4:1 · PUNCH 50 % · REL 40 ms"},
        {entryWith({{"release", 25}}), "IN 5.0 · 4:1 · PUNCH 50 % · REL 513 ms"},
        {entryWith({{"release", 75}}), "IN 5.0 · 4:1 · PUNCH 50 % · REL 94 ms"},
        {entryWith({{"release", -30}, {"ratio", 9}}), "IN 5.0 · SLAM · PUNCH 50 % · REL 1200 ms"},
        {entryWith({{"release", 250}, {"ratio", -2}}), "IN 5.0 · 2:1 · PUNCH 50 % · REL 40 ms"},
        {entryWith({{"punch", 12.5}, {"mix", 42.5}}),
         "IN 5.0 · 4:1 · PUNCH 12 % · MIX 42 %"}, // halves to even
    };
    for (const auto& c : cases)
        EXPECT_EQ(marqen::settingsSummary(c.entry), juce::String::fromUTF8(c.summary));
}

TEST(PresetListModelTest, ColourNamesAndChipColours)
{
    // `presetCallbacks` needs a processor, even though only `chipLook` is used here.
    SolkProcessor processor;
    const auto callbacks = marqen::ui::presetCallbacks(processor);
    const struct
    {
        double colour;
        const char* name;
        juce::uint32 text;
    } cases[] = {
        {0, "CLEAN", 0xfff6dccc}, {1, "H2", 0xfff6b48c},     {2, "H3", 0xffe8622c},
        {2.5, "H3", 0xffe8622c},  {-1, "CLEAN", 0xfff6dccc}, {7, "H3", 0xffe8622c},
    };
    // The colour value is clamped to the three names: -1 gives CLEAN, and both 2.5 and 7 give H3.
    // The chip fill stays the same while the text colour follows the name.
    for (const auto& c : cases)
    {
        const auto entry = entryWith({{"colour", c.colour}});
        EXPECT_EQ(marqen::colourName(entry), c.name) << c.colour;
        const auto look = callbacks.chipLook(marqen::toBrowserItem(entry));
        EXPECT_EQ(look.fill.getARGB(), 0xff2a2622u);
        EXPECT_EQ(look.text.getARGB(), c.text) << c.name;
    }
    EXPECT_EQ(marqen::colourName(PresetEntry{}), "H2"); // no stored colour: the default
}

// A processor with an empty presets folder and empty preset lists in the test home.
struct PresetListModelFiles : testing::Test
{
    // Cleans before each test as well as after, so presets and settings lists left by an earlier
    // run cannot leak in.
    void SetUp() override
    {
        clean();
        marqen::presetsFolder().createDirectory();
    }
    void TearDown() override { clean(); }

    static void clean()
    {
        marqen::presetsFolder().deleteRecursively();
        for (const char* key : {"recentPresets", "hiddenPresets", "favourites"})
            marqen::writeSettingsList(key, {});
        marqen::setShowHiddenPresets(false);
    }

    // The stored name can differ from the file name, to show that user rows are named after their
    // file. A failed assertion ends only this helper.
    static void writeUser(const juce::String& fileName, const juce::String& storedName, double mix = 100)
    {
        marqen::PresetData data;
        data.name = storedName;
        data.meta.category = "Mine";
        data.meta.tags = {"warm", "keys"};
        data.meta.description = "Soft keys";
        data.values.set("mix", mix);
        data.values.set("colour", 2);
        ASSERT_TRUE(marqen::writePresetFile(marqen::presetsFolder().getChildFile(fileName + ".solk"), data));
    }

    std::vector<Item> items() { return callbacks.items(); }

    // Reloads `rows` on every call, so the returned pointer is valid only until the next call to
    // `find`.
    const Item* find(const juce::String& key)
    {
        rows = items();
        for (const auto& row : rows)
            if (orbel::presetKey(row) == key)
                return &row;
        return nullptr;
    }

    SolkProcessor processor;
    orbel::PresetBrowserCallbacks callbacks = marqen::ui::presetCallbacks(processor);
    std::vector<Item> rows;
};

TEST_F(PresetListModelFiles, FactoryRowsThenReadableUserFilesNamedByFile)
{
    // Mix 80 is below 99.5, so the summary of this row must show MIX rather than REL.
    writeUser("Bright Keys", "Old name", 80);
    marqen::presetsFolder().getChildFile("Broken.solk").replaceWithText("not a preset");
    writeUser("Zed", "Zed");

    // The unreadable `Broken.solk` is skipped, so only the two readable user files follow the
    // factory rows.
    const auto entries = marqen::listPresetEntries(processor.apvts);
    const auto& factory = marqen::factoryPresets();
    ASSERT_EQ(entries.size(), factory.size() + 2);

    const auto& init = entries.front();
    EXPECT_EQ(init.name, "Init");
    EXPECT_EQ(init.values.size(), 12) << "every stored parameter, without bypass, delta and sclisten";
    EXPECT_EQ(marqen::settingsSummary(init),
              juce::String::fromUTF8("IN 5.0 · 4:1 · PUNCH 50 % · REL 219 ms"));

    const auto& quick = marqen::quickStartPresets();
    for (const auto& entry : entries)
        if (entry.kind == 0)
        {
            EXPECT_EQ(factory[(size_t)entry.index].name, entry.name);
            const int q = entry.quickStartIndex;
            EXPECT_TRUE(q < 0 || quick[(size_t)q].name == entry.name) << entry.name;
        }
    // Every quick-start preset must appear exactly once among the entries.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](auto& e) { return e.quickStartIndex >= 0; }),
              (long)quick.size());

    // The first user row follows directly after the factory rows.
    const auto& bright = entries[factory.size()];
    EXPECT_EQ(bright.kind, 1);
    EXPECT_EQ(bright.name, "Bright Keys");
    EXPECT_EQ(bright.category, "Mine");
    EXPECT_EQ(bright.tags, juce::StringArray("warm", "keys"));
    EXPECT_EQ(bright.quickStartIndex, -1);
    EXPECT_EQ(bright.valueOf("mix", 0), 80.0f);
    EXPECT_EQ(bright.valueOf("input", 0), 5.0f) << "missing values are the defaults";

    // The user rows' indexes point back into the store's own list of preset files.
    const auto files = marqen::listUserPresetFiles();
    const auto& zed = entries.back();
    EXPECT_EQ(zed.name, "Zed");
    EXPECT_EQ(files[zed.index].getFileNameWithoutExtension(), "Zed");

    const auto item = marqen::toBrowserItem(bright);
    // Colour 2 gives H3, as in the colour-name cases above.
    EXPECT_EQ(item.colour, "H3");
    EXPECT_EQ(item.summary, juce::String::fromUTF8("IN 5.0 · 4:1 · PUNCH 50 % · MIX 80 %"));
    EXPECT_EQ(item.description, "Soft keys");
}

TEST_F(PresetListModelFiles, HiddenFactoryPresetsComeBackWhenShown)
{
    const auto name = marqen::factoryPresets()[3].name;
    const auto key = "F:" + name;
    ASSERT_NE(find(key), nullptr);
    // The index is kept so the test can check that hiding and showing again leaves it unchanged.
    const int index = find(key)->index;

    // A hidden row drops out of the list until hidden presets are shown.
    callbacks.setHidden(*find(key), true);
    EXPECT_EQ(find(key), nullptr);

    marqen::setShowHiddenPresets(true);
    const auto* shown = find(key);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->hidden);
    EXPECT_EQ(shown->index, index);

    callbacks.setHidden(*shown, false);
    EXPECT_FALSE(find(key)->hidden);

    callbacks.setHidden(*find("F:Init"), true); // Init never hides
    EXPECT_FALSE(find("F:Init")->hidden);
}

TEST_F(PresetListModelFiles, FavouritesAreStoredOnceEachInOrder)
{
    // Empty keys and repeats are dropped, first-seen order is kept, and the result is stored in
    // the "favourites" settings list.
    callbacks.setFavourites({"F:A", "", "F:A", "U:B"});
    EXPECT_EQ(callbacks.getFavourites(), juce::StringArray("F:A", "U:B"));
    EXPECT_EQ(marqen::readSettingsList("favourites"), juce::StringArray("F:A", "U:B"));
}

TEST_F(PresetListModelFiles, RenameAndDeleteThroughTheCallbacks)
{
    writeUser("Pad", "Pad");
    writeUser("Lead", "Lead");
    ASSERT_TRUE(processor.platform.loadPresetFromFile(marqen::userPresetFile("Pad")));
    EXPECT_EQ(callbacks.currentKey(), "U:Pad");
    callbacks.setFavourites({"U:Pad"});

    // The new name is trimmed of spaces and a trailing dot. The current key and the favourites
    // follow the renamed row.
    EXPECT_EQ(callbacks.rename(*find("U:Pad"), "  Pad 2. "), "Pad 2");
    EXPECT_NE(find("U:Pad 2"), nullptr);
    EXPECT_EQ(find("U:Pad"), nullptr);
    EXPECT_EQ(callbacks.currentKey(), "U:Pad 2");
    EXPECT_EQ(callbacks.getFavourites(), juce::StringArray("U:Pad 2"));

    // A refused rename returns an empty string and leaves the row under its old key.
    EXPECT_EQ(callbacks.rename(*find("U:Lead"), "Pad 2"), "") << "the name is taken";
    EXPECT_EQ(callbacks.rename(*find("U:Lead"), "CON"), "") << "a reserved name";
    EXPECT_NE(find("U:Lead"), nullptr);

    // Deleting the current user preset keeps its name but makes it a file preset: no key any more.
    EXPECT_TRUE(callbacks.remove(*find("U:Pad 2")).removed);
    EXPECT_EQ(find("U:Pad 2"), nullptr);
    EXPECT_EQ(processor.platform.getPresetName(), "Pad 2");
    EXPECT_EQ(callbacks.currentKey(), "");
    const auto lead = *find("U:Lead");
    EXPECT_TRUE(callbacks.remove(lead).removed);
    // A second remove of the same row reports nothing removed.
    EXPECT_FALSE(callbacks.remove(lead).removed) << "already gone";
}

TEST_F(PresetListModelFiles, CurrentKeyFollowsTheSourceOfThePreset)
{
    ASSERT_TRUE(processor.platform.loadFactoryPreset(0, true));
    EXPECT_EQ(callbacks.currentKey(), "F:Init");

    // A file outside the presets folder, so no key can point to it once it is loaded.
    const auto outside = juce::File::createTempFile(".solk");
    marqen::PresetData data;
    data.name = "Elsewhere";
    ASSERT_TRUE(marqen::writePresetFile(outside, data));
    ASSERT_TRUE(processor.platform.loadPresetFromFile(outside));
    EXPECT_EQ(callbacks.currentKey(), "");
    outside.deleteFile();

    EXPECT_EQ(callbacks.colourLabel, "COLOUR");
    EXPECT_EQ(callbacks.categories, marqen::factoryCategories());
    EXPECT_TRUE(callbacks.hasQuickStart);
    // These optional handlers are left empty by `presetCallbacks`.
    EXPECT_FALSE(callbacks.onLoad || callbacks.editMeta || callbacks.onSaveAs || callbacks.onClose);
}
} // namespace
