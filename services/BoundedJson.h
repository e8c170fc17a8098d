#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace orbel
{

// How deeply the project's JSON documents (update descriptions, the panel layout) may nest.
constexpr int maximumJsonDepth = 32;

// The longest JSON text read, in bytes.
constexpr std::size_t maximumJsonBytes = 64 * 1024;

// Reads one JSON text (RFC 8259, UTF-8) into the var the framework's own parser builds from it: objects keep
// their members in text order (a repeated name keeps its first place and takes the last value), integers
// are int when their magnitude is below 2^31 and int64 otherwise, other numbers are doubles read as the
// framework reads them. The reader never recurses: arrays and objects are built on an explicit stack.
//
// A void var when the text is refused: longer than maxBytes, nested deeper than maxDepth arrays and objects,
// anything RFC 8259 refuses (comments, single quotes, trailing commas or text, leading zeros, control
// characters in strings, ill-formed UTF-8, lone surrogate escapes), and what a var cannot hold without
// changing it: an integer outside the 64-bit range, a number outside the double range (and any number the
// framework reads as infinite: a power of ten past that range, "0e400" too), an empty member name, a
// string with a zero character. A number too small for a double reads as zero, as the framework reads it.
// The text "null" gives a void var too.
juce::var parseBoundedJson(const char* utf8, std::size_t size, int maxDepth = maximumJsonDepth,
                           std::size_t maxBytes = maximumJsonBytes);
juce::var parseBoundedJson(const juce::String& text, int maxDepth = maximumJsonDepth,
                           std::size_t maxBytes = maximumJsonBytes);

} // namespace orbel
