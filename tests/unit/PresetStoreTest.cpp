/*
 * Tests the user preset store, which stores each preset as a ".solk" file in a "Presets" folder
 * under the settings folder. It checks how a typed name is made legal (trimmed, stripped of path
 * and reserved characters, cut to fit a file name) and how names are mapped to files. It also
 * covers how saving, listing, renaming, deleting and details edits report success or failure.
 * Renaming and deleting also update the favourites and recent lists through their "U:" keys.
 * Deletion moves files into the freedesktop trash under the temporary home, and the test checks
 * its ".trashinfo" records.
 */
#include "processor/PresetStore.h"
#include "services/Settings.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace marqen;

namespace
{
struct PresetStoreTest : testing::Test
{
    TemporaryHome home;

    // Each preset carries a single "input" value, so a test can tell from that value whether a
    // file was overwritten.
    static PresetData presetNamed(const juce::String& name, double input = 5.0)
    {
        PresetData preset;
        preset.name = name;
        preset.values.set("input", input);
        return preset;
    }

    // Checks the result code against the expected one, then returns the name the store reports it
    // actually saved under.
    static juce::String save(const juce::String& name, bool overwrite = false, int expected = presetSaved)
    {
        juce::String finalName;
        EXPECT_EQ(writeUserPreset(presetNamed(name), overwrite, finalName), expected) << name;
        return finalName;
    }

    // Names come back in the order listUserPresetFiles returns them, with the ".solk" extension
    // removed.
    static juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (const auto& file : listUserPresetFiles())
            names.add(file.getFileNameWithoutExtension());
        return names;
    }

    // Where a deleted preset lands: the files folder of the desktop trash inside the temporary
    // home.
    juce::File trashed(const juce::String& fileName) const
    {
        return home.path().getChildFile(".local/share/Trash/files").getChildFile(fileName);
    }
};
} // namespace

