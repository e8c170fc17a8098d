// A FIFO or a device where the program opens a file by name: the settings file and its lock, the log and
// its lock, a preset file, the desktop's list of user folders that the framework reads to find the
// configuration folder, and any file read through the framework's input stream. None is opened: each opener
// comes back at once and treats it as no file. A watchdog lets go of an opener that waits on a FIFO, so that
// the old behaviour fails here rather than hanging the run.
#include "processor/PresetFile.h"
#include "services/Log.h"
#include "services/LogFileLock.h"
#include "services/Settings.h"
#include "services/SettingsFormat.h"
#include "services/SettingsLock.h"

#include "support/FifoWatchdog.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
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
    const auto all = openers();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto& opener = all[i];
        opener.file.getParentDirectory().createDirectory();
        opener.file.deleteFile(); // what an opener of an earlier row left
        ASSERT_TRUE(juce::File("/dev/null").createSymbolicLink(opener.file, true)) << opener.what;
        EXPECT_EQ(opener.open(), expected[(int)i]) << opener.what;
        EXPECT_TRUE(opener.file.isSymbolicLink()) << opener.what;
        ASSERT_TRUE(opener.file.deleteFile()) << opener.what;
    }
}
