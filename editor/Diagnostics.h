#pragma once

#include <juce_core/juce_core.h>

class SolkProcessor;

// The system information for support requests: product and build, host, OS, CPU, audio, layout, the setup of
// the session-wide choices, and where the settings and the log live. Lines joined by "\n".
juce::String diagnosticsText(SolkProcessor& processor);
