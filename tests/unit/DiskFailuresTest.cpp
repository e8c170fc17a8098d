// The editor's preset changes where the disk says no, through its own plate, the preset browser's row menu
// and its questions, on real folders: a full disk (the home on a tmpfs of 64 KiB, filled), a read-only mount
// of the settings folder, and the settings folder replaced by a file. Save, rename, delete and a favourite
// each end in an alert that names the cause (a delete that the full trash refused, in the question whether
// to delete it for good), and every file stays as it was.
#include "editor/PresetBrowser.h"
#include "processor/PresetStore.h"
#include "services/Log.h"
#include "uikit/PresetMetaPlate.h"
#include "unit/EditorMenuSupport.h"

#include "support/DiskSituations.h"

using namespace menutest;

namespace
{
namespace fs = std::filesystem;

enum class Situation
{
    fullDisk,
    readOnlyDisk,
    folderIsAFile
};

struct SituationCase
{
    const char* what;
    Situation situation;
};

void PrintTo(const SituationCase& c, std::ostream* out)
{
    *out << c.what;
}

class DiskFailures : public testing::TestWithParam<SituationCase>
{
  protected:
    void SetUp() override
    {
        if (situation() != Situation::folderIsAFile && !disksituations::canMount())
            GTEST_SKIP() << disksituations::whyNoMount();
        if (situation() == Situation::fullDisk)
        {
            homeDisk = std::make_unique<disksituations::Mount>(homePath());
            ASSERT_TRUE(homeDisk->tmpfs("64k")) << homeDisk->error();
        }
        orbel::settings::get()->setValue("checkForUpdates", false);
        orbel::settings::get()->setValue("quickStartAtStartup", false);
        marqen::PresetData glue;
        glue.name = "Glue";
        glue.values.set("mix", 40.0);
        ASSERT_TRUE(marqen::presetsFolder().createDirectory());
        ASSERT_TRUE(marqen::writePresetFile(marqen::userPresetFile("Glue"), glue));
        // A desktop's trash, as any user who has deleted a file before has one.
        ASSERT_TRUE(home.path().getChildFile(".local/share/Trash/files").createDirectory());
        ASSERT_TRUE(home.path().getChildFile(".local/share/Trash/info").createDirectory());

        processor = std::make_unique<SolkProcessor>();
        editor = std::make_unique<SolkEditor>(*processor);
        editor->showPresetBrowser(true);
        pump(100);
        ASSERT_NE(browser(), nullptr);
    }

    void TearDown() override
    {
        closeAllAlerts();
        editor.reset();
        processor.reset();
        pump();
        // With the disk back, the change that waited is written, so that none is left for the shutdown to
        // write into a home that is gone by then.
        replaced.reset();
        settingsDisk.reset();
        homeDisk.reset();
        orbel::settings::update([](juce::PropertiesFile&) {});
    }

    Situation situation() const { return GetParam().situation; }
    fs::path homePath() const { return home.path().getFullPathName().toStdString(); }
    fs::path settingsFolder() const
    {
        return orbel::settings::defaultFolder().getFullPathName().toStdString();
    }

    // The disk refuses from here on.
    void refuseWrites()
    {
        switch (situation())
        {
        case Situation::fullDisk:
            ASSERT_TRUE(disksituations::fillDisk(homePath()));
            break;
        case Situation::readOnlyDisk:
            settingsDisk = std::make_unique<disksituations::Mount>(settingsFolder());
            ASSERT_TRUE(settingsDisk->readOnly()) << settingsDisk->error();
            break;
        case Situation::folderIsAFile:
            replaced = std::make_unique<disksituations::FolderReplacedByFile>(settingsFolder());
            ASSERT_TRUE(replaced->ok());
            break;
        }
    }

    // Why, as the alerts end their sentence, for the presets folder and for the settings folder.
    juce::String cause(const juce::String& what) const
    {
        switch (situation())
        {
        case Situation::fullDisk:
            return "no space is left on the disk of " + what;
        case Situation::readOnlyDisk:
            return what + " is on a read-only disk";
        case Situation::folderIsAFile:
            return "\"" + orbel::settings::defaultFolder().getFullPathName() + "\" is a file, not a folder";
        }
        return {};
    }

