#pragma once

#include <juce_core/juce_core.h>

namespace orbel::settings
{

// The settings file in the framework's XML form of a properties file: <PROPERTIES> with one
// <VALUE name=".." val=".."/> per key, or a <VALUE> holding the element that a value made of XML is.

// Far above what the keys of this program fill (a few kilobytes even with thousands of favourites); a
// larger file is not read.
constexpr size_t maxSettingsFileBytes = 1 << 20;
// <PROPERTIES> and <VALUE> take two levels; values that other builds store as XML keep the rest, the same
// depth that host states and preset files are allowed.
constexpr int maxSettingsDepth = 16;

// The program's keys are a dozen; every other key costs a search through all the others on each change.
constexpr int maxSettingsValues = 1000;

struct SettingsOnDisk
{
    enum class State
    {
        missing,
        read,
        unreadable
    };

    State state = State::missing;
    juce::StringPairArray values{false};
    // When unreadable: why, in words fit for the log.
    juce::String refusal;
    // When unreadable: the file holds bytes that a user could still want back.
    bool worthKeeping = false;
};

SettingsOnDisk readSettingsFile(const juce::File& file);

// Writes the values in the framework's form, byte for byte as the framework's properties file saves them;
// false when the file could not be written.
bool writeSettingsFile(const juce::File& file, const juce::StringPairArray& values);

} // namespace orbel::settings
