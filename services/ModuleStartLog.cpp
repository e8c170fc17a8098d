/*
 * Builds the start line from the plug-in format, host and system, and writes it to the log once
 * per loaded module.
 */
#include "services/ModuleStartLog.h"

#include "services/HostName.h"
#include "services/Log.h"
#include "services/SystemInfo.h"

#include <atomic>

namespace orbel
{

juce::String moduleStartLine(const juce::AudioProcessor& processor)
{
    return "SOLK 1.0.1 started (" + wrapperTypeName(processor) + ", host " + hostName() + ", " +
           juce::SystemStats::getOperatingSystemName() + " 64-bit)";
}

void logModuleStart(const juce::AudioProcessor& processor)
{
    static std::atomic<bool> logged{false};
    // exchange lets only the first caller on any thread see false, so processors starting at once
    // still log one line.
    if (!logged.exchange(true))
        appendLogLine(moduleStartLine(processor));
}

} // namespace orbel
