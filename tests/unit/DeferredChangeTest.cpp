/*
 * Checks how the platform defers a preset load or slot change while audio is running. A load that
 * changes values requests a generation; the audio blocks then report silence for it, and a later
 * timerCallback applies the change and marks that generation applied. Without recent audio, or
 * when nothing would change, the change applies at once. A wait also ends when blocks stop or when
 * it times out. PlatformTestAccess loads targets and backdates the last block or the start of a
 * wait, so the timing cases run without sleeping.
 */
#include "unit/PlatformTestAccess.h"

#include <gtest/gtest.h>

using marqen::Platform;
using marqen::PlatformTestAccess;
using marqen::PresetInfo;
using statetest::plainOf;
using statetest::RunningProcessor;
using statetest::setPlain;

namespace
{
Platform::Target targetWith(const juce::String& name,
                            std::initializer_list<std::pair<const char*, double>> values)
{
    // A target with the given name, where only the listed parameters carry values.
    Platform::Target target{{}, name, 1};
    for (const auto& [id, value] : values)
        target.values.set(id, value);
    return target;
}
} // namespace

TEST(DeferredChange, GenerationHandshake)
{
    RunningProcessor run;
    run.processBlocks(2);
    PlatformTestAccess::load(run.platform, targetWith("Loud", {{"input", 8.0}}));
    auto& fader = run.platform.fader;
    // Blocks ran just before the load, so the change waits: generation 1 is requested and input
    // still holds its 5.
    EXPECT_TRUE(run.platform.isWaitingForSilence());
    EXPECT_EQ(fader.requestedGeneration.load(), 1);
    EXPECT_EQ(plainOf(run.state, "input"), 5.0f);

    run.platform.timerCallback(); // not silent yet
    EXPECT_TRUE(run.platform.isWaitingForSilence());
    run.processBlocks(5);
    // Five more blocks report silence for generation 1, yet nothing is applied until timerCallback
    // runs.
    EXPECT_EQ(fader.silentGeneration.load(), 1);
    EXPECT_EQ(fader.appliedGeneration.load(), 0);

    run.platform.timerCallback();
    EXPECT_FALSE(run.platform.isWaitingForSilence());
    EXPECT_EQ(fader.appliedGeneration.load(), 1);
    EXPECT_EQ(plainOf(run.state, "input"), 8.0f);
    // Identity and values land together as one undo step named after the preset.
    EXPECT_EQ(run.platform.getPresetInfo(), (PresetInfo{"Loud", 1, 0}));
    EXPECT_EQ(run.undoManager().getUndoDescription(), "Preset: Loud");
}

TEST(DeferredChange, AppliedAtOnceWithoutRecentAudioOrWithoutChanges)
{
    RunningProcessor run;
    run.processBlocks(2);
    // The last block is backdated 150 ms, so audio no longer counts as recent. The load applies
    // within the call and no generation is requested.
    PlatformTestAccess::pretendLastBlockWas(run.platform, 150.0);
    PlatformTestAccess::load(run.platform, targetWith("Quiet", {{"input", 7.0}}));
    EXPECT_FALSE(run.platform.isWaitingForSilence());
    EXPECT_EQ(run.platform.fader.requestedGeneration.load(), 0);
    EXPECT_EQ(plainOf(run.state, "input"), 7.0f);

    run.processBlocks(2);
    // Audio is recent again, but input already holds 7. With nothing to fade, the new name applies
    // at once.
    PlatformTestAccess::load(run.platform, targetWith("Same", {{"input", 7.0}}));
    EXPECT_FALSE(run.platform.isWaitingForSilence());
    EXPECT_EQ(run.platform.getPresetName(), "Same");
    // Only the identity action was recorded.
    EXPECT_EQ(run.undoManager().getUndoDescription(), "Preset: Same");
    // Backdated again so the undo applies at once. It restores the name Quiet, while input,
    // unchanged by the second load, stays 7.
    PlatformTestAccess::pretendLastBlockWas(run.platform, 150.0);
    run.platform.undo();
    EXPECT_EQ(run.platform.getPresetName(), "Quiet");
    EXPECT_EQ(plainOf(run.state, "input"), 7.0f);
}

