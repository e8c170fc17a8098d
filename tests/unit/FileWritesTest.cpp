// The one way files are replaced, through each of its writers on real folders: a preset saved over an
// older one, the settings file, and a preset's copy into a trash on a disk of its own. The calls to the
// disk go through the write helper's seam, where a test sees them and makes one fail. The new file is synced
// before it is renamed over the old one and its folder after; a write that stops before the rename leaves
// the old file and no stray one; a temporary name that a leftover takes is passed over, and one taken every
// time is told as such.
#include "processor/PresetProblemText.h"
#include "processor/PresetStore.h"
#include "services/Settings.h"
#include "services/WriteCalls.h"

#include "support/DiskSituations.h"
#include "support/TemporaryHome.h"
#include "support/TrashElsewhere.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
namespace fs = std::filesystem;

std::string pathOf(int descriptor)
{
    std::error_code error;
    const auto path = fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    return error ? "?" : path.string();
}

std::string joined(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to)
{
    std::string text;
    for (; from != to; ++from)
        text += "\n  " + *from;
    return text;
}

// What the writes asked of the disk, and the faults a test puts in their way.
struct DiskCalls
{
    std::vector<std::string> calls; // "create PATH", "sync PATH", "rename PATH to PATH"
    std::vector<std::string> created;
    int temporaryDescriptor = -1;
    bool failTemporarySync = false;
    bool failRename = false;
    int namesToTake = 0; // a leftover is put at each of that many names just before the write creates them
    size_t mostBytesPerWrite = 0; // when not 0, a write takes no more than that many bytes, as a pipe may
    bool interruptEveryOtherCall = false; // every second call fails with EINTR before it does anything
    int interrupted = 0;
};

// Whether the call is the one a signal interrupts this time; then it did nothing, and says EINTR.
bool interruptedNow(DiskCalls& log)
{
    if (!log.interruptEveryOtherCall || ++log.interrupted % 2 == 0)
        return false;
    errno = EINTR;
    return true;
}

// The test's calls in the place of the system's for the life of the object.
class InjectedCalls
{
  public:
    explicit InjectedCalls(DiskCalls& log) : saved(orbel::writeCalls())
    {
        const auto system = orbel::systemWriteCalls();
        auto& calls = orbel::writeCalls();
        calls.open = [&log, system](const char* path, int flags, mode_t mode)
        {
            if (interruptedNow(log))
                return -1;
            // The folders opened to be synced and the trash's info file are not the write's temporary file.
            if ((flags & O_DIRECTORY) != 0 || juce::String(path).endsWith(".trashinfo"))
                return system.open(path, flags, mode);
            if (log.namesToTake > 0)
            {
                --log.namesToTake;
                std::ofstream(path) << "left over\n";
            }
            log.calls.push_back("create " + std::string(path));
            log.created.push_back(path);
            log.temporaryDescriptor = system.open(path, flags, mode);
            return log.temporaryDescriptor;
        };
        calls.sync = [&log, system](int descriptor)
        {
            if (interruptedNow(log))
                return -1;
            log.calls.push_back("sync " + pathOf(descriptor));
            if (log.failTemporarySync && descriptor == log.temporaryDescriptor)
            {
                errno = EIO;
                return -1;
            }
            return system.sync(descriptor);
        };
        calls.rename = [&log, system](const char* from, const char* to)
        {
            if (interruptedNow(log))
                return -1;
            log.calls.push_back("rename " + std::string(from) + " to " + to);
            if (log.failRename)
            {
                errno = EIO;
                return -1;
            }
            return system.rename(from, to);
        };
        calls.write = [&log, system](int descriptor, const void* data, size_t size) -> ssize_t
        {
            if (interruptedNow(log))
                return -1;
            if (log.mostBytesPerWrite > 0)
                size = std::min(size, log.mostBytesPerWrite);
            return system.write(descriptor, data, size);
        };
        calls.read = [&log, system](int descriptor, void* data, size_t size) -> ssize_t
        {
            if (interruptedNow(log))
                return -1;
            return system.read(descriptor, data, size);
        };
        calls.unlink = [&log, system](const char* path)
        {
            if (interruptedNow(log))
                return -1;
            return system.unlink(path);
        };
    }
    ~InjectedCalls() { orbel::writeCalls() = saved; }
    InjectedCalls(const InjectedCalls&) = delete;
    InjectedCalls& operator=(const InjectedCalls&) = delete;

