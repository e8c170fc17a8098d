// The settings file from three threads: the message thread marks favourites and reads, the update job's
// thread changes a setting of its own, and the other plug-in module changes the same lists from a thread of
// its own and now and then keeps the writers' lock for a while. Run under ThreadSanitizer, which must stay
// silent.
#include "ThreadRuns.h"

#include "processor/PresetStoreLists.h"
#include "services/Settings.h"
#include "services/SettingsFile.h"
#include "services/SettingsFormat.h"
#include "services/SettingsLock.h"
#include "support/TemporaryHome.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
void runUpdateJob(const std::atomic<bool>& running, std::atomic<int>& lastWritten)
{
    for (int round = 1; running.load(); ++round)
    {
        orbel::settings::get()->setValue("lastUpdateCheck", round);
        lastWritten = round;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

void runOtherModule(orbel::settings::SharedSettingsFile& other, const std::atomic<bool>& running)
{
    for (int round = 0; running.load(); ++round)
    {
        if (round % 10 == 0)
        {
            const orbel::settings::FileLock keptForAWhile(other.lockFile());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const auto entry = "U:other" + juce::String(round % 5);
        other.update([entry, add = round % 2 == 0](juce::PropertiesFile& file)
                     { file.setValue("favourites", add ? entry : juce::String()); });
        other.setValue("showHiddenPresets", round % 2 == 0);
        other.refresh();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void runMessageThread(double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    for (int round = 0; juce::Time::getMillisecondCounterHiRes() < end; ++round)
    {
        marqen::setFavourite("U:mine" + juce::String(round % 7), round % 3 != 0);
        juce::ignoreUnused(marqen::readFavourites(), orbel::settings::get()->getValue("lastUpdateCheck"));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2); // the retry timer's turns
    }
}
} // namespace

bool runSettingsThreads(double seconds)
{
    const TemporaryHome home;
    orbel::settings::get()->setValue("tooltips", false);
    auto other = std::make_unique<orbel::settings::SharedSettingsFile>(orbel::settings::settingsFile(),
                                                                       orbel::settings::options());

    std::atomic<bool> running{true};
    std::atomic<int> lastWritten{0};
    std::thread updateJob([&] { runUpdateJob(running, lastWritten); });
    std::thread otherModule([&] { runOtherModule(*other, running); });
    runMessageThread(seconds);
    running = false;
    updateJob.join();
    otherModule.join();
    other.reset();

    // What still waits is written from the retry timer, now that nobody keeps the lock.
    const auto onDiskNow = [] { return orbel::settings::readSettingsFile(orbel::settings::settingsFile()); };
    for (int turn = 0;
         turn < 500 && onDiskNow().values["lastUpdateCheck"] != juce::String(lastWritten.load()); ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    const auto onDisk = onDiskNow();
    const bool read = onDisk.state == orbel::settings::SettingsOnDisk::State::read;
    const auto lastOnDisk = onDisk.values["lastUpdateCheck"];
    std::printf("settings threads: file %s, last update check %s of %d, tooltips %s\n",
                read ? "read" : "unreadable", lastOnDisk.toRawUTF8(), lastWritten.load(),
                onDisk.values["tooltips"].toRawUTF8());
    return read && lastOnDisk == juce::String(lastWritten.load()) && onDisk.values["tooltips"] == "0";
}
