/*
 * Tests how SolkProcessor exposes its factory presets to the host as programs: index 0 is Init and
 * indices 1 to 39 follow the browse order. A program change made on the message thread loads at
 * once, records an undo step and notifies listeners with programChanged. A change from another
 * thread is parked until the platform timer runs, and a change made while audio runs waits for
 * silence. ProgramNotices counts only the notices flagged as program changes.
 */
#include "unit/PlatformTestAccess.h"

#include <gtest/gtest.h>

#include <thread>

using statetest::plainOf;

namespace
{
struct ProgramNotices : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        count += details.programChanged ? 1 : 0;
    }
    int count = 0;
};
} // namespace

TEST(HostPrograms, TheFactoryPresetsInBrowseOrder)
{
    SolkProcessor p;
    EXPECT_EQ(p.getNumPrograms(), 40);
    EXPECT_EQ(p.getProgramName(0), "Init");
    EXPECT_EQ(p.getProgramName(1), "Drums - Drum Punch");
    EXPECT_EQ(p.getProgramName(39), "Master - Master Vintage");
    EXPECT_EQ(p.getProgramName(40), "");
    EXPECT_EQ(p.getProgramName(-1), "");
    EXPECT_EQ(p.getCurrentProgram(), 0);
}

TEST(HostPrograms, AChangeOnTheMessageThreadLoadsAtOnceAndTellsTheHost)
{
    SolkProcessor p;
    ProgramNotices notices;
    p.addListener(&notices);
    // Out-of-range programs are ignored rather than clamped, so the preset stays Init.
    for (const int ignored : {-1, 40})
        p.setCurrentProgram(ignored);
    EXPECT_EQ(p.platform.getPresetName(), "Init");

    p.setCurrentProgram(10);
    EXPECT_EQ(p.platform.getPresetName(), "Full SLAM");
    EXPECT_EQ(p.getCurrentProgram(), 10);
    EXPECT_EQ(plainOf(p.apvts, "input"), 10.0f);
    EXPECT_EQ(p.undoManager.getUndoDescription(), "Preset: Full SLAM");
    EXPECT_EQ(notices.count, 1);

    p.undoManager.clearUndoHistory();
    // Choosing the current program again loads nothing, so the cleared undo history stays empty.
    p.setCurrentProgram(10);
    EXPECT_FALSE(p.platform.canUndo()); // already current: nothing loaded
    p.removeListener(&notices);
}

TEST(HostPrograms, AChangeFromAnotherThreadIsLoadedByTheTimer)
{
    SolkProcessor p;
    std::thread host(
        [&]
        {
            p.setCurrentProgram(3);
            p.setCurrentProgram(5);
        });
    host.join();
    EXPECT_EQ(p.platform.getPresetName(), "Init");
    // The timer loads only the last parked program, 5, and leaves one undo step; program 3 is
    // never loaded.
    p.platform.timerCallback();
    EXPECT_EQ(p.platform.getPresetName(), "Room Smash");
    EXPECT_EQ(p.undoManager.getUndoDescriptions().size(), 1);

    // A restore drops a program that is still parked.
    std::thread again([&] { p.setCurrentProgram(7); });
    again.join();
    juce::MemoryBlock state;
    p.getStateInformation(state);
    p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    p.platform.timerCallback();
    EXPECT_EQ(p.platform.getPresetName(), "Room Smash");
}

TEST(HostPrograms, InitCanBeChosenWhileAUserPresetIsLoaded)
{
    SolkProcessor p;
    statetest::setPlain(p.apvts, "mix", 30.0f);
    // A user preset leaves getCurrentProgram at 0, yet choosing 0 still loads Init and brings mix
    // back from 30 to 100.
    p.platform.setPresetInfo({"Mine", 1, 0}, true);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    p.setCurrentProgram(0);
    EXPECT_EQ(p.platform.getPresetInfo(), (marqen::PresetInfo{"Init", 0, 0}));
    EXPECT_EQ(plainOf(p.apvts, "mix"), 100.0f);
}

TEST(HostPrograms, AProgramLoadWaitsForSilenceWhileAudioRuns)
{
    statetest::RunningProcessor run;
    // Two blocks mark audio as running. The change then stays at program 0 until more blocks have
    // run and the timer fires.
    run.processBlocks(2);
    run.processor.setCurrentProgram(2);
    EXPECT_TRUE(run.platform.isWaitingForSilence());
    EXPECT_EQ(run.processor.getCurrentProgram(), 0);
    run.processBlocks(5);
    run.platform.timerCallback();
    EXPECT_EQ(run.processor.getCurrentProgram(), 2);
}