TEST(PresetNames, LegalFormOfATypedName)
{
    const struct
    {
        juce::String typed;
        juce::String legal;
    } cases[] = {
        {"  Warm Bass  ", "Warm Bass"},
        {"Drums/Room?", "DrumsRoom"},
        {"a\\b:c*d|e\"f<g>h", "abcdefgh"},
        {"Bass.", "Bass"},
        {"Bass . . ", "Bass"},
        {"COM10", "COM10"},
        {"Con2", "Con2"},
        {"con and more", "con and more"},
        {"~/secret", "secret"},
        {"~", ""},
        {"../../Warm: Bus/2", "Warm Bus2"},
        {".hidden", "hidden"},
        {" . ~.x", "x"},
        {"a.b", "a.b"},
        {"Line\nFeed\tTab", "LineFeedTab"},
        {"   ", ""},
        {"...", ""},
        {"CON", ""},
        {"con", ""},
        {"LPT9", ""},
        {"Con.", ""},
        {juce::String::repeatedString("x", 200), juce::String::repeatedString("x", 128)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(legalPresetName(c.typed), c.legal) << c.typed;
}

TEST_F(PresetStoreTest, NamesThatCouldLeaveThePresetsFolderHaveNoFile)
{
    // The presets folder is "Presets" inside the settings default folder.
    const auto folder = orbel::settings::defaultFolder().getChildFile("Presets");
    EXPECT_EQ(presetsFolder(), folder);
    EXPECT_EQ(userPresetFile("Bass"), folder.getChildFile("Bass.solk"));
    EXPECT_EQ(userPresetFile("con"), folder.getChildFile("con.solk")); // an existing file may carry it

    // Names that are empty, contain a separator or control character, or start with a dot or tilde
    // map to an empty File, so no path outside the folder can be formed.
    for (const juce::String name :
         {"", "../Bass", "a/b", "a\\b", "~", "~root", ".", "..", "Line\nFeed", "Tab\t"})
        EXPECT_EQ(userPresetFile(name), juce::File()) << name;

    // Only a ".solk" file directly in the presets folder counts. A subfolder, another extension,
    // or a sibling folder differing only in case is refused.
    EXPECT_TRUE(isUserPresetFile(folder.getChildFile("Bass.solk")));
    EXPECT_FALSE(isUserPresetFile(folder.getChildFile("Bass.xml")));
    EXPECT_FALSE(isUserPresetFile(folder.getChildFile("sub/Bass.solk")));
    EXPECT_FALSE(isUserPresetFile(folder.getSiblingFile("presets").getChildFile("Bass.solk")));
}

TEST_F(PresetStoreTest, TheExtensionIsMatchedWithoutRegardToCaseButNeverNamesAnotherFile)
{
    const auto folder = presetsFolder();
    ASSERT_TRUE(folder.createDirectory());
    // Other.solk and Other.SOLK are two separate files, and Lone.Solk has no lowercase twin.
    for (const char* name : {"Bass.solk", "Other.solk", "Other.SOLK", "Lone.Solk"})
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText("<SOLKPRESET/>"));
    // Two names of one file, as a file system that ignores case gives them.
    std::filesystem::create_hard_link(folder.getChildFile("Bass.solk").getFullPathName().toStdString(),
                                      folder.getChildFile("Bass.SOLK").getFullPathName().toStdString());

    const std::pair<const char*, bool> cases[] = {
        {"Bass.solk", true},
        {"Bass.SOLK", true},   // the preset "Bass" itself
        {"Other.SOLK", false}, // the preset "Other" is Other.solk, another file
        {"Lone.Solk", false},  // saving the preset "Lone" would write Lone.solk
    };
    // A file counts only if it is the very file that userPresetFile would name for its stem,
    // whatever the case of its extension.
    for (const auto& [name, isUser] : cases)
        EXPECT_EQ(isUserPresetFile(folder.getChildFile(name)), isUser) << name;
}

TEST_F(PresetStoreTest, SavingUsesTheLegalNameAndRespectsExistingFiles)
{
    // The folder does not exist yet, so the first save has to create it.
    EXPECT_FALSE(presetsFolder().exists());
    EXPECT_EQ(save("Drums/Room?"), "DrumsRoom");
    const auto file = userPresetFile("DrumsRoom");
    // The name stored inside the file is the legal one, not the typed one.
    EXPECT_EQ(readPresetFile(file).name, "DrumsRoom");

    // Each of these either becomes empty or is a reserved device name, so the result is
    // presetNameIllegal.
    for (const juce::String refused : {"  ", "...", "CON", "con", "LPT9", "Con."})
        save(refused, false, presetNameIllegal);
    EXPECT_EQ(save("COM10"), "COM10");
    EXPECT_EQ(save("Con2"), "Con2");

    juce::String finalName;
    // Without overwrite, an existing name gives presetNameTaken and the file keeps input 5. With
    // overwrite, the file is replaced and input becomes 9.
    EXPECT_EQ(writeUserPreset(presetNamed("DrumsRoom", 9.0), false, finalName), presetNameTaken);
    EXPECT_EQ((double)readPresetFile(file).values["input"], 5.0);
    EXPECT_EQ(writeUserPreset(presetNamed("DrumsRoom", 9.0), true, finalName), presetSaved);
    EXPECT_EQ((double)readPresetFile(file).values["input"], 9.0);

    // A directory named like a preset counts as taken, but overwrite cannot replace it, so the
    // result is presetNotWritten.
    presetsFolder().getChildFile("Folder.solk").createDirectory();
    EXPECT_EQ(writeUserPreset(presetNamed("Folder"), false, finalName), presetNameTaken);
    EXPECT_EQ(writeUserPreset(presetNamed("Folder"), true, finalName), presetNotWritten);
}

// What each typed name is saved as: never a hidden file, never outside the presets folder.
TEST_F(PresetStoreTest, TypedNamesBecomeVisibleFilesInThePresetsFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"../../Warm: Bus/2", "Warm Bus2.solk"}, {".hidden", "hidden.solk"}, {"...Three", "Three.solk"},
        {". . Spaced", "Spaced.solk"},           {"~.x", "x.solk"},          {"/slash", "slash.solk"},
        {"Dotted.Name.", "Dotted.Name.solk"},
    };
    for (const auto& [typed, fileName] : cases)
    {
        // Each typed name is saved through its legal form, and the resulting file is checked under
        // the expected name.
        save(typed);
        EXPECT_TRUE(presetsFolder().getChildFile(fileName).existsAsFile()) << typed;
    }
    // Lists every child, directories and hidden files included, so that any hidden or stray file
    // would show up.
    juce::StringArray onDisk;
    for (const auto& file : presetsFolder().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        onDisk.add(file.getFileName());
    onDisk.sort(false);
    EXPECT_EQ(onDisk, juce::StringArray({"Dotted.Name.solk", "Spaced.solk", "Three.solk", "Warm Bus2.solk",
                                         "hidden.solk", "slash.solk", "x.solk"}))
        << "no hidden file and nothing else is left behind";
    // All seven saves produce listed presets.
    EXPECT_EQ(listUserPresetFiles().size(), 7);
}

