/*
 * Tests the platform's two A/B slots. A first switch copies the current state into the empty slot,
 * and edits afterwards stay with their slot. Each switch is one undo step, while copying to the
 * other slot adds none. While audio runs, a switch or its undo waits for silence and lands after
 * some blocks and a timer turn. Undo leaves the restored value in the parameter tree.
 */
#include "unit/PlatformTestAccess.h"

#include <gtest/gtest.h>

using marqen::PresetInfo;
using statetest::editPlain;
using statetest::plainOf;
using statetest::RunningProcessor;
using statetest::setPlain;

namespace
{
// Undo descriptions joined by "|", newest first, which is the order the startsWith check below
// relies on.
juce::String transactionNames(juce::UndoManager& undoManager)
{
    return undoManager.getUndoDescriptions().joinIntoString("|");
}
} // namespace

TEST(AbSlots, FirstSwitchCopiesTheCurrentStateIntoTheEmptySlot)
{
    SolkProcessor p;
    p.platform.setPresetInfo({"Bright", 1, 0}, true);
    setPlain(p.apvts, "mix", 40.0f);
    p.platform.selectSlot(1);
    // Only the last field changes, to the new slot; the name and the middle field are carried
    // over.
    EXPECT_EQ(p.platform.getPresetInfo(), (PresetInfo{"Bright", 1, 1}));
    EXPECT_EQ(plainOf(p.apvts, "mix"), 40.0f);
    EXPECT_EQ(p.undoManager.getUndoDescription(), "A/B: B");
    EXPECT_EQ(p.platform.copyButtonLabel(), juce::String::fromUTF8("B \xe2\x86\x92 A"));

    p.platform.selectSlot(5); // clamped to B, already current: nothing
    // 5 and -3 clamp to B and A; only -3 switches, since B is already current.
    p.platform.selectSlot(-3);
    EXPECT_EQ(p.platform.getCurrentSlot(), 0);
    EXPECT_EQ(p.platform.copyButtonLabel(), juce::String::fromUTF8("A \xe2\x86\x92 B"));
}

TEST(AbSlots, EditsStayWithTheirSlotAndEachSwitchIsOneUndoStep)
{
    SolkProcessor p;
    setPlain(p.apvts, "punch", 10.0f);
    p.platform.selectSlot(1);
    setPlain(p.apvts, "punch", 90.0f);
    p.platform.selectSlot(0);
    EXPECT_EQ(plainOf(p.apvts, "punch"), 10.0f);
    p.platform.selectSlot(1);
    EXPECT_EQ(plainOf(p.apvts, "punch"), 90.0f);
    EXPECT_TRUE(transactionNames(p.undoManager).startsWith("A/B: B|A/B: A|"))
        << transactionNames(p.undoManager);

    p.platform.undo();
    EXPECT_EQ(plainOf(p.apvts, "punch"), 10.0f);
    EXPECT_EQ(p.platform.getCurrentSlot(), 0);
}

TEST(AbSlots, CopyFillsTheOtherSlotWithoutAnUndoStep)
{
    SolkProcessor p;
    p.platform.selectSlot(1);
    setPlain(p.apvts, "output", 3.0f);
    // With the history cleared first, canUndo below can only reflect the copy itself.
    p.undoManager.clearUndoHistory();
    p.platform.copySlotToOther();
    EXPECT_FALSE(p.platform.canUndo());
    setPlain(p.apvts, "output", -3.0f);
    p.platform.selectSlot(0);
    EXPECT_EQ(plainOf(p.apvts, "output"), 3.0f);
}

TEST(AbSlots, SwitchingAndUndoingAPresetFadeWhileAudioRuns)
{
    RunningProcessor run;
    setPlain(run.state, "mix", 40.0f);
    run.platform.selectSlot(1);
    setPlain(run.state, "mix", 60.0f);
    run.processBlocks(2);

    // With audio running the switch is not applied at once; five blocks and one manual timer turn
    // bring mix back to 40.
    run.platform.selectSlot(0);
    EXPECT_TRUE(run.platform.isWaitingForSilence());
    run.processBlocks(5);
    run.platform.timerCallback();
    EXPECT_NEAR(plainOf(run.state, "mix"), 40.0f, 1e-4f);

    run.processBlocks(60);
    editPlain(run.state, "punch", 20.0f);
    run.platform.undo(); // an ordinary edit: at once
    EXPECT_FALSE(run.platform.isWaitingForSilence());
    // 50 is punch's value from before the edit.
    EXPECT_EQ(plainOf(run.state, "punch"), 50.0f);
    run.platform.undo(); // the switch: click-free
    EXPECT_TRUE(run.platform.isWaitingForSilence());
    run.processBlocks(5);
    run.platform.timerCallback();
    EXPECT_NEAR(plainOf(run.state, "mix"), 60.0f, 1e-4f);
}

TEST(AbSlots, UndoLeavesTheSnappedValuesInTheTree)
{
    SolkProcessor p;
    editPlain(p.apvts, "ratio", 3.0f);
    editPlain(p.apvts, "ratio", 1.0f);
    p.platform.undo();
    // The tree's ratio child holds 3, the value from before the undone edit; the undone step can
    // be redone and no transaction is left open.
    const auto child = p.apvts.state.getChildWithProperty("id", "ratio");
    EXPECT_EQ(static_cast<float>(child.getProperty("value")), 3.0f);
    EXPECT_TRUE(p.platform.canRedo());
    EXPECT_EQ(p.undoManager.getNumActionsInCurrentTransaction(), 0);
}
