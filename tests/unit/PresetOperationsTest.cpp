/*
 * Drives a processor's preset operations through its platform object and checks both the reported
 * preset identity and the files and settings lists left behind. Each test starts from an empty
 * presets folder, empty recent, hidden and favourite lists, hidden presets not shown, and a fresh
 * folder in the temp directory outside the presets folder. The helpers write and read user preset
 * files directly, bypassing the platform, so tests can seed presets and inspect what the
 * operations stored. PresetInfo compares a name, a kind (0 for factory, 1 for user and 2 for file
 * presets in these tests) and a slot.
 */
#include "processor/PresetStore.h"
#include "processor/PresetStoreLists.h"
#include "processor/PresetStoreNames.h"
#include "unit/PlatformTestAccess.h"

#include <gtest/gtest.h>

using marqen::PresetData;
using marqen::PresetInfo;
using marqen::PresetMeta;
using statetest::plainOf;
using statetest::setPlain;

namespace
{
// A processor with an empty presets folder and empty preset lists.
struct PresetOperations : testing::Test
{
    // These lists and the show-hidden flag live in settings that outlast a test, so each test
    // resets them.
    void SetUp() override
    {
        marqen::presetsFolder().deleteRecursively();
        for (const char* key : {"recentPresets", "hiddenPresets", "favourites"})
            marqen::writeSettingsList(key, {});
        marqen::setShowHiddenPresets(false);
        outside.deleteRecursively();
        outside.createDirectory();
    }
    void TearDown() override
    {
        marqen::presetsFolder().deleteRecursively();
        outside.deleteRecursively();
    }

    void writeUser(const juce::String& name, float mix)
    {
        PresetData data;
        data.name = name;
        data.values.set("mix", mix);
        marqen::presetsFolder().createDirectory();
        // An ASSERT inside a void helper returns only from the helper, but the failure is still
        // recorded.
        ASSERT_TRUE(marqen::writePresetFile(marqen::presetsFolder().getChildFile(name + ".solk"), data));
    }

    float storedMix(const juce::String& name)
    {
        return static_cast<float>(
            marqen::readPresetFile(marqen::presetsFolder().getChildFile(name + ".solk")).values["mix"]);
    }

    // The list is newest first, joined with | so a whole list compares as one string.
    juce::String recent() { return marqen::readRecentPresets().joinIntoString("|"); }

    SolkProcessor p;
    // A reference into p, so every call acts on that processor.
    marqen::Platform& platform = p.platform;
    juce::File outside =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("solk-outside");
};
} // namespace

TEST_F(PresetOperations, FactoryLoadsAndTheRecentList)
{
    // Indexes outside the factory list fail: -1 and 40 here.
    EXPECT_FALSE(platform.loadFactoryPreset(-1, true));
    EXPECT_FALSE(platform.loadFactoryPreset(40, true));
    EXPECT_TRUE(platform.loadFactoryPreset(0, true));
    // Loading factory preset 0 adds nothing to the recent list.
    EXPECT_EQ(recent(), "");
    EXPECT_TRUE(platform.loadFactoryPreset(5, true));
    EXPECT_TRUE(platform.loadFactoryPresetByName("Bus Glue"));
    EXPECT_EQ(platform.getPresetInfo(), (PresetInfo{"Bus Glue", 0, 0}));
    // Loading by name also moves the host's program number, here to 29.
    EXPECT_EQ(p.getCurrentProgram(), 29);
    // The name lookup is case-sensitive.
    EXPECT_FALSE(platform.loadFactoryPresetByName("bus glue"));
    p.setCurrentProgram(3);
    EXPECT_TRUE(platform.loadInitPreset());
    // Only the loads of preset 5 and Bus Glue were recorded, newest first; index 0, the program
    // change and Init left no entry.
    EXPECT_EQ(recent(), "F:Bus Glue|F:Room Smash");
    // Init leaves the input parameter at 5.
    EXPECT_EQ(plainOf(p.apvts, "input"), 5.0f);
}

