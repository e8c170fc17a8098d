/*
 * Formats a refused host state as one log line and writes it on the message thread.
 */
#include "processor/HostStateLog.h"

#include "services/Log.h"

#include <juce_events/juce_events.h>

namespace marqen
{

void logRefusedHostState(hoststate::Refusal refusal, int sizeInBytes)
{
    const auto line =
        "Refused a host state of " + juce::String(sizeInBytes) + " bytes: " + hoststate::describe(refusal);
    // This call never creates a message manager. With none there, nothing could run a posted call,
    // so the line is dropped.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;
    if (messageManager->isThisTheMessageThread())
        orbel::appendLogLine(line);
    else
        juce::MessageManager::callAsync([line] { orbel::appendLogLine(line); });
}

} // namespace marqen