TEST(DeferredChange, WaitEndsWhenTheAudioStops)
{
    RunningProcessor run;
    run.processBlocks(2);
    PlatformTestAccess::load(run.platform, targetWith("Later", {{"mix", 20.0}}));
    PlatformTestAccess::pretendLastBlockWas(run.platform, 150.0);
    run.platform.timerCallback();
    EXPECT_EQ(plainOf(run.state, "mix"), 20.0f);
    EXPECT_FALSE(run.platform.isWaitingForSilence());
}

// The "not yet" times leave a margin below the time-out, so a slow machine cannot end the wait early.
TEST(DeferredChange, WaitTimesOutAfter200MsOrThreeLongBlocks)
{
    const struct
    {
        int blockSamples;
        double notYetMs, dueMs;
    } cases[] = {{64, 150.0, 201.0}, {4800, 250.0, 306.0}}; // 4800 samples: 100 ms blocks, 305 ms
    for (const auto& c : cases)
    {
        RunningProcessor run(48000.0, c.blockSamples);
        run.processBlocks(2);
        PlatformTestAccess::load(run.platform, targetWith("Later", {{"mix", 20.0}}));
        // Blocks keep coming but the fade never runs (as with an output bus without channels).
        juce::MidiBuffer midi;
        run.platform.onAudioBlock(run.buffer, midi, false);
        // Backdates the start of the wait. The not-yet time must leave mix at its default 100; the
        // due time must apply 20 and end the wait.
        PlatformTestAccess::pretendWaitBegan(run.platform, c.notYetMs);
        run.platform.timerCallback();
        EXPECT_EQ(plainOf(run.state, "mix"), 100.0f) << c.blockSamples;
        PlatformTestAccess::pretendWaitBegan(run.platform, c.dueMs);
        run.platform.timerCallback();
        EXPECT_EQ(plainOf(run.state, "mix"), 20.0f) << c.blockSamples;
        EXPECT_FALSE(run.platform.isWaitingForSilence());
    }
}

TEST(DeferredChange, QueuedOperationsRunInOrderInOneDrain)
{
    RunningProcessor run;
    run.processBlocks(2);
    PlatformTestAccess::load(run.platform, targetWith("First", {{"mix", 20.0}}));
    PlatformTestAccess::load(run.platform, targetWith("Second", {{"mix", 30.0}}));
    // Both loads and the copy share one wait: only generation 1 is requested, and a single drain
    // runs all three in order.
    run.platform.copySlotToOther();
    EXPECT_EQ(run.platform.fader.requestedGeneration.load(), 1);
    run.processBlocks(5);
    run.platform.timerCallback();
    EXPECT_NEAR(plainOf(run.state, "mix"), 30.0f, 1e-4f);
    EXPECT_EQ(run.platform.getPresetName(), "Second");
    run.processBlocks(60);
    run.platform.selectSlot(1); // the copy ran after both loads: B holds "Second"
    run.processBlocks(5);
    run.platform.timerCallback();
    EXPECT_NEAR(plainOf(run.state, "mix"), 30.0f, 1e-4f);
    // Slot B holds the copy of Second, so mix stays 30 and the info reports slot index 1.
    EXPECT_EQ(run.platform.getPresetInfo(), (PresetInfo{"Second", 1, 1}));
}

TEST(DeferredChange, PresetTransactionHoldsIdentityAndValues)
{
    SolkProcessor p;
    // This processor has run no audio, so the load applies within the call.
    setPlain(p.apvts, "bypass", 1.0f);
    PlatformTestAccess::load(p.platform,
                             targetWith("Wide", {{"stmode", 2.0}, {"bypass", 0.0}, {"mix", 250.0}}));
    EXPECT_EQ(plainOf(p.apvts, "stmode"), 2.0f);
    // The target's 250 is clamped to mix's upper bound of 100. Bypass keeps its 1 even though the
    // target gives 0.
    EXPECT_EQ(plainOf(p.apvts, "mix"), 100.0f);
    EXPECT_EQ(plainOf(p.apvts, "bypass"), 1.0f);
    EXPECT_EQ(p.undoManager.getUndoDescription(), "Preset: Wide");
    p.platform.undo();
    // Undo reverts values and identity together: stmode returns to 0 and the preset info to empty.
    EXPECT_EQ(plainOf(p.apvts, "stmode"), 0.0f);
    EXPECT_EQ(p.platform.getPresetInfo(), PresetInfo{});
    p.platform.redo();
    EXPECT_EQ(plainOf(p.apvts, "stmode"), 2.0f);
    EXPECT_EQ(p.platform.getPresetName(), "Wide");
}
