#pragma once

#include "editor/AssetStore.h"

#include <optional>

// Film strips are stored as "VKF1": a header of little-endian 32-bit words (magic, frame count, width,
// height, reserved), a table of frameCount + 1 offsets into the frame data, then the frames back to back,
// each a complete JPEG file.
namespace solk::assets
{
constexpr int filmStripHeaderBytes = 20;

// Indexes a film strip held in memory, or nothing when the bytes are not a consistent strip.
std::optional<AssetStore::StripVariant> readFilmStrip(const char* data, int size, int scale);

struct FrameBytes
{
    const juce::uint8* data = nullptr;
    size_t size = 0;
};

// The JPEG bytes of one frame; empty when the frame's offsets point outside the frame data.
FrameBytes frameBytes(const AssetStore::StripVariant& strip, int index);
} // namespace solk::assets
