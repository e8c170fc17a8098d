// A preset or the settings file written again keeps what the user gave the file: its mode, the symbolic
// link a dotfile manager put in its place (the change goes to the link's target), and a preset no one may
// write is refused, not overwritten. The hidden temporary files that killed writes left beside presets and in
// the trash go with the next write there, once they are older than a write could be.
#include "processor/PresetProblemText.h"
#include "processor/PresetStore.h"
#include "services/Settings.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utime.h>

namespace
{
namespace fs = std::filesystem;

fs::path pathOf(const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const fs::path& file)
{
    struct stat info;
    // The mask keeps the permission, setuid, setgid and sticky bits. A failed stat gives 0.
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A file that a write killed long ago could have left.
void putOldFile(const fs::path& file)
{
    std::ofstream(file) << "left by a killed write\n";
    // Both access and modification times are set 120 s back; files the tests mean as young keep
    // the current time.
    const utimbuf twoMinutesAgo{::time(nullptr) - 120, ::time(nullptr) - 120};
    ::utime(file.c_str(), &twoMinutesAgo);
}

// Empty when saved, else why not.
juce::String savePreset(double mix)
{
    marqen::PresetData glue;
    glue.name = "Glue";
    glue.values.set("mix", mix);
    juce::String finalName;
    orbel::DiskWrite why;
    // Returns empty when the preset is saved, else the outcome described against "the presets
    // folder".
    if (marqen::writeUserPreset(glue, true, finalName, &why) == marqen::presetSaved)
        return {};
    return orbel::describe(why, "the presets folder");
}

// Returns empty when the settings write succeeds, else the reason described against "the settings
// folder".
juce::String setHiddenPresets(const juce::String& names)
{
    return orbel::describe(orbel::settings::update([names](juce::PropertiesFile& file)
                                                   { file.setValue("hiddenPresets", names); }),
                           "the settings folder");
}

// what names the case in gtest output; settings chooses the settings file over the preset "Glue".
struct RewrittenFile
{
    const char* what;
    bool settings;
};

void PrintTo(const RewrittenFile& c, std::ostream* out)
{
    *out << c.what;
}

// SetUp writes both files, so each test starts with both on disk before it changes a mode or
// replaces the file with a link.
class Rewrites : public testing::TestWithParam<RewrittenFile>
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(setHiddenPresets("Kick"), "");
        ASSERT_EQ(savePreset(40.0), "");
    }

    void TearDown() override
    {
        orbel::settings::update([](juce::PropertiesFile&) {});
    }

    fs::path file() const
    {
        // The file a test changes: the settings file or the preset "Glue", as the parameter
        // chooses.
        return pathOf(GetParam().settings ? orbel::settings::settingsFile() : marqen::userPresetFile("Glue"));
    }

    juce::String rewrite() const
    {
        return GetParam().settings ? setHiddenPresets("Bass Thump") : savePreset(70.0);
    }

    bool holdsTheChange(const fs::path& written) const
    {
        if (GetParam().settings)
            return bytesOf(written).find("Bass Thump") != std::string::npos;
        return marqen::readPresetFile(juce::File(written.string())).values["mix"].equals(70.0);
    }

    // Members are built before SetUp runs, so every file these tests write lands in the temporary
    // home.
    TemporaryHome home;
};

TEST_P(Rewrites, AFileOnlyItsOwnerMayReadStaysSo)
{
    // Mode 0600; after the rewrite the file must hold the change and still be 0600.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(rewrite(), "");
    EXPECT_TRUE(holdsTheChange(file()));
    EXPECT_EQ(modeOf(file()), 0600u);
}

