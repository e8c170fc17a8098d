/*
 * Tests the processor's Platform object: source names, the UI scale clamp, preset identity
 * broadcasts, which non-parameter changes the host is told of and when, how long audio counts as
 * active, and the undo history built from gestures. A gesture's end closes the open transaction. A
 * timer tick closes one that reaches 256 actions unless a gesture is open. Values set without a
 * gesture never enter the history. The last test scripts press, move, undo and preset steps and
 * checks that each undo or redo lands on a state the user already saw.
 */
#include "processor/FactoryPresets.h"
#include "unit/PlatformTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

using marqen::Platform;
using marqen::PlatformTestAccess;
using marqen::PresetInfo;
using statetest::plainOf;
using statetest::RunningProcessor;
using statetest::setPlain;

namespace
{
// Counts broadcasts from Platform's change broadcaster; they are asynchronous, so they arrive only
// when pending messages are dispatched.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Counts the processor's notices to the host by kind, one for each notice with that flag set.
struct HostNotices : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programChanges += details.programChanged ? 1 : 0;
        stateChanges += details.nonParameterStateChanged ? 1 : 0;
    }
    int programChanges = 0;
    int stateChanges = 0;
};

// One drag as a host sees it: every listed value is set inside a single begin/end gesture, so the
// platform should make it one undo step.
void drag(juce::AudioProcessorValueTreeState& state, const char* id, std::initializer_list<float> plains)
{
    auto* parameter = state.getParameter(id);
    parameter->beginChangeGesture();
    for (const float plain : plains)
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    parameter->endChangeGesture();
}

// A do-nothing undoable action that fills transactions without touching any parameter.
struct NamedAction : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};
} // namespace

TEST(Platform, SourceTextsAndUiScale)
{
    // Sources map both ways; reading is case-sensitive, and an unknown name gives 0.
    EXPECT_STREQ(Platform::sourceToText(1), "user");
    EXPECT_STREQ(Platform::sourceToText(2), "file");
    EXPECT_STREQ(Platform::sourceToText(7), "factory");
    EXPECT_EQ(Platform::sourceFromText("user"), 1);
    EXPECT_EQ(Platform::sourceFromText("file"), 2);
    EXPECT_EQ(Platform::sourceFromText("User"), 0);

    SolkProcessor p;
    // Scales at or below zero and NaN store 0; others clamp into 0.75..2, so 0.5 becomes 0.75 and
    // 3 becomes 2.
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

    // Even this first setting broadcasts, and it tells the host of no program change.
    p.platform.setPresetInfo({"Init", 0, 0}, true);
    // Delivers the queued broadcast before the count is read.
    p.platform.changes.dispatchPendingMessages();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(host.programChanges, 0);

    p.platform.setPresetInfo({"Mine", 1, 1}, true);
    EXPECT_EQ(p.platform.getPresetInfo(), (PresetInfo{"Mine", 1, 1}));
    // A user preset leaves the internal current program unset (-1), yet the host is told of no
    // program change.
    EXPECT_EQ(PlatformTestAccess::rawCurrentProgram(p.platform), -1);
    EXPECT_EQ(host.programChanges, 0); // the host sees program 0 before and after
    p.removeListener(&host);
    p.platform.changes.removeChangeListener(&changes);
}