TEST_F(PresetOperations, UserAndFilePresets)
{
    // The characters / and ? are dropped from the name, giving DrumsRoom; 0 reports success.
    EXPECT_EQ(platform.saveUserPreset("Drums/Room?", {}, false), 0);
    EXPECT_EQ(platform.getPresetInfo(), (PresetInfo{"DrumsRoom", 1, 0}));
    // Saving the same name again gives 1 instead of 0.
    EXPECT_EQ(platform.saveUserPreset("DrumsRoom", {}, false), 1);
    EXPECT_FALSE(platform.loadUserPreset(""));
    EXPECT_FALSE(platform.loadUserPreset("Missing"));

    writeUser("Bass", 30.0f);
    EXPECT_TRUE(platform.loadUserPreset("Bass"));
    EXPECT_EQ(platform.getPresetInfo(), (PresetInfo{"Bass", 1, 0}));
    EXPECT_NEAR(plainOf(p.apvts, "mix"), 30.0f, 1e-4f);
    EXPECT_EQ(p.getCurrentProgram(), 0);

    PresetData blank;
    blank.name = "   ";
    blank.values.set("mix", 60.0);
    const auto file = outside.getChildFile("Elsewhere.solk");
    ASSERT_TRUE(marqen::writePresetFile(file, blank));
    // A file whose stored name is blank takes its file name and loads as kind 2.
    EXPECT_TRUE(platform.loadPresetFromFile(file));
    EXPECT_EQ(platform.getPresetInfo(), (PresetInfo{"Elsewhere", 2, 0}));
    // Only the user load is recorded; loading the file added no recent entry.
    EXPECT_EQ(recent(), "U:Bass");
}

TEST_F(PresetOperations, SteppingSkipsHiddenPresetsAndWraps)
{
    // Drum Punch is hidden, so stepping forward from the start skips to Parallel Smash.
    marqen::setPresetHidden("Drum Punch", true);
    platform.step(+1);
    EXPECT_EQ(platform.getPresetName(), "Parallel Smash");
    platform.loadInitPreset();
    // Stepping back from Init wraps to the last factory preset.
    platform.step(-1);
    EXPECT_EQ(platform.getPresetName(), "Master Vintage");
    platform.step(+1);
    EXPECT_EQ(platform.getPresetName(), "Init");

    writeUser("Zed", 40.0f);
    // With a user preset present, stepping back from Init reaches Zed instead, so user presets
    // come after the factory list before it wraps.
    platform.step(-1);
    EXPECT_EQ(platform.getPresetInfo(), (PresetInfo{"Zed", 1, 0}));
    // Each step landed in the recent list, newest first.
    EXPECT_EQ(recent(), "U:Zed|F:Master Vintage|F:Parallel Smash");

    marqen::setShowHiddenPresets(true);
    platform.setPresetInfo({"Init", 2, 0}, true); // a file preset named like a factory preset
    // Stepping moves on from the factory Init position and reaches Drum Punch, now that hidden
    // presets show.
    platform.step(+1);
    EXPECT_EQ(platform.getPresetName(), "Drum Punch");
    platform.setPresetInfo({"Unknown", 2, 0}, true);
    // From a name that matches nothing, a step back lands on Zed.
    platform.step(-1);
    EXPECT_EQ(platform.getPresetName(), "Zed");
}

TEST_F(PresetOperations, SaveRecordAndSavingToAFile)
{
    auto record = platform.makeSaveRecord();
    EXPECT_EQ(record.name, "My preset");
    EXPECT_EQ(record.meta.category, "User");
    // A fresh processor's record has the default name, category User and 12 parameter values.
    EXPECT_EQ(record.values.size(), 12);
    platform.loadFactoryPreset(9, false);
    record = platform.makeSaveRecord();
    EXPECT_EQ(record.name, "Hi-Hat Tame");
    EXPECT_EQ(record.meta.tags, juce::StringArray({"hihat", "tame"}));

    juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    // .solk is appended even though the name already has a dot part, and saving outside the
    // presets folder keeps the current preset name.
    ASSERT_TRUE(platform.saveToFile(outside.getChildFile("Mix v1.2")));
    EXPECT_TRUE(outside.getChildFile("Mix v1.2.solk").existsAsFile());
    EXPECT_EQ(platform.getPresetName(), "Hi-Hat Tame");

    ASSERT_TRUE(platform.saveToFile(outside.getChildFile("mix.txt")));
    // The stored name is the file name with only .solk removed.
    EXPECT_EQ(marqen::readPresetFile(outside.getChildFile("mix.txt.solk")).name, "mix.txt");

    // The final name exists and differs from the chosen one: only with consent.
    setPlain(p.apvts, "mix", 10.0f);
    juce::File asked;
    // On refusal, nothing is written and false comes back; the file still holds mix 100 from the
    // earlier save, not the 10 just set.
    EXPECT_FALSE(platform.saveToFile(outside.getChildFile("mix.txt"),
                                     [&](const juce::File& f)
                                     {
                                         asked = f;
                                         return false;
                                     }));
    EXPECT_EQ(asked, outside.getChildFile("mix.txt.solk"));
    EXPECT_EQ(static_cast<float>(marqen::readPresetFile(asked).values["mix"]), 100.0f);
    EXPECT_TRUE(platform.saveToFile(outside.getChildFile("mix.txt"), [](const juce::File&) { return true; }));

    marqen::presetsFolder().createDirectory();
    // A file saved inside the presets folder becomes the current user preset.
    ASSERT_TRUE(platform.saveToFile(marqen::presetsFolder().getChildFile("Mine.solk")));
    EXPECT_EQ(platform.getPresetInfo(), (PresetInfo{"Mine", 1, 0}));
}

