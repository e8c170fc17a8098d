#pragma once

#include "services/DiskWrite.h"

#include <juce_core/juce_core.h>

namespace orbel::settings
{

// The settings file in the framework's XML form of a properties file: <PROPERTIES> with one
// <VALUE name=".." val=".."/> per key, or a <VALUE> holding the element that a value made of XML is. A key or
// value that an attribute cannot carry is written with escapes, and its <VALUE> names the attributes that
// hold them (SettingsEscapes.h): escaped="val", escaped="name" or escaped="name val".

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
    // When read: keys left out because their escapes spell bytes that are not UTF-8 (older builds wrote such
    // keys), shown with U+FFFD.
    juce::StringArray keysNotUtf8;
    // When unreadable: why, in words fit for the log.
    juce::String refusal;
    // When unreadable: the file holds bytes that a user could still want back.
    bool worthKeeping = false;
    // When unreadable because the file itself could not be opened or read (no permission, another owner's
    // file, a disk error): why. Its bytes are unknown, so nothing may replace or move it.
    DiskWrite notRead;
};

SettingsOnDisk readSettingsFile(const juce::File& file);

// A settings file's bytes for a set of values, checked by reading them back before anything is written.
struct SettingsFileBytes
{
    juce::MemoryBlock bytes;
    // Why these values make no file: more values or bytes than the reader takes, or a file that would not
    // read back to them. The bytes are empty then.
    juce::String refusal;
};

// The bytes are the framework's properties file's, byte for byte, for every value it writes so that it reads
// back unchanged; the others are written so that they do.
SettingsFileBytes settingsFileBytes(const juce::StringPairArray& values);

// Puts the bytes in place of the file in one rename; when that failed the file is as it was, and the result
// says why. Only a file is replaced: a folder, FIFO, socket or device in its place stays, and is the reason.
DiskWrite replaceSettingsFile(const juce::File& file, const juce::MemoryBlock& bytes);

// Deletes what a write cut short left beside the file: temporary files named as replaceSettingsFile names
// them (settings_temp, hex digits, .xml) and last changed more than a minute ago, long after any write that
// is still running would have renamed its own. Other files stay.
void removeStaleTemporaryFiles(const juce::File& file);

// Keys and values alike, in the same order.
bool sameSettings(const juce::StringPairArray& a, const juce::StringPairArray& b);

} // namespace orbel::settings