    // Every file of the home but the log, which records what happened.
    std::map<std::string, std::string> filesOnDisk() const
    {
        return disksituations::contents(homePath(), {"logs"});
    }

    solk::ui::PresetBrowser* browser() { return findIn<solk::ui::PresetBrowser>(*editor); }

    // Chooses an entry of the row menu of the user preset "Glue".
    void chooseForGlue(const juce::String& entry) { chooseInRowMenu(*editor, 1, "Glue", entry); }

    TemporaryHome home;
    std::unique_ptr<disksituations::Mount> homeDisk, settingsDisk;
    std::unique_ptr<disksituations::FolderReplacedByFile> replaced;
    std::unique_ptr<SolkProcessor> processor;
    std::unique_ptr<SolkEditor> editor;
};

TEST_P(DiskFailures, EachChangeEndsInAnAlertNamingTheCauseAndNoFileChanges)
{
    refuseWrites();
    if (HasFatalFailure())
        return;
    const auto before = filesOnDisk();
    const auto product = utf8("S\xc3\x98LK. ");
    const auto presetsCause = cause("the presets folder");

    // SAVE AS, with the name typed into the plate and Return.
    auto* plate = saveAsTyped(*editor, "Kept Out");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(newestAlertText(), product + "The preset could not be saved: " + presetsCause + ".");
    EXPECT_EQ(disksituations::differences(before, filesOnDisk()), "") << "save";
    closeAllAlerts();
    plate->close();
    pump();

    // Rename...: the question answered with a new name.
    chooseForGlue("Rename...");
    ASSERT_EQ(newestAlertText(), "Rename preset. New name:");
    openAlerts().getLast()->getTextEditor("name")->setText("Renamed");
    answerNewestAlert("Rename");
    EXPECT_EQ(newestAlertText(), product + "The preset could not be renamed: " + presetsCause + ".");
    EXPECT_EQ(disksituations::differences(before, filesOnDisk()), "") << "rename";
    closeAllAlerts();

    // Delete...: the question confirmed. On the full disk the presets folder could let the preset go, but the
    // trash there cannot take it, so the preset could be deleted for good: that question is left unanswered.
    chooseForGlue("Delete...");
    ASSERT_EQ(newestAlertText(), "Delete preset. Move \"Glue\" to the trash?");
    answerNewestAlert("Delete");
    EXPECT_EQ(newestAlertText(),
              situation() == Situation::fullDisk
                  ? "Delete for good. The preset could not be moved to the trash: " +
                        cause("the trash folder \"" +
                              home.path().getChildFile(".local/share/Trash").getFullPathName() + "\"") +
                        ". Delete \"Glue\" for good? It cannot be restored."
                  : product + "The preset could not be moved to the trash: " + presetsCause + ".");
    EXPECT_EQ(disksituations::differences(before, filesOnDisk()), "") << "delete";
    closeAllAlerts();

    // A star: favourites live in the settings file.
    chooseForGlue("Add to favourites");
    EXPECT_EQ(newestAlertText(), product +
                                     "The favourites could not be saved: " + cause("the settings folder") +
                                     ". The change is kept while the host runs.");
    EXPECT_EQ(disksituations::differences(before, filesOnDisk()), "") << "favourite";
    EXPECT_TRUE(marqen::readFavourites().contains("U:Glue")) << "the star stays as set";
}

std::string situationName(const testing::TestParamInfo<SituationCase>& info)
{
    switch (info.param.situation)
    {
    case Situation::fullDisk:
        return "FullDisk";
    case Situation::readOnlyDisk:
        return "ReadOnlyDisk";
    case Situation::folderIsAFile:
        break;
    }
    return "FolderIsAFile";
}

INSTANTIATE_TEST_SUITE_P(RealFolders, DiskFailures,
                         testing::Values(SituationCase{"a full disk", Situation::fullDisk},
                                         SituationCase{"a read-only disk", Situation::readOnlyDisk},
                                         SituationCase{"a folder replaced by a file",
                                                       Situation::folderIsAFile}),
                         situationName);
} // namespace
