// A preset the trash cannot take while its own folder takes changes, on real folders: the trash on a
// read-only disk, on a full disk, and with a file where its files folder should be. Delete asks, naming the
// trash and why, whether to delete the preset for good: Cancel keeps every file, "Delete for good" deletes
// the preset and nothing else.
#include "editor/PresetBrowser.h"
#include "processor/PresetStore.h"
#include "unit/EditorMenuSupport.h"

#include "support/DiskSituations.h"
#include "support/TrashElsewhere.h"

using namespace menutest;

namespace
{
namespace fs = std::filesystem;

// Selects how the trash is made unusable; only filesFolderIsAFile works without mounting a disk.
enum class Trash
{
    onReadOnlyDisk,
    onFullDisk,
    filesFolderIsAFile
};

struct TrashCase
{
    const char* what;
    Trash trash;
};

// gtest prints parameters through this overload, so failing cases are named by their description.
void PrintTo(const TrashCase& c, std::ostream* out)
{
    *out << c.what;
}

class UnusableTrash : public testing::TestWithParam<TrashCase>
{
  protected:
    void SetUp() override
    {
        // Both disk cases need a mount; without mounting, they are skipped rather than failed.
        if (trashCase() != Trash::filesFolderIsAFile && !disksituations::canMount())
            GTEST_SKIP() << disksituations::whyNoMount();
        dataHome = std::make_unique<disksituations::DataHome>(homePath() / "data");
        if (trashCase() == Trash::onFullDisk)
        {
            // The small tmpfs is mounted over the data home before the trash is made, so the trash
            // shares its space. It is filled only in makeTrashUnusable, after the preset is
            // written.
            disk = std::make_unique<disksituations::Mount>(dataHome->path());
            ASSERT_TRUE(disk->tmpfs("64k")) << disk->error();
        }
        ASSERT_TRUE(dataHome->makeTrash());
        // Both settings are turned off before the editor opens below.
        orbel::settings::get()->setValue("checkForUpdates", false);
        orbel::settings::get()->setValue("quickStartAtStartup", false);
        // A user preset "Glue" with one value, listed in the favourites as "U:Glue", which the
        // test later checks.
        marqen::PresetData glue;
        glue.name = "Glue";
        glue.values.set("mix", 40.0);
        ASSERT_TRUE(marqen::presetsFolder().createDirectory());
        ASSERT_TRUE(marqen::writePresetFile(marqen::userPresetFile("Glue"), glue));
        marqen::writeFavourites({"U:Glue"});

        processor = std::make_unique<SolkProcessor>();
        editor = std::make_unique<SolkEditor>(*processor);
        editor->showPresetBrowser(true);
        // Pumps the message loop so the browser is built before the test looks for it.
        pump(100);
        ASSERT_NE(findIn<solk::ui::PresetBrowser>(*editor), nullptr);
        // Runs last, so every write above succeeded while the trash could still take changes.
        makeTrashUnusable();
    }

    void TearDown() override
    {
        // Alerts close before the editor and the editor goes before the processor it was built
        // from. The replaced folder and the mount are undone before the data home they sit in.
        closeAllAlerts();
        editor.reset();
        processor.reset();
        pump();
        replaced.reset();
        disk.reset();
        dataHome.reset();
    }

    Trash trashCase() const { return GetParam().trash; }
    fs::path homePath() const { return home.path().getFullPathName().toStdString(); }

    // An ASSERT here returns only from this helper; the failure stays recorded, and the test body
    // checks for it.
    void makeTrashUnusable()
    {
        switch (trashCase())
        {
        case Trash::onReadOnlyDisk:
            // Made read-only only now, after the preset, favourites and trash have been written.
            disk = std::make_unique<disksituations::Mount>(dataHome->path());
            ASSERT_TRUE(disk->readOnly()) << disk->error();
            break;
        case Trash::onFullDisk:
            // Fills the tmpfs mounted in SetUp, so the trash has no space left.
            ASSERT_TRUE(disksituations::fillDisk(dataHome->path()));
            break;
        case Trash::filesFolderIsAFile:
            replaced = std::make_unique<disksituations::FolderReplacedByFile>(dataHome->trash() / "files");
            ASSERT_TRUE(replaced->ok());
            break;
        }
    }

