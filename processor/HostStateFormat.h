#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace marqen::hoststate
{

constexpr int maxBytes = 1 << 20;
constexpr int maxNesting = 16;
// PARAM entries of IDs this build does not know, carried from a restored state into the next save.
constexpr int maxCarriedEntries = 64;

// Why a host's blob was not taken; none when it was.
enum class Refusal
{
    none,
    tooShort,
    tooLarge,
    notBinaryXml,
    lengthMismatch,
    trailingBytes,
    documentType,
    tooDeep,
    malformed,
    foreignRoot
};

// The reason as a log line names it, e.g. "elements nested deeper than 16".
juce::String describe(Refusal refusal);

struct Reading
{
    juce::ValueTree tree; // valid only when the blob was taken
    Refusal refusal = Refusal::none;
};

// Reads the framework's binary XML wrapper as a host hands it back. The blob is outside input: it is refused
// when it is larger than maxBytes, its sizes disagree, its text declares a document type, nests elements
// deeper than maxNesting, is not well-formed XML, or its root tag is not rootType (ignoring case).
Reading readBlob(const void* data, int sizeInBytes, const juce::String& rootType);

// True when readBlob takes the blob.
bool readsBack(const juce::MemoryBlock& blob, const juce::String& rootType);

// Removes every child that is not a PARAM entry, every later entry of an ID that is in knownIds, and every
// entry of another ID after the first maxCarriedEntries.
void keepFirstParameterEntries(juce::ValueTree& tree, const juce::StringArray& knownIds);

} // namespace marqen::hoststate
