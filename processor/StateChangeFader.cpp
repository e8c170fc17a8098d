/*
 * Drives the audio-thread side of a click-free state change. While a generation is pending, the
 * output fades to silence and that generation is reported through silentGeneration. Once
 * appliedGeneration catches up, silence is held for a latency-based time, then the output fades
 * back in. Each block starts with takeBlockSnapshot or enterBypassedBlock, so the fade reads one
 * consistent pair of generations.
 */
#include "processor/StateChangeFader.h"

#include <algorithm>
#include <cmath>

namespace marqen
{
namespace
{
constexpr double kFadeOutMs = 5.0;
constexpr double kFadeInMs = 10.0;
constexpr double kSettleSeconds = 0.25;
constexpr double kFallbackSampleRate = 44100.0;
constexpr float kPi = 3.14159274f;

void clearChannels(float* const* channels, int numChannels, int numSamples)
{
    for (int c = 0; c < numChannels; ++c)
        std::fill(channels[c], channels[c] + std::max(numSamples, 0), 0.0f);
}
} // namespace

// A change is pending while it is not yet applied and the settle timeout has not given up on it.
bool StateChangeFader::isPending(std::int32_t requested, std::int32_t applied) const noexcept
{
    return requested != applied && requested != settledGeneration.load(std::memory_order_relaxed);
}

void StateChangeFader::takeBlockSnapshot() noexcept
{
    blockRequested = requestedGeneration.load(std::memory_order_acquire);
    blockApplied = appliedGeneration.load(std::memory_order_acquire);
    blockSnapshotValid = true;
}

void StateChangeFader::enterBypassedBlock() noexcept
{
    blockSnapshotValid = false;
    const auto requested = requestedGeneration.load(std::memory_order_acquire);
    const auto applied = appliedGeneration.load(std::memory_order_acquire);
    // A bypassed block sends nothing through the fader, so a pending change jumps straight to
    // silence and is reported at once. Otherwise the gain jumps to full.
    if (isPending(requested, applied))
    {
        gain.store(0.0f, std::memory_order_relaxed);
        silentGeneration.store(requested, std::memory_order_release);
    }
    else
    {
        gain.store(1.0f, std::memory_order_relaxed);
    }
    silentSamples = 0;
}

void StateChangeFader::applyStateChangeFade(float* const* channels, int numChannels, int numSamples,
                                            double sampleRate, int extraHoldSamples, double holdMs) noexcept
{
    std::int32_t requested = blockRequested;
    std::int32_t applied = blockApplied;
    if (!blockSnapshotValid)
    {
        requested = requestedGeneration.load(std::memory_order_acquire);
        applied = appliedGeneration.load(std::memory_order_acquire);
    }
    // Cleared so that a later block without a fresh snapshot loads the generations itself.
    blockSnapshotValid = false;

    const bool fadingOut = isPending(requested, applied);
    // With no change pending and the gain at full, the samples pass through untouched.
    if (!fadingOut && gain.load(std::memory_order_relaxed) >= 1.0f)
    {
        silentSamples = 0;
        return;
    }

    const double sr = sampleRate > 0.0 ? sampleRate : kFallbackSampleRate;
    // Example: holdMs 20 at 48 kHz gives ceil(960) = 960 samples, plus extraHoldSamples.
    if (fadingOut)
    {
        // Recomputed in every fading-out block, so the hold that follows uses the latest latency.
        holdSamples = static_cast<std::int32_t>(std::ceil(std::max(holdMs, 0.0) * 0.001 * sr)) +
                      std::max(extraHoldSamples, 0);
    }

    // Once the gain is at zero, clearing the channels gives the same result as ramping without the
    // per-sample work.
    if (fadingOut && gain.load(std::memory_order_relaxed) <= 0.0f)
        clearChannels(channels, numChannels, numSamples);
    else
        rampBlock(channels, numChannels, numSamples, sr, fadingOut);

    if (!fadingOut)
    {
        silentSamples = 0;
    }
    else if (gain.load(std::memory_order_relaxed) <= 0.0f)
    {
        silentGeneration.store(requested, std::memory_order_release);
        silentSamples += std::max(numSamples, 0);
        // The message thread has not applied the change after a quarter second of silence: give up waiting
        // and fade back in with the old state.
        if (static_cast<double>(silentSamples) > kSettleSeconds * sr)
        {
            // At 48 kHz the limit is 12000 samples. Marking the generation settled makes isPending
            // false, so the next block fades back in.
            settledGeneration.store(requested, std::memory_order_relaxed);
            silentSamples = 0;
        }
    }
    else
    {
        silentSamples = 0;
    }
}

void StateChangeFader::rampBlock(float* const* channels, int numChannels, int numSamples, double sampleRate,
                                 bool fadingOut)
{
    // These are per-sample gain steps. At 48 kHz, down is 1/240 and up is 1/480, so a full fade
    // takes 5 ms out and 10 ms in.
    const auto down = static_cast<float>(1000.0 / (sampleRate * kFadeOutMs));
    const auto up = static_cast<float>(1000.0 / (sampleRate * kFadeInMs));
    float g = gain.load(std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        // Fading in from silence first uses up holdSamples with the gain held at zero, and only
        // then raises it.
        if (fadingOut)
            g = std::max(g - down, 0.0f);
        else if (g <= 0.0f && holdSamples > 0)
            --holdSamples;
        else
            g = std::min(g + up, 1.0f);

        // A raised cosine of the linear gain: 0 maps to 0, 0.5 to 0.5 and 1 to 1. Its slope is
        // zero at both ends, so the ramp starts and stops without a kink.
        const float multiplier = 0.5f - 0.5f * std::cos(kPi * g);
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= multiplier;
    }
    gain.store(g, std::memory_order_relaxed);
}

} // namespace marqen
