#pragma once

#include <juce_core/juce_core.h>

namespace marqen
{

// The user presets folder "Presets" beside the settings file; it may not exist yet.
juce::File presetsFolder();

// The name as typed made a legal preset name: trimmed, without control characters, without the characters
// a file name cannot hold, without leading "~" or dots or trailing dots, and cut between whole characters
// so that its file name with ".solk" fits 255 bytes of UTF-8; empty when nothing usable is left or the name
// is a reserved device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9).
juce::String legalPresetName(const juce::String& typed);

// The one way from a preset name to its file: the ".solk" file of that name directly in the presets
// folder, or an empty File when the name could point anywhere else (a separator, a leading "~", only dots,
// a control character) or at a hidden file (a leading dot), which the list of user presets leaves out.
// Names come from users, settings lists and saved sessions alike.
juce::File userPresetFile(const juce::String& name);

// Why a name has no file there, in words fit for the log ("its name holds a control character"); empty when
// it has one.
juce::String presetNameRefusal(const juce::String& name);

// True for a ".solk" file directly inside the presets folder (paths compared as the platform does).
bool isUserPresetFile(const juce::File& file);

// The file that saving a preset to the chosen file writes: ".solk" is appended when the name lacks it (so
// "Mix v1.2" keeps its ".2"), and a file chosen in the presets folder takes the file of the name's legal
// form there, as a preset saved under that name would. An empty File when that name has no legal form.
juce::File presetFileTarget(const juce::File& chosen);

} // namespace marqen
