#pragma once

#include <juce_core/juce_core.h>

namespace orbel::online
{

// The newest release as an accepted update description names it.
struct UpdateInfo
{
    juce::String latest;
    juce::String released;
    juce::String downloadUrl;
    juce::StringArray notes;
    bool critical = false;

    // True when downloadUrl is a secure web address with something after "https://".
    bool hasDownload() const;
};

// The record an update description holds: "latest", "released", "critical", this platform's member of
// "download" ("linux" on Linux, "win" elsewhere) and the "notes" array; missing members give empty values.
UpdateInfo updateInfoFrom(const juce::var& document);

} // namespace orbel::online
