/*
 * Copies whole saved states between the host's streams and memory, looping because each host call
 * may move fewer bytes than asked.
 */
#include "wrappers/clap/ClapStateStreams.h"

namespace solkclap
{
namespace
{
constexpr std::uint64_t kReadChunkBytes = 64 * 1024;
}

bool writeWholeStream(const clapabi::OutputStream& stream, const void* data, std::size_t size)
{
    if (stream.write == nullptr)
        return false;
    auto* bytes = static_cast<const char*>(data);
    std::uint64_t done = 0;
    while (done < size)
    {
        const std::uint64_t remaining = size - done;
        const std::int64_t written = stream.write(&stream, bytes + done, remaining);
        // A zero or negative count fails the write, so a stream that stops taking bytes cannot
        // loop forever.
        if (written <= 0 || static_cast<std::uint64_t>(written) > remaining)
            return false;
        done += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool readWholeStream(const clapabi::InputStream& stream, juce::MemoryBlock& out, std::uint64_t maxBytes)
{
    if (stream.read == nullptr)
        return false;
    std::uint64_t total = 0;
    for (;;)
    {
        // One byte beyond the limit tells a stream that ends exactly at it from a longer one.
        const std::uint64_t room = maxBytes + 1 - total;
        // Near the limit the ask shrinks; at total equal to maxBytes it is one byte, which only an
        // over-long stream fills.
        const std::uint64_t ask = std::min(kReadChunkBytes, room);
        // The block grows before each read so the host writes into owned memory; it is trimmed to
        // total afterwards.
        out.setSize(static_cast<size_t>(total + ask));
        const std::int64_t got = stream.read(&stream, static_cast<char*>(out.getData()) + total, ask);
        if (got < 0 || static_cast<std::uint64_t>(got) > ask)
            return false;
        // A read of zero bytes is the stream's end.
        if (got == 0)
            break;
        total += static_cast<std::uint64_t>(got);
        if (total > maxBytes)
            return false;
    }
    out.setSize(static_cast<size_t>(total));
    return true;
}

} // namespace solkclap
