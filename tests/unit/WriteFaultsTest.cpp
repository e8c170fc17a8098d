// Every system call of a preset save, a settings change, a preset rename and a move to the trash (on the
// presets' disk and on another), each failing in turn with each error a disk, a quota, a signal or the
// descriptor table gives, through the write helper's seam, on real folders. An interrupted call is made
// again and the change is done; any other error before the change is in place leaves every file as it was,
// no stray file, and a reason that names the real cause; a fault after the change is in place (a folder's
// sync) is logged, and the change is told as done.
#include "processor/PresetProblemText.h"
#include "processor/PresetStore.h"
#include "services/Log.h"
#include "services/Settings.h"
#include "services/WriteCalls.h"

#include "support/DiskSituations.h"
#include "support/TemporaryHome.h"
#include "support/TrashElsewhere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
namespace fs = std::filesystem;

// Names the file behind a descriptor through its /proc/self/fd link, which only Linux offers.
// Gives "?" when the link can't be read.
std::string pathOf(int descriptor)
{
    std::error_code error;
    const auto path = fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    return error ? "?" : path.string();
}

// The calls of the write paths, each as "NAME PATH", and one fault: the call of that number fails with
// that error, having done nothing (a close closes all the same, as the system's does).
class FaultyCalls
{
  public:
    // Keeps the seam's current calls and replaces each with a wrapper that records the call and
    // then fails or passes it on. The wrappers capture this, so the destructor puts the saved
    // calls back before the object goes. A failingCall of -1 never matches, which gives a run that
    // only records.
    FaultyCalls(int failingCall, int failure)
        : saved(orbel::writeCalls()), failAt(failingCall), error(failure)
    {
        const auto system = orbel::systemWriteCalls();
        auto& seam = orbel::writeCalls();
        seam.open = [this, system](const char* path, int flags, mode_t mode)
        { return fails("open " + std::string(path)) ? -1 : system.open(path, flags, mode); };
        seam.write = [this, system](int descriptor, const void* data, size_t size) -> ssize_t
        { return fails("write " + pathOf(descriptor)) ? -1 : system.write(descriptor, data, size); };
        seam.read = [this, system](int descriptor, void* data, size_t size) -> ssize_t
        { return fails("read " + pathOf(descriptor)) ? -1 : system.read(descriptor, data, size); };
        seam.sync = [this, system](int descriptor)
        { return fails("sync " + pathOf(descriptor)) ? -1 : system.sync(descriptor); };
        seam.changeMode = [this, system](int descriptor, mode_t mode)
        { return fails("chmod " + pathOf(descriptor)) ? -1 : system.changeMode(descriptor, mode); };
        // The real close runs even when the call is made to fail, so no descriptor stays open.
        // errno is set after it, since the real close may change errno.
        seam.close = [this, system](int descriptor)
        {
            const bool failing = fails("close " + pathOf(descriptor));
            const int closed = system.close(descriptor);
            if (failing)
                errno = error;
            return failing ? -1 : closed;
        };
        seam.rename = [this, system](const char* from, const char* to)
        { return fails("rename " + std::string(from) + " to " + to) ? -1 : system.rename(from, to); };
        seam.renameWithoutReplacing = [this, system](const char* from, const char* to)
        {
            return fails("rename without replacing " + std::string(from) + " to " + to)
                       ? -1
                       : system.renameWithoutReplacing(from, to);
        };
        seam.unlink = [this, system](const char* path)
        { return fails("unlink " + std::string(path)) ? -1 : system.unlink(path); };
        seam.makeFolder = [this, system](const char* path, mode_t mode)
        { return fails("mkdir " + std::string(path)) ? -1 : system.makeFolder(path, mode); };
    }
    ~FaultyCalls() { orbel::writeCalls() = saved; }
    FaultyCalls(const FaultyCalls&) = delete;
    FaultyCalls& operator=(const FaultyCalls&) = delete;

    // Each recorded call in order, as "kind path" or "kind from to to".
    std::vector<std::string> calls;

  private:
    // The log's own writes are no part of the change.
    bool fails(const std::string& call)
    {
        if (call.find("/logs") != std::string::npos)
            return false;
        calls.push_back(call);
        if ((int)calls.size() - 1 != failAt)
            return false;
        errno = error;
        return true;
    }

    orbel::WriteCalls saved;
    int failAt, error;
};

enum class Change
{
    presetSave,
    settings,
    presetRename,
    trashMove,
    trashMoveAcrossDisks
};

struct ChangeCase
{
    const char* what;
    Change change;
};

// gtest prints a parameter through this, so test output shows the case's description.
void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.what;
}

