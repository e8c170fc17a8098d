#pragma once

#include <juce_core/juce_core.h>

namespace orbel
{

// Keeps the name and version a host gave the module's wrapper (a CLAP host names itself; the framework's
// guess from the process knows no CLAP host). Call before the processor starts.
void setNameGivenByHost(const juce::String& nameAndVersion);

// The host's name for the log and the system information: the one the host gave, else the framework's guess.
juce::String hostName();

} // namespace orbel
