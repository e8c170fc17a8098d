/*
 * Indexes and slices film strips held in memory without copying them. readFilmStrip checks the
 * header and the offset table against the buffer size. It returns a StripVariant whose pointers
 * point into the caller's bytes, so those bytes must outlive it. frameBytes then reads the span of
 * one frame through that table.
 */
#include "editor/FilmStrip.h"

namespace solk::assets
{
namespace
{
juce::uint32 wordAt(const juce::uint8* bytes, size_t index)
{
    // index counts 4-byte words from the given pointer, not bytes.
    return juce::ByteOrder::littleEndianInt(bytes + 4 * index);
}

bool fitsInt(juce::uint32 value)
{
    // Each count must fit in an int, because the StripVariant stores int fields.
    return value <= (juce::uint32)std::numeric_limits<int>::max();
}
} // namespace

std::optional<AssetStore::StripVariant> readFilmStrip(const char* data, int size, int scale)
{
    if (data == nullptr || size < filmStripHeaderBytes || std::memcmp(data, "VKF1", 4) != 0)
        return std::nullopt;

    const auto* bytes = reinterpret_cast<const juce::uint8*>(data);
    const auto frameCount = wordAt(bytes, 1);
    const auto width = wordAt(bytes, 2);
    const auto height = wordAt(bytes, 3);
    if (frameCount == 0 || width == 0 || height == 0 || !fitsInt(frameCount) || !fitsInt(width) ||
        !fitsInt(height))
        return std::nullopt;

    // Computed in 64 bits so that a huge frame count cannot wrap. For example, 60 frames give 20 +
    // 4 * 61 = 264 bytes of header and table.
    const auto tableEnd = (juce::uint64)filmStripHeaderBytes + 4 * ((juce::uint64)frameCount + 1);
    if (tableEnd > (juce::uint64)size)
        return std::nullopt;

    AssetStore::StripVariant strip;
    strip.scale = scale;
    strip.frameCount = (int)frameCount;
    strip.width = (int)width;
    strip.height = (int)height;
    strip.offsets = bytes + filmStripHeaderBytes;
    strip.frameData = bytes + tableEnd;
    strip.dataSize = (size_t)((juce::uint64)size - tableEnd);
    // Only the last offset is checked here against the size of the frame data.
    if (wordAt(strip.offsets, frameCount) > strip.dataSize)
        return std::nullopt;
    return strip;
}

FrameBytes frameBytes(const AssetStore::StripVariant& strip, int index)
{
    if (index < 0 || index >= strip.frameCount)
        return {};
    // Only the end of the table is checked when the strip is indexed, so each frame's span is checked here.
    const size_t start = wordAt(strip.offsets, (size_t)index);
    const size_t end = wordAt(strip.offsets, (size_t)index + 1);
    // start >= end also rejects empty frames and offsets that run backwards.
    if (start >= end || end > strip.dataSize)
        return {};
    return {strip.frameData + start, end - start};
}
} // namespace solk::assets
