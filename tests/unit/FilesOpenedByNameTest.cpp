// A FIFO or a device where the program opens a file by name: the settings file and its lock, the log and
// its lock, a preset file, the desktop's list of user folders that the framework reads to find the
// configuration folder, and any file read through the framework's input stream. None is opened: each opener
// comes back at once and treats it as no file. A watchdog lets go of an opener that waits on a FIFO, so that
// the old behaviour fails here rather than hanging the run. A device that reads as empty and takes every
// write (as /dev/null does) hides whether it was opened, so the test watches its own such device for opens.
#include "processor/PresetFile.h"
#include "services/Log.h"
#include "services/LogFileLock.h"
#include "services/Settings.h"
#include "services/SettingsFormat.h"
#include "services/SettingsLock.h"

#include "support/FifoWatchdog.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
std::filesystem::path pathOf(const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

juce::File solkFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
        .getChildFile(".config/Orbel DSP/SOLK");
}

struct Opener
{
    const char* what;
    juce::File file;
    std::function<juce::String()> open; // what the opener found, in words
};

juce::String settingsRead(const juce::File& file)
{
    const auto onDisk = orbel::settings::readSettingsFile(file);
    return onDisk.state == orbel::settings::SettingsOnDisk::State::unreadable ? onDisk.refusal : "read";
}

juce::String settingsLock(const juce::File& file)
{
    return orbel::settings::FileLock(file, 100).isLocked() ? "locked" : "not locked";
}

juce::String logLock(const juce::File& file)
{
    orbel::LogFileLock lock(file);
    return lock.lock(100) ? "locked" : "not locked";
}

juce::String logLine()
{
    orbel::appendLogLine("A line");
    return "appended";
}

juce::String presetRead(const juce::File& file)
{
    const auto preset = marqen::readPresetFile(file);
    return preset.valid ? "read" : preset.refusal;
}

juce::String frameworkStream(const juce::File& file)
{
    juce::FileInputStream in(file);
    return in.openedOk() ? "opened" : "not opened";
}

juce::String configurationFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getFileName();
}

std::vector<Opener> openers()
{
    const auto solk = solkFolder();
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    return {
        {"the settings file", solk.getChildFile("settings.xml"),
         [solk] { return settingsRead(solk.getChildFile("settings.xml")); }},
        {"the settings lock", solk.getChildFile("settings.lock"),
         [solk] { return settingsLock(solk.getChildFile("settings.lock")); }},
        {"the log", solk.getChildFile("logs/solk.log"), logLine},
        {"the log lock", solk.getChildFile("logs/.solk.log.lock"),
         [solk] { return logLock(solk.getChildFile("logs/.solk.log.lock")); }},
        {"a preset file", solk.getChildFile("Presets/x.solk"),
         [solk] { return presetRead(solk.getChildFile("Presets/x.solk")); }},
        {"the user folders list", home.getChildFile(".config/user-dirs.dirs"), configurationFolder},
        {"a framework stream", home.getChildFile("any.txt"),
         [home] { return frameworkStream(home.getChildFile("any.txt")); }},
    };
}

// A device node of the test's own for /dev/null's device, and an inotify watch that sees every open of it.
class WatchedDevice
{
  public:
    explicit WatchedDevice(const juce::File& where) : path(pathOf(where))
    {
        if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        {
            problem = std::string("mknod: ") + std::strerror(errno);
            return;
        }
        watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, path.c_str(), IN_OPEN) < 0)
            problem = std::string("inotify: ") + std::strerror(errno);
    }
    ~WatchedDevice()
    {
        if (watch >= 0)
            ::close(watch);
        ::unlink(path.c_str());
    }
    WatchedDevice(const WatchedDevice&) = delete;
    WatchedDevice& operator=(const WatchedDevice&) = delete;

    // Empty once the device is made and watched; otherwise why not.
    const std::string& error() const { return problem; }
    const std::filesystem::path& device() const { return path; }

    // How often the device was opened since the last look.
    int opens()
    {
        int count = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t size; (size = ::read(watch, events, sizeof(events))) > 0;)
            for (ssize_t at = 0; at < size;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                count += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return count;
    }

  private:
    std::filesystem::path path;
    int watch = -1;
    std::string problem;
};

// What each opener finds when its file is a FIFO or a device, in the order of openers().
const juce::StringArray expected{"not a file", "not locked", "appended",  "not locked",
                                 "not a file", ".config",    "not opened"};
} // namespace

TEST(FilesOpenedByName, AFifoInTheirPlaceIsNeverOpened)
{
    const TemporaryHome home;
    const auto all = openers();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto& opener = all[i];
        const FifoWatchdog fifo({pathOf(opener.file)}, std::chrono::seconds(10));
        ASSERT_TRUE(fifo.made()) << opener.what;
        EXPECT_EQ(opener.open(), expected[(int)i]) << opener.what;
        EXPECT_FALSE(fifo.hadToRelease()) << opener.what << " waited 10 s on the FIFO";
        EXPECT_TRUE(FifoWatchdog::isFifo(pathOf(opener.file))) << opener.what;
    }
}

TEST(FilesOpenedByName, ADeviceInTheirPlaceIsNeverOpened)
{
    const TemporaryHome home;
    WatchedDevice null(home.path().getChildFile("null"));
    if (null.error().find("mknod") == 0)
        GTEST_SKIP() << "this user may not make a device node (" << null.error() << ")";
    ASSERT_EQ(null.error(), "");
    // The watch sees an open here: the device may be opened where it lies.
    const int byTheTest = ::open(null.device().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(byTheTest, 0) << std::strerror(errno);
    ::close(byTheTest);
    ASSERT_EQ(null.opens(), 1) << "the watch did not see the test's own open";

    const auto all = openers();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto& opener = all[i];
        opener.file.getParentDirectory().createDirectory();
        opener.file.deleteFile(); // what an opener of an earlier row left
        ASSERT_TRUE(juce::File(null.device().string()).createSymbolicLink(opener.file, true)) << opener.what;
        EXPECT_EQ(opener.open(), expected[(int)i]) << opener.what;
        EXPECT_EQ(null.opens(), 0) << opener.what << " opened the device";
        EXPECT_TRUE(opener.file.isSymbolicLink()) << opener.what;
        ASSERT_TRUE(opener.file.deleteFile()) << opener.what;
    }
}
