#pragma once

#include "services/DiskWrite.h"

#include <juce_core/juce_core.h>

namespace marqen
{

struct PresetMeta
{
    juce::String category{"User"};
    juce::StringArray tags; // lower case
    juce::String description;
};

// One preset as read from or written to a ".solk" file; values is a preset value set (ID to plain value).
struct PresetData
{
    juce::String name;
    PresetMeta meta;
    juce::NamedValueSet values;
    bool valid = false;   // set by readPresetFile
    juce::String refusal; // why readPresetFile refused the file; empty when valid
};

// Tag text to lower-case tags: split at "," and ";" (double quotes group), leading "#" removed, empty and
// repeated tags dropped.
juce::StringArray parseTags(const juce::String& text);

bool isPresetMetaAttribute(const juce::String& attributeName);

// Preset files come from anywhere: a file larger than this is not read.
constexpr juce::int64 maxPresetFileBytes = 256 * 1024;

// The document a preset file holds, with the framework's default text format.
juce::String presetFileText(const PresetData& preset);

// Writes through a temporary file renamed over the target, so a failed write leaves any earlier file whole;
// converts to true when the file was written, and otherwise says why.
orbel::DiskWrite writePresetFile(const juce::File& file, const PresetData& preset);

// valid is false for a missing file, a folder, a file too large, a document with a DOCTYPE, an entity other
// than the predefined five or nesting deeper than 16, XML that is not well-formed, or another root element.
PresetData readPresetFile(const juce::File& file);

} // namespace marqen