// What the host state holds besides the parameters: a change is told once, at the state manager's next timer
// tick on the message thread; a restored host state is no change of the user's.
TEST(Platform, TheHostHearsOnceOfEachChangeOutsideTheParameters)
{
    SolkProcessor p;
    HostNotices host;
    p.addListener(&host);
    juce::MemoryBlock restorable;
    {
        // A second processor builds the state that the last case restores: a preset named
        // Restored, UI size 1.5 and controller 20 learned for ratio.
        SolkProcessor other;
        other.platform.setPresetInfo({"Restored", 1, 0}, true);
        other.platform.setUiScale(1.5f);
        other.platform.midiLearn.startLearn("ratio");
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 64), 0);
        other.platform.midiLearn.handleMidi(midi);
        other.getStateInformation(restorable);
    }
    // Learns a controller for mix by arming learn and then feeding one controller message on
    // channel 1.
    const auto learnController = [&p](int cc)
    {
        p.platform.midiLearn.startLearn("mix");
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, cc, 64), 0);
        p.platform.midiLearn.handleMidi(midi);
    };
    const struct
    {
        const char* what;
        std::function<void()> change;
        int told;
    } cases[] = {
        {"the identity it has", [&] { p.platform.setPresetInfo(p.platform.getPresetInfo(), true); }, 0},
        {"the 100 % an editor shows while no UI size is set", [&] { p.platform.setUiScale(1.0f); }, 0},
        {"a new preset name",
         [&] {
             p.platform.setPresetInfo({"Mine", 1, 0}, true);
         },
         1},
        {"slot B", [&] { p.platform.selectSlot(1); }, 1},
        {"slot B again", [&] { p.platform.selectSlot(1); }, 0},
        {"a UI size", [&] { p.platform.setUiScale(1.25f); }, 1},
        {"the same UI size", [&] { p.platform.setUiScale(1.25f); }, 0},
        {"two changes before a tick",
         [&]
         {
             p.platform.setUiScale(1.5f);
             p.platform.selectSlot(0);
         },
         1},
        {"a learned controller", [&] { learnController(7); }, 1},
        {"learning started and cancelled",
         [&]
         {
             p.platform.midiLearn.startLearn("ratio");
             p.platform.midiLearn.cancelLearn();
         },
         0},
        {"a cleared mapping", [&] { p.platform.midiLearn.clearMapping("mix"); }, 1},
        {"a mapping cleared again", [&] { p.platform.midiLearn.clearMapping("mix"); }, 0},
        {"all mappings cleared",
         [&]
         {
             learnController(9);
             p.platform.midiLearn.clearAll();
         },
         1},
        {"nothing left to clear", [&] { p.platform.midiLearn.clearAll(); }, 0},
        {"a restored host state",
         [&] { p.setStateInformation(restorable.getData(), static_cast<int>(restorable.getSize())); }, 0},
    };
    // Two ticks per case: the first tells the host of the change, and the second shows it is not
    // told again.
    for (const auto& c : cases)
    {
        const int before = host.stateChanges;
        c.change();
        p.platform.timerCallback();
        p.platform.timerCallback();
        EXPECT_EQ(host.stateChanges - before, c.told) << c.what;
    }
    // The restore was not told to the host, but it did take effect.
    EXPECT_EQ(p.platform.getPresetName(), "Restored");
    EXPECT_EQ(p.platform.uiScale.load(), 1.5f);
    EXPECT_EQ(p.platform.midiLearn.ccForParameter("ratio"), 20);
    p.removeListener(&host);
}

