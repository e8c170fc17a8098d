#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orbel
{

// "SOLK 1.0.1 started (FORMAT, host HOST, SYSTEM 64-bit)": the first line a support case looks for.
juce::String moduleStartLine(const juce::AudioProcessor& processor);

// Logs moduleStartLine once per loaded module, for its first processor.
void logModuleStart(const juce::AudioProcessor& processor);

} // namespace orbel