// Names are capped in bytes, as file names are: a legal name always saves, renames and lists back.
TEST_F(PresetStoreTest, LongNamesSaveRenameAndListUnderTheirCutForm)
{
    // Names are cut to whole characters so that the name plus ".solk" fits in 255 bytes. For
    // example, 83 euros make 249+5=254 bytes, while 84 would make 257; 62 faces make 248+5=253,
    // while 63 would make 257.
    const auto euro = juce::String::fromUTF8("\xe2\x82\xac");     // three bytes
    const auto face = juce::String::fromUTF8("\xf0\x9f\x98\x80"); // four bytes
    const auto longEuro = juce::String::repeatedString(euro, 100);
    const auto cutEuro = juce::String::repeatedString(euro, 83);
    const auto cutFace = juce::String::repeatedString(face, 62);

    EXPECT_EQ(legalPresetName(longEuro), cutEuro);
    EXPECT_EQ(save(longEuro), cutEuro);
    save("Bass");
    // A rename legalises its new name the same way and returns the cut form.
    EXPECT_EQ(renameUserPresetFile("Bass", juce::String::repeatedString(face, 100)), cutFace);
    EXPECT_EQ(readPresetFile(userPresetFile(cutFace)).name, cutFace);
    auto listed = listedNames();
    listed.sort(false);
    juce::StringArray expected{cutEuro, cutFace};
    expected.sort(false);
    EXPECT_EQ(listed, expected);

    // A details edit also finds the preset by its cut name.
    PresetMeta meta;
    meta.description = "Long.";
    EXPECT_EQ(editUserPresetMeta(cutEuro, meta), PresetFileProblem::none);
    EXPECT_EQ(readPresetFile(userPresetFile(cutEuro)).meta.description, "Long.");
}

