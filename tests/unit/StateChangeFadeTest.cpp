/*
 * Tests the fader that mutes the audio around a state load. Gain falls to zero, a hold covering
 * the latency keeps it silent, the state is applied once the audio is silent and the timer fires,
 * and then gain rises back to one. The tests count each phase in samples at two rates, bound the
 * largest sample step under a loud signal, check the fallback when the timer is late, and drive
 * StateChangeFader directly for bypassed blocks, zero-sample blocks and the hold length.
 */
#include "engine/OversamplingLatency.h"
#include "unit/PlatformTestAccess.h"

#include <gtest/gtest.h>

using marqen::PlatformTestAccess;
using statetest::RunningProcessor;

namespace
{
// The sample counts of each fade phase at one rate.
struct FadeCounts
{
    double sampleRate;
    int fadeOut, hold, fadeIn;
};

// Loads "Init" over a changed input gain and counts, one sample per block, how long the fader takes.
FadeCounts measure(double sampleRate)
{
    // Uses blocks of one sample, so each gain reading belongs to a single sample.
    RunningProcessor run(sampleRate, 1);
    // Sets input to 9, so loading Init, which has input 5, is a real change.
    statetest::setPlain(run.state, "input", 9.0f);
    run.processBlocks(64);
    PlatformTestAccess::load(run.platform, {{}, "Init", 0});

    FadeCounts counts{sampleRate, 0, 0, 0};
    // Counts samples until the gain reaches zero. The cap of 10000 ends the loop if it never does.
    while (run.gain() > 0.0f && counts.fadeOut < 10000)
    {
        run.process(1);
        ++counts.fadeOut;
    }
    run.processBlocks(10);
    // The timer callback applies the state once silence has been published, so the platform stops
    // waiting.
    run.platform.timerCallback();
    EXPECT_FALSE(run.platform.isWaitingForSilence());
    // The hold lasts while the gain stays at zero, with a cap against a hold that never ends.
    while (run.gain() <= 0.0f && counts.hold < 100000)
    {
        run.process(1);
        ++counts.hold;
    }
    --counts.hold; // the sample that left the hold already rose
    counts.fadeIn = 1;
    while (run.gain() < 1.0f && counts.fadeIn < 10000)
    {
        run.process(1);
        ++counts.fadeIn;
    }
    return counts;
}
} // namespace

TEST(StateChangeFade, SampleCountsThroughTheProcessor)
{
    const int latency = solk::oversamplingLatency(2);
    // At 48 kHz the hold is 60 ms, or 2880 samples, and the fade in is 10 ms, or 480. At 44.1 kHz
    // they are 2646 and 441. In both cases the oversampling latency is added to the hold.
    const FadeCounts expected[] = {{48000.0, 241, 2880 + latency, 480}, {44100.0, 221, 2646 + latency, 441}};
    for (const auto& e : expected)
    {
        const auto counts = measure(e.sampleRate);
        EXPECT_EQ(counts.fadeOut, e.fadeOut) << e.sampleRate;
        EXPECT_EQ(counts.hold, e.hold) << e.sampleRate;
        EXPECT_EQ(counts.fadeIn, e.fadeIn) << e.sampleRate;
    }
}