  private:
    orbel::WriteCalls saved;
};

enum class Writer
{
    presetSave,
    settings,
    trashCopy
};

struct WriterCase
{
    const char* what;
    Writer writer;
};

void PrintTo(const WriterCase& c, std::ostream* out)
{
    *out << c.what;
}

class FileWrites : public testing::TestWithParam<WriterCase>
{
  protected:
    void SetUp() override
    {
        if (writer() == Writer::trashCopy)
        {
            if (!disksituations::canMount())
                GTEST_SKIP() << disksituations::whyNoMount();
            dataHome = std::make_unique<disksituations::DataHome>(path(home.path()) / "data");
            disk = std::make_unique<disksituations::Mount>(dataHome->path());
            ASSERT_TRUE(disk->tmpfs("1m")) << disk->error();
            ASSERT_TRUE(dataHome->makeTrash());
        }
        ASSERT_TRUE(setHiddenPresets("Kick Glow"));
        ASSERT_EQ(savePreset(40.0), "");
    }

    void TearDown() override
    {
        // A settings change that was not written is written now, in this home.
        orbel::settings::update([](juce::PropertiesFile&) {});
        disk.reset();
        dataHome.reset();
    }

    Writer writer() const { return GetParam().writer; }
    static fs::path path(const juce::File& file) { return file.getFullPathName().toStdString(); }

    static orbel::DiskWrite setHiddenPresets(const juce::String& names)
    {
        return orbel::settings::update([names](juce::PropertiesFile& file)
                                       { file.setValue("hiddenPresets", names); });
    }

    // Empty when saved, else why not.
    static juce::String savePreset(double mix)
    {
        marqen::PresetData glue;
        glue.name = "Glue";
        glue.values.set("mix", mix);
        juce::String finalName;
        orbel::DiskWrite why;
        if (marqen::writeUserPreset(glue, true, finalName, &why) == marqen::presetSaved)
            return {};
        return orbel::describe(why, "the presets folder");
    }

    // The writer's write; empty when it was done, else why not.
    juce::String write() const
    {
        switch (writer())
        {
        case Writer::presetSave:
            return savePreset(70.0);
        case Writer::settings:
            return orbel::describe(setHiddenPresets("Bass Thump"), "the settings folder");
        case Writer::trashCopy:
            break;
        }
        marqen::PresetFileOutcome why;
        return marqen::deleteUserPresetFile("Glue", &why) ? juce::String() : marqen::describe(why);
    }

    // The file the write puts in place.
    fs::path target() const
    {
        switch (writer())
        {
        case Writer::presetSave:
            return path(marqen::userPresetFile("Glue"));
        case Writer::settings:
            return path(orbel::settings::settingsFile());
        case Writer::trashCopy:
            break;
        }
        return dataHome->trash() / "files" / "Glue.solk";
    }

    // Every file of the folders the write works in, but the log's.
    std::map<std::string, std::string> filesAround() const
    {
        auto files = disksituations::contents(path(orbel::settings::defaultFolder()), {"logs"});
        if (dataHome != nullptr)
            files.merge(disksituations::contents(dataHome->path()));
        return files;
    }

    // The calls the writer asks of the disk besides those of its temporary file: the trash's info file and
    // its folder are synced, and the rename that the other disk refuses is tried, before the copy starts.
    std::vector<std::string> callsBeforeTheTemporaryFile() const
    {
        if (writer() != Writer::trashCopy)
            return {};
        return {"sync " + (dataHome->trash() / "info" / "Glue.solk.trashinfo").string(),
                "sync " + (dataHome->trash() / "info").string(),
                "rename " + path(marqen::userPresetFile("Glue")).string() + " to " + target().string()};
    }

    // After the copy, the preset's own file goes, and its folder is synced.
    std::vector<std::string> callsAfterTheRename() const
    {
        if (writer() != Writer::trashCopy)
            return {};
        return {"sync " + path(marqen::presetsFolder()).string()};
    }

    // What the target holds once the write is done.
    std::string expectedBytes() const
    {
        switch (writer())
        {
        case Writer::presetSave:
        {
            marqen::PresetData glue;
            glue.name = "Glue";
            glue.values.set("mix", 70.0);
            return marqen::presetFileText(glue).toStdString();
        }
        case Writer::settings:
            return {};
        case Writer::trashCopy:
            break;
        }
        return bytesOf(path(marqen::userPresetFile("Glue")));
    }

