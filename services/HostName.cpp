/*
 * Keeps the name the host gave under a mutex, so any thread may set or read it.
 */
#include "services/HostName.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

namespace orbel
{
namespace
{
std::mutex nameMutex;
juce::String givenName;
} // namespace

void setNameGivenByHost(const juce::String& nameAndVersion)
{
    const std::lock_guard<std::mutex> lock(nameMutex);
    givenName = nameAndVersion;
}

juce::String hostName()
{
    {
        const std::lock_guard<std::mutex> lock(nameMutex);
        if (givenName.isNotEmpty())
            return givenName;
    }
    // Reached outside the lock: an empty given name falls back to the framework's guess.
    return juce::PluginHostType().getHostDescription();
}

} // namespace orbel
