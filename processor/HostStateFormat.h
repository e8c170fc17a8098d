#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace marqen::hoststate
{

// Reads the framework's binary XML wrapper as a host hands it back. The blob is outside input: it is refused
// (an invalid tree) when its sizes disagree, it is larger than maxBytes, its text declares a document type,
// has unclosed tags or elements nested deeper than maxNesting, is no XML, or its root tag is not rootType
// (ignoring case).
constexpr int maxBytes = 1 << 20;
constexpr int maxNesting = 16;
juce::ValueTree readBlob(const void* data, int sizeInBytes, const juce::String& rootType);

// Removes every child that is not a PARAM entry and every later entry of an ID that is in knownIds.
void keepFirstParameterEntries(juce::ValueTree& tree, const juce::StringArray& knownIds);

} // namespace marqen::hoststate
