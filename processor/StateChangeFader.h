#pragma once

#include <atomic>
#include <cstdint>

namespace marqen
{

// The output fader of click-free state changes. The message thread asks for silence by raising
// requestedGeneration; the audio thread fades out, reports the generation as silent, and once the message
// thread has published appliedGeneration (after it set the new parameters) holds the silence and fades back
// in.
struct StateChangeFader
{
    // Written by the message thread.
    std::atomic<std::int32_t> requestedGeneration{0};
    std::atomic<std::int32_t> appliedGeneration{0};

    // Written by the audio thread.
    std::atomic<std::int32_t> silentGeneration{0};
    std::atomic<float> gain{1.0f};
    std::atomic<std::int32_t> settledGeneration{0};
    std::int64_t silentSamples = 0;
    std::int32_t holdSamples = 0;
    std::int32_t blockRequested = 0;
    std::int32_t blockApplied = 0;
    bool blockSnapshotValid = false;

    // Block start of a processed block: the generations that this block's fade will use.
    void takeBlockSnapshot() noexcept;

    // Block start of a bypassed block: the fader does not run, so a pending change counts as silent at once.
    void enterBypassedBlock() noexcept;

    void applyStateChangeFade(float* const* channels, int numChannels, int numSamples, double sampleRate,
                              int extraHoldSamples, double holdMs) noexcept;

  private:
    bool isPending(std::int32_t requested, std::int32_t applied) const noexcept;
    void rampBlock(float* const* channels, int numChannels, int numSamples, double sampleRate,
                   bool fadingOut);
};

} // namespace marqen
