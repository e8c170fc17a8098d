#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace solkclap
{

// Parameter changes that the plug-in itself made (editor, MIDI learn, presets), on their way to the host.
// Any thread but the audio thread pushes; process() or flush() takes without locking or allocating. When
// the queue is full the newest change is dropped and push() says so.
class ParameterOutbox
{
  public:
    enum class Kind : std::uint8_t
    {
        gestureBegin,
        value,
        gestureEnd
    };

    struct Change
    {
        Kind kind;
        int index;
        float normalised;
    };

    bool push(const Change& change)
    {
        const juce::SpinLock::ScopedLockType producers(producerLock);
        const auto scope = fifo.write(1);
        if (scope.blockSize1 < 1)
            return false;
        changes[static_cast<size_t>(scope.startIndex1)] = change;
        return true;
    }

    // The oldest change, left in the queue until dropFirst().
    bool peek(Change& change) const
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead(1, start1, size1, start2, size2);
        if (size1 < 1)
            return false;
        change = changes[static_cast<size_t>(start1)];
        return true;
    }

    void dropFirst() { fifo.finishedRead(1); }

  private:
    static constexpr int kCapacity = 1024;
    juce::AbstractFifo fifo{kCapacity};
    std::array<Change, kCapacity> changes{};
    juce::SpinLock producerLock;
};

} // namespace solkclap