// A hidden file is no user preset: the store never names one, and one put there by hand is not listed.
TEST_F(PresetStoreTest, HiddenFilesAreNoUserPresets)
{
    save("Shown");
    PresetData hidden = presetNamed(".hidden");
    // Written directly, which bypasses the store's own naming.
    ASSERT_TRUE(writePresetFile(presetsFolder().getChildFile(".hidden.solk"), hidden));

    // A leading dot makes the name illegal for the store, so the hand-made file is neither named
    // nor listed.
    EXPECT_EQ(userPresetFile(".hidden"), juce::File());
    EXPECT_FALSE(isUserPresetFile(presetsFolder().getChildFile(".hidden.solk")));
    EXPECT_EQ(listedNames(), juce::StringArray("Shown"));

    const auto folder = presetsFolder();
    // presetFileTarget maps a chosen file to the file that would be saved. Leading dots are
    // stripped, and the extension is made lowercase ".solk" without being doubled. "Mix v1.2" gets
    // ".solk" appended, since ".2" is not taken as an extension, and an illegal name gives an
    // empty File.
    const std::pair<const char*, const char*> targets[] = {
        {".hidden", "hidden.solk"},
        {".hidden.solk", "hidden.solk"},
        {"x.SOLK", "x.solk"},
        {"Mix v1.2", "Mix v1.2.solk"},
        {"...", ""},
        {"CON", ""},
    };
    for (const auto& [chosen, target] : targets)
        EXPECT_EQ(presetFileTarget(folder.getChildFile(chosen)),
                  juce::String(target).isEmpty() ? juce::File() : folder.getChildFile(target))
            << chosen;
    // Outside the presets folder the chosen name is kept as typed, leading dot included, and only
    // ".solk" is appended.
    const auto elsewhere = home.path().getChildFile(".hidden");
    EXPECT_EQ(presetFileTarget(elsewhere), elsewhere.getSiblingFile(".hidden.solk"));
}

// Why an edit of a preset's details could not read or write its file.
TEST_F(PresetStoreTest, AFailedDetailsEditTellsWhatWasWrong)
{
    save("Bass");
    save("Damaged");
    // The file is cut off mid-tag, so it exists but cannot be parsed.
    userPresetFile("Damaged").replaceWithText("<SOLKPRESET");
    const std::pair<const char*, PresetFileProblem> cases[] = {
        {"Bass", PresetFileProblem::none},
        {"Missing", PresetFileProblem::fileGone},
        {"Damaged", PresetFileProblem::fileUnreadable},
        {"../Bass", PresetFileProblem::nameIllegal},
        {".hidden", PresetFileProblem::nameIllegal},
    };
    for (const auto& [name, problem] : cases)
    {
        // Reading and editing report the same problem, and the read preset is valid only when
        // there is no problem. An empty meta edit on "Bass" succeeds.
        EXPECT_EQ(readUserPreset(name).problem, problem) << name;
        EXPECT_EQ(readUserPreset(name).preset.valid, problem == PresetFileProblem::none) << name;
        EXPECT_EQ(editUserPresetMeta(name, {}), problem) << name;
    }
}

TEST_F(PresetStoreTest, AMissingFolderThatCannotBeMadeIsReported)
{
    orbel::settings::defaultFolder().createDirectory();
    // A plain file sits where the folder belongs, so the folder cannot be made and the save fails.
    presetsFolder().replaceWithText("a file where the folder belongs");
    juce::String finalName;
    EXPECT_EQ(writeUserPreset(presetNamed("Bass"), false, finalName), presetNotWritten);
}

TEST_F(PresetStoreTest, ListsReadablePresetsInNaturalOrder)
{
    // The order ignores case and compares numbers by value, so "preset 2" comes before "Preset
    // 10".
    for (auto* name : {"Preset 10", "preset 2", "Preset 1", "b", "A"})
        save(name);
    // A file that cannot be parsed, a non-".solk" file and a directory are all left out of the
    // list.
    presetsFolder().getChildFile("Broken.solk").replaceWithText("<SOLKPRESET");
    presetsFolder().getChildFile("Other.xml").replaceWithText("<SOLKPRESET/>");
    presetsFolder().getChildFile("Folder.solk").createDirectory();

    EXPECT_EQ(listedNames().joinIntoString("|"), "A|b|Preset 1|preset 2|Preset 10");
}

