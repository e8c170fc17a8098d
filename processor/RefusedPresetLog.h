#pragma once

#include <juce_core/juce_core.h>

namespace marqen
{

// Logs "Preset file refused: " with the file's path and why, once for each version of a file (its path,
// size and modification time): every step to the next preset and every browser listing reads the folder
// again, and one bad file must not fill the log.
void logRefusedPresetOnce(const juce::File& file, const juce::String& refusal);

} // namespace marqen