TEST_F(PresetOperations, ResavingWritesOnlyTheCurrentPresetsOwnFile)
{
    writeUser("Bass", 10.0f);
    writeUser("Bass?", 20.0f);
    // Bass? is loaded by its exact file name, and the resave touches only that file, leaving Bass
    // at 10.
    ASSERT_TRUE(platform.loadUserPreset("Bass?"));
    setPlain(p.apvts, "mix", 70.0f);
    EXPECT_EQ(platform.resaveCurrentUserPreset(), 0);
    EXPECT_NEAR(storedMix("Bass?"), 70.0f, 1e-3f);
    EXPECT_EQ(storedMix("Bass"), 10.0f);

    platform.loadInitPreset();
    // After Init is loaded there is no user preset to resave, and the result is 2.
    EXPECT_EQ(platform.resaveCurrentUserPreset(), 2);
}

TEST_F(PresetOperations, RenameAndDeleteFollowTheIdentity)
{
    writeUser("Old", 30.0f);
    platform.loadUserPreset("Old");
    // Slot 1 is selected before the rename, and the renamed preset stays current in it.
    platform.selectSlot(1);
    ASSERT_TRUE(platform.renameUserPreset("Old", "New"));
    EXPECT_EQ(platform.getPresetInfo(), (PresetInfo{"New", 1, 1}));
    platform.selectSlot(0);
    EXPECT_EQ(platform.getPresetInfo(), (PresetInfo{"New", 1, 0})); // the slot's captured name followed
    // The old name no longer exists.
    EXPECT_FALSE(platform.renameUserPreset("Old", "Other"));

    ASSERT_TRUE(platform.deleteUserPreset("New"));
    // Deleting the current preset keeps its name and values but turns it into kind 2.
    EXPECT_EQ(platform.getPresetInfo(), (PresetInfo{"New", 2, 0}));
    EXPECT_NEAR(plainOf(p.apvts, "mix"), 30.0f, 1e-4f);
    EXPECT_FALSE(platform.deleteUserPreset("New"));
}

TEST_F(PresetOperations, MetadataEditsLeaveIdentityAndValues)
{
    writeUser("Keys", 30.0f);
    platform.loadUserPreset("Keys");
    PresetMeta meta;
    meta.category = "Keys";
    // Tags are lowered and lose their #, and the repeated soft is dropped.
    meta.tags = {"Soft", "soft", "#Warm"};
    EXPECT_TRUE(platform.updatePresetMeta("Keys", meta));
    EXPECT_FALSE(platform.updatePresetMeta("Missing", meta));
    const auto stored = marqen::readPresetFile(marqen::userPresetFile("Keys"));
    EXPECT_EQ(stored.meta.tags, juce::StringArray({"soft", "warm"}));
    // The update changes the file only; the current identity is unchanged.
    EXPECT_EQ(platform.getPresetInfo(), (PresetInfo{"Keys", 1, 0}));
}

TEST_F(PresetOperations, FileOperationsApplyAWaitingLoadFirst)
{
    statetest::RunningProcessor run;
    // Blocks are processed so the audio side is running, and a load then waits for silence instead
    // of applying at once.
    run.processBlocks(2);
    run.platform.loadFactoryPreset(10, false);
    ASSERT_TRUE(run.platform.isWaitingForSilence());
    // The save applies the waiting load first, so the file holds that preset's input value of 10.
    EXPECT_EQ(run.platform.saveUserPreset("Slammed", {}, false), 0);
    EXPECT_FALSE(run.platform.isWaitingForSilence());
    EXPECT_EQ(marqen::readPresetFile(marqen::userPresetFile("Slammed")).values["input"], juce::var(10.0));
}
