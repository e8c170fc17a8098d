#include "processor/RefusedPresetLog.h"

#include "services/Log.h"

#include <mutex>
#include <set>

namespace marqen
{
namespace
{
// Forgotten all at once past this many, so a folder that keeps changing cannot grow the set without end.
constexpr size_t maxRemembered = 1024;

juce::String versionOf(const juce::File& file)
{
    return file.getFullPathName() + "|" + juce::String(file.getSize()) + "|" +
           juce::String(file.getLastModificationTime().toMilliseconds());
}
} // namespace

void logRefusedPresetOnce(const juce::File& file, const juce::String& refusal)
{
    static std::mutex mutex;
    static std::set<juce::String> logged;
    {
        const std::lock_guard<std::mutex> guard(mutex);
        if (logged.size() >= maxRemembered)
            logged.clear();
        if (!logged.insert(versionOf(file)).second)
            return;
    }
    orbel::appendLogLine("Preset file refused: " + file.getFullPathName() + " (" + refusal + ")");
}

} // namespace marqen