TEST(StateChangeFade, NoStepLargerThanTheFadeAllowsUnderALoudSignal)
{
    for (const double sampleRate : {44100.0, 48000.0})
    {
        RunningProcessor run(sampleRate, 64);
        statetest::setPlain(run.state, "input", 10.0f);
        statetest::setPlain(run.state, "ratio", 4.0f);
        run.processBlocks(200);

        // The scan starts from the last sample of the previous block, so steps across block edges
        // are measured too.
        float previous = run.buffer.getSample(0, run.blockSize - 1);
        float largestStep = 0.0f, steadyStep = 0.0f;
        auto scan = [&](float& largest)
        {
            for (int i = 0; i < run.buffer.getNumSamples(); ++i)
            {
                largest = std::max(largest, std::abs(run.buffer.getSample(0, i) - previous));
                previous = run.buffer.getSample(0, i);
            }
        };
        // The largest step over 20 steady blocks sets the baseline for the signal alone.
        for (int b = 0; b < 20; ++b)
        {
            run.process(run.blockSize);
            scan(steadyStep);
        }
        PlatformTestAccess::load(run.platform, {{}, "Init", 0});
        for (int b = 0; b < 400; ++b)
        {
            run.process(run.blockSize);
            scan(largestStep);
            run.platform.timerCallback();
        }
        EXPECT_EQ(statetest::plainOf(run.state, "input"), 5.0f);
        // The raised cosine moves the multiplier by at most pi/2 times the per-sample fade step.
        const float fadeAllowance = 1.0f * 1.5708f * static_cast<float>(1000.0 / (sampleRate * 5.0));
        EXPECT_LE(largestStep, 1.5f * steadyStep + fadeAllowance) << sampleRate;
    }
}

TEST(StateChangeFade, TimerLateBeyondAQuarterSecondFadesBackInWithTheOldState)
{
    RunningProcessor run(48000.0, 480);
    statetest::setPlain(run.state, "input", 9.0f);
    run.processBlocks(4);
    PlatformTestAccess::load(run.platform, {{}, "Init", 0});

    run.processBlocks(2);
    ASSERT_EQ(run.gain(), 0.0f);
    // 26 blocks of 480 samples, 12480 in all, pass a quarter second. The fader then settles
    // generation 1 on its own and fades back in with input still at 9.
    run.processBlocks(26); // more than 12000 silent samples
    EXPECT_EQ(run.platform.fader.settledGeneration.load(), 1);
    run.processBlocks(20);
    EXPECT_EQ(run.gain(), 1.0f);
    EXPECT_EQ(statetest::plainOf(run.state, "input"), 9.0f);

    // The late timer still applies Init, and it does so without muting the audio a second time.
    run.platform.timerCallback();
    EXPECT_EQ(statetest::plainOf(run.state, "input"), 5.0f);
    run.process(480);
    EXPECT_EQ(run.gain(), 1.0f); // applied without a second fade
}

TEST(StateChangeFade, BypassedBlocksCountAsSilenceAndZeroSampleBlocksPublishIt)
{
    marqen::StateChangeFader fader;
    fader.requestedGeneration = 1;
    // The requested generation is ahead of the applied one, so a bypassed block sets gain to zero
    // and publishes generation 1 as silent.
    fader.enterBypassedBlock();
    EXPECT_EQ(fader.gain.load(), 0.0f);
    EXPECT_EQ(fader.silentGeneration.load(), 1);

    fader.appliedGeneration = 1;
    // Once the applied generation has caught up, a bypassed block restores gain 1.
    fader.enterBypassedBlock();
    EXPECT_EQ(fader.gain.load(), 1.0f);

    fader.requestedGeneration = 2;
    fader.gain = 0.0f;
    fader.takeBlockSnapshot();
    // A block of zero samples while the gain is already zero still publishes generation 2 as
    // silent.
    fader.applyStateChangeFade(nullptr, 0, 0, 48000.0, 0, 60.0);
    EXPECT_EQ(fader.silentGeneration.load(), 2);
}

TEST(StateChangeFade, HoldUsesTheLatencyAndAFallbackRate)
{
    marqen::StateChangeFader fader;
    fader.requestedGeneration = 1;
    float sample = 1.0f;
    float* channel = &sample;
    // A sample rate of 0 falls back to 44.1 kHz, where the 60 ms hold is 2646 samples, and the 74
    // samples of latency are added on top.
    fader.applyStateChangeFade(&channel, 1, 1, 0.0, 74, 60.0);
    EXPECT_EQ(fader.holdSamples, 2646 + 74);
    // A negative hold time and a negative latency together give a hold of zero.
    fader.applyStateChangeFade(&channel, 1, 1, 48000.0, -3, -1.0);
    EXPECT_EQ(fader.holdSamples, 0);
}