TEST_F(PresetStoreTest, RenameMovesTheFileAndFollowsTheKeys)
{
    save("Bass");
    save("Keys");
    writeFavourites({"F:Bus Glue", "U:Bass", "U:Keys"});
    pushRecentPreset(true, "Bass");
    pushRecentPreset(false, "Drum Punch");

    // The new name is legalised first. The favourite key is renamed in place, and the recent entry
    // follows too.
    EXPECT_EQ(renameUserPresetFile("Bass", "Low End?"), "Low End");
    EXPECT_FALSE(userPresetFile("Bass").exists());
    EXPECT_EQ(readPresetFile(userPresetFile("Low End")).name, "Low End");
    EXPECT_EQ(readFavourites().joinIntoString("|"), "F:Bus Glue|U:Low End|U:Keys");
    EXPECT_EQ(readRecentPresets().joinIntoString("|"), "F:Drum Punch|U:Low End");

    // The new name's key is already a favourite: the old key goes rather than appearing twice.
    writeFavourites({"U:Keys", "U:Pad"});
    // The favourites already hold "U:Pad", so renaming Keys to Pad drops "U:Keys" instead of
    // producing a repeat.
    EXPECT_EQ(renameUserPresetFile("Keys", "Pad"), "Pad");
    EXPECT_EQ(readFavourites().joinIntoString("|"), "U:Pad");

    // Each failure returns an empty string: the target is taken, the source is missing, the new
    // name is illegal, or the old name is illegal. Pad's file is left in place.
    EXPECT_EQ(renameUserPresetFile("Low End", "Pad"), ""); // taken
    EXPECT_EQ(renameUserPresetFile("Missing", "Other"), "");
    EXPECT_EQ(renameUserPresetFile("Pad", "CON"), "");
    EXPECT_EQ(renameUserPresetFile("../Pad", "Stolen"), "");
    EXPECT_TRUE(userPresetFile("Pad").existsAsFile());
}

TEST_F(PresetStoreTest, CaseOnlyRenameNeverDeletesAnotherPreset)
{
    save("Bass");
    writeFavourites({"U:Bass"});
    // With only one file, a rename that changes case alone succeeds and updates the favourite key.
    EXPECT_EQ(renameUserPresetFile("Bass", "bass"), "bass");
    EXPECT_EQ(listedNames().joinIntoString("|"), "bass");
    EXPECT_EQ(readFavourites().joinIntoString("|"), "U:bass");

    // Linux tells "Bass" and "bass" apart: both exist, and renaming one onto the other is refused.
    save("Bass");
    EXPECT_EQ(renameUserPresetFile("Bass", "bass"), "");
    EXPECT_EQ(listedNames().joinIntoString("|"), "Bass|bass");
}

TEST_F(PresetStoreTest, RenameToTheSameLegalNameRewritesInPlace)
{
    save("Bass");
    writeFavourites({"U:Bass"});
    pushRecentPreset(true, "Bass");
    // "Bass." legalises to "Bass", so the preset is rewritten under its own name and its keys stay
    // as they were.
    EXPECT_EQ(renameUserPresetFile("Bass", "Bass."), "Bass");
    EXPECT_EQ(listedNames().joinIntoString("|"), "Bass");
    EXPECT_EQ(readFavourites().joinIntoString("|"), "U:Bass");
    EXPECT_EQ(readRecentPresets().joinIntoString("|"), "U:Bass");
}