    // Why the trash cannot take the preset, as the question says it.
    juce::String trashCause() const
    {
        const juce::String trash = dataHome->trash().string();
        switch (trashCase())
        {
        case Trash::onReadOnlyDisk:
            return "the trash folder \"" + trash + "\" is on a read-only disk";
        case Trash::onFullDisk:
            return "no space is left on the disk of the trash folder \"" + trash + "\"";
        case Trash::filesFolderIsAFile:
            return "\"" + trash + "/files\" is a file, not a folder";
        }
        // Reached only by a Trash value that the switch lists no case for.
        return {};
    }

    // Delete... from the row menu of "Glue", its question answered with "Delete".
    void deleteGlue()
    {
        chooseInRowMenu(*editor, 1, "Glue", "Delete...");
        ASSERT_EQ(newestAlertText(), "Delete preset. Move \"Glue\" to the trash?");
        // Answering "Delete" is what makes the code try the trash and then ask again.
        answerNewestAlert("Delete");
    }

    std::map<std::string, std::string> filesUnder(const fs::path& folder) const
    {
        return disksituations::contents(folder, {"logs"});
    }

    // Declared first so that it is destroyed last, after every member that lives under it.
    TemporaryHome home;
    std::unique_ptr<disksituations::DataHome> dataHome;
    std::unique_ptr<disksituations::Mount> disk;
    std::unique_ptr<disksituations::FolderReplacedByFile> replaced;
    std::unique_ptr<SolkProcessor> processor;
    std::unique_ptr<SolkEditor> editor;
};

TEST_P(UnusableTrash, DeleteAsksWhetherToDeleteForGoodAndOnlyThatAnswerDeletes)
{
    // Stops here when SetUp failed an assertion, since the setup the steps below rely on is then
    // incomplete.
    if (HasFatalFailure())
        return;
    const auto question = "Delete for good. The preset could not be moved to the trash: " + trashCause() +
                          ". Delete \"Glue\" for good? It cannot be restored.";
    const auto presets = fs::path(marqen::presetsFolder().getFullPathName().toStdString());
    // The home snapshot shows that asking and cancelling change nothing; the data home snapshot
    // later shows that the trash stayed as it was.
    const auto everything = filesUnder(homePath());
    const auto trash = filesUnder(dataHome->path());

    deleteGlue();
    EXPECT_EQ(newestAlertText(), question);
    EXPECT_EQ(disksituations::differences(everything, filesUnder(homePath())), "") << "asked";
    answerNewestAlert("Cancel");
    // An empty text means no alert is left open after Cancel.
    EXPECT_EQ(newestAlertText(), "") << "Cancel";
    EXPECT_EQ(disksituations::differences(everything, filesUnder(homePath())), "") << "cancelled";
    EXPECT_TRUE(marqen::readFavourites().contains("U:Glue"));

    const auto presetsBefore = filesUnder(presets);
    deleteGlue();
    ASSERT_EQ(newestAlertText(), question);
    answerNewestAlert("Delete for good");
    EXPECT_EQ(newestAlertText(), "") << "deleted for good, nothing to tell";
    // The expected presets folder is the earlier one without Glue.solk, so any other change also
    // fails.
    auto presetsAfter = presetsBefore;
    presetsAfter.erase((presets / "Glue.solk").string());
    EXPECT_EQ(disksituations::differences(presetsAfter, filesUnder(presets)), "") << "deleted for good";
    EXPECT_EQ(disksituations::differences(trash, filesUnder(dataHome->path())), "") << "the trash";
    // Deleting for good also drops the preset from the favourites.
    EXPECT_FALSE(marqen::readFavourites().contains("U:Glue"));
}

// Gives each case a name gtest accepts; the last case falls through to the final return, so a
// value is always returned.
std::string trashCaseName(const testing::TestParamInfo<TrashCase>& info)
{
    switch (info.param.trash)
    {
    case Trash::onReadOnlyDisk:
        return "OnAReadOnlyDisk";
    case Trash::onFullDisk:
        return "OnAFullDisk";
    case Trash::filesFolderIsAFile:
        break;
    }
    return "WithAFileForItsFilesFolder";
}

INSTANTIATE_TEST_SUITE_P(RealFolders, UnusableTrash,
                         testing::Values(TrashCase{"the trash on a read-only disk", Trash::onReadOnlyDisk},
                                         TrashCase{"the trash on a full disk", Trash::onFullDisk},
                                         TrashCase{"a file in the place of the trash's files folder",
                                                   Trash::filesFolderIsAFile}),
                         trashCaseName);
} // namespace