// A home with the preset "Glue" and a settings file, made afresh for every fault.
class Home
{
  public:
    // For the cross-disk case a tmpfs of 1m is mounted at the data home's path. ready ends false
    // if the mount, the trash, the first settings write or the first save of "Glue" with mix 40
    // fails.
    explicit Home(Change made) : change(made)
    {
        if (change == Change::trashMoveAcrossDisks)
        {
            dataHome = std::make_unique<disksituations::DataHome>(path(home.path()) / "data");
            disk = std::make_unique<disksituations::Mount>(dataHome->path());
            ready = disk->tmpfs("1m");
        }
        else
            dataHome = std::make_unique<disksituations::DataHome>(path(home.path()) / ".local/share");
        ready = ready && dataHome->makeTrash() && setHiddenPresets("Kick Glow").done() &&
                savePreset(40.0).isEmpty();
    }

    // The mount is reset before the data home it sits in.
    ~Home()
    {
        // A settings change that was not written is written now, in this home.
        orbel::settings::update([](juce::PropertiesFile&) {});
        disk.reset();
        dataHome.reset();
    }

    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    bool ready = true;

    // Empty when the change was done, else why not.
    juce::String make() const
    {
        switch (change)
        {
        case Change::presetSave:
            return savePreset(70.0);
        case Change::settings:
            return orbel::describe(setHiddenPresets("Bass Thump"), "the settings folder");
        case Change::presetRename:
        {
            marqen::PresetFileOutcome why;
            return marqen::renameUserPresetFile("Glue", "Glow", &why).isNotEmpty() ? juce::String()
                                                                                   : marqen::describe(why);
        }
        case Change::trashMove:
        case Change::trashMoveAcrossDisks:
            break;
        }
        marqen::PresetFileOutcome why;
        return marqen::deleteUserPresetFile("Glue", &why) ? juce::String() : marqen::describe(why);
    }

    // Whether the disk holds the change, whole.
    bool holdsTheChange() const
    {
        const auto glue = path(marqen::userPresetFile("Glue"));
        switch (change)
        {
        case Change::presetSave:
            return marqen::readUserPreset("Glue").preset.values["mix"].equals(70.0);
        case Change::settings:
            return bytesOf(path(orbel::settings::settingsFile())).find("Bass Thump") != std::string::npos;
        case Change::presetRename:
        {
            const auto glow = marqen::readUserPreset("Glow");
            return !fs::exists(glue) && glow.preset.name == "Glow" && glow.preset.values["mix"].equals(40.0);
        }
        case Change::trashMove:
        case Change::trashMoveAcrossDisks:
            break;
        }
        return !fs::exists(glue) && bytesOf(dataHome->trash() / "files" / "Glue.solk") == glueBytes &&
               fs::exists(dataHome->trash() / "info" / "Glue.solk.trashinfo");
    }

    // The call after which the change is in place.
    std::string placingCall() const
    {
        const auto glue = path(marqen::userPresetFile("Glue")).string();
        switch (change)
        {
        case Change::presetSave:
            return "to " + glue;
        case Change::settings:
            return "to " + path(orbel::settings::settingsFile()).string();
        case Change::presetRename:
        case Change::trashMoveAcrossDisks:
            return "unlink " + glue;
        case Change::trashMove:
            break;
        }
        return "rename " + glue;
    }

    // How a reason names the place of a failed call.
    juce::String placeOf(const std::string& call) const
    {
        if (call.rfind("read ", 0) == 0)
            return "cannot be read";
        if (call.find(dataHome->trash().string()) != std::string::npos)
            return "the trash folder";
        if (change == Change::settings)
            return "the settings folder";
        return "the presets folder";
    }

    // Every file of the home but the log's.
    std::map<std::string, std::string> files() const
    {
        // Maps every file under the home to its contents, leaving out the logs folder, so two
        // snapshots can be compared.
        return disksituations::contents(path(home.path()), {"logs"});
    }

    juce::String log() const { return orbel::logFile().loadFileAsString(); }

    fs::path trash() const { return dataHome->trash(); }

  private:
    static fs::path path(const juce::File& file) { return file.getFullPathName().toStdString(); }