    static std::string bytesOf(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TemporaryHome home;
    std::unique_ptr<disksituations::DataHome> dataHome;
    std::unique_ptr<disksituations::Mount> disk;
};

TEST_P(FileWrites, TheNewFileIsSyncedBeforeItsRenameAndItsFolderAfter)
{
    DiskCalls log;
    {
        InjectedCalls injected(log);
        ASSERT_EQ(write(), "");
    }
    ASSERT_EQ(log.created.size(), 1u);
    const auto temporary = log.created.front();
    EXPECT_EQ(fs::path(temporary).parent_path(), target().parent_path()) << "beside its target";
    auto expected = callsBeforeTheTemporaryFile();
    for (const auto& call :
         {"create " + temporary, "sync " + temporary, "rename " + temporary + " to " + target().string(),
          "sync " + target().parent_path().string()})
        expected.push_back(call);
    for (const auto& call : callsAfterTheRename())
        expected.push_back(call);
    EXPECT_EQ(joined(log.calls.begin(), log.calls.end()), joined(expected.begin(), expected.end()));
}

TEST_P(FileWrites, AWriteStoppedBeforeItsRenameLeavesTheOldFileAndNoStrayFile)
{
    const struct
    {
        const char* what;
        bool failSync, failRename;
    } faults[] = {{"the new file's sync fails", true, false}, {"the rename fails", false, true}};
    for (const auto& fault : faults)
    {
        const auto before = filesAround();
        DiskCalls log;
        log.failTemporarySync = fault.failSync;
        log.failRename = fault.failRename;
        juce::String why;
        {
            InjectedCalls injected(log);
            why = write();
        }
        EXPECT_TRUE(why.endsWith(" is not writable (Input/output error)")) << fault.what << ": " << why;
        EXPECT_EQ(disksituations::differences(before, filesAround()), "") << fault.what;
    }
}

TEST_P(FileWrites, ATemporaryNameALeftoverTakesIsPassedOver)
{
    DiskCalls log;
    log.namesToTake = 1;
    {
        InjectedCalls injected(log);
        EXPECT_EQ(write(), "");
    }
    ASSERT_EQ(log.created.size(), 2u);
    EXPECT_TRUE(fs::exists(target()));
    std::ifstream leftover(log.created.front());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(leftover), {}), "left over\n")
        << "not ours to touch";
}

TEST_P(FileWrites, ATemporaryNameTakenEveryTimeIsToldAsSuchAndNothingElseChanges)
{
    auto expected = filesAround();
    DiskCalls log;
    log.namesToTake = 1000;
    juce::String why;
    {
        InjectedCalls injected(log);
        why = write();
    }
    ASSERT_FALSE(log.created.empty());
    EXPECT_EQ(why.toStdString(), "\"" + log.created.back() + "\" is there already");
    for (const auto& leftover : log.created)
        expected[leftover] = std::to_string(disksituations::checksum("left over\n"));
    EXPECT_EQ(disksituations::differences(expected, filesAround()), "");
}

TEST_P(FileWrites, ShortAndInterruptedCallsGoOnToTheLastByte)
{
    auto expected = expectedBytes();
    DiskCalls log;
    log.mostBytesPerWrite = 7;
    log.interruptEveryOtherCall = true;
    {
        InjectedCalls injected(log);
        ASSERT_EQ(write(), "");
    }
    EXPECT_GT(log.interrupted, 4) << "the calls were interrupted";
    const auto written = bytesOf(target());
    if (writer() == Writer::settings)
        EXPECT_TRUE(written.find("Bass Thump") != std::string::npos &&
                    written.find("</PROPERTIES>") != std::string::npos)
            << written;
    else
        EXPECT_EQ(written, expected);
}

std::string writerName(const testing::TestParamInfo<WriterCase>& info)
{
    switch (info.param.writer)
    {
    case Writer::presetSave:
        return "PresetSave";
    case Writer::settings:
        return "SettingsFile";
    case Writer::trashCopy:
        break;
    }
    return "TrashCopyAcrossDisks";
}

INSTANTIATE_TEST_SUITE_P(RealFolders, FileWrites,
                         testing::Values(WriterCase{"a preset saved over an older one", Writer::presetSave},
                                         WriterCase{"the settings file", Writer::settings},
                                         WriterCase{"a preset copied into a trash on another disk",
                                                    Writer::trashCopy}),
                         writerName);
} // namespace
