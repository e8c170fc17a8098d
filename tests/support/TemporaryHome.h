#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

// Points HOME at a fresh empty folder for the lifetime of the object, so that the settings file, the
// presets and the logs of a test start empty and stay out of the real home folder.
//
// The folder lies in /tmp and every user may enter it, as any home folder: a test run as root that acts as
// the user "nobody" for a moment must still reach its files, which it could not inside root's own home.
class TemporaryHome
{
  public:
    TemporaryHome()
        : previous(std::getenv("HOME") != nullptr ? std::getenv("HOME") : ""), folder(makeFolder())
    {
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        if (const char* dataHome = std::getenv("XDG_DATA_HOME"))
            previousDataHome = dataHome;
        unsetenv("XDG_DATA_HOME"); // the trash then lies in the temporary home too
    }

    ~TemporaryHome()
    {
        setenv("HOME", previous.toRawUTF8(), 1);
        if (previousDataHome.isNotEmpty())
            setenv("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const juce::File& path() const { return folder; }

  private:
    static juce::File makeFolder()
    {
        char name[] = "/tmp/solk-home-XXXXXX";
        if (::mkdtemp(name) == nullptr || ::chmod(name, 0755) != 0)
            throw std::runtime_error("no temporary home folder in /tmp");
        return juce::File(name);
    }

    juce::String previous, previousDataHome;
    juce::File folder;
};
