#pragma once

#include "wrappers/clap/ClapAbi.h"

#include <juce_core/juce_core.h>

namespace solkclap
{

// A saved state larger than this is refused: the processor's own state is a few kilobytes.
inline constexpr std::uint64_t kMaxStateBytes = 8u * 1024u * 1024u;

// Writes all of data to the host's stream; false when the stream fails or stops taking bytes.
bool writeWholeStream(const clapabi::OutputStream& stream, const void* data, std::size_t size);

// Reads the host's stream to its end into out, at most maxBytes; false on a read error, on a stream longer
// than maxBytes or on a read that claims more bytes than were asked for.
bool readWholeStream(const clapabi::InputStream& stream, juce::MemoryBlock& out,
                     std::uint64_t maxBytes = kMaxStateBytes);

} // namespace solkclap