TEST_F(PresetStoreTest, DeleteMovesTheFileToTheTrashWhereTheDesktopCanRestoreIt)
{
    save("Warm Bass");
    writeFavourites({"U:Warm Bass", "F:Bus Glue"});
    pushRecentPreset(true, "Warm Bass");
    const auto original = userPresetFile("Warm Bass");

    // The file moves to the trash rather than being erased, so it can still be read there.
    EXPECT_TRUE(deleteUserPresetFile("Warm Bass"));
    EXPECT_FALSE(original.exists());
    EXPECT_TRUE(readPresetFile(trashed("Warm Bass.solk")).valid);
    const auto info = home.path().getChildFile(".local/share/Trash/info/Warm Bass.solk.trashinfo");
    const auto lines = juce::StringArray::fromLines(info.loadFileAsString());
    EXPECT_EQ(lines[0], "[Trash Info]");
    // The trash record gives the original absolute path, with spaces encoded as %20, followed by a
    // deletion date. The favourite and recent entries for the preset are removed.
    EXPECT_EQ(lines[1], "Path=" + original.getFullPathName().replace(" ", "%20"));
    EXPECT_TRUE(lines[2].startsWith("DeletionDate=20")) << lines[2];
    EXPECT_EQ(readFavourites().joinIntoString("|"), "F:Bus Glue");
    EXPECT_TRUE(readRecentPresets().isEmpty());

    // A second preset of the same file name gets its own place in the trash.
    save("Warm Bass");
    EXPECT_TRUE(deleteUserPresetFile("Warm Bass"));
    EXPECT_TRUE(trashed("Warm Bass.2.solk").existsAsFile());
    EXPECT_TRUE(info.getSiblingFile("Warm Bass.2.solk.trashinfo").existsAsFile());

    // Deleting a preset that is gone, an empty name or an illegal name returns false.
    EXPECT_FALSE(deleteUserPresetFile("Warm Bass"));
    EXPECT_FALSE(deleteUserPresetFile(""));
    EXPECT_FALSE(deleteUserPresetFile("../Presets"));
}

TEST_F(PresetStoreTest, APresetWhoseNameFillsAFileNameStillGoesToTheTrash)
{
    // 83 three-byte characters: "NAME.solk" takes 254 bytes, too long for "NAME.solk.trashinfo".
    const auto name = juce::String::repeatedString(juce::String::fromUTF8("\xe2\x82\xac"), 83);
    ASSERT_EQ(save(name), name);
    const auto original = userPresetFile(name);

    // Deletes the same name twice, so the second deletion must find a free trash name even though
    // the first copy is already there.
    for (int deletion = 1; deletion <= 2; ++deletion)
    {
        ASSERT_TRUE(original.existsAsFile());
        EXPECT_TRUE(deleteUserPresetFile(name));
        EXPECT_FALSE(original.exists());
        save(name);
    }

    const auto files = home.path().getChildFile(".local/share/Trash/files");
    const auto info = home.path().getChildFile(".local/share/Trash/info");
    const auto trashedFiles = files.findChildFiles(juce::File::findFiles, false);
    ASSERT_EQ(trashedFiles.size(), 2);
    for (const auto& file : trashedFiles)
    {
        EXPECT_TRUE(readPresetFile(file).valid) << file.getFileName();
        const auto described = info.getChildFile(file.getFileName() + ".trashinfo");
        ASSERT_TRUE(described.existsAsFile()) << file.getFileName();
        // Each trashed file has a matching record that names an absolute path.
        EXPECT_TRUE(described.loadFileAsString().contains("Path=/")) << file.getFileName();
        // Each record's file name must still fit in 255 bytes, so the trashed file's name has to
        // be shorter than the original's.
        EXPECT_LE(described.getFileName().getNumBytesAsUTF8(), 255u);
    }
}

TEST_F(PresetStoreTest, MetadataEditKeepsNameAndValues)
{
    save("Bass");
    PresetMeta meta;
    meta.category = " Low ";
    meta.tags = {"Warm", "#Sub", "warm"};
    meta.description = " Deep. ";
    // The category and description are trimmed. Tags are lowercased, lose a leading "#", and
    // repeats are dropped after the first: "Warm|#Sub|warm" becomes "warm|sub".
    EXPECT_TRUE(updateUserPresetMeta("Bass", meta));

    const auto read = readPresetFile(userPresetFile("Bass"));
    EXPECT_EQ(read.name, "Bass");
    EXPECT_EQ((double)read.values["input"], 5.0);
    EXPECT_EQ(read.meta.category, "Low");
    EXPECT_EQ(read.meta.tags.joinIntoString("|"), "warm|sub");
    EXPECT_EQ(read.meta.description, "Deep.");

    // A missing preset or an illegal name makes the edit return false.
    EXPECT_FALSE(updateUserPresetMeta("Missing", meta));
    EXPECT_FALSE(updateUserPresetMeta("../Bass", meta));
}
