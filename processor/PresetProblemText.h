#pragma once

#include "processor/PresetStore.h"

namespace marqen
{

// Why an operation on a user preset did not happen, as the end of a sentence ("its file cannot be read",
// "no space is left on the disk of the presets folder"), for the log and the user alike. Empty when nothing
// failed.
juce::String describe(const PresetFileOutcome& outcome);

} // namespace marqen