TEST(Platform, AudioCountsAsActiveOnlyWhileUnbypassedBlocksArrive)
{
    // Blocks of 64 samples at 48 kHz last about 1.3 ms.
    RunningProcessor run(48000.0, 64);
    EXPECT_FALSE(run.platform.isAudioActive()); // no block yet
    run.processBlocks(1);
    EXPECT_TRUE(run.platform.isAudioActive());

    // Times inside a window keep a margin, so a slow machine cannot make them look stopped.
    PlatformTestAccess::pretendLastBlockWas(run.platform, 60.0);
    EXPECT_TRUE(run.platform.isAudioActive());
    // With blocks that short, the limit lies between 60 and 101 ms since the last block.
    PlatformTestAccess::pretendLastBlockWas(run.platform, 101.0);
    EXPECT_FALSE(run.platform.isAudioActive());

    run.process(4800); // 100 ms blocks: four of them make the window
    // The window grows with the block length, so 350 ms after a long block still counts as active.
    PlatformTestAccess::pretendLastBlockWas(run.platform, 350.0);
    EXPECT_TRUE(run.platform.isAudioActive());
    PlatformTestAccess::pretendLastBlockWas(run.platform, 401.0);
    EXPECT_FALSE(run.platform.isAudioActive());

    juce::MidiBuffer midi;
    // A bypassed block, the bypass parameter or offline rendering each clear activity, even right
    // after a normal block.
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
    // Mix goes 100 to 70, then 70 to 50, and punch goes 50 to 10: three gestures make three steps,
    // undone in reverse order.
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
    // An end before any begin leaves the open-gesture count at zero instead of going negative.
    p.platform.audioProcessorParameterChangeGestureEnd(&p, 0);
    p.undoManager.perform(new NamedAction());
    // This end closes the transaction holding NamedAction, so nothing is left open, yet that
    // action can still be undone.
    p.platform.audioProcessorParameterChangeGestureEnd(&p, 0);
    EXPECT_EQ(p.undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_TRUE(p.platform.canUndo());
    // Mix is dragged after the boundary, so one undo reverts only the drag.
    drag(p.apvts, "mix", {40.0f});
    p.platform.undo();
    EXPECT_EQ(plainOf(p.apvts, "mix"), 100.0f) << "a gesture after it is one undo step";
}

// Values the host sets come without a gesture: on the message thread (its own edits, a flush), on the
// audio thread (automation), or as a restored state. None enters the undo history, and values never push the
// user's last edit out of reach, however many there are; a restored state starts a history of its own.
TEST(Platform, ValuesTheHostSetsNeverEnterTheUndoHistory)
{
    const struct
    {
        const char* what;
        std::function<void(SolkProcessor&)> hostSets;
        bool restoresState = false;
    } hosts[] = {
        {"values on the message thread",
         [](SolkProcessor& p)
         {
             for (int i = 0; i < 300; ++i)
                 setPlain(p.apvts, "input", static_cast<float>(i % 10));
         }},
        {"automation on another thread",
         [](SolkProcessor& p)
         {
             // The same sets run on a separate thread, which is joined before the test goes on.
             std::thread audio(
                 [&p]
                 {
                     for (int i = 0; i < 300; ++i)
                         setPlain(p.apvts, "input", static_cast<float>(i % 10));
                 });
             audio.join();
         }},
        {"a restored state",
         [](SolkProcessor& p)
         {
             juce::MemoryBlock state;
             p.getStateInformation(state);
             // Saving and then loading the processor's own state stands for the host's restore.
             p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
         },
         true},
    };
    for (const auto& host : hosts)
    {
        SolkProcessor p;
        host.hostSets(p);
        p.apvts.copyState(); // the parameter tree takes the host's values in
        EXPECT_FALSE(p.platform.canUndo()) << host.what;

        // One user drag follows the host's values; the rounds after it must neither bury it nor
        // add steps.
        drag(p.apvts, "colour", {2.0f});
        for (int round = 0; round < 3; ++round)
        {
            host.hostSets(p);
            p.apvts.copyState();
            p.platform.timerCallback();
        }
        // The restore clears the history, so even the drag made before it can no longer be undone.
        if (host.restoresState)
        {
            EXPECT_FALSE(p.platform.canUndo()) << host.what;
            continue;
        }
        // Exactly one step, the drag, so undo returns colour to the 1 it had and redo brings back
        // 2.
        EXPECT_EQ(p.undoManager.getUndoDescriptions().size(), 1) << host.what;
        p.platform.undo();
        EXPECT_EQ(plainOf(p.apvts, "colour"), 1.0f) << host.what;
        EXPECT_FALSE(p.platform.canUndo()) << host.what;
        p.platform.redo();
        EXPECT_EQ(plainOf(p.apvts, "colour"), 2.0f) << host.what;
    }
}

TEST(Platform, TransactionsAreClosedAt256Actions)
{
    // 255 actions stay open after a tick; at 256 the tick closes the transaction.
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
    // Even past the limit, the tick leaves the transaction open while mix's gesture is held; the
    // gesture is ended afterwards.
    for (int i = 0; i < 256; ++i)
        p.undoManager.perform(new NamedAction());
    p.platform.timerCallback();
    EXPECT_EQ(p.undoManager.getNumActionsInCurrentTransaction(), 256);
    p.apvts.getParameter("mix")->endChangeGesture();
}

namespace
{
// What the user sees: every parameter, the preset's name and the A/B slot.
struct Seen
{
    // Normalised values, in the processor's parameter order.
    std::vector<float> values;
    juce::String presetName;
    int slot = 0;
    bool operator==(const Seen& other) const
    {
        return values == other.values && presetName == other.presetName && slot == other.slot;
    }
};

Seen seenNow(SolkProcessor& p)
{
    Seen seen{{}, p.platform.getPresetName(), p.platform.getCurrentSlot()};
    for (auto* parameter : p.getParameters())
        seen.values.push_back(parameter->getValue());
    return seen;
}
} // namespace

// Ctrl+Z or Ctrl+Shift+Z, a program change from the host or an A/B switch while a knob is held: what the drag
// had changed becomes a step of its own before the change, and the rest of the drag a new step, so the drag's
// end never throws away a step; undo and redo then reach every value Mix had, and only states the user saw.
// A redo after the drag has moved has nothing to redo, but leaves the redo list to the drag's end.
TEST(Platform, UndoAroundADragLandsOnlyOnStatesTheUserSaw)
{
    // The script's step kinds. Edit makes a whole gesture, while press, move and release split one
    // so that other steps can run in its middle.
    enum Kind
    {
        edit, // a whole gesture to the value
        // Begins a gesture on Mix.
        press,
        // Sets Mix without opening or closing a gesture.
        move,
        release,
        undo,
        redo,
        program, // the host chooses the program of the named factory preset
        slot,    // A (0) or B (1)
        play,    // audio runs, so a preset load waits for silence
        settle,  // the audio fades out, the waiting change is applied and the audio stops
        expect,  // Mix is at the value
        // Whether the platform reports a redo as possible.
        redoable,
        notRedoable
    };
    struct Step
    {
        Kind kind;
        float plain = 0.0f;
        const char* preset = "";
    };
    const char* const parallelSmash = "Parallel Smash"; // Mix 35
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"undo after the drag moved",
         {{edit, 40},
          {press},
          {move, 55},
          {undo},
          {expect, 40},
          {move, 70},
          {release},
          {expect, 70},
          {undo},
          {expect, 40},
          {undo},
          {expect, 100},
          {redo},
          {expect, 40},
          {redo},
          {expect, 70}}},
        {"undo before the drag moved",
         {{edit, 40}, {press}, {undo}, {expect, 100}, {release}, {redo}, {expect, 40}}},
        {"redo before the drag moved",
         {{edit, 40},
          {edit, 20},
          {undo},
          {expect, 40},
          {press},
          {redo},
          {expect, 20},
          {move, 30},
          {release},
          {undo},
          {expect, 20},
          {undo},
          {expect, 40},
          {undo},
          {expect, 100}}},
        {"redo after the drag moved, which ends where it began",
         {{edit, 40},
          {edit, 20},
          {undo},
          {press},
          {move, 45},
          {notRedoable},
          {redo},
          {expect, 45},
          {move, 40},
          {release},
          {redoable},
          {redo},
          {expect, 20},
          {undo},
          {expect, 40},
          {undo},
          {expect, 100}}},
        {"redo after the drag moved, which keeps its change",
         {{edit, 40},
          {edit, 20},
          {undo},
          {press},
          {move, 45},
          {notRedoable},
          {redo},
          {expect, 45},
          {release},
          {notRedoable},
          {undo},
          {expect, 40},
          {redo},
          {expect, 45}}},
        {"a host program change during the drag",
         {{edit, 40},   {press},      {move, 55}, {program, 0, parallelSmash},
          {expect, 35}, {move, 70},   {release},  {expect, 70},
          {undo},       {expect, 35}, {undo},     {expect, 55},
          {undo},       {expect, 40}, {undo},     {expect, 100},
          {redo},       {expect, 40}, {redo},     {expect, 55},
          {redo},       {expect, 35}, {redo},     {expect, 70}}},
        {"a host program change that waits for silence during the drag",
         {{edit, 40},   {press},      {move, 55},   {play},       {program, 0, parallelSmash},
          {expect, 55}, {move, 65},   {settle},     {expect, 35}, {move, 70},
          {release},    {undo},       {expect, 35}, {undo},       {expect, 65},
          {undo},       {expect, 40}, {redo},       {expect, 65}, {redo},
          {expect, 35}, {redo},       {expect, 70}}},
        {"an A/B switch during the drag",
         {{slot, 1},    {edit, 35},   {slot, 0},     {expect, 100}, {press},      {move, 55},   {slot, 1},
          {expect, 35}, {move, 70},   {release},     {expect, 70},  {undo},       {expect, 35}, {undo},
          {expect, 55}, {undo},       {expect, 100}, {undo},        {expect, 35}, {redo},       {expect, 100},
          {redo},       {expect, 55}, {redo},        {expect, 35},  {redo},       {expect, 70}}},
    };
    // In the first case, the undo at 55 stores the drag from 40 to 55 as a step and undoes it. The
    // rest of the drag, 40 to 70, becomes a new step, and 55 is no longer reachable, so redo from
    // 100 goes to 40 and then to 70.
    for (const auto& c : cases)
    {
        RunningProcessor run;
        auto& p = run.processor;
        auto* mix = p.apvts.getParameter("mix");
        // Each case starts on a fresh processor, whose first state counts as seen.
        std::vector<Seen> seen{seenNow(p)};
        int index = 0;
        for (const auto& step : c.steps)
        {
            ++index;
            switch (step.kind)
            {
            case edit:
                statetest::editPlain(p.apvts, "mix", step.plain);
                break;
            case press:
                mix->beginChangeGesture();
                break;
            case move:
                mix->setValueNotifyingHost(mix->convertTo0to1(step.plain));
                break;
            case release:
                mix->endChangeGesture();
                break;
            case undo:
                p.platform.undo();
                break;
            case redo:
                p.platform.redo();
                break;
            case program:
                // The preset is chosen by name through its factory index.
                p.setCurrentProgram(marqen::factoryPresetIndex(step.preset));
                break;
            case slot:
                // The slot index travels in the step's plain value.
                p.platform.selectSlot(static_cast<int>(step.plain));
                break;
            case play:
                // Two blocks make the audio active, so a program change waits for silence instead
                // of applying at once.
                run.processBlocks(2);
                break;
            case settle:
                // Five blocks let the fade finish and the tick apply the waiting preset. The last
                // block is then made to look a second old, so later steps see the audio as
                // stopped.
                run.processBlocks(5);
                p.platform.timerCallback();
                ASSERT_FALSE(p.platform.isWaitingForSilence()) << c.what << ", step " << index;
                PlatformTestAccess::pretendLastBlockWas(p.platform, 1000.0);
                break;
            case expect:
                EXPECT_EQ(plainOf(p.apvts, "mix"), step.plain) << c.what << ", step " << index;
                break;
            case redoable:
            case notRedoable:
                EXPECT_EQ(p.platform.canRedo(), step.kind == redoable) << c.what << ", step " << index;
                break;
            }
            // Undo and redo must land on a recorded state; every other step adds the state it
            // produced to the record.
            if (step.kind == undo || step.kind == redo)
            {
                // Compares normalised values, preset name and slot together.
                const bool landsOnASeenState = std::find(seen.begin(), seen.end(), seenNow(p)) != seen.end();
                EXPECT_TRUE(landsOnASeenState)
                    << c.what << ", step " << index << " lands on a state the user never saw";
            }
            else
            {
                seen.push_back(seenNow(p));
            }
        }
    }
}
