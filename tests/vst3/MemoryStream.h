/*
 * Keeps a plug-in's state as a byte vector with one position shared by reading and writing. A
 * write overwrites from the position and grows the vector to fit, a read copies what remains up to
 * the size asked for, and a seek moves the position from the start, the current place or the end.
 * A host either writes into an empty stream and takes data(), or builds one from saved bytes and
 * hands it over; rewind lets a stream just written be read from its start. addRef and release
 * count nothing, so the stream lives as long as its owner keeps it.
 */
#pragma once

// The stream a host hands a plug-in to write its state into, and to read a saved state from: bytes in memory.

#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <cstring>
#include <vector>

class MemoryStream : public Steinberg::IBStream
{
  public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<char> saved) : bytes(std::move(saved)) {}

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override
    {
        // After a seek past the end this is negative, and the clamp gives n of 0: with 10 bytes at
        // position 12, available is -2 and the read succeeds with nothing read.
        const auto available = static_cast<Steinberg::int64>(bytes.size()) - position;
        const auto n = static_cast<Steinberg::int32>(std::max<Steinberg::int64>(
            0, std::min<Steinberg::int64>(numBytes < 0 ? 0 : numBytes, available)));
        if (n > 0)
            std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(n));
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;
        const auto end = static_cast<std::size_t>(position) + static_cast<std::size_t>(numBytes);
        // Writing past the end after a seek fills the gap with zeros: 4 bytes at position 8,
        // writing 2, grows to 10 with bytes 4 to 7 zero.
        if (bytes.size() < end)
            bytes.resize(end);
        std::memcpy(bytes.data() + position, buffer, static_cast<std::size_t>(numBytes));
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64* result) override
    {
        // Any mode other than current or end counts from the start.
        const Steinberg::int64 base = mode == kIBSeekCur   ? position
                                      : mode == kIBSeekEnd ? static_cast<Steinberg::int64>(bytes.size())
                                                           : 0;
        // A target before the start is refused and the position is kept; one past the end is
        // allowed.
        if (base + pos < 0)
            return Steinberg::kResultFalse;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;
        *pos = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, IBStream::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *object = this;
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    const std::vector<char>& data() const { return bytes; }
    void rewind() { position = 0; }

  private:
    std::vector<char> bytes;
    Steinberg::int64 position = 0;
};
