#pragma once

#include <juce_core/juce_core.h>

namespace marqen
{

// The user presets folder "Presets" beside the settings file; it may not exist yet.
juce::File presetsFolder();

// The name as typed made a legal preset name: trimmed, without control characters, without the characters
// a file name cannot hold, without leading "~" or dots or trailing dots; empty when nothing usable is left or
// the name is a reserved device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9).
juce::String legalPresetName(const juce::String& typed);

// The one way from a preset name to its file: the ".solk" file of that name directly in the presets
// folder, or an empty File when the name could point anywhere else (a separator, a leading "~", only dots,
// a control character). Names come from users, settings lists and saved sessions alike.
juce::File userPresetFile(const juce::String& name);

// True for a ".solk" file directly inside the presets folder (paths compared as the platform does).
bool isUserPresetFile(const juce::File& file);

} // namespace marqen