TEST_P(Rewrites, ALinkedFileIsWrittenAtItsTargetAndTheLinkStays)
{
    const auto dotfiles = pathOf(home.path()) / "dotfiles";
    fs::create_directories(dotfiles);
    const auto target = dotfiles / "kept-by-a-dotfile-manager";
    // The real file moves into dotfiles, and a symbolic link to it takes its old path.
    fs::rename(file(), target);
    fs::create_symlink(target, file());

    ASSERT_EQ(rewrite(), "");
    ASSERT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(fs::read_symlink(file()), target);
    EXPECT_TRUE(holdsTheChange(target));
    std::vector<std::string> around;
    // Both the link's folder and the target's folder are scanned for any name containing "tmp" or
    // "temp".
    for (const auto& folder : {dotfiles, file().parent_path()})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find("tmp") != std::string::npos ||
                entry.path().filename().string().find("temp") != std::string::npos)
                around.push_back(entry.path().string());
    EXPECT_EQ(around, std::vector<std::string>()) << "no temporary file left";
}

std::string fileName(const testing::TestParamInfo<RewrittenFile>& info)
{
    // Gives each instantiated test the suffix Preset or SettingsFile.
    return info.param.settings ? "SettingsFile" : "Preset";
}

INSTANTIATE_TEST_SUITE_P(RealFolders, Rewrites,
                         testing::Values(RewrittenFile{"a preset", false},
                                         RewrittenFile{"the settings file", true}),
                         fileName);

TEST(Rewrite, OfAPresetNoOneMayWriteIsRefusedAndTheFileKept)
{
    TemporaryHome home;
    ASSERT_EQ(savePreset(40.0), "");
    const auto glue = pathOf(marqen::userPresetFile("Glue"));
    // Mode 0444, so no one may write it. The save must fail with the quoted path, and both bytes
    // and mode stay as they were.
    fs::permissions(glue, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = bytesOf(glue);

    EXPECT_EQ(savePreset(70.0).toStdString(), "\"" + glue.string() + "\" is read-only");
    EXPECT_EQ(bytesOf(glue), before);
    EXPECT_EQ(modeOf(glue), 0444u);
    orbel::settings::update([](juce::PropertiesFile&) {});
}

TEST(StaleTemporaries, BesideAPresetGoWithTheNextSaveInItsFolder)
{
    TemporaryHome home;
    ASSERT_EQ(savePreset(40.0), "");
    const auto folder = pathOf(marqen::presetsFolder());
    // Only this file should go: it follows the hidden ".Name.solk.tmp" pattern and is two minutes
    // old. The young one matches the pattern but is new, and the old ".txt" one does not match.
    const auto stale = folder / ".Old.solk.tmp3f2a9c";
    putOldFile(stale);
    const auto young = folder / ".Other.solk.tmp77ab"; // a write in progress
    std::ofstream(young) << "being written\n";
    const auto notOurs = folder / ".notes.txt.tmp1234"; // another program's
    putOldFile(notOurs);

    ASSERT_EQ(savePreset(70.0), "");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(notOurs));
    orbel::settings::update([](juce::PropertiesFile&) {});
}

TEST(StaleTemporaries, OfATrashCopyGoWithTheNextMoveToTheTrash)
{
    TemporaryHome home;
    // The trash follows the freedesktop layout, with a files folder and an info folder beside it.
    const auto trash = pathOf(home.path()) / ".local/share/Trash";
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");
    const auto stale = trash / "files" / ".Old.solk.tmp3f2a9c";
    putOldFile(stale);
    // A hidden file the user deleted, whose name is alike: it has its info file.
    const auto trashed = trash / "files" / ".draft.solk.tmp12";
    putOldFile(trashed);
    // The .trashinfo file makes this entry one the user deleted, so it must stay even though its
    // name and age match a stale file.
    std::ofstream(trash / "info" / ".draft.solk.tmp12.trashinfo") << "[Trash Info]\nPath=/x\n";
    ASSERT_EQ(savePreset(40.0), "");

    marqen::PresetFileOutcome why;
    // The preset "Glue" must arrive in the trash's files folder, and that move removes only the
    // stale file without an info entry.
    ASSERT_TRUE(marqen::deleteUserPresetFile("Glue", &why)) << marqen::describe(why);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(trashed));
    EXPECT_TRUE(fs::exists(trash / "files" / "Glue.solk"));
    orbel::settings::update([](juce::PropertiesFile&) {});
}
} // namespace