    static std::string bytesOf(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static orbel::DiskWrite setHiddenPresets(const juce::String& names)
    {
        return orbel::settings::update([names](juce::PropertiesFile& file)
                                       { file.setValue("hiddenPresets", names); });
    }

    // Only the first save at mix 40 records glueBytes, the baseline the trash cases compare with.
    // The field is mutable because this method is const.
    juce::String savePreset(double mix) const
    {
        marqen::PresetData glue;
        glue.name = "Glue";
        glue.values.set("mix", mix);
        juce::String finalName;
        orbel::DiskWrite why;
        if (marqen::writeUserPreset(glue, true, finalName, &why) != marqen::presetSaved)
            return orbel::describe(why, "the presets folder");
        if (mix == 40.0)
            glueBytes = bytesOf(path(marqen::userPresetFile("Glue")));
        return {};
    }

    Change change;
    TemporaryHome home;
    std::unique_ptr<disksituations::DataHome> dataHome;
    std::unique_ptr<disksituations::Mount> disk;
    mutable std::string glueBytes;
};

struct Fault
{
    int error;
    // EINTR has no cause, because an interrupted call must be made again and the change must be
    // done.
    const char* cause; // as the reason tells it
};

const Fault faults[] = {{EIO, "(Input/output error)"},
                        {ENOSPC, "no space is left on the disk"},
                        {EDQUOT, "the disk quota of the user is used up"},
                        {EINTR, ""},
                        {EROFS, "on a read-only disk"},
                        {EACCES, "not writable"},
                        {EMFILE, "too many files are open in the host"}};

// Takes the text after the first space, up to " to " or the end. So "rename /a to /b" gives "/a"
// and "sync /a" gives "/a".
std::string pathIn(const std::string& call)
{
    const auto from = call.find(' ');
    const auto to = call.find(" to ");
    return call.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
}

// The first word of the call, such as "open", "close" or "rename".
std::string kindOf(const std::string& call)
{
    return call.substr(0, call.find(' '));
}

bool isOpen(const std::string& call)
{
    return call.rfind("open ", 0) == 0;
}

// A folder opened to be synced, or its sync.
bool isFolderSync(const std::string& call)
{
    // Checks the disk as it is now, after the run, so the path must still be a folder then.
    return (isOpen(call) || call.rfind("sync ", 0) == 0) && fs::is_directory(pathIn(call));
}

// A call whose failure changes nothing that was asked: a folder's sync once a change is in its folder, or
// the close of a descriptor nothing was written through (a folder's, the source of a copy).
bool changesNothing(const std::string& call)
{
    if (isFolderSync(call))
        return true;
    if (call.rfind("close ", 0) != 0)
        return false;
    const auto path = pathIn(call);
    const auto name = fs::path(path).filename().string();
    return fs::is_directory(path) ||
           (name.find(".tmp") == std::string::npos && name.find("_temp") == std::string::npos &&
            name.find(".trashinfo") == std::string::npos);
}

// The cause of a fault at a read: the source cannot be read, for the system's reason.
std::string readCause(int error)
{
    // EACCES is described as "(no permission)". Other errors use the system text in parentheses,
    // so EIO gives "(Input/output error)".
    return error == EACCES ? "(no permission)" : "(" + std::string(std::strerror(error)) + ")";
}

class WriteFaults : public testing::TestWithParam<ChangeCase>
{
  protected:
    // The cross-disk case is skipped with the reason when mounting is not possible here.
    void SetUp() override
    {
        if (GetParam().change == Change::trashMoveAcrossDisks && !disksituations::canMount())
            GTEST_SKIP() << disksituations::whyNoMount();
    }
};

// A first run with no fault records the calls of a change that succeeds. Then each call index is
// failed with each fault in a fresh home, for up to calls.size() × 7 runs.
TEST_P(WriteFaults, EveryCallFailingInTurnEndsDoneOrWithTheOldFilesAndTheTrueCause)
{
    std::vector<std::string> calls;
    {
        Home home(GetParam().change);
        ASSERT_TRUE(home.ready);
        FaultyCalls clean(-1, 0);
        ASSERT_EQ(home.make(), "");
        ASSERT_TRUE(home.holdsTheChange());
        calls = clean.calls;
    }
    ASSERT_FALSE(calls.empty());

    for (size_t at = 0; at < calls.size(); ++at)
        for (const auto& fault : faults)
        {
            Home home(GetParam().change);
            ASSERT_TRUE(home.ready);
            const auto before = home.files();
            juce::String why;
            std::vector<std::string> made;
            {
                FaultyCalls faulty((int)at, fault.error);
                why = home.make();
                made = faulty.calls;
            }
            // The faulted run must reach the failing index. The assert ends the test before
            // made[at] could be read out of range.
            ASSERT_GT(made.size(), at);
            const auto failed = made[at];
            const auto row = failed + " fails with " + std::strerror(fault.error);
            // Each fault must strike a call of the same kind as the clean run's, so indices mean
            // the same call in both runs.
            ASSERT_EQ(kindOf(failed), kindOf(calls[at])) << row << ": the same calls as without a fault";
            // The change counts as in place when a call before the failed one contains
            // placingCall.
            const bool inPlace = std::any_of(made.begin(), made.begin() + (long)at,
                                             [&home](const std::string& call)
                                             { return call.find(home.placingCall()) != std::string::npos; });
            if (fault.error == EINTR || inPlace || changesNothing(failed))
            {
                EXPECT_EQ(why, "") << row;
                EXPECT_TRUE(home.holdsTheChange()) << row;
                // A failed folder sync must be logged, except when interrupted or when the
                // folder's open fails with EACCES.
                if (fault.error != EINTR && isFolderSync(failed) &&
                    !(fault.error == EACCES && isOpen(failed)))
                {
                    EXPECT_TRUE(home.log().contains("Folder not synced after")) << row;
                }
                continue;
            }
            EXPECT_NE(why, "") << row;
            const auto cause =
                failed.rfind("read ", 0) == 0 ? readCause(fault.error) : std::string(fault.cause);
            EXPECT_TRUE(why.contains(cause)) << row << ": " << why;
            // A reason for EMFILE names the host, not a folder.
            if (fault.error != EMFILE)
            {
                EXPECT_TRUE(why.contains(home.placeOf(failed))) << row << ": " << why;
            }
            // A quota fault must not be reported as a lack of disk space.
            if (fault.error == EDQUOT)
            {
                EXPECT_FALSE(why.contains("no space")) << row << ": " << why;
            }
            // An empty difference means every file is as it was and no stray file was left.
            EXPECT_EQ(disksituations::differences(before, home.files()), "") << row;
        }
}

// Keeps only syncs and renames in order. The .trashinfo file and its folder are synced before the
// move, then the files folder and the presets folder after it.
TEST(TrashMove, OnThePresetsDiskSyncsTheInfoFolderBeforeAndBothFoldersAfter)
{
    Home home(Change::trashMove);
    ASSERT_TRUE(home.ready);
    const auto presets = marqen::presetsFolder().getFullPathName().toStdString();
    const auto glue = marqen::userPresetFile("Glue").getFullPathName().toStdString();
    FaultyCalls calls(-1, 0);
    ASSERT_EQ(home.make(), "");
    std::vector<std::string> syncsAndMoves;
    for (const auto& call : calls.calls)
        if (call.rfind("sync ", 0) == 0 || call.rfind("rename ", 0) == 0)
            syncsAndMoves.push_back(call);
    const auto info = home.trash() / "info";
    const auto files = home.trash() / "files";
    const std::vector<std::string> expected{"sync " + (info / "Glue.solk.trashinfo").string(),
                                            "sync " + info.string(),
                                            "rename " + glue + " to " + (files / "Glue.solk").string(),
                                            "sync " + files.string(), "sync " + presets};
    EXPECT_EQ(syncsAndMoves, expected);
}

// With the trash removed, the move has to make the trash and its folders. Each mkdir of the clean
// run is interrupted in turn, and the move must still be done.
TEST(TrashMove, MakesTheTrashsFoldersThroughAnInterruptedCall)
{
    std::vector<std::string> calls;
    {
        Home home(Change::trashMove);
        ASSERT_TRUE(home.ready);
        fs::remove_all(home.trash());
        FaultyCalls clean(-1, 0);
        ASSERT_EQ(home.make(), "");
        calls = clean.calls;
    }
    int made = 0;
    for (size_t at = 0; at < calls.size(); ++at)
    {
        if (kindOf(calls[at]) != "mkdir")
            continue;
        ++made;
        Home home(Change::trashMove);
        ASSERT_TRUE(home.ready);
        fs::remove_all(home.trash());
        juce::String why;
        {
            FaultyCalls interrupted((int)at, EINTR);
            why = home.make();
        }
        EXPECT_EQ(why, "") << calls[at];
        EXPECT_TRUE(home.holdsTheChange()) << calls[at];
    }
    EXPECT_GE(made, 3) << "the trash and its two folders are made";
}

// Gives each parameter a readable test name. The across-disk case returns after the switch.
std::string changeName(const testing::TestParamInfo<ChangeCase>& info)
{
    switch (info.param.change)
    {
    case Change::presetSave:
        return "PresetSave";
    case Change::settings:
        return "SettingsChange";
    case Change::presetRename:
        return "PresetRename";
    case Change::trashMove:
        return "TrashMove";
    case Change::trashMoveAcrossDisks:
        break;
    }
    return "TrashMoveAcrossDisks";
}

// Runs the fault test for each of the five kinds of change.
INSTANTIATE_TEST_SUITE_P(RealFolders, WriteFaults,
                         testing::Values(ChangeCase{"a preset saved over an older one", Change::presetSave},
                                         ChangeCase{"a settings change", Change::settings},
                                         ChangeCase{"a preset renamed", Change::presetRename},
                                         ChangeCase{"a preset moved to the trash", Change::trashMove},
                                         ChangeCase{"a preset moved to a trash on another disk",
                                                    Change::trashMoveAcrossDisks}),
                         changeName);
} // namespace
