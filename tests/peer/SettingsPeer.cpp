// A process that uses the settings file as a plug-in module does: the framework runs, the settings object is
// opened on first use and deleted at the framework's shutdown. The tests of several processes start it with
// steps, one after the other, separated by "+":
//   set KEY VALUE      setValue; KEY and VALUE are the hex digits of their bytes
//   favourite NAME     marks the user preset NAME (hex) a favourite, as the browser's star does, and prints
//                      "told: " and why when it was not saved
//   many COUNT         sets COUNT keys "many0", "many1", ... in one change
//   large BYTES        sets the key "large" to a value of BYTES letters
//   dump               prints every key and value, the hex digits of each on one line
//   open               opens the settings object
//   starve FREE        takes every file descriptor the process may open but FREE, as a host that ran out
//   feed               gives them back
//   hold MS            keeps the settings' lock for MS milliseconds, as another module stopped mid-write; it
//                      prints "locked" once it has it
// and prints "done" once the framework has shut down, so that a crash shows as its absence.
#include "processor/PresetStoreLists.h"
#include "services/Settings.h"
#include "services/SettingsLock.h"
#include "services/Utf8Bytes.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <iostream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
juce::String fromHex(const juce::String& hex)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString(hex);
    return juce::String::fromUTF8(static_cast<const char*>(bytes.getData()),
                                  static_cast<int>(bytes.getSize()));
}

juce::String hexOf(const juce::String& text)
{
    const auto bytes = orbel::utf8BytesOf(text);
    return juce::String::toHexString(bytes.data(), static_cast<int>(bytes.size()), 0);
}

// The descriptors that starve takes, and the limit it lowered.
std::vector<int> descriptorsTaken;
rlimit limitBefore{};

// Lowers the limit of open files, so that taking what is left is quick, and takes all but free.
void starve(int free)
{
    ::getrlimit(RLIMIT_NOFILE, &limitBefore);
    auto lower = limitBefore;
    lower.rlim_cur = std::min<rlim_t>(limitBefore.rlim_cur, 256);
    ::setrlimit(RLIMIT_NOFILE, &lower);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        descriptorsTaken.push_back(fd);
    for (int i = 0; i < free && !descriptorsTaken.empty(); ++i)
    {
        ::close(descriptorsTaken.back());
        descriptorsTaken.pop_back();
    }
}

void feed()
{
    for (const int fd : descriptorsTaken)
        ::close(fd);
    descriptorsTaken.clear();
    ::setrlimit(RLIMIT_NOFILE, &limitBefore);
}

void holdTheLock(int milliseconds)
{
    const auto settings = orbel::settings::settingsFile();
    const orbel::settings::FileLock lock(settings.getSiblingFile("settings.lock"));
    if (!lock.isLocked())
        return;
    std::cout << "locked" << std::endl;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool run(const juce::StringArray& step)
{
    const auto& command = step[0];
    if (command == "set" && step.size() == 3)
        orbel::settings::get()->setValue(fromHex(step[1]), fromHex(step[2]));
    else if (command == "favourite" && step.size() == 2)
    {
        if (const auto written = marqen::setFavourite(marqen::presetKey(true, fromHex(step[1])), true);
            !written)
            std::cout << "told: " << orbel::describe(written, "the settings folder") << std::endl;
    }
    else if (command == "many" && step.size() == 2)
        orbel::settings::update(
            [count = step[1].getIntValue()](juce::PropertiesFile& file)
            {
                for (int i = 0; i < count; ++i)
                    file.setValue("many" + juce::String(i), i);
            });
    else if (command == "large" && step.size() == 2)
        orbel::settings::get()->setValue("large", juce::String::repeatedString("a", step[1].getIntValue()));
    else if (command == "dump" && step.size() == 1)
    {
        const auto& values = orbel::settings::get()->getAllProperties();
        for (int i = 0; i < values.size(); ++i)
            std::cout << hexOf(values.getAllKeys()[i]) << " " << hexOf(values.getAllValues()[i]) << "\n";
    }
    else if (command == "open" && step.size() == 1)
        orbel::settings::get();
    else if (command == "starve" && step.size() == 2)
        starve(step[1].getIntValue());
    else if (command == "feed" && step.size() == 1)
        feed();
    else if (command == "hold" && step.size() == 2)
        holdTheLock(step[1].getIntValue());
    else
        return false;
    return true;
}

std::vector<juce::StringArray> stepsOf(const juce::StringArray& arguments)
{
    std::vector<juce::StringArray> steps(1);
    for (const auto& argument : arguments)
        if (argument == "+")
            steps.emplace_back();
        else
            steps.back().add(argument);
    return steps;
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(argv[i]);
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        for (const auto& step : stepsOf(arguments))
            if (step.isEmpty() || !run(step))
            {
                std::cerr << "unknown step\n";
                return 2;
            }
    }
    std::cout << "done" << std::endl;
    return 0;
}
