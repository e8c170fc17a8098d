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
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

struct HostNotices : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programChanges += details.programChanged ? 1 : 0;
    }
    int programChanges = 0;
};

void drag(juce::AudioProcessorValueTreeState& state, const char* id, std::initializer_list<float> plains)
{
    auto* parameter = state.getParameter(id);
    parameter->beginChangeGesture();
    for (const float plain : plains)
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    parameter->endChangeGesture();
}

struct NamedAction : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};
} // namespace

TEST(Platform, SourceTextsAndUiScale)
{
    EXPECT_STREQ(Platform::sourceToText(1), "user");
    EXPECT_STREQ(Platform::sourceToText(2), "file");
    EXPECT_STREQ(Platform::sourceToText(7), "factory");
    EXPECT_EQ(Platform::sourceFromText("user"), 1);
    EXPECT_EQ(Platform::sourceFromText("file"), 2);
    EXPECT_EQ(Platform::sourceFromText("User"), 0);

    SolkProcessor p;
    const std::pair<float, float> scales[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.75f},
                                              {3.0f, 2.0f},  {1.3f, 1.3f}, {std::nanf(""), 0.0f}};
    for (const auto& [given, stored] : scales)
    {
        p.platform.setUiScale(given);
        EXPECT_EQ(p.platform.uiScale.load(), stored) << given;
    }
}

TEST(Platform, SettingTheIdentityAlwaysBroadcastsAndTellsTheHostOnlyOfProgramChanges)
{
    SolkProcessor p;
    ChangeCounter changes;
    HostNotices host;
    p.platform.changes.addChangeListener(&changes);
    p.addListener(&host);

    p.platform.setPresetInfo({"Init", 0, 0}, true);
    p.platform.changes.dispatchPendingMessages();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(host.programChanges, 0);

    p.platform.setPresetInfo({"Mine", 1, 1}, true);
    EXPECT_EQ(p.platform.getPresetInfo(), (PresetInfo{"Mine", 1, 1}));
    EXPECT_EQ(PlatformTestAccess::rawCurrentProgram(p.platform), -1);
    EXPECT_EQ(host.programChanges, 0); // the host sees program 0 before and after
    p.removeListener(&host);
    p.platform.changes.removeChangeListener(&changes);
}

TEST(Platform, AudioCountsAsActiveOnlyWhileUnbypassedBlocksArrive)
{
    RunningProcessor run(48000.0, 64);
    EXPECT_FALSE(run.platform.isAudioActive()); // no block yet
    run.processBlocks(1);
    EXPECT_TRUE(run.platform.isAudioActive());

    // Times inside a window keep a margin, so a slow machine cannot make them look stopped.
    PlatformTestAccess::pretendLastBlockWas(run.platform, 60.0);
    EXPECT_TRUE(run.platform.isAudioActive());
    PlatformTestAccess::pretendLastBlockWas(run.platform, 101.0);
    EXPECT_FALSE(run.platform.isAudioActive());

    run.process(4800); // 100 ms blocks: four of them make the window
    PlatformTestAccess::pretendLastBlockWas(run.platform, 350.0);
    EXPECT_TRUE(run.platform.isAudioActive());
    PlatformTestAccess::pretendLastBlockWas(run.platform, 401.0);
    EXPECT_FALSE(run.platform.isAudioActive());

    juce::MidiBuffer midi;
    run.processor.processBlockBypassed(run.buffer, midi);
    EXPECT_FALSE(run.platform.isAudioActive());
    run.processBlocks(1);
    setPlain(run.state, "bypass", 1.0f);
    EXPECT_FALSE(run.platform.isAudioActive());
    setPlain(run.state, "bypass", 0.0f);
    run.processor.setNonRealtime(true);
    EXPECT_FALSE(run.platform.isAudioActive());
}

TEST(Platform, OneDragIsOneUndoStep)
{
    SolkProcessor p;
    drag(p.apvts, "mix", {90.0f, 80.0f, 70.0f});
    drag(p.apvts, "mix", {60.0f, 50.0f});
    drag(p.apvts, "punch", {10.0f});
    p.platform.undo();
    EXPECT_EQ(plainOf(p.apvts, "punch"), 50.0f);
    EXPECT_EQ(plainOf(p.apvts, "mix"), 50.0f);
    p.platform.undo();
    EXPECT_EQ(plainOf(p.apvts, "mix"), 70.0f);
    p.platform.undo();
    EXPECT_EQ(plainOf(p.apvts, "mix"), 100.0f);
    EXPECT_FALSE(p.platform.canUndo());
    p.platform.redo();
    EXPECT_EQ(plainOf(p.apvts, "mix"), 70.0f);
}

TEST(Platform, GestureEndWithoutBeginStaysAtZeroAndStillMarksABoundary)
{
    SolkProcessor p;
    p.platform.audioProcessorParameterChangeGestureEnd(&p, 0);
    setPlain(p.apvts, "mix", 40.0f);
    p.platform.audioProcessorParameterChangeGestureEnd(&p, 0);
    EXPECT_EQ(p.undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_TRUE(p.platform.canUndo());
}

TEST(Platform, TransactionsAreClosedAt256Actions)
{
    for (const int actions : {255, 256})
    {
        SolkProcessor p;
        p.undoManager.beginNewTransaction();
        for (int i = 0; i < actions; ++i)
            p.undoManager.perform(new NamedAction());
        p.platform.timerCallback();
        EXPECT_EQ(p.undoManager.getNumActionsInCurrentTransaction(), actions == 256 ? 0 : 255);
    }
}

TEST(Platform, AnOpenGestureKeepsTheTransactionOpen)
{
    SolkProcessor p;
    p.apvts.getParameter("mix")->beginChangeGesture();
    for (int i = 0; i < 256; ++i)
        p.undoManager.perform(new NamedAction());
    p.platform.timerCallback();
    EXPECT_EQ(p.undoManager.getNumActionsInCurrentTransaction(), 256);
    p.apvts.getParameter("mix")->endChangeGesture();
}
