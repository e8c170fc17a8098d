#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Points HOME at a fresh empty folder for the lifetime of the object, so that the settings file, the
// presets and the logs of a test start empty and stay out of the real home folder.
class TemporaryHome
{
  public:
    TemporaryHome()
        : previous(std::getenv("HOME") != nullptr ? std::getenv("HOME") : ""),
          folder(juce::File(previous.isNotEmpty() ? previous : "/tmp").getNonexistentChildFile("home", ""))
    {
        folder.createDirectory();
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
    juce::String previous, previousDataHome;
    juce::File folder;
};
